// Caches, features, places and core types decoded from the CPUID leaves of
// real processors, recorded on them register by register, each checked
// against what its vendor documents for it:
// - Core Ultra 5 245K (Arrow Lake-S, 6 performance and 8 efficiency cores,
//   one thread each): a performance core's L1d 48 KiB, L1i 64 KiB, L2 3 MiB;
//   an efficiency core's L1d 32 KiB, L1i 64 KiB, and 4 MiB of L2 for each
//   cluster of four; 24 MiB of L3; no AVX-512.
// - Ryzen 9 7950X (Zen 4, 16 cores, 32 threads): 32 KiB L1d and L1i and 1 MiB
//   of L2 per core, 32 MiB of L3 for each of its two 8-core dies, AVX-512.
// - Core i7-4770 (Haswell, 4 cores, 8 threads, no leaf 0x1F): 32 KiB L1d and
//   L1i and 256 KiB of L2 per core, 8 MiB of L3, AVX2 and FMA.
// - This project's EPYC (family 1Ah) guest under KVM, 15 CPUs: what lscpu
//   reads there, 48 KiB L1d, 32 KiB L1i, 1 MiB L2 each, one 32 MiB L3.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "../../identity/cpuid/features.h"
#include "../../identity/joined/topology.h"
#include "i18n/language.h"
#include "machine/cpu_names.h"
#include "output/json.h"
#include "output/text.h"
#include "records/block.h"

namespace {

using console::CoreType;
using console::CpuCache;
using console::CpuidLeaves;
using console::CpuidKey;

// Lines of "leaf subleaf eax ebx ecx edx", hexadecimal, as the dumps give them.
CpuidLeaves Leaves(const char* text) {
    CpuidLeaves leaves;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        unsigned leaf, subleaf, a, b, c, d;
        if (std::sscanf(line.c_str(), "%x %x %x %x %x %x", &leaf, &subleaf, &a, &b, &c, &d) == 6)
            leaves[CpuidKey(leaf, subleaf)] = {a, b, c, d};
    }
    return leaves;
}

// The same CPU's leaves as another CPU of the processor gives them: only its
// APIC ID differs (leaf 1 EBX 31:24, the topology leaves' EDX, AMD's
// 0x8000001E EAX).
CpuidLeaves WithApicId(CpuidLeaves leaves, uint32_t id) {
    leaves[1].ebx = (leaves[1].ebx & 0x00FFFFFF) | id << 24;
    for (auto& [key, r] : leaves) {
        const uint32_t leaf = static_cast<uint32_t>(key);
        if (leaf == 0xB || leaf == 0x1F || leaf == 0x80000026) r.edx = id;
        if (leaf == 0x8000001E) r.eax = id;
    }
    return leaves;
}

// Core Ultra 5 245K, logical CPU 0: a performance core.
const char* const kArrowLakePerformance = R"(
0 0 00000023 756E6547 6C65746E 49656E69
1 0 000C0662 00800800 7FFAFBFF BFEBFBFF
4 0 FC004121 02C0003F 0000003F 00000000
4 1 FC004122 03C0003F 0000003F 00000000
4 2 FC01C143 02C0003F 00000FFF 00000000
4 3 FC1FC163 02C0003F 00007FFF 00000004
4 4 00000000 00000000 00000000 00000000
6 0 00880075 00000002 00000401 00000003
7 0 00000002 239CA7EB 994027AC FC18C430
7 1 44C009D7 00000001 00000000 00040430
7 2 00000000 00000000 00000000 000000BF
B 0 00000001 00000001 00000100 00000000
B 1 00000007 0000000E 00000201 00000000
1A 0 40000003 00000000 00000000 00000000
1F 0 00000001 00000001 00000100 00000000
1F 1 00000003 00000001 00000201 00000000
1F 2 00000007 0000000E 00000302 00000000
1F 3 00000000 00000000 00000003 00000000
80000000 0 80000008 00000000 00000000 00000000
80000001 0 00000000 00000000 00000121 2C100000
80000006 0 00000000 00000000 0C007040 00000000
80000007 0 00000000 00000000 00000000 00000100
80000008 0 0000302E 00000200 00000000 00000000
)";

