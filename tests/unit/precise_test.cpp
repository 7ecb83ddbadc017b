// The careful figures' arithmetic with numbers: the minima of a pair's loops
// taken apart, the spread, and the counter's rate between two marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "harness.h"
#include "precise.h"
#include "recorder.h"
#include "units.h"
#include "zentorik.h"

namespace {

// Per clean run, the loops' difference over the instructions, and the same
// in core clocks by the run's own chains; the median of each over the clean
// runs. A moving clock moves a run's ticks and its chains alike, so the
// core clocks hold; a disturbed run is left out, and a figure whose runs
// were mostly disturbed is withheld.
TEST(ReducePairRuns, MedianOfTheCleanRunsInTicksAndInTheirOwnCoreClocks) {
    const uint32_t chainAdds = (kRunChainLong - kRunChainShort) * kCoreClockUnroll;  // 60000
    // 100 instructions a run. Run by run: 4, 5 and 6 ticks an instruction, at
    // core clocks per tick of 1.5, 1.25 and 1.0: 6, 6.25 and 6 clocks. Each
    // loop's lesser reading counts.
    auto run = [chainAdds](uint32_t few, uint32_t many, double clocksPerTick, bool clean) {
        const RunChains clock{1000, 1000 + static_cast<uint32_t>(chainAdds / clocksPerTick)};
        return PairRun{{few + 7, few}, {many, many + 9}, clock, clock, clock, clean};
    };
    PairFigure three = ReducePairRuns({run(1000, 1400, 1.5, true), run(900, 1400, 1.25, true),
                                       run(1000, 1600, 1.0, true)},
                                      100);
    EXPECT_DOUBLE_EQ(three.ticks.value, 5.0);
    EXPECT_DOUBLE_EQ(three.clocks.value, 6.0);
    EXPECT_EQ(three.clocks.runs, 3u);
    EXPECT_EQ(three.clocks.cleanRuns, 3u);
    EXPECT_TRUE(RanClean(three.clocks));

    // A run's clock is the mean of its three readings: 40000, 41000 and
    // 42000 ticks for 60000 ADDs read 1.463 clocks a tick.
    PairRun moving = run(1000, 1400, 1.5, true);
    moving.between.longer += 1000;
    moving.after.longer += 2000;
    EXPECT_DOUBLE_EQ(ReducePairRuns({moving}, 100).clocks.value, 4.0 * 60000 / 41000);

    // A disturbed run's reading, however far off, is not among them.
    PairFigure left = ReducePairRuns({run(1000, 1400, 1.5, true), run(1000, 9000, 0.1, false),
                                      run(1000, 1600, 1.0, true)},
                                     100);
    EXPECT_DOUBLE_EQ(left.ticks.value, 5.0);  // (4 + 6) / 2
    EXPECT_DOUBLE_EQ(left.clocks.value, 6.0);
    EXPECT_EQ(left.clocks.cleanRuns, 2u);

    // Fewer clean runs than disturbed ones: withheld.
    PairFigure withheld = ReducePairRuns({run(1000, 1400, 1.5, true), run(1000, 9000, 0.1, false),
                                          run(1000, 9000, 0.1, false)},
                                         100);
    EXPECT_TRUE(std::isnan(withheld.ticks.value));
    EXPECT_TRUE(std::isnan(withheld.clocks.value));
    EXPECT_TRUE(std::isnan(withheld.clocks.spreadPercent));
    EXPECT_FALSE(RanClean(withheld.clocks));
    EXPECT_EQ(withheld.clocks.runs, 3u);
    EXPECT_EQ(withheld.clocks.cleanRuns, 1u);

    // No slower: 0, never wrapped.
    EXPECT_DOUBLE_EQ(ReducePairRuns({run(500, 400, 1.0, true)}, 1).ticks.value, 0.0);
}

// A run whose clock readings, or one of whose loops' two readings, lie apart
// lost time inside itself though the thread kept its CPU. The readings of
// one that ran a one-clock OR chain here, with an interrupt put where each
// case says: in the chains after the loops (read on its own, a steady 0.92
// core clocks), in the few-copy or the many-copy loop.
TEST(RunSteady, TheClockReadingsAndEachLoopsTwoReadingsAgree) {
    const PairRun quiet{{18459, 18486}, {110800, 110755}, {3458, 38115}, {3432, 38090}, {3458, 38142}, true};
    struct Case {
        const char* what;
        void (*change)(PairRun&);
        bool steady;
    } cases[] = {
        {"quiet", [](PairRun&) {}, true},
        {"the chains 0.9 % apart", [](PairRun& r) { r.after.longer = 38090 + 342; }, true},
        {"an interrupt in the chains after the loops", [](PairRun& r) { r.after.longer = 41080; }, false},
        {"an interrupt in the short chain before", [](PairRun& r) { r.before.shorter = 6900; }, false},
        {"the clock a step slower between the loops", [](PairRun& r) { r.between.longer = 3432 + 34658 * 11 / 10; }, false},
        {"the few-copy loop 1.5 % apart", [](PairRun& r) { r.few[1] = 18459 * 1015 / 1000; }, true},
        {"an interrupt in the few-copy loop", [](PairRun& r) { r.few[0] += 3000; }, false},
        {"an interrupt in the many-copy loop", [](PairRun& r) { r.many[1] += 3000; }, false},
        {"the long chain no longer than the short one", [](PairRun& r) { r.before.longer = 3000; }, false},
    };
    for (const Case& c : cases) {
        PairRun run = quiet;
        c.change(run);
        EXPECT_EQ(RunSteady(run), c.steady) << c.what;
    }
}

TEST(RanClean, AtLeastHalfTheRunsAndAtLeastOne) {
    struct Case {
        unsigned runs, clean;
        bool stands;
    } cases[] = {{1, 1, true}, {1, 0, false}, {2, 1, true}, {3, 1, false}, {3, 2, true},
                 {21, 10, false}, {21, 11, true}, {0, 0, false}};
    for (const Case& c : cases) EXPECT_EQ(RanClean(c.runs, c.clean), c.stands) << c.clean << " of " << c.runs;
}

// The core's clock from pairs of chain tick counts: the long chain's extra
// ADDs over its extra ticks, at the counter's rate; the median of the clean
// pairs, or of every pair where the block's reading stands as taken.
TEST(CoreClockFigure, MedianOfTheReadingsOfEachPair) {
    const double extraAdds = (kCoreClockLong - kCoreClockShort) * kCoreClockUnroll;  // 300000
    // At 2000 MHz, 240000 extra ticks read 2500 MHz.
    Figure one = CoreClockFigure({{10000, 250000, true}}, 2000.0, Reduce::OverClean);
    EXPECT_DOUBLE_EQ(one.value, extraAdds * 2000.0 / 240000);
    EXPECT_DOUBLE_EQ(one.value, 2500.0);
    // Three pairs: 2500, 2400 and 3000 MHz; the median, not the fastest.
    const std::vector<ChainRun> three = {{10000, 250000, true}, {10000, 260000, true}, {0, 200000, true}};
    Figure median = CoreClockFigure(three, 2000.0, Reduce::OverClean);
    EXPECT_DOUBLE_EQ(median.value, 2500.0);
    EXPECT_NEAR(median.spreadPercent, (2750.0 - 2450.0) / 2500.0 * 100, 1e-9);
    // One disturbed: left out of a careful figure, kept in the block's.
    const std::vector<ChainRun> one_disturbed = {{10000, 250000, true}, {10000, 260000, false}, {0, 200000, true}};
    EXPECT_DOUBLE_EQ(CoreClockFigure(one_disturbed, 2000.0, Reduce::OverClean).value, 2750.0);
    EXPECT_DOUBLE_EQ(CoreClockFigure(one_disturbed, 2000.0, Reduce::OverAll).value, 2500.0);
    // Two disturbed: withheld from a careful figure; the block's stands.
    const std::vector<ChainRun> two = {{10000, 250000, true}, {10000, 260000, false}, {0, 200000, false}};
    Figure careful = CoreClockFigure(two, 2000.0, Reduce::OverClean);
    EXPECT_TRUE(std::isnan(careful.value));
    EXPECT_EQ(careful.cleanRuns, 1u);
    EXPECT_EQ(careful.runs, 3u);
    EXPECT_DOUBLE_EQ(CoreClockFigure(two, 2000.0, Reduce::OverAll).value, 2500.0);
}

// The counter's rate across the designed intervals: the upper median of the
// rates between their marks, and none where no interval has been slept.
TEST(CounterFigure, UpperMedianOfTheIntervals) {
    EXPECT_DOUBLE_EQ(CounterFigure({2445.40, 2445.41, 2445.39}).value, 2445.40);
    EXPECT_DOUBLE_EQ(CounterFigure({2445.40, 2445.41}).value, 2445.41);
    EXPECT_TRUE(std::isnan(CounterFigure({}).value));
    EXPECT_TRUE(RanClean(CounterFigure({2445.4})));
}

// Each pair's count of extra instructions, as the copy counts and the bodies
// give it: one figure divided by the wrong count is off by that factor. The
// register forms' throughput chains are as wide as each build's registers.
TEST(ChainPair, ExtraInstructionsFollowTheCopiesAndTheBody) {
#if defined(__x86_64__)
    const uint32_t orByte = 8 * 8, orImm = 8 * 8, orReg = 8 * 8;  // copies beyond few, chains
#else
    const uint32_t orByte = 16 * 3, orImm = 8 * 5, orReg = 8 * 5;
#endif
    const struct {
        const ChainPair* pair;
        uint32_t extra;
    } cases[] = {{&kOrByteLatency, 40}, {&kOrByteThroughput, orByte}, {&kOrImmLatency, 12},
                 {&kOrImmThroughput, orImm}, {&kOrRegLatency, 40},   {&kOrRegThroughput, orReg},
                 {&kOrMemLatency, 8},    {&kOrMemThroughput, 4 * 16},  {&kAddSub, 48},
                 {&kFaddLatency, 18},    {&kFaddThroughput, 21}};
    for (const auto& c : cases) EXPECT_EQ(c.pair->extraPerIteration, c.extra);
}

TEST(CounterMHzBetween, TicksPerMicrosecondOfTheMeasuredLength) {
    CounterMark first{1000000000ull, 5000000000ull};
    CounterMark last{first.ticks + 244540000ull, first.ns + 100000000ull};  // 100 ms
    EXPECT_DOUBLE_EQ(CounterMHzBetween(first, last), 2445.4);
    // An interval that ran long is read as long as it was.
    last.ns += 1000000;
    EXPECT_NEAR(CounterMHzBetween(first, last), 2445.4 / 1.01, 1e-9);
}

// The careful figures of a command, on the recording platform: one scope
// raised without a settle sleep (the core has not slept since the block),
// every run of the core's clock and of each pair marked before and asked
// after whether the thread was switched out.
TEST(MeasurePrecise, OneScopeWithoutASettleSleepEachRunAskedWhetherItRanClean) {
    recorder::Reset();
    recorder::ResetPriorities();
    PreciseClocks clocks{CounterFigure({2445.4}), {NAN, NAN, NAN}, 3};
    std::vector<PreciseFigure> figures;
    const uint64_t unsteadyBefore = CarefulRunsSoFar().unsteady;
    MeasurePrecise(*CommandNamed("mips"), clocks, figures);
    // A run that lost time inside itself (RunSteady) is timed again at once,
    // with no sleep: an interrupt on this machine can fall into one.
    const uint64_t unsteady = CarefulRunsSoFar().unsteady - unsteadyBefore;
    std::vector<std::string> expected = {"GetPriorityClass", "GetThreadPriority", "SetPriorityClass 256",
                                         "SetThreadPriority 15"};
    for (uint64_t i = 0; i < kCoreClockRepeats + 3 + unsteady; ++i) {
        expected.push_back("MarkThread");
        expected.push_back("MarkThread");
    }
    expected.push_back("SetThreadPriority 0");
    expected.push_back("SetPriorityClass 32");
    EXPECT_EQ(recorder::Events(), expected);
    ASSERT_EQ(figures.size(), 2u);
    for (const PreciseFigure& f : figures) {
        EXPECT_EQ(f.runs, 3u);
        // A run is left out only after kPairAttempts unsteady attempts, and
        // a figure withheld only when most of its runs were: on a machine
        // busy enough that a run rarely finishes within a time slice, both
        // can happen, and the figure must then say so rather than read.
        if (unsteady < kPairAttempts) {
            EXPECT_EQ(f.cleanRuns, 3u);
        }
        EXPECT_EQ(std::isfinite(f.value), RanClean(f.runs, f.cleanRuns)) << f.Quantity();
    }
    EXPECT_EQ(clocks.coreMHz.runs, kCoreClockRepeats);
    EXPECT_TRUE(RanClean(clocks.coreMHz));
}

// Each command's careful figures converted by what its own scope measured:
// the clock rows by the core's clock read at the start of the scope, before
// them (the one the command finds in `clocks` afterwards), and the OR
// figures by their runs' own chains, whatever clock the scope hands them.
// Run on its own, a command whose rows read the clock of the scope before
// it shows its core-clock row withheld; OR figures read through a clock
// that is not their runs' read that clock's error.
TEST(MeasurePrecise, EachCommandsFiguresStandOnTheClocksOfItsOwnScope) {
    for (const char* name : {"frequency", "takt"}) {
        recorder::Reset();
        PreciseClocks clocks{CounterFigure({2445.4}), {NAN, NAN, NAN}, 3};
        std::vector<PreciseFigure> figures;
        MeasurePrecise(*CommandNamed(name), clocks, figures);
        ASSERT_TRUE(RanClean(clocks.coreMHz)) << name;
        ASSERT_EQ(figures.size(), 2u) << name;
        const double core = clocks.coreMHz.value, counter = clocks.counterMHz.value;
        EXPECT_DOUBLE_EQ(figures[0].coreClocks, core / counter) << name;
        EXPECT_DOUBLE_EQ(figures[1].value, std::string(name) == "takt" ? 1000.0 / core : core) << name;
        EXPECT_EQ(figures[1].cleanRuns, clocks.coreMHz.cleanRuns) << name;
    }
    // A one-clock OR's latency, 1 core clock: through a scope's clock of no
    // number and one of 1 MHz, the figures stay near it.
    for (double handed : {static_cast<double>(NAN), 1.0}) {
        recorder::Reset();
        const PreciseClocks clocks{CounterFigure({2445.4}), {handed, 0.0, 0.0, 31, 31}, 3};
        std::vector<PreciseFigure> figures;
        PreciseOrAsm(clocks, figures);
        PreciseOrCompiled(clocks, figures);
        for (const PreciseFigure& f : figures) {
            if (f.reference != Reference::OneCoreClock || !RanClean(f.runs, f.cleanRuns)) continue;
            EXPECT_GT(f.coreClocks, 0.5) << f.Quantity() << " through " << handed << " MHz";
            EXPECT_LT(f.coreClocks, 2.0) << f.Quantity() << " through " << handed << " MHz";
        }
    }
}

// A pair whose loops read the same every time, so that only the switches
// the recorder reports and the core-clock chains (real ones) decide whether
// a run is timed again.
uint32_t SteadyFew(uint32_t) { return 20000; }
uint32_t SteadyMany(uint32_t) { return 60000; }
const ChainPair kSteadyPair{SteadyFew, SteadyMany, 10};

// A disturbed run is timed again after the settle sleep, up to kPairAttempts
// attempts; one that never ran clean is left out, and a figure whose runs
// were mostly left out is withheld, never read off the disturbed ones. A
// run whose chains an interrupt fell into is timed again too, without the
// sleep; where one did, the counts below shift by it and only what holds
// whatever it moved is asserted.
TEST(TimePair, DisturbedRunsAreTimedAgainAndAFigureOfMostlyDisturbedRunsIsWithheld) {
    struct Case {
        unsigned switches, clean;
        bool stands;
    } cases[] = {{0, 3, true}, {2, 3, true}, {kPairAttempts, 2, true}, {2 * kPairAttempts, 1, false},
                 {3 * kPairAttempts, 0, false}};
    for (const Case& c : cases) {
        recorder::Reset();
        const PairTally before = CarefulRunsSoFar();
        recorder::SwitchesAhead() = c.switches;
        PairFigure f = TimePair(kSteadyPair, 3);
        recorder::SwitchesAhead() = 0;
        const uint64_t retimed = CarefulRunsSoFar().retimed - before.retimed;
        const uint64_t unsteady = CarefulRunsSoFar().unsteady - before.unsteady;
        const auto sleeps = std::count(recorder::Events().begin(), recorder::Events().end(), "Sleep 10");
        EXPECT_EQ(static_cast<uint64_t>(sleeps), retimed - unsteady) << c.switches;
        EXPECT_EQ(std::isfinite(f.clocks.value), RanClean(f.clocks)) << c.switches;
        EXPECT_EQ(std::isfinite(f.ticks.value), RanClean(f.clocks)) << c.switches;
        if (RanClean(f.clocks)) {
            EXPECT_DOUBLE_EQ(f.ticks.value, 1.0);  // 40000 ticks over 10 extra a 4000 iterations
        }
        if (unsteady > 0) continue;
        EXPECT_EQ(f.clocks.cleanRuns, c.clean) << c.switches;
        EXPECT_EQ(RanClean(f.clocks), c.stands) << c.switches;
        // The last attempt of a run is not timed again.
        EXPECT_EQ(retimed, c.switches - (3 - c.clean)) << c.switches;
        EXPECT_EQ(CarefulRunsSoFar().unclean - before.unclean, 3 - c.clean) << c.switches;
    }
}

}  // namespace

// Every unit a value line or a careful figure carries is one the core names
// (units.h), so a front end that translates or converts units by that list
// meets none it lacks.
TEST(Units, EveryValueLineAndCarefulFigureIsInOneOfTheCoresUnits) {
    const auto named = [](const char* unit) {
        return std::find_if(std::begin(kEveryUnit), std::end(kEveryUnit), [unit](const char* u) {
                   return std::string(u) == unit;
               }) != std::end(kEveryUnit);
    };
    for (size_t c = 0; c < kCommandCount; ++c) {
        const Command& command = kCommandTable[c];
        for (size_t i = 0; i < command.LineCount(); ++i)
            EXPECT_TRUE(named(command.lines[i]->unit)) << command.name << ": " << command.lines[i]->unit;
        recorder::Reset();
        PreciseClocks clocks{CounterFigure({2445.4}), {NAN, NAN, NAN}, 1};
        std::vector<PreciseFigure> figures;
        MeasurePrecise(command, clocks, figures);
        EXPECT_EQ(figures.empty(), command.precise == nullptr) << command.name;
        for (const PreciseFigure& f : figures) EXPECT_TRUE(named(f.unit)) << f.Quantity() << ": " << f.unit;
    }
}
