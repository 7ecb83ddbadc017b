// The instruction bodies the core-clock references time: each runs one shape
// of chain a given number of iterations and gives the seconds it took on the
// caller's clock. What the core executes for a reference is here alone; how
// the bodies are set against each other is corechain.cpp's, the one file that
// includes this one. The bodies are defined here, local to that file, so
// that they and their timing are compiled as one: the compiler places the
// bodies beside the code that times them and calls them, and takes their
// addresses, directly, and how the references run does not depend on how the
// benchmark is linked. The counts are macros, as the bodies' assembly spells
// them.
#pragma once

#include <cstdint>

#include "harness.h"

namespace bench {

// Seconds on some clock that runs at a known, steady rate (as corechain.h
// names it: the compiler holds the two declarations to one type).
using Clock = double (*)();

// ---- The counts each body is built of. ---------------------------------------

#define CHAIN_LENGTH 64  // additions per iteration of the ADD and FADD chains
#define FADD_ROUNDS 10   // rounds of the seven FADD chains per iteration
#define OR_ROUNDS 8      // rounds of the OR chains per iteration (the ns references)
// The two bodies of each core-clock reference: rounds per iteration of the
// shorter and of the longer one (the memory form's on its own).
#define FEW_ROUNDS 2
#define MANY_ROUNDS 10
#define MEM_FEW_ROUNDS 1
#define MEM_MANY_ROUNDS 4
#define ADD_ROUND 8  // dependent ADDs a round of the ADD chain's two bodies

// Independent chains of each OR form: every register but the loop's counter
// (ECX), the stack pointer and the frame pointer, thirteen in 64-bit code;
// five in 32-bit code, three of them byte registers; twenty-four dwords for
// the memory form.
#if defined(__x86_64__)
constexpr unsigned kOrByteChains = 13, kOrChains = 13;
#else
constexpr unsigned kOrByteChains = 3, kOrChains = 5;
#endif
constexpr unsigned kOrDwords = 24;

// ---- The bodies. ---------------------------------------------------------------

namespace {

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
// a latency of at most seven clocks on one unit, seven chains keep it busy, so
// a round takes what seven FADDs take at the processor's throughput.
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
#else
#define OR_BYTE_CHAINS OR_BYTE("al") OR_BYTE("bl") OR_BYTE("dl")
#define OR_IMM_CHAINS ON_LEGACY(OR_IMM)
#define OR_REG_CHAINS ON_LEGACY(OR_REG)
#define OR_CLOBBERS
#endif
#define OR_MEM_CHAINS                                                                      \
    OR_MEM(0) OR_MEM(4) OR_MEM(8) OR_MEM(12) OR_MEM(16) OR_MEM(20) OR_MEM(24) OR_MEM(28)    \
    OR_MEM(32) OR_MEM(36) OR_MEM(40) OR_MEM(44) OR_MEM(48) OR_MEM(52) OR_MEM(56) OR_MEM(60)    \
    OR_MEM(64) OR_MEM(68) OR_MEM(72) OR_MEM(76) OR_MEM(80) OR_MEM(84) OR_MEM(88) OR_MEM(92)

// The register forms take no memory operand: with every register but RCX,
// RSP and RBP in the chains, none would be left to address one by (a
// sanitizer's build keeps its locals off the frame and needs one). Each form
// comes with `rounds` of OR_ROUNDS (the ns references, N against 2N) and of
// FEW_ROUNDS and MANY_ROUNDS (the core-clock references, which difference
// two bodies run N times each, so the loop's own cost per iteration cancels:
// N against 2N of one body leaves it in, the DEC/JNZ's clock or so against
// the few clocks a round of independent ORs takes). The loops start on a line
// of their own, as the careful figures' do.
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
#define OR_THROUGHPUT_FORM(name, chains)                           \
    OR_THROUGHPUT_SECONDS(name##Seconds, OR_ROUNDS, chains)        \
    OR_THROUGHPUT_SECONDS(name##FewSeconds, FEW_ROUNDS, chains)    \
    OR_THROUGHPUT_SECONDS(name##ManySeconds, MANY_ROUNDS, chains)
OR_THROUGHPUT_FORM(OrByte, OR_BYTE_CHAINS)
OR_THROUGHPUT_FORM(OrImm, OR_IMM_CHAINS)
OR_THROUGHPUT_FORM(OrReg, OR_REG_CHAINS)

// The memory form ORs into twenty-four dwords of the stack, below the red zone,
// addressed by the stack pointer as the careful figure's dwords are where the
// compiler keeps them: a core that renames a stack-pointer-relative chain
// through memory may run one through another register's address at the
// store-forwarding latency instead, and the reference would then judge the
// figure by another path through the core than its own (a sanitizer's build,
// which keeps its locals off the stack, takes that other path).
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
// read-modify-writes, about the careful figure's 32 and 96, so that both
// share the core's store buffer alike: a much longer body holds more stores
// in flight than the figure does, and with the core's other thread busy it
// runs slower than the figure for that alone.
OR_MEM_SECONDS(OrMemFewSeconds, MEM_FEW_ROUNDS)
OR_MEM_SECONDS(OrMemManySeconds, MEM_MANY_ROUNDS)

// The ADD chain and the seven FADD chains again, as bodies of FEW_ROUNDS and
// MANY_ROUNDS rounds for the core-clock references.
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
}  // namespace bench
