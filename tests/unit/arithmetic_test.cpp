// The numbers of the timing arithmetic, from counts to printed values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <type_traits>

#include "harness.h"
#include "stages.h"
#include "switches.h"

namespace {

std::string Printed(const char* format, double value) {
    char text[100];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

TEST(TickCount, KeepsOnlyTheLowHalfOfTheDifference) {
    EXPECT_EQ(TickCount(4500000000ull), 205032704u);
    EXPECT_EQ(TickCount(0xFFFFFFFFull), 4294967295u);
    EXPECT_EQ(TickCount(0x100000000ull), 0u);
}

TEST(TickCount, ElapsedCountSurvivesTheLowHalfWrapping) {
    // Start just below a carry into the high half, end just after it.
    uint64_t start = 0x00000007FFFFFF00ull, end = 0x0000000800000100ull;
    EXPECT_EQ(TickCount(end - start), 0x200u);
    // The counter itself wrapping through 2^64.
    EXPECT_EQ(TickCount(0x10ull - 0xFFFFFFFFFFFFFFF0ull), 0x20u);
}

TEST(CountToDouble, ConvertsAsUnsigned) {
    EXPECT_EQ(CountToDouble(3000000000u), 3000000000.0);
    EXPECT_EQ(CountToDouble(4294967295u), 4294967295.0);
}

struct DifferenceCase {
    uint32_t baseline, measured, expected;
};

class DifferenceTest : public ::testing::TestWithParam<DifferenceCase> {};

TEST_P(DifferenceTest, IsBoundedBelowByZero) {
    const DifferenceCase& c = GetParam();
    EXPECT_EQ(Difference(c.baseline, c.measured), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Pairs, DifferenceTest,
                         ::testing::Values(DifferenceCase{100, 250, 150},
                                           DifferenceCase{250, 250, 0},
                                           DifferenceCase{251, 250, 0},
                                           DifferenceCase{4294967295u, 0, 0},
                                           DifferenceCase{0, 4294967295u, 4294967295u},
                                           DifferenceCase{2147483648u, 2147483647u, 0}));

TEST(PerTick, ZeroTicksGiveInfinityWithoutATrap) {
    EXPECT_TRUE(std::isinf(NanosecondsPerTick(500, 0)));
    EXPECT_GT(NanosecondsPerTick(500, 0), 0.0);
    EXPECT_TRUE(std::isinf(MicrosecondsPerTick(500, 0)));
    EXPECT_GT(MicrosecondsPerTick(500, 0), 0.0);
    EXPECT_EQ(FrequencyMHz(500, 0), 0.0);
}

TEST(PerTick, ProductFormedBeforeTheDivision) {
    EXPECT_EQ(NanosecondsPerTick(500, 3000000000u), 500000000.0 / 3000000000.0);
    EXPECT_EQ(MicrosecondsPerTick(500, 1500000000u), 500000.0 / 1500000000.0);
}

// The clock measurements' printed values for a reference tick count.
struct ClockCase {
    uint32_t ticks;
    const char* frequency;  // "%0.0f"
    const char* period;     // "%1.4f"
};

class ClockTest : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ClockTest, PrintsFrequencyRoundedDownAndPeriod) {
    const ClockCase& c = GetParam();
    EXPECT_EQ(Printed("%0.0f", FrequencyMHz(500, c.ticks)), c.frequency);
    if (c.period) {
        EXPECT_EQ(Printed("%1.4f", NanosecondsPerTick(500, c.ticks)), c.period);
    }
}

INSTANTIATE_TEST_SUITE_P(
    TickCounts, ClockTest,
    ::testing::Values(ClockCase{1795212345u, "3590", "0.2785"},  // worked example
                      ClockCase{1799995000u, "3599", nullptr},   // 3599.99: down, not nearest
                      ClockCase{1545000000u, "3090", "0.3236"},  // a 515 ms sleep at 3 GHz
                      ClockCase{2250000000u, "4500", "0.2222"},  // 4.5 GHz, above 2^31 ticks
                      ClockCase{4294967295u, "8589", "0.1164"},  // the largest tick count
                      ClockCase{205032704u, "410", "2.4386"},    // 9 GHz wraps modulo 2^32
                      ClockCase{499999u, "0", "1000.0020"},      // slower than 1 MHz
                      ClockCase{500000u, "1", "1000.0000"}));

TEST(TimePerInstruction, DifferenceTimesTickDurationOverIterations) {
    // 2,097,151 iterations, 1 ns per tick: 2,097,151 extra ticks is 1 ns each.
    EXPECT_EQ(TimePerInstruction(2097151u, 1.0, 2097151u), 1.0);
    EXPECT_EQ(TimePerInstruction(0, 0.25, 196607u), 0.0);
    EXPECT_EQ(Printed("%1.4f", TimePerInstruction(0, NanosecondsPerTick(500, 1u), 2097151u)),
              "0.0000");
}

struct RateCase {
    uint32_t extra, difference;
    const char* format;
    const char* printed;
};

class RateTest : public ::testing::TestWithParam<RateCase> {};

TEST_P(RateTest, PrintsInstructionsPerMicrosecond) {
    const RateCase& c = GetParam();
    double usPerTick = MicrosecondsPerTick(500, 1500000000u);  // 1/3000 us
    EXPECT_EQ(Printed(c.format, InstructionsPerMicrosecond(c.extra, c.difference, usPerTick)),
              c.printed);
}

INSTANTIATE_TEST_SUITE_P(
    Differences, RateTest,
    ::testing::Values(RateCase{2u * 2097151u, 4194302u, "%1.0f", "3000"},  // MIPS
                      RateCase{1u, 3u, "%f", "1000.000000"},               // FLOPS
                      RateCase{1u, 1u, "%f", "3000.000000"},
                      RateCase{1u, 2u, "%f", "1500.000000"},
                      RateCase{2u * 2097151u, 0u, "%1.0f", "inf"},
                      RateCase{1u, 0u, "%f", "inf"}));

TEST(InstructionsPerMicrosecond, KTimesNStaysUnsigned32Bit) {
    const uint32_t N = 0x1FFFFF;
    EXPECT_EQ(2u * N, 0x3FFFFEu);
    EXPECT_EQ(InstructionsPerMicrosecond(2u * N, 1u, 1.0), 4194302.0);
}

// Each measurement's result from its pair, through the very function the
// measurement calls: baseline and measured ticks in that order, with a counter
// of 1 ns (OR) or 1/3000 us (rates) per tick.
struct StageCase {
    const char* what;
    double (*result)(uint32_t baselineTicks, uint32_t measuredTicks);
    uint32_t baseline, measured;
    double expected;
};

double AsmStage(uint32_t b, uint32_t m) { return AsmStageTime(BaselineTicks{b}, MeasuredTicks{m}, 1.0); }
double CppStage(uint32_t b, uint32_t m) { return CppStageTime(BaselineTicks{b}, MeasuredTicks{m}, 1.0); }
double Mips(uint32_t b, uint32_t m) {
    return MipsRate(BaselineTicks{b}, MeasuredTicks{m}, MicrosecondsPerTick(500, 1500000000u));
}
double Flops(uint32_t b, uint32_t m) {
    return FlopsRate(BaselineTicks{b}, MeasuredTicks{m}, MicrosecondsPerTick(500, 1500000000u));
}

// A measurement that hands its pair over the wrong way round must not build:
// on a machine whose baseline loop at times runs slower than the measured
// one, the swapped stage still reads above 0 now and then, and no run of the
// real loops tells it from the right one.
template <typename Result, typename Scale>
constexpr bool TakesThePairOnlyInOrder(Result (*)(BaselineTicks, MeasuredTicks, Scale)) {
    return std::is_invocable_v<Result (*)(BaselineTicks, MeasuredTicks, Scale), BaselineTicks,
                               MeasuredTicks, Scale> &&
           !std::is_invocable_v<Result (*)(BaselineTicks, MeasuredTicks, Scale), MeasuredTicks,
                                BaselineTicks, Scale> &&
           !std::is_invocable_v<Result (*)(BaselineTicks, MeasuredTicks, Scale), uint32_t,
                                uint32_t, Scale>;
}
static_assert(TakesThePairOnlyInOrder(&AsmStageTime));
static_assert(TakesThePairOnlyInOrder(&CppStageTime));
static_assert(TakesThePairOnlyInOrder(&MipsRate));
static_assert(TakesThePairOnlyInOrder(&FlopsRate));

class StageTest : public ::testing::TestWithParam<StageCase> {};

TEST_P(StageTest, ResultOfOnePair) {
    const StageCase& c = GetParam();
    EXPECT_DOUBLE_EQ(c.result(c.baseline, c.measured), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, StageTest,
    ::testing::Values(
        // One extra tick of 1 ns per iteration is 1 ns per OR; the measured
        // loop faster than the baseline reads 0, never the other way round.
        StageCase{"or-asm, 1 ns more per iteration", AsmStage, 1000000, 1000000 + 0x1FFFFF, 1.0},
        StageCase{"or-asm, 3 ns more per iteration", AsmStage, 7, 7 + 3 * 0x1FFFFF, 3.0},
        StageCase{"or-asm, measured faster", AsmStage, 1000000 + 0x1FFFFF, 1000000, 0.0},
        StageCase{"or-compiled, 2 ns more per iteration", CppStage, 5, 5 + 2 * 0x2FFFF, 2.0},
        StageCase{"or-compiled, measured faster", CppStage, 5 + 0x2FFFF, 5, 0.0},
        // Two instructions more per iteration, one tick each at 3000 ticks per
        // microsecond: 3000 MIPS. One counted instead of two would read 1500.
        StageCase{"mips, one tick per extra instruction", Mips, 10, 10 + 2 * 0x1FFFFF, 3000.0},
        StageCase{"mips, two ticks per extra instruction", Mips, 10, 10 + 4 * 0x1FFFFF, 1500.0},
        StageCase{"flops, three ticks for the one FADD", Flops, 40, 43, 1000.0},
        StageCase{"flops, measured faster", Flops, 43, 40, INFINITY}));

}  // namespace

// A thread that kept its CPU was charged nearly every tick of the stretch; a
// short stretch is judged by an absolute margin, a long one by a share.
struct ChargedCase {
    uint64_t counterTicks, chargedCycles;
    bool switched;
};
class ChargedCyclesTest : public ::testing::TestWithParam<ChargedCase> {};
TEST_P(ChargedCyclesTest, ShowASwitchOnlyBeyondTheMargin) {
    EXPECT_EQ(CyclesShowASwitch(GetParam().counterTicks, GetParam().chargedCycles),
              GetParam().switched);
}
INSTANTIATE_TEST_SUITE_P(
    Stretches, ChargedCyclesTest,
    ::testing::Values(ChargedCase{10000000, 10000000, false},  // charged every tick
                      ChargedCase{10000000, 10100000, false},  // charged more than ran
                      ChargedCase{10000000, 9875001, false},   // 1 % and 25,000 short
                      ChargedCase{10000000, 9874999, true},    // one tick beyond
                      ChargedCase{10000000, 5000000, true},    // half the pair elsewhere
                      ChargedCase{300, 0, false},              // a stretch below the margin
                      ChargedCase{60000, 30000, true}));       // a short one, half missing

TEST(ContextSwitchCounts, AnyChangeIsASwitch) {
    EXPECT_FALSE(CountsShowASwitch(7, 7));
    EXPECT_TRUE(CountsShowASwitch(7, 8));
    EXPECT_TRUE(CountsShowASwitch(7, 6));  // a count that ran backwards is no clean pair either
}
