// Which processor this is and what its time-stamp counter promises, decoded
// from CPUID register values. Pure: the leaves come in as numbers, so the
// decoding is checked against known processors without running on them.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace console {

struct CpuidRegisters {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

// The leaves read, by number and sub-leaf: leaves[n] is leaf n's sub-leaf 0,
// leaves[CpuidKey(n, s)] its sub-leaf s. A leaf that is missing reads as
// zeros, as a leaf the processor does not support does.
using CpuidLeaves = std::map<uint64_t, CpuidRegisters>;
constexpr uint64_t CpuidKey(uint32_t leaf, uint32_t subleaf) {
    return static_cast<uint64_t>(subleaf) << 32 | leaf;
}
CpuidRegisters CpuidLeaf(const CpuidLeaves& leaves, uint32_t leaf, uint32_t subleaf = 0);

// The highest basic leaf (leaf 0 EAX) and the highest extended one (leaf
// 0x80000000 EAX, 0 where that is no extended leaf's number).
uint32_t CpuidMaxBasic(const CpuidLeaves& leaves);
uint32_t CpuidMaxExtended(const CpuidLeaves& leaves);
// The leaf where the processor has it, zeros where it does not.
CpuidRegisters CpuidSupported(const CpuidLeaves& leaves, uint32_t leaf, uint32_t subleaf = 0);
// AMD's topology extensions (leaf 0x80000001 ECX bit 22): leaves 0x8000001D
// and 0x8000001E are valid.
bool CpuidTopologyExtensions(const CpuidLeaves& leaves);

// The leaves the decoders look at (this file's, caches.h's,
// features.h's and places.h's), read
// from the processor this runs on, that is from the CPU the calling thread
// is on.
CpuidLeaves ReadCpuid();

struct CpuIdentity {
    std::string vendor;  // "GenuineIntel", "AuthenticAMD", ...
    std::string brand;   // leaves 0x80000002-4, spaces and padding trimmed; empty without them
    uint32_t signature = 0;  // leaf 1 EAX as it is
    // The fields of the signature, and the family and model they make:
    // the extended family adds in when the family field is 0xF, the
    // extended model goes above the model field when the family is 6 or 0xF.
    unsigned familyField = 0, extendedFamily = 0, modelField = 0, extendedModel = 0;
    unsigned family = 0, model = 0, stepping = 0;
    bool hypervisor = false;          // leaf 1 ECX bit 31
    std::string hypervisorSignature;  // leaf 0x40000000 EBX ECX EDX, padding trimmed
    bool invariantCounter = false;    // leaf 0x80000007 EDX bit 8
    bool rdtscp = false;              // leaf 0x80000001 EDX bit 27
    // The counter's nominal rate, 0 when CPUID does not give it, and how it
    // was found (empty with none).
    double nominalMHz = 0;
    std::string nominalSource;
};

CpuIdentity DecodeCpuid(const CpuidLeaves& leaves);

}  // namespace console
