#include "significance.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace console {

namespace {

// Twice each reading's rank among all of them (from 1), ties given the mean
// of the ranks they span: whole numbers, so the exact count can index by
// them.
std::vector<long> DoubledRanks(const std::vector<double>& all, std::vector<size_t>& tieSizes) {
    std::vector<size_t> order(all.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&all](size_t a, size_t b) { return all[a] < all[b]; });
    std::vector<long> ranks(all.size());
    for (size_t start = 0; start < order.size();) {
        size_t end = start + 1;
        while (end < order.size() && all[order[end]] == all[order[start]]) ++end;
        // Positions start+1 .. end share (start+1 + end) / 2.
        for (size_t i = start; i < end; ++i) ranks[order[i]] = static_cast<long>(start + 1 + end);
        tieSizes.push_back(end - start);
        start = end;
    }
    return ranks;
}

// The exact two-sided p of a doubled rank sum `observed` of n of the ranks:
// every choice of n of them is as likely where the two samples do not
// differ. Counted as subsets by size and sum, in doubles (the counts pass
// 2^64 near 34 a side; only their ratios matter).
double ExactP(const std::vector<long>& ranks, size_t n, long observed) {
    long total = 0;
    for (long rank : ranks) total += rank;
    std::vector<std::vector<double>> ways(n + 1, std::vector<double>(static_cast<size_t>(total) + 1, 0.0));
    ways[0][0] = 1;
    for (long rank : ranks)
        for (size_t k = n; k >= 1; --k)
            for (long sum = total; sum >= rank; --sum)
                ways[k][static_cast<size_t>(sum)] += ways[k - 1][static_cast<size_t>(sum - rank)];
    double below = 0, above = 0, all = 0;
    for (long sum = 0; sum <= total; ++sum) {
        const double count = ways[n][static_cast<size_t>(sum)];
        all += count;
        if (sum <= observed) below += count;
        if (sum >= observed) above += count;
    }
    return std::min(1.0, 2 * std::min(below, above) / all);
}

}  // namespace

RankTest MannWhitney(const std::vector<double>& first, const std::vector<double>& second) {
    RankTest test;
    const size_t n1 = first.size(), n2 = second.size(), n = n1 + n2;
    std::vector<double> all(first);
    all.insert(all.end(), second.begin(), second.end());
    std::vector<size_t> ties;
    const std::vector<long> ranks = DoubledRanks(all, ties);
    long doubledSum = 0;
    for (size_t i = 0; i < n1; ++i) doubledSum += ranks[i];
    test.u = doubledSum / 2.0 - static_cast<double>(n1 * (n1 + 1)) / 2;
    if (ties.size() == 1) return test;  // every reading the same: nothing tells the sides apart
    if (n1 <= kExactMost && n2 <= kExactMost) {
        test.exact = true;
        test.p = ExactP(ranks, n1, doubledSum);
        return test;
    }
    double tieTerm = 0;
    for (size_t t : ties) tieTerm += std::pow(static_cast<double>(t), 3) - static_cast<double>(t);
    const double mean = static_cast<double>(n1 * n2) / 2;
    const double variance = static_cast<double>(n1 * n2) / 12 *
                            (static_cast<double>(n + 1) - tieTerm / (static_cast<double>(n) * static_cast<double>(n - 1)));
    const double distance = std::max(0.0, std::fabs(test.u - mean) - 0.5);
    test.p = std::min(1.0, std::erfc(distance / std::sqrt(variance) / std::sqrt(2.0)));
    return test;
}

}  // namespace console
