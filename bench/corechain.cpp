#include "corechain.h"

#include <algorithm>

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

}  // namespace bench
