// A platform that records each call and sleeps not at all: a measurement
// takes a few milliseconds, and its calls can be checked in order.
#include <chrono>

#include "../../core/platform.h"
#include "recorder.h"

namespace recorder {

namespace {
constexpr uint32_t kNormalClass = 0x20;  // NORMAL_PRIORITY_CLASS
constexpr int32_t kNormalThread = 0;     // THREAD_PRIORITY_NORMAL
}  // namespace

uint32_t& PriorityClass() {
    static uint32_t value = kNormalClass;
    return value;
}

int32_t& ThreadPriority() {
    static int32_t value = kNormalThread;
    return value;
}

bool Raised() {
    return PriorityClass() == REALTIME_PRIORITY_CLASS_VALUE ||
           ThreadPriority() == THREAD_PRIORITY_TIME_CRITICAL_VALUE;
}

unsigned& SwitchesAhead() {
    static unsigned count = 0;
    return count;
}

void ResetPriorities() {
    SwitchesAhead() = 0;
    PriorityClass() = kNormalClass;
    ThreadPriority() = kNormalThread;
}

}  // namespace recorder

uint32_t PlatformGetPriorityClass() {
    recorder::Events().push_back("GetPriorityClass");
    return recorder::PriorityClass();
}

int32_t PlatformGetThreadPriority() {
    recorder::Events().push_back("GetThreadPriority");
    return recorder::ThreadPriority();
}

void PlatformSetPriorityClass(uint32_t priorityClass) {
    recorder::Events().push_back("SetPriorityClass " + std::to_string(priorityClass));
    recorder::PriorityClass() = priorityClass;
}

void PlatformSetThreadPriority(int32_t priority) {
    recorder::Events().push_back("SetThreadPriority " + std::to_string(priority));
    recorder::ThreadPriority() = priority;
}

void PlatformSleep(uint32_t milliseconds) {
    recorder::Events().push_back("Sleep " + std::to_string(milliseconds));
}

// Not recorded: the clock is read in the timed stretch, not as a call of the
// scope; it is the real one, so rates read from it stay finite.
uint64_t PlatformMonotonicNanoseconds() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// Recorded, so a test sees where a pair's marks fall among the scope's calls;
// a pair is answered as switched out while the test has asked for more.
ThreadMark PlatformMarkThread() {
    recorder::Events().push_back("MarkThread");
    return {0, 0, 0};
}

bool PlatformSwitchedOut(const ThreadMark&, const ThreadMark&) {
    if (recorder::SwitchesAhead() == 0) return false;
    --recorder::SwitchesAhead();
    return true;
}
