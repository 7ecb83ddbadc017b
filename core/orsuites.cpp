// The OR timing suites: three operand forms each, a baseline and a measured
// loop per stage, every stage in a priority scope of its own, every line
// appended after its stage's scope has been left.
#include <cstddef>

#include "harness.h"
#include "lines.h"
#include "stages.h"
#include "texts.h"
#include "zentorik.h"

// The one place the processor mode shows: the register PUSH and POP save the
// loop counter, ECX in 32-bit code and RCX in 64-bit code.
#if defined(__x86_64__)
#define PUSH_COUNTER "pushq %%rcx\n\t"
#define POP_COUNTER "popq %%rcx\n\t"
#elif defined(__i386__)
#define PUSH_COUNTER "pushl %%ecx\n\t"
#define POP_COUNTER "popl %%ecx\n\t"
#else
#error "Zentorik times x86 instructions and builds only for x86 processors."
#endif

void TestAsm() {
    int32_t intervalMs = kIntervalMs;
    const uint32_t N = kAsmIterations;  // in every loop
    Counter counter;
    int32_t v;  // the memory operand of stage 3
    BaselineTicks baselineTicks;
    MeasuredTicks measuredTicks;
    double nsPerTick, time;
    SavedPriorities saved;

    // Stage 1: OR AL, BL (register, register, 8-bit).
    saved = EnterPriorityScope();
    nsPerTick = NanosecondsPerTick(intervalMs, ReferenceInterval(counter, intervalMs));
    TimeUndisturbed([&]() __attribute__((always_inline)) {
        asm volatile(
            TIMED_LOOP_BEGIN
            "incb %%al\n\t"
            "incb %%bl\n\t"
            TIMED_LOOP_END
            : COUNTER_OPERANDS(counter)
            : [n] "m"(N)
            : "eax", "ebx", "ecx", "edx", "cc", "memory");
        baselineTicks = BaselineTicks{TickCount(counter.ticks)};
        asm volatile(
            TIMED_LOOP_BEGIN
            "incb %%al\n\t"
            "incb %%bl\n\t"
            "orb %%bl, %%al\n\t"
            TIMED_LOOP_END
            : COUNTER_OPERANDS(counter)
            : [n] "m"(N)
            : "eax", "ebx", "ecx", "edx", "cc", "memory");
        measuredTicks = MeasuredTicks{TickCount(counter.ticks)};
    });
    time = AsmStageTime(baselineTicks, measuredTicks, nsPerTick);
    LeavePriorityScope(saved);
    AddText(kAsmTitle);
    AddValue(kOrMinimumFormat, time);

    // Stage 2: OR EBX, 0xAAAA (register, 32-bit immediate: 0xAAAA does not
    // fit a sign-extended byte).
    saved = EnterPriorityScope();
    TimeUndisturbed([&]() __attribute__((always_inline)) {
        asm volatile(
            TIMED_LOOP_BEGIN
            "incl %%ebx\n\t"
            TIMED_LOOP_END
            : COUNTER_OPERANDS(counter)
            : [n] "m"(N)
            : "eax", "ebx", "ecx", "edx", "cc", "memory");
        baselineTicks = BaselineTicks{TickCount(counter.ticks)};
        asm volatile(
            TIMED_LOOP_BEGIN
            "incl %%ebx\n\t"
            "orl $0xAAAA, %%ebx\n\t"
            TIMED_LOOP_END
            : COUNTER_OPERANDS(counter)
            : [n] "m"(N)
            : "eax", "ebx", "ecx", "edx", "cc", "memory");
        measuredTicks = MeasuredTicks{TickCount(counter.ticks)};
    });
    time = AsmStageTime(baselineTicks, measuredTicks, nsPerTick);
    LeavePriorityScope(saved);
    AddValue(kOrAverageFormat, time);

    // Stage 3: OR dword [v], 0xAAAA (memory, 32-bit immediate). v is set once
    // and carries its value from the baseline into the measured loop (and
    // into a pair timed again: its value does not change the timing).
    saved = EnterPriorityScope();
    v = 10;
    TimeUndisturbed([&]() __attribute__((always_inline)) {
        asm volatile(
            TIMED_LOOP_BEGIN
            "incl %[v]\n\t"
            TIMED_LOOP_END
            : COUNTER_OPERANDS(counter), [v] "+m"(v)
            : [n] "m"(N)
            : "eax", "ecx", "edx", "cc", "memory");
        baselineTicks = BaselineTicks{TickCount(counter.ticks)};
        asm volatile(
            TIMED_LOOP_BEGIN
            "incl %[v]\n\t"
            "orl $0xAAAA, %[v]\n\t"
            TIMED_LOOP_END
            : COUNTER_OPERANDS(counter), [v] "+m"(v)
            : [n] "m"(N)
            : "eax", "ecx", "edx", "cc", "memory");
        measuredTicks = MeasuredTicks{TickCount(counter.ticks)};
    });
    time = AsmStageTime(baselineTicks, measuredTicks, nsPerTick);
    LeavePriorityScope(saved);
    AddValue(kOrMaximumFormat, time);
    AddEmpty();
}

namespace {

// The compiled-statement suite's variables. They are reached through one
// base register rather than as plain memory operands: stage 3 pushes the loop
// counter, and a stack-relative address the compiler might pick for a
// variable would be off by one slot between that PUSH and its POP.
struct StatementVariables {
    uint32_t x, a, b, c;
};

// x = kLeft | kRight is folded when the program is built: the measured loop
// of stage 1 stores the constant 0xFAFA and executes no OR.
constexpr uint32_t kLeft = 0xF0F0;
constexpr uint32_t kRight = 0x0A0A;
static_assert((kLeft | kRight) == 0xFAFA, "stage 1 stores 0xFAFA");

}  // namespace

