// The instruction-set features CPUID says a processor has, looked up in one
// table of the features that matter to timed loops. Pure, as identity.h
// is: the leaves come in as numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "identity.h"

namespace console {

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

}  // namespace console
