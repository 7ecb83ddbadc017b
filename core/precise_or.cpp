// The careful figures of the OR suites: for each form of OR the designed
// suites time (a byte register, a 32-bit immediate, a register, a dword in
// memory), a pair of one dependent chain (its latency) and a pair of as many
// independent chains as the build can run (its throughput), each held beside
// the designed value line it is meant to explain.
#include <cmath>
#include <vector>

#include "harness.h"
#include "precise.h"
#include "precise_chains.h"
#include "units.h"
#include "zentorik.h"

namespace {

// The throughput chains of the register forms. An OR's latency is one clock,
// so a core that runs k ORs a clock shows it only over k independent chains
// or more; fewer read the chains' count instead of the core's. Cores run four
// to six ORs a clock (four ALUs on family 19h, six on family 1Ah), so the
// chains are as many as the build's registers allow, up to eight. 64-bit
// code runs eight in EAX, EBX, EDX, ESI, EDI and R8D..R10D (SIL, DIL and
// R8B..R10B for the byte form). 32-bit code has five registers beside ECX
// (EBP is the frame's wherever the compiler keeps one there), and three byte
// registers: AL, BL and DL (CL is ECX, and AH, BH and DH are not renamed
// apart from AL, BL and DL on AMD cores, so a chain through one waits for
// the other). Each build's figures name its own count. The source is ECX
// (CL): the frame's counter, only read, so it costs no register a chain
// could have; its decrement is ready long before the next iteration's ORs
// read it.
#define OR_BYTE_ON(r) "orb %%cl, %%" r "\n\t"
#define OR_IMM_ON(r) "orl $0xAAAA, %%" r "\n\t"
#define OR_REG_ON(r) "orl %%ecx, %%" r "\n\t"
#define ON_LEGACY_REGISTERS(form) form("eax") form("ebx") form("edx") form("esi") form("edi")
#if defined(__x86_64__)
#define OR_BYTE_INDEPENDENT                                                                   \
    OR_BYTE_ON("al") OR_BYTE_ON("bl") OR_BYTE_ON("dl") OR_BYTE_ON("sil") OR_BYTE_ON("dil")    \
    OR_BYTE_ON("r8b") OR_BYTE_ON("r9b") OR_BYTE_ON("r10b")
#define OR_IMM_INDEPENDENT \
    ON_LEGACY_REGISTERS(OR_IMM_ON) OR_IMM_ON("r8d") OR_IMM_ON("r9d") OR_IMM_ON("r10d")
#define OR_REG_INDEPENDENT \
    ON_LEGACY_REGISTERS(OR_REG_ON) OR_REG_ON("r8d") OR_REG_ON("r9d") OR_REG_ON("r10d")
#define OR_BYTE_FEW 2
#define OR_BYTE_MANY 10
#else
#define OR_BYTE_INDEPENDENT OR_BYTE_ON("al") OR_BYTE_ON("bl") OR_BYTE_ON("dl")
#define OR_IMM_INDEPENDENT ON_LEGACY_REGISTERS(OR_IMM_ON)
#define OR_REG_INDEPENDENT ON_LEGACY_REGISTERS(OR_REG_ON)
#define OR_BYTE_FEW 4
#define OR_BYTE_MANY 20
#endif
PRECISE_WIDE_PAIR(OrByteThroughput, OR_BYTE_FEW, OR_BYTE_MANY,
                  MnemonicCount(OR_BYTE_INDEPENDENT, "orb"), OR_BYTE_INDEPENDENT)
PRECISE_WIDE_PAIR(OrImmThroughput, 2, 10, MnemonicCount(OR_IMM_INDEPENDENT, "orl"),
                  OR_IMM_INDEPENDENT)
PRECISE_WIDE_PAIR(OrRegThroughput, 2, 10, MnemonicCount(OR_REG_INDEPENDENT, "orl"),
                  OR_REG_INDEPENDENT)

// OR AL, BL: one chain through AL (latency); the byte chains above (throughput).
#define OR_BYTE_DEPENDENT "orb %b[src], %%al\n\t"
PRECISE_PAIR(OrByteLatency, 8, 48, MnemonicCount(OR_BYTE_DEPENDENT, "orb"),
             "", OR_BYTE_DEPENDENT, "")

// OR r32, imm32: one chain (latency); the wide chains (throughput).
#define OR_IMM_DEPENDENT "orl $0xAAAA, %[r1]\n\t"
PRECISE_PAIR(OrImmLatency, 4, 16, MnemonicCount(OR_IMM_DEPENDENT, "orl"),
             "", OR_IMM_DEPENDENT, "")

// OR r32, r32: one chain through r1 (latency); the wide chains (throughput).
#define OR_REG_DEPENDENT "orl %[r2], %[r1]\n\t"
PRECISE_PAIR(OrRegLatency, 8, 48, MnemonicCount(OR_REG_DEPENDENT, "orl"),
             "", OR_REG_DEPENDENT, "")

// OR [v], imm32 on dwords addressed by the stack pointer, as a local's are
// where the compiler keeps them and as the benchmark's are: a core that
// renames a stack-pointer-relative chain through memory runs it in about a
// clock, and one through another register's address at the store-forwarding
// latency instead, so the address is written out rather than left to a
// build (a sanitizer's keeps its locals elsewhere). The dwords lie in the
// 128 bytes below the stack pointer, which neither the compiler (the core
// is built without a red zone) nor a signal's frame uses, and which nothing
// reads: their values do not matter.
#if defined(__x86_64__)
#define STACK_DWORD(i) "-128+" #i "*4(%%rsp)"
#else
#define STACK_DWORD(i) "-128+" #i "*4(%%esp)"
#endif
#define OR_MEM_ON(i) "orl $0xAAAA, " STACK_DWORD(i) "\n\t"
// One read-modify-write chain on one dword (latency).
#define OR_MEM_DEPENDENT OR_MEM_ON(0)
PRECISE_PAIR(OrMemLatency, 2, 10, MnemonicCount(OR_MEM_DEPENDENT, "orl"),
             "", OR_MEM_DEPENDENT, "")
// Throughput: the chains must cover the forwarding latency times the stores
// a clock, or the figure reads that latency over the chains instead of the
// core's stores. Family 19h stores two dwords a clock and forwards in about
// three clocks, so it needs six chains; family 1Ah forwards in no time of
// its own. Sixteen leave room for a core that forwards in seven clocks.
#define OR_MEM_INDEPENDENT                                                                    \
    OR_MEM_ON(0) OR_MEM_ON(1) OR_MEM_ON(2) OR_MEM_ON(3) OR_MEM_ON(4) OR_MEM_ON(5) OR_MEM_ON(6) \
    OR_MEM_ON(7) OR_MEM_ON(8) OR_MEM_ON(9) OR_MEM_ON(10) OR_MEM_ON(11) OR_MEM_ON(12)           \
    OR_MEM_ON(13) OR_MEM_ON(14) OR_MEM_ON(15)
PRECISE_WIDE_PAIR(OrMemThroughput, 2, 6, MnemonicCount(OR_MEM_INDEPENDENT, "orl"),
                  OR_MEM_INDEPENDENT)

}  // namespace

