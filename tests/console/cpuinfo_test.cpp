// CPUID decoding from fixed register values: leaves of real processors as
// their vendors document them (signatures, vendor and brand strings, the
// counter leaves), and the leaves this machine's VM gives.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "../../identity/cpuid/identity.h"
#include "../../platform/kernel_calibration.h"

namespace {

using console::CpuidLeaves;

// Leaf 0's vendor registers, in EBX EDX ECX order of the text.
constexpr uint32_t kIntel[3] = {0x756E6547, 0x49656E69, 0x6C65746E};  // "Genu" "ineI" "ntel"
constexpr uint32_t kAmd[3] = {0x68747541, 0x69746E65, 0x444D4163};    // "Auth" "enti" "cAMD"

CpuidLeaves Vendor(uint32_t maxBasic, const uint32_t (&text)[3], uint32_t maxExtended) {
    CpuidLeaves leaves;
    leaves[0] = {maxBasic, text[0], text[2], text[1]};
    leaves[0x80000000] = {maxExtended, 0, 0, 0};
    return leaves;
}

struct Processor {
    const char* label;
    CpuidLeaves leaves;
    const char* vendor;
    const char* brand;
    unsigned family, model, stepping;
    const char* hypervisor;  // null: none
    bool invariantCounter, rdtscp;
    double nominalMHz;  // 0: not given
};

void PrintTo(const Processor& p, std::ostream* os) { *os << p.label; }

// EPYC 7003 (family 19h model 01h, B1) under KVM, as this machine reads it:
// the VM's brand string is short and zero-padded.
Processor EpycUnderKvm() {
    CpuidLeaves l = Vendor(0x10, kAmd, 0x80000022);
    l[1] = {0x00A00F11, 0x0C100800, 0xFFFA3203, 0x178BFBFD};
    l[0x40000000] = {0x40000001, 0x4B4D564B, 0x564B4D56, 0x0000004D};  // "KVMKVMKVM\0\0\0"
    l[0x80000001] = {0x00A00F11, 0x40000000, 0x004003F3, 0x2FD3FBFD};
    l[0x80000002] = {0x20444D41, 0x43595045, 0, 0};
    l[0x80000007] = {0, 0, 0, 0x00000100};
    return {"epyc_7003_kvm", l, "AuthenticAMD", "AMD EPYC", 0x19, 0x01, 1, "KVMKVMKVM", true, true, 0};
}

// Core i7-8700K (06_9EH, stepping 10): leaf 0x15 enumerates no crystal
// (ECX 0; its ratio alone is no rate), so leaf 0x16's base frequency counts.
// The same guest where the hypervisor gives its timing leaf: the counter's
// rate in kHz.
Processor EpycUnderKvmWithTimingLeaf() {
    Processor p = EpycUnderKvm();
    p.label = "epyc_7003_kvm_timing_leaf";
    p.leaves[0x40000000].eax = 0x40000010;
    p.leaves[0x40000010] = {2596118, 1000000, 0, 0};
    p.nominalMHz = 2596.118;
    return p;
}

Processor CoffeeLake() {
    CpuidLeaves l = Vendor(0x16, kIntel, 0x80000008);
    l[1] = {0x000906EA, 0x00100800, 0x7FFAFBBF, 0xBFEBFBFF};
    l[0x15] = {2, 0x134, 0, 0};
    l[0x16] = {3700, 4700, 100, 0};
    l[0x80000001] = {0, 0, 0x00000121, 0x2C100800};
    l[0x80000002] = {0x65746E49, 0x2952286C, 0x726F4320, 0x4D542865};
    l[0x80000003] = {0x37692029, 0x3037382D, 0x43204B30, 0x40205550};
    l[0x80000004] = {0x372E3320, 0x7A484730, 0x00000000, 0x00000000};
    l[0x80000007] = {0, 0, 0, 0x00000100};
    return {"core_i7_8700k", l, "GenuineIntel", "Intel(R) Core(TM) i7-8700K CPU @ 3.70GHz", 6, 0x9E,
            10, nullptr, true, true, 3700};
}

// A 12th-generation desktop core (06_97H, stepping 2): leaf 0x15 with its
// 38.4 MHz crystal, 38.4 x 166 / 2 = 3187.2 MHz; leaf 0x16's rounder base
// frequency must not win over it.
Processor AlderLake() {
    CpuidLeaves l = Vendor(0x20, kIntel, 0x80000008);
    l[1] = {0x00090672, 0x00800800, 0x7FFAFBFF, 0xBFEBFBFF};
    l[0x15] = {2, 166, 38400000, 0};
    l[0x16] = {3200, 5200, 100, 0};
    l[0x80000001] = {0, 0, 0x00000121, 0x2C100800};
    l[0x80000007] = {0, 0, 0, 0x00000100};
    return {"alder_lake_s", l, "GenuineIntel", "", 6, 0x97, 2, nullptr, true, true, 3187.2};
}

// Pentium 4 (0F_04H, stepping 1): family 0xF with extended family 0, a
// right-aligned brand string, no RDTSCP, no invariant counter. Basic leaves
// stop at 5: what sits above that in the table (as a processor answers for
// a leaf beyond its range) must not be read as a counter leaf.
Processor Pentium4() {
    CpuidLeaves l = Vendor(0x5, kIntel, 0x80000008);
    l[1] = {0x00000F41, 0x00010800, 0x0000649D, 0xBFEBFBFF};
    l[0x16] = {0x00000F41, 0x00010800, 0x0000649D, 0xBFEBFBFF};
    l[0x80000002] = {0x20202020, 0x20202020, 0x20202020, 0x6E492020};
    l[0x80000003] = {0x286C6574, 0x50202952, 0x69746E65, 0x52286D75};
    l[0x80000004] = {0x20342029, 0x20555043, 0x30302E33, 0x007A4847};
    return {"pentium_4", l, "GenuineIntel", "Intel(R) Pentium(R) 4 CPU 3.00GHz", 0xF, 0x4, 1,
            nullptr, false, false, 0};
}

// Phenom II X4 940 (family 10h, model 4, stepping 2; signature 00100F42):
// the extended family adds to 0xF; AMD's counter is invariant from 10h on.
Processor PhenomII() {
    CpuidLeaves l = Vendor(0x5, kAmd, 0x8000001B);
    l[1] = {0x00100F42, 0x00040800, 0x00802009, 0x178BFBFF};
    l[0x80000001] = {0x00100F42, 0x10001B3B, 0x000037FF, 0xEFD3FBFF};
    l[0x80000002] = {0x20444D41, 0x6E656850, 0x74286D6F, 0x4920296D};
    l[0x80000003] = {0x34582049, 0x30343920, 0x6F725020, 0x73736563};
    l[0x80000004] = {0x0000726F, 0x00000000, 0x00000000, 0x00000000};
    l[0x80000007] = {0, 0, 0, 0x000001F9};
    return {"phenom_ii_x4_940", l, "AuthenticAMD", "AMD Phenom(tm) II X4 940 Processor", 0x10, 0x4,
            2, nullptr, true, true, 0};
}

class Decode : public ::testing::TestWithParam<Processor> {};

TEST_P(Decode, IdentityAndCounter) {
    const Processor& p = GetParam();
    console::CpuIdentity id = console::DecodeCpuid(p.leaves);
    EXPECT_EQ(id.vendor, p.vendor);
    EXPECT_EQ(id.brand, p.brand);
    EXPECT_EQ(id.family, p.family);
    EXPECT_EQ(id.model, p.model);
    EXPECT_EQ(id.stepping, p.stepping);
    EXPECT_EQ(id.hypervisor, p.hypervisor != nullptr);
    EXPECT_EQ(id.hypervisorSignature, p.hypervisor ? p.hypervisor : "");
    EXPECT_EQ(id.invariantCounter, p.invariantCounter);
    EXPECT_EQ(id.rdtscp, p.rdtscp);
    EXPECT_NEAR(id.nominalMHz, p.nominalMHz, 1e-9);
    EXPECT_EQ(id.nominalSource.empty(), p.nominalMHz == 0) << id.nominalSource;
}

INSTANTIATE_TEST_SUITE_P(Processors, Decode,
                         ::testing::Values(EpycUnderKvm(), EpycUnderKvmWithTimingLeaf(), CoffeeLake(), AlderLake(), Pentium4(),
                                           PhenomII()),
                         [](const ::testing::TestParamInfo<Processor>& info) {
                             return std::string(info.param.label);
                         });

TEST(Decode, SignatureFieldsAsTheyAre) {
    console::CpuIdentity id = console::DecodeCpuid(EpycUnderKvm().leaves);
    EXPECT_EQ(id.signature, 0x00A00F11u);
    EXPECT_EQ(id.familyField, 0xFu);
    EXPECT_EQ(id.extendedFamily, 0xAu);
    EXPECT_EQ(id.modelField, 0x1u);
    EXPECT_EQ(id.extendedModel, 0x0u);
    EXPECT_EQ(console::DecodeCpuid(AlderLake().leaves).nominalSource,
              "leaf 0x15: crystal 38.400 MHz x 166/2");
}

TEST(KernelCalibration, TheDetectedLineOrNothing) {
    EXPECT_EQ(console::KernelCalibrationMHz("[    0.000000] tsc: Fast TSC calibration failed\n"
                                            "[    0.000034] tsc: Detected 2445.404 MHz processor\n"),
              2445.404);
    EXPECT_EQ(console::KernelCalibrationMHz("6,120,34,-;tsc: Detected 3187.200 MHz processor\n"),
              3187.2);
    EXPECT_EQ(console::KernelCalibrationMHz("Dec 22 01:00:00 host kernel: tsc: Detected 3609.600 MHz processor\n"),
              3609.6);
    EXPECT_EQ(console::KernelCalibrationMHz("tsc: Detected garbage\ntsc: Detected 2000.000 MHz TSC\n"), 2000);
    EXPECT_EQ(console::KernelCalibrationMHz("tsc: Detected  MHz\ntsc: Refined TSC clocksource"), 0);
    EXPECT_EQ(console::KernelCalibrationMHz("tsc: Refined TSC clocksource calibration: 2445.405 MHz\n"), 0);
    EXPECT_EQ(console::KernelCalibrationMHz(""), 0);
}

}  // namespace
