#include "features.h"

namespace console {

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
    const uint32_t maxSubleaf7 = CpuidSupported(leaves, 7).eax;
    for (const CpuFeature& f : kCpuFeatures) {
        if (f.leaf == 7 && f.subleaf > maxSubleaf7) continue;
        const CpuidRegisters r = CpuidSupported(leaves, f.leaf, f.subleaf);
        const uint32_t value = f.reg == 'a' ? r.eax : f.reg == 'b' ? r.ebx : f.reg == 'c' ? r.ecx : r.edx;
        if ((value >> f.bit) & 1) names.push_back(f.name);
    }
    return names;
}

}  // namespace console
