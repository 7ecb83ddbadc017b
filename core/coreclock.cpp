// The core's real clock. The counter runs at a fixed rate that need not be
// the core's: a chain of dependent one-clock ADDs takes exactly one core
// clock per ADD whatever the counter's rate, so ADDs per counter tick, times
// the counter's rate, is the core's clock.
#include <cmath>
#include <cstdio>
#include <vector>

#include "harness.h"
#include "lines.h"
#include "platform.h"
#include "coreclock.h"
#include "stats.h"
#include "texts.h"
#include "zentorik.h"

CounterMark MarkCounter() {
    // The counter read between two reads of the clock; of a few tries the
    // one with the two clock reads closest together, paired with their
    // midpoint, so the pairing is off by half that gap at most.
    CounterMark best{0, 0};
    uint64_t bestGap = UINT64_MAX;
    for (int attempt = 0; attempt < 5; ++attempt) {
        uint64_t before = PlatformMonotonicNanoseconds();
        uint32_t lo, hi;
        asm volatile("rdtsc" : "=a"(lo), "=d"(hi) : : "memory");
        uint64_t after = PlatformMonotonicNanoseconds();
        if (after - before < bestGap) {
            bestGap = after - before;
            best.ticks = (static_cast<uint64_t>(hi) << 32) | lo;
            best.ns = before + (after - before) / 2;
        }
    }
    return best;
}

Figure FigureOf(double value, const std::vector<double>& readings) {
    Figure figure{value, InterquartileRange(readings), SpreadPercent(readings, value)};
    figure.runs = figure.cleanRuns = static_cast<unsigned>(readings.size());
    return figure;
}

// kCoreClockUnroll dependent ADDs per iteration (as many as LOOP's short
// jump reaches back over): the loop's own LOOP runs beside the chain, off its
// critical path. The chain adds EDX into EAX, the start reading's registers,
// free inside the timed region and two bytes an ADD in every build.
__attribute__((noinline, aligned(64))) uint32_t CoreClockChain(uint32_t iterations) {
    Counter counter;
    asm volatile(
        TIMED_LOOP_BEGIN
        ".rept %c[unroll]\n\t"
        "addl %%edx, %%eax\n\t"
        ".endr\n\t"
        TIMED_LOOP_END
        : COUNTER_OPERANDS(counter)
        : [n] "m"(iterations), [unroll] "i"(kCoreClockUnroll)
        : "eax", "ecx", "edx", "cc", "memory");
    return TickCount(counter.ticks);
}

Figure CoreClockNow(Tally tally, Reduce over) {
    std::vector<ChainRun> runs(kCoreClockRepeats);
    CounterMark first = MarkCounter();
    for (ChainRun& run : runs)
        run.clean = RunClean(tally, [&run] {
            run.shorter = CoreClockChain(kCoreClockShort);
            run.longer = CoreClockChain(kCoreClockLong);
        });
    CounterMark last = MarkCounter();
    return CoreClockFigure(runs, CounterMHzBetween(first, last), over);
}

Figure MeasureCoreClock() {
    SavedPriorities saved = EnterPriorityScope();
    WarmCore();
    Figure clock = CoreClockNow(Tally::Pairs, Reduce::OverAll);
    LeavePriorityScope(saved);
    return clock;
}

Figure CoreClockFigure(const std::vector<ChainRun>& runs, double counterMHz, Reduce over) {
    // One reading a pair of chains: the extra ADDs of the long chain, one
    // core clock each, over its extra ticks, times the ticks per microsecond.
    const double clocks = static_cast<double>(kCoreClockLong - kCoreClockShort) * kCoreClockUnroll;
    std::vector<double> single;
    unsigned clean = 0;
    for (const ChainRun& run : runs) {
        clean += run.clean;
        if (run.clean || over == Reduce::OverAll)
            single.push_back(clocks * counterMHz / CountToDouble(Difference(run.shorter, run.longer)));
    }
    Figure figure{NAN, NAN, NAN};
    if (!single.empty() && (over == Reduce::OverAll || RanClean(static_cast<unsigned>(runs.size()), clean)))
        figure = FigureOf(Median(single), single);
    figure.runs = static_cast<unsigned>(runs.size());
    figure.cleanRuns = clean;
    return figure;
}

void TestCoreClock() {
    Figure clock = MeasureCoreClock();
    AddText(kCoreClockTitle);
    AddValueWithSpread(kCoreClockFormat, clock.value, clock.spread);
    AddEmpty();
}
