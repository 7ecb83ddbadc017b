#include "caches.h"

#include <algorithm>
#include <tuple>

namespace console {

namespace {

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
    const CpuidRegisters l1 = CpuidSupported(leaves, 0x80000005);
    for (const auto& [value, type] : {std::pair<uint32_t, CpuCache::Type>{l1.ecx, CpuCache::Type::Data},
                                      {l1.edx, CpuCache::Type::Instruction}}) {
        const uint32_t ways = (value >> 16) & 0xFF;
        add(1, type, value >> 24, ways, ways == 0xFF, value & 0xFF, "leaf 0x80000005");
    }
    const CpuidRegisters l23 = CpuidSupported(leaves, 0x80000006);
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
    if (CpuidMaxBasic(leaves) >= 4 && (CpuidLeaf(leaves, 4).eax & 0x1F) != 0)
        caches = DeterministicCaches(leaves, 4, "leaf 4");
    else if (CpuidTopologyExtensions(leaves) && CpuidMaxExtended(leaves) >= 0x8000001D)
        caches = DeterministicCaches(leaves, 0x8000001D, "leaf 0x8000001d");
    if (caches.empty()) caches = LegacyCaches(leaves);
    std::stable_sort(caches.begin(), caches.end(), [](const CpuCache& a, const CpuCache& b) {
        return std::make_tuple(a.level, a.type) < std::make_tuple(b.level, b.type);
    });
    return caches;
}

}  // namespace console
