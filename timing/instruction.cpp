// Intel syntax into Zydis's encoder request, and Zydis's decoder on what it
// encodes: the roles a chain is built from and the reasons not to run it.
#include "instruction.h"

#include <cpuid.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>

namespace timing {

namespace {

// Each character goes through unsigned char because tolower is undefined for negative values,
// which a plain char can hold.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Text of nothing but blanks returns early, since substr from npos would throw. Callers can
// therefore pass any slice of a line and test the result for emptiness.
std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The table is built once, on the first call, by asking Zydis for the name of each enumerator. It
// starts at 1 because 0 is the invalid mnemonic. Callers get a reference to the one static map, so
// iterators from separate calls can be compared.
const std::map<std::string, ZydisMnemonic>& Mnemonics() {
    static const std::map<std::string, ZydisMnemonic> names = [] {
        std::map<std::string, ZydisMnemonic> m;
        for (int i = 1; i <= ZYDIS_MNEMONIC_MAX_VALUE; ++i) {
            const char* name = ZydisMnemonicGetString(static_cast<ZydisMnemonic>(i));
            if (name) m.emplace(name, static_cast<ZydisMnemonic>(i));
        }
        return m;
    }();
    return names;
}

// Built like Mnemonics(). Value 0 is left out because it is ZYDIS_REGISTER_NONE, which
// RegisterNamed returns for a name not found here.
const std::map<std::string, ZydisRegister>& Registers() {
    static const std::map<std::string, ZydisRegister> names = [] {
        std::map<std::string, ZydisRegister> m;
        for (int i = 1; i <= ZYDIS_REGISTER_MAX_VALUE; ++i) {
            const char* name = ZydisRegisterGetString(static_cast<ZydisRegister>(i));
            if (name) m.emplace(name, static_cast<ZydisRegister>(i));
        }
        return m;
    }();
    return names;
}

// A number as compilers and manuals write it: 10, -3, 0x1f, 1fh.
bool ReadNumber(const std::string& text, int64_t& value) {
    std::string t = Trim(text);
    // The sign is taken off first so that the base prefix is looked for at the start of the
    // digits: -0x10 becomes 0x10 with negative set, and ends as -16.
    bool negative = false;
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
        negative = t[0] == '-';
        t = Trim(t.substr(1));
    }
    if (t.empty()) return false;
    int base = 10;
    // Only lower-case x and h are recognised, so the text must have been through Lower. The h form
    // also needs a leading digit: 1fh is 31, while ah stays a register name and is no number.
    if (t.size() > 2 && t[0] == '0' && t[1] == 'x') {
        base = 16;
        t = t.substr(2);
    } else if (t.size() > 1 && t.back() == 'h' && std::isdigit(static_cast<unsigned char>(t[0]))) {
        base = 16;
        t.pop_back();
    }
    char* end = nullptr;
    const unsigned long long magnitude = std::strtoull(t.c_str(), &end, base);
    // Anything left over after the digits makes the whole text no number, so 12ab fails instead of
    // reading as 12. The value is written only on success.
    if (!end || *end) return false;
    value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

// The memory sizes Intel syntax names, in bytes.
const std::map<std::string, uint16_t> kSizeWords = {
    {"byte", 1},    {"word", 2},     {"dword", 4},    {"qword", 8},    {"tbyte", 10},
    {"xmmword", 16}, {"oword", 16},  {"ymmword", 32}, {"zmmword", 64},
};

// The decorations of an EVEX operand: "{k1}", "{z}", "{1to16}", split off.
std::string TakeDecorations(std::string text, std::vector<std::string>& decorations) {
    size_t open;
    // Each pass cuts out one pair of braces, so zmm1{k1}{z} leaves zmm1 and the list k1, z in that
    // order. An opening brace with no partner stops the loop and stays in the text, where it fails
    // to read as an operand later.
    while ((open = text.find('{')) != std::string::npos) {
        const size_t close = text.find('}', open);
        if (close == std::string::npos) break;
        decorations.push_back(Trim(text.substr(open + 1, close - open - 1)));
        text.erase(open, close - open + 1);
    }
    return Trim(text);
}

// Fills the operand from text such as "dword ptr [rax+rcx*8-0x10]". The operand must come in
// zeroed, because displacements are added up and a size of 0 means none was given. On failure bad
// holds the piece that could not be read, and the operand may be half filled.
bool ReadMemory(const std::string& text, ZydisEncoderOperand& operand, std::string& bad) {
    std::string t = text;
    operand.type = ZYDIS_OPERAND_TYPE_MEMORY;
    operand.mem.base = operand.mem.index = ZYDIS_REGISTER_NONE;
    operand.mem.scale = 0;
    // First opening and last closing bracket, so a nested or doubled bracket lands inside and
    // fails there as an unreadable term.
    const size_t open = t.find('['), close = t.rfind(']');
    if (open == std::string::npos || close == std::string::npos || close < open) {
        bad = text;
        return false;
    }
    // Before the bracket: "dword ptr", a segment ("fs:").
    std::istringstream words(t.substr(0, open));
    std::string word;
    while (words >> word) {
        if (word.back() == ':') word.pop_back();
        // The word ptr carries no information of its own; the size word alone sets mem.size, and
        // with several the last one counts.
        if (word == "ptr") continue;
        auto size = kSizeWords.find(word);
        if (size != kSizeWords.end()) {
            operand.mem.size = size->second;
            continue;
        }
        bad = word;
        return false;
    }
    if (!Trim(t.substr(close + 1)).empty()) {
        bad = Trim(t.substr(close + 1));
        return false;
    }
    // Inside: terms joined by + and -.
    const std::string inside = t.substr(open + 1, close - open - 1);
    // Walks from sign to sign. For rax+rcx*8-0x10 the terms are rax as base, rcx with scale 8 as
    // index, and 0x10 with sign -1, which makes the displacement -16.
    size_t at = 0;
    int sign = 1;
    while (at <= inside.size()) {
        size_t next = inside.find_first_of("+-", at);
        if (next == std::string::npos) next = inside.size();
        const std::string term = Trim(inside.substr(at, next - at));
        // An empty term, such as the one before a leading sign, is skipped rather than refused.
        if (!term.empty()) {
            const size_t star = term.find('*');
            int64_t number = 0;
            if (star != std::string::npos) {
                std::string left = Trim(term.substr(0, star)), right = Trim(term.substr(star + 1));
                // Accepts 8*rcx as well as rcx*8: if the left side reads as a number the two
                // change places, so that left is the register from here on.
                if (ReadNumber(left, number)) std::swap(left, right);
                const ZydisRegister index = RegisterNamed(left);
                // An address has one index and can only add it, so a second scaled term or one
                // after a minus is refused. The scale itself is left for the encoder to judge.
                if (!index || !ReadNumber(right, number) || sign < 0 || operand.mem.index) {
                    bad = term;
                    return false;
                }
                operand.mem.index = index;
                operand.mem.scale = static_cast<uint8_t>(number);
            } else if (ZydisRegister reg = RegisterNamed(term)) {
                if (sign < 0) {
                    bad = term;
                    return false;
                }
                // Plain registers fill the base first, then the index with scale 1. In
                // [rcx*4+rax+rbx] the index is already taken by rcx and the base by rax, so rbx is
                // refused.
                if (!operand.mem.base) operand.mem.base = reg;
                else if (!operand.mem.index) {
                    operand.mem.index = reg;
                    operand.mem.scale = 1;
                } else {
                    bad = term;
                    return false;
                }
            } else if (ReadNumber(term, number)) {
                // Displacements add up, so [rax+8-0x10] ends at -8.
                operand.mem.displacement += sign * number;
            } else {
                bad = term;
                return false;
            }
        }
        // The loop ends here once the last term is done. Its condition lets at equal the length,
        // so that a trailing sign gives one last empty term.
        if (next >= inside.size()) break;
        sign = inside[next] == '-' ? -1 : 1;
        at = next + 1;
    }
    return true;
}

// The operands of the text, split at the commas outside brackets and braces.
std::vector<std::string> SplitOperands(const std::string& text) {
    std::vector<std::string> parts;
    // Depth counts open brackets and braces together, and only a comma at depth 0 ends an operand.
    int depth = 0;
    std::string current;
    for (char c : text) {
        if (c == '[' || c == '{') ++depth;
        if (c == ']' || c == '}') --depth;
        if (c == ',' && depth == 0) {
            parts.push_back(Trim(current));
            current.clear();
        } else {
            current += c;
        }
    }
    // Empty text gives no parts at all, as an instruction without operands needs. After a comma
    // the last part is kept even when empty, so "rax," gives two parts and ParseInstruction can
    // refuse the second.
    if (!Trim(current).empty() || !parts.empty()) parts.push_back(Trim(current));
    return parts;
}

// Zydis gives the width in bits, and it can depend on the machine mode, hence the explicit 64-bit
// mode.
uint16_t RegisterBytes(ZydisRegister reg) {
    return static_cast<uint16_t>(ZydisRegisterGetWidth(ZYDIS_MACHINE_MODE_LONG_64, reg) / 8);
}

// Tries the request as it is, then with the memory operand's size each way
// the mnemonic may want it where the text gave none (lea's, a load's whose
// register says nothing of it), then with the EVEX forms' mask k0 after the
// destination where the text gave no mask.
bool EncodeSomeForm(ZydisEncoderRequest& request, bool sizeGiven) {
    // The bytes and length serve only to learn whether a form encodes. What the caller keeps is
    // the request, changed in place to the form that worked.
    uint8_t bytes[ZYDIS_MAX_INSTRUCTION_LENGTH];
    size_t length;
    std::vector<int> memories;
    for (int i = 0; i < request.operand_count; ++i)
        if (request.operands[i].type == ZYDIS_OPERAND_TYPE_MEMORY) memories.push_back(i);
    // Works on the request it is handed, so the size that succeeded stays in it. With a size in
    // the text there is no search: another size would be a different instruction from the one
    // written.
    auto trySizes = [&](ZydisEncoderRequest& r) {
        if (Encode(r, bytes, length)) return true;
        if (sizeGiven || memories.empty()) return false;
        // The starting size is also the last candidate, so a search that fails leaves the request
        // with the size it came with and the forms tried next start from there.
        const uint16_t first = r.operands[memories[0]].mem.size;
        for (uint16_t size : {uint16_t(0), uint16_t(1), uint16_t(2), uint16_t(4), uint16_t(8), uint16_t(16),
                              uint16_t(32), uint16_t(64), uint16_t(10), first}) {
            // Every memory operand gets the same size in each try. For movd xmm0, [rax] the
            // register first suggests 16 bytes, which does not encode; the search then reaches 4,
            // which does.
            for (int m : memories) r.operands[m].mem.size = size;
            if (Encode(r, bytes, length)) return true;
        }
        return false;
    };
    if (trySizes(request)) return true;
    // Four-operand forms (XOP, FMA4) take their last register in the
    // immediate's upper half, which the request must say.
    if (request.operand_count == 4 && request.operands[3].type == ZYDIS_OPERAND_TYPE_REGISTER) {
        // Tried on a copy, so that the is4 mark does not leak into the masked form when this one
        // fails too.
        ZydisEncoderRequest is4 = request;
        is4.operands[3].reg.is4 = ZYAN_TRUE;
        if (trySizes(is4)) {
            request = is4;
            return true;
        }
    }
    // The mask goes in after a destination and needs a free slot in the fixed operand array, so a
    // request with no operands or a full one stops here.
    if (request.operand_count == 0 || request.operand_count >= ZYDIS_ENCODER_MAX_OPERANDS) return false;
    for (int i = 0; i < request.operand_count; ++i)
        if (request.operands[i].type == ZYDIS_OPERAND_TYPE_REGISTER &&
            ZydisRegisterGetClass(request.operands[i].reg.value) == ZYDIS_REGCLASS_MASK && i == 1)
            return false;  // a mask already given
    ZydisEncoderRequest masked = request;
    // Copies from the end backwards, so that no operand is overwritten before it has moved. The
    // operands zmm0, zmm1, zmm2 become zmm0, k0, zmm1, zmm2.
    for (int i = masked.operand_count; i > 1; --i) masked.operands[i] = masked.operands[i - 1];
    // The slot still holds the old second operand, so it is cleared before it becomes a register
    // operand.
    masked.operands[1] = {};
    masked.operands[1].type = ZYDIS_OPERAND_TYPE_REGISTER;
    masked.operands[1].reg.value = ZYDIS_REGISTER_K0;
    ++masked.operand_count;
    if (trySizes(masked)) {
        request = masked;
        return true;
    }
    return false;
}

// ---- CPUID. ----

struct Leaf {
    uint32_t a = 0, b = 0, c = 0, d = 0;
};

// The highest leaf is asked for separately in the basic and the extended range, chosen by the top
// bit. A leaf beyond it gives all zeros, so every feature bit in it reads as absent instead of
// picking up another leaf's data.
Leaf Cpuid(uint32_t leaf, uint32_t subleaf = 0) {
    Leaf r;
    const uint32_t top = __get_cpuid_max(leaf & 0x80000000u, nullptr);
    if (top < leaf) return r;
    __cpuid_count(leaf, subleaf, r.a, r.b, r.c, r.d);
    return r;
}

// The mask of register states the operating system has enabled (XCR0). Without OSXSAVE it is 0,
// which makes every feature that needs AVX or AVX-512 state count as missing.
uint64_t EnabledStates() {
    if (!(Cpuid(1).c & (1u << 27))) return 0;  // no OSXSAVE: XGETBV faults
    uint32_t lo, hi;
    asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return (static_cast<uint64_t>(hi) << 32) | lo;
}

// A feature counts only if its CPUID bit is set and the system also saves the registers it uses.
// Without the second condition an AVX instruction would fault on a processor that has AVX.
bool HasOne(const std::string& feature) {
    const Leaf l1 = Cpuid(1), l7 = Cpuid(7), l71 = Cpuid(7, 1), e1 = Cpuid(0x80000001), e8 = Cpuid(0x80000008);
    const uint64_t states = EnabledStates();
    // 0x6 is the XMM and YMM state; 0xE6 adds the mask registers and the two parts of the ZMM
    // state. All the bits must be set, hence the comparison with the mask itself.
    const bool avxState = (states & 0x6) == 0x6, zmmState = (states & 0xE6) == 0xE6;
    struct Bit {
        const char* name;
        uint32_t word;
        int bit;
        int state;  // 0 none, 1 AVX's registers, 2 AVX-512's
    };
    // Bits of leaf 1. The word letter names the result register for pick, which knows only b, c
    // and d; features reported in eax are tested after the tables.
    static const Bit bits[] = {
        {"SSE", 'd', 25, 0},         {"SSE2", 'd', 26, 0},        {"SSE3", 'c', 0, 0},
        {"PCLMULQDQ", 'c', 1, 0},    {"SSSE3", 'c', 9, 0},        {"FMA", 'c', 12, 1},
        {"CMPXCHG16B", 'c', 13, 0},  {"SSE4.1", 'c', 19, 0},      {"SSE4.2", 'c', 20, 0},
        {"MOVBE", 'c', 22, 0},       {"POPCNT", 'c', 23, 0},      {"AES", 'c', 25, 0},
        {"AVX", 'c', 28, 1},         {"F16C", 'c', 29, 1},        {"RDRAND", 'c', 30, 0},
        {"CMOV", 'd', 15, 0},
    };
    // Bits of leaf 7, subleaf 0, in the same layout.
    static const Bit bits7[] = {
        {"BMI1", 'b', 3, 0},           {"AVX2", 'b', 5, 1},          {"BMI2", 'b', 8, 0},
        {"AVX512F", 'b', 16, 2},       {"AVX512DQ", 'b', 17, 2},     {"RDSEED", 'b', 18, 0},
        {"ADX", 'b', 19, 0},           {"AVX512IFMA", 'b', 21, 2},   {"CLFLUSHOPT", 'b', 23, 0},
        {"CLWB", 'b', 24, 0},          {"AVX512CD", 'b', 28, 2},     {"SHA", 'b', 29, 0},
        {"AVX512BW", 'b', 30, 2},      {"AVX512VL", 'b', 31, 2},     {"AVX512VBMI", 'c', 1, 2},
        {"AVX512VBMI2", 'c', 6, 2},    {"GFNI", 'c', 8, 0},          {"VAES", 'c', 9, 1},
        {"VPCLMULQDQ", 'c', 10, 1},    {"AVX512VNNI", 'c', 11, 2},   {"AVX512BITALG", 'c', 12, 2},
        {"AVX512VPOPCNTDQ", 'c', 14, 2}, {"RDPID", 'c', 22, 0},      {"AVX512VP2INTERSECT", 'd', 8, 2},
        {"SERIALIZE", 'd', 14, 0},     {"AVX512FP16", 'd', 23, 2},
    };
    auto pick = [](const Leaf& l, uint32_t word) { return word == 'b' ? l.b : word == 'c' ? l.c : l.d; };
    auto stateOk = [&](int state) { return state == 0 || (state == 1 ? avxState : zmmState); };
    for (const Bit& b : bits)
        if (feature == b.name) return (pick(l1, b.word) >> b.bit & 1) && stateOk(b.state);
    for (const Bit& b : bits7)
        if (feature == b.name) return (pick(l7, b.word) >> b.bit & 1) && stateOk(b.state);
    // These come from other leaves: eax of leaf 7 subleaf 1, and the extended leaves 0x80000001
    // and 0x80000008.
    if (feature == "AVX-VNNI") return (l71.a >> 4 & 1) && avxState;
    if (feature == "AVX512BF16") return (l71.a >> 5 & 1) && zmmState;
    if (feature == "LZCNT") return e1.c >> 5 & 1;
    if (feature == "SSE4A") return e1.c >> 6 & 1;
    if (feature == "XOP") return (e1.c >> 11 & 1) && avxState;
    if (feature == "FMA4") return (e1.c >> 16 & 1) && avxState;
    if (feature == "TBM") return e1.c >> 21 & 1;
    if (feature == "CLZERO") return e8.b & 1;
    return false;  // a feature this table does not know is not assumed
}

}  // namespace

// Takes any case and surrounding blanks. The result for an unknown name is zero, so callers use it
// directly as a condition.
ZydisRegister RegisterNamed(const std::string& name) {
    auto found = Registers().find(Lower(Trim(name)));
    return found == Registers().end() ? ZYDIS_REGISTER_NONE : found->second;
}

std::string RegisterName(ZydisRegister reg) {
    const char* name = ZydisRegisterGetString(reg);
    return name ? name : "?";
}

// Maps a register to the widest one that contains it, so that accesses to its parts are booked
// together: al, ax and eax become rax, xmm3 and ymm3 become zmm3. Other classes, and no register
// at all, come back unchanged.
ZydisRegister Enclosing(ZydisRegister reg) {
    const ZydisRegisterClass cls = ZydisRegisterGetClass(reg);
    if (cls == ZYDIS_REGCLASS_XMM || cls == ZYDIS_REGCLASS_YMM)
        return ZydisRegisterEncode(ZYDIS_REGCLASS_ZMM, static_cast<ZyanU8>(ZydisRegisterGetId(reg)));
    if (cls == ZYDIS_REGCLASS_GPR8 || cls == ZYDIS_REGCLASS_GPR16 || cls == ZYDIS_REGCLASS_GPR32)
        return ZydisRegisterGetLargestEnclosing(ZYDIS_MACHINE_MODE_LONG_64, reg);
    return reg;
}

// The out buffer needs room for ZYDIS_MAX_INSTRUCTION_LENGTH bytes. Size goes in as that capacity
// and comes back as the bytes used; length is left alone on failure.
bool Encode(const ZydisEncoderRequest& request, uint8_t* out, size_t& length) {
    ZyanUSize size = ZYDIS_MAX_INSTRUCTION_LENGTH;
    if (!ZYAN_SUCCESS(ZydisEncoderEncodeInstruction(&request, out, &size))) return false;
    length = size;
    return true;
}

// Lowers the text, splits off prefixes and mnemonic, turns each operand into an encoder operand,
// and accepts the result only if EncodeSomeForm finds an encoding. The request returned is then
// the one that encodes, with sizes and mask filled in.
Parsed ParseInstruction(const std::string& line) {
    Parsed parsed;
    ZydisEncoderRequest& request = parsed.request;
    request.machine_mode = ZYDIS_MACHINE_MODE_LONG_64;
    std::string text = Lower(Trim(line));
    auto refuse = [&parsed](Refusal refusal, std::string detail) {
        parsed.refusal = refusal;
        parsed.detail = std::move(detail);
        return parsed;
    };
    if (text.empty()) return refuse(Refusal::Syntax, line);
    size_t space = text.find_first_of(" \t");
    std::string mnemonic = text.substr(0, space);
    std::string rest = space == std::string::npos ? "" : Trim(text.substr(space));
    // Prefixes the encoder takes as attributes.
    static const std::map<std::string, ZydisInstructionAttributes> prefixes = {
        {"lock", ZYDIS_ATTRIB_HAS_LOCK}, {"rep", ZYDIS_ATTRIB_HAS_REP},
        {"repe", ZYDIS_ATTRIB_HAS_REPE}, {"repz", ZYDIS_ATTRIB_HAS_REPE},
        {"repne", ZYDIS_ATTRIB_HAS_REPNE}, {"repnz", ZYDIS_ATTRIB_HAS_REPNE},
    };
    // Several prefixes may be stacked; each moves the next word into mnemonic. A prefix with
    // nothing after it is not consumed and gets looked up as a mnemonic instead.
    while (prefixes.count(mnemonic) && !rest.empty()) {
        request.prefixes |= prefixes.at(mnemonic);
        space = rest.find_first_of(" \t");
        mnemonic = rest.substr(0, space);
        rest = space == std::string::npos ? "" : Trim(rest.substr(space));
    }
    auto found = Mnemonics().find(mnemonic);
    if (found == Mnemonics().end()) return refuse(Refusal::UnknownMnemonic, mnemonic);
    request.mnemonic = found->second;

    const std::vector<std::string> parts = SplitOperands(rest);
    // Keeps one slot of the encoder's operand array back, since a mask written in braces becomes
    // an operand of its own.
    if (parts.size() > ZYDIS_ENCODER_MAX_OPERANDS - 1) return refuse(Refusal::NoEncoding, rest);
    bool sizeGiven = false;
    uint16_t registerBytes = 0;
    std::vector<ZydisEncoderOperand> operands;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::vector<std::string> decorations;
        const std::string part = TakeDecorations(parts[i], decorations);
        // Catches the gaps between commas and the one after a trailing comma.
        if (part.empty()) return refuse(Refusal::Syntax, parts[i]);
        ZydisEncoderOperand operand{};
        int64_t number;
        if (part.find('[') != std::string::npos) {
            std::string bad;
            if (!ReadMemory(part, operand, bad)) return refuse(Refusal::Syntax, bad);
            sizeGiven = sizeGiven || operand.mem.size != 0;
        } else if (ZydisRegister reg = RegisterNamed(part)) {
            operand.type = ZYDIS_OPERAND_TYPE_REGISTER;
            operand.reg.value = reg;
            // The first register operand decides the size guessed for memory operands that name
            // none.
            if (!registerBytes) registerBytes = RegisterBytes(reg);
        } else if (ReadNumber(part, number)) {
            operand.type = ZYDIS_OPERAND_TYPE_IMMEDIATE;
            operand.imm.s = number;
        } else {
            return refuse(Refusal::Syntax, part);
        }
        operands.push_back(operand);
        // Runs after the operand itself was pushed, because the encoder expects the mask right
        // behind it: zmm0{k1}, zmm1, zmm2 becomes zmm0, k1, zmm1, zmm2.
        for (const std::string& d : decorations) {
            if (d == "z") {
                request.evex.zeroing_mask = ZYAN_TRUE;
            } else if (ZydisRegister mask = RegisterNamed(d); mask && ZydisRegisterGetClass(mask) == ZYDIS_REGCLASS_MASK) {
                ZydisEncoderOperand m{};
                m.type = ZYDIS_OPERAND_TYPE_REGISTER;
                m.reg.value = mask;
                operands.push_back(m);
            } else if (d.rfind("1to", 0) == 0) {
                static const std::map<std::string, ZydisBroadcastMode> modes = {
                    {"1to2", ZYDIS_BROADCAST_MODE_1_TO_2},   {"1to4", ZYDIS_BROADCAST_MODE_1_TO_4},
                    {"1to8", ZYDIS_BROADCAST_MODE_1_TO_8},   {"1to16", ZYDIS_BROADCAST_MODE_1_TO_16},
                    {"1to32", ZYDIS_BROADCAST_MODE_1_TO_32},
                };
                auto mode = modes.find(d);
                if (mode == modes.end()) return refuse(Refusal::Syntax, "{" + d + "}");
                request.evex.broadcast = mode->second;
            } else {
                return refuse(Refusal::Syntax, "{" + d + "}");
            }
        }
    }
    // Masks can push the count past the number of parts checked above, and the copy below goes
    // into a fixed array, so this test has to come before it.
    if (operands.size() > ZYDIS_ENCODER_MAX_OPERANDS) return refuse(Refusal::NoEncoding, rest);
    // A memory operand with no size word takes the register operand's size
    // first (mov rax, [rsp] loads 8 bytes); other sizes are tried after.
    for (ZydisEncoderOperand& operand : operands)
        if (operand.type == ZYDIS_OPERAND_TYPE_MEMORY && !operand.mem.size) operand.mem.size = registerBytes;
    request.operand_count = static_cast<ZyanU8>(operands.size());
    std::copy(operands.begin(), operands.end(), request.operands);
    if (!EncodeSomeForm(request, sizeGiven)) return refuse(Refusal::NoEncoding, rest.empty() ? mnemonic : rest);
    return parsed;
}

