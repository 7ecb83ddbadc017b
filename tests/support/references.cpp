/*
 * Times the benchmark's chains on the reference clock, and boils a comparison's per-round ratios
 * down to a median, a spread and a line of text. Both figures sort a copy, so the text still lists
 * the ratios in round order. The alternation's enter and leave calls share one saved state and
 * must come in pairs.
 */
#include "references.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "corechain.h"
#include "harness.h"
#include "machine.h"

namespace machine {

double ReferenceSeconds() { return static_cast<double>(ReferenceNanoseconds()) * 1e-9; }

double CoreMHzNow() { return bench::CoreMHzNow(ReferenceSeconds); }
double CorePeriodMicroseconds() { return 1.0 / CoreMHzNow(); }
double OrThroughputClocks(bench::OrForm form) { return bench::OrThroughputClocks(form, ReferenceSeconds); }
double FaddLatencyClocks() { return bench::FaddLatencyClocks(ReferenceSeconds); }
double FaddThroughputClocks() { return bench::FaddThroughputClocks(ReferenceSeconds); }

double Ratios::Median() const {
    if (ratios.empty()) return NAN;
    std::vector<double> sorted = ratios;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

double Ratios::Spread() const {
    // A single ratio reads 0, so Steady accepts it; an empty list does too, which Steady checks
    // for separately.
    if (ratios.size() < 2) return 0;
    std::vector<double> sorted = ratios;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    // Quartiles by index, without interpolation: 8 ratios give sorted[6] - sorted[2].
    return (sorted[(3 * n) / 4] - sorted[n / 4]) / Median();
}

std::string Ratios::Text() const {
    char number[32];
    std::snprintf(number, sizeof number, "%.4f", Median());
    std::string text = std::string(number) + " (";
    for (size_t i = 0; i < ratios.size(); ++i) {
        std::snprintf(number, sizeof number, "%s%.4f", i ? " " : "", ratios[i]);
        text += number;
    }
    std::snprintf(number, sizeof number, "%.1f", 100 * Spread());
    return text + "), " + std::to_string(disturbed) + " disturbed, spread " + number + " %, attempt " +
           std::to_string(attempts);
}

namespace {
// One slot only: a nested EnterAlternation would overwrite the outer scope's priorities with the
// raised ones.
SavedPriorities saved;
}  // namespace

// The raise without the settle sleep, then the warm-up: the rounds start on a
// core at its working clock, and stay there, as nothing in them sleeps.
void EnterAlternation() {
    saved = RaisePriorities();
    WarmCore();
}

void LeaveAlternation() { LeavePriorityScope(saved); }

}  // namespace machine
