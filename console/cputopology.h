// What CPUID says about the processor beyond its name: its caches, its
// instruction-set features, where a logical CPU sits (package, core, SMT
// thread) and, on processors with two kinds of core, which kind it is. Pure,
// as cpuinfo.h is: the leaves come in as numbers, one CPU's at a time, and
// what several CPUs' leaves make together (cache instances, core counts, the
// core types) is summed up from them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cpuinfo.h"

namespace console {

// --- Caches ----------------------------------------------------------------

struct CpuCache {
    enum class Type { Data, Instruction, Unified };
    unsigned level = 0;
    Type type = Type::Unified;
    uint64_t size = 0;          // bytes
    unsigned ways = 0;          // 0 where the leaf does not give it
    bool fullyAssociative = false;
    unsigned lineSize = 0;      // bytes
    unsigned sets = 0;          // 0 where the leaf does not give it
    unsigned sharedBy = 0;      // logical CPUs that share one, 0 where the leaf does not say
    std::string source;         // the leaf it was read from: "leaf 4", "leaf 0x8000001d", ...
};

// "data", "instruction", "unified": the words of JSON and of lscpu's TYPE.
const char* CacheTypeName(CpuCache::Type type);
// "L1d", "L1i", "L2", "L3": lscpu's names.
std::string CacheName(const CpuCache& cache);

// This CPU's caches, lowest level first: the deterministic cache leaf (4 on
// Intel; 0x8000001D on AMD where the topology extensions are given), else
// AMD's legacy leaves 0x80000005 and 0x80000006.
std::vector<CpuCache> DecodeCaches(const CpuidLeaves& leaves);

// --- Features --------------------------------------------------------------

// One instruction-set feature: its conventional lower-case name (as
// /proc/cpuinfo, lscpu and compilers spell it, where they do) and the CPUID
// bit that gives it. The one table --info's text, its JSON and --help share.
struct CpuFeature {
    const char* name;
    uint32_t leaf, subleaf;
    char reg;  // 'a', 'b', 'c', 'd'
    unsigned bit;
};
extern const CpuFeature kCpuFeatures[];
extern const size_t kCpuFeatureCount;

// The names of the table's features this CPU has, in the table's order.
std::vector<std::string> DecodeFeatures(const CpuidLeaves& leaves);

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

struct MachineTopology {
    size_t logical = 0;   // the CPUs read
    size_t packages = 0, cores = 0;
    unsigned threadsPerCore = 0;  // the most on one core
    std::vector<CacheSummary> caches;
    // Each kind of core with its CPUs; empty where the processor has one kind.
    std::vector<std::pair<CoreType, std::vector<int>>> coreTypes;
    // Each CPU's instance of each cache level, numbered from 0 in the order
    // the instances are first met: the CPUs with the same number share it.
    // Beside the input's CPUs, each aligned with `caches`; -1 where that CPU
    // was not read or has no such cache.
    std::vector<std::vector<long>> cacheInstanceOf;
    bool systemKnown = false;  // the system gave a place for every CPU read
    // Where the system and CPUID group the CPUs differently: one message
    // each, in English (JSON's language).
    std::vector<std::string> disagreements;
};

MachineTopology SummarizeTopology(const std::vector<LogicalCpu>& cpus);

// The CPUs a --cpu word names: "performance" or "efficiency" (the CPUs of
// that kind of core), "one-per-core" (the first CPU of each core). Empty,
// with `error` (a message to translate), where the word names none here;
// `known` false where it is no such word at all.
std::vector<int> CpusNamed(const std::string& word, const std::vector<LogicalCpu>& cpus, bool& known,
                           std::string& error);

// The kinds of core of the CPUs a run measures, where the processor has two
// kinds: told once before the run, so that each block and careful row on
// such a CPU names its kind.
void SetCoreTypesOfRun(const std::vector<LogicalCpu>& cpus);
// "CPU 3", or "CPU 3 (performance)" in the current language where the run
// was told the CPU's kind.
std::string CpuLabel(int cpu);
// ,"core_type":"performance" for a JSON record of that CPU, or "" where the
// run was told no kind for it.
std::string JsonCoreTypeOfRun(int cpu);

// The words CpusNamed knows, for the help and the completion.
extern const char* const kCpuWords[];
extern const size_t kCpuWordCount;

}  // namespace console