#define VAR_OPERANDS                                                                         \
    [w] "r"(&vars), [x] "i"(offsetof(StatementVariables, x)),                                \
        [a] "i"(offsetof(StatementVariables, a)), [b] "i"(offsetof(StatementVariables, b)), \
        [c] "i"(offsetof(StatementVariables, c))

void TestCpp() {
    int32_t intervalMs = kIntervalMs;
    const uint32_t N = kCppIterations;  // in every loop
    Counter counter;
    StatementVariables vars = {};
    BaselineTicks baselineTicks;
    MeasuredTicks measuredTicks;
    double nsPerTick, time;
    SavedPriorities saved;

    // Stage 1: x = 0 against x = constant OR constant, folded to 0xFAFA.
    saved = EnterPriorityScope();
    nsPerTick = NanosecondsPerTick(intervalMs, ReferenceInterval(counter, intervalMs));
    TimeUndisturbed([&]() __attribute__((always_inline)) {
        asm volatile(
            TIMED_LOOP_BEGIN
            "movl $0, %c[x](%[w])\n\t"
            TIMED_LOOP_END
            : COUNTER_OPERANDS(counter), "+m"(vars)
            : [n] "m"(N), VAR_OPERANDS
            : "eax", "ecx", "edx", "cc", "memory");
        baselineTicks = BaselineTicks{TickCount(counter.ticks)};
        asm volatile(
            TIMED_LOOP_BEGIN
            "movl %[k], %c[x](%[w])\n\t"
            TIMED_LOOP_END
            : COUNTER_OPERANDS(counter), "+m"(vars)
            : [n] "m"(N), [k] "i"(kLeft | kRight), VAR_OPERANDS
            : "eax", "ecx", "edx", "cc", "memory");
        measuredTicks = MeasuredTicks{TickCount(counter.ticks)};
    });
    time = CppStageTime(baselineTicks, measuredTicks, nsPerTick);
    LeavePriorityScope(saved);
    AddText(kCppTitle);
    AddValue(kOrMinimumFormat, time);

    // Stage 2: ++a; b = a | 0xF0F0 (load, OR register with immediate, store),
    // against ++a; b = 0. The statement works in EDX, free once the start
    // reading is stored.
    saved = EnterPriorityScope();
    TimeUndisturbed([&]() __attribute__((always_inline)) {
        asm volatile(
            TIMED_LOOP_BEGIN
            "incl %c[a](%[w])\n\t"
            "movl $0, %c[b](%[w])\n\t"
            TIMED_LOOP_END
            : COUNTER_OPERANDS(counter), "+m"(vars)
            : [n] "m"(N), VAR_OPERANDS
            : "eax", "ecx", "edx", "cc", "memory");
        baselineTicks = BaselineTicks{TickCount(counter.ticks)};
        asm volatile(
            TIMED_LOOP_BEGIN
            "incl %c[a](%[w])\n\t"
            "movl %c[a](%[w]), %%edx\n\t"
            "orl $0xF0F0, %%edx\n\t"
            "movl %%edx, %c[b](%[w])\n\t"
            TIMED_LOOP_END
            : COUNTER_OPERANDS(counter), "+m"(vars)
            : [n] "m"(N), VAR_OPERANDS
            : "eax", "ecx", "edx", "cc", "memory");
        measuredTicks = MeasuredTicks{TickCount(counter.ticks)};
    });
    time = CppStageTime(baselineTicks, measuredTicks, nsPerTick);
    LeavePriorityScope(saved);
    AddValue(kOrAverageFormat, time);

    // Stage 3: ++a; ++b; c = a | b, worked in the loop counter's register, so
    // the counter is pushed before and popped after; the baseline carries the
    // same PUSH and POP back to back so their cost cancels.
    saved = EnterPriorityScope();
    TimeUndisturbed([&]() __attribute__((always_inline)) {
        asm volatile(
            TIMED_LOOP_BEGIN
            "incl %c[a](%[w])\n\t"
            "incl %c[b](%[w])\n\t"
            "movl $0, %c[c](%[w])\n\t"
            PUSH_COUNTER
            POP_COUNTER
            TIMED_LOOP_END
            : COUNTER_OPERANDS(counter), "+m"(vars)
            : [n] "m"(N), VAR_OPERANDS
            : "eax", "ecx", "edx", "cc", "memory");
        baselineTicks = BaselineTicks{TickCount(counter.ticks)};
        asm volatile(
            TIMED_LOOP_BEGIN
            "incl %c[a](%[w])\n\t"
            "incl %c[b](%[w])\n\t"
            PUSH_COUNTER
            "movl %c[a](%[w]), %%ecx\n\t"
            "orl %c[b](%[w]), %%ecx\n\t"
            "movl %%ecx, %c[c](%[w])\n\t"
            POP_COUNTER
            TIMED_LOOP_END
            : COUNTER_OPERANDS(counter), "+m"(vars)
            : [n] "m"(N), VAR_OPERANDS
            : "eax", "ecx", "edx", "cc", "memory");
        measuredTicks = MeasuredTicks{TickCount(counter.ticks)};
    });
    time = CppStageTime(baselineTicks, measuredTicks, nsPerTick);
    LeavePriorityScope(saved);
    AddValue(kOrMaximumFormat, time);
    AddEmpty();
}
