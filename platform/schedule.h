// How the system schedules the calling thread now, in its own terms: what a
// front end reports to say whether a priority scope's raise held. POSIX
// only (platform/posix.cpp); the core itself never asks.
#pragma once

struct PlatformSchedule {
    int nice;      // the process's nice value
    int policy;    // SCHED_OTHER, SCHED_FIFO, ... as the system reports it, flags included
    int priority;  // the thread's priority within that policy
};

PlatformSchedule PlatformCurrentSchedule();
