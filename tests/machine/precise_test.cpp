// The core's clock and the careful figures on the real machine, each held
// against a reference of the test's own taken at the same moment (rounds of
// figure and reference alternating, references.h): the benchmark's chains
// for the core's clock and the instructions, the system's clock for the
// counter's rate. A figure that did not run clean is no reading to hold: a
// round that had one counts as disturbed, and a test asserts on the rounds
// that ran clean, or, where none did, that each figure said so.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "harness.h"
#include "machine.h"
#include "precise.h"
#include "recorder.h"
#include "references.h"
#include "zentorik.h"

namespace {

constexpr int kRounds = 9;
constexpr unsigned kRuns = 5;  // K of each figure in a round

double CounterMHz() {
    static double mhz = machine::CounterRateHz(500) / 1e6;
    return mhz;
}

// A figure of a pair, or NaN where it did not run clean.
double PairClocks(const ChainPair& pair) { return TimePair(pair, kRuns).clocks.value; }
double PairMicroseconds(const ChainPair& pair) { return TimePair(pair, kRuns).ticks.value / CounterMHz(); }

// Every round disturbed is the system's doing, not the figure's: the test then
// has nothing to hold, and says so in its log. With ZENTORIK_RATIOS set in
// the environment every comparison is logged, for a study of many repeats.
bool Measured(const machine::Ratios& r, const char* what = "") {
    if (r.ratios.empty()) std::printf("every round disturbed: %s\n", r.Text().c_str());
    else if (std::getenv("ZENTORIK_RATIOS"))
        std::printf("ratio %s %s: %s\n", ::testing::UnitTest::GetInstance()->current_test_info()->name(), what,
                    r.Text().c_str());
    return !r.ratios.empty();
}

class PreciseTest : public ::testing::Test {
protected:
    void SetUp() override { recorder::Reset(); }
};

// Two chains of one-clock ADDs of other constructions (the core's in the
// designed frame on the counter, the benchmark's on the reference clock) read
// the same clock: their ratio is 1 but for the chains' timing and for the
// clock moving in the few milliseconds between the two sides of a round,
// which put a median up to 2.3 % off in a hundred runs; the band is 5 %.
// Counting the core's chain wrong (64 ADDs an iteration taken for 60) reads
// 6.7 % off.
TEST_F(PreciseTest, CoreClockFollowsTheTestsOwnChain) {
    machine::Ratios r = machine::Alternate(
        kRounds, [] { return CoreClockNow(Tally::CarefulRuns, Reduce::OverClean).value; }, machine::CoreMHzNow);
    if (!Measured(r, "core clock")) return;
    EXPECT_NEAR(r.Median(), 1.0, 0.05) << r.Text();
    // The block's spread is the pairs' own, which a clock moving under them
    // widens (50 % beside a parallel build): a number, never negative.
    Figure clock = MeasureCoreClock();
    EXPECT_TRUE(std::isfinite(clock.spreadPercent));
    EXPECT_GE(clock.spreadPercent, 0.0);
}

TEST_F(PreciseTest, CoreClockBlockIsATitleAndOneValue) {
    TestCoreClock();
    ASSERT_EQ(recorder::Lines().size(), 3u);
    ASSERT_EQ(recorder::Values().size(), 1u);
    EXPECT_GT(recorder::Values()[0], CounterMHz() / 4);
    EXPECT_LT(recorder::Values()[0], CounterMHz() * 4);
}

// The careful counter rate is taken across a designed measurement, which
// sleeps its 500 ms interval, against the system's clock: the counter's rate
// is fixed, so the two may be read at any moment. The ends' pairing with the
// clock is good to a microsecond; an interval taken as exactly 500 ms (as the
// designed reading takes it) reads 2 % off or more, as the sleep runs long.
TEST_F(PreciseTest, CounterRateAcrossADesignedIntervalMatchesTheSystemClock) {
    std::vector<double> rates;
    for (int i = 0; i < 2; ++i) {
        CounterMark first = MarkCounter();
        TestTakt();
        rates.push_back(CounterMHzBetween(first, MarkCounter()));
    }
    Figure rate = CounterFigure(rates);
    EXPECT_NEAR(rate.value, CounterMHz(), 0.001 * CounterMHz());
    EXPECT_TRUE(RanClean(rate));
}

// An OR on registers, chained, costs one core clock on every x86 of the last
// decades: through the test's own clock, a chain of the benchmark's timed
// beside it, within 5 % (they read within 2.6 %, quiet or beside a build);
// and through the runs' own chains, within 8 %, as the two chains of a run
// can lose unequal shares of their cycles to a thread on the core's other
// half (one run in a hundred read 4.4 % off under Wine, which no raise keeps
// other work off the core for). A chain counted wrong (40 ORs taken for 48),
// or not dependent, reads a fraction of it. (The runs' chains counted wrong,
// 64 ADDs an iteration taken for 60, the figures' arithmetic test holds.)
TEST_F(PreciseTest, OrLatencyIsOneCoreClock) {
    struct Case {
        const char* form;
        const ChainPair* pair;
    } cases[] = {{"OR AL, BL", &kOrByteLatency}, {"OR r32, imm32", &kOrImmLatency},
                 {"OR r32, r32", &kOrRegLatency}};
    for (const Case& c : cases) {
        machine::Ratios r = machine::Alternate(
            kRounds, [&c] { return PairMicroseconds(*c.pair); }, machine::CorePeriodMicroseconds);
        if (Measured(r, c.form)) {
            EXPECT_NEAR(r.Median(), 1.0, 0.05) << c.form << ": " << r.Text();
        }
        machine::Ratios own = machine::Alternate(kRounds, [&c] { return PairClocks(*c.pair); }, [] { return 1.0; });
        if (Measured(own, (std::string(c.form) + ", own clocks").c_str())) {
            EXPECT_NEAR(own.Median(), 1.0, 0.08) << c.form << ": " << own.Text();
        }
    }
}

// A latency chain whose instructions do not wait for each other, or a
// throughput chain whose instructions do, reads the two alike. Three or more
// chains on a core of two or more units, however much of the core another
// thread takes, read at least twice as fast as one; an FADD's latency is
// several clocks. 1.5 leaves room for the timing.
TEST_F(PreciseTest, LatencyChainsAreDependentAndThroughputChainsAreNot) {
    struct Case {
        const char* form;
        const ChainPair* latency;
        const ChainPair* throughput;
    } cases[] = {{"OR AL, BL", &kOrByteLatency, &kOrByteThroughput},
                 {"OR r32, imm32", &kOrImmLatency, &kOrImmThroughput},
                 {"OR r32, r32", &kOrRegLatency, &kOrRegThroughput},
                 {"FADD", &kFaddLatency, &kFaddThroughput}};
    for (const Case& c : cases) {
        machine::Ratios r = machine::Alternate(
            kRounds, [&c] { return PairClocks(*c.latency); }, [&c] { return PairClocks(*c.throughput); });
        if (Measured(r, c.form)) {
            EXPECT_GT(r.Median(), 1.5) << c.form << ": " << r.Text();
        }
    }
}

// The FADD latency against a chain of the benchmark's, of another form (the
// non-popping FADD ST(0), ST(1), its own loop, the reference clock): both
// chains run through one sum, so both read the unit's latency, within 5 % on
// a core to themselves. A thread on the core's other half takes FP pipes
// from under a dependent chain now and then, and the two forms (the careful
// one pushes a copy before each addition) lose to it differently: 0.89 to
// 1.05 of each other beside a parallel build. A chain that is not dependent
// reads a sixth of it.
TEST_F(PreciseTest, FaddLatencyMatchesAnotherChain) {
    machine::Ratios r =
        machine::Alternate(kRounds, [] { return PairClocks(kFaddLatency); }, machine::FaddLatencyClocks);
    if (Measured(r)) {
        EXPECT_NEAR(r.Median(), 1.0, 0.20) << r.Text();
    }
}

// The FADD throughput bound by the processor, not by its own chains: against
// the benchmark's seven chains of its own loop and clock. Six chains, a
// latency short of one unit's throughput, read up to 1.9 times this.
TEST_F(PreciseTest, FaddThroughputMatchesTheBenchmarksChains) {
    machine::Ratios r = machine::Alternate(kRounds, [] { return PairClocks(kFaddThroughput); },
                                           machine::FaddThroughputClocks);
    if (Measured(r)) {
        EXPECT_NEAR(r.Median(), 1.0, 0.10) << r.Text();
    }
}

// Each OR throughput against the benchmark's chains of the same form, more of
// them than the figure runs, in a DEC/JNZ loop of their own on the reference
// clock, round by round: what a throughput chain gets of the core moves with
// whatever runs on the core's other half (a register form read 0.25 clocks
// an OR and 0.45 a few seconds later on a 15-CPU guest), and both sides of a
// round meet the same; short rounds (three runs of the figure, three tries
// of the reference) keep the two sides close in time, and 21 of them leave
// a median that a few rounds split by a change cannot move. Both sides are
// bound by the core's ALUs (its store port, for the memory form), so their
// ratio is 1 but for the timing (within 0.5 % on a core to itself) and for
// what the other half takes: more from the figure's eight chains than from
// the reference's thirteen, which have more ready to run, and unevenly from
// bodies of other lengths. Where the other half swings from round to round
// the rounds disagree among themselves (an interquartile range of 34 % and a
// median of 1.34, once in a hundred runs on a guest whose host was busy),
// and a comparison whose rounds spread more than 12 % is made again
// (machine::Steady). Over 200 runs on a family 19h guest, quiet and beside
// a parallel build, the steady comparisons of the register forms read within
// 9 %, and the memory form's, whose bodies the other half slows unevenly,
// 0.84 to 1.03. Another thread on the core only ever slows the
// figure's fewer chains more than the reference's, so the band is wider
// above than below: on this project's family 1Ah guest, in 100 runs side by
// side (natively quiet and under load, under Wine, and beside a parallel
// build) the register forms read 0.95 to 1.15. There the memory form is
// bound by neither its chains' latency nor one store port: the processor
// keeps a same-address read-modify-write chain at a clock (the OR [v]
// latency figure reads 1.0 to 1.05 clocks), the reference's 24 dwords keep
// more stores in flight than the figure's 16, and the two read 0.85 to 1.55
// of each other as the host's load moves. The bands: 12 % below for every
// form (a figure counting too few ORs, or closed by its loop, falls there),
// 30 % above for the register forms, and 25 % below and 80 % above for the
// memory form. A
// figure bound by its own chains reads slower (on a core of six ALUs four
// register chains read 1.4 times the reference, two chains twice it on one
// of four; four dwords 1.47 times it on one that forwards in three clocks).
// One whose count of ORs is wrong (the copies of `many` taken for its
// extra ones: 80 ORs for 64), or whose `few` loop is bound by its loop's
// closing rather than by its ORs, reads faster. In 32-bit code the reference has no
// more registers than the figure, so there the band holds the
// construction, not the width.
TEST_F(PreciseTest, OrThroughputMatchesTheBenchmarksChains) {
    struct Case {
        const char* form;
        const ChainPair* pair;
        bench::OrForm reference;
        double below, above;  // the band around 1
    } cases[] = {{"OR AL, BL", &kOrByteThroughput, bench::OrForm::Byte, 0.12, 0.30},
                 {"OR r32, imm32", &kOrImmThroughput, bench::OrForm::Imm, 0.12, 0.30},
                 {"OR r32, r32", &kOrRegThroughput, bench::OrForm::Reg, 0.12, 0.30},
                 {"OR [v], imm32", &kOrMemThroughput, bench::OrForm::Mem, 0.25, 0.80}};
    for (const Case& c : cases) {
        machine::Ratios r = machine::Steady(0.12, 5, [&c] {
            return machine::Alternate(
                21, [&c] { return TimePair(*c.pair, 3).clocks.value; },
                [&c] { return bench::OrThroughputClocks(c.reference, machine::ReferenceSeconds, 3); });
        });
        if (!Measured(r, c.form)) continue;
        if (r.Spread() > 0.12) {
            std::printf("%s: the core was shared too unevenly to judge in %u attempts: %s\n", c.form,
                        r.attempts, r.Text().c_str());
            continue;
        }
        EXPECT_GE(r.Median(), 1.0 - c.below) << c.form << ": " << r.Text();
        EXPECT_LE(r.Median(), 1.0 + c.above) << c.form << ": " << r.Text();
    }
}

// The ADD/SUB chain of MIPS runs one instruction per core clock, through the
// test's own clock and through the runs' own chains, as the OR latencies do.
TEST_F(PreciseTest, AddSubChainRunsOneInstructionPerClock) {
    machine::Ratios r =
        machine::Alternate(kRounds, [] { return PairMicroseconds(kAddSub); }, machine::CorePeriodMicroseconds);
    if (Measured(r)) {
        EXPECT_NEAR(r.Median(), 1.0, 0.05) << r.Text();
    }
    machine::Ratios own = machine::Alternate(kRounds, [] { return PairClocks(kAddSub); }, [] { return 1.0; });
    if (Measured(own, "own clocks")) {
        EXPECT_NEAR(own.Median(), 1.0, 0.08) << own.Text();
    }
}

// Every figure of every command is a positive finite number, or, where most
// of its runs were disturbed in every attempt, withheld and marked so: never
// a number read off a disturbed run.
TEST_F(PreciseTest, FiguresOfEveryCommandAreFiniteOrWithheldAndLeaveTheX87StackEmpty) {
    PreciseClocks clocks{CounterFigure({CounterMHz()}), {NAN, NAN, NAN}, 3};
    for (size_t c = 0; c < kCommandCount; ++c) {
        if (!kCommandTable[c].precise) continue;
        std::vector<PreciseFigure> figures;
        MeasurePrecise(kCommandTable[c], clocks, figures);
        EXPECT_FALSE(figures.empty()) << kCommandTable[c].name;
        for (const PreciseFigure& f : figures) {
            EXPECT_GE(f.runs, f.cleanRuns) << f.Quantity();
            if (RanClean(f.runs, f.cleanRuns)) {
                EXPECT_TRUE(std::isfinite(f.value) && f.value > 0) << kCommandTable[c].name << ": " << f.Quantity();
                // The counter's rows in core clocks stand on the core's clock
                // of the scope, which can be withheld on its own.
                EXPECT_TRUE((std::isfinite(f.coreClocks) && f.coreClocks > 0) || !RanClean(clocks.coreMHz))
                    << f.Quantity();
            } else {
                EXPECT_TRUE(std::isnan(f.value)) << f.Quantity();
                std::printf("%s: %s withheld, %u of %u runs clean\n", kCommandTable[c].name, f.Quantity().c_str(),
                            f.cleanRuns, f.runs);
            }
        }
        EXPECT_EQ(machine::X87TagWord(), 0xFFFF) << kCommandTable[c].name;
    }
}

}  // namespace
