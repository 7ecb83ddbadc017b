// The machine tests' own references, measured as the measurements are: at
// the priority a measurement raises to, in runs short enough that the best
// of them is one that no other process sharing the CPU got into. A reference
// read while the machine is busy must not read half the truth.
#pragma once

namespace machine {

// The core's clock in MHz, by the benchmark's chain of dependent ADDs.
double CoreMHz();

// One x87 FADD's latency in ns, by the benchmark's non-popping FADD chain.
double FaddNanoseconds();

// One x87 FADD at the processor's throughput in ns, by the benchmark's seven
// in-place FADD chains.
double FaddThroughputNanoseconds();

}  // namespace machine
