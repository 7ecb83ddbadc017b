// The careful figures beside the designed readings. Each figure is a pair of
// timed loops in the designed frame that differ only in how many copies of
// the instruction under test the body holds: the frame, LOOP and whatever
// the counter reads cost cancel in the difference. Each loop of the pair runs
// `repeats` times on a warm core; the minimum of each loop is taken on its
// own and the two minima are differenced.
#include <algorithm>
#include <cmath>
#include <vector>

#include "harness.h"
#include "platform.h"
#include "precise.h"
#include "stats.h"
#include "zentorik.h"

namespace {

// One timed loop of `copies` copies of `body`, returning its tick count.
// Operands the bodies may use besides EAX and EDX (free inside the frame once
// the start reading is stored): [src] a byte-addressable register, [r1] and
// [r2] registers without a REX prefix, [v0]..[v3] memory dwords. `before` and
// `after` run outside the timed region (the x87 stack's set-up and clearing).
// A body's copies must fit LOOP's short jump back. Each chain starts on a
// 64-byte boundary of its own, so where its loop falls against the core's
// fetch and cache lines does not move with the code around it (it did: a
// throughput chain ran four times slower after an unrelated edit).
#define PRECISE_CHAIN(name, copies, before, body, after)                                      \
    __attribute__((noinline, aligned(64))) uint32_t name(uint32_t iterations) {               \
        Counter counter;                                                                      \
        uint32_t r1 = 1, r2 = 2, src = 0x55;                                                  \
        uint32_t v[4] = {0, 0, 0, 0};                                                         \
        asm volatile(before TIMED_LOOP_BEGIN ".rept " #copies "\n\t" body ".endr\n\t"         \
                         TIMED_LOOP_END after                                                 \
                     : COUNTER_OPERANDS(counter), [r1] "+R"(r1), [r2] "+R"(r2),               \
                       [v0] "+m"(v[0]), [v1] "+m"(v[1]), [v2] "+m"(v[2]), [v3] "+m"(v[3])     \
                     : [n] "m"(iterations), [src] "Q"(src)                                    \
                     : "eax", "ecx", "edx", "cc", "memory", X87_STACK);                       \
        return TickCount(counter.ticks);                                                      \
    }

// How many instructions of one copy of `body` begin with `mnemonic`: the
// instructions under test in a copy, read from the text the loop is built of.
constexpr uint32_t Count(const char* body, const char* mnemonic) {
    uint32_t count = 0;
    for (const char* at = body; *at; ++at) {
        if (at != body && at[-1] != '\t') continue;
        size_t i = 0;
        while (mnemonic[i] && at[i] == mnemonic[i]) ++i;
        if (!mnemonic[i] && at[i] == ' ') ++count;
    }
    return count;
}

// A pair: `few` and `many` copies of one body, and name##Extra, the
// instructions under test that `many` runs beyond `few` in one iteration:
// the copies' difference times `perCopy`, so a copy count changed here
// changes the count the figure is divided by.
#define PRECISE_PAIR(name, few, many, perCopy, before, body, after) \
    PRECISE_CHAIN(name##Few, few, before, body, after)               \
    PRECISE_CHAIN(name##Many, many, before, body, after)             \
    constexpr uint32_t name##Extra = (many - few) * (perCopy);

// The throughput chains of the register forms. An OR's latency is one clock
// and this core (an AMD EPYC of family 1Ah) runs more than five ORs a clock:
// four chains read 0.27 clocks an OR, five 0.23, six 0.21, seven 0.196 and
// eight 0.19, what thirteen chains of the benchmark's own loop read. So the
// chains are as many as the build's registers allow, up to eight. 64-bit
// code runs eight in EAX, EBX, EDX, ESI, EDI and R8D..R10D (SIL, DIL and
// R8B..R10B for the byte form), but seven for OR r32, imm32: a copy of eight
// is 50 bytes, LOOP's short jump then holds one copy against two, and a loop
// of one copy is bound by LOOP and the fetch around it (0.16 clocks an OR
// where seven chains, 43 bytes a copy, read the reference's 0.19). 32-bit
// code has five registers beside ECX (EBP is the frame's wherever the
// compiler keeps one there), and three byte registers: AL, BL and DL (CL is
// ECX, and AH, BH and DH are not renamed apart from AL, BL and DL on AMD
// cores, so a chain through one waits for the other). Each build's figures
// name its own count. The source is ECX (CL): the frame's counter, only read,
// so it costs no register a chain could have; LOOP's decrement is ready long
// before the next iteration's ORs read it. `few` holds at least two copies
// where the loop allows, since a loop of one copy of eight chains reads up to
// a sixth fast.
#define PRECISE_WIDE_CHAIN(name, copies, body)                                                \
    __attribute__((noinline, aligned(64))) uint32_t name(uint32_t iterations) {               \
        Counter counter;                                                                      \
        asm volatile(TIMED_LOOP_BEGIN ".rept " #copies "\n\t" body ".endr\n\t" TIMED_LOOP_END  \
                     : COUNTER_OPERANDS(counter)                                              \
                     : [n] "m"(iterations)                                                    \
                     : "eax", "ebx", "ecx", "edx", "esi", "edi", WIDE_CLOBBERS "cc", "memory"); \
        return TickCount(counter.ticks);                                                      \
    }
#define PRECISE_WIDE_PAIR(name, few, many, perCopy, body) \
    PRECISE_WIDE_CHAIN(name##Few, few, body)               \
    PRECISE_WIDE_CHAIN(name##Many, many, body)             \
    constexpr uint32_t name##Extra = (many - few) * (perCopy);

#define OR_BYTE_ON(r) "orb %%cl, %%" r "\n\t"
#define OR_IMM_ON(r) "orl $0xAAAA, %%" r "\n\t"
#define OR_REG_ON(r) "orl %%ecx, %%" r "\n\t"
#define ON_LEGACY_REGISTERS(form) form("eax") form("ebx") form("edx") form("esi") form("edi")
#if defined(__x86_64__)
#define WIDE_CLOBBERS "r8", "r9", "r10",
#define OR_BYTE_INDEPENDENT                                                                   \
    OR_BYTE_ON("al") OR_BYTE_ON("bl") OR_BYTE_ON("dl") OR_BYTE_ON("sil") OR_BYTE_ON("dil")    \
    OR_BYTE_ON("r8b") OR_BYTE_ON("r9b") OR_BYTE_ON("r10b")
#define OR_IMM_INDEPENDENT ON_LEGACY_REGISTERS(OR_IMM_ON) OR_IMM_ON("r8d") OR_IMM_ON("r9d")
#define OR_REG_INDEPENDENT \
    ON_LEGACY_REGISTERS(OR_REG_ON) OR_REG_ON("r8d") OR_REG_ON("r9d") OR_REG_ON("r10d")
#define OR_BYTE_FEW 2
#define OR_BYTE_MANY 5
#define OR_IMM_FEW 1
#define OR_IMM_MANY 2
#define OR_REG_FEW 2
#define OR_REG_MANY 5
#else
#define WIDE_CLOBBERS
#define OR_BYTE_INDEPENDENT OR_BYTE_ON("al") OR_BYTE_ON("bl") OR_BYTE_ON("dl")
#define OR_IMM_INDEPENDENT ON_LEGACY_REGISTERS(OR_IMM_ON)
#define OR_REG_INDEPENDENT ON_LEGACY_REGISTERS(OR_REG_ON)
#define OR_BYTE_FEW 3
#define OR_BYTE_MANY 16
#define OR_IMM_FEW 1
#define OR_IMM_MANY 4
#define OR_REG_FEW 2
#define OR_REG_MANY 10
#endif
PRECISE_WIDE_PAIR(OrByteThroughput, OR_BYTE_FEW, OR_BYTE_MANY, Count(OR_BYTE_INDEPENDENT, "orb"),
                  OR_BYTE_INDEPENDENT)
PRECISE_WIDE_PAIR(OrImmThroughput, OR_IMM_FEW, OR_IMM_MANY, Count(OR_IMM_INDEPENDENT, "orl"),
                  OR_IMM_INDEPENDENT)
PRECISE_WIDE_PAIR(OrRegThroughput, OR_REG_FEW, OR_REG_MANY, Count(OR_REG_INDEPENDENT, "orl"),
                  OR_REG_INDEPENDENT)

// OR AL, BL: one chain through AL (latency); the byte chains above (throughput).
#define OR_BYTE_DEPENDENT "orb %b[src], %%al\n\t"
PRECISE_PAIR(OrByteLatency, 8, 48, Count(OR_BYTE_DEPENDENT, "orb"),
             "", OR_BYTE_DEPENDENT, "")

// OR r32, imm32: one chain (latency); the wide chains (throughput).
#define OR_IMM_DEPENDENT "orl $0xAAAA, %[r1]\n\t"
PRECISE_PAIR(OrImmLatency, 4, 16, Count(OR_IMM_DEPENDENT, "orl"),
             "", OR_IMM_DEPENDENT, "")

// OR r32, r32: one chain through r1 (latency); the wide chains (throughput).
#define OR_REG_DEPENDENT "orl %[r2], %[r1]\n\t"
PRECISE_PAIR(OrRegLatency, 8, 48, Count(OR_REG_DEPENDENT, "orl"),
             "", OR_REG_DEPENDENT, "")

// OR [v], imm32: one read-modify-write chain on one dword (latency); four,
// on four dwords (throughput). The chains must cover the store-forwarding
// latency times the stores a clock. This core forwards a dword stored through
// the stack pointer to its next load in no time of its own (the chain on one
// dword reads one clock an OR, the OR's own) and stores two a clock, so two
// dwords would do; four leave room for a core that forwards in more time, and
// read half a clock an OR here, as two to sixteen dwords of the benchmark's
// loop do.
#define OR_MEM_DEPENDENT "orl $0xAAAA, %[v0]\n\t"
#define OR_MEM_INDEPENDENT \
    "orl $0xAAAA, %[v0]\n\torl $0xAAAA, %[v1]\n\torl $0xAAAA, %[v2]\n\torl $0xAAAA, %[v3]\n\t"
PRECISE_PAIR(OrMemLatency, 2, 10, Count(OR_MEM_DEPENDENT, "orl"),
             "", OR_MEM_DEPENDENT, "")
PRECISE_PAIR(OrMemThroughput, 1, 3, Count(OR_MEM_INDEPENDENT, "orl"),
             "", OR_MEM_INDEPENDENT, "")

// The designed MIPS body, one dependent ADD/SUB pair, unrolled.
#define ADD_SUB "addl %[src], %%eax\n\tsubl %%edx, %%eax\n\t"
PRECISE_PAIR(AddSub, 4, 28, Count(ADD_SUB, "addl") + Count(ADD_SUB, "subl"),
             "", ADD_SUB, "")

// x87: ST(0) holds 1.0 and ST(1)..ST(6) the sums. Every addition is the
// popping form after a copy of ST(0) is pushed, so the stack holds at most
// eight values and is balanced after each one; it is emptied after the loop.
#define X87_SET_UP "fldz\n\tfldz\n\tfldz\n\tfldz\n\tfldz\n\tfldz\n\tfld1\n\t"
#define X87_CLEAR                                                                         \
    "fstp %%st(0)\n\tfstp %%st(0)\n\tfstp %%st(0)\n\tfstp %%st(0)\n\tfstp %%st(0)\n\t"    \
    "fstp %%st(0)\n\tfstp %%st(0)\n\tfclex\n\t"
// One chain through the first sum (latency).
#define FADD_DEPENDENT "fld %%st(0)\n\tfaddp %%st, %%st(2)\n\t"
PRECISE_PAIR(FaddLatency, 6, 24, Count(FADD_DEPENDENT, "faddp"),
             X87_SET_UP, FADD_DEPENDENT, X87_CLEAR)

// Throughput: with a latency of about 6 clocks and one FADD unit, six chains
// leave the unit idle now and then (they read up to 1.9 clocks a FADD where
// seven read 1.0), so the chains fill the whole register file: ST(0) holds
// 1.0 and ST(1)..ST(7) seven sums, each added to in place by the
// non-popping FADD ST(i), ST(0), the stack never moving inside the loop.
#define X87_SET_UP_WIDE "fldz\n\tfldz\n\tfldz\n\tfldz\n\tfldz\n\tfldz\n\tfldz\n\tfld1\n\t"
#define X87_CLEAR_WIDE "fstp %%st(0)\n\t" X87_CLEAR
#define FADD_INDEPENDENT                                                                  \
    "fadd %%st, %%st(1)\n\tfadd %%st, %%st(2)\n\tfadd %%st, %%st(3)\n\t"                  \
    "fadd %%st, %%st(4)\n\tfadd %%st, %%st(5)\n\tfadd %%st, %%st(6)\n\tfadd %%st, %%st(7)\n\t"
PRECISE_PAIR(FaddThroughput, 1, 4, Count(FADD_INDEPENDENT, "fadd"),
             X87_SET_UP_WIDE, FADD_INDEPENDENT, X87_CLEAR_WIDE)

}  // namespace

const ChainPair kOrByteLatency{OrByteLatencyFew, OrByteLatencyMany, OrByteLatencyExtra};
const ChainPair kOrByteThroughput{OrByteThroughputFew, OrByteThroughputMany, OrByteThroughputExtra};
const ChainPair kOrImmLatency{OrImmLatencyFew, OrImmLatencyMany, OrImmLatencyExtra};
const ChainPair kOrImmThroughput{OrImmThroughputFew, OrImmThroughputMany, OrImmThroughputExtra};
const ChainPair kOrRegLatency{OrRegLatencyFew, OrRegLatencyMany, OrRegLatencyExtra};
const ChainPair kOrRegThroughput{OrRegThroughputFew, OrRegThroughputMany, OrRegThroughputExtra};
const ChainPair kOrMemLatency{OrMemLatencyFew, OrMemLatencyMany, OrMemLatencyExtra};
const ChainPair kOrMemThroughput{OrMemThroughputFew, OrMemThroughputMany, OrMemThroughputExtra};
const ChainPair kAddSub{AddSubFew, AddSubMany, AddSubExtra};
const ChainPair kFaddLatency{FaddLatencyFew, FaddLatencyMany, FaddLatencyExtra};
const ChainPair kFaddThroughput{FaddThroughputFew, FaddThroughputMany, FaddThroughputExtra};

Figure ReduceMinima(const std::vector<uint32_t>& few, const std::vector<uint32_t>& many,
                    double instructions) {
    // The minimum of each loop on its own, then their difference: the fastest
    // run of each is the one nothing else got into.
    uint32_t bestFew = *std::min_element(few.begin(), few.end());
    uint32_t bestMany = *std::min_element(many.begin(), many.end());
    std::vector<double> single;
    for (size_t i = 0; i < few.size() && i < many.size(); ++i)
        single.push_back(CountToDouble(Difference(few[i], many[i])) / instructions);
    return FigureOf(CountToDouble(Difference(bestFew, bestMany)) / instructions, single);
}

Figure TicksPerInstruction(const ChainPair& pair, unsigned repeats) {
    if (repeats < 1) repeats = 1;
    std::vector<uint32_t> few(repeats), many(repeats);
    SavedPriorities saved = EnterPriorityScope();
    WarmCore();
    for (unsigned i = 0; i < repeats; ++i) {
        few[i] = pair.few(kPreciseIterations);
        many[i] = pair.many(kPreciseIterations);
    }
    LeavePriorityScope(saved);
    return ReduceMinima(few, many,
                        static_cast<double>(pair.extraPerIteration) * kPreciseIterations);
}

Figure MeasureCounterMHz() {
    // Intervals of the system's clock, each as long as it happens to be: the
    // rate is ticks over the measured length, never over the asked one.
    std::vector<double> rates;
    for (unsigned i = 0; i < kCounterIntervals; ++i) {
        CounterMark first = MarkCounter();
        PlatformSleep(kCounterIntervalMs);
        CounterMark last = MarkCounter();
        rates.push_back(CounterMHzBetween(first, last));
    }
    // The upper middle, as this rate has always been taken (the count is odd
    // today, where every median agrees).
    return FigureOf(UpperMedian(rates), rates);
}

PreciseClocks MeasurePreciseClocks(unsigned repeats) {
    PreciseClocks clocks;
    clocks.repeats = repeats;
    clocks.counterMHz = MeasureCounterMHz();
    clocks.coreMHz = MeasureCoreClock();
    return clocks;
}

int PreciseDecimals(const std::string& unit) {
    if (unit == "MHz") return 3;  // the counter's rate to a thousandth of a MHz
    if (unit == "ns") return 4;
    if (unit == "per clock") return 3;
    return 1;  // MIPS, MFLOPS
}

namespace {

// A time per instruction from its ticks: in ns, and in core clocks.
PreciseFigure Time(const char* quantity, const ValueLine* beside, Reference reference,
                   const PreciseClocks& clocks, const ChainPair& pair) {
    Figure ticks = TicksPerInstruction(pair, clocks.repeats);
    double ns = ticks.value * 1000.0 / clocks.counterMHz.value;
    return {quantity, beside, reference, ns, "ns", ns * clocks.coreMHz.value / 1000.0,
            ticks.spreadPercent};
}

// A rate from the ticks of one instruction: instructions per microsecond,
// and core clocks per instruction.
PreciseFigure Rate(const char* quantity, const ValueLine* beside, Reference reference,
                   const char* unit, const PreciseClocks& clocks, const ChainPair& pair) {
    Figure ticks = TicksPerInstruction(pair, clocks.repeats);
    double rate = clocks.counterMHz.value / ticks.value;
    return {quantity, beside, reference, rate, unit, clocks.coreMHz.value / rate,
            ticks.spreadPercent};
}

// A latency of a one-clock instruction is one core clock; a throughput is
// held against more chains of the same form than the figure runs, in a loop
// of the benchmark's own.
constexpr Reference kOneClock = Reference::OneCoreClock, kNone = Reference::None;
constexpr Reference kOrByte = Reference::OrByteThroughputClocks,
                    kOrImm = Reference::OrImmThroughputClocks,
                    kOrReg = Reference::OrRegThroughputClocks,
                    kOrMem = Reference::OrMemThroughputClocks;

}  // namespace

void PreciseOrAsm(const PreciseClocks& c, std::vector<PreciseFigure>& out) {
    out.push_back(Time("OR AL, BL latency", &kOrByteLine, kOneClock, c, kOrByteLatency));
#if defined(__x86_64__)
    out.push_back(Time("OR AL, BL throughput, 8 chains", &kOrByteLine, kOrByte, c, kOrByteThroughput));
#else
    out.push_back(Time("OR AL, BL throughput, 3 chains", &kOrByteLine, kOrByte, c, kOrByteThroughput));
#endif
    out.push_back(Time("OR EBX, 0xAAAA latency", &kOrImmLine, kOneClock, c, kOrImmLatency));
#if defined(__x86_64__)
    out.push_back(Time("OR EBX, 0xAAAA throughput, 7 chains", &kOrImmLine, kOrImm, c, kOrImmThroughput));
#else
    out.push_back(Time("OR EBX, 0xAAAA throughput, 5 chains", &kOrImmLine, kOrImm, c, kOrImmThroughput));
#endif
    // Through memory, the store-forwarding latency: no one-clock reference.
    out.push_back(Time("OR [v], 0xAAAA latency", &kOrMemLine, kNone, c, kOrMemLatency));
    out.push_back(Time("OR [v], 0xAAAA throughput, 4 dwords", &kOrMemLine, kOrMem, c, kOrMemThroughput));
}

void PreciseOrCompiled(const PreciseClocks& c, std::vector<PreciseFigure>& out) {
    out.push_back(Time("b = a | 0xF0F0: OR r32, imm32 latency", &kImmStatementLine, kOneClock, c,
                       kOrImmLatency));
#if defined(__x86_64__)
    out.push_back(Time("b = a | 0xF0F0: OR r32, imm32 throughput, 7 chains", &kImmStatementLine,
                       kOrImm, c, kOrImmThroughput));
#else
    out.push_back(Time("b = a | 0xF0F0: OR r32, imm32 throughput, 5 chains", &kImmStatementLine,
                       kOrImm, c, kOrImmThroughput));
#endif
    out.push_back(Time("c = a | b: OR r32, r32 latency", &kRegStatementLine, kOneClock, c,
                       kOrRegLatency));
#if defined(__x86_64__)
    out.push_back(Time("c = a | b: OR r32, r32 throughput, 8 chains", &kRegStatementLine, kOrReg, c,
                       kOrRegThroughput));
#else
    out.push_back(Time("c = a | b: OR r32, r32 throughput, 5 chains", &kRegStatementLine, kOrReg, c,
                       kOrRegThroughput));
#endif
}

void PreciseFrequency(const PreciseClocks& c, std::vector<PreciseFigure>& out) {
    const double core = c.coreMHz.value, counter = c.counterMHz.value;
    out.push_back({"counter rate over the measured interval", &kFrequencyLine,
                   Reference::CounterMHz, counter, "MHz", core / counter,
                   c.counterMHz.spreadPercent});
    out.push_back({"core clock", nullptr, Reference::SecondCoreMHz, core, "MHz", 1.0,
                   c.coreMHz.spreadPercent});
}

void PreciseTakt(const PreciseClocks& c, std::vector<PreciseFigure>& out) {
    const double core = c.coreMHz.value, counter = c.counterMHz.value;
    out.push_back({"counter period over the measured interval", &kTaktLine,
                   Reference::CounterPeriod, 1000.0 / counter, "ns", core / counter,
                   c.counterMHz.spreadPercent});
    out.push_back({"core clock period", nullptr, Reference::SecondCorePeriod, 1000.0 / core, "ns",
                   1.0, c.coreMHz.spreadPercent});
}

void PreciseMips(const PreciseClocks& c, std::vector<PreciseFigure>& out) {
    PreciseFigure rate = Rate("ADD/SUB chain", &kMipsLine, Reference::CoreMHz, "MIPS", c, kAddSub);
    out.push_back(rate);
    out.push_back({"ADD/SUB chain, instructions per core clock", nullptr, Reference::OnePerClock,
                   rate.value / c.coreMHz.value, "per clock", rate.coreClocks, rate.spreadPercent});
}

void PreciseFlops(const PreciseClocks& c, std::vector<PreciseFigure>& out) {
    out.push_back(Rate("FADD latency", &kFlopsLine, Reference::FaddLatencyClocks, "MFLOPS", c,
                       kFaddLatency));
    out.push_back(Rate("FADD throughput, 7 chains", &kFlopsLine, Reference::FaddThroughputClocks, "MFLOPS", c,
                       kFaddThroughput));
}
