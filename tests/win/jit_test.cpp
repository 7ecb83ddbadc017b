// Code built at run time, end to end: instructions encoded by Zydis, written
// into code memory, made executable and run by RunGuarded. What returns gives
// its result; what faults gives the fault's name, and the program goes on,
// again and again, with the caller's registers as they were.
#include <Zydis/Zydis.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "jit.h"

namespace {

// The register the code's one argument comes in.
#ifdef _WIN32
constexpr ZydisRegister kArgument = ZYDIS_REGISTER_RCX;
#else
constexpr ZydisRegister kArgument = ZYDIS_REGISTER_RDI;
#endif

// One operand of an encoder request.
struct Operand {
    ZydisEncoderOperand value{};
};
Operand Reg(ZydisRegister reg) {
    Operand o;
    o.value.type = ZYDIS_OPERAND_TYPE_REGISTER;
    o.value.reg.value = reg;
    return o;
}
Operand Mem(ZydisRegister base, int64_t displacement, uint16_t size) {
    Operand o;
    o.value.type = ZYDIS_OPERAND_TYPE_MEMORY;
    o.value.mem.base = base;
    o.value.mem.displacement = displacement;
    o.value.mem.size = size;
    return o;
}
Operand Imm(int64_t value) {
    Operand o;
    o.value.type = ZYDIS_OPERAND_TYPE_IMMEDIATE;
    o.value.imm.s = value;
    return o;
}

// Machine code, one encoded instruction after another.
class Code {
public:
    Code& operator()(ZydisMnemonic mnemonic, std::vector<Operand> operands = {}) {
        ZydisEncoderRequest request;
        std::memset(&request, 0, sizeof request);
        request.machine_mode = ZYDIS_MACHINE_MODE_LONG_64;
        request.mnemonic = mnemonic;
        request.operand_count = static_cast<ZyanU8>(operands.size());
        for (size_t i = 0; i < operands.size(); ++i) request.operands[i] = operands[i].value;
        ZyanU8 buffer[ZYDIS_MAX_INSTRUCTION_LENGTH];
        ZyanUSize length = sizeof buffer;
        if (!ZYAN_SUCCESS(ZydisEncoderEncodeInstruction(&request, buffer, &length)))
            throw std::runtime_error("Zydis encodes no " + std::string(ZydisMnemonicGetString(mnemonic)) +
                                     " with these operands");
        bytes_.insert(bytes_.end(), buffer, buffer + length);
        return *this;
    }
    Code& operator()(const Code& more) {
        bytes_.insert(bytes_.end(), more.bytes_.begin(), more.bytes_.end());
        return *this;
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// The code in memory of its own, executable, for as long as it lives.
class Function {
public:
    explicit Function(const Code& code) {
        const auto& bytes = code.bytes();
        if (!platform::AllocateCode(bytes.size(), memory_)) throw std::runtime_error("AllocateCode failed");
        std::memcpy(memory_.base, bytes.data(), bytes.size());
        if (!platform::MakeExecutable(memory_)) throw std::runtime_error("MakeExecutable failed");
    }
    ~Function() { platform::FreeCode(memory_); }
    Function(const Function&) = delete;
    Function& operator=(const Function&) = delete;

    using Entry = void (*)(void*);
    Entry entry() const { return reinterpret_cast<Entry>(memory_.base); }
    void* base() const { return memory_.base; }

private:
    platform::CodeMemory memory_;
};

struct Sum {
    uint64_t a, b, result;
};

// a + b into result, through ADD RAX, RBX (RBX is the caller's: kept on the
// stack around it).
Code AddCode() {
    Code code;
    code(ZYDIS_MNEMONIC_PUSH, {Reg(ZYDIS_REGISTER_RBX)})
        (ZYDIS_MNEMONIC_MOV, {Reg(ZYDIS_REGISTER_RAX), Mem(kArgument, 0, 8)})
        (ZYDIS_MNEMONIC_MOV, {Reg(ZYDIS_REGISTER_RBX), Mem(kArgument, 8, 8)})
        (ZYDIS_MNEMONIC_ADD, {Reg(ZYDIS_REGISTER_RAX), Reg(ZYDIS_REGISTER_RBX)})
        (ZYDIS_MNEMONIC_MOV, {Mem(kArgument, 16, 8), Reg(ZYDIS_REGISTER_RAX)})
        (ZYDIS_MNEMONIC_POP, {Reg(ZYDIS_REGISTER_RBX)})
        (ZYDIS_MNEMONIC_RET);
    return code;
}

TEST(Jit, AddReturnsItsSum) {
    Function add(AddCode());
    Sum sum{0x40, 0xFFFFFFFF00000002u, 0};
    std::string fault;
    EXPECT_TRUE(platform::RunGuarded(add.entry(), &sum, fault));
    EXPECT_EQ(sum.result, 0xFFFFFFFF00000042u);
}

// Code that first spoils every register a caller keeps (the non-volatile
// ones of both calling conventions, and the stack pointer), then goes on as
// `rest`: after a fault in it, only a recovery that restored them all leaves
// the caller working.
Code Spoiling(const Code& rest) {
    Code code;
    for (ZydisRegister reg : {ZYDIS_REGISTER_RBX, ZYDIS_REGISTER_RBP, ZYDIS_REGISTER_RSI, ZYDIS_REGISTER_RDI,
                              ZYDIS_REGISTER_R12, ZYDIS_REGISTER_R13, ZYDIS_REGISTER_R14, ZYDIS_REGISTER_R15}) {
        if (reg != kArgument) code(ZYDIS_MNEMONIC_MOV, {Reg(reg), Imm(0x5A5A5A5A)});
    }
    for (int i = 6; i <= 15; ++i) {
        const auto xmm = static_cast<ZydisRegister>(ZYDIS_REGISTER_XMM0 + i);
        code(ZYDIS_MNEMONIC_PCMPEQD, {Reg(xmm), Reg(xmm)});
    }
    code(ZYDIS_MNEMONIC_SUB, {Reg(ZYDIS_REGISTER_RSP), Imm(0x118)});
    return code(rest);
}

// EFLAGS' alignment check (AC) and direction (DF) bits, as this code sees
// them: code run guarded may set them, and the caller's code expects both
// clear (a misaligned access of its own would trap, a string copy run
// backwards).
constexpr uint64_t kAlignmentCheck = 0x40000, kDirection = 0x400;
uint64_t Flags() {
    uint64_t flags;
    asm volatile("pushfq\n\tpopq %0" : "=r"(flags));
    return flags;
}

// Sets AC and DF, then goes on as `rest`.
Code SettingFlags(const Code& rest) {
    Code code;
    code(ZYDIS_MNEMONIC_PUSHFQ)
        (ZYDIS_MNEMONIC_OR, {Mem(ZYDIS_REGISTER_RSP, 0, 8), Imm(kAlignmentCheck)})
        (ZYDIS_MNEMONIC_POPFQ)
        (ZYDIS_MNEMONIC_STD);
    return code(rest);
}

struct Operands {
    uint32_t divisor;
    uint32_t pad[3];
    alignas(16) unsigned char bytes[64];
};

// Each fault in turn, from code that spoilt the caller's registers first, and
// then the sum again: the program goes on after each.
TEST(Jit, FaultsAreNamedAndTheProgramGoesOn) {
    Operands operands{};
    struct Case {
        const char* what;
        Code code;
        void* argument;
        const char* fault;
    };
    const Case cases[] = {
        {"ud2", Code()(ZYDIS_MNEMONIC_UD2), &operands, "illegal instruction"},
        {"div ecx with ecx 0",
         Code()(ZYDIS_MNEMONIC_MOV, {Reg(ZYDIS_REGISTER_ECX), Mem(kArgument, 0, 4)})
               (ZYDIS_MNEMONIC_XOR, {Reg(ZYDIS_REGISTER_EDX), Reg(ZYDIS_REGISTER_EDX)})
               (ZYDIS_MNEMONIC_MOV, {Reg(ZYDIS_REGISTER_EAX), Imm(7)})
               (ZYDIS_MNEMONIC_DIV, {Reg(ZYDIS_REGISTER_ECX)}),
         &operands, "division error"},
        {"div ecx with a quotient past 32 bits",
         Code()(ZYDIS_MNEMONIC_MOV, {Reg(ZYDIS_REGISTER_ECX), Imm(1)})
               (ZYDIS_MNEMONIC_MOV, {Reg(ZYDIS_REGISTER_EDX), Imm(2)})
               (ZYDIS_MNEMONIC_DIV, {Reg(ZYDIS_REGISTER_ECX)}),
         &operands, "division error"},
        {"movaps xmm0, [misaligned]",
         Code()(ZYDIS_MNEMONIC_MOVAPS, {Reg(ZYDIS_REGISTER_XMM0), Mem(kArgument, 0, 16)}),
         operands.bytes + 4, "general protection"},
        {"mov rax, [0]",
         Code()(ZYDIS_MNEMONIC_MOV, {Reg(ZYDIS_REGISTER_RAX), Mem(kArgument, 0, 8)}),
         nullptr, "access violation"},
        {"hlt", Code()(ZYDIS_MNEMONIC_HLT), &operands, "general protection"},
        // (Under Wine a misaligned access with AC set does not fault.)
        {"std, ud2", SettingFlags(Code()(ZYDIS_MNEMONIC_UD2)), &operands, "illegal instruction"},
    };
    Function add(AddCode());
    for (int round = 0; round < 3; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Function faulting(Spoiling(c.code)(ZYDIS_MNEMONIC_RET));
            std::string fault;
            EXPECT_FALSE(platform::RunGuarded(faulting.entry(), c.argument, fault));
            EXPECT_EQ(fault, c.fault);
            EXPECT_EQ(Flags() & (kAlignmentCheck | kDirection), 0u);

            Sum sum{static_cast<uint64_t>(round), 1000, 0};
            EXPECT_TRUE(platform::RunGuarded(add.entry(), &sum, fault));
            EXPECT_EQ(sum.result, 1000u + round);
        }
    }
}

// Code that returns with AC and DF set leaves them clear for the caller.
TEST(Jit, FlagsAreClearAfterTheCall) {
    Function setting(SettingFlags(Code()(ZYDIS_MNEMONIC_RET)));
    std::string fault;
    EXPECT_TRUE(platform::RunGuarded(setting.entry(), nullptr, fault));
    EXPECT_EQ(Flags() & (kAlignmentCheck | kDirection), 0u);
}

// Code memory is never writable once executable: a store into it faults.
TEST(Jit, ExecutableCodeIsNotWritable) {
    Function add(AddCode());
    std::string fault;
    EXPECT_FALSE(platform::RunGuarded([](void* code) { *static_cast<volatile uint8_t*>(code) = 0xC3; },
                                      add.base(), fault));
    EXPECT_EQ(fault, "access violation");
}

// What the code raises and handles itself is not a fault: a C++ exception
// thrown and caught inside the call; and a guarded call inside a guarded
// call answers for its own fault, leaving the outer call to return.
TEST(Jit, OnlyFaultsEndTheCall) {
    std::string fault;
    int caught = 0;
    EXPECT_TRUE(platform::RunGuarded(
        [](void* counter) {
            try {
                throw std::runtime_error("inside");
            } catch (const std::runtime_error&) {
                ++*static_cast<int*>(counter);
            }
        },
        &caught, fault));
    EXPECT_EQ(caught, 1);

    struct Nested {
        Function ud2{Code()(ZYDIS_MNEMONIC_UD2)(ZYDIS_MNEMONIC_RET)};
        bool returned = true;
        std::string fault;
    } nested;
    EXPECT_TRUE(platform::RunGuarded(
        [](void* argument) {
            auto* n = static_cast<Nested*>(argument);
            n->returned = platform::RunGuarded(n->ud2.entry(), nullptr, n->fault);
        },
        &nested, fault));
    EXPECT_FALSE(nested.returned);
    EXPECT_EQ(nested.fault, "illegal instruction");
}

TEST(Jit, CodeMemory) {
    platform::CodeMemory memory;
    EXPECT_FALSE(platform::AllocateCode(0, memory));
    EXPECT_FALSE(platform::MakeExecutable(memory));
    ASSERT_TRUE(platform::AllocateCode(100000, memory));
    EXPECT_NE(memory.base, nullptr);
    EXPECT_EQ(memory.size, 100000u);
    std::memset(memory.base, 0xC3, memory.size);  // writable, all of it
    EXPECT_TRUE(platform::MakeExecutable(memory));
    std::string fault;
    EXPECT_TRUE(platform::RunGuarded(reinterpret_cast<void (*)(void*)>(static_cast<char*>(memory.base) + 99999),
                                     nullptr, fault));
    platform::FreeCode(memory);
    EXPECT_EQ(memory.base, nullptr);
    EXPECT_EQ(memory.size, 0u);
    platform::FreeCode(memory);  // freeing nothing is nothing
}

}  // namespace
