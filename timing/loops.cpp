// Chains from the roles Zydis decodes, and the loops around them as machine
// code: Zydis encodes every instruction of the frame as it encodes the one
// under test, so nothing here is written in bytes by hand but the loop's
// closing branch.
#include "loops.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "jit.h"

namespace timing {

namespace {

ZydisEncoderOperand R(ZydisRegister reg) {
    ZydisEncoderOperand op{};
    op.type = ZYDIS_OPERAND_TYPE_REGISTER;
    op.reg.value = reg;
    return op;
}

// The value goes in signed, so callers cast 64-bit addresses and start values to int64_t; the bits
// are unchanged.
ZydisEncoderOperand I(int64_t value) {
    ZydisEncoderOperand op{};
    op.type = ZYDIS_OPERAND_TYPE_IMMEDIATE;
    op.imm.s = value;
    return op;
}

// No index register is set, so this serves only base plus displacement. The size has to match the
// instruction's form, as 16 bytes for MOVUPS with an XMM register or 4 for STMXCSR, or Zydis finds
// no encoding.
ZydisEncoderOperand M(ZydisRegister base, int64_t displacement, uint16_t size) {
    ZydisEncoderOperand op{};
    op.type = ZYDIS_OPERAND_TYPE_MEMORY;
    op.mem.base = base;
    op.mem.displacement = displacement;
    op.mem.size = size;
    return op;
}

// Encodes into a local buffer first, so `out` is unchanged when Zydis finds no form. MakePlan
// relies on this to try one candidate after another.
bool Append(std::vector<uint8_t>& out, const ZydisEncoderRequest& request) {
    uint8_t bytes[ZYDIS_MAX_INSTRUCTION_LENGTH];
    size_t length = 0;
    if (!Encode(request, bytes, length)) return false;
    out.insert(out.end(), bytes, bytes + length);
    return true;
}

// An empty operand list is valid and gives the instructions without operands, such as RDTSC, CLD
// and RET.
bool Emit(std::vector<uint8_t>& out, ZydisMnemonic mnemonic, std::initializer_list<ZydisEncoderOperand> operands) {
    ZydisEncoderRequest request{};
    request.machine_mode = ZYDIS_MACHINE_MODE_LONG_64;
    request.mnemonic = mnemonic;
    for (const ZydisEncoderOperand& op : operands) request.operands[request.operand_count++] = op;
    return Append(out, request);
}

// The register of class `cls` that is part of `whole` (a 64-bit GPR or a
// ZMM register): AL for RAX in GPR8, YMM3 for ZMM3 in YMM.
ZydisRegister InClass(ZydisRegister whole, ZydisRegisterClass cls) {
    // XMM, YMM and ZMM registers share their numbers, so the id of `whole` and the wanted class
    // are enough: id 3 of ZMM3 gives YMM3.
    if (cls == ZYDIS_REGCLASS_XMM || cls == ZYDIS_REGCLASS_YMM || cls == ZYDIS_REGCLASS_ZMM)
        return ZydisRegisterEncode(cls, static_cast<ZyanU8>(ZydisRegisterGetId(whole)));
    if (cls == ZYDIS_REGCLASS_GPR64) return whole;
    // The narrow general registers are searched for by what encloses them, because the ids of the
    // 8-bit class do not run parallel to those of the 64-bit class.
    for (int i = 1; i <= ZYDIS_REGISTER_MAX_VALUE; ++i) {
        const auto reg = static_cast<ZydisRegister>(i);
        if (ZydisRegisterGetClass(reg) != cls || Enclosing(reg) != whole) continue;
        // AH also lies within RAX, but it is not the low byte, and it cannot be encoded in an
        // instruction that carries a REX prefix, which a renamed operand may need.
        if (reg == ZYDIS_REGISTER_AH || reg == ZYDIS_REGISTER_BH || reg == ZYDIS_REGISTER_CH ||
            reg == ZYDIS_REGISTER_DH)
            continue;
        return reg;
    }
    // NONE is zero, so a caller can test the result as a condition, as the search for a source
    // chain does.
    return ZYDIS_REGISTER_NONE;
}

bool IsGpr(ZydisRegister reg) {
    const ZydisRegisterClass cls = ZydisRegisterGetClass(reg);
    return cls == ZYDIS_REGCLASS_GPR8 || cls == ZYDIS_REGCLASS_GPR16 || cls == ZYDIS_REGCLASS_GPR32 ||
           cls == ZYDIS_REGCLASS_GPR64;
}

bool IsVector(ZydisRegister reg) {
    const ZydisRegisterClass cls = ZydisRegisterGetClass(reg);
    return cls == ZYDIS_REGCLASS_XMM || cls == ZYDIS_REGCLASS_YMM || cls == ZYDIS_REGCLASS_ZMM;
}

// 1.0 of an element type, or 1 of an integer element, over 64 bytes: never
// a bit pattern that reads as a denormal in another width.
std::vector<uint8_t> OneOf(ZydisElementType type, int bits) {
    // The pattern always fills 64 bytes, a whole ZMM register, so one fill serves each vector
    // width that Build loads from it.
    std::vector<uint8_t> fill(64, 0);
    auto repeat = [&fill](const void* value, size_t size) {
        for (size_t at = 0; at + size <= fill.size(); at += size) std::memcpy(&fill[at], value, size);
    };
    if (type == ZYDIS_ELEMENT_TYPE_FLOAT32) {
        const float one = 1.0f;
        repeat(&one, 4);
    } else if (type == ZYDIS_ELEMENT_TYPE_FLOAT64) {
        const double one = 1.0;
        repeat(&one, 8);
    } else if (type == ZYDIS_ELEMENT_TYPE_FLOAT16) {
        const uint16_t one = 0x3C00;
        repeat(&one, 2);
    } else {
        // Rounds the width down to a whole integer size: 32 bits gives 4 bytes, 8 bits gives 1.
        // Copying the first bytes of a 64-bit 1 works because x86 is little-endian: the low byte,
        // 01, comes first.
        const int bytes = bits >= 64 ? 8 : bits >= 32 ? 4 : bits >= 16 ? 2 : 1;
        const uint64_t one = 1;
        repeat(&one, static_cast<size_t>(bytes));
    }
    return fill;
}

// The registers that renamed copies and the flags breaker may take. RSP is not among them, since
// the loop's frame is addressed through it.
constexpr ZydisRegister kGprs[] = {
    ZYDIS_REGISTER_RAX, ZYDIS_REGISTER_RCX, ZYDIS_REGISTER_RDX, ZYDIS_REGISTER_RBX, ZYDIS_REGISTER_RBP,
    ZYDIS_REGISTER_RSI, ZYDIS_REGISTER_RDI, ZYDIS_REGISTER_R8,  ZYDIS_REGISTER_R9,  ZYDIS_REGISTER_R10,
    ZYDIS_REGISTER_R11, ZYDIS_REGISTER_R12, ZYDIS_REGISTER_R13, ZYDIS_REGISTER_R14, ZYDIS_REGISTER_R15,
};

// The stack frame of a loop: the scratch the instruction's [rsp+...]
// operands land in, the saved XMM6-15, MXCSR and x87 control word (the
// Windows convention keeps them for the caller), the start reading.
constexpr int32_t kScratch = 4096;
// The offsets from RSP work out as 4096 for the ten XMM registers, 4256 for MXCSR, 4260 for the
// x87 control word and 4264 for the start reading, with a frame of 4280 bytes.
constexpr int32_t kSavedXmm = kScratch;
constexpr int32_t kSavedMxcsr = kSavedXmm + 160;
constexpr int32_t kSavedFpuControl = kSavedMxcsr + 4;
constexpr int32_t kStart = kSavedMxcsr + 8;
constexpr int32_t kFrame = kStart + 16;  // keeps the stack 16-byte aligned after eight pushes
// At entry RSP is 8 past a multiple of 16, because the call pushed a return address. Eight pushes
// move it by 64 and change nothing in that; 4280 is 267 * 16 + 8, so the subtraction lands on a
// multiple of 16.
static_assert(kFrame % 16 == 8, "eight pushes and the frame keep the stack aligned");

}  // namespace

const char* ChainKindName(ChainKind kind) {
    switch (kind) {
    case ChainKind::Typed: return "typed";
    case ChainKind::Source: return "source";
    case ChainKind::Address: return "address";
    case ChainKind::Cell: return "cell";
    case ChainKind::FlagsHelper: return "flags";
    case ChainKind::None: return "none";
    case ChainKind::Idiom: return "idiom";
    }
    return "";
}

// True when the instruction is of a kind whose result does not depend on its input once both
// sources are the same register. MakePlan then builds no latency chain, as a core that knows the
// idiom would not wait for the previous copy.
bool IsIdiom(const Instruction& in) {
    switch (in.decoded.mnemonic) {
    case ZYDIS_MNEMONIC_XOR: case ZYDIS_MNEMONIC_SUB:
    case ZYDIS_MNEMONIC_PXOR: case ZYDIS_MNEMONIC_XORPS: case ZYDIS_MNEMONIC_XORPD:
    case ZYDIS_MNEMONIC_VPXOR: case ZYDIS_MNEMONIC_VPXORD: case ZYDIS_MNEMONIC_VPXORQ:
    case ZYDIS_MNEMONIC_VXORPS: case ZYDIS_MNEMONIC_VXORPD:
    case ZYDIS_MNEMONIC_PSUBB: case ZYDIS_MNEMONIC_PSUBW: case ZYDIS_MNEMONIC_PSUBD: case ZYDIS_MNEMONIC_PSUBQ:
    case ZYDIS_MNEMONIC_VPSUBB: case ZYDIS_MNEMONIC_VPSUBW: case ZYDIS_MNEMONIC_VPSUBD: case ZYDIS_MNEMONIC_VPSUBQ:
    case ZYDIS_MNEMONIC_PCMPEQB: case ZYDIS_MNEMONIC_PCMPEQW: case ZYDIS_MNEMONIC_PCMPEQD: case ZYDIS_MNEMONIC_PCMPEQQ:
    case ZYDIS_MNEMONIC_VPCMPEQB: case ZYDIS_MNEMONIC_VPCMPEQW: case ZYDIS_MNEMONIC_VPCMPEQD:
    case ZYDIS_MNEMONIC_VPCMPEQQ:
    case ZYDIS_MNEMONIC_PCMPGTB: case ZYDIS_MNEMONIC_PCMPGTW: case ZYDIS_MNEMONIC_PCMPGTD: case ZYDIS_MNEMONIC_PCMPGTQ:
    case ZYDIS_MNEMONIC_VPCMPGTB: case ZYDIS_MNEMONIC_VPCMPGTW: case ZYDIS_MNEMONIC_VPCMPGTD:
    case ZYDIS_MNEMONIC_VPCMPGTQ:
        break;
    default:
        return false;
    }
    // Its two sources: the explicit register operands it reads, one
    // register named twice. A compare into a mask register is left out:
    // the cores that know the idiom know it for vector and general
    // registers.
    std::vector<ZydisRegister> read;
    for (int i = 0; i < in.request.operand_count; ++i) {
        const ZydisEncoderOperand& op = in.request.operands[i];
        if (op.type != ZYDIS_OPERAND_TYPE_REGISTER || ZydisRegisterGetClass(op.reg.value) == ZYDIS_REGCLASS_MASK)
            return false;
        // For `xor eax, eax` the destination is read as well, so the list is EAX, EAX. For `vpxor
        // xmm0, xmm1, xmm1` the destination is only written and the list is XMM1, XMM1. `sub eax,
        // 1` never gets here, as its immediate already returned false.
        if (in.operands[i].actions & ZYDIS_OPERAND_ACTION_MASK_READ) read.push_back(op.reg.value);
    }
    return read.size() == 2 && read[0] == read[1];
}

// Decodes just the first instruction in the bytes, and gives "?" when decoding or formatting
// fails.
std::string Disassemble(const uint8_t* bytes, size_t length) {
    ZydisDecoder decoder;
    ZydisDecoderInit(&decoder, ZYDIS_MACHINE_MODE_LONG_64, ZYDIS_STACK_WIDTH_64);
    ZydisFormatter formatter;
    ZydisFormatterInit(&formatter, ZYDIS_FORMATTER_STYLE_INTEL);
    ZydisDecodedInstruction d;
    ZydisDecodedOperand ops[ZYDIS_MAX_OPERAND_COUNT];
    if (!ZYAN_SUCCESS(ZydisDecoderDecodeFull(&decoder, bytes, length, &d, ops))) return "?";
    char text[256];
    // Only the visible operands are passed, so hidden ones such as DIV's EDX:EAX stay out of the
    // text. The address given is 0, so a RIP-relative operand would be shown relative to that.
    if (!ZYAN_SUCCESS(ZydisFormatterFormatInstruction(&formatter, &d, ops, d.operand_count_visible, text,
                                                      sizeof text, 0, nullptr)))
        return "?";
    return text;
}

// Works in a fixed order: start values and data first, then the latency chain, then the throughput
// group, because the later steps look up, extend or replace the earlier values. When `error` is
// set the plan is returned at once and is only partly filled.
Plan MakePlan(const Instruction& in, const RegisterValues& set, uint64_t dataAddress) {
    Plan plan;
    const uint64_t cell = dataAddress + kDataOffset;
    plan.cellOffset = kDataOffset;
    // EVEX counts as VEX here too, so an EVEX instruction sets both flags. Build tests `usesEvex`
    // first for the register width and uses `usesVex` alone to decide on VZEROUPPER.
    plan.usesVex = in.decoded.encoding == ZYDIS_INSTRUCTION_ENCODING_VEX ||
                   in.decoded.encoding == ZYDIS_INSTRUCTION_ENCODING_EVEX ||
                   in.decoded.encoding == ZYDIS_INSTRUCTION_ENCODING_XOP;
    plan.usesEvex = in.decoded.encoding == ZYDIS_INSTRUCTION_ENCODING_EVEX;

    // The registers it uses and what they start as.
    std::set<ZydisRegister> used;
    for (const Access& a : in.accesses) used.insert(a.reg);
    // RAX and RDX could not hold the counter: Build loads it before the first RDTSC, which
    // overwrites both.
    for (ZydisRegister r : {ZYDIS_REGISTER_R15, ZYDIS_REGISTER_R14, ZYDIS_REGISTER_R13, ZYDIS_REGISTER_R12,
                            ZYDIS_REGISTER_R11, ZYDIS_REGISTER_R10, ZYDIS_REGISTER_RBX, ZYDIS_REGISTER_RBP,
                            ZYDIS_REGISTER_RSI, ZYDIS_REGISTER_RDI})
        if (!used.count(r)) {
            plan.counter = r;
            break;
        }
    if (!plan.counter) {
        plan.error = "no register left for the loop's counter";
        return plan;
    }
    // A value the user gave wins over all defaults, including the address of the data for a base
    // register.
    auto startValue = [&](const Access& a) -> uint64_t {
        auto given = set.find(a.reg);
        if (given != set.end()) return given->second;
        if (a.address) {
            // The base points into the data; an index starts at 0.
            const ZydisDecodedOperand* mem = in.memoryOperand >= 0 ? &in.operands[in.memoryOperand] : nullptr;
            // `memoryOperand` covers only an explicit operand; this scan also finds the hidden
            // ones, such as those of string instructions. For `[rax+rcx*4]` RAX then starts at the
            // data cell and RCX at 0.
            for (int i = 0; i < in.decoded.operand_count; ++i)
                if (in.operands[i].type == ZYDIS_OPERAND_TYPE_MEMORY) mem = &in.operands[i];
            if (mem && Enclosing(mem->mem.index) == a.reg && Enclosing(mem->mem.base) != a.reg) return 0;
            return cell;
        }
        // DIV faults when the quotient does not fit, which happens once the upper half reaches the
        // divisor. With these defaults `div ecx` divides 0:7 by 7, giving quotient 1 and remainder
        // 0.
        if (a.reg == ZYDIS_REGISTER_RDX) return 0;  // a division's upper half
        return 7;
    };
    for (const Access& a : in.accesses) {
        // RSP gets no start value: Build writes each entry of `values` into its register, and
        // would lose its own frame.
        if (IsGpr(a.reg) && a.reg != ZYDIS_REGISTER_RSP) plan.values[a.reg] = startValue(a);
        if (IsVector(a.reg)) {
            int bits = 32;
            for (int i = 0; i < in.decoded.operand_count; ++i)
                if (in.operands[i].type == ZYDIS_OPERAND_TYPE_REGISTER && Enclosing(in.operands[i].reg.value) == a.reg)
                    bits = in.operands[i].element_size;
            plan.vectors.push_back(a.reg);
            plan.vectorFill[a.reg] = OneOf(a.element, bits);
        }
        if (ZydisRegisterGetClass(a.reg) == ZYDIS_REGCLASS_MASK && a.reg != ZYDIS_REGISTER_K0)
            plan.masks.push_back(a.reg);
    }

    // The data: 1 (1.0) of the memory operand's element type, so that a
    // division by it or arithmetic on it stays ordinary.
    plan.data.assign(kDataBytes, 0);
    const ZydisDecodedOperand* mem = in.memoryOperand >= 0 ? &in.operands[in.memoryOperand] : nullptr;
    if (mem) {
        // An element size of 0 falls back to the size of the whole operand, so the integer case of
        // OneOf still has a width to go by.
        const std::vector<uint8_t> one = OneOf(mem->element_type, mem->element_size ? mem->element_size : mem->size);
        for (size_t at = 0; at < plan.data.size(); at += one.size())
            std::memcpy(&plan.data[at], one.data(), std::min(one.size(), plan.data.size() - at));
        // The scratch area is 4096 bytes and the throughput copies move upward from the
        // displacement. `add [rsp+2048], rax` steps by 8, so its twelfth copy is at 2136, still
        // below the saved registers.
        if (mem->mem.base == ZYDIS_REGISTER_RSP && (mem->mem.disp.value < -128 || mem->mem.disp.value > 2048)) {
            plan.error = "a stack operand more than 2048 bytes away";
            return plan;
        }
        if (mem->mem.base != ZYDIS_REGISTER_RSP && mem->mem.base != ZYDIS_REGISTER_NONE) {
            const int64_t index = mem->mem.index ? static_cast<int64_t>(plan.values[Enclosing(mem->mem.index)]) : 0;
            const int64_t at = static_cast<int64_t>(plan.values[Enclosing(mem->mem.base)] - dataAddress) +
                               index * mem->mem.scale + mem->mem.disp.value;
            (void)at;  // outside the data it faults when probed, and says so
        }
    }

    // The explicit operands of the request as the decoder numbers them.
    const ZydisEncoderRequest& request = in.request;
    // An operand that is both read and written counts as written only. `add rax, rcx` gives
    // written {0} and readOnly {1}.
    std::vector<int> written, readOnly;
    for (int i = 0; i < request.operand_count; ++i) {
        if (request.operands[i].type != ZYDIS_OPERAND_TYPE_REGISTER) continue;
        const ZydisRegister reg = request.operands[i].reg.value;
        if (ZydisRegisterGetClass(reg) == ZYDIS_REGCLASS_MASK) continue;
        const ZydisDecodedOperand& op = in.operands[i];
        // The indices are used for both the request and the decoded operands, so an operand counts
        // only where the two agree on its register.
        if (op.type != ZYDIS_OPERAND_TYPE_REGISTER || op.reg.value != reg) continue;
        if (op.actions & ZYDIS_OPERAND_ACTION_MASK_WRITE) written.push_back(i);
        else if (op.actions & ZYDIS_OPERAND_ACTION_MASK_READ) readOnly.push_back(i);
    }
    // Clears the unit first, so a candidate that has no encoding leaves no bytes of an earlier one
    // behind, and returns false so that the caller can go on to the next.
    auto bodyOf = [](const ZydisEncoderRequest& r, Body& body) {
        body.unit.clear();
        if (!Append(body.unit, r)) return false;
        body.first = Disassemble(body.unit.data(), body.unit.size());
        return true;
    };

    // ---- The latency chain. ----
    bool typed = in.readsMemory && in.writesMemory;
    for (const Access& a : in.accesses)
        if (a.read && a.written && !a.address && a.reg != ZYDIS_REGISTER_RSP) typed = true;
    const int memIndex = in.memoryOperand;
    if (IsIdiom(in)) {
        plan.chain = ChainKind::Idiom;
    } else if (typed && bodyOf(request, plan.latency)) {
        plan.chain = ChainKind::Typed;
    } else if (!written.empty()) {
        const int dest = written[0];
        const ZydisRegister destReg = request.operands[dest].reg.value;
        const ZydisRegister destWhole = Enclosing(destReg);
        // Renames one source to the destination, in the source's own width, so each copy waits for
        // the last. `movzx eax, cl` becomes `movzx eax, al`, and `vaddps ymm0, ymm1, ymm2` becomes
        // `vaddps ymm0, ymm0, ymm2`. The first source that encodes is taken.
        for (int source : readOnly) {
            const ZydisRegister src = request.operands[source].reg.value;
            // A general register cannot stand in for a vector one, so `movd eax, xmm0` finds no
            // source here.
            if (IsGpr(src) != IsGpr(destReg) || IsVector(src) != IsVector(destReg)) continue;
            ZydisEncoderRequest r = request;
            r.operands[source].reg.value = InClass(destWhole, ZydisRegisterGetClass(src));
            if (r.operands[source].reg.value && bodyOf(r, plan.latency)) {
                plan.chain = ChainKind::Source;
                break;
            }
        }
        if (plan.chain == ChainKind::None && memIndex >= 0 && IsGpr(destReg)) {
            const ZydisDecodedOperand& m = in.operands[memIndex];
            ZydisEncoderRequest r = request;
            ZydisEncoderOperand& op = r.operands[memIndex];
            const bool agen = m.mem.type == ZYDIS_MEMOP_TYPE_AGEN;
            // A load can feed the next address only if it fills a full 64-bit register, as the
            // loaded value is itself used as a pointer.
            const bool load = in.readsMemory && !in.writesMemory &&
                              ZydisRegisterGetClass(destReg) == ZYDIS_REGCLASS_GPR64;
            if ((agen || load) && (op.mem.base || op.mem.index)) {
                // `lea rax, [rcx+8]` becomes `lea rax, [rax+8]`, and `mov rax, [rcx]` becomes `mov
                // rax, [rax]`. The index is used only when there is no base.
                if (op.mem.base) op.mem.base = destWhole;
                else op.mem.index = destWhole;
                if (bodyOf(r, plan.latency)) {
                    plan.chain = agen ? ChainKind::Address : ChainKind::Cell;
                    if (load) {
                        // The cell at the loaded address holds that address.
                        plan.values[destWhole] = cell;
                        const int64_t index =
                            op.mem.index && op.mem.index != destWhole ? static_cast<int64_t>(plan.values[op.mem.index]) : 0;
                        // The offset within the data that the load reads. For `mov rax, [rcx+16]`
                        // it is kDataOffset + 16; storing the cell's address there makes each load
                        // return the same base, so the next one reads the same place again.
                        const int64_t at = static_cast<int64_t>(kDataOffset) + index * op.mem.scale + op.mem.displacement;
                        // The check covers all 8 bytes of the pointer and keeps the copy below
                        // inside `plan.data`; an operand that reaches outside gets no chain.
                        if (at < 0 || at + 8 > static_cast<int64_t>(kDataBytes)) {
                            plan.chain = ChainKind::None;
                        } else {
                            std::memcpy(&plan.data[static_cast<size_t>(at)], &cell, 8);
                        }
                    }
                }
            }
        }
    } else if ((in.flagsWritten & ZYDIS_CPUFLAG_CF) && !in.writesMemory) {
        // Flags only: each copy's carry into the next copy's source.
        for (int source : readOnly) {
            const ZydisRegister src = request.operands[source].reg.value;
            if (!IsGpr(src)) continue;
            std::vector<uint8_t> helper;
            // `cmp rax, rcx` writes no register, so `adc rax, 0` turns its carry into a new RAX
            // for the next copy to read. ADC takes in only the carry, which is why the branch
            // requires CF among the written flags.
            if (!Emit(helper, ZYDIS_MNEMONIC_ADC, {R(src), I(0)})) continue;
            if (!bodyOf(request, plan.latency)) break;
            plan.latency.unit.insert(plan.latency.unit.end(), helper.begin(), helper.end());
            // The unit already contains the helper; it is also kept by itself, so that it can be
            // told apart from the instruction.
            plan.helper.unit = helper;
            plan.helper.first = Disassemble(helper.data(), helper.size());
            plan.chain = ChainKind::FlagsHelper;
            break;
        }
    }

    // ---- The throughput group: renamed copies, breakers for the fixed. ----
    std::set<ZydisRegister> taken = used;
    taken.insert(plan.counter);
    taken.insert(ZYDIS_REGISTER_RSP);
    const bool evex = in.decoded.encoding == ZYDIS_INSTRUCTION_ENCODING_EVEX;
    // Flags it reads and writes chain every copy to the one before: a zero
    // idiom on a register of its own writes them anew before each copy.
    ZydisRegister flagsBreaker = ZYDIS_REGISTER_NONE;
    // `adc rax, rcx` reads and writes the carry, so it needs this; `add` reads no flag and does
    // not. The register is reserved before the pools are filled, because they may take all that
    // are left.
    if (in.flagsRead & in.flagsWritten)
        for (ZydisRegister r : kGprs)
            if (!taken.count(r)) {
                flagsBreaker = r;
                taken.insert(r);
                break;
            }
    std::vector<std::vector<ZydisRegister>> pools(written.size());
    for (size_t w = 0; w < written.size(); ++w) {
        const ZydisRegister whole = Enclosing(request.operands[written[w]].reg.value);
        // The destination's own register comes first, so copy 0 keeps it and only the later copies
        // are renamed.
        pools[w].push_back(whole);
        if (IsGpr(whole)) {
            for (ZydisRegister r : kGprs)
                if (!taken.count(r)) {
                    pools[w].push_back(r);
                    taken.insert(r);
                }
        } else if (IsVector(whole)) {
            // Registers 16 to 31 can be encoded only with EVEX.
            for (int id = 0; id < (evex ? 32 : 16); ++id) {
                const ZydisRegister r = ZydisRegisterEncode(ZYDIS_REGCLASS_ZMM, static_cast<ZyanU8>(id));
                if (!taken.count(r)) {
                    pools[w].push_back(r);
                    taken.insert(r);
                }
            }
        }
        // Split what is left between several destinations.
        if (written.size() > 1 && pools[w].size() > 12 / written.size() + 1) pools[w].resize(12 / written.size() + 1);
    }
    plan.copies = 12;
    Body& group = plan.throughput;
    group.perUnit = plan.copies;
    for (uint32_t c = 0; c < plan.copies; ++c) {
        ZydisEncoderRequest r = request;
        for (size_t w = 0; w < written.size(); ++w) {
            const ZydisRegister original = request.operands[written[w]].reg.value;
            // A pool with fewer than 12 registers wraps around. `add rax, rcx` has 13: RAX and the
            // 12 left after RAX, RCX and the counter, so no two of its copies write the same
            // register.
            const ZydisRegister renamed = pools[w][c % pools[w].size()];
            // Compares with the untouched request, not with `r`, so an operand already renamed for
            // one destination is not renamed again for the next. Sources that name the same
            // register follow along.
            for (int i = 0; i < r.operand_count; ++i)
                if (request.operands[i].type == ZYDIS_OPERAND_TYPE_REGISTER && request.operands[i].reg.value == original)
                    r.operands[i].reg.value = InClass(renamed, ZydisRegisterGetClass(original));
            // A renamed register starts as the one it stands for.
            if (IsGpr(renamed) && !plan.values.count(renamed)) plan.values[renamed] = plan.values[Enclosing(original)];
            if (IsVector(renamed) && !plan.vectorFill.count(renamed)) {
                plan.vectors.push_back(renamed);
                plan.vectorFill[renamed] = plan.vectorFill[Enclosing(original)];
            }
        }
        if (memIndex >= 0 && in.writesMemory && in.readsMemory) {
            // Memory read and written: each copy a location of its own.
            const int64_t stride = std::max<int64_t>(8, request.operands[memIndex].mem.size);
            r.operands[memIndex].mem.displacement += stride * c;
        }
        // Fixed registers it reads and writes start again before each copy.
        for (const Access& a : in.accesses)
            if (a.hidden && a.read && a.written && IsGpr(a.reg) && a.reg != ZYDIS_REGISTER_RSP) {
                // For `div ecx` this puts `mov eax, 7` and `mov edx, 0` before each copy. A
                // constant load cuts the link to the previous quotient and remainder, and keeps
                // the dividend in range.
                const uint64_t value = plan.values[a.reg];
                // A write to a 32-bit register clears the upper half, so the shorter form is
                // enough for values up to 0xFFFFFFFF.
                if (value <= 0xFFFFFFFFu)
                    Emit(group.unit, ZYDIS_MNEMONIC_MOV, {R(InClass(a.reg, ZYDIS_REGCLASS_GPR32)), I(static_cast<int64_t>(value))});
                else
                    Emit(group.unit, ZYDIS_MNEMONIC_MOV, {R(a.reg), I(static_cast<int64_t>(value))});
            }
        if (flagsBreaker) {
            const ZydisRegister b = InClass(flagsBreaker, ZYDIS_REGCLASS_GPR32);
            Emit(group.unit, ZYDIS_MNEMONIC_XOR, {R(b), R(b)});
        }
        // At this point the unit holds nothing but the breakers, since the first copy is appended
        // only afterwards. The walk goes from one decoded length to the next.
        if (c == 0) {
            // The breakers of one copy, as text.
            for (size_t at = 0; at < group.unit.size();) {
                ZydisDecoder decoder;
                ZydisDecoderInit(&decoder, ZYDIS_MACHINE_MODE_LONG_64, ZYDIS_STACK_WIDTH_64);
                ZydisDecodedInstruction d;
                if (!ZYAN_SUCCESS(ZydisDecoderDecodeInstruction(&decoder, nullptr, &group.unit[at],
                                                                group.unit.size() - at, &d)))
                    break;
                plan.breakers.push_back(Disassemble(&group.unit[at], d.length));
                at += d.length;
            }
        }
        // Marks where the instruction itself begins, so that `first` shows it and not a breaker.
        const size_t before = group.unit.size();
        if (!Append(group.unit, r)) {
            plan.error = "a renamed copy has no encoding";
            return plan;
        }
        if (c == 0) group.first = Disassemble(&group.unit[before], group.unit.size() - before);
    }
    if (flagsBreaker) plan.values[flagsBreaker] = 0;
    return plan;
}

// The loop owns its code memory, and `entry_` points into it, so the entry must not be called once
// the Loop is gone.
Loop::~Loop() {
    platform::CodeMemory memory{memory_, size_};
    platform::FreeCode(memory);
}

// Lays out one block: the vector fills at its base, then the code from the next 64-byte boundary.
// The code is collected in `code_` and copied in at the end. When a step after the allocation
// fails, the memory stays with the Loop and is released by the next Build or the destructor.
bool Loop::Build(const Plan& plan, const Body& body, uint32_t copies, uint32_t iterations) {
    if (memory_) {
        platform::CodeMemory old{memory_, size_};
        platform::FreeCode(old);
        memory_ = nullptr;
    }
    // Constants first (the vector registers' fills), then the code.
    const size_t constants = 64 * (plan.vectorFill.size() + 1);
    // Rounded up to whole pages, with 8192 bytes for the frame's code and padding. Two fills and
    // 100 copies of a 40-byte unit need 192 + 4000 + 8192 = 12384 bytes, which becomes 16384.
    const size_t size = ((constants + body.unit.size() * copies + 8192) + 4095) / 4096 * 4096;
    platform::CodeMemory memory;
    // Allocation comes before any code is generated, because the fills' absolute addresses are
    // written into the instructions.
    if (!platform::AllocateCode(size, memory)) return false;
    memory_ = memory.base;
    size_ = memory.size;
    auto* base = static_cast<uint8_t*>(memory.base);
    const uint64_t address = reinterpret_cast<uint64_t>(base);

    std::vector<uint8_t> fills;
    std::map<ZydisRegister, size_t> fillAt;
    for (const auto& [reg, fill] : plan.vectorFill) {
        fillAt[reg] = fills.size();
        fills.insert(fills.end(), fill.begin(), fill.end());
    }
    code_.clear();
    std::vector<uint8_t>& c = code_;
    // The registers that the Windows convention keeps for the caller, RSP aside. The System V
    // convention keeps all of them but RDI and RSI, so the list covers both.
    const ZydisRegister saved[] = {ZYDIS_REGISTER_RBX, ZYDIS_REGISTER_RBP, ZYDIS_REGISTER_RDI, ZYDIS_REGISTER_RSI,
                                   ZYDIS_REGISTER_R12, ZYDIS_REGISTER_R13, ZYDIS_REGISTER_R14, ZYDIS_REGISTER_R15};
    for (ZydisRegister r : saved) Emit(c, ZYDIS_MNEMONIC_PUSH, {R(r)});
    Emit(c, ZYDIS_MNEMONIC_SUB, {R(ZYDIS_REGISTER_RSP), I(kFrame)});
    for (int i = 0; i < 10; ++i)
        Emit(c, ZYDIS_MNEMONIC_MOVUPS,
             {M(ZYDIS_REGISTER_RSP, kSavedXmm + 16 * i, 16), R(static_cast<ZydisRegister>(ZYDIS_REGISTER_XMM6 + i))});
    Emit(c, ZYDIS_MNEMONIC_STMXCSR, {M(ZYDIS_REGISTER_RSP, kSavedMxcsr, 4)});
    Emit(c, ZYDIS_MNEMONIC_FNSTCW, {M(ZYDIS_REGISTER_RSP, kSavedFpuControl, 2)});

    // Vector registers from their fills, masks all ones.
    for (ZydisRegister v : plan.vectors) {
        // RAX is free as a pointer here, as its own start value is loaded only after the first
        // RDTSC.
        Emit(c, ZYDIS_MNEMONIC_MOV, {R(ZYDIS_REGISTER_RAX), I(static_cast<int64_t>(address + fillAt[v]))});
        // Loads the full width the instruction's encoding can reach: 64, 32 or 16 bytes. K0 as the
        // mask operand means no masking. The plain MOVUPS keeps VEX code out of a loop that tests
        // a legacy SSE instruction.
        if (plan.usesEvex)
            Emit(c, ZYDIS_MNEMONIC_VMOVUPS, {R(v), R(ZYDIS_REGISTER_K0), M(ZYDIS_REGISTER_RAX, 0, 64)});
        else if (plan.usesVex)
            Emit(c, ZYDIS_MNEMONIC_VMOVUPS, {R(InClass(v, ZYDIS_REGCLASS_YMM)), M(ZYDIS_REGISTER_RAX, 0, 32)});
        else
            Emit(c, ZYDIS_MNEMONIC_MOVUPS, {R(InClass(v, ZYDIS_REGCLASS_XMM)), M(ZYDIS_REGISTER_RAX, 0, 16)});
    }
    for (ZydisRegister k : plan.masks)
        Emit(c, CpuHas("AVX512BW") ? ZYDIS_MNEMONIC_KXNORQ : ZYDIS_MNEMONIC_KXNORW, {R(k), R(k), R(k)});
    for (const auto& [reg, value] : plan.values)
        if (reg != ZYDIS_REGISTER_RAX && reg != ZYDIS_REGISTER_RDX)
            Emit(c, ZYDIS_MNEMONIC_MOV, {R(reg), I(static_cast<int64_t>(value))});
    // The 32-bit write clears the upper half, which matters because the loop decrements the 64-bit
    // register. The count must be at least 1, since the decrement comes before the test.
    Emit(c, ZYDIS_MNEMONIC_MOV, {R(InClass(plan.counter, ZYDIS_REGCLASS_GPR32)), I(iterations)});
    // The start reading, then RAX and RDX, which it took.
    Emit(c, ZYDIS_MNEMONIC_RDTSC, {});
    // RDTSC returns its count split over EDX:EAX; the shift and OR join it into 64 bits in RAX.
    Emit(c, ZYDIS_MNEMONIC_SHL, {R(ZYDIS_REGISTER_RDX), I(32)});
    Emit(c, ZYDIS_MNEMONIC_OR, {R(ZYDIS_REGISTER_RAX), R(ZYDIS_REGISTER_RDX)});
    // Kept on the stack, as the instruction and its renamed copies may use up all registers.
    Emit(c, ZYDIS_MNEMONIC_MOV, {M(ZYDIS_REGISTER_RSP, kStart, 8), R(ZYDIS_REGISTER_RAX)});
    for (ZydisRegister r : {ZYDIS_REGISTER_RAX, ZYDIS_REGISTER_RDX}) {
        auto v = plan.values.find(r);
        if (v != plan.values.end()) Emit(c, ZYDIS_MNEMONIC_MOV, {R(r), I(static_cast<int64_t>(v->second))});
    }
    // The loop starts on a 64-byte line of its own.
    const size_t codeStart = (constants + 63) / 64 * 64;
    while ((codeStart + c.size()) % 64) {
        // 15 bytes is the longest a single instruction can be, so longer gaps take several NOPs:
        // at offset 100 the gap is 28 bytes, filled as 15 and 13.
        const size_t pad = std::min<size_t>(64 - (codeStart + c.size()) % 64, 15);
        const size_t at = c.size();
        c.resize(at + pad);
        ZydisEncoderNopFill(&c[at], pad);
    }
    const size_t top = c.size();
    for (uint32_t i = 0; i < copies; ++i) c.insert(c.end(), body.unit.begin(), body.unit.end());
    Emit(c, ZYDIS_MNEMONIC_DEC, {R(plan.counter)});
    // The jump counts from the end of the branch, which is 6 bytes long: two of opcode and four of
    // displacement. With the top at 128 and the branch starting at 500, the value is 128 - 506 =
    // -378.
    const int32_t back = static_cast<int32_t>(top) - static_cast<int32_t>(c.size() + 6);
    c.push_back(0x0F);
    c.push_back(0x85);  // jnz rel32
    // The displacement is stored low byte first; the cast to unsigned makes the shifts of a
    // negative value plain bit moves.
    for (int i = 0; i < 4; ++i) c.push_back(static_cast<uint8_t>(static_cast<uint32_t>(back) >> (8 * i)));
    Emit(c, ZYDIS_MNEMONIC_RDTSC, {});
    Emit(c, ZYDIS_MNEMONIC_SHL, {R(ZYDIS_REGISTER_RDX), I(32)});
    Emit(c, ZYDIS_MNEMONIC_OR, {R(ZYDIS_REGISTER_RAX), R(ZYDIS_REGISTER_RDX)});
    // The elapsed count stays in RAX as the return value, and nothing after this line writes RAX.
    // `entry_` returns a uint32_t, so the caller sees the low 32 bits.
    Emit(c, ZYDIS_MNEMONIC_SUB, {R(ZYDIS_REGISTER_RAX), M(ZYDIS_REGISTER_RSP, kStart, 8)});
    // Comes before the legacy MOVUPS restores below, which could be slowed by upper vector halves
    // still in use.
    if (plan.usesVex) Emit(c, ZYDIS_MNEMONIC_VZEROUPPER, {});
    // The calling conventions expect the direction flag clear on return, and the timed instruction
    // may have set it.
    Emit(c, ZYDIS_MNEMONIC_CLD, {});
    // Empties the x87 register stack but also resets the control word, so the saved one has to be
    // loaded after it.
    Emit(c, ZYDIS_MNEMONIC_FNINIT, {});
    Emit(c, ZYDIS_MNEMONIC_FLDCW, {M(ZYDIS_REGISTER_RSP, kSavedFpuControl, 2)});
    Emit(c, ZYDIS_MNEMONIC_LDMXCSR, {M(ZYDIS_REGISTER_RSP, kSavedMxcsr, 4)});
    for (int i = 0; i < 10; ++i)
        Emit(c, ZYDIS_MNEMONIC_MOVUPS,
             {R(static_cast<ZydisRegister>(ZYDIS_REGISTER_XMM6 + i)), M(ZYDIS_REGISTER_RSP, kSavedXmm + 16 * i, 16)});
    Emit(c, ZYDIS_MNEMONIC_ADD, {R(ZYDIS_REGISTER_RSP), I(kFrame)});
    // Pops in the reverse order of the pushes, so each register gets its own value back.
    for (int i = 7; i >= 0; --i) Emit(c, ZYDIS_MNEMONIC_POP, {R(saved[i])});
    Emit(c, ZYDIS_MNEMONIC_RET, {});

    // Checked before the copies, so that nothing is written past the end of the block.
    if (codeStart + c.size() > size) return false;
    if (!fills.empty()) std::memcpy(base, fills.data(), fills.size());  // no vectors: no fills, and no pointer to copy from
    std::memcpy(base + codeStart, c.data(), c.size());
    // Comes after both copies, while the memory is still being written; `entry_` is set only once
    // this succeeds.
    if (!platform::MakeExecutable(memory)) return false;
    entry_ = reinterpret_cast<uint32_t (*)()>(base + codeStart);
    return true;
}

}  // namespace timing
