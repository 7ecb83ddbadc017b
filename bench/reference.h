// The benchmark's independent references, measured on this machine with the
// operating system's raw monotonic clock rather than the program's sleep.
#pragma once

#include "corechain.h"

namespace bench {

// The time-stamp counter's true rate: counter reads paired with
// CLOCK_MONOTONIC_RAW reads, `seconds` apart.
double MeasureCounterMHz(double seconds);

// The core's real clock (corechain.h), timed on CLOCK_MONOTONIC_RAW.
double MeasureCoreMHz();

// The core's clock from a chain of another one-clock instruction, NOT, each
// waiting for the one before, 100 per iteration of its own DEC/JNZ loop,
// timed on CLOCK_MONOTONIC_RAW, N against 3N: of another construction than
// both the program's core-clock (ADDs in the program's LOOP frame, timed on
// the counter) and the ADD chain above. About 0.3 s.
double MeasureCoreMHzByNot();

// The latency of one x87 FADD in ns (corechain.h), timed on CLOCK_MONOTONIC_RAW.
double MeasureFaddNanoseconds();

// One x87 FADD at the processor's throughput in ns (corechain.h), timed on
// CLOCK_MONOTONIC_RAW.
double MeasureFaddThroughputNanoseconds();

// One OR of a form at the processor's throughput in ns, over more independent
// chains than the careful figures run (corechain.h), timed on
// CLOCK_MONOTONIC_RAW.
double MeasureOrThroughputNanoseconds(OrForm form);

}  // namespace bench
