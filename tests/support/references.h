// The machine tests' own references, measured as the measurements are: at
// the priority a measurement raises to, in runs short enough that the best
// of them is one that no other process sharing the CPU got into. A reference
// read while the machine is busy must not read half the truth.
#pragma once

#include "corechain.h"

namespace machine {

// The core's clock in MHz, by the benchmark's chain of dependent ADDs.
double CoreMHz();

// One x87 FADD's latency in ns, by the benchmark's non-popping FADD chain.
double FaddNanoseconds();

// One x87 FADD at the processor's throughput in ns, by the benchmark's seven
// in-place FADD chains.
double FaddThroughputNanoseconds();

// One OR of a form at the processor's throughput in ns, by the benchmark's
// chains: more than the careful figures run, in a DEC/JNZ loop of its own.
double OrThroughputNanoseconds(bench::OrForm form);

}  // namespace machine
