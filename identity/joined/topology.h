// What several CPUs make together, in two views side by side: CPUID's
// places and caches read on each CPU in turn (cpuid/), and where the system
// says they sit and which caches it lists (system/). Summed up here, told
// apart where they differ, and joined for what acts on the topology: the
// system's view where it says, CPUID's where it does not. Pure: both views
// come in as values.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "../cpuid/caches.h"
#include "../cpuid/places.h"
#include "../system/system.h"

namespace console {

// --- Several CPUs together -------------------------------------------------

// Where the system (sysfs, GetLogicalProcessorInformationEx) says a CPU
// sits: its package and core as numbers of the system's own, the same
// number for the CPUs of one core. -1 where it does not say.
struct SystemPlace {
    int package = -1, core = -1;
    int efficiencyClass = -1;  // Windows' class, higher is faster; -1 where not given
    CoreType coreType = CoreType::Unknown;  // where the system names the kind (Linux's hybrid devices)
    std::vector<SystemCache> caches;        // empty where the system lists none
};

struct LogicalCpu {
    int cpu = -1;
    bool read = false;  // false where the thread could not be moved to it
    CpuPlace place;
    std::vector<CpuCache> caches;
    SystemPlace system;
};

// A cache level as lscpu sums it: each distinct kind (size, ways, line) with
// the instances of it, and their sizes added up.
struct CacheSummary {
    unsigned level = 0;
    CpuCache::Type type = CpuCache::Type::Unified;
    std::vector<CpuCache> kinds;       // in the order first met
    std::vector<size_t> kindInstances;  // beside `kinds`
    size_t instances = 0;
    uint64_t totalSize = 0;
};

// Packages, cores and the most threads on one core, as one view counts them.
struct TopologyCounts {
    size_t packages = 0, cores = 0;
    unsigned threadsPerCore = 0;
};
bool operator==(const TopologyCounts& a, const TopologyCounts& b);
inline bool operator!=(const TopologyCounts& a, const TopologyCounts& b) { return !(a == b); }

// Two views of one machine side by side: what CPUID tells this process (the
// fields without `system` in their names, as before) and what the system
// says. What acts on the topology (the --cpu words, each CPU's kind and
// cache sharing) follows the system where it says, CPUID where it does not.
struct MachineTopology {
    size_t logical = 0;   // the CPUs read
    // CPUID's counts, from the APIC IDs; `source` the leaf they come from.
    size_t packages = 0, cores = 0;
    unsigned threadsPerCore = 0;  // the most on one core
    std::string source;
    std::vector<CacheSummary> caches;  // CPUID's
    // The system's counts, where it places every CPU read (systemKnown).
    TopologyCounts system;
    // The system's caches, summed as CPUID's are; empty where it lists none.
    std::vector<CacheSummary> systemCaches;
    // Each CPU's instance of each of systemCaches, as cacheInstanceOf.
    std::vector<std::vector<long>> systemCacheInstanceOf;
    // Each kind of core with its CPUs; empty where the processor has one
    // kind. The system's kinds where it names any (Linux's hybrid devices,
    // Windows' efficiency classes where they differ), else CPUID's.
    std::vector<std::pair<CoreType, std::vector<int>>> coreTypes;
    bool coreTypesFromSystem = false;
    // Each CPU's instance of each cache level, numbered from 0 in the order
    // the instances are first met: the CPUs with the same number share it.
    // Beside the input's CPUs, each aligned with `caches`; -1 where that CPU
    // was not read or has no such cache.
    std::vector<std::vector<long>> cacheInstanceOf;
    bool systemKnown = false;  // the system gave a place for every CPU read
    // Where the system and CPUID group the CPUs differently: one message
    // each, in English (JSON's language).
    std::vector<std::string> disagreements;

    TopologyCounts Cpuid() const { return {packages, cores, threadsPerCore}; }
    // What acts: the system's counts where it says, else CPUID's.
    TopologyCounts Acting() const { return systemKnown ? system : Cpuid(); }
};

MachineTopology SummarizeTopology(const std::vector<LogicalCpu>& cpus);

// The core a CPU is on for what acts on the topology: the system's where it
// places the CPU, else CPUID's; {-1, -1} for a CPU neither places. Distinct
// values for the two views' numbers, so they never meet.
std::pair<long, long> ActingCore(const LogicalCpu& cpu);

}  // namespace console
