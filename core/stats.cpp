#include "stats.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

std::vector<double> Sorted(std::vector<double> readings) {
    std::sort(readings.begin(), readings.end());
    return readings;
}

}  // namespace

double Median(std::vector<double> readings) {
    readings = Sorted(std::move(readings));
    size_t n = readings.size();
    return n % 2 ? readings[n / 2] : (readings[n / 2 - 1] + readings[n / 2]) / 2.0;
}

double UpperMedian(std::vector<double> readings) {
    readings = Sorted(std::move(readings));
    return readings[readings.size() / 2];
}

double Quantile(std::vector<double> readings, double q) {
    readings = Sorted(std::move(readings));
    size_t n = readings.size();
    double at = q * static_cast<double>(n - 1);
    size_t below = static_cast<size_t>(at);
    if (below + 1 >= n) return readings[below];
    return readings[below] + (readings[below + 1] - readings[below]) * (at - static_cast<double>(below));
}

double InterquartileRange(const std::vector<double>& readings) {
    if (readings.size() < 2) return 0;
    return std::fabs(Quantile(readings, 0.75) - Quantile(readings, 0.25));
}

double MedianAbsoluteDeviation(const std::vector<double>& readings) {
    double median = Median(readings);
    std::vector<double> deviations;
    for (double v : readings) deviations.push_back(std::fabs(v - median));
    return Median(deviations);
}

double SpreadPercent(const std::vector<double>& readings, double figure) {
    if (readings.size() < 2 || !(figure != 0)) return 0;
    return InterquartileRange(readings) / std::fabs(figure) * 100.0;
}

Statistics Describe(const std::vector<double>& readings) {
    Statistics s;
    s.count = readings.size();
    std::vector<double> finite;
    for (double v : readings)
        if (std::isfinite(v)) finite.push_back(v);
    s.finite = finite.size();
    if (finite.empty()) {
        s.minimum = s.median = s.maximum = s.mad = s.spread = kNaN;
        return s;
    }
    s.minimum = *std::min_element(finite.begin(), finite.end());
    s.maximum = *std::max_element(finite.begin(), finite.end());
    s.median = Median(finite);
    s.mad = MedianAbsoluteDeviation(finite);
    s.spread = s.median != 0 ? (s.maximum - s.minimum) / s.median : kNaN;
    return s;
}
