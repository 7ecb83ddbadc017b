#include "topology.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace console {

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

// A cache the system lists, in the form CPUID's are summed in: shared by
// the CPUs the system names.
CpuCache AsCpuCache(const SystemCache& s) {
    CpuCache c;
    c.level = s.level;
    c.type = s.type;
    c.size = s.size;
    c.ways = s.ways;
    c.lineSize = s.lineSize;
    c.sets = s.sets;
    c.sharedBy = static_cast<unsigned>(s.sharedWith.size());
    c.source = "system";
    return c;
}

// Adds one CPU's instance of `cache` to `summaries`: a new instance where
// `instance` was not met at this level before. The instance's number.
template <typename Instance>
long AddCache(std::vector<CacheSummary>& summaries,
              std::map<std::pair<unsigned, int>, std::map<Instance, long>>& instancesSeen, const CpuCache& cache,
              const Instance& instance) {
    auto summary = std::find_if(summaries.begin(), summaries.end(), [&](const CacheSummary& s) {
        return s.level == cache.level && s.type == cache.type;
    });
    if (summary == summaries.end()) {
        summaries.push_back({cache.level, cache.type, {}, {}, 0, 0});
        summary = summaries.end() - 1;
    }
    auto kind = std::find_if(summary->kinds.begin(), summary->kinds.end(),
                             [&](const CpuCache& k) { return SameKind(k, cache); });
    const size_t kindIndex = static_cast<size_t>(kind - summary->kinds.begin());
    if (kind == summary->kinds.end()) {
        summary->kinds.push_back(cache);
        summary->kindInstances.push_back(0);
    }
    auto& seen = instancesSeen[{cache.level, static_cast<int>(cache.type)}];
    const auto inserted = seen.insert({instance, static_cast<long>(seen.size())});
    if (inserted.second) {
        ++summary->instances;
        ++summary->kindInstances[kindIndex];
        summary->totalSize += cache.size;
    }
    return inserted.first->second;
}

// Sorts the summaries by level and type and gives each CPU its instance of
// each, -1 where it has none.
std::vector<std::vector<long>> SortedInstances(std::vector<CacheSummary>& summaries,
                                               const std::vector<std::map<std::pair<unsigned, int>, long>>& of) {
    std::sort(summaries.begin(), summaries.end(), [](const CacheSummary& a, const CacheSummary& b) {
        return std::make_tuple(a.level, a.type) < std::make_tuple(b.level, b.type);
    });
    std::vector<std::vector<long>> out;
    for (const auto& instances : of) {
        std::vector<long> numbers;
        for (const CacheSummary& summary : summaries) {
            auto found = instances.find({summary.level, static_cast<int>(summary.type)});
            numbers.push_back(found == instances.end() ? -1 : found->second);
        }
        out.push_back(numbers);
    }
    return out;
}

}  // namespace

bool operator==(const TopologyCounts& a, const TopologyCounts& b) {
    return a.packages == b.packages && a.cores == b.cores && a.threadsPerCore == b.threadsPerCore;
}

std::pair<long, long> ActingCore(const LogicalCpu& c) {
    if (c.system.package >= 0 && c.system.core >= 0) return {c.system.package, c.system.core};
    if (c.read && c.place.known) return {-2 - static_cast<long>(c.place.package), c.place.core};
    return {-1, -1};
}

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
        if (t.source.empty()) t.source = c.place.source;
        for (const CpuCache& cache : c.caches)
            instanceOf[index][{cache.level, static_cast<int>(cache.type)}] =
                AddCache(t.caches, instancesSeen, cache, CacheInstance(c.place, cache));
    }
    if (t.logical == 0) t.systemKnown = false;
    t.cacheInstanceOf = SortedInstances(t.caches, instanceOf);

    // The system's view: its places and the caches it lists, the instance
    // of a cache being the CPUs it names as sharing it.
    std::set<int> systemPackages;
    std::map<std::pair<int, int>, unsigned> systemThreads;
    std::map<std::pair<unsigned, int>, std::map<std::vector<int>, long>> systemSeen;
    std::vector<std::map<std::pair<unsigned, int>, long>> systemInstanceOf(cpus.size());
    for (size_t index = 0; index < cpus.size(); ++index) {
        const LogicalCpu& c = cpus[index];
        // Counted over the CPUs CPUID's counts are, so that the two compare.
        if (c.read && c.place.known && c.system.package >= 0 && c.system.core >= 0) {
            systemPackages.insert(c.system.package);
            t.system.threadsPerCore =
                std::max(t.system.threadsPerCore, ++systemThreads[{c.system.package, c.system.core}]);
        }
        for (const SystemCache& cache : c.system.caches)
            systemInstanceOf[index][{cache.level, static_cast<int>(cache.type)}] =
                AddCache(t.systemCaches, systemSeen, AsCpuCache(cache), cache.sharedWith);
    }
    t.system.packages = systemPackages.size();
    t.system.cores = systemThreads.size();
    t.systemCacheInstanceOf = SortedInstances(t.systemCaches, systemInstanceOf);
    t.packages = packages.size();
    t.cores = threads.size();
    // A type is read only where the processor says it has two kinds, so
    // even a process kept to one kind's CPUs names it.
    // The system's kinds where it names them; Windows' efficiency classes
    // where they tell cores apart (the highest class the faster cores).
    std::map<CoreType, std::vector<int>> systemTypes;
    int lowest = -1, highest = -1;
    for (const LogicalCpu& c : cpus) {
        if (c.system.coreType != CoreType::Unknown) systemTypes[c.system.coreType].push_back(c.cpu);
        if (c.system.efficiencyClass < 0) continue;
        lowest = lowest < 0 ? c.system.efficiencyClass : std::min(lowest, c.system.efficiencyClass);
        highest = std::max(highest, c.system.efficiencyClass);
    }
    if (systemTypes.empty() && lowest != highest)
        for (const LogicalCpu& c : cpus)
            if (c.system.efficiencyClass >= 0)
                systemTypes[c.system.efficiencyClass == highest ? CoreType::Performance : CoreType::Efficiency]
                    .push_back(c.cpu);
    t.coreTypesFromSystem = !systemTypes.empty();
    for (const auto& [type, list] : t.coreTypesFromSystem ? systemTypes : types) t.coreTypes.push_back({type, list});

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

}  // namespace console
