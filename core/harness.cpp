#include "harness.h"

#include "platform.h"

SavedPriorities EnterPriorityScope() {
    SavedPriorities saved;
    saved.priorityClass = PlatformGetPriorityClass();
    saved.threadPriority = PlatformGetThreadPriority();
    PlatformSetPriorityClass(REALTIME_PRIORITY_CLASS_VALUE);
    PlatformSetThreadPriority(THREAD_PRIORITY_TIME_CRITICAL_VALUE);
    PlatformSleep(10);
    return saved;
}

void LeavePriorityScope(const SavedPriorities& saved) {
    PlatformSetThreadPriority(saved.threadPriority);
    PlatformSetPriorityClass(saved.priorityClass);
}

uint32_t ReferenceInterval(uint64_t& counter, int32_t intervalMs) {
    // The start reading goes to memory as two 32-bit stores, the end reading
    // is subtracted from it low half first, then high half with the borrow.
    asm volatile(
        "rdtsc\n\t"
        "movl %%eax, %[cnt]\n\t"
        "movl %%edx, 4+%[cnt]\n\t"
        : [cnt] "=m"(counter)
        :
        : "eax", "edx", "memory");
    PlatformSleep(static_cast<uint32_t>(intervalMs));
    asm volatile(
        "rdtsc\n\t"
        "subl %[cnt], %%eax\n\t"
        "sbbl 4+%[cnt], %%edx\n\t"
        "movl %%eax, %[cnt]\n\t"
        "movl %%edx, 4+%[cnt]\n\t"
        : [cnt] "+m"(counter)
        :
        : "eax", "edx", "cc", "memory");
    return TickCount(counter);
}
