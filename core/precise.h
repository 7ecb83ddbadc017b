// The careful measurements beside the designed ones: the core's real clock,
// and for each command a sound figure of what its designed reading is meant
// to show. They share the designed ones' timed-loop frame; they differ in
// how they use it: a warm core, long unrolled chains, each pair repeated with
// the core's clock read beside every run and the median of the runs taken in
// core clocks of their own moments, every run asked whether it ran clean, and
// the counter's rate over intervals whose length the system's clock gives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "harness.h"
#include "zentorik.h"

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

// ---- The core's clock. ---------------------------------------------------------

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
// the monotonic clock. About 5 ms.
Figure CoreClockNow(Tally tally, Reduce over);

// The core's clock now, in MHz, in a priority scope of its own on a warm
// core: CoreClockNow over every pair, as the core-clock block reads it.
// About 15 ms.
Figure MeasureCoreClock();

// ---- Pairs of unrolled chains. ------------------------------------------------

// Two timed loops in the designed frame whose bodies differ only in how many
// copies of the instruction under test they hold: `extraPerIteration` more
// in `many` than in `few`. Each gives its tick count for `iterations`.
struct ChainPair {
    uint32_t (*few)(uint32_t iterations);
    uint32_t (*many)(uint32_t iterations);
    uint32_t extraPerIteration;
};
constexpr uint32_t kPreciseIterations = 4000;

// How many times a careful pair runs where the caller gives no count
// (--precise alone, the main job, the accuracy benchmark): odd, so that the
// median is one of the runs, and enough that a few disturbed ones leave it
// standing.
constexpr unsigned kDefaultPrecise = 21;

// Latency: one dependent chain. Throughput: independent chains.
extern const ChainPair kOrByteLatency, kOrByteThroughput;  // OR AL, BL
extern const ChainPair kOrImmLatency, kOrImmThroughput;    // OR r32, imm32
extern const ChainPair kOrRegLatency, kOrRegThroughput;    // OR r32, r32
extern const ChainPair kOrMemLatency, kOrMemThroughput;    // OR [v], imm32
extern const ChainPair kAddSub;                            // the MIPS body
extern const ChainPair kFaddLatency, kFaddThroughput;      // x87 FADD: one popping chain; seven in place

// One run of a pair: its two loops between a short and a long core-clock
// chain (kRunChainShort and kRunChainLong iterations), so the run carries
// the core's clock of its own moment; and whether it ran clean.
struct PairRun {
    uint32_t few, many;
    uint32_t chainShort, chainLong;
    bool clean;
};
constexpr uint32_t kRunChainShort = 100;
constexpr uint32_t kRunChainLong = 1100;

// What a pair reads per instruction: counter ticks and core clocks.
struct PairFigure {
    Figure ticks;
    Figure clocks;
};

// Per clean run, the loops' difference over `instructions` (the extra
// instructions of one run), in ticks, and in core clocks by the run's own
// chains; the median of each over the clean runs. Withheld (NaN) where fewer
// than half the runs ran clean. The core's clock moving between runs moves
// each run's ticks and its chains alike, so a figure in core clocks holds
// whatever the clock did.
PairFigure ReducePairRuns(const std::vector<PairRun>& runs, double instructions);

// A pair run `repeats` times on a core the caller holds warm in a priority
// scope, each run timed again while it is disturbed (CarefulRunsSoFar).
PairFigure TimePair(const ChainPair& pair, unsigned repeats);

// ---- The figures a front end shows. ------------------------------------------------

// The counter's rate over stretches the run sleeps anyway: marks around each
// designed measurement, whose reference interval sleeps 500 ms; the median
// (the upper one) of the rates between those marks. Its readings cannot be
// disturbed: both ends are read against the system's clock.
Figure CounterFigure(const std::vector<double>& rates);

// What every careful figure is converted by: the counter's rate (the front
// end's CounterFigure), the core's clock read at the start of a command's
// careful figures (for the clock rows), and K, runs of each pair.
struct PreciseClocks {
    Figure counterMHz;
    Figure coreMHz;
    unsigned repeats;  // runs of each loop of a pair
};

// One row: the quantity, the designed value line it stands beside (null for
// none) and the reference that judges it, the figure in `unit`, the same in
// core clocks (per instruction, per counter tick for the counter's rate), the
// spread in %, and of how many runs how many ran clean. A figure that did not
// run clean (RanClean) has NaN for its numbers.
struct PreciseFigure {
    const char* quantity;
    const ValueLine* beside;
    Reference reference;
    double value;
    const char* unit;
    double coreClocks;
    double spreadPercent;
    unsigned runs;
    unsigned cleanRuns;
};

// The decimals a careful figure in `unit` is shown with, wherever it is shown.
int PreciseDecimals(const std::string& unit);

// The careful figures of one command, in a priority scope of their own (the
// raise without a settle sleep) on a warm core: the core's clock first, into
// clocks.coreMHz, then the command's figures.
void MeasurePrecise(const Command& command, PreciseClocks& clocks, std::vector<PreciseFigure>& out);

// Each command's figures, on a core the caller holds warm in a priority scope.
void PreciseOrAsm(const PreciseClocks& clocks, std::vector<PreciseFigure>& out);
void PreciseOrCompiled(const PreciseClocks& clocks, std::vector<PreciseFigure>& out);
void PreciseFrequency(const PreciseClocks& clocks, std::vector<PreciseFigure>& out);
void PreciseTakt(const PreciseClocks& clocks, std::vector<PreciseFigure>& out);
void PreciseMips(const PreciseClocks& clocks, std::vector<PreciseFigure>& out);
void PreciseFlops(const PreciseClocks& clocks, std::vector<PreciseFigure>& out);