// The same processor's logical CPU 2: an efficiency core, APIC ID 0x10.
const char* const kArrowLakeEfficiency = R"(
0 0 00000023 756E6547 6C65746E 49656E69
1 0 000C0662 10800800 7FFAFBFF BFEBFBFF
4 0 FC000121 01C0003F 0000003F 00000000
4 1 FC000122 01C0003F 0000007F 00000000
4 2 FC01C143 03C0003F 00000FFF 00000000
4 3 FC1FC163 02C0003F 00007FFF 00000004
4 4 00000000 00000000 00000000 00000000
6 0 00880075 00000002 00000401 00060003
7 0 00000002 239CA7EB 994027AC FC18C430
7 1 44C009D7 00000001 00000000 00040430
7 2 00000000 00000000 00000000 000000BF
B 0 00000001 00000001 00000100 00000010
B 1 00000007 0000000E 00000201 00000010
1A 0 20000003 00000000 00000000 00000000
1F 0 00000001 00000001 00000100 00000010
1F 1 00000003 00000004 00000201 00000010
1F 2 00000007 0000000E 00000302 00000010
1F 3 00000000 00000000 00000003 00000010
80000000 0 80000008 00000000 00000000 00000000
80000001 0 00000000 00000000 00000121 2C100000
80000006 0 00000000 00000000 10008040 00000000
80000007 0 00000000 00000000 00000000 00000100
80000008 0 0000302E 00000200 00000000 00000000
)";

// Ryzen 9 7950X, logical CPU 0.
const char* const kRaphael = R"(
0 0 00000010 68747541 444D4163 69746E65
1 0 00A60F12 00200800 7EF8320B 178BFBFF
6 0 00000004 00000000 00000001 00000000
7 0 00000001 F1BF97A9 00405FCE 10000010
7 1 00000020 00000000 00000000 00000000
B 0 00000001 00000002 00000100 00000000
B 1 00000005 00000020 00000201 00000000
B 2 00000000 00000000 00000002 00000000
80000000 0 80000028 68747541 444D4163 69746E65
80000001 0 00A60F12 00000000 75C237FF 2FD3FBFF
80000005 0 FF48FF40 FF48FF40 20080140 20080140
80000006 0 5C002200 6C004200 04006140 02009140
80000007 0 00000000 0000003B 00000000 00006799
80000008 0 00003030 191EF257 0000501F 00010000
8000001D 0 00004121 01C0003F 0000003F 00000000
8000001D 1 00004122 01C0003F 0000003F 00000000
8000001D 2 00004143 01C0003F 000007FF 00000002
8000001D 3 0003C163 03C0003F 00007FFF 00000001
8000001D 4 00000000 00000000 00000000 00000000
8000001E 0 00000000 00000100 00000000 00000000
80000021 0 00062FCF 0000015C 00000000 00000000
80000026 0 00000001 00000002 00000100 00000000
80000026 1 00000004 00000010 00000201 00000000
80000026 2 00000004 00000010 00000302 00000000
80000026 3 00000005 00000020 00000403 00000000
80000026 4 00000000 00000000 00000000 00000000
)";

// Core i7-4770, logical CPU 0: leaves to 0xD, so no 0x1F.
const char* const kHaswell = R"(
0 0 0000000D 756E6547 6C65746E 49656E69
1 0 000306C3 00100800 7FFAFBFF BFEBFBFF
4 0 1C004121 01C0003F 0000003F 00000000
4 1 1C004122 01C0003F 0000003F 00000000
4 2 1C004143 01C0003F 000001FF 00000000
4 3 1C03C163 03C0003F 00001FFF 00000006
4 4 00000000 00000000 00000000 00000000
6 0 00000077 00000002 00000009 00000000
7 0 00000000 00002FBB 00000000 00000000
B 0 00000001 00000002 00000100 00000000
B 1 00000004 00000008 00000201 00000000
B 2 00000000 00000000 00000002 00000000
80000000 0 80000008 00000000 00000000 00000000
80000001 0 00000000 00000000 00000021 2C100800
80000006 0 00000000 00000000 01006040 00000000
80000007 0 00000000 00000000 00000000 00000100
80000008 0 00003027 00000000 00000000 00000000
)";

