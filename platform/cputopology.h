// Where a logical CPU sits (package, core, SMT thread) and, on processors
// with two kinds of core, which kind it is. Pure, as cpuidentity.h is: the
// leaves come in as numbers, one CPU's at a time, and what several CPUs'
// leaves make together (cache instances, core counts, the core types) is
// summed up from them, beside where the system says they sit.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cpucaches.h"
#include "systemidentity.h"

namespace console {

// --- Where a logical CPU sits ----------------------------------------------

enum class CoreType { Unknown, Performance, Efficiency };
// "performance", "efficiency"; "" for Unknown. A message to translate.
const char* CoreTypeName(CoreType type);

struct CpuPlace {
    bool known = false;       // false where CPUID gives no APIC ID
    uint32_t apicId = 0;      // the x2APIC ID where the topology leaf gives it, else the initial APIC ID
    unsigned smtShift = 0;    // bits of the ID below the core
    unsigned packageShift = 0;  // bits of the ID below the package
    unsigned package = 0, core = 0, thread = 0;  // the core within its package
    std::string source;       // the leaf the shifts come from
    CoreType coreType = CoreType::Unknown;  // only where the processor has two kinds
    std::string coreTypeSource;
};

// The place of the CPU whose leaves these are: the extended topology leaf
// (0x1F, else 0xB), else AMD's 0x8000001E with 0x80000008, else leaf 1 with
// leaf 4 or 0x80000008. Its core type from Intel's hybrid leaf 0x1A or AMD's
// heterogeneous topology leaf 0x80000026.
CpuPlace DecodePlace(const CpuidLeaves& leaves);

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
