#include "references.h"

#include "corechain.h"
#include "harness.h"
#include "machine.h"

namespace machine {

namespace {

double ReferenceSeconds() { return static_cast<double>(ReferenceNanoseconds()) * 1e-9; }

template <typename Measure>
double Raised(Measure measure) {
    SavedPriorities saved = EnterPriorityScope();
    double value = measure(ReferenceSeconds, bench::Runs::Short);
    LeavePriorityScope(saved);
    return value;
}

}  // namespace

double CoreMHz() { return Raised(bench::MeasureCoreMHz); }

double FaddNanoseconds() { return Raised(bench::MeasureFaddNanoseconds); }

double FaddThroughputNanoseconds() { return Raised(bench::MeasureFaddThroughputNanoseconds); }

double OrThroughputNanoseconds(bench::OrForm form) {
    return Raised([form](bench::Clock clock, bench::Runs runs) {
        return bench::MeasureOrThroughputNanoseconds(form, clock, runs);
    });
}

}  // namespace machine
