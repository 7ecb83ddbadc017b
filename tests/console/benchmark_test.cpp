// The accuracy benchmark's arithmetic on fixed numbers: the error against a
// reference, and the references' formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "corechain.h"
#include "formulas.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(RelativeError, SignedFractionOfTheReference) {
    EXPECT_DOUBLE_EQ(bench::RelativeError(2445, 2445.406), (2445 - 2445.406) / 2445.406);
    EXPECT_DOUBLE_EQ(bench::RelativeError(3424, 3200), 0.07);
    EXPECT_DOUBLE_EQ(bench::RelativeError(0.3130, 0.3130), 0);
    EXPECT_TRUE(std::isnan(bench::RelativeError(1, 0)));
    EXPECT_TRUE(std::isnan(bench::RelativeError(1, kNaN)));
}

TEST(References, CounterRateAndCoreClockFormulas) {
    // 4,890,812,000 ticks in 2 s: 2445.406 MHz, wherever the counter stood.
    EXPECT_DOUBLE_EQ(bench::CounterMHz(1000, 10.5, 1000 + 4890812000ull, 12.5), 2445.406);
    EXPECT_DOUBLE_EQ(bench::CounterMHz(0xFFFFFFFF00000000ull, 0, 0xFFFFFFFF00000000ull + 2445406000ull, 1),
                     2445.406);
    // 64 x 2.4 M more additions in the long run, 48 ms longer: 3200 MHz.
    // The short run's own time (start-up, the loop's entry) cancels.
    EXPECT_DOUBLE_EQ(bench::CoreMHz(64 * 2400000.0, 0.050, 0.098), 3200);
}

}  // namespace
