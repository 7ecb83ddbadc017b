// The accuracy benchmark's arithmetic: the error against a reference, and the
// references' own formulas. Pure functions of numbers, so they can be checked
// on fixed ones. Readings are reduced by the core's statistics (core/stats.h).
#pragma once

#include <cstdint>

namespace bench {

// (value - reference) / reference; NaN without a reference (0 or NaN).
double RelativeError(double value, double reference);

// The counter's rate from two (counter, CLOCK_MONOTONIC_RAW seconds) pairs.
double CounterMHz(uint64_t startTicks, double startSeconds, uint64_t endTicks, double endSeconds);
}  // namespace bench