// This project's EPYC guest under KVM, on its CPU 5 (APIC ID 5).
const char* const kEpycGuest = R"(
0 0 0000001C 68747541 444D4163 69746E65
1 0 00B00F21 05100800 FFFA3203 178BFBFD
6 0 00000004 00000000 00000000 00000000
7 0 00000001 F1BF07AB 00405FC6 8C000110
7 1 00000030 00000000 00000000 00000000
B 0 00000000 00000001 00000100 00000005
B 1 00000005 0000000F 00000201 00000005
B 2 00000000 00000000 00000002 00000005
80000000 0 80000021 68747541 444D4163 69746E65
80000001 0 00B00F21 40000000 00C003F3 2FD3FBFD
80000005 0 FF60FF40 FF60FF40 300C0140 20080140
80000006 0 40802040 60804040 04008140 0C009140
80000007 0 00000000 00000000 00000000 00000100
80000008 0 00303030 5312D005 0000700E 00000000
8000001D 0 00000121 02C0003F 0000003F 00000000
8000001D 1 00000122 01C0003F 0000003F 00000000
8000001D 2 00000143 03C0003F 000003FF 00000002
8000001D 3 00038163 03C0003F 00007FFF 00000001
8000001D 4 00000000 00000000 00000000 00000000
8000001E 0 00000005 00000005 00000000 00000000
80000021 0 00020204 00000000 00000000 00000000
)";

constexpr uint64_t kKiB = 1024, kMiB = 1024 * 1024;

struct ExpectedCache {
    const char* name;
    uint64_t size;
    unsigned ways, sharedBy;
};

struct Processor {
    const char* label;
    const char* leaves;
    std::vector<ExpectedCache> caches;  // line size 64 throughout
    const char* cacheSource;
    unsigned smtShift, packageShift, core, thread;
    const char* placeSource;
    CoreType coreType;
    std::vector<std::string> has, lacks;  // features
    // Where not 0, the highest basic leaf is taken as this: the leaves as a
    // processor or hypervisor that stops before the topology leaves has them.
    uint32_t maxBasic = 0;
};

void PrintTo(const Processor& p, std::ostream* os) { *os << p.label; }

class RecordedLeaves : public ::testing::TestWithParam<Processor> {};

