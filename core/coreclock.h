// The core's real clock, and the figure every careful measurement reduces its
// repeated readings to. The counter runs at a fixed rate that need not be the
// core's: a chain of dependent one-clock ADDs, timed against the counter, is
// what a reading in core clocks stands on. The careful figures (precise.h)
// time their pairs between these chains and reduce them to these figures.
#pragma once

#include <cstdint>
#include <vector>

#include "harness.h"

// A reading of the counter paired with the system's monotonic clock.
struct CounterMark {
    uint64_t ticks;
    uint64_t ns;
};
CounterMark MarkCounter();

// The counter's rate between two marks, in MHz (ticks per microsecond).
inline double CounterMHzBetween(const CounterMark& first, const CounterMark& last) {
    return static_cast<double>(last.ticks - first.ticks) * 1000.0 /
           static_cast<double>(last.ns - first.ns);
}

// A figure reduced from repeated readings, and its spread: the
// interquartile range of the single readings, in the figure's unit and
// relative to the figure, in %. `runs` readings were asked for and
// `cleanRuns` of them ran with the CPU to themselves; a figure whose runs
// mostly did not (RanClean) is withheld: its numbers are NaN.
struct Figure {
    double value;
    double spread;
    double spreadPercent;
    unsigned runs = 0;
    unsigned cleanRuns = 0;
};

// A figure and the spread of the readings it was reduced from (core/stats.h),
// each reading a clean one.
Figure FigureOf(double value, const std::vector<double>& readings);

// Whether a figure of `runs` readings, `cleanRuns` of them clean, stands: at
// least half of them, and at least one, ran clean. A pair that another
// process got into reads whatever that process left; fewer clean runs than
// disturbed ones leave a median that is theirs.
inline bool RanClean(unsigned runs, unsigned cleanRuns) {
    return cleanRuns > 0 && 2 * cleanRuns >= runs;
}
inline bool RanClean(const Figure& figure) { return RanClean(figure.runs, figure.cleanRuns); }

// A pair of a short and a long chain of dependent one-clock ADDs, the tick
// count of each, and whether the pair ran clean.
struct ChainRun {
    uint32_t shorter;
    uint32_t longer;
    bool clean;
};

// The shape of the core-clock chain, for the tests and the benchmark: ADDs
// per iteration, and the two iteration counts differenced.
constexpr uint32_t kCoreClockUnroll = 60;
constexpr uint32_t kCoreClockShort = 200;
constexpr uint32_t kCoreClockLong = 5200;
constexpr uint32_t kCoreClockRepeats = 31;

// One timed loop of `iterations` of kCoreClockUnroll dependent ADDs: its
// tick count.
uint32_t CoreClockChain(uint32_t iterations);

// Which pairs a core-clock figure is reduced over: the clean ones, withheld
// where fewer than half ran clean (a careful figure); or every pair, as the
// designed pairs' readings stand when they never ran clean (the core-clock
// block, whose pairs that never ran clean the pairs' tally counts).
enum class Reduce { OverClean, OverAll };

// The figure of those pairs' tick counts at the counter's rate: the median
// of the single readings and their interquartile range.
Figure CoreClockFigure(const std::vector<ChainRun>& runs, double counterMHz, Reduce over);

// kCoreClockRepeats pairs of chains on a core the caller holds warm in a
// priority scope, each asked whether it ran clean and timed again if not
// (counted in `tally`), the counter's rate read over the same stretch from
// the monotonic clock. Its length is the pairs' ADDs, one core clock each:
// kCoreClockRepeats times kCoreClockShort + kCoreClockLong iterations of
// kCoreClockUnroll, some ten million core clocks, and the pairs timed again.
Figure CoreClockNow(Tally tally, Reduce over);

// The core's clock now, in MHz, in a priority scope of its own on a warm
// core: CoreClockNow over every pair, as the core-clock block reads it. Its
// length: the scope's settle sleep, the warm-up and CoreClockNow's chains.
Figure MeasureCoreClock();