const ChainPair kOrByteLatency{OrByteLatencyFew, OrByteLatencyMany, OrByteLatencyExtra};
const ChainPair kOrByteThroughput{OrByteThroughputFew, OrByteThroughputMany, OrByteThroughputExtra};
const ChainPair kOrImmLatency{OrImmLatencyFew, OrImmLatencyMany, OrImmLatencyExtra};
const ChainPair kOrImmThroughput{OrImmThroughputFew, OrImmThroughputMany, OrImmThroughputExtra};
const ChainPair kOrRegLatency{OrRegLatencyFew, OrRegLatencyMany, OrRegLatencyExtra};
const ChainPair kOrRegThroughput{OrRegThroughputFew, OrRegThroughputMany, OrRegThroughputExtra};
const ChainPair kOrMemLatency{OrMemLatencyFew, OrMemLatencyMany, OrMemLatencyExtra};
const ChainPair kOrMemThroughput{OrMemThroughputFew, OrMemThroughputMany, OrMemThroughputExtra};

namespace {

// A pair's figures where the clocks name the figures and run none
// (FiguresOf): NaN, of no runs.
PairFigure Timed(const ChainPair& pair, unsigned repeats) {
    if (!repeats) return {{NAN, NAN, NAN}, {NAN, NAN, NAN}};
    return TimePair(pair, repeats);
}

// A time per instruction from its ticks, in ns, and in core clocks of the
// runs' own moments; the spread is that of the runs in core clocks, which a
// moving clock does not widen.
PreciseFigure Time(const FigureIdentity& what, const ValueLine* beside, Reference reference,
                   const PreciseClocks& clocks, const ChainPair& pair) {
    PairFigure f = Timed(pair, clocks.repeats);
    return {what, beside, reference, f.ticks.value * 1000.0 / clocks.counterMHz.value, kUnitNs,
            f.clocks.value, f.clocks.spreadPercent, f.clocks.runs, f.clocks.cleanRuns};
}

// A latency of a one-clock instruction is one core clock; a throughput is
// held against more chains of the same form than the figure runs, in a loop
// of the benchmark's own.
constexpr Reference kOneClock = Reference::OneCoreClock, kNone = Reference::None;
constexpr Reference kOrByte = Reference::OrByteThroughputClocks,
                    kOrImm = Reference::OrImmThroughputClocks,
                    kOrReg = Reference::OrRegThroughputClocks,
                    kOrMem = Reference::OrMemThroughputClocks;

// Each figure's form and kind; a throughput's chains are the ones its loop
// body holds, counted in the body itself, so that the name says what ran.
constexpr FigureKind kLatency = FigureKind::Latency, kThroughput = FigureKind::Throughput;
constexpr unsigned kOrByteChains = MnemonicCount(OR_BYTE_INDEPENDENT, "orb");
constexpr unsigned kOrImmChains = MnemonicCount(OR_IMM_INDEPENDENT, "orl");
constexpr unsigned kOrRegChains = MnemonicCount(OR_REG_INDEPENDENT, "orl");
constexpr unsigned kOrMemDwords = MnemonicCount(OR_MEM_INDEPENDENT, "orl");

}  // namespace