TEST_P(RecordedLeaves, DecodeAsTheVendorDocuments) {
    const Processor& p = GetParam();
    CpuidLeaves leaves = Leaves(p.leaves);
    if (p.maxBasic) leaves[0].eax = p.maxBasic;

    const std::vector<CpuCache> caches = console::DecodeCaches(leaves);
    ASSERT_EQ(caches.size(), p.caches.size());
    for (size_t i = 0; i < caches.size(); ++i) {
        EXPECT_EQ(console::CacheName(caches[i]), p.caches[i].name) << i;
        EXPECT_EQ(caches[i].size, p.caches[i].size) << p.caches[i].name;
        EXPECT_EQ(caches[i].ways, p.caches[i].ways) << p.caches[i].name;
        EXPECT_EQ(caches[i].sharedBy, p.caches[i].sharedBy) << p.caches[i].name;
        EXPECT_EQ(caches[i].lineSize, 64u) << p.caches[i].name;
        EXPECT_EQ(caches[i].source, p.cacheSource) << p.caches[i].name;
    }

    const console::CpuPlace place = console::DecodePlace(leaves);
    ASSERT_TRUE(place.known);
    EXPECT_EQ(place.smtShift, p.smtShift);
    EXPECT_EQ(place.packageShift, p.packageShift);
    EXPECT_EQ(place.package, 0u);
    EXPECT_EQ(place.core, p.core);
    EXPECT_EQ(place.thread, p.thread);
    EXPECT_EQ(place.source, p.placeSource);
    EXPECT_EQ(place.coreType, p.coreType);

    const std::vector<std::string> features = console::DecodeFeatures(leaves);
    for (const std::string& name : p.has)
        EXPECT_NE(std::find(features.begin(), features.end(), name), features.end()) << name;
    for (const std::string& name : p.lacks)
        EXPECT_EQ(std::find(features.begin(), features.end(), name), features.end()) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Processors, RecordedLeaves,
    ::testing::Values(
        Processor{"arrow_lake_performance_core",
                  kArrowLakePerformance,
                  {{"L1d", 48 * kKiB, 12, 2}, {"L1i", 64 * kKiB, 16, 2}, {"L2", 3 * kMiB, 12, 8},
                   {"L3", 24 * kMiB, 12, 128}},
                  "leaf 4",
                  1, 7, 0, 0, "leaf 0x1f",
                  CoreType::Performance,
                  {"avx2", "avx_vnni", "fma", "sha_ni", "serialize", "hybrid", "invariant_tsc", "rdpid"},
                  {"avx512f", "avx10", "amx_tile", "hypervisor", "sse4a"}},
        Processor{"arrow_lake_efficiency_core",
                  kArrowLakeEfficiency,
                  {{"L1d", 32 * kKiB, 8, 1}, {"L1i", 64 * kKiB, 8, 1}, {"L2", 4 * kMiB, 16, 8},
                   {"L3", 24 * kMiB, 12, 128}},
                  "leaf 4",
                  1, 7, 8, 0, "leaf 0x1f",
                  CoreType::Efficiency,
                  {"avx2", "avx_vnni", "hybrid"},
                  {"avx512f"}},
        Processor{"ryzen_9_7950x",
                  kRaphael,
                  {{"L1d", 32 * kKiB, 8, 2}, {"L1i", 32 * kKiB, 8, 2}, {"L2", 1 * kMiB, 8, 2},
                   {"L3", 32 * kMiB, 16, 16}},
                  "leaf 0x8000001d",
                  1, 5, 0, 0, "leaf 0xb",
                  CoreType::Unknown,
                  {"avx512f", "avx512bw", "avx512vl", "avx512_bf16", "avx512_vnni", "sse4a", "topoext", "rdtscp"},
                  {"avx_vnni", "hybrid", "hypervisor", "fma4", "amx_tile"}},
        // Without leaf 0xB, AMD's 0x8000001E: EBX 15:8 is the threads a
        // core less one (7:0 the core's ID), 0x80000008 ECX 15:12 the
        // package's share of the ID.
        Processor{"ryzen_9_7950x_below_leaf_0xb",
                  kRaphael,
                  {{"L1d", 32 * kKiB, 8, 2}, {"L1i", 32 * kKiB, 8, 2}, {"L2", 1 * kMiB, 8, 2},
                   {"L3", 32 * kMiB, 16, 16}},
                  "leaf 0x8000001d",
                  1, 5, 0, 0, "leaf 0x8000001e",
                  CoreType::Unknown,
                  {"avx512f", "sse4a", "topoext"},
                  {"hybrid"},
                  0xA},
        Processor{"core_i7_4770",
                  kHaswell,
                  {{"L1d", 32 * kKiB, 8, 2}, {"L1i", 32 * kKiB, 8, 2}, {"L2", 256 * kKiB, 8, 2},
                   {"L3", 8 * kMiB, 16, 16}},
                  "leaf 4",
                  1, 4, 0, 0, "leaf 0xb",
                  CoreType::Unknown,
                  {"avx", "avx2", "fma", "bmi1", "bmi2", "f16c", "lzcnt", "invariant_tsc"},
                  {"avx512f", "sha_ni", "adx", "rdseed", "hybrid", "rdpid"}},
        Processor{"epyc_kvm_guest",
                  kEpycGuest,
                  {{"L1d", 48 * kKiB, 12, 1}, {"L1i", 32 * kKiB, 8, 1}, {"L2", 1 * kMiB, 16, 1},
                   {"L3", 32 * kMiB, 16, 15}},
                  "leaf 0x8000001d",
                  0, 5, 5, 0, "leaf 0xb",
                  CoreType::Unknown,
                  {"hypervisor", "avx512f", "avx512_vp2intersect", "avx_vnni", "x2apic", "invariant_tsc"},
                  {"hybrid", "amx_tile", "fma4"}}),
    [](const ::testing::TestParamInfo<Processor>& info) { return std::string(info.param.label); });

