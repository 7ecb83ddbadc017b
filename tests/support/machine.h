// Looking at the real machine from a test: an independent clock, the x87
// state, and a call that proves EBX comes back as it went in.
#pragma once

#include <cstdint>

namespace machine {

// Nanoseconds on a clock that is not the time-stamp counter's reads as the
// core takes them: CLOCK_MONOTONIC_RAW on POSIX, QueryPerformanceCounter on
// Windows.
uint64_t ReferenceNanoseconds();

// The time-stamp counter's rate in Hz, RDTSC against the reference clock over
// about `milliseconds`.
double CounterRateHz(unsigned milliseconds);

// The x87 tag word (0xFFFF: every register empty) and control word.
uint16_t X87TagWord();
uint16_t X87ControlWord();

// Binds the calling thread to the CPU it runs on now, so that a test's
// figure and its reference never fall on two cores of different clocks; the
// CPU's number, or -1 where the system would not say or bind.
int PinToThisCpu();

// Calls `measurement` with EBX (RBX) holding `pattern`; gives what the
// register holds when the measurement has returned.
uintptr_t CallWithBx(void (*measurement)(), uintptr_t pattern);

}  // namespace machine
