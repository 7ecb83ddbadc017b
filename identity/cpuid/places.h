// Where a logical CPU sits (package, core, SMT thread) and, on processors
// with two kinds of core, which kind it is, as CPUID tells the CPU that
// reads it. Pure, as identity.h is: the leaves come in as numbers, one
// CPU's at a time.
#pragma once

#include <cstdint>
#include <string>

#include "identity.h"

namespace console {

enum class CoreType { Unknown, Performance, Efficiency };
// "performance", "efficiency"; "" for Unknown. A message to translate.
const char* CoreTypeName(CoreType type);

struct CpuPlace {
    bool known = false;       // false where CPUID gives no APIC ID
    uint32_t apicId = 0;      // the x2APIC ID where the topology leaf gives it, else the initial APIC ID
    unsigned smtShift = 0;    // bits of the ID below the core
    unsigned packageShift = 0;  // bits of the ID below the package
    unsigned package = 0, core = 0, thread = 0;  // the core within its package
    std::string source;       // the leaf the shifts come from
    CoreType coreType = CoreType::Unknown;  // only where the processor has two kinds
    std::string coreTypeSource;
};

// The place of the CPU whose leaves these are: the extended topology leaf
// (0x1F, else 0xB), else AMD's 0x8000001E with 0x80000008, else leaf 1 with
// leaf 4 or 0x80000008. Its core type from Intel's hybrid leaf 0x1A or AMD's
// heterogeneous topology leaf 0x80000026.
CpuPlace DecodePlace(const CpuidLeaves& leaves);

// The bits an APIC ID needs to number `count` things: the shift of the next
// level up.
unsigned CeilLog2(uint32_t count);

}  // namespace console