// Without the extended topology leaf the place comes from leaf 1 and leaf 4:
// the i7-4770's 16 IDs a package and 8 cores give the same shifts.
TEST(Places, LeafOneGivesWhatTheTopologyLeafGives) {
    CpuidLeaves leaves = Leaves(kHaswell);
    leaves[0].eax = 0xA;  // as if the leaves stopped before 0xB
    const console::CpuPlace place = console::DecodePlace(WithApicId(leaves, 3));
    EXPECT_EQ(place.source, "leaf 1");
    EXPECT_EQ(place.smtShift, 1u);
    EXPECT_EQ(place.packageShift, 4u);
    EXPECT_EQ(place.core, 1u);
    EXPECT_EQ(place.thread, 1u);
}

// Without the topology extensions an AMD processor's caches come from its
// legacy leaves: the 7950X's say 32 KiB 8-way L1s, 1 MiB 8-way L2, and the
// package's 64 MiB of L3 with its ways left to leaf 0x8000001D.
TEST(Caches, AmdLegacyLeavesStandInForTheDeterministicOnes) {
    CpuidLeaves leaves = Leaves(kRaphael);
    leaves[0x80000001].ecx &= ~(1u << 22);
    const std::vector<CpuCache> caches = console::DecodeCaches(leaves);
    ASSERT_EQ(caches.size(), 4u);
    const struct {
        const char* name;
        uint64_t size;
        unsigned ways;
    } expected[] = {{"L1d", 32 * kKiB, 8}, {"L1i", 32 * kKiB, 8}, {"L2", 1 * kMiB, 8}, {"L3", 64 * kMiB, 0}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(console::CacheName(caches[i]), expected[i].name);
        EXPECT_EQ(caches[i].size, expected[i].size) << expected[i].name;
        EXPECT_EQ(caches[i].ways, expected[i].ways) << expected[i].name;
        EXPECT_EQ(caches[i].sharedBy, 0u) << expected[i].name;
    }
}

std::vector<console::LogicalCpu> Machine(const std::vector<std::pair<const char*, uint32_t>>& cpus) {
    std::vector<console::LogicalCpu> machine;
    for (size_t i = 0; i < cpus.size(); ++i) {
        console::LogicalCpu c;
        c.cpu = static_cast<int>(i);
        c.read = true;
        const CpuidLeaves leaves = WithApicId(Leaves(cpus[i].first), cpus[i].second);
        c.place = console::DecodePlace(leaves);
        c.caches = console::DecodeCaches(leaves);
        machine.push_back(c);
    }
    return machine;
}

const console::CacheSummary& Level(const console::MachineTopology& t, const char* name) {
    for (const console::CacheSummary& s : t.caches)
        if (console::CacheName(s.kinds.front()) == name) return s;
    throw std::runtime_error(std::string("no ") + name);
}

// The 7950X's 32 CPUs, numbered as Linux numbers them (a core's two threads
// 0 and 16 apart, APIC IDs 2n and 2n+1): lscpu's counts on it.
TEST(Summaries, CountCoresAndCacheInstancesAsLscpuDoes) {
    std::vector<std::pair<const char*, uint32_t>> cpus;
    for (uint32_t i = 0; i < 32; ++i) cpus.push_back({kRaphael, i < 16 ? 2 * i : 2 * (i - 16) + 1});
    const console::MachineTopology t = console::SummarizeTopology(Machine(cpus));
    EXPECT_EQ(t.logical, 32u);
    EXPECT_EQ(t.packages, 1u);
    EXPECT_EQ(t.cores, 16u);
    EXPECT_EQ(t.threadsPerCore, 2u);
    const struct {
        const char* name;
        size_t instances;
        uint64_t total;
    } expected[] = {{"L1d", 16, 512 * kKiB}, {"L1i", 16, 512 * kKiB}, {"L2", 16, 16 * kMiB}, {"L3", 2, 64 * kMiB}};
    for (const auto& e : expected) {
        EXPECT_EQ(Level(t, e.name).instances, e.instances) << e.name;
        EXPECT_EQ(Level(t, e.name).totalSize, e.total) << e.name;
    }
    EXPECT_TRUE(t.coreTypes.empty());
    EXPECT_FALSE(t.systemKnown);
}

