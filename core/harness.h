// The timing devices every measurement shares: the priority scope, the
// reference interval, the frame of a timed loop, and the arithmetic that turns
// tick counts into times and rates.
#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "platform.h"

// ---- Arithmetic. Counts are unsigned 32-bit, times and rates double. -------

// A loop's or an interval's tick count: the low half of the 64-bit counter
// difference. The high half is dropped on purpose.
inline uint32_t TickCount(uint64_t counterDifference) {
    return static_cast<uint32_t>(counterDifference);
}

// Counts convert as unsigned, so a count above 2^31 stays positive.
inline double CountToDouble(uint32_t count) { return static_cast<double>(count); }

// Measured minus baseline, never below 0 and never wrapped.
inline uint32_t Difference(uint32_t baselineTicks, uint32_t measuredTicks) {
    return measuredTicks > baselineTicks ? measuredTicks - baselineTicks : 0;
}

// The interval length is multiplied first, then divided by the tick count; a
// tick count of 0 gives +infinity (floating-point exceptions stay masked).
inline double NanosecondsPerTick(int32_t intervalMs, uint32_t ticks) {
    return (static_cast<double>(intervalMs) * 1000000.0) / CountToDouble(ticks);
}

inline double MicrosecondsPerTick(int32_t intervalMs, uint32_t ticks) {
    return (static_cast<double>(intervalMs) * 1000.0) / CountToDouble(ticks);
}

// Ticks per microsecond, the frequency in megahertz, rounded down.
inline double FrequencyMHz(int32_t intervalMs, uint32_t ticks) {
    return std::floor(CountToDouble(ticks) / (static_cast<double>(intervalMs) * 1000.0));
}

// Nanoseconds of one instruction under test: the difference times the tick
// duration first, then divided by the iteration count.
inline double TimePerInstruction(uint32_t difference, double nsPerTick, uint32_t iterations) {
    return (CountToDouble(difference) * nsPerTick) / CountToDouble(iterations);
}

// Instructions per microsecond for k*N extra instructions; k*N is formed in
// unsigned 32-bit arithmetic by the caller.
inline double InstructionsPerMicrosecond(uint32_t extraInstructions, uint32_t difference,
                                         double usPerTick) {
    return CountToDouble(extraInstructions) / (CountToDouble(difference) * usPerTick);
}

// ---- The design's constants. -----------------------------------------------------

// The reference interval every measurement with an interval sleeps; every
// per-tick duration and the frequency divide by it.
constexpr int32_t kIntervalMs = 500;

// The x87 registers, named as clobbers so the compiler keeps nothing of its
// own on the register stack across a statement that pushes onto it.
#define X87_STACK "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)"

// ---- Priority scope. ----------------------------------------------------------

struct SavedPriorities {
    uint32_t priorityClass;
    int32_t threadPriority;
};

// The last step of entering a scope, so the raise has taken effect before
// the first counter read.
constexpr uint32_t kSettleSleepMs = 10;

// Saves the process class and thread priority, raises both to the highest,
// and sleeps the settle sleep.
SavedPriorities EnterPriorityScope();

// The raise alone, without the settle sleep: for the careful figures, which
// run straight after a designed measurement on a core that has not slept,
// warm the core themselves and ask of every run whether it ran clean, so a
// sleep would only lengthen the run.
SavedPriorities RaisePriorities();

// Puts back what was saved: the thread's priority first, then the class.
void LeavePriorityScope(const SavedPriorities& saved);

// ---- Warm-up. -------------------------------------------------------------------

// After a sleep the core runs below its working clock for a while; a loop
// timed then runs partly slow, and the first loop of a pair pays for it
// alone. Each pair is preceded by this spin, outside every timed region.
// Its length: kWarmUpIterations of kWarmUpUnroll dependent one-clock ADDs,
// 6,000,000 core clocks.
constexpr uint32_t kWarmUpIterations = 60000;
constexpr uint32_t kWarmUpUnroll = 100;
void WarmCore();

// ---- A pair nothing else got into. -------------------------------------------
//
// A pair is timed as if the thread had the CPU to itself from its first
// counter read to its last. Where the raise is refused (an unprivileged user,
// Wine, which passes no priority on to the host's scheduler), another process
// can run in between, and the pair's reading is whatever it left: a MIPS a
// tenth of the core's, or infinite. So each measurement marks the
// thread after the warm-up, just before its pair's first counter read, and
// asks after the last one whether the system switched the thread out in
// between; such a pair is timed again from the settle sleep on, up to
// kPairAttempts times in all. Where none ran clean, the last reading stands.
constexpr unsigned kPairAttempts = 10;

// Pairs timed since the program started: every pair once, the attempts
// beyond its first, and the pairs that never ran clean; of the attempts
// timed again, those whose own core-clock chains disagreed (RunClean).
struct PairTally {
    uint64_t pairs;
    uint64_t retimed;
    uint64_t unclean;
    uint64_t unsteady = 0;
};
const PairTally& PairsSoFar();

// The same for the runs of the careful figures and of the core's clock (a
// run: one repetition of a careful pair with its core-clock chains, or one
// pair of core-clock chains), which the designed pairs' tally leaves out.
const PairTally& CarefulRunsSoFar();

