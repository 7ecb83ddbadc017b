#include "identity.h"

#include <cpuid.h>

#include <cstdio>

#include "../../platform/messages.h"

namespace console {

namespace {

CpuidRegisters Leaf(const CpuidLeaves& leaves, uint32_t number) { return CpuidLeaf(leaves, number); }

// Four bytes of text as a register holds them, lowest byte first.
void AppendText(std::string& text, uint32_t value) {
    for (int i = 0; i < 4; ++i) text += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Up to the first zero byte, without the spaces around it (older brand
// strings are right-aligned with leading spaces).
std::string Trimmed(const std::string& text) {
    std::string out = text.substr(0, text.find('\0'));
    size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

}  // namespace

CpuidRegisters CpuidLeaf(const CpuidLeaves& leaves, uint32_t leaf, uint32_t subleaf) {
    auto found = leaves.find(CpuidKey(leaf, subleaf));
    return found == leaves.end() ? CpuidRegisters() : found->second;
}

uint32_t CpuidMaxBasic(const CpuidLeaves& leaves) { return CpuidLeaf(leaves, 0).eax; }

uint32_t CpuidMaxExtended(const CpuidLeaves& leaves) {
    const uint32_t max = CpuidLeaf(leaves, 0x80000000).eax;
    return max >= 0x80000000 && max < 0x80010000 ? max : 0;
}

CpuidRegisters CpuidSupported(const CpuidLeaves& leaves, uint32_t leaf, uint32_t subleaf) {
    const bool has = leaf >= 0x80000000 ? leaf <= CpuidMaxExtended(leaves) : leaf <= CpuidMaxBasic(leaves);
    return has ? CpuidLeaf(leaves, leaf, subleaf) : CpuidRegisters();
}

bool CpuidTopologyExtensions(const CpuidLeaves& leaves) {
    return (CpuidSupported(leaves, 0x80000001).ecx >> 22) & 1;
}

CpuidLeaves ReadCpuid() {
    CpuidLeaves leaves;
    auto read = [&leaves](uint32_t number, uint32_t subleaf = 0) -> CpuidRegisters& {
        CpuidRegisters& r = leaves[CpuidKey(number, subleaf)];
        __cpuid_count(number, subleaf, r.eax, r.ebx, r.ecx, r.edx);
        return r;
    };
    // Sub-leaves that list something (caches, topology levels) up to the
    // first that says there is no more: its low bits of `field` are zero.
    // No processor has 16 caches or topology levels; the bound only guards
    // against a hypervisor that never ends the list.
    auto list = [&read](uint32_t number, uint32_t CpuidRegisters::*field, uint32_t mask) {
        for (uint32_t subleaf = 0; subleaf < 16; ++subleaf)
            if (((read(number, subleaf).*field) & mask) == 0) break;
    };
    const uint32_t maxBasic = read(0).eax;
    for (uint32_t number : {0x1u, 0x6u, 0x15u, 0x16u, 0x1Au})
        if (number <= maxBasic) read(number);
    if (maxBasic >= 4) list(4, &CpuidRegisters::eax, 0x1F);  // cache type 0: no more caches
    if (maxBasic >= 7) {
        const uint32_t last = read(7).eax;  // the last sub-leaf of features
        for (uint32_t subleaf = 1; subleaf <= last && subleaf < 4; ++subleaf) read(7, subleaf);
    }
    if (maxBasic >= 0xD) read(0xD, 1);
    if (maxBasic >= 0x14) read(0x14);
    // The topology levels: level type 0 ends them.
    for (uint32_t number : {0xBu, 0x1Fu})
        if (number <= maxBasic) list(number, &CpuidRegisters::ecx, 0xFF00);
    const uint32_t maxExtended = read(0x80000000).eax;
    for (uint32_t number = 0x80000001; number <= 0x80000008; ++number)
        if (number <= maxExtended) read(number);
    for (uint32_t number : {0x8000001Eu, 0x80000021u})
        if (number <= maxExtended) read(number);
    if (maxExtended >= 0x8000001D) list(0x8000001D, &CpuidRegisters::eax, 0x1F);
    if (maxExtended >= 0x80000026) list(0x80000026, &CpuidRegisters::ecx, 0xFF00);
    // The hypervisor range exists only where leaf 1 says a hypervisor is there.
    if (leaves[1].ecx & (1u << 31)) {
        read(0x40000000);
        // VMware's timing leaf, which KVM and others give too where set up to.
        if (leaves[0x40000000].eax >= 0x40000010 && leaves[0x40000000].eax < 0x40000100) read(0x40000010);
    }
    return leaves;
}

CpuIdentity DecodeCpuid(const CpuidLeaves& leaves) {
    CpuIdentity id;
    const CpuidRegisters basic = Leaf(leaves, 0);
    AppendText(id.vendor, basic.ebx);
    AppendText(id.vendor, basic.edx);
    AppendText(id.vendor, basic.ecx);
    id.vendor = Trimmed(id.vendor);
    const uint32_t maxBasic = basic.eax;

    const CpuidRegisters version = maxBasic >= 1 ? Leaf(leaves, 1) : CpuidRegisters();
    id.signature = version.eax;
    id.stepping = version.eax & 0xF;
    id.modelField = (version.eax >> 4) & 0xF;
    id.familyField = (version.eax >> 8) & 0xF;
    id.extendedModel = (version.eax >> 16) & 0xF;
    id.extendedFamily = (version.eax >> 20) & 0xFF;
    id.family = id.familyField == 0xF ? id.familyField + id.extendedFamily : id.familyField;
    id.model = id.familyField == 0x6 || id.familyField == 0xF
                   ? (id.extendedModel << 4) + id.modelField
                   : id.modelField;

    id.hypervisor = (version.ecx >> 31) & 1;
    if (id.hypervisor) {
        const CpuidRegisters h = Leaf(leaves, 0x40000000);
        AppendText(id.hypervisorSignature, h.ebx);
        AppendText(id.hypervisorSignature, h.ecx);
        AppendText(id.hypervisorSignature, h.edx);
        id.hypervisorSignature = Trimmed(id.hypervisorSignature);
    }

    const uint32_t maxExtended = Leaf(leaves, 0x80000000).eax;
    auto extended = [&](uint32_t number) {
        return maxExtended >= number ? Leaf(leaves, number) : CpuidRegisters();
    };
    id.rdtscp = (extended(0x80000001).edx >> 27) & 1;
    id.invariantCounter = (extended(0x80000007).edx >> 8) & 1;
    if (maxExtended >= 0x80000004) {
        std::string brand;
        for (uint32_t number = 0x80000002; number <= 0x80000004; ++number) {
            const CpuidRegisters r = Leaf(leaves, number);
            for (uint32_t value : {r.eax, r.ebx, r.ecx, r.edx}) AppendText(brand, value);
        }
        id.brand = Trimmed(brand);
    }

    // Leaf 0x15: counter = crystal (ECX, Hz) x EBX / EAX. Without the crystal
    // the ratio alone is no rate; leaf 0x16's base frequency is then the
    // nominal one (fields of 0 are not given).
    const CpuidRegisters counter = maxBasic >= 0x15 ? Leaf(leaves, 0x15) : CpuidRegisters();
    const CpuidRegisters frequency = maxBasic >= 0x16 ? Leaf(leaves, 0x16) : CpuidRegisters();
    char source[96];
    if (counter.eax != 0 && counter.ebx != 0 && counter.ecx != 0) {
        id.nominalMHz = static_cast<double>(counter.ecx) * counter.ebx / counter.eax / 1e6;
        std::snprintf(source, sizeof source, "leaf 0x15: crystal %.3f MHz x %u/%u",
                      counter.ecx / 1e6, counter.ebx, counter.eax);
        id.nominalSource = source;
    } else if ((frequency.eax & 0xFFFF) != 0) {
        id.nominalMHz = frequency.eax & 0xFFFF;
        id.nominalSource = N_("leaf 0x16: base frequency");
    } else if (id.hypervisor && Leaf(leaves, 0x40000000).eax >= 0x40000010 &&
               Leaf(leaves, 0x40000010).eax != 0) {
        // A guest's counter runs at the rate its hypervisor says, in kHz.
        id.nominalMHz = Leaf(leaves, 0x40000010).eax / 1000.0;
        id.nominalSource = N_("hypervisor leaf 0x40000010");
    }
    return id;
}

}  // namespace console
