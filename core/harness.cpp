#include "harness.h"

#include "platform.h"

SavedPriorities EnterPriorityScope() {
    SavedPriorities saved;
    saved.priorityClass = PlatformGetPriorityClass();
    saved.threadPriority = PlatformGetThreadPriority();
    PlatformSetPriorityClass(REALTIME_PRIORITY_CLASS_VALUE);
    PlatformSetThreadPriority(THREAD_PRIORITY_TIME_CRITICAL_VALUE);
    PlatformSleep(kSettleSleepMs);
    return saved;
}

void LeavePriorityScope(const SavedPriorities& saved) {
    PlatformSetThreadPriority(saved.threadPriority);
    PlatformSetPriorityClass(saved.priorityClass);
}

uint32_t ReferenceInterval(Counter& counter, int32_t intervalMs) {
    // The start reading goes to memory as two 32-bit stores, the end reading
    // is subtracted from it low half first, then high half with the borrow.
    asm volatile(
        "rdtsc\n\t"
        "movl %%eax, %[lo]\n\t"
        "movl %%edx, %[hi]\n\t"
        : COUNTER_OPERANDS(counter)
        :
        : "eax", "edx", "memory");
    PlatformSleep(static_cast<uint32_t>(intervalMs));
    asm volatile(
        "rdtsc\n\t"
        "subl %[lo], %%eax\n\t"
        "sbbl %[hi], %%edx\n\t"
        "movl %%eax, %[lo]\n\t"
        "movl %%edx, %[hi]\n\t"
        : COUNTER_OPERANDS(counter)
        :
        : "eax", "edx", "cc", "memory");
    return TickCount(counter.ticks);
}
