#include "reference.h"

#include <time.h>
#include <x86intrin.h>

#include <algorithm>
#include <cstdint>

#include "corechain.h"
#include "formulas.h"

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

constexpr uint32_t kNotUnroll = 100;  // dependent NOTs per iteration

double NotChainSeconds(uint32_t iterations) {
    uint32_t value = 0x5A5A5A5A, count = iterations;
    double start = RawSeconds();
    asm volatile(
        "1:\n\t"
        ".rept %c[unroll]\n\t"
        "notl %[value]\n\t"
        ".endr\n\t"
        "decl %[count]\n\t"
        "jnz 1b\n\t"
        : [value] "+r"(value), [count] "+r"(count)
        : [unroll] "i"(kNotUnroll)
        : "cc");
    return RawSeconds() - start;
}

}  // namespace

double MeasureCoreMHzByNot() {
    const uint32_t N = 300000;  // 30 million NOTs: about 10 ms at 3 GHz
    NotChainSeconds(10 * N);    // the core brought to its working clock first
    double shortest = 1e30, longest = 1e30;
    for (int i = 0; i < 9; ++i) {
        shortest = std::min(shortest, NotChainSeconds(N));
        longest = std::min(longest, NotChainSeconds(3 * N));
    }
    return static_cast<double>(kNotUnroll) * 2 * N / (longest - shortest) / 1e6;
}

double MeasureFaddNanoseconds() { return MeasureFaddNanoseconds(RawSeconds); }

double MeasureFaddThroughputNanoseconds() { return MeasureFaddThroughputNanoseconds(RawSeconds); }

double MeasureOrThroughputNanoseconds(OrForm form) {
    return MeasureOrThroughputNanoseconds(form, RawSeconds);
}

double MeasureCounterMHz(double seconds) {
    Pair start = ReadPair();
    SleepSeconds(seconds);
    Pair end = ReadPair();
    return CounterMHz(start.ticks, start.seconds, end.ticks, end.seconds);
}

double MeasureCoreMHz() { return MeasureCoreMHz(RawSeconds); }

}  // namespace bench
