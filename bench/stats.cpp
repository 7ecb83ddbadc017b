#include "stats.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "report.h"

namespace bench {

namespace {
const double kNaN = std::numeric_limits<double>::quiet_NaN();
}

Statistics Describe(const std::vector<double>& readings) {
    Statistics s;
    s.count = readings.size();
    std::vector<double> finite;
    for (double v : readings)
        if (std::isfinite(v)) finite.push_back(v);
    s.finite = finite.size();
    if (finite.empty()) {
        s.minimum = s.median = s.maximum = s.spread = kNaN;
        return s;
    }
    s.median = console::Median(finite);  // the same median as the console's summary; sorts
    s.minimum = finite.front();
    s.maximum = finite.back();
    s.spread = s.median != 0 ? (s.maximum - s.minimum) / s.median : kNaN;
    return s;
}

double RelativeError(double value, double reference) {
    if (!std::isfinite(reference) || reference == 0) return kNaN;
    return (value - reference) / reference;
}

double CounterMHz(uint64_t startTicks, double startSeconds, uint64_t endTicks, double endSeconds) {
    return static_cast<double>(endTicks - startTicks) / (endSeconds - startSeconds) / 1e6;
}

double CoreMHz(double additions, double shortSeconds, double longSeconds) {
    return additions / (longSeconds - shortSeconds) / 1e6;
}

double KernelTscMHz(const std::string& log) {
    const std::string marker = "tsc: Detected ";
    size_t at = log.find(marker);
    while (at != std::string::npos) {
        const char* number = log.c_str() + at + marker.size();
        char* end = nullptr;
        double mhz = std::strtod(number, &end);
        if (end != number && std::strncmp(end, " MHz", 4) == 0) return mhz;
        at = log.find(marker, at + 1);
    }
    return kNaN;
}

}  // namespace bench
