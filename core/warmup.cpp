// The warm-up: a busy spin that brings the core to its working clock before
// the first counter read of a timed pair.
#include "harness.h"

void WarmCore() {
    // Dependent one-clock ADDs, so the spin runs the core flat out and its
    // length in core clocks is fixed (harness.h). No counter read, no
    // platform call, nothing appended.
    uint32_t value = 0, step = 1, count = kWarmUpIterations;
    asm volatile(
        "1:\n\t"
        ".rept %c[unroll]\n\t"
        "addl %[step], %[value]\n\t"
        ".endr\n\t"
        "decl %[count]\n\t"
        "jnz 1b\n\t"
        : [value] "+r"(value), [count] "+r"(count)
        : [step] "r"(step), [unroll] "i"(kWarmUpUnroll)
        : "cc");
}
