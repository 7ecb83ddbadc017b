// zentorik --info: which processor and which counter the readings come from,
// and the conditions they are taken under, gathered from the system and the
// processor (platform/); info_text.h and info_json.h write it out.
#pragma once

#include <string>
#include <vector>

#include "../../platform/console.h"
#include "../../identity/cpuid/caches.h"
#include "../../identity/cpuid/features.h"
#include "../../identity/cpuid/identity.h"
#include "../../identity/joined/features.h"
#include "../../identity/joined/topology.h"
#include "../../identity/system/system.h"

namespace console {

// Where a measurement runs: the CPU it was pinned to, what the kernel then
// says the process may run on, and the CPU it found itself on.
struct Placement {
    int cpu = -1;
    bool pinned = false;
    std::string cpusAllowed;  // Cpus_allowed_list
    int runningOn = -1;
};

// Two views of one machine: what CPUID tells this process (`cpu`,
// `caches`, `features`, each CPU's place) and what the system says
// (`system`, each CPU's system place, the topology's system counts).
struct MachineInfo {
    CpuIdentity cpu;
    SystemIdentity system;
    long onlineCpus = 0;
    std::vector<int> allowedCpus;  // the affinity mask at start
    std::string os, kernelRelease, kernelVersion, architecture;  // uname
    std::string host;  // the machine's name, "" where it has none
    // When the reading of the machine began, in seconds since the epoch: a
    // run's start, which begins with it; 0 where it was never read.
    double startedAt = 0;
    double kernelCalibrationMHz = 0;  // 0: not found
    std::string kernelCalibrationSource;  // where it was read, or why not
    std::vector<Placement> placements;  // one per CPU measured on
    // This CPU's caches and features, and every allowed CPU's place, read
    // on it in turn, beside the system's.
    std::vector<CpuCache> caches;
    std::vector<std::string> features;
    std::vector<LogicalCpu> logical;
    MachineTopology topology;
    std::string microcode, microcodeSource;  // "" where the system shows none
    // The priority raise, tried as a measurement tries it and put back.
    bool niceRaised = false, realtimeRaised = false;
    PriorityState priorityReached;  // inside the scope
};

// Reads everything, pinning in turn to each allowed CPU (its place) and to
// each of `cpus` (the run's list), leaving the process pinned to the first.
MachineInfo GatherInfo(const std::vector<int>& cpus);

// What a run shows before its results: the processor, the counter's rate as
// the system gives it (its calibration, else CPUID), and the priority raise
// tried as a measurement tries it. No pinning, no placements.
MachineInfo GatherContext();

// Every allowed CPU's place and caches, read on it in turn (the thread is
// left pinned to the last), with the system's places beside them.
std::vector<LogicalCpu> ReadLogicalCpus(const std::vector<int>& cpus);

}  // namespace console
