#include "reference.h"

#include <time.h>
#include <x86intrin.h>

#include <algorithm>
#include <cstdint>

#include "stats.h"

namespace bench {
namespace {

double RawSeconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC_RAW, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A clock read between two counter reads; the pair that brackets it most
// tightly of a few, the counter taken at the middle.
struct Pair {
    uint64_t ticks;
    double seconds;
};

Pair ReadPair() {
    Pair best{0, 0};
    uint64_t narrowest = UINT64_MAX;
    for (int i = 0; i < 16; ++i) {
        uint64_t before = __rdtsc();
        double seconds = RawSeconds();
        uint64_t after = __rdtsc();
        if (after - before < narrowest) {
            narrowest = after - before;
            best = {before + (after - before) / 2, seconds};
        }
    }
    return best;
}

// At least `seconds` on the raw clock, however the naps fall.
void SleepSeconds(double seconds) {
    double end = RawSeconds() + seconds;
    for (double left; (left = end - RawSeconds()) > 0;) {
        time_t whole = static_cast<time_t>(left);
        timespec nap{whole, static_cast<long>((left - static_cast<double>(whole)) * 1e9)};
        nanosleep(&nap, nullptr);
    }
}

#define CHAIN_LENGTH 64  // additions per iteration
#define TEXT(x) #x
#define REPEAT(n) ".rept " TEXT(n) "\n\t"

// Runs `iterations` of CHAIN_LENGTH dependent ADDs, each one waiting for the
// one before through EAX: one core clock each, whatever the counter's rate.
// The loop's own DEC and JNZ run beside the chain and add no time of their own.
double ChainSeconds(uint32_t iterations) {
    uint32_t value = 0, step = 1, count = iterations;
    double start = RawSeconds();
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
    return RawSeconds() - start;
}

}  // namespace

double MeasureCounterMHz(double seconds) {
    Pair start = ReadPair();
    SleepSeconds(seconds);
    Pair end = ReadPair();
    return CounterMHz(start.ticks, start.seconds, end.ticks, end.seconds);
}

double MeasureCoreMHz() {
    // About 50 ms for N at 3 GHz; a warm-up first so the clock has settled
    // where a busy core keeps it.
    const uint32_t N = 2400000;
    ChainSeconds(4 * N);
    double shortest = 1e30, longest = 1e30;
    for (int i = 0; i < 7; ++i) {
        shortest = std::min(shortest, ChainSeconds(N));
        longest = std::min(longest, ChainSeconds(2 * N));
    }
    return CoreMHz(static_cast<double>(CHAIN_LENGTH) * N, shortest, longest);
}

}  // namespace bench
