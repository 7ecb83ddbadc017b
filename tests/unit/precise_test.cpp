// The careful figures' arithmetic with numbers: the minima of a pair's loops
// taken apart, the spread, and the counter's rate between two marks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "precise.h"

namespace {

// The minimum of each loop on its own, then the difference: never the
// minimum of the runs' own differences, which a slow baseline run drags low.
TEST(ReduceMinima, DifferencesTheMinimumOfEachLoop) {
    struct Case {
        std::vector<uint32_t> few, many;
        double instructions, figure;
    } cases[] = {
        {{1000}, {1400}, 100, 4.0},
        {{1000, 900, 1200}, {2000, 2300, 1950}, 10, 105.0},  // 1950 - 900, not 1950 - 1200
        {{500, 520}, {400, 420}, 1, 0.0},                    // no slower: 0, never wrapped
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ReduceMinima(c.few, c.many, c.instructions).value, c.figure);
}

// The core's clock from pairs of chain tick counts: the long chain's extra
// ADDs over its extra ticks, at the counter's rate; the median of the pairs.
TEST(CoreClockFigure, MedianOfTheReadingsOfEachPair) {
    const double extraAdds = (kCoreClockLong - kCoreClockShort) * kCoreClockUnroll;  // 300000
    // At 2000 MHz, 240000 extra ticks read 2500 MHz.
    Figure one = CoreClockFigure({10000}, {250000}, 2000.0);
    EXPECT_DOUBLE_EQ(one.value, extraAdds * 2000.0 / 240000);
    EXPECT_DOUBLE_EQ(one.value, 2500.0);
    // Three pairs: 2500, 2400 and 3000 MHz; the median, not the fastest.
    Figure three = CoreClockFigure({10000, 10000, 0}, {250000, 260000, 200000}, 2000.0);
    EXPECT_DOUBLE_EQ(three.value, 2500.0);
    EXPECT_NEAR(three.spreadPercent, (2750.0 - 2450.0) / 2500.0 * 100, 1e-9);
}

// Each pair's count of extra instructions, as the copy counts and the bodies
// give it: one figure divided by the wrong count is off by that factor. The
// register forms' throughput chains are as wide as each build's registers.
TEST(ChainPair, ExtraInstructionsFollowTheCopiesAndTheBody) {
#if defined(__x86_64__)
    const uint32_t orByte = 3 * 8, orImm = 1 * 7, orReg = 3 * 8;  // copies beyond few, chains
#else
    const uint32_t orByte = 13 * 3, orImm = 3 * 5, orReg = 8 * 5;
#endif
    const struct {
        const ChainPair* pair;
        uint32_t extra;
    } cases[] = {{&kOrByteLatency, 40}, {&kOrByteThroughput, orByte}, {&kOrImmLatency, 12},
                 {&kOrImmThroughput, orImm}, {&kOrRegLatency, 40},   {&kOrRegThroughput, orReg},
                 {&kOrMemLatency, 8},    {&kOrMemThroughput, 8},  {&kAddSub, 48},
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

}  // namespace
