// The benchmark's independent references, measured on this machine with the
// operating system's raw monotonic clock rather than the program's sleep.
#pragma once

namespace bench {

// The time-stamp counter's true rate: counter reads paired with
// CLOCK_MONOTONIC_RAW reads, `seconds` apart.
double MeasureCounterMHz(double seconds);

// The core's real clock: a dependent chain of one-cycle additions, N
// iterations against 2N, the best of several tries of each.
double MeasureCoreMHz();

}  // namespace bench
