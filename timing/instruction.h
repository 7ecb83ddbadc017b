// One instruction a user names, in Intel syntax: read into an encoder
// request of Zydis's (our own small parser), encoded by Zydis, and decoded
// again by Zydis for what timing it needs: each operand's register and role
// (read, written), the hidden operands (DIV's EDX:EAX), the flags read and
// written, the ISA set and whether it may run here at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <Zydis/Zydis.h>

namespace timing {

// Why an instruction is not timed: each is one line to the user.
enum class Refusal {
    None,
    Syntax,         // text that is no instruction
    UnknownMnemonic,
    NoEncoding,     // operands the mnemonic has no form for
    Privileged,     // hlt, rdmsr: the kernel's
    ControlFlow,    // jmp, call, ret, loop
    SystemState,    // syscall, cpuid, int, segment and stack-frame changes
    StackPointer,   // push, pop, or RSP written: the loop's own stack
    X87,            // the register stack: not chained yet
    MissingFeature, // by CPUID this processor lacks its ISA set
    Unsupported,    // a register class the loops do not set up (mmx, tmm, bnd)
};

// The text read into Zydis's request, or why not.
struct Parsed {
    ZydisEncoderRequest request{};
    Refusal refusal = Refusal::None;
    std::string detail;  // the word the refusal is about
};
Parsed ParseInstruction(const std::string& text);

// A register the instruction reads or writes, as the loops see it.
struct Access {
    ZydisRegister reg = ZYDIS_REGISTER_NONE;
    bool read = false, written = false;
    bool hidden = false;           // not written in the text (DIV's EDX)
    bool address = false;          // read as a memory operand's base or index
    ZydisElementType element = ZYDIS_ELEMENT_TYPE_INVALID;
    int operand = -1;              // the explicit operand it is, or -1
};

struct Instruction {
    std::string text;
    ZydisEncoderRequest request{};
    uint8_t bytes[ZYDIS_MAX_INSTRUCTION_LENGTH] = {};
    size_t length = 0;
    ZydisDecodedInstruction decoded{};
    ZydisDecodedOperand operands[ZYDIS_MAX_OPERAND_COUNT] = {};
    std::vector<Access> accesses;  // one per register, widest role
    uint32_t flagsRead = 0, flagsWritten = 0;
    bool readsMemory = false, writesMemory = false;
    int memoryOperand = -1;  // the explicit memory operand, or -1
    std::string isaSet;      // Zydis's name of its ISA set
    Refusal refusal = Refusal::None;
    std::string detail;
};

// The whole way from text to what the loops need; `refusal` says where it
// stopped. The CPU's features are asked only when `checkCpu`.
Instruction ReadInstruction(const std::string& text, bool checkCpu = true);

// Encodes a request; false where Zydis finds no form for it.
bool Encode(const ZydisEncoderRequest& request, uint8_t* out, size_t& length);

// The register a 64-bit GPR, vector or mask register is part of, as the
// loops set it up: RAX for EAX, AL, AH; ZMM0 for XMM0 and YMM0.
ZydisRegister Enclosing(ZydisRegister reg);

// Registers named as the manuals do ("rax", "ymm3").
ZydisRegister RegisterNamed(const std::string& name);
std::string RegisterName(ZydisRegister reg);

// The CPUID feature an ISA set needs, by name ("AVX2"), and whether this
// processor (and its system, for the vector state) has it. An empty name
// for the sets every x86-64 processor has.
std::string FeatureOf(const std::string& isaSet);
bool CpuHas(const std::string& feature);

// The one line a refusal says, in English.
std::string RefusalText(const Instruction& instruction);

}  // namespace timing
