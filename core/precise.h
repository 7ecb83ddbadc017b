// The careful measurements beside the designed ones: for each command a
// sound figure of what its designed reading is meant to show, in counter
// ticks and in the core's real clock (coreclock.h). They share the designed
// ones' timed-loop frame; they differ in how they use it: a warm core, long
// unrolled chains, each pair repeated with the core's clock read beside
// every run and the median of the runs taken in core clocks of their own
// moments, every run asked whether it ran clean, and the counter's rate over
// intervals whose length the system's clock gives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "coreclock.h"
#include "harness.h"
#include "zentorik.h"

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

// One run of a pair: each of its two loops timed twice, back to back, with
// the core's clock read before the first, between them and after the
// second, so the run carries the core's clock of its own moment and shows
// whether it ran undisturbed. Each clock reading is a short and a long
// core-clock chain back to back (kRunChainShort and kRunChainLong
// iterations): their difference holds the long chain's extra ADDs and none
// of the frame's cost.
struct RunChains {
    uint32_t shorter, longer;
};
struct PairRun {
    uint32_t few[2], many[2];
    RunChains before, between, after;
    bool clean;
};
constexpr uint32_t kRunChainShort = 100;
constexpr uint32_t kRunChainLong = 1100;

// A run is steady when its three clock readings lie within 1 % of each other
// (largest over smallest) and each loop's two readings within 2 %. A thread
// that kept its CPU can still lose time inside a run: an interrupt, the host
// stopping the virtual CPU, the clock stepping between a loop and the chains
// it is converted by. An interrupt costs about the same each time, so runs
// it falls into read alike, and where it falls into most of them the figure
// is as steady as it is wrong: 0.91 core clocks for a one-clock OR where it
// lands in a chain, 1.2 where it lands in a loop. On a core to itself the
// chains (60,000 ADDs, 40,000 ticks or more) read within 0.3 % of each
// other nine times in ten, and a loop twice within 1 %; one interrupt in a
// run reads 2.5 % apart or more in every loop but the longest, where it
// costs less than that.
constexpr double kRunClockTolerance = 0.01;
constexpr double kRunLoopTolerance = 0.02;
bool RunSteady(const PairRun& run);

// What a pair reads per instruction: counter ticks and core clocks.
struct PairFigure {
    Figure ticks;
    Figure clocks;
};

// Per clean run, the loops' difference (each loop's lesser reading) over
// `instructions` (the extra instructions of one run), in ticks, and in core
// clocks by the run's own chains (the mean of its three readings); the
// median of each over the clean runs. Withheld (NaN) where fewer
// than half the runs ran clean. The core's clock moving between runs moves
// each run's ticks and its chains alike, so a figure in core clocks holds
// whatever the clock did.
PairFigure ReducePairRuns(const std::vector<PairRun>& runs, double instructions);

// A pair run `repeats` times on a core the caller holds warm in a priority
// scope, each run timed again while it is disturbed (CarefulRunsSoFar):
// switched out, or not steady (RunSteady).
PairFigure TimePair(const ChainPair& pair, unsigned repeats);

// The same for loops of any kind, code built at run time among them:
// `run(context, many)` times the few-copy loop (false) or the many-copy one
// (true) once and gives its tick count; `instructions` is the extra
// instructions of one run of the many-copy loop over the few-copy one.
struct LoopPair {
    uint32_t (*run)(void* context, bool many);
    void* context;
    double instructions;
};
PairFigure TimeLoopPair(const LoopPair& loops, unsigned repeats);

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
    unsigned repeats;  // runs of each loop of a pair; 0 names the figures and runs none (FiguresOf)
};

// What a careful figure is, in words that hold on every build and in every
// format: a reader groups figures by these, never by their sentence.
enum class FigureKind {
    Latency,          // one dependent chain of the form
    Throughput,       // independent chains of it (FigureIdentity::chains)
    Rate,             // a chain of the form read as instructions per microsecond
    PerClock,         // the same chain in instructions per core clock
    CounterRate,      // the counter's rate over the measured interval
    CounterPeriod,    // its period
    CoreClock,        // the core's clock, read in the scope's chains of ADDs
    CoreClockPeriod,  // its period
};
// The kind as one ASCII word: "latency", "throughput", "rate", "per_clock",
// "counter_rate", "counter_period", "core_clock", "core_clock_period".
const char* FigureKindWord(FigureKind kind);

// What a throughput's independent chains run through: registers, or dwords
// in memory, one chain a dword.
enum class ChainsThrough { Registers, Dwords };

// A figure's identity, set where it is measured: the form of the instruction
// under test as the timed loop runs it ("OR AL, BL", "c = a | b: OR r32,
// r32"; "" for a clock's figures), what the figure reads of it, and for a
// throughput the independent chains the loop runs, which differ by build
// (0 for every other kind).
struct FigureIdentity {
    const char* form;
    FigureKind kind;
    unsigned chains = 0;
    ChainsThrough through = ChainsThrough::Registers;

    // The figure's name in the careful table, composed from the fields alone:
    // "OR AL, BL latency", "OR AL, BL throughput, 8 chains", "OR [v], 0xAAAA
    // throughput, 16 dwords", "ADD/SUB chain", "core clock". The catalogs
    // translate it whole.
    std::string Quantity() const;
};

// One row: what it is, the designed value line it stands beside (null for
// none) and the reference that judges it, the figure in `unit`, the same in
// core clocks (per instruction, per counter tick for the counter's rate), the
// spread in %, and of how many runs how many ran clean. A figure that did not
// run clean (RanClean) has NaN for its numbers.
struct PreciseFigure {
    FigureIdentity what;
    const ValueLine* beside;
    Reference reference;
    double value;
    const char* unit;  // one of kEveryUnit (core/units.h)
    double coreClocks;
    double spreadPercent;
    unsigned runs;
    unsigned cleanRuns;

    std::string Quantity() const { return what.Quantity(); }
};

// The decimals a careful figure in `unit` is shown with, wherever it is shown.
int PreciseDecimals(const std::string& unit);

// The careful figures of one command, in a priority scope of their own (the
// raise without a settle sleep) on a warm core: the core's clock first, into
// clocks.coreMHz, then the command's figures.
void MeasurePrecise(const Command& command, PreciseClocks& clocks, std::vector<PreciseFigure>& out);

// The careful figures `command` gives on this build, in its order, without
// measuring them: each with its identity, value line, reference and unit,
// and no runs (NaN for its numbers). For a front end that names figures
// before or without a run, and for a check of every name the catalogs must
// hold.
std::vector<PreciseFigure> FiguresOf(const Command& command);

// Each command's figures, on a core the caller holds warm in a priority scope.
void PreciseOrAsm(const PreciseClocks& clocks, std::vector<PreciseFigure>& out);
void PreciseOrCompiled(const PreciseClocks& clocks, std::vector<PreciseFigure>& out);
void PreciseFrequency(const PreciseClocks& clocks, std::vector<PreciseFigure>& out);
void PreciseTakt(const PreciseClocks& clocks, std::vector<PreciseFigure>& out);
void PreciseMips(const PreciseClocks& clocks, std::vector<PreciseFigure>& out);
void PreciseFlops(const PreciseClocks& clocks, std::vector<PreciseFigure>& out);