// Turns Zydis's name of an instruction set into the features HasOne knows, joined by plus signs
// where several are needed. CpuHas takes that form apart again.
std::string FeatureOf(const std::string& set) {
    static const std::map<std::string, std::string> plain = {
        {"SSE", "SSE"},       {"SSE2", "SSE2"},       {"SSE3", "SSE3"},         {"SSSE3", "SSSE3"},
        {"SSE4", "SSE4.1"},   {"SSE42", "SSE4.2"},    {"SSE4A", "SSE4A"},       {"POPCNT", "POPCNT"},
        {"LZCNT", "LZCNT"},   {"BMI1", "BMI1"},       {"BMI2", "BMI2"},         {"ADOX_ADCX", "ADX"},
        {"AES", "AES"},       {"PCLMULQDQ", "PCLMULQDQ"}, {"SHA", "SHA"},       {"MOVBE", "MOVBE"},
        {"RDRAND", "RDRAND"}, {"RDSEED", "RDSEED"},   {"CMPXCHG16B", "CMPXCHG16B"}, {"TBM", "TBM"},
        {"XOP", "XOP"},       {"FMA4", "FMA4"},       {"RDPID", "RDPID"},       {"CLZERO", "CLZERO"},
        {"CLFLUSHOPT", "CLFLUSHOPT"}, {"CLWB", "CLWB"}, {"SERIALIZE", "SERIALIZE"}, {"AVX", "AVX"},
        {"AVX2", "AVX2"},     {"AVX2GATHER", "AVX2"}, {"FMA", "FMA"},           {"F16C", "F16C"},
        {"AVXAES", "AVX+AES"}, {"AVX_VNNI", "AVX-VNNI"}, {"AVX_GFNI", "AVX+GFNI"}, {"GFNI", "GFNI"},
        {"VAES", "VAES"},     {"VPCLMULQDQ", "VPCLMULQDQ"}, {"CMOV", "CMOV"},
    };
    auto found = plain.find(set);
    if (found != plain.end()) return found->second;
    if (set.rfind("AVX512", 0) == 0) {
        // AVX512F_512, AVX512_VBMI2_256, AVX512BW_KOP: the family, and the
        // vector-length extension for the 128- and 256-bit forms.
        const size_t cut = set.rfind('_');
        // AVX512_VBMI2_256 splits into AVX512_VBMI2 and 256. Without underscores the family is
        // AVX512VBMI2, and the answer is AVX512F+AVX512VBMI2+AVX512VL. AVX512BW_KOP gives
        // AVX512F+AVX512BW, since KOP is no vector length.
        std::string family = set.substr(0, cut), width = set.substr(cut + 1);
        family.erase(std::remove(family.begin(), family.end(), '_'), family.end());
        if (family == "AVX512") family = set;  // no width suffix
        std::string feature = family;
        if (width == "128" || width == "256" || width == "128N") feature += "+AVX512VL";
        if (family != "AVX512F") feature = "AVX512F+" + feature;
        return feature;
    }
    return "";
}

