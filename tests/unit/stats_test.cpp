// The one reduction of readings, on fixed numbers: the medians, the
// quantiles, the spreads and the summary the console and the benchmark print.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "stats.h"

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Median, OfOddAndEvenCounts) {
    struct Case {
        std::vector<double> values;
        double median, upper;
    } cases[] = {{{7}, 7, 7},
                 {{3, 1, 2}, 2, 2},
                 {{4, 1, 3, 2}, 2.5, 3},  // the mean of the middle two, or the upper one
                 {{5, 5}, 5, 5},
                 {{0.2, 0.4}, 0.30000000000000004, 0.4}};
    for (Case& c : cases) {
        EXPECT_EQ(Median(c.values), c.median);
        EXPECT_EQ(UpperMedian(c.values), c.upper);
    }
}

TEST(Quantile, InterpolatesBetweenTheOrderStatistics) {
    EXPECT_DOUBLE_EQ(Quantile({4, 1, 3, 2}, 0.25), 1.75);
    EXPECT_DOUBLE_EQ(Quantile({4, 1, 3, 2}, 0.75), 3.25);
    EXPECT_DOUBLE_EQ(Quantile({1, 2, 3, 4, 5}, 0.5), 3);
    EXPECT_EQ(Quantile({kInf}, 0.75), kInf);  // one reading is every quantile
    EXPECT_EQ(Quantile({1, kInf}, 1.0), kInf);
}

TEST(SpreadPercent, InterquartileRangeOverTheFigure) {
    struct Case {
        std::vector<double> readings;
        double figure, percent;
    } cases[] = {
        {{10, 10, 10}, 10, 0},
        {{1, 2, 3, 4, 5}, 3, 2.0 / 3 * 100},  // quartiles 2 and 4
        {{4, 1, 3, 2}, 2.5, 1.5 / 2.5 * 100},  // unsorted; quartiles 1.75 and 3.25
        {{7}, 7, 0},                           // too few to say
        {{1, 2}, 0, 0},                        // no figure to relate to
    };
    for (Case& c : cases) EXPECT_NEAR(SpreadPercent(c.readings, c.figure), c.percent, 1e-9);
}

struct Readings {
    std::vector<double> values;
    size_t finite;
    double minimum, median, maximum, mad, spread;  // NaN: none
};

class Describe : public ::testing::TestWithParam<Readings> {};

void ExpectSame(double actual, double expected, const char* what) {
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual)) << what << " " << actual;
    else
        EXPECT_DOUBLE_EQ(actual, expected) << what;
}

TEST_P(Describe, OrderStatisticsAndSpreadsOfTheFiniteReadings) {
    const Readings& r = GetParam();
    Statistics s = ::Describe(r.values);
    EXPECT_EQ(s.count, r.values.size());
    EXPECT_EQ(s.finite, r.finite);
    ExpectSame(s.minimum, r.minimum, "minimum");
    ExpectSame(s.median, r.median, "median");
    ExpectSame(s.maximum, r.maximum, "maximum");
    ExpectSame(s.mad, r.mad, "mad");
    ExpectSame(s.spread, r.spread, "spread");
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, Describe,
    ::testing::Values(Readings{{3, 100, 1, 4, 2}, 5, 1, 3, 100, 1, 33},  // an outlier moves no median, no MAD
                      Readings{{1, 2, 3, 4}, 4, 1, 2.5, 4, 1, 1.2},   // deviations 1.5 0.5 0.5 1.5
                      Readings{{2445, 2446, 2445, 2445}, 4, 2445, 2445, 2446, 0, 1.0 / 2445},
                      Readings{{0.4, 0.2}, 2, 0.2, 0.3, 0.4, 0.1, 0.2 / 0.3},  // even count: the middle two
                      Readings{{7}, 1, 7, 7, 7, 0, 0},
                      Readings{{0, 0, 0}, 3, 0, 0, 0, 0, kNaN},  // no spread about a zero median
                      Readings{{kInf, 1, kNaN, 3}, 2, 1, 2, 3, 1, 1},
                      Readings{{kInf, kNaN}, 0, kNaN, kNaN, kNaN, kNaN, kNaN},
                      Readings{{}, 0, kNaN, kNaN, kNaN, kNaN, kNaN}));

}  // namespace
