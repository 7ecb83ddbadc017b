#include "harness.h"

#include "platform.h"

SavedPriorities RaisePriorities() {
    SavedPriorities saved;
    saved.priorityClass = PlatformGetPriorityClass();
    saved.threadPriority = PlatformGetThreadPriority();
    PlatformSetPriorityClass(REALTIME_PRIORITY_CLASS_VALUE);
    PlatformSetThreadPriority(THREAD_PRIORITY_TIME_CRITICAL_VALUE);
    return saved;
}

SavedPriorities EnterPriorityScope() {
    SavedPriorities saved = RaisePriorities();
    PlatformSleep(kSettleSleepMs);
    return saved;
}

void LeavePriorityScope(const SavedPriorities& saved) {
    PlatformSetThreadPriority(saved.threadPriority);
    PlatformSetPriorityClass(saved.priorityClass);
}

namespace {
PairTally tally = {0, 0, 0, 0};
PairTally carefulTally = {0, 0, 0, 0};
}  // namespace

const PairTally& PairsSoFar() { return tally; }
const PairTally& CarefulRunsSoFar() { return carefulTally; }

bool RunAgain(Tally which, const ThreadMark& mark, unsigned& attempts, bool& clean, bool steady) {
    PairTally& counts = which == Tally::Pairs ? tally : carefulTally;
    ++attempts;
    const bool switchedOut = PlatformSwitchedOut(mark, PlatformMarkThread());
    clean = !switchedOut && steady;
    if (switchedOut && attempts < kPairAttempts) {
        ++counts.retimed;
        // The other work a switch let in has the CPU's slice; a sleep gives
        // it back, and the warm-up brings the core up again after it.
        PlatformSleep(kSettleSleepMs);
        WarmCore();
        return true;
    }
    if (!clean && attempts < kPairAttempts) {
        ++counts.retimed;
        ++counts.unsteady;
        return true;
    }
    ++counts.pairs;
    if (!clean) ++counts.unclean;
    return false;
}

bool TimeAgain(const ThreadMark& mark, unsigned& attempts) {
    ++attempts;
    bool switchedOut = PlatformSwitchedOut(mark, PlatformMarkThread());
    if (switchedOut && attempts < kPairAttempts) {
        ++tally.retimed;
        PlatformSleep(kSettleSleepMs);
        return true;
    }
    ++tally.pairs;
    if (switchedOut) ++tally.unclean;
    return false;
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
