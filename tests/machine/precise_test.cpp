// The core's clock and the careful figures on the real machine, held against
// the test's own clocks: the benchmark's ADD chain for the core's clock, the
// system's clock for the counter's rate.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "machine.h"
#include "precise.h"
#include "recorder.h"
#include "references.h"
#include "zentorik.h"

namespace {

class PreciseTest : public ::testing::Test {
protected:
    void SetUp() override { recorder::Reset(); }
    static double CounterMHz() {
        static double mhz = machine::CounterRateHz(500) / 1e6;
        return mhz;
    }
    static double CoreMHz() { return machine::CoreMHz(); }
    // Core clocks per instruction of a pair, through the test's own clocks
    // (the core's measured once: about a second of work).
    static double Clocks(const ChainPair& pair) {
        static double core = CoreMHz();
        return TicksPerInstruction(pair, 11).value * core / CounterMHz();
    }
};

// A chain of another construction (ADDs on other registers, its own loop,
// timed on the system's clock) and the core-clock measurement agree within a
// wide band; counting the chain's additions wrong (one LOOP body of 60 taken
// for 100, say) does not.
TEST_F(PreciseTest, CoreClockFollowsTheTestsOwnChain) {
    double before = CoreMHz();
    Figure clock = MeasureCoreClock();
    double after = CoreMHz();
    double reference = (before + after) / 2;
    EXPECT_NEAR(clock.value, reference, 0.10 * reference)
        << "chain " << before << " and " << after << " MHz";
    EXPECT_GE(clock.spreadPercent, 0.0);
    EXPECT_LT(clock.spreadPercent, 10.0);
}

TEST_F(PreciseTest, CoreClockBlockIsATitleAndOneValue) {
    TestCoreClock();
    ASSERT_EQ(recorder::Lines().size(), 3u);
    ASSERT_EQ(recorder::Values().size(), 1u);
    EXPECT_GT(recorder::Values()[0], CounterMHz() / 4);
    EXPECT_LT(recorder::Values()[0], CounterMHz() * 4);
}

TEST_F(PreciseTest, CounterRateOverMeasuredIntervalsMatchesTheSystemClock) {
    Figure rate = MeasureCounterMHz();
    EXPECT_NEAR(rate.value, CounterMHz(), 0.005 * CounterMHz());
}

// An OR on registers, chained, costs one core clock on every x86 of the last
// decades; a chain counted wrong, or not dependent, reads a fraction of it.
TEST_F(PreciseTest, OrLatencyIsOneCoreClock) {
    struct Case {
        const char* form;
        const ChainPair* pair;
    } cases[] = {{"OR AL, BL", &kOrByteLatency}, {"OR r32, imm32", &kOrImmLatency},
                 {"OR r32, r32", &kOrRegLatency}};
    for (const Case& c : cases) {
        double clocks = Clocks(*c.pair);
        EXPECT_GT(clocks, 0.8) << c.form;
        EXPECT_LT(clocks, 1.25) << c.form;
    }
}

// A latency chain whose instructions do not wait for each other, or a
// throughput chain whose instructions do, reads the two alike: each latency
// must take well longer than its throughput over the chains it runs.
TEST_F(PreciseTest, LatencyChainsAreDependentAndThroughputChainsAreNot) {
    struct Case {
        const char* form;
        const ChainPair* latency;
        const ChainPair* throughput;
        double ratio;  // at least, of its independent chains (8, 7, 8; 3, 5, 5 in 32-bit code; 7)
    } cases[] = {{"OR AL, BL", &kOrByteLatency, &kOrByteThroughput, 2.0},
                 {"OR r32, imm32", &kOrImmLatency, &kOrImmThroughput, 2.0},
                 {"OR r32, r32", &kOrRegLatency, &kOrRegThroughput, 2.0},
                 {"FADD", &kFaddLatency, &kFaddThroughput, 2.0}};
    for (const Case& c : cases) {
        double latency = TicksPerInstruction(*c.latency, 11).value;
        double throughput = TicksPerInstruction(*c.throughput, 11).value;
        EXPECT_GT(latency, c.ratio * throughput)
            << c.form << ": latency " << latency << ", throughput " << throughput << " ticks";
    }
}

// The FADD latency against a chain of the benchmark's, of another form (the
// non-popping FADD ST(0), ST(1), its own loop, the system's clock).
TEST_F(PreciseTest, FaddLatencyMatchesAnotherChain) {
    double reference = machine::FaddNanoseconds();
    double ns = TicksPerInstruction(kFaddLatency, 11).value * 1000.0 / CounterMHz();
    EXPECT_NEAR(ns, reference, 0.2 * reference);
}

// The FADD throughput bound by the processor, not by its own chains: against
// the benchmark's seven chains of its own loop and clock. Six chains, a latency
// short of one unit's throughput, read up to 1.9 times this.
TEST_F(PreciseTest, FaddThroughputMatchesTheBenchmarksChains) {
    double reference = machine::FaddThroughputNanoseconds();
    double ns = TicksPerInstruction(kFaddThroughput, 11).value * 1000.0 / CounterMHz();
    EXPECT_NEAR(ns, reference, 0.25 * reference);
}

// Each OR throughput against the benchmark's chains of the same form, more of
// them than the figure runs, in a DEC/JNZ loop of their own on the system's
// clock. A figure bound by its own chains reads slower: on a core of six
// ALUs four register chains read 1.4 times the reference and five 1.2. One
// whose count of ORs is wrong, or whose `few` loop is bound by LOOP rather
// than by its ORs, reads faster (eight imm32 chains of one copy against two
// read 0.85 times it). In 32-bit code the reference has no more registers
// than the figure, so there the band holds the construction, not the width.
TEST_F(PreciseTest, OrThroughputMatchesTheBenchmarksChains) {
    struct Case {
        const char* form;
        const ChainPair* pair;
        bench::OrForm reference;
    } cases[] = {{"OR AL, BL", &kOrByteThroughput, bench::OrForm::Byte},
                 {"OR r32, imm32", &kOrImmThroughput, bench::OrForm::Imm},
                 {"OR r32, r32", &kOrRegThroughput, bench::OrForm::Reg},
                 {"OR [v], imm32", &kOrMemThroughput, bench::OrForm::Mem}};
    for (const Case& c : cases) {
        double reference = machine::OrThroughputNanoseconds(c.reference);
        double ns = TicksPerInstruction(*c.pair, 11).value * 1000.0 / CounterMHz();
        EXPECT_NEAR(ns, reference, 0.12 * reference) << c.form;
    }
}

// The ADD/SUB chain of MIPS runs one instruction per core clock.
TEST_F(PreciseTest, AddSubChainRunsOneInstructionPerClock) {
    EXPECT_NEAR(Clocks(kAddSub), 1.0, 0.25);
}

TEST_F(PreciseTest, FiguresOfEveryCommandAreFiniteAndLeaveTheX87StackEmpty) {
    PreciseClocks clocks = MeasurePreciseClocks(3);
    for (size_t c = 0; c < kCommandCount; ++c) {
        if (!kCommandTable[c].precise) continue;
        std::vector<PreciseFigure> figures;
        kCommandTable[c].precise(clocks, figures);
        EXPECT_FALSE(figures.empty()) << kCommandTable[c].name;
        for (const PreciseFigure& f : figures) {
            EXPECT_TRUE(std::isfinite(f.value) && f.value > 0) << kCommandTable[c].name << ": " << f.quantity;
            EXPECT_TRUE(std::isfinite(f.coreClocks) && f.coreClocks > 0) << f.quantity;
        }
        EXPECT_EQ(machine::X87TagWord(), 0xFFFF) << kCommandTable[c].name;
    }
}

}  // namespace
