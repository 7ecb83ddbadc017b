// The careful figures' shared reduction, and the figures of the clocks. Each
// figure is a pair of timed loops in the designed frame that differ only in
// how many copies of the instruction under test the body holds (the pairs:
// precise_or.cpp, precise_rates.cpp): the frame, the loop's closing and
// whatever the counter reads cost cancel in the difference. The pair runs
// `repeats` times on a warm core, each run between two core-clock chains, so
// that it carries the core clocks of its own moment; a run the system
// switched the thread out of is run again; the figure is the median of the
// clean runs.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "coreclock.h"
#include "harness.h"
#include "platform.h"
#include "precise.h"
#include "stats.h"
#include "units.h"
#include "zentorik.h"

namespace {

double ChainTicks(const RunChains& chains) { return CountToDouble(Difference(chains.shorter, chains.longer)); }

bool Within(double a, double b, double c, double tolerance) {
    const double least = std::min({a, b, c}), most = std::max({a, b, c});
    return least > 0 && most <= least * (1.0 + tolerance);
}

bool Within(uint32_t a, uint32_t b, double tolerance) {
    const double x = CountToDouble(a), y = CountToDouble(b);
    return Within(x, y, y, tolerance);
}

}  // namespace

bool RunSteady(const PairRun& run) {
    return Within(ChainTicks(run.before), ChainTicks(run.between), ChainTicks(run.after), kRunClockTolerance) &&
           Within(run.few[0], run.few[1], kRunLoopTolerance) && Within(run.many[0], run.many[1], kRunLoopTolerance);
}

PairFigure ReducePairRuns(const std::vector<PairRun>& runs, double instructions) {
    const double chainAdds = static_cast<double>(kRunChainLong - kRunChainShort) * kCoreClockUnroll;
    std::vector<double> ticks, clocks;
    unsigned clean = 0;
    for (const PairRun& run : runs) {
        if (!run.clean) continue;
        ++clean;
        const uint32_t few = std::min(run.few[0], run.few[1]), many = std::min(run.many[0], run.many[1]);
        const double perInstruction = CountToDouble(Difference(few, many)) / instructions;
        const double chainTicks = (ChainTicks(run.before) + ChainTicks(run.between) + ChainTicks(run.after)) / 3;
        ticks.push_back(perInstruction);
        clocks.push_back(perInstruction * chainAdds / chainTicks);
    }
    PairFigure figure{{NAN, NAN, NAN}, {NAN, NAN, NAN}};
    const unsigned all = static_cast<unsigned>(runs.size());
    if (RanClean(all, clean)) {
        figure.ticks = FigureOf(Median(ticks), ticks);
        figure.clocks = FigureOf(Median(clocks), clocks);
    }
    for (Figure* f : {&figure.ticks, &figure.clocks}) {
        f->runs = all;
        f->cleanRuns = clean;
    }
    return figure;
}

PairFigure TimeLoopPair(const LoopPair& loops, unsigned repeats) {
    if (repeats < 1) repeats = 1;
    std::vector<PairRun> runs(repeats);
    // The chains on either side of each loop: a run's core clock is the one
    // its loops ran at, read in the same stretch; and each loop twice, so
    // that time lost inside one shows.
    auto readClock = [] { return RunChains{CoreClockChain(kRunChainShort), CoreClockChain(kRunChainLong)}; };
    for (PairRun& run : runs)
        run.clean = RunClean(Tally::CarefulRuns, [&run, &loops, &readClock] {
            run.before = readClock();
            for (uint32_t& few : run.few) few = loops.run(loops.context, false);
            run.between = readClock();
            for (uint32_t& many : run.many) many = loops.run(loops.context, true);
            run.after = readClock();
            return RunSteady(run);
        });
    return ReducePairRuns(runs, loops.instructions);
}

PairFigure TimePair(const ChainPair& pair, unsigned repeats) {
    auto run = [](void* context, bool many) {
        const ChainPair& p = *static_cast<const ChainPair*>(context);
        return (many ? p.many : p.few)(kPreciseIterations);
    };
    return TimeLoopPair({run, const_cast<ChainPair*>(&pair),
                         static_cast<double>(pair.extraPerIteration) * kPreciseIterations},
                        repeats);
}

