// Whether two sets of readings differ by more than chance: the Mann-Whitney
// U test (Wilcoxon's rank-sum test), two-sided. It asks only for the order
// of the readings, not for any shape of their distribution: a run's readings
// are skewed (a disturbed run is only ever slower) and few.
#pragma once

#include <cstddef>
#include <vector>

namespace console {

// The largest side the exact distribution is counted for; past it the
// normal approximation stands.
constexpr size_t kExactMost = 25;

struct RankTest {
    double u = 0;        // U of the first sample: how many of its pairs with the second it wins, ties a half
    double p = 1;        // two-sided: the chance of a U at least this far from the middle with no difference
    bool exact = false;  // counted over every arrangement of the ranks; false: the normal approximation
};

// The test of `first` against `second`, each of one reading at least (no
// NaN). With no more than kExactMost readings a side the p-value is exact,
// ties included (the distribution of the rank sums given the ties); past
// that it is the normal approximation with the ties' correction to the
// variance and a continuity correction of 1/2. Where every reading ties, p
// is 1.
RankTest MannWhitney(const std::vector<double>& first, const std::vector<double>& second);

}  // namespace console
