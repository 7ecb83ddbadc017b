// The chains an instruction is timed in, built from its operands' roles,
// and the loops that hold them, built as machine code at run time.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "instruction.h"

namespace timing {

// How a latency chain links one copy's output to the next copy's input.
enum class ChainKind {
    Typed,         // it reads a register (or memory) it writes: as typed
    Source,        // a source made the destination: popcnt rax, rax
    Address,       // the address's base made the destination: lea rax, [rax+...]
    Cell,          // a load through a cell that holds its own address: mov rax, [rax]
    FlagsHelper,   // flags only, through adc reg, 0, whose own chain is taken off
    None,          // no chain from its output back to an input
    Idiom,         // its sources one register: xor eax, eax, which the core reads as no input
};
const char* ChainKindName(ChainKind kind);
// Whether a latency chain runs through it.
inline bool Chained(ChainKind kind) { return kind != ChainKind::None && kind != ChainKind::Idiom; }

// A zeroing (or all-ones) idiom: XOR, SUB, PXOR, PCMPEQ and their kind with
// both sources one register. The core knows its result without its input
// and starts it at once, so a chain of them reads its throughput, not a
// latency; it is timed for its throughput alone.
bool IsIdiom(const Instruction& in);

// Values of the registers the loops start from: GPRs by their 64-bit name;
// address registers point into the loops' data unless set.
using RegisterValues = std::map<ZydisRegister, uint64_t>;

// One loop's body: `unit` repeated, `perUnit` instructions under test in
// each unit (the others are helpers and dependency breakers).
struct Body {
    std::vector<uint8_t> unit;
    uint32_t perUnit = 1;
    std::string first;  // the unit's first instruction, as Zydis writes it
};

// Everything the loops of one instruction need: the bodies and what the
// registers and memory start as.
struct Plan {
    ChainKind chain = ChainKind::None;
    Body latency;        // one copy, chained
    Body helper;         // the flags chain's helper alone (FlagsHelper)
    Body throughput;     // a group of renamed copies with breakers
    uint32_t copies = 0; // copies of the instruction in a throughput group
    std::vector<std::string> breakers;  // what runs before each copy, as Zydis writes it
    RegisterValues values;            // GPRs (64-bit) and their values
    std::vector<ZydisRegister> vectors;  // ZMM registers to fill
    std::map<ZydisRegister, std::vector<uint8_t>> vectorFill;  // 64 bytes each
    std::vector<ZydisRegister> masks;    // k1..k7 set all ones
    bool usesVex = false;                // clear the upper state after
    bool usesEvex = false;               // set the vector registers whole
    ZydisRegister counter = ZYDIS_REGISTER_NONE;
    std::vector<uint8_t> data;           // the data the address registers point into
    uint64_t cellOffset = 0;             // where in `data` the address registers point
    std::string error;                   // why no plan could be made
};

// The bytes of the data area; the address registers point kDataOffset into it.
constexpr size_t kDataBytes = 65536;
constexpr size_t kDataOffset = 16384;

// The chains and bodies for `in`, with `set` overriding the start values.
// `dataAddress` is where the data area will be (the cells hold addresses).
Plan MakePlan(const Instruction& in, const RegisterValues& set, uint64_t dataAddress);

// A loop built at run time: `copies` units of `body` per iteration,
// `iterations` times, between two counter reads; run() gives the ticks.
class Loop {
public:
    Loop() = default;
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;
    ~Loop();
    bool Build(const Plan& plan, const Body& body, uint32_t copies, uint32_t iterations);
    uint32_t Run() const { return entry_(); }
    void (*Guarded() const)(void*) { return reinterpret_cast<void (*)(void*)>(reinterpret_cast<uintptr_t>(entry_)); }
    const std::vector<uint8_t>& Code() const { return code_; }

private:
    void* memory_ = nullptr;
    size_t size_ = 0;
    uint32_t (*entry_)() = nullptr;
    std::vector<uint8_t> code_;
};

// Text of an encoded instruction, as Zydis formats it (Intel syntax).
std::string Disassemble(const uint8_t* bytes, size_t length);

}  // namespace timing
