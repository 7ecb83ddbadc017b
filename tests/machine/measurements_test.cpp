// Each measurement on the real machine and its real platform: the block's
// shape, plausible values against an independent clock, and the state a
// measurement must leave as it found it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "machine.h"
#include "harness.h"
#include "platform.h"
#include "recorder.h"
#include "references.h"
#include "zentorik.h"

namespace {

// Every measurement of the command table, with its block's line count.
size_t LinesOf(const Command& command) {
    return command.id == IDM_OR_ASM || command.id == IDM_OR_COMPILED ? 5 : 3;
}

class MachineTest : public ::testing::Test {
protected:
    void SetUp() override { recorder::Reset(); }
    static double CounterMHz() {
        static double mhz = machine::CounterRateHz(1000) / 1e6;
        return mhz;
    }
    // The core's clock by the benchmark's own chain of dependent ADDs.
    static double CoreMHz() { return machine::CoreMHz(); }
};

TEST_F(MachineTest, EachMeasurementAppendsOneBlockAndLeavesTheMachineAsItWas) {
    for (size_t c = 0; c < kCommandCount; ++c) {
        const Command& m = kCommandTable[c];
        const size_t lineCount = LinesOf(m);
        recorder::Reset();
        uint32_t priorityClass = PlatformGetPriorityClass();
        int32_t threadPriority = PlatformGetThreadPriority();
        uint16_t control = machine::X87ControlWord();
        const uintptr_t pattern = static_cast<uintptr_t>(0x5A5A1234u);
        EXPECT_EQ(machine::CallWithBx(m.run, pattern), pattern) << m.name;

        const std::vector<std::string>& lines = recorder::Lines();
        ASSERT_EQ(lines.size(), lineCount) << m.name;
        EXPECT_EQ(lines.front().rfind("**** ", 0), 0u);
        for (size_t i = 1; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].rfind("  ", 0), 0u);
        EXPECT_EQ(lines.back(), "");
        EXPECT_STREQ(TempS, "");
        ASSERT_EQ(recorder::Values().size(), lineCount - 2);
        EXPECT_EQ(PlatformGetPriorityClass(), priorityClass) << m.name;
        EXPECT_EQ(PlatformGetThreadPriority(), threadPriority) << m.name;
        EXPECT_EQ(machine::X87TagWord(), 0xFFFF) << m.name;
        EXPECT_EQ(machine::X87ControlWord(), control) << m.name;
    }
}

// The sleep of the reference interval is taken to be exact. On a busy
// machine where the raise does not reach the scheduler (Wine passes none on)
// a thread can be woken from it late, now and then by hundreds of
// milliseconds, and that one reading is high by as much: the medians of
// three stand for each value, and each reading is still held to its form.
TEST_F(MachineTest, FrequencyAndPeriodAgreeWithTheCounterRate) {
    double mhz = CounterMHz();
    for (int run = 0; run < 3; ++run) {
        TestFrequency();
        TestTakt();
    }
    const std::vector<double>& v = recorder::Values();
    ASSERT_EQ(v.size(), 6u);
    ASSERT_EQ(recorder::Lines().size(), 18u);
    std::vector<double> frequencies, periods;
    for (int run = 0; run < 3; ++run) {
        EXPECT_EQ(v[2 * run], std::floor(v[2 * run]));
        frequencies.push_back(v[2 * run]);
        periods.push_back(v[2 * run + 1]);
    }
    std::sort(frequencies.begin(), frequencies.end());
    std::sort(periods.begin(), periods.end());
    EXPECT_NEAR(frequencies[1], mhz, 0.02 * mhz)
        << frequencies[0] << " " << frequencies[1] << " " << frequencies[2];
    EXPECT_NEAR(periods[1], 1000.0 / mhz, 0.02 * 1000.0 / mhz)
        << periods[0] << " " << periods[1] << " " << periods[2];
}

TEST_F(MachineTest, OrTimesAreFiniteAndNotNegative) {
    TestAsm();
    TestCpp();
    const std::vector<double>& v = recorder::Values();
    ASSERT_EQ(v.size(), 6u);
    for (double time : v) {
        EXPECT_TRUE(std::isfinite(time));
        EXPECT_GE(time, 0.0);
        EXPECT_LT(time, 1000.0);  // not a microsecond per OR on any working machine
    }
}

