// The instruction's way from text to loops: the parser and Zydis's encoder
// against known encodings (read back through Zydis's decoder and formatter),
// the chain each kind of instruction is timed in, the refusals, and the
// faults a probe turns into answers.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "instruction.h"
#include "loops.h"
#include "measure.h"

using namespace timing;

namespace {

std::string Hex(const Instruction& in) {
    std::string out;
    char two[4];
    for (size_t i = 0; i < in.length; ++i) {
        std::snprintf(two, sizeof two, i ? " %02x" : "%02x", in.bytes[i]);
        out += two;
    }
    return out;
}

// Text, the bytes the manuals' encoding gives, and Zydis's own Intel text
// of those bytes.
TEST(TimingInstruction, TextIsEncodedAsTheManualsDo) {
    struct Case {
        const char* text;
        const char* bytes;
        const char* decoded;
    } cases[] = {
        {"imul rax, rbx", "48 0f af c3", "imul rax, rbx"},
        {"POPCNT RAX, RBX", "f3 48 0f b8 c3", "popcnt rax, rbx"},
        {"mov rax, [rsp]", "48 8b 04 24", "mov rax, [rsp]"},
        {"mov eax, dword ptr [rbx+rcx*4-8]", "8b 44 8b f8", "mov eax, [rbx+rcx*4-0x08]"},
        {"lea rax, [rbx+rcx*2+8]", "48 8d 44 4b 08", "lea rax, [rbx+rcx*2+0x08]"},
        {"lea rax, [2*rcx+rbx+8]", "48 8d 44 4b 08", "lea rax, [rbx+rcx*2+0x08]"},
        {"add dword ptr [rbx], 1", "83 03 01", "add dword ptr [rbx], 0x01"},
        {"add rax, 0x10", "48 83 c0 10", "add rax, 0x10"},
        {"add rax, 10h", "48 83 c0 10", "add rax, 0x10"},
        {"div ecx", "f7 f1", "div ecx"},
        {"vaddps ymm0, ymm1, ymm2", "c5 f4 58 c2", "vaddps ymm0, ymm1, ymm2"},
        {"vaddps zmm0, zmm1, zmm2", "62 f1 74 48 58 c2", "vaddps zmm0, zmm1, zmm2"},
        {"vaddps zmm0 {k0}, zmm1, zmm2", "62 f1 74 48 58 c2", "vaddps zmm0, zmm1, zmm2"},
        {"vaddps zmm0 {k1}{z}, zmm1, zmm2", "62 f1 74 c9 58 c2", "vaddps zmm0 {k1} {z}, zmm1, zmm2"},
        {"movaps xmm0, xmmword ptr [rax+16]", "0f 28 40 10", "movaps xmm0, [rax+0x10]"},
        {"shl rax, cl", "48 d3 e0", "shl rax, cl"},
    };
    for (const Case& c : cases) {
        const Instruction in = ReadInstruction(c.text, false);
        ASSERT_EQ(in.refusal, Refusal::None) << c.text << ": " << RefusalText(in);
        EXPECT_EQ(Hex(in), c.bytes) << c.text;
        EXPECT_EQ(Disassemble(in.bytes, in.length), c.decoded) << c.text;
    }
}

// The roles the decoder gives: DIV's hidden EDX:EAX, read and written.
TEST(TimingInstruction, HiddenOperandsAreRead) {
    const Instruction in = ReadInstruction("div ecx", false);
    bool rax = false, rdx = false;
    for (const Access& a : in.accesses) {
        if (a.reg == ZYDIS_REGISTER_RAX) rax = a.hidden && a.read && a.written;
        if (a.reg == ZYDIS_REGISTER_RDX) rdx = a.hidden && a.read && a.written;
    }
    EXPECT_TRUE(rax);
    EXPECT_TRUE(rdx);
    EXPECT_NE(in.flagsWritten, 0u);
}

TEST(TimingInstruction, ChainFollowsTheRoles) {
    struct Case {
        const char* text;
        ChainKind chain;
        const char* body;  // the chained copy, as Zydis writes it
    } cases[] = {
        {"imul rax, rbx", ChainKind::Typed, "imul rax, rbx"},
        {"div ecx", ChainKind::Typed, "div ecx"},
        {"add dword ptr [rbx], 1", ChainKind::Typed, "add dword ptr [rbx], 0x01"},
        {"popcnt rax, rbx", ChainKind::Source, "popcnt rax, rax"},
        {"movzx eax, bl", ChainKind::Source, "movzx eax, al"},
        {"vaddps ymm0, ymm1, ymm2", ChainKind::Source, "vaddps ymm0, ymm0, ymm2"},
        {"lea rax, [rbx+rcx*2+8]", ChainKind::Address, "lea rax, [rax+rcx*2+0x08]"},
        {"mov rax, [rsp]", ChainKind::Cell, "mov rax, [rax]"},
        {"mov rax, [rbx+16]", ChainKind::Cell, "mov rax, [rax+0x10]"},
        {"cmp rax, rbx", ChainKind::FlagsHelper, "cmp rax, rbx"},
        {"mov [rbx], rax", ChainKind::None, ""},
    };
    for (const Case& c : cases) {
        const InstructionTiming t = Prepare(c.text, {}, false);
        ASSERT_TRUE(t.refusal.empty()) << c.text << ": " << t.refusal;
        EXPECT_EQ(t.plan.chain, c.chain) << c.text << ": " << ChainKindName(t.plan.chain);
        EXPECT_EQ(t.plan.latency.first, c.body) << c.text;
        EXPECT_EQ(t.plan.throughput.perUnit, 12u) << c.text;
    }
    // Registers that cannot be renamed are set again before each copy, flags
    // read and written are written anew; nothing where every destination is
    // renamed.
    EXPECT_EQ(Prepare("div ecx", {}, false).plan.breakers, (std::vector<std::string>{"mov eax, 0x07", "mov edx, 0x00"}));
    const std::vector<std::string> adc = Prepare("adc rax, rbx", {}, false).plan.breakers;
    ASSERT_EQ(adc.size(), 1u);
    EXPECT_EQ(adc[0].rfind("xor ", 0), 0u) << adc[0];
    EXPECT_TRUE(Prepare("imul rax, rbx", {}, false).plan.breakers.empty());
    // The renamed copies write twelve registers, none of them the sources.
    const InstructionTiming imul = Prepare("imul rax, rbx", {}, false);
    EXPECT_EQ(imul.plan.values.count(ZYDIS_REGISTER_RBX), 1u);
    // The flags' helper is what the chain adds, and is timed alone.
    EXPECT_EQ(Prepare("cmp rax, rbx", {}, false).plan.helper.first, "adc rax, 0x00");
}

// The cell a load's chain goes through holds its own address; the value a
// register is set to is the one it starts with.
TEST(TimingInstruction, ValuesAreTheLoopsOwn) {
    const InstructionTiming load = Prepare("mov rax, [rbx+16]", {}, false);
    const uint64_t cell = reinterpret_cast<uint64_t>(load.data.get()) + kDataOffset;
    EXPECT_EQ(load.plan.values.at(ZYDIS_REGISTER_RAX), cell);
    uint64_t held = 0;
    std::memcpy(&held, &load.plan.data[kDataOffset + 16], 8);
    EXPECT_EQ(held, cell);

    const InstructionTiming div = Prepare("div ecx", {{ZYDIS_REGISTER_RCX, 3}}, false);
    EXPECT_EQ(div.plan.values.at(ZYDIS_REGISTER_RCX), 3u);
    EXPECT_EQ(div.plan.values.at(ZYDIS_REGISTER_RDX), 0u);
    EXPECT_EQ(ValuesText(div), "rcx=3, rax=7, rdx=0");

    // Vector registers start as 1.0 of their element type.
    const InstructionTiming pd = Prepare("addpd xmm0, xmm1", {}, false);
    double first = 0;
    std::memcpy(&first, pd.plan.vectorFill.at(ZYDIS_REGISTER_ZMM1).data(), 8);
    EXPECT_EQ(first, 1.0);
    const InstructionTiming ps = Prepare("addps xmm0, xmm1", {}, false);
    float single = 0;
    std::memcpy(&single, ps.plan.vectorFill.at(ZYDIS_REGISTER_ZMM1).data() + 4, 4);
    EXPECT_EQ(single, 1.0f);
}

TEST(TimingInstruction, RefusalsNameTheirReason) {
    struct Case {
        const char* text;
        Refusal refusal;
    } cases[] = {
        {"frobnicate rax", Refusal::UnknownMnemonic},
        {"add rax, xmm0", Refusal::NoEncoding},
        {"mov rax, [rbx", Refusal::Syntax},
        {"", Refusal::Syntax},
        {"hlt", Refusal::Privileged},
        {"rdmsr", Refusal::Privileged},
        {"jmp rax", Refusal::ControlFlow},
        {"call rax", Refusal::ControlFlow},
        {"ret", Refusal::ControlFlow},
        {"syscall", Refusal::SystemState},
        {"cpuid", Refusal::SystemState},
        {"push rax", Refusal::StackPointer},
        {"pop rbx", Refusal::StackPointer},
        {"add rsp, 8", Refusal::StackPointer},
        {"fadd st0, st1", Refusal::X87},
        {"mov rax, [rip+8]", Refusal::Unsupported},
    };
    for (const Case& c : cases) {
        const Instruction in = ReadInstruction(c.text, false);
        EXPECT_EQ(in.refusal, c.refusal) << "'" << c.text << "': " << RefusalText(in);
        EXPECT_EQ(RefusalText(in).find('\n'), std::string::npos);
    }
}

// The feature a set needs, by name; one this table does not know is never
// taken to be there.
TEST(TimingInstruction, FeaturesByCpuid) {
    EXPECT_EQ(FeatureOf("AVX2"), "AVX2");
    EXPECT_EQ(FeatureOf("SSE4"), "SSE4.1");
    EXPECT_EQ(FeatureOf("AVX512F_512"), "AVX512F");
    EXPECT_EQ(FeatureOf("AVX512F_256"), "AVX512F+AVX512VL");
    EXPECT_EQ(FeatureOf("AVX512BW_512"), "AVX512F+AVX512BW");
    EXPECT_EQ(FeatureOf("I86"), "");
    EXPECT_TRUE(CpuHas("SSE2"));  // every x86-64 processor
    EXPECT_FALSE(CpuHas("SSE2+NOSUCH"));
    // Where this processor lacks a set, the instruction is refused by name.
    if (!CpuHas("AVX512F")) {
        const Instruction in = ReadInstruction("vaddps zmm0, zmm1, zmm2");
        EXPECT_EQ(in.refusal, Refusal::MissingFeature);
        EXPECT_NE(RefusalText(in).find("AVX512F"), std::string::npos);
    }
}

// An instruction of a set this processor lacks is refused by the set's
// name, one it has is not: whichever way each falls here.
TEST(TimingInstruction, MissingFeaturesAreRefusedByName) {
    for (const char* text : {"vpcmov xmm0, xmm1, xmm2, xmm3", "vfmaddps xmm0, xmm1, xmm2, xmm3", "blcfill rax, rbx",
                             "vaddps zmm0, zmm1, zmm2", "vpdpbusd ymm0, ymm1, ymm2", "sha1msg1 xmm0, xmm1",
                             "vaddph zmm0, zmm1, zmm2", "andn rax, rbx, rcx"}) {
        const Instruction in = ReadInstruction(text, true);
        const Instruction anyway = ReadInstruction(text, false);
        ASSERT_EQ(anyway.refusal, Refusal::None) << text << ": " << RefusalText(anyway);
        const std::string feature = FeatureOf(anyway.isaSet);
        ASSERT_FALSE(feature.empty()) << text << " (" << anyway.isaSet << ")";
        if (CpuHas(feature)) {
            EXPECT_EQ(in.refusal, Refusal::None) << text;
        } else {
            EXPECT_EQ(in.refusal, Refusal::MissingFeature) << text;
            EXPECT_NE(RefusalText(in).find(feature), std::string::npos) << RefusalText(in);
        }
    }
}

// The guard's handlers are there only around the call: the program's own
// handling of the signals is as it was after it, faulted or not. (Signals
// are the POSIX guard's; the Windows one is a vectored handler.)
#if !defined(_WIN32)
TEST(TimingInstruction, GuardLeavesTheSignalsAsTheyWere) {
    struct sigaction before = {}, after = {};
    sigaction(SIGILL, nullptr, &before);
    InstructionTiming t = Prepare("ud2", {}, false);
    EXPECT_FALSE(Probe(t));
    InstructionTiming fine = Prepare("add rax, rbx", {}, false);
    EXPECT_TRUE(Probe(fine));
    sigaction(SIGILL, nullptr, &after);
    EXPECT_EQ(before.sa_handler, after.sa_handler);
    EXPECT_EQ(before.sa_flags & SA_SIGINFO, after.sa_flags & SA_SIGINFO);
}
#endif

// A probe turns the fault into its name, and the program goes on.
TEST(TimingInstruction, ProbeCatchesFaults) {
    struct Case {
        const char* text;
        RegisterValues set;
        const char* fault;
    } cases[] = {
        {"ud2", {}, "illegal instruction"},
        {"movaps xmm0, [rax+1]", {}, "general protection"},
        {"div ecx", {{ZYDIS_REGISTER_RCX, 0}}, "division error"},
        {"mov rax, [rbx]", {{ZYDIS_REGISTER_RBX, 0x10}}, "access violation"},
    };
    for (const Case& c : cases) {
        InstructionTiming t = Prepare(c.text, c.set, false);
        ASSERT_TRUE(t.refusal.empty()) << c.text << ": " << t.refusal;
        EXPECT_FALSE(Probe(t)) << c.text;
        EXPECT_EQ(t.fault, c.fault) << c.text;
    }
    InstructionTiming fine = Prepare("popcnt rax, rbx", {}, false);
    EXPECT_TRUE(Probe(fine)) << fine.fault;
}

}  // namespace
