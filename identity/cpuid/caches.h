// A processor's caches as CPUID describes them to the CPU that reads them:
// level, kind, size, ways, lines and how many logical CPUs share one. Pure,
// as identity.h is: the leaves come in as numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "identity.h"

namespace console {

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

}  // namespace console