// Two of the 245K's performance cores (APIC IDs 0 and 8) and its first two
// clusters of efficiency cores (0x10 to 0x1E, four a cluster): each kind of
// L2 counted with its instances, the kinds named with their CPUs.
TEST(Summaries, AHybridCountsEachKindOfCache) {
    std::vector<std::pair<const char*, uint32_t>> cpus = {{kArrowLakePerformance, 0}, {kArrowLakePerformance, 8}};
    for (uint32_t i = 0; i < 8; ++i) cpus.push_back({kArrowLakeEfficiency, 0x10 + 2 * i});
    const console::MachineTopology t = console::SummarizeTopology(Machine(cpus));
    EXPECT_EQ(t.cores, 10u);
    EXPECT_EQ(t.threadsPerCore, 1u);
    const console::CacheSummary& l2 = Level(t, "L2");
    ASSERT_EQ(l2.kinds.size(), 2u);
    EXPECT_EQ(l2.kinds[0].size, 3 * kMiB);
    EXPECT_EQ(l2.kindInstances[0], 2u);
    EXPECT_EQ(l2.kinds[1].size, 4 * kMiB);
    EXPECT_EQ(l2.kindInstances[1], 2u);
    EXPECT_EQ(l2.totalSize, 14 * kMiB);
    // Each CPU's L2: the P-cores' their own, the E-cores' one per cluster.
    const size_t l2Index = static_cast<size_t>(&l2 - t.caches.data());
    std::vector<long> l2Of;
    for (const std::vector<long>& instances : t.cacheInstanceOf) l2Of.push_back(instances[l2Index]);
    EXPECT_EQ(l2Of, (std::vector<long>{0, 1, 2, 2, 2, 2, 3, 3, 3, 3}));
    EXPECT_EQ(Level(t, "L1d").instances, 10u);
    EXPECT_EQ(Level(t, "L3").instances, 1u);
    ASSERT_EQ(t.coreTypes.size(), 2u);
    EXPECT_EQ(t.coreTypes[0].first, CoreType::Performance);
    EXPECT_EQ(t.coreTypes[0].second, (std::vector<int>{0, 1}));
    EXPECT_EQ(t.coreTypes[1].first, CoreType::Efficiency);
    EXPECT_EQ(t.coreTypes[1].second, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9}));

    bool known = false;
    std::string error;
    EXPECT_EQ(console::CpusNamed("efficiency", Machine(cpus), known, error), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(known);
    EXPECT_EQ(console::CpusNamed("performance", Machine(cpus), known, error), (std::vector<int>{0, 1}));
}

// The system's grouping held against CPUID's: the same grouping under other
// numbers agrees; a CPU the system puts on another CPU's core does not.
TEST(Summaries, SayWhereTheSystemGroupsCpusOtherwise) {
    std::vector<std::pair<const char*, uint32_t>> cpus;
    for (uint32_t i = 0; i < 4; ++i) cpus.push_back({kHaswell, i});  // two cores of two threads
    std::vector<console::LogicalCpu> machine = Machine(cpus);
    for (console::LogicalCpu& c : machine) {
        c.system.package = 7;
        c.system.core = 100 + c.cpu / 2;
    }
    EXPECT_TRUE(console::SummarizeTopology(machine).systemKnown);
    EXPECT_TRUE(console::SummarizeTopology(machine).disagreements.empty());

    machine[1].system.core = 101;  // CPU 1 on the core of CPUs 2 and 3
    const console::MachineTopology t = console::SummarizeTopology(machine);
    ASSERT_FALSE(t.disagreements.empty());
    EXPECT_EQ(t.disagreements.front(), "CPU 0: CPUID puts it on one core with CPUs 0,1, the system with CPUs 0");
}

