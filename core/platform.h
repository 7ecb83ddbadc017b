// The operating-system calls the measurement core makes: the process's
// priority class, the thread's priority, a sleep, and the system's monotonic
// clock. The values have the
// meaning of their KERNEL32 namesakes; each platform links one implementation
// (platform/windows.cpp, platform/posix.cpp, or a test's recording one).
#pragma once

#include <cstdint>

// The raised forms a priority scope asks for.
constexpr uint32_t REALTIME_PRIORITY_CLASS_VALUE = 0x100;
constexpr int32_t THREAD_PRIORITY_TIME_CRITICAL_VALUE = 15;

uint32_t PlatformGetPriorityClass();
int32_t PlatformGetThreadPriority();
void PlatformSetPriorityClass(uint32_t priorityClass);
void PlatformSetThreadPriority(int32_t priority);
void PlatformSleep(uint32_t milliseconds);

// The system's monotonic clock in nanoseconds, from an arbitrary origin: the
// length of an interval as the operating system measures it, for the
// measurements that do not take a sleep to be exact.
uint64_t PlatformMonotonicNanoseconds();

// Whether the system took the CPU from this thread between two marks. A pair
// of timed loops the thread was switched out of in between holds whatever
// ran meanwhile, so a measurement marks the thread before its pair's first
// counter read and asks after the last. Each platform answers from what it
// has: the thread's context-switch counts, or the cycles the system charged
// the thread against the counter's advance.
struct ThreadMark {
    uint64_t switches;  // context switches so far, where the system counts them
    uint64_t cycles;    // cycles charged to the thread, where it counts those
    uint64_t counter;   // the time-stamp counter beside them
};
ThreadMark PlatformMarkThread();
bool PlatformSwitchedOut(const ThreadMark& first, const ThreadMark& last);