// An OR costs at least a core clock, and a warm core shows it: over a few
// runs each stage of the assembly suite reads above 0 at least once. A core
// still slow from its sleep reads 0 run after run (the difference is clamped
// at 0). So does the memory stage timed the wrong way round: its measured
// loop, a second read-modify-write on the same dword, is slower than its
// baseline by several clocks every time. (A register stage's baseline can
// itself run at two clocks an iteration, as slow as its measured loop, so
// swapped it still reads above 0 now and then; the readings' two types keep
// a swap from building.)
TEST_F(MachineTest, OrAsmStagesReadAboveZero) {
    const int runs = 8;
    for (int run = 0; run < runs; ++run) TestAsm();
    const std::vector<double>& v = recorder::Values();
    ASSERT_EQ(v.size(), 3u * runs);
    for (size_t stage = 0; stage < 3; ++stage) {
        double largest = 0;
        std::string readings;
        for (int run = 0; run < runs; ++run) {
            largest = std::max(largest, v[3 * run + stage]);
            readings += " " + std::to_string(v[3 * run + stage]);
        }
        EXPECT_GT(largest, 0.0) << "stage " << stage + 1 << " read" << readings;
    }
}

// One dependent instruction per core clock: MIPS within a wide band of the
// core's clock as a long ADD chain on an independent clock gives it. Counting
// one extra instruction per iteration instead of two halves the reading.
TEST_F(MachineTest, MipsFollowsTheCoreClock) {
    double before = CoreMHz();
    for (int run = 0; run < 3; ++run) TestMips();
    double after = CoreMHz();
    std::vector<double> v = recorder::Values();
    ASSERT_EQ(v.size(), 3u);
    std::sort(v.begin(), v.end());
    double core = (before + after) / 2;
    EXPECT_NEAR(v[1], core, 0.35 * core)
        << "MIPS " << v[0] << " " << v[1] << " " << v[2] << "; core clock " << before << " and "
        << after << " MHz";
}

// The median of three readings: one reading is what a pair that never ran
// clean left, however rarely that happens.
TEST_F(MachineTest, MipsIsOfTheOrderOfTheCounterRate) {
    for (int run = 0; run < 3; ++run) TestMips();
    std::vector<double> v = recorder::Values();
    ASSERT_EQ(v.size(), 3u);
    std::sort(v.begin(), v.end());
    // One dependent ADD or SUB per core clock; the core's clock may run from
    // well below to well above the counter's rate.
    EXPECT_GT(v[1], CounterMHz() / 4) << v[0] << " " << v[1] << " " << v[2];
    EXPECT_LT(v[1], CounterMHz() * 4) << v[0] << " " << v[1] << " " << v[2];
}

TEST_F(MachineTest, FlopsRunsAgainAndAgainWithAnEmptyX87Stack) {
    double rate = CounterMHz();
    for (int run = 0; run < 3; ++run) TestFlops();
    TestMips();
    const std::vector<double>& v = recorder::Values();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(machine::X87TagWord(), 0xFFFF);
    for (int run = 0; run < 3; ++run) {
        EXPECT_FALSE(std::isnan(v[run])) << recorder::Lines()[4 * run + 1];
        EXPECT_GT(v[run], 0.0);
        // Only rate/1, rate/2, ... can appear (or infinity): never above the rate.
        if (std::isfinite(v[run])) {
            EXPECT_LE(v[run], rate * 1.02);
            double divisor = rate / v[run];
            EXPECT_NEAR(divisor, std::round(divisor), 0.02 * divisor + 0.02);
        }
    }
    EXPECT_TRUE(std::isfinite(v[3]));
}

// How often the run's pairs were timed again, for whoever reads the log: on
// a quiet machine almost never, on a shared one as often as it is shared.
class PairTallyReport : public ::testing::Environment {
public:
    void TearDown() override {
        const PairTally& t = PairsSoFar();
        std::printf("pairs of loops: %llu, timed again %llu times, %llu never ran clean\n",
                    static_cast<unsigned long long>(t.pairs),
                    static_cast<unsigned long long>(t.retimed),
                    static_cast<unsigned long long>(t.unclean));
    }
};
::testing::Environment* const kPairTallyReport =
    ::testing::AddGlobalTestEnvironment(new PairTallyReport);

}  // namespace