// The --cpu words: one CPU of each core, the first; a kind of core where the
// processor has one kind only is an error, and a word it does not know is
// left to the list's own parsing.
TEST(CpuWords, NameTheCpusOfTheirKind) {
    std::vector<std::pair<const char*, uint32_t>> cpus;
    for (uint32_t i = 0; i < 8; ++i) cpus.push_back({kHaswell, i});
    const std::vector<console::LogicalCpu> machine = Machine(cpus);
    bool known = false;
    std::string error;
    EXPECT_EQ(console::CpusNamed("one-per-core", machine, known, error), (std::vector<int>{0, 2, 4, 6}));
    EXPECT_TRUE(known);
    EXPECT_TRUE(console::CpusNamed("performance", machine, known, error).empty());
    EXPECT_TRUE(known);
    EXPECT_EQ(error, "this processor has cores of one kind only");
    EXPECT_TRUE(console::CpusNamed("0-3", machine, known, error).empty());
    EXPECT_FALSE(known);
}

// A run on a hybrid names each CPU's kind where it names the CPU: the
// block's line in text and its record in JSON; a CPU of no known kind is
// named as before.
TEST(CpuLabels, NameTheKindOfCoreOnAHybrid) {
    console::SetLanguage(console::LanguageCalled("en"));
    console::SetCoreTypesOfRun(Machine({{kArrowLakePerformance, 0}, {kArrowLakeEfficiency, 0x10}}));
    console::Block block;
    block.command = CommandNamed("takt");
    block.lines = {"**** title ****", "  value"};
    block.values = {0.385};
    block.round = 1;
    block.cpu = 1;
    // In English the value line is the catalog's (the title, no designed one, stays).
    EXPECT_EQ(console::BlockText(block, true),
              "CPU 1 (efficiency):\n**** title ****\n  One tick of the time-stamp counter: 0.3850 ns.\n");
    EXPECT_NE(console::BlockJson(block).find(",\"cpu\":1,\"core_type\":\"efficiency\","), std::string::npos);
    EXPECT_EQ(console::CpuLabel(0), "CPU 0 (performance)");
    EXPECT_EQ(console::CpuLabel(5), "CPU 5");
    block.cpu = 5;
    EXPECT_EQ(console::BlockJson(block).find("core_type"), std::string::npos);
    console::SetCoreTypesOfRun({});
    EXPECT_EQ(console::CpuLabel(0), "CPU 0");
}

// The label before a block and in a careful row is written in the run's
// language, a Russian run's in Cyrillic, the kind of core included.
TEST(CpuLabels, AreInTheLanguageOfTheRun) {
    console::SetLanguage(console::LanguageCalled("ru"));
    console::SetCoreTypesOfRun(Machine({{kArrowLakePerformance, 0}, {kArrowLakeEfficiency, 0x10}}));
    EXPECT_EQ(console::CpuLabel(1), "Процессор 1 (энергоэффективное)");
    // Among the Windows-1251 bytes of --raw the label stays ASCII.
    EXPECT_EQ(console::CpuLabel(1, true), "CPU 1 (efficiency)");
    console::Block block;
    block.command = CommandNamed("takt");
    block.lines = {"**** title ****"};
    block.cpu = 1;
    EXPECT_EQ(console::BlockText(block, true, true), "CPU 1 (efficiency):\n**** title ****\n");
    console::SetCoreTypesOfRun({});
    EXPECT_EQ(console::CpuLabel(3), "Процессор 3");
    console::SetLanguage(console::LanguageCalled("en"));
    EXPECT_EQ(console::CpuLabel(3), "CPU 3");
}

}  // namespace
