// The careful measurements beside the designed ones: the core's real clock,
// and for each command a sound figure of what its designed reading is meant
// to show. They share the designed ones' timed-loop frame; they differ in
// how they use it: a warm core, long unrolled chains, each loop of a pair
// repeated and the minimum of each loop taken on its own before the two are
// differenced, and intervals whose length is read from the system's clock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
// relative to the figure, in %.
struct Figure {
    double value;
    double spread;
    double spreadPercent;
};

// A figure and the spread of the readings it was reduced from (core/stats.h).
Figure FigureOf(double value, const std::vector<double>& readings);

// The core's clock now, in MHz: a long dependent chain of one-clock ADDs
// timed against the counter on a warm core, the counter's rate read over the
// same stretch from the monotonic clock; the median of kCoreClockRepeats
// pairs of a short and a long chain. About 15 ms, in a priority scope of its
// own.
Figure MeasureCoreClock();

// The figure of those pairs' tick counts at the counter's rate: the median
// of the single readings and their interquartile range.
Figure CoreClockFigure(const std::vector<uint32_t>& shorter, const std::vector<uint32_t>& longer,
                       double counterMHz);

// The shape of the core-clock chain, for the tests and the benchmark: ADDs
// per iteration, and the two iteration counts differenced.
constexpr uint32_t kCoreClockUnroll = 60;
constexpr uint32_t kCoreClockShort = 200;
constexpr uint32_t kCoreClockLong = 5200;
constexpr uint32_t kCoreClockRepeats = 31;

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

// Latency: one dependent chain. Throughput: independent chains.
extern const ChainPair kOrByteLatency, kOrByteThroughput;  // OR AL, BL
extern const ChainPair kOrImmLatency, kOrImmThroughput;    // OR r32, imm32
extern const ChainPair kOrRegLatency, kOrRegThroughput;    // OR r32, r32
extern const ChainPair kOrMemLatency, kOrMemThroughput;    // OR [v], imm32
extern const ChainPair kAddSub;                            // the MIPS body
extern const ChainPair kFaddLatency, kFaddThroughput;      // x87 FADD: one popping chain; seven in place

// Ticks per instruction from repeated runs: the minimum of each loop
// differenced, over `instructions` (the extra instructions of one run); the
// spread from the runs' own differences.
Figure ReduceMinima(const std::vector<uint32_t>& few, const std::vector<uint32_t>& many,
                    double instructions);

// A pair run `repeats` times on a warm core, in a priority scope of its own.
Figure TicksPerInstruction(const ChainPair& pair, unsigned repeats);

// ---- The figures a front end shows. ------------------------------------------------

// The counter's rate over intervals whose length the system's monotonic
// clock gives, the median of kCounterIntervals of kCounterIntervalMs.
constexpr unsigned kCounterIntervals = 5;
constexpr uint32_t kCounterIntervalMs = 100;
Figure MeasureCounterMHz();

// What every precise figure is converted by, measured once per run.
struct PreciseClocks {
    Figure counterMHz;
    Figure coreMHz;
    unsigned repeats;  // runs of each loop of a pair
};
PreciseClocks MeasurePreciseClocks(unsigned repeats);

// One row: the quantity, the designed value line it stands beside (null for
// none) and the reference that judges it, the figure in `unit`, the same in
// core clocks (per instruction, per counter tick for the counter's rate), and
// the spread in %.
struct PreciseFigure {
    const char* quantity;
    const ValueLine* beside;
    Reference reference;
    double value;
    const char* unit;
    double coreClocks;
    double spreadPercent;
};

// The decimals a careful figure in `unit` is shown with, wherever it is shown.
int PreciseDecimals(const std::string& unit);

void PreciseOrAsm(const PreciseClocks& clocks, std::vector<PreciseFigure>& out);
void PreciseOrCompiled(const PreciseClocks& clocks, std::vector<PreciseFigure>& out);
void PreciseFrequency(const PreciseClocks& clocks, std::vector<PreciseFigure>& out);
void PreciseTakt(const PreciseClocks& clocks, std::vector<PreciseFigure>& out);
void PreciseMips(const PreciseClocks& clocks, std::vector<PreciseFigure>& out);
void PreciseFlops(const PreciseClocks& clocks, std::vector<PreciseFigure>& out);