void PreciseOrAsm(const PreciseClocks& c, std::vector<PreciseFigure>& out) {
    out.push_back(Time({"OR AL, BL", kLatency}, &kOrByteLine, kOneClock, c, kOrByteLatency));
    out.push_back(Time({"OR AL, BL", kThroughput, kOrByteChains}, &kOrByteLine, kOrByte, c, kOrByteThroughput));
    out.push_back(Time({"OR EBX, 0xAAAA", kLatency}, &kOrImmLine, kOneClock, c, kOrImmLatency));
    out.push_back(Time({"OR EBX, 0xAAAA", kThroughput, kOrImmChains}, &kOrImmLine, kOrImm, c, kOrImmThroughput));
    // Through memory, the store-forwarding latency: no one-clock reference.
    out.push_back(Time({"OR [v], 0xAAAA", kLatency}, &kOrMemLine, kNone, c, kOrMemLatency));
    out.push_back(Time({"OR [v], 0xAAAA", kThroughput, kOrMemDwords, ChainsThrough::Dwords}, &kOrMemLine, kOrMem, c,
                       kOrMemThroughput));
}

void PreciseOrCompiled(const PreciseClocks& c, std::vector<PreciseFigure>& out) {
    out.push_back(Time({"b = a | 0xF0F0: OR r32, imm32", kLatency}, &kImmStatementLine, kOneClock, c,
                       kOrImmLatency));
    out.push_back(Time({"b = a | 0xF0F0: OR r32, imm32", kThroughput, kOrImmChains}, &kImmStatementLine, kOrImm, c,
                       kOrImmThroughput));
    out.push_back(Time({"c = a | b: OR r32, r32", kLatency}, &kRegStatementLine, kOneClock, c, kOrRegLatency));
    out.push_back(Time({"c = a | b: OR r32, r32", kThroughput, kOrRegChains}, &kRegStatementLine, kOrReg, c,
                       kOrRegThroughput));
}
