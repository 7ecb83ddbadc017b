// What each reading is set against: the references the benchmark measures
// before and after the program's runs, the mean of the two that the readings
// are judged by, and which reference judges which value line of the command
// table.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "blocks.h"
#include "zentorik.h"

namespace accuracy {

// The references of one measuring, each by the benchmark's own procedure.
struct References {
    double counterMHz = NAN;     // RDTSC against CLOCK_MONOTONIC_RAW
    double coreMHz = NAN;        // the dependent ADD chain
    double secondCoreMHz = NAN;  // the dependent NOT chain, for core-clock
    double faddNs = NAN;         // one FADD of a non-popping dependent chain
    double faddThroughputNs = NAN;  // one FADD of seven independent chains
    // One OR of each form over the benchmark's many chains (twenty-four dwords)
    double orByteNs = NAN, orImmNs = NAN, orRegNs = NAN, orMemNs = NAN;
};

// The references as the tables and references.csv list them, one row each.
struct ReferenceRow {
    const char* name;  // how it was measured
    const char* unit;
    int decimals;
    double References::*value;
};
inline const ReferenceRow kReferenceRows[] = {
    {"counter rate, RDTSC against CLOCK_MONOTONIC_RAW over 2 s", "MHz", 3, &References::counterMHz},
    {"core clock, 64 dependent ADDs per iteration, N against 2N", "MHz", 1, &References::coreMHz},
    {"core clock, 100 dependent NOTs per iteration, N against 3N", "MHz", 1, &References::secondCoreMHz},
    {"FADD latency, non-popping dependent chain", "ns", 4, &References::faddNs},
    {"FADD throughput, seven in-place chains", "ns", 4, &References::faddThroughputNs},
    {"OR r8, CL throughput, 13 byte chains", "ns", 4, &References::orByteNs},
    {"OR r32, imm32 throughput, 13 chains", "ns", 4, &References::orImmNs},
    {"OR r32, ECX throughput, 13 chains", "ns", 4, &References::orRegNs},
    {"OR [m], imm32 throughput, 24 dwords", "ns", 4, &References::orMemNs},
};

// Every reference, each by its own procedure (reference.h), about 6 s.
References MeasureReferences();

// What the readings are set against: the mean of the references before and after.
References Between(const References& before, const References& after);

// The value a reference of the command table stands for, from the
// references measured by the benchmark; NaN for none.
double ReferenceValue(Reference against, const References& r);

// How the reference was measured, as the tables name it.
const char* ReferenceName(Reference against);

// A reference in core clocks: a careful figure's own core clocks (through the
// core-clock the same round read beside it) are set against it, so that the
// core's clock drifting between rounds does not count as an error.
bool InCoreClocks(Reference against);

// A value line's reference, or none for a line its command does not have.
Reference ReferenceOf(const Command* command, size_t line);

// The median with the warm-up of the value lines a reference judges (the
// first such line of the table).
double WarmMedianJudgedBy(const std::vector<Block>& blocks, Reference against);

}  // namespace accuracy
