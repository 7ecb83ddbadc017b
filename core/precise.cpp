// The careful figures beside the designed readings. Each figure is a pair of
// timed loops in the designed frame that differ only in how many copies of
// the instruction under test the body holds: the frame, the loop's closing
// and whatever the counter reads cost cancel in the difference. The pair runs
// `repeats` times on a warm core, each run between two core-clock chains, so
// that it carries the core clocks of its own moment; a run the system
// switched the thread out of is run again; the figure is the median of the
// clean runs.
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
// [r2] registers without a REX prefix. `before` and `after` run outside the
// timed region (the x87 stack's set-up and clearing). A body's copies must
// fit LOOP's short jump back. Each chain starts on a 64-byte boundary of its
// own, so where its loop falls against the core's fetch and cache lines does
// not move with the code around it (it did: a throughput chain ran four
// times slower after an unrelated edit).
#define PRECISE_CHAIN(name, copies, before, body, after)                                      \
    __attribute__((noinline, aligned(64))) uint32_t name(uint32_t iterations) {               \
        Counter counter;                                                                      \
        uint32_t r1 = 1, r2 = 2, src = 0x55;                                                  \
        asm volatile(before TIMED_LOOP_BEGIN ".rept " #copies "\n\t" body ".endr\n\t"         \
                         TIMED_LOOP_END after                                                 \
                     : COUNTER_OPERANDS(counter), [r1] "+R"(r1), [r2] "+R"(r2)                \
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

// The throughput chains close their loop with DEC/JNZ on the frame's counter
// instead of LOOP. A loop of independent chains is bound by the front end
// as much as by the ALUs, and LOOP's short jump keeps its bodies to a copy
// or two of the wider forms: eight OR r32, imm32 chains of one copy against
// two read 0.35 clocks an OR with a spread of 15-20 % on an EPYC of family
// 19h, and 0.14 on another day, where the same chains of two copies against
// ten, closed by DEC/JNZ, read 0.250 with a spread of 0.4 %, as the
// benchmark's own chains do. The bodies are two copies against ten (the
// byte chains of 32-bit code, only three, four against twenty): both bodies
// long enough that the core fetches them alike, and their difference many
// times the loop's own cost, which cancels in it. Everything else is the
// designed frame's: ECX loaded from N before the first counter read, the
// start reading stored inside the timed region, the closing read straight
// after the branch.
#define CAREFUL_LOOP_BEGIN        \
    ".p2align 6\n\t"              \
    "movl %[n], %%ecx\n\t"        \
    "rdtsc\n\t"                   \
    "movl %%eax, %[lo]\n\t"       \
    "movl %%edx, %[hi]\n\t"       \
    ".p2align 6\n"                \
    "1:\n\t"
#define CAREFUL_LOOP_END          \
    "decl %%ecx\n\t"              \
    "jnz 1b\n\t"                  \
    "rdtsc\n\t"                   \
    "subl %[lo], %%eax\n\t"       \
    "sbbl %[hi], %%edx\n\t"       \
    "movl %%eax, %[lo]\n\t"       \
    "movl %%edx, %[hi]\n\t"

// The throughput chains of the register forms. An OR's latency is one clock
// and a core runs four to six ORs a clock (four ALUs on family 19h, six on
// family 1Ah, where four chains read 0.27 clocks an OR, five 0.23, six 0.21
// and eight 0.19, what thirteen chains of the benchmark's read). So the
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
#define PRECISE_WIDE_CHAIN(name, copies, body)                                                \
    __attribute__((noinline, aligned(64))) uint32_t name(uint32_t iterations) {               \
        Counter counter;                                                                      \
        asm volatile(CAREFUL_LOOP_BEGIN ".rept " #copies "\n\t" body ".endr\n\t" CAREFUL_LOOP_END \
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
#define OR_IMM_INDEPENDENT \
    ON_LEGACY_REGISTERS(OR_IMM_ON) OR_IMM_ON("r8d") OR_IMM_ON("r9d") OR_IMM_ON("r10d")
#define OR_REG_INDEPENDENT \
    ON_LEGACY_REGISTERS(OR_REG_ON) OR_REG_ON("r8d") OR_REG_ON("r9d") OR_REG_ON("r10d")
#define OR_BYTE_FEW 2
#define OR_BYTE_MANY 10
#else
#define WIDE_CLOBBERS
#define OR_BYTE_INDEPENDENT OR_BYTE_ON("al") OR_BYTE_ON("bl") OR_BYTE_ON("dl")
#define OR_IMM_INDEPENDENT ON_LEGACY_REGISTERS(OR_IMM_ON)
#define OR_REG_INDEPENDENT ON_LEGACY_REGISTERS(OR_REG_ON)
#define OR_BYTE_FEW 4
#define OR_BYTE_MANY 20
#endif
PRECISE_WIDE_PAIR(OrByteThroughput, OR_BYTE_FEW, OR_BYTE_MANY, Count(OR_BYTE_INDEPENDENT, "orb"),
                  OR_BYTE_INDEPENDENT)
PRECISE_WIDE_PAIR(OrImmThroughput, 2, 10, Count(OR_IMM_INDEPENDENT, "orl"), OR_IMM_INDEPENDENT)
PRECISE_WIDE_PAIR(OrRegThroughput, 2, 10, Count(OR_REG_INDEPENDENT, "orl"), OR_REG_INDEPENDENT)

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
PRECISE_PAIR(OrMemLatency, 2, 10, Count(OR_MEM_DEPENDENT, "orl"), "", OR_MEM_DEPENDENT, "")
// Throughput: the chains must cover the forwarding latency times the stores
// a clock. Family 19h stores two dwords a clock and forwards in about three
// clocks: four dwords read 0.74 clocks an OR there, eight 0.60, twelve and
// sixteen 0.50; family 1Ah forwards in no time of its own. Sixteen leave
// room for a core that forwards in seven clocks.
#define OR_MEM_INDEPENDENT                                                                    \
    OR_MEM_ON(0) OR_MEM_ON(1) OR_MEM_ON(2) OR_MEM_ON(3) OR_MEM_ON(4) OR_MEM_ON(5) OR_MEM_ON(6) \
    OR_MEM_ON(7) OR_MEM_ON(8) OR_MEM_ON(9) OR_MEM_ON(10) OR_MEM_ON(11) OR_MEM_ON(12)           \
    OR_MEM_ON(13) OR_MEM_ON(14) OR_MEM_ON(15)
PRECISE_WIDE_PAIR(OrMemThroughput, 2, 6, Count(OR_MEM_INDEPENDENT, "orl"), OR_MEM_INDEPENDENT)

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

PairFigure ReducePairRuns(const std::vector<PairRun>& runs, double instructions) {
    const double chainAdds = static_cast<double>(kRunChainLong - kRunChainShort) * kCoreClockUnroll;
    std::vector<double> ticks, clocks;
    unsigned clean = 0;
    for (const PairRun& run : runs) {
        if (!run.clean) continue;
        ++clean;
        const double perInstruction = CountToDouble(Difference(run.few, run.many)) / instructions;
        ticks.push_back(perInstruction);
        clocks.push_back(perInstruction * chainAdds /
                         CountToDouble(Difference(run.chainShort, run.chainLong)));
    }
    PairFigure figure{{NAN, NAN, NAN}, {NAN, NAN, NAN}};
    const unsigned all = static_cast<unsigned>(runs.size());
    if (RanClean(all, clean)) {
        figure.ticks = FigureOf(Median(ticks), ticks);
        figure.clocks = FigureOf(Median(clocks), clocks);
    }
    for (Figure* f : {&figure.ticks, &figure.clocks}) {
        f->runs = all;
        f->cleanRuns = clean;
    }
    return figure;
}

PairFigure TimePair(const ChainPair& pair, unsigned repeats) {
    if (repeats < 1) repeats = 1;
    std::vector<PairRun> runs(repeats);
    // The chains on either side of the pair: a run's core clock is the one
    // its loops ran at, read in the same stretch.
    for (PairRun& run : runs)
        run.clean = RunClean(Tally::CarefulRuns, [&run, &pair] {
            run.chainShort = CoreClockChain(kRunChainShort);
            run.few = pair.few(kPreciseIterations);
            run.many = pair.many(kPreciseIterations);
            run.chainLong = CoreClockChain(kRunChainLong);
        });
    return ReducePairRuns(runs, static_cast<double>(pair.extraPerIteration) * kPreciseIterations);
}

Figure CounterFigure(const std::vector<double>& rates) {
    // The upper middle, as this rate has always been taken.
    if (rates.empty()) return {NAN, NAN, NAN};
    return FigureOf(UpperMedian(rates), rates);
}

void MeasurePrecise(const Command& command, PreciseClocks& clocks, std::vector<PreciseFigure>& out) {
    if (!command.precise) return;
    SavedPriorities saved = RaisePriorities();
    WarmCore();
    clocks.coreMHz = CoreClockNow(Tally::CarefulRuns, Reduce::OverClean);
    command.precise(clocks, out);
    LeavePriorityScope(saved);
}

int PreciseDecimals(const std::string& unit) {
    if (unit == "MHz") return 3;  // the counter's rate to a thousandth of a MHz
    if (unit == "ns") return 4;
    if (unit == "per clock") return 3;
    return 1;  // MIPS, MFLOPS
}

namespace {

// A time per instruction from its ticks, in ns, and in core clocks of the
// runs' own moments; the spread is that of the runs in core clocks, which a
// moving clock does not widen.
PreciseFigure Time(const char* quantity, const ValueLine* beside, Reference reference,
                   const PreciseClocks& clocks, const ChainPair& pair) {
    PairFigure f = TimePair(pair, clocks.repeats);
    return {quantity, beside, reference, f.ticks.value * 1000.0 / clocks.counterMHz.value, "ns",
            f.clocks.value, f.clocks.spreadPercent, f.clocks.runs, f.clocks.cleanRuns};
}

// A rate from the ticks of one instruction: instructions per microsecond,
// and core clocks per instruction.
PreciseFigure Rate(const char* quantity, const ValueLine* beside, Reference reference,
                   const char* unit, const PreciseClocks& clocks, const ChainPair& pair) {
    PairFigure f = TimePair(pair, clocks.repeats);
    return {quantity, beside, reference, clocks.counterMHz.value / f.ticks.value, unit,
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
    out.push_back(Time("OR EBX, 0xAAAA throughput, 8 chains", &kOrImmLine, kOrImm, c, kOrImmThroughput));
#else
    out.push_back(Time("OR EBX, 0xAAAA throughput, 5 chains", &kOrImmLine, kOrImm, c, kOrImmThroughput));
#endif
    // Through memory, the store-forwarding latency: no one-clock reference.
    out.push_back(Time("OR [v], 0xAAAA latency", &kOrMemLine, kNone, c, kOrMemLatency));
    out.push_back(Time("OR [v], 0xAAAA throughput, 16 dwords", &kOrMemLine, kOrMem, c, kOrMemThroughput));
}

void PreciseOrCompiled(const PreciseClocks& c, std::vector<PreciseFigure>& out) {
    out.push_back(Time("b = a | 0xF0F0: OR r32, imm32 latency", &kImmStatementLine, kOneClock, c,
                       kOrImmLatency));
#if defined(__x86_64__)
    out.push_back(Time("b = a | 0xF0F0: OR r32, imm32 throughput, 8 chains", &kImmStatementLine,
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

// The counter's rows stand on its rate and the core's clock read at the
// start of the scope; where that clock did not run clean, so do not the
// counter's core clocks per tick.
void PreciseFrequency(const PreciseClocks& c, std::vector<PreciseFigure>& out) {
    const double core = c.coreMHz.value, counter = c.counterMHz.value;
    const Figure& rate = c.counterMHz;
    const Figure& clock = c.coreMHz;
    out.push_back({"counter rate over the measured interval", &kFrequencyLine,
                   Reference::CounterMHz, counter, "MHz", core / counter, rate.spreadPercent,
                   rate.runs, rate.cleanRuns});
    out.push_back({"core clock", nullptr, Reference::SecondCoreMHz, core, "MHz", 1.0,
                   clock.spreadPercent, clock.runs, clock.cleanRuns});
}

void PreciseTakt(const PreciseClocks& c, std::vector<PreciseFigure>& out) {
    const double core = c.coreMHz.value, counter = c.counterMHz.value;
    const Figure& rate = c.counterMHz;
    const Figure& clock = c.coreMHz;
    out.push_back({"counter period over the measured interval", &kTaktLine,
                   Reference::CounterPeriod, 1000.0 / counter, "ns", core / counter,
                   rate.spreadPercent, rate.runs, rate.cleanRuns});
    out.push_back({"core clock period", nullptr, Reference::SecondCorePeriod, 1000.0 / core, "ns",
                   1.0, clock.spreadPercent, clock.runs, clock.cleanRuns});
}

// Instructions per core clock straight from the runs' own clocks, not from a
// rate and a clock read at two moments.
void PreciseMips(const PreciseClocks& c, std::vector<PreciseFigure>& out) {
    PreciseFigure rate = Rate("ADD/SUB chain", &kMipsLine, Reference::CoreMHz, "MIPS", c, kAddSub);
    out.push_back(rate);
    out.push_back({"ADD/SUB chain, instructions per core clock", nullptr, Reference::OnePerClock,
                   1.0 / rate.coreClocks, "per clock", rate.coreClocks, rate.spreadPercent, rate.runs,
                   rate.cleanRuns});
}

void PreciseFlops(const PreciseClocks& c, std::vector<PreciseFigure>& out) {
    out.push_back(Rate("FADD latency", &kFlopsLine, Reference::FaddLatencyClocks, "MFLOPS", c,
                       kFaddLatency));
    out.push_back(Rate("FADD throughput, 7 chains", &kFlopsLine, Reference::FaddThroughputClocks, "MFLOPS", c,
                       kFaddThroughput));
}
