// The loops themselves. Each body is long enough that the loop's own DEC and
// JNZ, one fused operation an iteration, are nothing beside it: 256
// chained copies for a latency, 576 independent ones (48 rounds of 12) for a
// throughput, so that even where the branch takes a unit's slot from the
// instruction under test (popcnt, which keeps all six integer units busy)
// it costs about 0.2 %, one operation in 577. The start values are those
// zentorik time prints by default: 7 in the integer registers, RDX 0 for a
// division, 1.0 in every float lane.
#include "time_loops.h"

#include <x86intrin.h>

namespace timeref {
namespace {

// The counter read before the first iteration, and after the last
// instruction of the loop has run. RDTSC alone is not ordered: the reading
// that ends a loop runs while the tail of a dependent chain still waits in
// the scheduler, dozens of divisions here, and one long loop then reads
// 0.5 % short (12.88 clocks a DIV against 12.97). RDTSCP waits for every
// instruction before it to have run; the LFENCEs keep what follows a reading
// from starting before it.
inline uint64_t StartTicks() {
    _mm_lfence();
    const uint64_t ticks = __rdtsc();
    _mm_lfence();
    return ticks;
}

inline uint64_t EndTicks() {
    unsigned processor;
    const uint64_t ticks = __rdtscp(&processor);
    _mm_lfence();
    return ticks;
}

#define TEXT(x) #x
#define REPEAT(n, body) ".rept " TEXT(n) "\n\t" body ".endr\n\t"
#define LOOP_TOP ".p2align 6\n1:\n\t"
#define LOOP_END "decl %[n]\n\tjnz 1b\n\t"

#define CHAIN 256   // copies of a latency chain per iteration
#define ROUNDS 48   // rounds of the twelve independent copies per iteration
constexpr double kChainCopies = CHAIN;
constexpr double kIndependentCopies = ROUNDS * 12;

// Twelve destinations of their own for the independent integer copies; R15
// is their common source, and the loop's counter is left to the compiler
// (RBX or RBP).
#define ON_TWELVE(f) \
    f("rax") f("rcx") f("rdx") f("rsi") f("rdi") f("r8") f("r9") f("r10") f("r11") f("r12") f("r13") f("r14")
#define SET_SEVEN(r) "movq $7, %%" r "\n\t"
#define TWELVE_CLOBBERS \
    "rax", "rcx", "rdx", "rsi", "rdi", "r8", "r9", "r10", "r11", "r12", "r13", "r14", "r15", "cc"

uint64_t ImulLatency(uint32_t n) {
    uint64_t a = 7, b = 7;
    const uint64_t start = StartTicks();
    asm volatile(LOOP_TOP REPEAT(CHAIN, "imulq %[b], %[a]\n\t") LOOP_END
                 : [a] "+r"(a), [n] "+r"(n)
                 : [b] "r"(b)
                 : "cc");
    return EndTicks() - start;
}

// Each destination its own chain through itself, as imul r64, r64 reads it:
// twelve chains of 3 clocks keep up to twelve in flight, more than a
// core of three multipliers needs.
#define IMUL(r) "imulq %%r15, %%" r "\n\t"
uint64_t ImulThroughput(uint32_t n) {
    const uint64_t start = StartTicks();
    asm volatile(ON_TWELVE(SET_SEVEN) SET_SEVEN("r15") LOOP_TOP REPEAT(ROUNDS, ON_TWELVE(IMUL)) LOOP_END
                 : [n] "+r"(n)
                 :
                 : TWELVE_CLOBBERS);
    return EndTicks() - start;
}

// popcnt 7 is 3, then 2, then 1, and 1 from then on: a value is a value.
uint64_t PopcntLatency(uint32_t n) {
    uint64_t a = 7;
    const uint64_t start = StartTicks();
    asm volatile(LOOP_TOP REPEAT(CHAIN, "popcntq %[a], %[a]\n\t") LOOP_END : [a] "+r"(a), [n] "+r"(n) : : "cc");
    return EndTicks() - start;
}

#define POPCNT(r) "popcntq %%r15, %%" r "\n\t"
uint64_t PopcntThroughput(uint32_t n) {
    const uint64_t start = StartTicks();
    asm volatile(ON_TWELVE(SET_SEVEN) SET_SEVEN("r15") LOOP_TOP REPEAT(ROUNDS, ON_TWELVE(POPCNT)) LOOP_END
                 : [n] "+r"(n)
                 :
                 : TWELVE_CLOBBERS);
    return EndTicks() - start;
}

// A pointer chase through a cell that holds its own address, on a line of
// its own.
alignas(64) uint64_t cell[8];

uint64_t LoadLatency(uint32_t n) {
    cell[0] = reinterpret_cast<uint64_t>(&cell[0]);
    uint64_t* p = &cell[0];
    const uint64_t start = StartTicks();
    asm volatile(LOOP_TOP REPEAT(CHAIN, "movq (%[p]), %[p]\n\t") LOOP_END
                 : [p] "+r"(p), [n] "+r"(n)
                 :
                 : "cc", "memory");
    return EndTicks() - start;
}

// The instruction as named: loads from the top of the stack, each into a
// destination of its own. The stack pointer is first moved 256 bytes down,
// past the registers the function has just pushed: loads from a slot that a
// store wrote just before the loop (a PUSH or a MOV) read 0.254 clocks each on
// a Zen 5 guest, from one nothing had just written 0.2505, so on such cores
// the loads run another way when they follow a store to their address. The
// loads of zentorik time read its frame's scratch, which nothing writes.
#define LOAD(r) "movq (%%rsp), %%" r "\n\t"
uint64_t LoadThroughput(uint32_t n) {
    const uint64_t start = StartTicks();
    asm volatile("subq $256, %%rsp\n\t" LOOP_TOP REPEAT(ROUNDS, ON_TWELVE(LOAD)) LOOP_END "addq $256, %%rsp\n\t"
                 : [n] "+r"(n)
                 :
                 : TWELVE_CLOBBERS, "memory");
    return EndTicks() - start;
}

const float kOne = 1.0f;

// YMM0 += YMM2, 1.0 in every lane: the sums stay ordinary numbers (they stop
// growing at 2^24, where adding 1.0 rounds away).
uint64_t VaddpsLatency(uint32_t n) {
    const uint64_t start = StartTicks();
    asm volatile("vbroadcastss %[one], %%ymm0\n\t"
                 "vbroadcastss %[one], %%ymm2\n\t" LOOP_TOP REPEAT(CHAIN, "vaddps %%ymm2, %%ymm0, %%ymm0\n\t")
                     LOOP_END "vzeroupper\n\t"
                 : [n] "+r"(n)
                 : [one] "m"(kOne)
                 : "xmm0", "xmm2", "cc");
    return EndTicks() - start;
}

// YMM3 to YMM14 each YMM1 + YMM2, none reading another.
#define VADDPS(r) "vaddps %%ymm2, %%ymm1, %%ymm" r "\n\t"
#define ON_TWELVE_YMM(f) f("3") f("4") f("5") f("6") f("7") f("8") f("9") f("10") f("11") f("12") f("13") f("14")
uint64_t VaddpsThroughput(uint32_t n) {
    const uint64_t start = StartTicks();
    asm volatile("vbroadcastss %[one], %%ymm1\n\t"
                 "vbroadcastss %[one], %%ymm2\n\t" LOOP_TOP REPEAT(ROUNDS, ON_TWELVE_YMM(VADDPS))
                     LOOP_END "vzeroupper\n\t"
                 : [n] "+r"(n)
                 : [one] "m"(kOne)
                 : "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11",
                   "xmm12", "xmm13", "xmm14", "cc");
    return EndTicks() - start;
}

// EDX:EAX / ECX into EAX (quotient) and EDX (remainder), from EAX 7, EDX 0,
// ECX 7: the remainder stays below 7, so the quotient always fits.
uint64_t DivLatency(uint32_t n) {
    const uint64_t start = StartTicks();
    asm volatile("movl $7, %%eax\n\tmovl $0, %%edx\n\tmovl $7, %%ecx\n\t" LOOP_TOP REPEAT(CHAIN, "divl %%ecx\n\t")
                     LOOP_END
                 : [n] "+r"(n)
                 :
                 : "rax", "rcx", "rdx", "cc");
    return EndTicks() - start;
}

// Every division from EAX 7, EDX 0 again, the two moves part of the figure
// as they are of zentorik time's.
uint64_t DivThroughput(uint32_t n) {
    const uint64_t start = StartTicks();
    asm volatile("movl $7, %%ecx\n\t" LOOP_TOP REPEAT(ROUNDS * 12, "movl $7, %%eax\n\tmovl $0, %%edx\n\tdivl %%ecx\n\t")
                     LOOP_END
                 : [n] "+r"(n)
                 :
                 : "rax", "rcx", "rdx", "cc");
    return EndTicks() - start;
}

}  // namespace

uint64_t AddChainTicks(uint32_t n) {
    uint64_t value = 0;
    const uint64_t one = 1;
    const uint64_t start = StartTicks();
    asm volatile(LOOP_TOP REPEAT(256, "addq %[one], %[v]\n\t") LOOP_END
                 : [v] "+r"(value), [n] "+r"(n)
                 : [one] "r"(one)
                 : "cc");
    return EndTicks() - start;
}
static_assert(kAddChain == 256, "the ADD chain's body is spelt out above");
static_assert(CHAIN == 256 && ROUNDS * 12 == 576, "the notes below count the copies");

const RefInstruction kInstructions[5] = {
    {"imul rax, rbx", {ImulLatency, kChainCopies}, {ImulThroughput, kIndependentCopies},
     "256 chained `imul rax, rbx` an iteration",
     "576 `imul r64, r15` an iteration into 12 registers, each its own chain; r15 = 7"},
    {"popcnt rax, rbx", {PopcntLatency, kChainCopies}, {PopcntThroughput, kIndependentCopies},
     "256 chained `popcnt rax, rax` an iteration", "576 `popcnt r64, r15` an iteration into 12 registers"},
    {"mov rax, [rsp]", {LoadLatency, kChainCopies}, {LoadThroughput, kIndependentCopies},
     "256 `mov rax, [rax]` an iteration through a cell that holds its own address",
     "576 `mov r64, [rsp]` an iteration into 12 registers, the stack pointer 256 bytes below what was pushed"},
    {"vaddps ymm0, ymm1, ymm2", {VaddpsLatency, kChainCopies}, {VaddpsThroughput, kIndependentCopies},
     "256 chained `vaddps ymm0, ymm0, ymm2` an iteration, 1.0 in every lane",
     "576 `vaddps ymmN, ymm1, ymm2` an iteration into ymm3 to ymm14, 1.0 in every lane"},
    {"div ecx", {DivLatency, kChainCopies}, {DivThroughput, kIndependentCopies},
     "256 chained `div ecx` an iteration from eax = 7, edx = 0, ecx = 7",
     "576 `mov eax, 7; mov edx, 0; div ecx` an iteration, ecx = 7"},
};

}  // namespace timeref