Figure CounterFigure(const std::vector<double>& rates) {
    // The upper middle, as this rate has always been taken.
    if (rates.empty()) return {NAN, NAN, NAN};
    return FigureOf(UpperMedian(rates), rates);
}

const char* FigureKindWord(FigureKind kind) {
    switch (kind) {
        case FigureKind::Latency: return "latency";
        case FigureKind::Throughput: return "throughput";
        case FigureKind::Rate: return "rate";
        case FigureKind::PerClock: return "per_clock";
        case FigureKind::CounterRate: return "counter_rate";
        case FigureKind::CounterPeriod: return "counter_period";
        case FigureKind::CoreClock: return "core_clock";
        case FigureKind::CoreClockPeriod: return "core_clock_period";
    }
    return "";
}

// The one place a figure's sentence is made: the table shows it, the
// catalogs translate it whole, and the records keep it beside the fields.
std::string FigureIdentity::Quantity() const {
    const std::string of = form;
    switch (kind) {
        case FigureKind::Latency: return of + " latency";
        case FigureKind::Throughput:
            return of + " throughput, " + std::to_string(chains) +
                   (through == ChainsThrough::Dwords ? " dwords" : " chains");
        case FigureKind::Rate: return of + " chain";
        case FigureKind::PerClock: return of + " chain, instructions per core clock";
        case FigureKind::CounterRate: return "counter rate over the measured interval";
        case FigureKind::CounterPeriod: return "counter period over the measured interval";
        case FigureKind::CoreClock: return "core clock";
        case FigureKind::CoreClockPeriod: return "core clock period";
    }
    return of;
}

std::vector<PreciseFigure> FiguresOf(const Command& command) {
    std::vector<PreciseFigure> figures;
    if (command.precise) command.precise(PreciseClocks{{NAN, NAN, NAN}, {NAN, NAN, NAN}, 0}, figures);
    return figures;
}

void MeasurePrecise(const Command& command, PreciseClocks& clocks, std::vector<PreciseFigure>& out) {
    if (!command.precise) return;
    SavedPriorities saved = RaisePriorities();
    WarmCore();
    clocks.coreMHz = CoreClockNow(Tally::CarefulRuns, Reduce::OverClean);
    command.precise(clocks, out);
    LeavePriorityScope(saved);
}

int PreciseDecimals(const std::string& unit) {
    if (unit == kUnitMHz) return 3;  // the counter's rate to a thousandth of a MHz
    if (unit == kUnitNs) return 4;
    if (unit == kUnitPerClock) return 3;
    return 1;  // MIPS, MFLOPS
}

// The counter's rows stand on its rate and the core's clock read at the
// start of the scope; where that clock did not run clean, so do not the
// counter's core clocks per tick.
void PreciseFrequency(const PreciseClocks& c, std::vector<PreciseFigure>& out) {
    const double core = c.coreMHz.value, counter = c.counterMHz.value;
    const Figure& rate = c.counterMHz;
    const Figure& clock = c.coreMHz;
    out.push_back({{"", FigureKind::CounterRate}, &kFrequencyLine,
                   Reference::CounterMHz, counter, kUnitMHz, core / counter, rate.spreadPercent,
                   rate.runs, rate.cleanRuns});
    out.push_back({{"", FigureKind::CoreClock}, nullptr, Reference::SecondCoreMHz, core, kUnitMHz, 1.0,
                   clock.spreadPercent, clock.runs, clock.cleanRuns});
}

void PreciseTakt(const PreciseClocks& c, std::vector<PreciseFigure>& out) {
    const double core = c.coreMHz.value, counter = c.counterMHz.value;
    const Figure& rate = c.counterMHz;
    const Figure& clock = c.coreMHz;
    out.push_back({{"", FigureKind::CounterPeriod}, &kTaktLine,
                   Reference::CounterPeriod, 1000.0 / counter, kUnitNs, core / counter,
                   rate.spreadPercent, rate.runs, rate.cleanRuns});
    out.push_back({{"", FigureKind::CoreClockPeriod}, nullptr, Reference::SecondCorePeriod, 1000.0 / core, kUnitNs,
                   1.0, clock.spreadPercent, clock.runs, clock.cleanRuns});
}
