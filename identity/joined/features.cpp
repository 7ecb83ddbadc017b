/*
 * Walks the feature table once, looking up each feature in the system's flags by the kernel's
 * spelling and in CPUID's list by the table's own; a name found on one side alone goes to that
 * side's result.
 */
#include "features.h"

#include <algorithm>
#include <cstring>

#include "../cpuid/features.h"

namespace console {

const char* KernelFlagName(const char* feature) {
    static const struct {
        const char *table, *kernel;
    } kOtherwise[] = {{"sse3", "pni"},
                      {"lzcnt", "abm"},
                      {"invariant_tsc", "nonstop_tsc"},
                      {"hybrid", "hybrid_cpu"},
                      {"avx10", nullptr}};
    for (const auto& name : kOtherwise)
        if (std::strcmp(name.table, feature) == 0) return name.kernel;
    return feature;
}

FeatureDifference CompareFeatures(const std::vector<std::string>& cpuid, const SystemIdentity& system) {
    FeatureDifference d;
    if (!system.flagsKnown) return d;
    for (size_t i = 0; i < kCpuFeatureCount; ++i) {
        const char* name = kCpuFeatures[i].name;
        const char* kernel = KernelFlagName(name);
        // A null kernel name, as avx10 has, cannot be compared with a string, so such a feature
        // lands in neither list, even where CPUID gives it.
        if (!kernel) continue;
        const bool listed = std::find(system.flags.begin(), system.flags.end(), kernel) != system.flags.end();
        const bool given = std::find(cpuid.begin(), cpuid.end(), name) != cpuid.end();
        if (listed && !given) d.systemOnly.push_back(name);
        if (given && !listed) d.cpuidOnly.push_back(name);
    }
    return d;
}

}  // namespace console
