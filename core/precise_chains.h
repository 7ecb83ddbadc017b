// The frames the careful figures' chains are built in: the loops whose
// bodies are a chain of copies of one instruction, and the pairs of them that
// differ only in how many copies they hold (precise.h). Each file of chains
// expands these inside an anonymous namespace of its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "harness.h"

// One timed loop of `copies` copies of `body`, returning its tick count.
// Operands the bodies may use besides EAX and EDX (free inside the frame once
// the start reading is stored): [src] a byte-addressable register, [r1] and
// [r2] registers without a REX prefix. `before` and `after` run outside the
// timed region (the x87 stack's set-up and clearing). A body's copies must
// fit LOOP's short jump back. Each chain starts on a 64-byte boundary of its
// own, so where its loop falls against the core's fetch and cache lines is
// the chain's own and does not move with the code around it: a loop that
// comes to straddle a fetch line after an unrelated edit runs at another
// rate, and the figure with it.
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
constexpr uint32_t MnemonicCount(const char* body, const char* mnemonic) {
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
// instead of LOOP. A loop of independent chains runs several instructions a
// clock, so it is bound by the front end as much as by the ALUs, and a pair
// stands on its two bodies being fetched alike. LOOP's short jump reaches
// back over 128 bytes, a copy or two of the wider forms: bodies that short
// differ by little more than the loop's own cost, and where each falls
// against the fetch lines moves its reading, so the figure wanders from one
// day to the next with a wide spread. JNZ's jump reaches any length, so the
// bodies are two copies against ten (the byte chains of 32-bit code, only
// three, four against twenty): both long enough that the core fetches them
// alike, and their difference many times the loop's own cost, which cancels
// in it. Everything else is the designed frame's: ECX loaded from N before
// the first counter read, the start reading stored inside the timed region,
// the closing read straight after the branch.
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

// The registers a wide chain may use beyond EAX, EBX, EDX, ESI and EDI:
// R8..R10 in 64-bit code, none in 32-bit code.
#if defined(__x86_64__)
#define WIDE_CLOBBERS "r8", "r9", "r10",
#else
#define WIDE_CLOBBERS
#endif

// One timed loop of `copies` copies of `body` in the frame above, the
// chains in any of the registers WIDE_CLOBBERS adds to the legacy ones and
// ECX (CL) their source, returning its tick count; and a pair of them.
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
