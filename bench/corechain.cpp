#include "corechain.h"

#include <algorithm>
#include <vector>

#include "harness.h"

namespace bench {
namespace {

#define CHAIN_LENGTH 64  // additions per iteration
#define TEXT(x) #x
#define REPEAT(n) ".rept " TEXT(n) "\n\t"

// Runs `iterations` of CHAIN_LENGTH dependent ADDs, each one waiting for the
// one before through the same register: one core clock each, whatever the
// counter's rate. The loop's own DEC and JNZ run beside the chain and add no
// time of their own.
double ChainSeconds(uint32_t iterations, Clock clock) {
    uint32_t value = 0, step = 1, count = iterations;
    double start = clock();
    asm volatile(
        "1:\n\t"
        REPEAT(CHAIN_LENGTH)
        "addl %[step], %[value]\n\t"
        ".endr\n\t"
        "decl %[count]\n\t"
        "jnz 1b\n\t"
        : [value] "+r"(value), [count] "+r"(count)
        : [step] "r"(step)
        : "cc");
    return clock() - start;
}

// Runs `iterations` of CHAIN_LENGTH dependent x87 additions, ST(0) += ST(1)
// each, the non-popping form on a stack of two: one FADD latency each.
double FaddChainSeconds(uint32_t iterations, Clock clock) {
    uint32_t count = iterations;
    double start = clock();
    asm volatile(
        "fld1\n\t"
        "fldz\n\t"
        "1:\n\t"
        REPEAT(CHAIN_LENGTH)
        "fadd %%st(1), %%st\n\t"
        ".endr\n\t"
        "decl %[count]\n\t"
        "jnz 1b\n\t"
        "fstp %%st(0)\n\t"
        "fstp %%st(0)\n\t"
        : [count] "+r"(count)
        :
        : "cc", X87_STACK);
    return clock() - start;
}

// Runs `iterations` of FADD_ROUNDS rounds of seven independent x87 additions,
// ST(i) += ST(0) for ST(7) down to ST(1): seven sums in place beside the 1.0
// in ST(0), the whole register file, each chain waiting only for itself. With
// a latency of about 6 clocks and one unit, seven chains keep it busy, so a
// round takes what seven FADDs take at the processor's throughput.
#define FADD_ROUNDS 10
double FaddThroughputSeconds(uint32_t iterations, Clock clock) {
    uint32_t count = iterations;
    double start = clock();
    asm volatile(
        "fldz\n\tfldz\n\tfldz\n\tfldz\n\tfldz\n\tfldz\n\tfldz\n\tfld1\n\t"
        "1:\n\t"
        REPEAT(FADD_ROUNDS)
        "fadd %%st, %%st(7)\n\tfadd %%st, %%st(6)\n\tfadd %%st, %%st(5)\n\t"
        "fadd %%st, %%st(4)\n\tfadd %%st, %%st(3)\n\tfadd %%st, %%st(2)\n\t"
        "fadd %%st, %%st(1)\n\t"
        ".endr\n\t"
        "decl %[count]\n\t"
        "jnz 1b\n\t"
        REPEAT(8)
        "fstp %%st(0)\n\t"
        ".endr\n\t"
        : [count] "+r"(count)
        :
        : "cc", X87_STACK);
    return clock() - start;
}

// OR_ROUNDS rounds of independent ORs, each chain waiting only for itself,
// in a DEC/JNZ loop on ECX: the register forms read ECX (CL) as their source,
// the memory form ORs an immediate into twenty-four dwords of its own. In 64-bit
// code the chains take every register but RCX, RSP and RBP, thirteen; in
// 32-bit code the five beside ECX (three byte registers: CL is the
// counter's, and AH, BH and DH are not renamed apart on AMD cores).
#define OR_ROUNDS 8
#define OR_BYTE(r) "orb %%cl, %%" r "\n\t"
#define OR_IMM(r) "orl $0xAAAA, %%" r "\n\t"
#define OR_REG(r) "orl %%ecx, %%" r "\n\t"
#define OR_MEM(at) "orl $0xAAAA, " #at "(" STACK_POINTER ")\n\t"
#define ON_LEGACY(form) form("eax") form("ebx") form("edx") form("esi") form("edi")
#if defined(__x86_64__)
#define ON_EXTENDED(form, suffix)                                                           \
    form("r8" suffix) form("r9" suffix) form("r10" suffix) form("r11" suffix)               \
    form("r12" suffix) form("r13" suffix) form("r14" suffix) form("r15" suffix)
#define OR_BYTE_CHAINS \
    OR_BYTE("al") OR_BYTE("bl") OR_BYTE("dl") OR_BYTE("sil") OR_BYTE("dil") ON_EXTENDED(OR_BYTE, "b")
#define OR_IMM_CHAINS ON_LEGACY(OR_IMM) ON_EXTENDED(OR_IMM, "d")
#define OR_REG_CHAINS ON_LEGACY(OR_REG) ON_EXTENDED(OR_REG, "d")
#define OR_CLOBBERS "r8", "r9", "r10", "r11", "r12", "r13", "r14", "r15",
constexpr unsigned kOrByteChains = 13, kOrChains = 13;
#else
#define OR_BYTE_CHAINS OR_BYTE("al") OR_BYTE("bl") OR_BYTE("dl")
#define OR_IMM_CHAINS ON_LEGACY(OR_IMM)
#define OR_REG_CHAINS ON_LEGACY(OR_REG)
#define OR_CLOBBERS
constexpr unsigned kOrByteChains = 3, kOrChains = 5;
#endif
#define OR_MEM_CHAINS                                                                      \
    OR_MEM(0) OR_MEM(4) OR_MEM(8) OR_MEM(12) OR_MEM(16) OR_MEM(20) OR_MEM(24) OR_MEM(28)    \
    OR_MEM(32) OR_MEM(36) OR_MEM(40) OR_MEM(44) OR_MEM(48) OR_MEM(52) OR_MEM(56) OR_MEM(60)    \
    OR_MEM(64) OR_MEM(68) OR_MEM(72) OR_MEM(76) OR_MEM(80) OR_MEM(84) OR_MEM(88) OR_MEM(92)
constexpr unsigned kOrDwords = 24;

// The register forms take no memory operand: with every register but RCX,
// RSP and RBP in the chains, none would be left to address one by (a
// sanitizer's build keeps its locals off the frame and needs one). Each form
// comes with `rounds` of OR_ROUNDS (the ns references, N against 2N) and of
// kFewRounds and kManyRounds (the core-clock references, which difference
// two bodies run N times each, so the loop's own cost per iteration cancels:
// N against 2N of one body leaves it in, a clock an iteration of 104 ORs on
// one core, 4 %). The loops start on a line of their own, as the careful
// figures' do.
#define OR_THROUGHPUT_SECONDS(name, rounds, chains)                                          \
    double name(uint32_t iterations, Clock clock) {                                          \
        uint32_t count = iterations;                                                         \
        double start = clock();                                                              \
        asm volatile(".p2align 6\n1:\n\t" REPEAT(rounds) chains ".endr\n\t"                 \
                     "decl %%ecx\n\t"                                                        \
                     "jnz 1b\n\t"                                                            \
                     : [count] "+c"(count)                                                   \
                     :                                                                       \
                     : "eax", "ebx", "edx", "esi", "edi", OR_CLOBBERS "cc");                 \
        return clock() - start;                                                              \
    }
#define FEW_ROUNDS 2
#define MANY_ROUNDS 10
#define OR_THROUGHPUT_FORM(name, chains)                           \
    OR_THROUGHPUT_SECONDS(name##Seconds, OR_ROUNDS, chains)        \
    OR_THROUGHPUT_SECONDS(name##FewSeconds, FEW_ROUNDS, chains)    \
    OR_THROUGHPUT_SECONDS(name##ManySeconds, MANY_ROUNDS, chains)
OR_THROUGHPUT_FORM(OrByte, OR_BYTE_CHAINS)
OR_THROUGHPUT_FORM(OrImm, OR_IMM_CHAINS)
OR_THROUGHPUT_FORM(OrReg, OR_REG_CHAINS)

// The memory form ORs into twenty-four dwords of the stack, below the red zone,
// addressed by the stack pointer as the careful figure's dwords are where the
// compiler keeps them: this core renames a stack-pointer-relative chain
// through memory, and one through another register's address runs at the
// store-forwarding latency instead (a sanitizer's build, which keeps its
// locals off the stack, read 0.70 clocks an OR where the figure read 0.50).
#if defined(__x86_64__)
#define STACK_POINTER "%%rsp"
#define STACK_DOWN "subq $256, %%rsp\n\t"
#define STACK_UP "addq $256, %%rsp\n\t"
#else
#define STACK_POINTER "%%esp"
#define STACK_DOWN "subl $256, %%esp\n\t"
#define STACK_UP "addl $256, %%esp\n\t"
#endif
#define OR_MEM_SECONDS(name, rounds)                                                         \
    double name(uint32_t iterations, Clock clock) {                                          \
        uint32_t count = iterations;                                                         \
        double start = clock();                                                              \
        asm volatile(STACK_DOWN ".p2align 6\n1:\n\t" REPEAT(rounds) OR_MEM_CHAINS ".endr\n\t" \
                     "decl %%ecx\n\t"                                                        \
                     "jnz 1b\n\t" STACK_UP                                                   \
                     : [count] "+c"(count)                                                   \
                     :                                                                       \
                     : "cc", "memory");                                                      \
        return clock() - start;                                                              \
    }
OR_MEM_SECONDS(OrMemSeconds, OR_ROUNDS)
// Its bodies for the core-clock reference: one round and four, 24 and 96
// read-modify-writes, about the careful figure's 32 and 96. A body of 240
// read 4-9 % slower than the figure when the core's other thread was busy.
#define MEM_FEW_ROUNDS 1
#define MEM_MANY_ROUNDS 4
OR_MEM_SECONDS(OrMemFewSeconds, MEM_FEW_ROUNDS)
OR_MEM_SECONDS(OrMemManySeconds, MEM_MANY_ROUNDS)

// The ADD chain and the seven FADD chains again, as bodies of kFewRounds and
// kManyRounds rounds for the core-clock references.
#define ADD_ROUND 8  // dependent ADDs a round
#define ADD_SECONDS(name, rounds)                                                            \
    double name(uint32_t iterations, Clock clock) {                                          \
        uint32_t value = 0, step = 1, count = iterations;                                    \
        double start = clock();                                                              \
        asm volatile(".p2align 6\n1:\n\t" REPEAT(rounds) REPEAT(ADD_ROUND)                    \
                     "addl %[step], %[value]\n\t"                                            \
                     ".endr\n\t.endr\n\t"                                                    \
                     "decl %[count]\n\t"                                                     \
                     "jnz 1b\n\t"                                                            \
                     : [value] "+r"(value), [count] "+r"(count)                              \
                     : [step] "r"(step)                                                      \
                     : "cc");                                                                \
        return clock() - start;                                                              \
    }
ADD_SECONDS(AddFewSeconds, FEW_ROUNDS)
ADD_SECONDS(AddManySeconds, MANY_ROUNDS)

#define FADD_SECONDS(name, rounds)                                                           \
    double name(uint32_t iterations, Clock clock) {                                          \
        uint32_t count = iterations;                                                         \
        double start = clock();                                                              \
        asm volatile("fldz\n\tfldz\n\tfldz\n\tfldz\n\tfldz\n\tfldz\n\tfldz\n\tfld1\n\t"          \
                     ".p2align 6\n1:\n\t" REPEAT(rounds)                                      \
                     "fadd %%st, %%st(7)\n\tfadd %%st, %%st(6)\n\tfadd %%st, %%st(5)\n\t"       \
                     "fadd %%st, %%st(4)\n\tfadd %%st, %%st(3)\n\tfadd %%st, %%st(2)\n\t"       \
                     "fadd %%st, %%st(1)\n\t"                                                  \
                     ".endr\n\t"                                                              \
                     "decl %[count]\n\t"                                                     \
                     "jnz 1b\n\t" REPEAT(8) "fstp %%st(0)\n\t.endr\n\t"                      \
                     : [count] "+r"(count)                                                   \
                     :                                                                       \
                     : "cc", X87_STACK);                                                     \
        return clock() - start;                                                              \
    }
FADD_SECONDS(FaddFewSeconds, FEW_ROUNDS)
FADD_SECONDS(FaddManySeconds, MANY_ROUNDS)

}  // namespace

double CoreMHz(double additions, double shortSeconds, double longSeconds) {
    return additions / (longSeconds - shortSeconds) / 1e6;
}

namespace {
int Tries(Runs runs) { return runs == Runs::Long ? 7 : 31; }
}  // namespace

namespace {

// The best of the tries of `chain` over N and over 2N iterations, after the
// core has been warmed by `warmUp` iterations of the ADD chain so its clock
// has settled where a busy core keeps it.
struct Best {
    double shortest = 1e30, longest = 1e30;
};
Best BestOfTries(double (*chain)(uint32_t, Clock), uint32_t N, uint32_t warmUp, Clock clock,
                 Runs runs) {
    ChainSeconds(warmUp, clock);
    Best best;
    for (int i = 0; i < Tries(runs); ++i) {
        best.shortest = std::min(best.shortest, chain(N, clock));
        best.longest = std::min(best.longest, chain(2 * N, clock));
    }
    return best;
}

}  // namespace

double MeasureCoreMHz(Clock clock, Runs runs) {
    // About 50 ms (Long) or 1 ms (Short) for N at 3 GHz.
    const uint32_t N = runs == Runs::Long ? 2400000 : 48000;
    Best best = BestOfTries(ChainSeconds, N, runs == Runs::Long ? 4 * N : 200 * N, clock, runs);
    return CoreMHz(static_cast<double>(CHAIN_LENGTH) * N, best.shortest, best.longest);
}

// The FADD chains' warm-up: the core-clock chain's, about 75 ms at 4 GHz.
constexpr uint32_t kFaddWarmUp = 4800000;

double MeasureFaddNanoseconds(Clock clock, Runs runs) {
    // About 30 ms (Long) or 0.6 ms (Short) for N at 6 clocks a FADD.
    const uint32_t N = runs == Runs::Long ? 200000 : 4000;
    Best best = BestOfTries(FaddChainSeconds, N, kFaddWarmUp, clock, runs);
    return (best.longest - best.shortest) * 1e9 / (static_cast<double>(CHAIN_LENGTH) * N);
}

double MeasureFaddThroughputNanoseconds(Clock clock, Runs runs) {
    // About 20 ms (Long) or 0.4 ms (Short) for N at one clock a FADD.
    const uint32_t N = runs == Runs::Long ? 1200000 : 24000;
    Best best = BestOfTries(FaddThroughputSeconds, N, kFaddWarmUp, clock, runs);
    return (best.longest - best.shortest) * 1e9 / (7.0 * FADD_ROUNDS * N);
}

unsigned OrReferenceChains(OrForm form) {
    switch (form) {
        case OrForm::Byte: return kOrByteChains;
        case OrForm::Imm:
        case OrForm::Reg: return kOrChains;
        case OrForm::Mem: break;
    }
    return kOrDwords;
}

double MeasureOrThroughputNanoseconds(OrForm form, Clock clock, Runs runs) {
    double (*chain)(uint32_t, Clock) = form == OrForm::Byte  ? OrByteSeconds
                                       : form == OrForm::Imm ? OrImmSeconds
                                       : form == OrForm::Reg ? OrRegSeconds
                                                             : OrMemSeconds;
    const double ors = static_cast<double>(OR_ROUNDS) * OrReferenceChains(form);
    // About 20 ms (Long) or 0.4 ms (Short) for N at 4.5 GHz: 400 million
    // register ORs at five a clock, or 160 million memory ones at two.
    const double perRun = (runs == Runs::Long ? 4e8 : 8e6) / (form == OrForm::Mem ? 2.5 : 1.0);
    const uint32_t N = static_cast<uint32_t>(perRun / ors);
    Best best = BestOfTries(chain, N, kFaddWarmUp, clock, runs);
    return (best.longest - best.shortest) * 1e9 / (ors * N);
}

namespace {

double MedianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A shorter and a longer body, each run N times, and the instructions the
// longer one runs beyond the shorter in an iteration.
struct Bodies {
    double (*few)(uint32_t, Clock);
    double (*many)(uint32_t, Clock);
    double extra;
};
const Bodies kAddBodies{AddFewSeconds, AddManySeconds, ADD_ROUND * (MANY_ROUNDS - FEW_ROUNDS)};

// The extra time per instruction of the longer body, N iterations of each.
double PerInstruction(const Bodies& bodies, uint32_t N, Clock clock) {
    double few = bodies.few(N, clock);
    double many = bodies.many(N, clock);
    return (many - few) / (bodies.extra * N);
}

// About 0.1 ms for the ADD chain's longer body at 4.5 GHz: long against the
// clock's reads, and short, so that a try falls between two of a scheduler's
// decisions and the core's clock, which wanders by a few % from one
// millisecond to the next, is the same on both sides of a try.
constexpr uint32_t kAddIterations = 5000;

// One try: the body's extra time per instruction over the ADD chain's per
// ADD, the ADD chain timed on either side.
double TryClocks(const Bodies& bodies, uint32_t N, Clock clock) {
    double before = PerInstruction(kAddBodies, kAddIterations, clock);
    double perInstruction = PerInstruction(bodies, N, clock);
    double after = PerInstruction(kAddBodies, kAddIterations, clock);
    return perInstruction / ((before + after) / 2);
}

double MedianOfTries(const Bodies& bodies, uint32_t N, Clock clock, int tries) {
    std::vector<double> readings;
    for (int i = 0; i < tries; ++i) readings.push_back(TryClocks(bodies, N, clock));
    return MedianOf(readings);
}

// N for bodies whose longer one runs `longer` instructions an iteration at
// about `perClock` a clock: about 0.1 ms at 4.5 GHz.
uint32_t IterationsFor(double longer, double perClock) {
    return static_cast<uint32_t>(4.5e5 * perClock / longer) + 1;
}

}  // namespace

double CoreMHzNow(Clock clock, int tries) {
    std::vector<double> readings;
    for (int i = 0; i < tries; ++i)
        readings.push_back(1e-6 / PerInstruction(kAddBodies, kAddIterations, clock));
    return MedianOf(readings);
}

double OrThroughputClocks(OrForm form, Clock clock, int tries) {
    const double ors = static_cast<double>(OrReferenceChains(form));
    if (form == OrForm::Mem)
        return MedianOfTries(Bodies{OrMemFewSeconds, OrMemManySeconds, ors * (MEM_MANY_ROUNDS - MEM_FEW_ROUNDS)},
                             IterationsFor(ors * MEM_MANY_ROUNDS, 2), clock, tries);
    const double extra = ors * (MANY_ROUNDS - FEW_ROUNDS);
    const Bodies bodies = form == OrForm::Byte  ? Bodies{OrByteFewSeconds, OrByteManySeconds, extra}
                          : form == OrForm::Imm ? Bodies{OrImmFewSeconds, OrImmManySeconds, extra}
                                                : Bodies{OrRegFewSeconds, OrRegManySeconds, extra};
    return MedianOfTries(bodies, IterationsFor(ors * MANY_ROUNDS, 4), clock, tries);
}

double FaddLatencyClocks(Clock clock, int tries) {
    // One body, N against 2N: a latency of several clocks for each of 64
    // FADDs an iteration leaves the loop's own cost out of sight.
    std::vector<double> readings;
    const uint32_t N = 1000;
    for (int i = 0; i < tries; ++i) {
        double before = PerInstruction(kAddBodies, kAddIterations, clock);
        double shorter = FaddChainSeconds(N, clock);
        double longer = FaddChainSeconds(2 * N, clock);
        double after = PerInstruction(kAddBodies, kAddIterations, clock);
        readings.push_back((longer - shorter) / (static_cast<double>(CHAIN_LENGTH) * N) / ((before + after) / 2));
    }
    return MedianOf(readings);
}

double FaddThroughputClocks(Clock clock, int tries) {
    return MedianOfTries(Bodies{FaddFewSeconds, FaddManySeconds, 7.0 * (MANY_ROUNDS - FEW_ROUNDS)},
                         IterationsFor(7.0 * MANY_ROUNDS, 1), clock, tries);
}

}  // namespace bench
