#include "careful.h"

#include <cmath>

#include "corechain.h"
#include "harness.h"

namespace accuracy {
namespace {

// A reference in core clocks measured now, on a core held warm in a raised
// scope, by the benchmark's chains: NaN for one that is not in core clocks.
double ReferenceClocksNow(Reference against) {
    switch (against) {
        case Reference::OneCoreClock: return 1.0;
        case Reference::FaddLatencyClocks: return bench::FaddLatencyClocks(Seconds);
        case Reference::FaddThroughputClocks: return bench::FaddThroughputClocks(Seconds);
        case Reference::OrByteThroughputClocks: return bench::OrThroughputClocks(bench::OrForm::Byte, Seconds);
        case Reference::OrImmThroughputClocks: return bench::OrThroughputClocks(bench::OrForm::Imm, Seconds);
        case Reference::OrRegThroughputClocks: return bench::OrThroughputClocks(bench::OrForm::Reg, Seconds);
        case Reference::OrMemThroughputClocks: return bench::OrThroughputClocks(bench::OrForm::Mem, Seconds);
        default: return NAN;
    }
}

}  // namespace

void MeasurePreciseRound(unsigned repeats, double counterMHz, size_t run, const std::vector<Block>& blocks,
                         std::vector<std::vector<PreciseReading>>& rounds) {
    PreciseClocks clocks{CounterFigure({counterMHz}), {NAN, NAN, NAN}, repeats};
    std::vector<PreciseReading> round;
    for (size_t m = 0; m < kCommandCount; ++m) {
        const Command* command = &kCommandTable[m];
        if (!command->precise) continue;
        std::vector<PreciseFigure> figures;
        MeasurePrecise(*command, clocks, figures);
        // Each figure's reference straight after the command's figures, in
        // core clocks of its own moment: what a throughput chain gets of the
        // core moves with whatever runs on the core's other half, and a
        // reference of another moment would judge the figure by that.
        SavedPriorities saved = RaisePriorities();
        WarmCore();
        std::vector<double> references;
        for (const PreciseFigure& f : figures) references.push_back(ReferenceClocksNow(f.reference));
        LeavePriorityScope(saved);
        size_t at = 0;
        for (const PreciseFigure& f : figures) {
            int line = command->LineIndex(f.beside);
            double designed = NAN;
            for (const Block& b : blocks)
                if (b.run == run && b.warm && b.command == command && line >= 0 &&
                    static_cast<size_t>(line) < b.values.size())
                    designed = b.values[static_cast<size_t>(line)];
            round.push_back({command, f, designed, references[at++]});
        }
    }
    rounds.push_back(round);
}

}  // namespace accuracy
