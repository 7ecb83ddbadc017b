// Hand-written loops for the five instructions the time benchmark judges
// zentorik time by: compiled in, each one long loop of an unrolled body,
// timed on the time-stamp counter from before its first iteration to after
// its last. Nothing here is built at run time, encoded by Zydis or timed by
// the careful figures' pairs; the core's clock comes from a chain of
// dependent ADDs of this file's own, taken right before and right after
// each loop.
#pragma once

#include <cstdint>

namespace timeref {

// One loop: `run(iterations)` gives its ticks; each iteration runs
// `perIteration` copies of the instruction under test.
struct RefLoop {
    uint64_t (*run)(uint32_t iterations);
    double perIteration;
};

// What one instruction's figures are set against, and how the reference
// took them (as the table's notes say).
struct RefInstruction {
    const char* text;  // as zentorik time is given it
    RefLoop latency, throughput;
    const char* latencyHow;
    const char* throughputHow;
};

extern const RefInstruction kInstructions[5];

// The core's clock: `iterations` of kAddChain dependent one-clock ADDs, in
// ticks.
constexpr unsigned kAddChain = 256;
uint64_t AddChainTicks(uint32_t iterations);

}  // namespace timeref
