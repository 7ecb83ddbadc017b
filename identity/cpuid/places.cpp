#include "places.h"

#include <algorithm>

#include "../../platform/messages.h"

namespace console {

namespace {

uint32_t Low(uint32_t value, unsigned bits) { return bits >= 32 ? value : value & ((1u << bits) - 1); }

}  // namespace

unsigned CeilLog2(uint32_t count) {
    unsigned bits = 0;
    while (bits < 32 && (uint64_t{1} << bits) < count) ++bits;
    return bits;
}

// --- Where a logical CPU sits ----------------------------------------------

const char* CoreTypeName(CoreType type) {
    switch (type) {
        case CoreType::Performance: return N_("performance");
        case CoreType::Efficiency: return N_("efficiency");
        case CoreType::Unknown: break;
    }
    return "";
}

CpuPlace DecodePlace(const CpuidLeaves& leaves) {
    CpuPlace p;
    if (CpuidMaxBasic(leaves) < 1) return p;
    const CpuidRegisters leaf1 = CpuidLeaf(leaves, 1);
    p.known = true;
    p.apicId = leaf1.ebx >> 24;
    // The extended topology leaf: levels from the SMT level up, each with
    // the shift that takes the ID to the next; the last level's shift is
    // the package's. Its EDX is the full x2APIC ID.
    bool levels = false;
    for (uint32_t leaf : {0x1Fu, 0xBu}) {
        if (CpuidMaxBasic(leaves) < leaf || CpuidLeaf(leaves, leaf).ebx == 0) continue;
        for (uint32_t subleaf = 0; subleaf < 16; ++subleaf) {
            const CpuidRegisters r = CpuidLeaf(leaves, leaf, subleaf);
            const uint32_t type = (r.ecx >> 8) & 0xFF;
            if (type == 0) break;
            if (type == 1) p.smtShift = r.eax & 0x1F;
            p.packageShift = r.eax & 0x1F;
        }
        p.apicId = CpuidLeaf(leaves, leaf).edx;
        p.source = leaf == 0x1F ? "leaf 0x1f" : "leaf 0xb";
        levels = true;
        break;
    }
    if (!levels) {
        const CpuidRegisters size = CpuidSupported(leaves, 0x80000008);
        // The package's share of the ID: AMD's ApicIdSize, else enough bits
        // for the cores it counts.
        const unsigned amdPackageShift = (size.ecx >> 12) & 0xF ? (size.ecx >> 12) & 0xF : CeilLog2((size.ecx & 0xFF) + 1);
        if (CpuidTopologyExtensions(leaves) && CpuidMaxExtended(leaves) >= 0x8000001E) {
            const CpuidRegisters amd = CpuidLeaf(leaves, 0x8000001E);
            p.apicId = amd.eax;
            p.smtShift = CeilLog2(((amd.ebx >> 8) & 0xFF) + 1);
            p.packageShift = std::max(amdPackageShift, p.smtShift);
            p.source = "leaf 0x8000001e";
        } else {
            // Leaf 1 alone: the logical CPUs a package has room for, and the
            // cores among them from leaf 4 (Intel) or 0x80000008 (AMD).
            const uint32_t logical = (leaf1.edx >> 28) & 1 ? (leaf1.ebx >> 16) & 0xFF : 1;
            uint32_t cores = 1;
            if (CpuidMaxBasic(leaves) >= 4 && (CpuidLeaf(leaves, 4).eax & 0x1F) != 0)
                cores = (CpuidLeaf(leaves, 4).eax >> 26) + 1;
            else if (const std::string vendor = DecodeCpuid(leaves).vendor;
                     vendor == "AuthenticAMD" || vendor == "HygonGenuine")
                cores = (size.ecx & 0xFF) + 1;
            p.packageShift = CeilLog2(std::max<uint32_t>(logical, 1));
            p.smtShift = CeilLog2(std::max<uint32_t>(logical / std::max<uint32_t>(cores, 1), 1));
            p.smtShift = std::min(p.smtShift, p.packageShift);
            p.source = "leaf 1";
        }
    }
    p.package = p.packageShift >= 32 ? 0 : p.apicId >> p.packageShift;
    p.core = Low(p.apicId, p.packageShift) >> p.smtShift;
    p.thread = Low(p.apicId, p.smtShift);

    // Two kinds of core: Intel's hybrid flag with leaf 0x1A's core type
    // (0x20 an Atom core, 0x40 a Core core); AMD's heterogeneous flag (leaf
    // 0x80000026 EAX bit 30) with the core level's type (EBX 31:28).
    if (((CpuidSupported(leaves, 7).edx >> 15) & 1) && CpuidMaxBasic(leaves) >= 0x1A) {
        const uint32_t type = CpuidLeaf(leaves, 0x1A).eax >> 24;
        p.coreType = type == 0x40 ? CoreType::Performance : type == 0x20 ? CoreType::Efficiency : CoreType::Unknown;
        p.coreTypeSource = "leaf 0x1a";
    } else if (CpuidMaxExtended(leaves) >= 0x80000026) {
        bool heterogeneous = false;
        for (uint32_t subleaf = 0; subleaf < 16; ++subleaf) {
            const CpuidRegisters r = CpuidLeaf(leaves, 0x80000026, subleaf);
            if (((r.ecx >> 8) & 0xFF) == 0) break;
            heterogeneous = heterogeneous || ((r.eax >> 30) & 1);
        }
        const CpuidRegisters core = CpuidLeaf(leaves, 0x80000026);
        if (heterogeneous && ((core.ecx >> 8) & 0xFF) == 1) {
            const uint32_t type = core.ebx >> 28;
            p.coreType = type == 0 ? CoreType::Performance : type == 1 ? CoreType::Efficiency : CoreType::Unknown;
            p.coreTypeSource = "leaf 0x80000026";
        }
    }
    return p;
}

}  // namespace console
