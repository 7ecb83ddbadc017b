// The platform calls on POSIX systems, with the meaning of their KERNEL32
// namesakes:
//   priority class  - the process's nice value;
//   thread priority - the thread's scheduling policy and priority.
// The values handed out are tokens that restore exactly what was read. The
// raised forms are the lowest nice value the system allows and SCHED_FIFO at
// the highest priority it allows. A raise the system refuses goes unnoticed,
// as a refused SetPriorityClass does on Windows.
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "schedule.h"

#include "../core/platform.h"
#include "switches.h"

namespace {

// A nice value n (-20..19) is kept as the token n + 20, which can never be
// mistaken for the raised class.
constexpr int kNiceBias = 20;

// A policy and priority are kept as 0x10000 + flag + policy * 0x100 +
// priority, which can never be mistaken for the raised thread priority. The
// policy as read may carry SCHED_RESET_ON_FORK (0x40000000, as under
// `chrt -R`): it is kept as the flag bit 0x8000, out of the arithmetic, and
// put back with the policy.
constexpr int32_t kThreadTokenBase = 0x10000;
constexpr int32_t kResetOnForkBit = 0x8000;
constexpr int kPolicyMask = 0x7F;  // below the flag bit; the policies are 0..7

void ReadPolicy(int& policy, sched_param& param) {
    policy = SCHED_OTHER;
    param = sched_param{};
    pthread_getschedparam(pthread_self(), &policy, &param);
}

// SCHED_FIFO at its highest priority; where that is refused, at the highest
// that RLIMIT_RTPRIO allows this thread. A reset-on-fork flag the thread
// carries stays on: only a privileged thread may clear it.
void RaisePolicy() {
    int current;
    sched_param param;
    ReadPolicy(current, param);
    int policy = SCHED_FIFO | (current & SCHED_RESET_ON_FORK);
    param.sched_priority = sched_get_priority_max(SCHED_FIFO);
    if (pthread_setschedparam(pthread_self(), policy, &param) == 0) return;
    rlimit limit;
    if (getrlimit(RLIMIT_RTPRIO, &limit) != 0 || limit.rlim_cur == 0) return;
    if (limit.rlim_cur < static_cast<rlim_t>(param.sched_priority))
        param.sched_priority = static_cast<int>(limit.rlim_cur);
    if (param.sched_priority >= sched_get_priority_min(SCHED_FIFO))
        pthread_setschedparam(pthread_self(), policy, &param);
}

int CurrentNice() {
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    return errno == 0 ? nice : 0;
}

void SetNice(int nice) { setpriority(PRIO_PROCESS, static_cast<id_t>(getpid()), nice); }

// The lowest nice the system lets this process have: -20 where it is
// privileged, else what RLIMIT_NICE allows (20 - limit), never above now.
void RaiseNice() {
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(getpid()), -20) == 0) return;
    rlimit limit;
    if (getrlimit(RLIMIT_NICE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
    int lowest = 20 - static_cast<int>(limit.rlim_cur);
    if (lowest < CurrentNice()) SetNice(lowest);
}

}  // namespace

PlatformSchedule PlatformCurrentSchedule() {
    int policy;
    sched_param param;
    ReadPolicy(policy, param);
    return {CurrentNice(), policy, param.sched_priority};
}

uint32_t PlatformGetPriorityClass() {
    return static_cast<uint32_t>(CurrentNice() + kNiceBias);
}

void PlatformSetPriorityClass(uint32_t priorityClass) {
    if (priorityClass == REALTIME_PRIORITY_CLASS_VALUE) {
        RaiseNice();
        return;
    }
    if (priorityClass < 40) SetNice(static_cast<int>(priorityClass) - kNiceBias);
}

int32_t PlatformGetThreadPriority() {
    int policy;
    sched_param param;
    ReadPolicy(policy, param);
    int32_t flag = (policy & SCHED_RESET_ON_FORK) ? kResetOnForkBit : 0;
    return kThreadTokenBase + flag + (policy & kPolicyMask) * 0x100 + (param.sched_priority & 0xFF);
}

void PlatformSetThreadPriority(int32_t priority) {
    if (priority == THREAD_PRIORITY_TIME_CRITICAL_VALUE) {
        RaisePolicy();
        return;
    }
    if (priority < kThreadTokenBase) return;  // not a value this layer handed out
    int32_t token = priority - kThreadTokenBase;
    int policy = (token >> 8) & kPolicyMask;
    if (token & kResetOnForkBit) policy |= SCHED_RESET_ON_FORK;
    sched_param param{};
    param.sched_priority = token % 0x100;
    pthread_setschedparam(pthread_self(), policy, &param);
}

void PlatformSleep(uint32_t milliseconds) {
    // An absolute deadline on the monotonic clock: a signal that interrupts
    // the sleep only makes it resume for the time that remains.
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += milliseconds / 1000;
    deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

uint64_t PlatformMonotonicNanoseconds() {
    // The raw clock: not slewed by time adjustment while an interval runs.
    timespec now;
    clock_gettime(CLOCK_MONOTONIC_RAW, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

// The thread's own context-switch counts, voluntary (it slept or waited) and
// involuntary (the scheduler gave its CPU to another). Where the system has
// no per-thread usage, the process's serves: the measurements run on its
// only measuring thread.
ThreadMark PlatformMarkThread() {
#ifdef RUSAGE_THREAD
    const int who = RUSAGE_THREAD;
#else
    const int who = RUSAGE_SELF;
#endif
    rusage usage{};
    getrusage(who, &usage);
    return {static_cast<uint64_t>(usage.ru_nvcsw) + static_cast<uint64_t>(usage.ru_nivcsw), 0, 0};
}

bool PlatformSwitchedOut(const ThreadMark& first, const ThreadMark& last) {
    return CountsShowASwitch(first.switches, last.switches);
}
