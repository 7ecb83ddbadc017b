#include "formulas.h"

#include <cmath>
#include <limits>

namespace bench {

namespace {
const double kNaN = std::numeric_limits<double>::quiet_NaN();
}

double RelativeError(double value, double reference) {
    if (!std::isfinite(reference) || reference == 0) return kNaN;
    return (value - reference) / reference;
}

double CounterMHz(uint64_t startTicks, double startSeconds, uint64_t endTicks, double endSeconds) {
    return static_cast<double>(endTicks - startTicks) / (endSeconds - startSeconds) / 1e6;
}

}  // namespace bench
