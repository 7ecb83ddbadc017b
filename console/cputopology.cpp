#include "cputopology.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "i18n/language.h"

namespace console {

namespace {

uint32_t MaxBasic(const CpuidLeaves& leaves) { return CpuidLeaf(leaves, 0).eax; }
uint32_t MaxExtended(const CpuidLeaves& leaves) {
    const uint32_t max = CpuidLeaf(leaves, 0x80000000).eax;
    return max >= 0x80000000 && max < 0x80010000 ? max : 0;
}

// The leaf where the processor has it, zeros where it does not.
CpuidRegisters Supported(const CpuidLeaves& leaves, uint32_t leaf, uint32_t subleaf = 0) {
    const bool has = leaf >= 0x80000000 ? leaf <= MaxExtended(leaves) : leaf <= MaxBasic(leaves);
    return has ? CpuidLeaf(leaves, leaf, subleaf) : CpuidRegisters();
}

bool TopologyExtensions(const CpuidLeaves& leaves) { return (Supported(leaves, 0x80000001).ecx >> 22) & 1; }

// The bits an ID needs to number `count` things: the shift of the next
// level up.
unsigned CeilLog2(uint32_t count) {
    unsigned bits = 0;
    while (bits < 32 && (uint64_t{1} << bits) < count) ++bits;
    return bits;
}

uint32_t Low(uint32_t value, unsigned bits) { return bits >= 32 ? value : value & ((1u << bits) - 1); }

// Leaf 4 and leaf 0x8000001D share their layout: EAX type, level, whether
// fully associative and how many logical CPUs share it; EBX line size,
// partitions and ways; ECX sets, each less one.
std::vector<CpuCache> DeterministicCaches(const CpuidLeaves& leaves, uint32_t leaf, const char* source) {
    std::vector<CpuCache> caches;
    for (uint32_t subleaf = 0; subleaf < 16; ++subleaf) {
        const CpuidRegisters r = CpuidLeaf(leaves, leaf, subleaf);
        const uint32_t type = r.eax & 0x1F;
        if (type == 0) break;
        if (type > 3) continue;  // a kind of cache this does not know
        CpuCache c;
        c.type = type == 1 ? CpuCache::Type::Data : type == 2 ? CpuCache::Type::Instruction : CpuCache::Type::Unified;
        c.level = (r.eax >> 5) & 7;
        c.fullyAssociative = (r.eax >> 9) & 1;
        c.sharedBy = ((r.eax >> 14) & 0xFFF) + 1;
        c.lineSize = (r.ebx & 0xFFF) + 1;
        const uint32_t partitions = ((r.ebx >> 12) & 0x3FF) + 1;
        c.ways = ((r.ebx >> 22) & 0x3FF) + 1;
        c.sets = r.ecx + 1;
        c.size = uint64_t{c.ways} * partitions * c.lineSize * c.sets;
        if (c.fullyAssociative) c.ways = 0;
        c.source = source;
        caches.push_back(c);
    }
    return caches;
}

// The ways of AMD's legacy L2 and L3 descriptors, a 4-bit code; 0 for
// "disabled", for codes that send the reader to leaf 0x8000001D, and for
// fully associative (15), which the caller marks.
unsigned LegacyWays(uint32_t code) {
    static const unsigned ways[16] = {0, 1, 2, 3, 4, 6, 8, 0, 16, 0, 32, 48, 64, 96, 128, 0};
    return ways[code & 0xF];
}

std::vector<CpuCache> LegacyCaches(const CpuidLeaves& leaves) {
    std::vector<CpuCache> caches;
    auto add = [&](unsigned level, CpuCache::Type type, uint64_t kib, unsigned ways, bool full, uint32_t line,
                   const char* source) {
        if (kib == 0) return;
        CpuCache c;
        c.level = level;
        c.type = type;
        c.size = kib * 1024;
        c.ways = full ? 0 : ways;
        c.fullyAssociative = full;
        c.lineSize = line;
        c.source = source;
        caches.push_back(c);
    };
    // L1: size in KiB, ways (0xFF fully associative), lines per tag, line size.
    const CpuidRegisters l1 = Supported(leaves, 0x80000005);
    for (const auto& [value, type] : {std::pair<uint32_t, CpuCache::Type>{l1.ecx, CpuCache::Type::Data},
                                      {l1.edx, CpuCache::Type::Instruction}}) {
        const uint32_t ways = (value >> 16) & 0xFF;
        add(1, type, value >> 24, ways, ways == 0xFF, value & 0xFF, "leaf 0x80000005");
    }
    const CpuidRegisters l23 = Supported(leaves, 0x80000006);
    add(2, CpuCache::Type::Unified, l23.ecx >> 16, LegacyWays(l23.ecx >> 12), ((l23.ecx >> 12) & 0xF) == 0xF,
        l23.ecx & 0xFF, "leaf 0x80000006");
    add(3, CpuCache::Type::Unified, uint64_t{l23.edx >> 18} * 512, LegacyWays(l23.edx >> 12),
        ((l23.edx >> 12) & 0xF) == 0xF, l23.edx & 0xFF, "leaf 0x80000006");
    return caches;
}

}  // namespace

const char* CacheTypeName(CpuCache::Type type) {
    switch (type) {
        case CpuCache::Type::Data: return "data";
        case CpuCache::Type::Instruction: return "instruction";
        case CpuCache::Type::Unified: return "unified";
    }
    return "";
}

std::string CacheName(const CpuCache& cache) {
    std::string name = "L" + std::to_string(cache.level);
    if (cache.type == CpuCache::Type::Data) name += "d";
    if (cache.type == CpuCache::Type::Instruction) name += "i";
    return name;
}

std::vector<CpuCache> DecodeCaches(const CpuidLeaves& leaves) {
    std::vector<CpuCache> caches;
    if (MaxBasic(leaves) >= 4 && (CpuidLeaf(leaves, 4).eax & 0x1F) != 0)
        caches = DeterministicCaches(leaves, 4, "leaf 4");
    else if (TopologyExtensions(leaves) && MaxExtended(leaves) >= 0x8000001D)
        caches = DeterministicCaches(leaves, 0x8000001D, "leaf 0x8000001d");
    if (caches.empty()) caches = LegacyCaches(leaves);
    std::stable_sort(caches.begin(), caches.end(), [](const CpuCache& a, const CpuCache& b) {
        return std::make_tuple(a.level, a.type) < std::make_tuple(b.level, b.type);
    });
    return caches;
}

// --- Features --------------------------------------------------------------

const CpuFeature kCpuFeatures[] = {
    // The counter and the timing instructions.
    {"tsc", 1, 0, 'd', 4},
    {"rdtscp", 0x80000001, 0, 'd', 27},
    {"invariant_tsc", 0x80000007, 0, 'd', 8},
    {"tsc_adjust", 7, 0, 'b', 1},
    {"tsc_deadline_timer", 1, 0, 'c', 24},
    {"rdpid", 7, 0, 'c', 22},
    {"serialize", 7, 0, 'd', 14},
    {"arat", 6, 0, 'a', 2},
    // The vector extensions, oldest first.
    {"mmx", 1, 0, 'd', 23},
    {"sse", 1, 0, 'd', 25},
    {"sse2", 1, 0, 'd', 26},
    {"sse3", 1, 0, 'c', 0},
    {"ssse3", 1, 0, 'c', 9},
    {"sse4_1", 1, 0, 'c', 19},
    {"sse4_2", 1, 0, 'c', 20},
    {"sse4a", 0x80000001, 0, 'c', 6},
    {"avx", 1, 0, 'c', 28},
    {"avx2", 7, 0, 'b', 5},
    {"fma", 1, 0, 'c', 12},
    {"fma4", 0x80000001, 0, 'c', 16},
    {"f16c", 1, 0, 'c', 29},
    {"avx_vnni", 7, 1, 'a', 4},
    {"avx512f", 7, 0, 'b', 16},
    {"avx512dq", 7, 0, 'b', 17},
    {"avx512ifma", 7, 0, 'b', 21},
    {"avx512cd", 7, 0, 'b', 28},
    {"avx512bw", 7, 0, 'b', 30},
    {"avx512vl", 7, 0, 'b', 31},
    {"avx512vbmi", 7, 0, 'c', 1},
    {"avx512_vbmi2", 7, 0, 'c', 6},
    {"avx512_vnni", 7, 0, 'c', 11},
    {"avx512_bitalg", 7, 0, 'c', 12},
    {"avx512_vpopcntdq", 7, 0, 'c', 14},
    {"avx512_vp2intersect", 7, 0, 'd', 8},
    {"avx512_fp16", 7, 0, 'd', 23},
    {"avx512_bf16", 7, 1, 'a', 5},
    {"avx10", 7, 1, 'd', 19},
    {"amx_bf16", 7, 0, 'd', 22},
    {"amx_tile", 7, 0, 'd', 24},
    {"amx_int8", 7, 0, 'd', 25},
    {"amx_fp16", 7, 1, 'a', 21},
    // Bit manipulation and other instructions a timed loop may use.
    {"popcnt", 1, 0, 'c', 23},
    {"lzcnt", 0x80000001, 0, 'c', 5},
    {"bmi1", 7, 0, 'b', 3},
    {"bmi2", 7, 0, 'b', 8},
    {"adx", 7, 0, 'b', 19},
    {"movbe", 1, 0, 'c', 22},
    {"aes", 1, 0, 'c', 25},
    {"pclmulqdq", 1, 0, 'c', 1},
    {"sha_ni", 7, 0, 'b', 29},
    {"gfni", 7, 0, 'c', 8},
    {"vaes", 7, 0, 'c', 9},
    {"vpclmulqdq", 7, 0, 'c', 10},
    {"rdrand", 1, 0, 'c', 30},
    {"rdseed", 7, 0, 'b', 18},
    {"xsave", 1, 0, 'c', 26},
    // What the processor is and how it is run.
    {"lm", 0x80000001, 0, 'd', 29},
    {"x2apic", 1, 0, 'c', 21},
    {"topoext", 0x80000001, 0, 'c', 22},
    {"hybrid", 7, 0, 'd', 15},
    {"hypervisor", 1, 0, 'c', 31},
};
const size_t kCpuFeatureCount = sizeof kCpuFeatures / sizeof kCpuFeatures[0];

std::vector<std::string> DecodeFeatures(const CpuidLeaves& leaves) {
    std::vector<std::string> names;
    const uint32_t maxSubleaf7 = Supported(leaves, 7).eax;
    for (const CpuFeature& f : kCpuFeatures) {
        if (f.leaf == 7 && f.subleaf > maxSubleaf7) continue;
        const CpuidRegisters r = Supported(leaves, f.leaf, f.subleaf);
        const uint32_t value = f.reg == 'a' ? r.eax : f.reg == 'b' ? r.ebx : f.reg == 'c' ? r.ecx : r.edx;
        if ((value >> f.bit) & 1) names.push_back(f.name);
    }
    return names;
}

// --- Where a logical CPU sits ----------------------------------------------

const char* CoreTypeName(CoreType type) {
    switch (type) {
        case CoreType::Performance: return N_("performance");
        case CoreType::Efficiency: return N_("efficiency");
        case CoreType::Unknown: break;
    }
    return "";
}

CpuPlace DecodePlace(const CpuidLeaves& leaves) {
    CpuPlace p;
    if (MaxBasic(leaves) < 1) return p;
    const CpuidRegisters leaf1 = CpuidLeaf(leaves, 1);
    p.known = true;
    p.apicId = leaf1.ebx >> 24;
    // The extended topology leaf: levels from the SMT level up, each with
    // the shift that takes the ID to the next; the last level's shift is
    // the package's. Its EDX is the full x2APIC ID.
    bool levels = false;
    for (uint32_t leaf : {0x1Fu, 0xBu}) {
        if (MaxBasic(leaves) < leaf || CpuidLeaf(leaves, leaf).ebx == 0) continue;
        for (uint32_t subleaf = 0; subleaf < 16; ++subleaf) {
            const CpuidRegisters r = CpuidLeaf(leaves, leaf, subleaf);
            const uint32_t type = (r.ecx >> 8) & 0xFF;
            if (type == 0) break;
            if (type == 1) p.smtShift = r.eax & 0x1F;
            p.packageShift = r.eax & 0x1F;
        }
        p.apicId = CpuidLeaf(leaves, leaf).edx;
        p.source = leaf == 0x1F ? "leaf 0x1f" : "leaf 0xb";
        levels = true;
        break;
    }
    if (!levels) {
        const CpuidRegisters size = Supported(leaves, 0x80000008);
        // The package's share of the ID: AMD's ApicIdSize, else enough bits
        // for the cores it counts.
        const unsigned amdPackageShift = (size.ecx >> 12) & 0xF ? (size.ecx >> 12) & 0xF : CeilLog2((size.ecx & 0xFF) + 1);
        if (TopologyExtensions(leaves) && MaxExtended(leaves) >= 0x8000001E) {
            const CpuidRegisters amd = CpuidLeaf(leaves, 0x8000001E);
            p.apicId = amd.eax;
            p.smtShift = CeilLog2(((amd.ebx >> 8) & 0xFF) + 1);
            p.packageShift = std::max(amdPackageShift, p.smtShift);
            p.source = "leaf 0x8000001e";
        } else {
            // Leaf 1 alone: the logical CPUs a package has room for, and the
            // cores among them from leaf 4 (Intel) or 0x80000008 (AMD).
            const uint32_t logical = (leaf1.edx >> 28) & 1 ? (leaf1.ebx >> 16) & 0xFF : 1;
            uint32_t cores = 1;
            if (MaxBasic(leaves) >= 4 && (CpuidLeaf(leaves, 4).eax & 0x1F) != 0)
                cores = (CpuidLeaf(leaves, 4).eax >> 26) + 1;
            else if (const std::string vendor = DecodeCpuid(leaves).vendor;
                     vendor == "AuthenticAMD" || vendor == "HygonGenuine")
                cores = (size.ecx & 0xFF) + 1;
            p.packageShift = CeilLog2(std::max<uint32_t>(logical, 1));
            p.smtShift = CeilLog2(std::max<uint32_t>(logical / std::max<uint32_t>(cores, 1), 1));
            p.smtShift = std::min(p.smtShift, p.packageShift);
            p.source = "leaf 1";
        }
    }
    p.package = p.packageShift >= 32 ? 0 : p.apicId >> p.packageShift;
    p.core = Low(p.apicId, p.packageShift) >> p.smtShift;
    p.thread = Low(p.apicId, p.smtShift);

    // Two kinds of core: Intel's hybrid flag with leaf 0x1A's core type
    // (0x20 an Atom core, 0x40 a Core core); AMD's heterogeneous flag (leaf
    // 0x80000026 EAX bit 30) with the core level's type (EBX 31:28).
    if (((Supported(leaves, 7).edx >> 15) & 1) && MaxBasic(leaves) >= 0x1A) {
        const uint32_t type = CpuidLeaf(leaves, 0x1A).eax >> 24;
        p.coreType = type == 0x40 ? CoreType::Performance : type == 0x20 ? CoreType::Efficiency : CoreType::Unknown;
        p.coreTypeSource = "leaf 0x1a";
    } else if (MaxExtended(leaves) >= 0x80000026) {
        bool heterogeneous = false;
        for (uint32_t subleaf = 0; subleaf < 16; ++subleaf) {
            const CpuidRegisters r = CpuidLeaf(leaves, 0x80000026, subleaf);
            if (((r.ecx >> 8) & 0xFF) == 0) break;
            heterogeneous = heterogeneous || ((r.eax >> 30) & 1);
        }
        const CpuidRegisters core = CpuidLeaf(leaves, 0x80000026);
        if (heterogeneous && ((core.ecx >> 8) & 0xFF) == 1) {
            const uint32_t type = core.ebx >> 28;
            p.coreType = type == 0 ? CoreType::Performance : type == 1 ? CoreType::Efficiency : CoreType::Unknown;
            p.coreTypeSource = "leaf 0x80000026";
        }
    }
    return p;
}

// --- Several CPUs together -------------------------------------------------

namespace {

// The CPUs that share a cache: its sharing count's bits of the APIC ID
// cleared. Where the leaf does not say, AMD's legacy leaves mean one per
// core for L1 and L2, one per package for L3. The shift is part of the key,
// so that two kinds of core whose caches are shared differently never count
// as one instance.
std::pair<unsigned, uint32_t> CacheInstance(const CpuPlace& place, const CpuCache& cache) {
    unsigned shift = cache.sharedBy ? CeilLog2(cache.sharedBy)
                                    : cache.level >= 3 ? place.packageShift : place.smtShift;
    shift = std::min(shift, 32u);
    return {shift, shift >= 32 ? 0 : place.apicId >> shift};
}

bool SameKind(const CpuCache& a, const CpuCache& b) {
    return a.size == b.size && a.ways == b.ways && a.fullyAssociative == b.fullyAssociative &&
           a.lineSize == b.lineSize && a.sharedBy == b.sharedBy;
}

std::string List(const std::vector<int>& cpus) {
    std::string out;
    for (size_t i = 0; i < cpus.size(); ++i) out += (i ? "," : "") + std::to_string(cpus[i]);
    return out;
}

// The CPUs that `key` puts with `cpu`, the CPU itself among them.
template <typename Key>
std::vector<int> Together(const std::vector<LogicalCpu>& cpus, const LogicalCpu& cpu, Key key) {
    std::vector<int> with;
    for (const LogicalCpu& other : cpus)
        if (other.read && key(other) == key(cpu)) with.push_back(other.cpu);
    return with;
}

}  // namespace

MachineTopology SummarizeTopology(const std::vector<LogicalCpu>& cpus) {
    MachineTopology t;
    std::set<unsigned> packages;
    std::map<std::pair<unsigned, unsigned>, unsigned> threads;
    // Per level and type, each instance's number in the order first met.
    std::map<std::pair<unsigned, int>, std::map<std::pair<unsigned, uint32_t>, long>> instancesSeen;
    std::vector<std::map<std::pair<unsigned, int>, long>> instanceOf(cpus.size());
    std::map<CoreType, std::vector<int>> types;
    t.systemKnown = true;
    for (size_t index = 0; index < cpus.size(); ++index) {
        const LogicalCpu& c = cpus[index];
        if (!c.read || !c.place.known) continue;
        ++t.logical;
        packages.insert(c.place.package);
        t.threadsPerCore = std::max(t.threadsPerCore, ++threads[{c.place.package, c.place.core}]);
        if (c.place.coreType != CoreType::Unknown) types[c.place.coreType].push_back(c.cpu);
        if (c.system.package < 0 || c.system.core < 0) t.systemKnown = false;
        for (const CpuCache& cache : c.caches) {
            auto summary = std::find_if(t.caches.begin(), t.caches.end(), [&](const CacheSummary& s) {
                return s.level == cache.level && s.type == cache.type;
            });
            if (summary == t.caches.end()) {
                t.caches.push_back({cache.level, cache.type, {}, {}, 0, 0});
                summary = t.caches.end() - 1;
            }
            auto kind = std::find_if(summary->kinds.begin(), summary->kinds.end(),
                                     [&](const CpuCache& k) { return SameKind(k, cache); });
            const size_t kindIndex = static_cast<size_t>(kind - summary->kinds.begin());
            if (kind == summary->kinds.end()) {
                summary->kinds.push_back(cache);
                summary->kindInstances.push_back(0);
            }
            const std::pair<unsigned, int> level{cache.level, static_cast<int>(cache.type)};
            auto& seen = instancesSeen[level];
            const auto inserted = seen.insert({CacheInstance(c.place, cache), static_cast<long>(seen.size())});
            if (inserted.second) {
                ++summary->instances;
                ++summary->kindInstances[kindIndex];
                summary->totalSize += cache.size;
            }
            instanceOf[index][level] = inserted.first->second;
        }
    }
    if (t.logical == 0) t.systemKnown = false;
    std::sort(t.caches.begin(), t.caches.end(), [](const CacheSummary& a, const CacheSummary& b) {
        return std::make_tuple(a.level, a.type) < std::make_tuple(b.level, b.type);
    });
    for (size_t index = 0; index < cpus.size(); ++index) {
        std::vector<long> numbers;
        for (const CacheSummary& summary : t.caches) {
            auto found = instanceOf[index].find({summary.level, static_cast<int>(summary.type)});
            numbers.push_back(found == instanceOf[index].end() ? -1 : found->second);
        }
        t.cacheInstanceOf.push_back(numbers);
    }
    t.packages = packages.size();
    t.cores = threads.size();
    // A type is read only where the processor says it has two kinds, so
    // even a process kept to one kind's CPUs names it.
    for (const auto& [type, list] : types) t.coreTypes.push_back({type, list});

    if (t.systemKnown) {
        for (const LogicalCpu& c : cpus) {
            if (!c.read || !c.place.known) continue;
            const std::vector<int> cpuidCore = Together(cpus, c, [](const LogicalCpu& x) {
                return std::make_pair(x.place.package, x.place.core);
            });
            const std::vector<int> systemCore = Together(cpus, c, [](const LogicalCpu& x) {
                return std::make_pair(x.system.package, x.system.core);
            });
            if (cpuidCore != systemCore)
                t.disagreements.push_back("CPU " + std::to_string(c.cpu) + ": CPUID puts it on one core with CPUs " +
                                          List(cpuidCore) + ", the system with CPUs " + List(systemCore));
            const std::vector<int> cpuidPackage =
                Together(cpus, c, [](const LogicalCpu& x) { return x.place.package; });
            const std::vector<int> systemPackage =
                Together(cpus, c, [](const LogicalCpu& x) { return static_cast<unsigned>(x.system.package); });
            if (cpuidPackage != systemPackage)
                t.disagreements.push_back("CPU " + std::to_string(c.cpu) + ": CPUID puts it in one package with CPUs " +
                                          List(cpuidPackage) + ", the system with CPUs " + List(systemPackage));
        }
    }
    return t;
}

namespace {

std::map<int, CoreType>& RunCoreTypes() {
    static std::map<int, CoreType> types;
    return types;
}

}  // namespace

void SetCoreTypesOfRun(const std::vector<LogicalCpu>& cpus) {
    RunCoreTypes().clear();
    for (const LogicalCpu& c : cpus)
        if (c.read && c.place.coreType != CoreType::Unknown) RunCoreTypes()[c.cpu] = c.place.coreType;
}

std::string CpuLabel(int cpu) {
    const std::string label = "CPU " + std::to_string(cpu);
    auto found = RunCoreTypes().find(cpu);
    return found == RunCoreTypes().end() ? label : label + " (" + Tr(CoreTypeName(found->second)) + ")";
}

std::string JsonCoreTypeOfRun(int cpu) {
    auto found = RunCoreTypes().find(cpu);
    if (found == RunCoreTypes().end()) return "";
    return std::string(",\"core_type\":\"") + CoreTypeName(found->second) + "\"";
}

const char* const kCpuWords[] = {"performance", "efficiency", "one-per-core"};
const size_t kCpuWordCount = sizeof kCpuWords / sizeof kCpuWords[0];

std::vector<int> CpusNamed(const std::string& word, const std::vector<LogicalCpu>& cpus, bool& known,
                           std::string& error) {
    std::vector<int> named;
    known = std::find(kCpuWords, kCpuWords + kCpuWordCount, word) != kCpuWords + kCpuWordCount;
    if (!known) return named;
    if (word == "one-per-core") {
        std::set<std::pair<long, long>> cores;
        for (const LogicalCpu& c : cpus) {
            if (!c.read) continue;
            // CPUID's place, else the system's.
            const std::pair<long, long> core =
                c.place.known ? std::make_pair<long, long>(c.place.package, c.place.core)
                              : std::make_pair<long, long>(-1 - c.system.package, -1 - c.system.core);
            if (cores.insert(core).second) named.push_back(c.cpu);
        }
        if (named.empty()) error = N_("no CPU could be read");
        return named;
    }
    const MachineTopology t = SummarizeTopology(cpus);
    if (t.coreTypes.empty()) {
        error = N_("this processor has cores of one kind only");
        return named;
    }
    const CoreType wanted = word == "performance" ? CoreType::Performance : CoreType::Efficiency;
    for (const auto& [type, list] : t.coreTypes)
        if (type == wanted) named = list;
    if (named.empty()) error = N_("no CPU this process may run on has cores of that kind");
    return named;
}

}  // namespace console