// Every part between the plus signs must be present. Names with a hyphen, such as AVX-VNNI, stay
// whole.
bool CpuHas(const std::string& feature) {
    std::istringstream parts(feature);
    std::string one;
    while (std::getline(parts, one, '+'))
        if (!one.empty() && !HasOne(one)) return false;
    return true;
}

// Parses and encodes the text, then decodes the bytes again, because only the decoder tells the
// hidden operands, flags and instruction set. From these it fills the accesses and decides on a
// refusal. The fields after detail are filled only as far as the work got before a refusal.
Instruction ReadInstruction(const std::string& text, bool checkCpu) {
    Instruction in;
    in.text = Trim(text);
    Parsed parsed = ParseInstruction(text);
    in.request = parsed.request;
    in.refusal = parsed.refusal;
    in.detail = parsed.detail;
    if (in.refusal != Refusal::None) return in;
    // The parser has already encoded this request once; this call keeps the bytes and their
    // length.
    Encode(in.request, in.bytes, in.length);

    ZydisDecoder decoder;
    ZydisDecoderInit(&decoder, ZYDIS_MACHINE_MODE_LONG_64, ZYDIS_STACK_WIDTH_64);
    if (!ZYAN_SUCCESS(ZydisDecoderDecodeFull(&decoder, in.bytes, in.length, &in.decoded, in.operands))) {
        in.refusal = Refusal::NoEncoding;
        return in;
    }
    const ZydisDecodedInstruction& d = in.decoded;
    in.isaSet = ZydisISASetGetString(d.meta.isa_set) ? ZydisISASetGetString(d.meta.isa_set) : "";
    if (d.cpu_flags) {
        in.flagsRead = d.cpu_flags->tested;
        // Flags left undefined count as written, since their old value cannot be relied on
        // afterwards.
        in.flagsWritten = d.cpu_flags->modified | d.cpu_flags->set_0 | d.cpu_flags->set_1 | d.cpu_flags->undefined;
    }
    // Keeps one entry per whole register. For add rax, [rax+rbx] the entry for rax is read,
    // written and part of an address, with operand 0, and rbx gets its own entry with operand -1.
    // A register stays hidden only if all its uses are; the element type is the first use's.
    auto note = [&in](ZydisRegister reg, bool read, bool written, bool hidden, bool address, int operand,
                      ZydisElementType element) {
        if (!reg) return;
        for (Access& a : in.accesses)
            if (a.reg == reg) {
                a.read |= read;
                a.written |= written;
                a.hidden &= hidden;
                a.address |= address;
                if (a.operand < 0) a.operand = operand;
                return;
            }
        in.accesses.push_back({reg, read, written, hidden, address, element, operand});
    };
    bool stackWritten = false;
    for (int i = 0; i < d.operand_count; ++i) {
        const ZydisDecodedOperand& op = in.operands[i];
        const bool hidden = op.visibility != ZYDIS_OPERAND_VISIBILITY_EXPLICIT;
        // Hidden operands get -1, as there is nothing in the written text to point at.
        const int explicitIndex = hidden ? -1 : i;
        const bool read = op.actions & ZYDIS_OPERAND_ACTION_MASK_READ;
        const bool written = op.actions & ZYDIS_OPERAND_ACTION_MASK_WRITE;
        if (op.type == ZYDIS_OPERAND_TYPE_REGISTER) {
            const ZydisRegisterClass cls = ZydisRegisterGetClass(op.reg.value);
            if (cls == ZYDIS_REGCLASS_FLAGS) continue;  // cpu_flags says which
            if (cls == ZYDIS_REGCLASS_IP) {
                if (written) in.refusal = Refusal::ControlFlow;
                continue;
            }
            if (cls == ZYDIS_REGCLASS_X87) {
                in.refusal = Refusal::X87;
                continue;
            }
            if (cls == ZYDIS_REGCLASS_SEGMENT || cls == ZYDIS_REGCLASS_CONTROL || cls == ZYDIS_REGCLASS_DEBUG ||
                cls == ZYDIS_REGCLASS_TABLE || cls == ZYDIS_REGCLASS_TEST) {
                // Reading a segment register is let through; writing one, or touching the other
                // classes here in any way, is refused.
                if (written || cls != ZYDIS_REGCLASS_SEGMENT) in.refusal = Refusal::SystemState;
                continue;
            }
            if (cls == ZYDIS_REGCLASS_MMX || cls == ZYDIS_REGCLASS_TMM || cls == ZYDIS_REGCLASS_BOUND) {
                in.refusal = Refusal::Unsupported;
                in.detail = RegisterName(op.reg.value);
                continue;
            }
            const ZydisRegister whole = Enclosing(op.reg.value);
            // Compared after widening, so a write to esp or sp is noticed as well.
            if (whole == ZYDIS_REGISTER_RSP && written) stackWritten = true;
            note(whole, read, written, hidden, false, explicitIndex, op.element_type);
        } else if (op.type == ZYDIS_OPERAND_TYPE_MEMORY) {
            if (op.mem.type == ZYDIS_MEMOP_TYPE_AGEN) {
                // lea: an address formed, nothing read.
            } else {
                in.readsMemory |= read;
                in.writesMemory |= written;
            }
            if (!hidden) in.memoryOperand = i;
            if (op.mem.base == ZYDIS_REGISTER_RIP) {
                in.refusal = Refusal::Unsupported;
                in.detail = "rip";
            }
            // The stack's own hidden operands are push's and pop's.
            if (hidden && op.mem.base == ZYDIS_REGISTER_RSP) stackWritten = true;
            // Base and index are read to form the address even when the memory itself is only
            // written, so both are noted as read. A missing base or index is NONE, which note
            // drops.
            note(Enclosing(op.mem.base), true, false, hidden, true, -1, ZYDIS_ELEMENT_TYPE_INT);
            note(Enclosing(op.mem.index), true, false, hidden, true, -1, ZYDIS_ELEMENT_TYPE_INT);
        }
    }
    // The reasons not to run it, most telling first.
    const ZydisInstructionCategory category = d.meta.category;
    // The order decides which reason is told, and most branches replace one set in the loop. A ret
    // also moves the stack pointer, but control flow is tested first and wins; push reaches the
    // stack branch. The system branch alone keeps a reason found earlier.
    if (d.attributes & ZYDIS_ATTRIB_IS_PRIVILEGED) in.refusal = Refusal::Privileged;
    else if (category == ZYDIS_CATEGORY_COND_BR || category == ZYDIS_CATEGORY_UNCOND_BR ||
             category == ZYDIS_CATEGORY_CALL || category == ZYDIS_CATEGORY_RET)
        in.refusal = Refusal::ControlFlow;
    else if (category == ZYDIS_CATEGORY_SYSCALL || category == ZYDIS_CATEGORY_SYSRET ||
             category == ZYDIS_CATEGORY_SYSTEM || category == ZYDIS_CATEGORY_INTERRUPT ||
             category == ZYDIS_CATEGORY_IO || category == ZYDIS_CATEGORY_IOSTRINGOP ||
             d.mnemonic == ZYDIS_MNEMONIC_CPUID || d.mnemonic == ZYDIS_MNEMONIC_XGETBV)
        in.refusal = in.refusal == Refusal::None ? Refusal::SystemState : in.refusal;
    else if (stackWritten || category == ZYDIS_CATEGORY_PUSH || category == ZYDIS_CATEGORY_POP)
        in.refusal = Refusal::StackPointer;
    else if (d.meta.isa_ext == ZYDIS_ISA_EXT_X87 || category == ZYDIS_CATEGORY_X87_ALU)
        in.refusal = Refusal::X87;
    if (in.refusal != Refusal::None) return in;
    // Comes last, so that the processor is asked only about an instruction that could otherwise be
    // timed. With checkCpu false the text is read the same way on any processor.
    if (checkCpu) {
        const std::string feature = FeatureOf(in.isaSet);
        if (!feature.empty() && !CpuHas(feature)) {
            in.refusal = Refusal::MissingFeature;
            in.detail = feature;
        }
    }
    return in;
}