// Called after a pair's last counter read with the mark taken before its
// first and the attempts so far (0 before the first). True when the pair is
// to be timed again: the thread was switched out and attempts remain; the
// settle sleep has then been slept again. The caller warms the core and
// times the pair again.
bool TimeAgain(const ThreadMark& mark, unsigned& attempts);

// A designed pair timed until it runs undisturbed: before each attempt the
// warm-up and the thread's mark, after it TimeAgain, which sleeps the settle
// sleep before another. `pair` is the pair's two asm statements, a lambda
// marked always_inline as this is, so that they stand in the measurement's
// own function as its stages wrote them, with its locals as their memory
// operands, as the disassembly check holds them.
template <typename Pair>
__attribute__((always_inline)) inline void TimeUndisturbed(Pair pair) {
    unsigned attempts = 0;
    ThreadMark mark;
    do {
        WarmCore();
        mark = PlatformMarkThread();
        pair();
    } while (TimeAgain(mark, attempts));
}

// Runs `run` (a few timed loops that must not be told apart by a switch),
// asking after each attempt whether the thread was switched out since the
// mark before it; a disturbed attempt is run again after the settle sleep and
// the warm-up, up to kPairAttempts in all. True when the last attempt ran
// clean. Counted in `tally`: PairsSoFar for a block's own loops (core-clock's
// chains), CarefulRunsSoFar for the careful figures'.
//
// A `run` that returns a bool says with it whether the core's clock held
// still over the attempt, by core-clock chains it read on both sides of its
// loops. One that did not is disturbed too, though the thread kept its CPU:
// an interrupt, the host stopping the virtual CPU, or the clock stepping
// between a loop and the chains it is converted by reads as a figure off by
// that step, steady from run to run where the steps are. It is run again at
// once (the core is warm: there is no other work's slice to give back), and
// counted as unsteady besides.
enum class Tally { Pairs, CarefulRuns };
template <typename Run>
bool RunClean(Tally tally, Run run);

// ---- Counter variable. ----------------------------------------------------------

// One per measurement: the start reading, then the 64-bit difference. RDTSC
// gives it as two 32-bit halves (EDX:EAX), and the frame stores and subtracts
// it as such.
union Counter {
    uint64_t ticks;
    uint32_t half[2];  // low, high
};

// The counter's halves as the asm operands [lo] and [hi].
#define COUNTER_OPERANDS(c) [lo] "+m"((c).half[0]), [hi] "+m"((c).half[1])

// ---- Reference interval. --------------------------------------------------------

// Two bare RDTSC reads around a sleep of the interval length, the difference
// left in `counter`; gives its tick count. The sleep is taken to be exact.
uint32_t ReferenceInterval(Counter& counter, int32_t intervalMs);

// ---- Timed loop frame. -----------------------------------------------------------
//
// A timed loop is one asm statement: TIMED_LOOP_BEGIN, the body, TIMED_LOOP_END.
// Operands it expects: COUNTER_OPERANDS(counter), and [n] the iteration count
// (a 32-bit "m"). It writes EAX, ECX and EDX; list them, "cc"
// and "memory" as clobbers. ECX (RCX in 64-bit code, which LOOP counts in)
// belongs to the frame: the body must not change it. RDTSC is not
// serializing and no fence is added: the design is differential, so whatever
// the reads cost cancels between the baseline and the measured loop.
// The mov ecx before the first RDTSC is outside the timed region; the two
// stores of the start reading are inside it, in both loops of a pair alike.
// A loop that crosses a 64-byte line runs at a different rate than the same
// loop inside one (a one-clock loop takes two), so each statement starts on
// a line of its own: the padding comes before the mov ecx, outside the timed
// region, and where a loop falls no longer depends on the code around it.
#define TIMED_LOOP_BEGIN          \
    ".p2align 6\n\t"              \
    "movl %[n], %%ecx\n\t"        \
    "rdtsc\n\t"                   \
    "movl %%eax, %[lo]\n\t"       \
    "movl %%edx, %[hi]\n"         \
    "1:\n\t"

#define TIMED_LOOP_END            \
    "loop 1b\n\t"                 \
    "rdtsc\n\t"                   \
    "subl %[lo], %%eax\n\t"       \
    "sbbl %[hi], %%edx\n\t"       \
    "movl %%eax, %[lo]\n\t"       \
    "movl %%edx, %[hi]\n\t"

// ---- RunClean, which the careful figures instantiate. ---------------------------

// One attempt's answer, counted: true when the attempt is to be run again.
// `steady`: whether the attempt's own chains agreed (true where it reads none).
bool RunAgain(Tally tally, const ThreadMark& mark, unsigned& attempts, bool& clean, bool steady = true);

template <typename Run>
bool RunClean(Tally tally, Run run) {
    unsigned attempts = 0;
    bool clean = false;
    ThreadMark mark;
    bool steady = true;
    do {
        mark = PlatformMarkThread();
        if constexpr (std::is_same_v<decltype(run()), bool>) steady = run();
        else run();
    } while (RunAgain(tally, mark, attempts, clean, steady));
    return clean;
}
