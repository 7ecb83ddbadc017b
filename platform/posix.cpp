// The platform calls on POSIX systems, with the meaning of their KERNEL32
// namesakes:
//   priority class  - the process's nice value;
//   thread priority - the thread's scheduling policy and priority.
// The values handed out are tokens that restore exactly what was read. The
// raised forms are the lowest nice value the system allows and SCHED_FIFO at
// its highest priority. A raise the system refuses goes unnoticed, as a
// refused SetPriorityClass does on Windows.
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "../core/platform.h"

namespace {

// A nice value n (-20..19) is kept as the token n + 20, which can never be
// mistaken for the raised class.
constexpr int kNiceBias = 20;

// A policy and priority are kept as 0x10000 + policy * 0x100 + priority,
// which can never be mistaken for the raised thread priority.
constexpr int32_t kThreadTokenBase = 0x10000;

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
    int policy = SCHED_OTHER;
    sched_param param{};
    pthread_getschedparam(pthread_self(), &policy, &param);
    return kThreadTokenBase + policy * 0x100 + param.sched_priority;
}

void PlatformSetThreadPriority(int32_t priority) {
    sched_param param{};
    int policy;
    if (priority == THREAD_PRIORITY_TIME_CRITICAL_VALUE) {
        policy = SCHED_FIFO;
        param.sched_priority = sched_get_priority_max(SCHED_FIFO);
    } else if (priority >= kThreadTokenBase) {
        policy = (priority - kThreadTokenBase) / 0x100;
        param.sched_priority = (priority - kThreadTokenBase) % 0x100;
    } else {
        return;  // not a value this layer handed out
    }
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