// Uses the detail for four of the reasons only, so whoever sets Syntax, UnknownMnemonic,
// MissingFeature or Unsupported must fill it too.
std::string RefusalText(const Instruction& in) {
    const std::string& t = in.text;
    switch (in.refusal) {
    case Refusal::None: return "";
    case Refusal::Syntax: return "'" + t + "': cannot read '" + in.detail + "'";
    case Refusal::UnknownMnemonic: return "'" + t + "': unknown mnemonic '" + in.detail + "'";
    case Refusal::NoEncoding: return "'" + t + "': no encoding of these operands";
    case Refusal::Privileged: return "'" + t + "': a privileged instruction, not run in user mode";
    case Refusal::ControlFlow: return "'" + t + "': changes the flow of control, not timed";
    case Refusal::SystemState: return "'" + t + "': changes or asks the system's state, not timed";
    case Refusal::StackPointer: return "'" + t + "': changes the stack pointer, which the loop runs on";
    case Refusal::X87: return "'" + t + "': x87 instructions are not timed yet";
    case Refusal::MissingFeature: return "'" + t + "': this processor lacks " + in.detail + " (by CPUID)";
    case Refusal::Unsupported: return "'" + t + "': operand " + in.detail + " is not set up by the timing loops";
    }
    return "";
}

}  // namespace timing
