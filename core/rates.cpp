// Instruction rates: integer register instructions (MIPS) and x87 additions
// (FLOPS), each from two timed loops that differ by a known instruction count.
#include "harness.h"
#include "lines.h"
#include "stages.h"
#include "texts.h"
#include "zentorik.h"

void TestMips() {
    int32_t intervalMs = kIntervalMs;
    const uint32_t N = kMipsIterations;
    Counter counter;

    SavedPriorities saved = EnterPriorityScope();
    uint32_t referenceTicks = ReferenceInterval(counter, intervalMs);
    double usPerTick = MicrosecondsPerTick(intervalMs, referenceTicks);
    BaselineTicks baselineTicks;
    MeasuredTicks measuredTicks;
    TimeUndisturbed([&]() __attribute__((always_inline)) {

        // Baseline: one dependent ADD/SUB pair per iteration on the registers as
        // they stand (EDX:EAX from the opening read, EBX whatever the caller left).
        asm volatile(
            TIMED_LOOP_BEGIN
            "addl %%ebx, %%eax\n\t"
            "subl %%edx, %%eax\n\t"
            TIMED_LOOP_END
            : COUNTER_OPERANDS(counter)
            : [n] "m"(N)
            : "eax", "ecx", "edx", "cc", "memory");
        baselineTicks = BaselineTicks{TickCount(counter.ticks)};

        // Measured: the same chain with one more ADD and SUB, two instructions more.
        asm volatile(
            TIMED_LOOP_BEGIN
            "addl %%ebx, %%eax\n\t"
            "subl %%edx, %%eax\n\t"
            "addl %%ebx, %%eax\n\t"
            "subl %%edx, %%eax\n\t"
            TIMED_LOOP_END
            : COUNTER_OPERANDS(counter)
            : [n] "m"(N)
            : "eax", "ecx", "edx", "cc", "memory");
        measuredTicks = MeasuredTicks{TickCount(counter.ticks)};
    });

    double mips = MipsRate(baselineTicks, measuredTicks, usPerTick);
    LeavePriorityScope(saved);

    AddBlock(kMipsTitle, kMipsFormat, mips);
}

void TestFlops() {
    int32_t intervalMs = kIntervalMs;
    // Each loop leaves two values on the x87 stack per iteration.
    const uint32_t N = kFlopsIterations;
    Counter counter;
    // Single-precision operands as bit patterns, in memory for every access.
    uint32_t A = 0x3F10D021;  // 0.565675795...
    uint32_t B = 0x3EE9A663;  // 0.456347554...

    SavedPriorities saved = EnterPriorityScope();
    uint32_t referenceTicks = ReferenceInterval(counter, intervalMs);
    double usPerTick = MicrosecondsPerTick(intervalMs, referenceTicks);
    MeasuredTicks measuredTicks;
    BaselineTicks baselineTicks;
    TimeUndisturbed([&]() __attribute__((always_inline)) {

        // Both loops and the pops of what they leave on the x87 register stack
        // are one statement: values the compiler knows nothing of sit on that
        // stack from the first FLD to the last FSTP, and between two statements
        // it would be free to place x87 code of its own. Each loop's tick count
        // goes to memory as soon as the loop ends.
        asm volatile(
            // Measured first: FLD A; FLD B; FADD ST(0),ST(1); FST A.
            TIMED_LOOP_BEGIN
            "flds %[a]\n\t"
            "flds %[b]\n\t"
            "fadd %%st(1), %%st\n\t"
            "fsts %[a]\n\t"
            TIMED_LOOP_END
            "movl %[lo], %%eax\n\t"
            "movl %%eax, %[measured]\n\t"
            // Baseline: the same without the addition.
            TIMED_LOOP_BEGIN
            "flds %[a]\n\t"
            "flds %[b]\n\t"
            "fsts %[a]\n\t"
            TIMED_LOOP_END
            // The two loops left four values on the register stack: discard them
            // and clear the exception flags, so the stack is empty again.
            "fstp %%st(0)\n\t"
            "fstp %%st(0)\n\t"
            "fstp %%st(0)\n\t"
            "fstp %%st(0)\n\t"
            "fclex\n\t"
            : COUNTER_OPERANDS(counter), [a] "+m"(A), [measured] "=m"(measuredTicks.ticks)
            : [n] "m"(N), [b] "m"(B)
            : "eax", "ecx", "edx", "cc", "memory", X87_STACK);
        baselineTicks = BaselineTicks{TickCount(counter.ticks)};
    });

    double flops = FlopsRate(baselineTicks, measuredTicks, usPerTick);
    LeavePriorityScope(saved);

    AddBlock(kFlopsTitle, kFlopsFormat, flops);
}
