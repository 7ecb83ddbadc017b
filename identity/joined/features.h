// The instruction-set features in the two views: CPUID's (cpuid/features.h)
// and the flags the system lists (system/system.h), told apart by the
// feature table's names. A guest's kernel may list a flag it emulates that
// CPUID does not give user space, or leave off one CPUID gives.
#pragma once

#include <string>
#include <vector>

#include "../system/system.h"

namespace console {

// The name the Linux kernel lists a feature of the table (cpuid/features.h)
// by ("pni" for sse3), or null for one it has no flag for.
const char* KernelFlagName(const char* feature);

// The table's features the two views tell apart: those the system lists
// and CPUID does not give this process, and those CPUID gives that the
// system does not list, each in the table's order by the table's names.
// Empty where the system lists no flags.
struct FeatureDifference {
    std::vector<std::string> systemOnly, cpuidOnly;
};
FeatureDifference CompareFeatures(const std::vector<std::string>& cpuid, const SystemIdentity& system);

}  // namespace console
