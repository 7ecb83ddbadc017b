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
};

// A designed measurement's readings, each with whether its pairs all ran
// clean: a pair that never did is reported (the pairs' tally counts it, and
// the console says so on standard error) and holds whatever ran inside it,
// so a test holds the clean readings to the truth and the others to having
// been reported.
struct Reading {
    double value;
    bool clean;
};

// `measurement` (one value line) run `runs` times, with `after` called
// straight after each, while the core is still at the clock the pair ran at.
template <typename After>
std::vector<Reading> ReadingsOf(void (*measurement)(), int runs, After after) {
    std::vector<Reading> readings;
    for (int run = 0; run < runs; ++run) {
        const uint64_t unclean = PairsSoFar().unclean;
        measurement();
        after(run);
        readings.push_back({recorder::Values().back(), PairsSoFar().unclean == unclean});
    }
    return readings;
}

std::vector<double> Clean(const std::vector<Reading>& readings) {
    std::vector<double> clean;
    for (const Reading& r : readings)
        if (r.clean) clean.push_back(r.value);
    std::sort(clean.begin(), clean.end());
    return clean;
}

std::string Text(const std::vector<Reading>& readings) {
    std::string text;
    for (const Reading& r : readings) text += " " + std::to_string(r.value) + (r.clean ? "" : " (disturbed)");
    return text;
}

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
// milliseconds, and that one reading is high by as much. A late wake moves
// a reading one way only (more ticks in what was taken for 500 ms: a higher
// rate, a shorter period), and on a machine whose every CPU is busy two of
// three can be late (periods of 0.373 and 0.376 ns against 0.385), and
// all three a little (0.369, 0.377, 0.380). So the least moved of three
// readings stands for each value, the lowest rate and the longest period:
// never more than 2 % on the side no late wake reaches, and within a
// quarter on the side it does, which still tells a wrong unit, interval or
// formula. Each reading is still held to its form.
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
    EXPECT_GE(frequencies[0], 0.98 * mhz) << frequencies[0] << " " << frequencies[1] << " " << frequencies[2];
    EXPECT_LE(frequencies[0], 1.25 * mhz) << frequencies[0] << " " << frequencies[1] << " " << frequencies[2];
    EXPECT_LE(periods[2], 1.02 * 1000.0 / mhz) << periods[0] << " " << periods[1] << " " << periods[2];
    EXPECT_GE(periods[2], 0.8 * 1000.0 / mhz) << periods[0] << " " << periods[1] << " " << periods[2];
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

// One dependent instruction per core clock: MIPS against the core's clock
// as the benchmark's ADD chain reads it straight after each pair, on the
// same warm core, so a step of the clock between rounds moves both. The
// designed loops are closed by LOOP, which hides up to a clock of the
// baseline's chain on some cores, so MIPS reads up to a third above the
// clock; counting one extra instruction per iteration instead of two halves
// it. The designed pair's two loops run a few milliseconds apart, and where
// the core's clock moves between them (beside a parallel build it drops by
// up to 60 % for a while) the reading is off by as much: 0.91 to 1.21 of the
// clock in 75 readings beside a build, and once two of three in a row at 2.6.
// The median of five clean readings stands for them.
TEST_F(MachineTest, MipsFollowsTheCoreClock) {
    std::vector<double> core(5);
    machine::EnterAlternation();
    std::vector<Reading> mips = ReadingsOf(TestMips, 5, [&core](int run) { core[run] = machine::CoreMHzNow(); });
    machine::LeaveAlternation();
    std::vector<Reading> ratios;
    for (size_t i = 0; i < mips.size(); ++i) ratios.push_back({mips[i].value / core[i], mips[i].clean});
    std::vector<double> clean = Clean(ratios);
    if (std::getenv("ZENTORIK_RATIOS")) std::printf("mips ratios:%s\n", Text(ratios).c_str());
    if (clean.empty()) {
        std::printf("every MIPS pair disturbed:%s\n", Text(mips).c_str());
        return;
    }
    EXPECT_NEAR(clean[clean.size() / 2], 1.0, 0.35)
        << "MIPS over the core's clock:" << Text(ratios) << "; MIPS" << Text(mips);
}

// The median of the clean readings: one reading is what a pair that never
// ran clean left, however rarely that happens.
TEST_F(MachineTest, MipsIsOfTheOrderOfTheCounterRate) {
    std::vector<Reading> mips = ReadingsOf(TestMips, 3, [](int) {});
    std::vector<double> clean = Clean(mips);
    if (clean.empty()) {
        std::printf("every MIPS pair disturbed:%s\n", Text(mips).c_str());
        return;
    }
    // One dependent ADD or SUB per core clock; the core's clock may run from
    // well below to well above the counter's rate.
    EXPECT_GT(clean[clean.size() / 2], CounterMHz() / 4) << Text(mips);
    EXPECT_LT(clean[clean.size() / 2], CounterMHz() * 4) << Text(mips);
}

TEST_F(MachineTest, FlopsRunsAgainAndAgainWithAnEmptyX87Stack) {
    double rate = CounterMHz();
    for (int run = 0; run < 3; ++run) TestFlops();
    const uint64_t unclean = PairsSoFar().unclean;
    TestMips();
    const bool mipsClean = PairsSoFar().unclean == unclean;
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
    // A pair another process got into can read infinite; a clean one cannot.
    EXPECT_TRUE(std::isfinite(v[3]) || !mipsClean);
}

// The warm-up brings the core to its working clock after each settle sleep;
// cut short, the designed readings are taken on a slow core again, and no
// other test would see it. Its 6,000,000 dependent one-clock ADDs cannot
// take less than a millisecond below 6 GHz, nor half of one below 12: a
// lower bound, which a busy machine can only lengthen. (That it runs before
// each pair, the disassembly check holds.)
TEST_F(MachineTest, TheWarmUpSpinsMillionsOfCoreClocks) {
    for (int run = 0; run < 3; ++run) {
        const uint64_t start = machine::ReferenceNanoseconds();
        WarmCore();
        const uint64_t ns = machine::ReferenceNanoseconds() - start;
        EXPECT_GT(ns, 500000u) << "the warm-up took " << ns << " ns";
    }
}

// The machine tests run on one CPU wherever they are started (ctest starts
// them unpinned): a migration between two cores of different clocks must
// not fall between a figure and its reference, nor between the loops of a
// pair. How often the run's pairs were timed again, for whoever reads the
// log: on a quiet machine almost never, on a shared one as often as it is
// shared.
class PairTallyReport : public ::testing::Environment {
public:
    void SetUp() override {
        const int cpu = machine::PinToThisCpu();
        if (cpu < 0) std::printf("machine tests: cannot bind to one CPU; running unpinned\n");
    }
    void TearDown() override {
        const PairTally& t = PairsSoFar();
        const PairTally& c = CarefulRunsSoFar();
        std::printf("pairs of loops: %llu, timed again %llu times, %llu never ran clean\n",
                    static_cast<unsigned long long>(t.pairs),
                    static_cast<unsigned long long>(t.retimed),
                    static_cast<unsigned long long>(t.unclean));
        std::printf("careful runs: %llu, timed again %llu times (%llu of them for time lost inside a run), %llu never "
                    "ran clean\n",
                    static_cast<unsigned long long>(c.pairs), static_cast<unsigned long long>(c.retimed),
                    static_cast<unsigned long long>(c.unsteady), static_cast<unsigned long long>(c.unclean));
    }
};
::testing::Environment* const kPairTallyReport =
    ::testing::AddGlobalTestEnvironment(new PairTallyReport);

}  // namespace
