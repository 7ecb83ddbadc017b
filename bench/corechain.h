// The core's real clock, from a chain of one-cycle additions that each wait
// for the one before: the benchmark's reference for MIPS and the OR register
// forms, and the machine tests' band around MIPS. Timed on a clock the caller
// chooses, never on the program's own calibration.
#pragma once

#include <cstdint>

namespace bench {

// Seconds on some clock that runs at a known, steady rate (the chains'
// bodies, chains.h, take it under the same name).
using Clock = double (*)();

// The core's clock from a chain of one-cycle additions: `additions` more of
// them ran in the long run (2N) than in the short one (N), in the difference
// of their times.
double CoreMHz(double additions, double shortSeconds, double longSeconds);

// How long each run of a chain is, and over how many tries of N and of 2N
// the best is taken. Long runs average out the clock's reads; short ones,
// each well inside one scheduler slice, leave a best try that another
// process sharing the CPU never got into, however busy the machine.
enum class Runs { Long, Short };

// Runs the chain N and 2N times (after a warm-up), the best of the tries of
// each, and gives the core's clock in MHz. Long: the best of seven runs of
// about 50 ms and 100 ms, about 1 s of busy work; Short: of 31 runs of about
// 1 ms and 2 ms, about 0.1 s.
double MeasureCoreMHz(Clock clock, Runs runs = Runs::Long);

// The latency of one x87 FADD in ns: a dependent chain of the non-popping
// FADD ST(0), ST(1), N against 2N, the best of the tries of each. Long: seven
// tries, about 0.3 s; Short: 31 tries of runs under 2 ms.
double MeasureFaddNanoseconds(Clock clock, Runs runs = Runs::Long);

// The time of one x87 FADD at the processor's throughput in ns: seven
// independent in-place chains (as many as the register file holds beside
// the addend), N against 2N, the best of the tries of each.
double MeasureFaddThroughputNanoseconds(Clock clock, Runs runs = Runs::Long);

// The OR forms the careful figures time at the processor's throughput.
enum class OrForm { Byte, Imm, Reg, Mem };

// How many independent chains the OR reference of a form runs: as many as
// this build's registers hold beside the loop's counter (ECX, which the
// register forms read as their source), thirteen in 64-bit code (five in
// 32-bit, three byte registers); twenty-four dwords for the memory form.
unsigned OrReferenceChains(OrForm form);

// The time of one OR of `form` at the processor's throughput in ns: rounds of
// OrReferenceChains(form) independent chains in a DEC/JNZ loop of its own, N
// against 2N, the best of the tries of each, after the ADD chain's warm-up.
// Long: seven tries, about 0.3 s; Short: 31 tries of runs under 1 ms.
double MeasureOrThroughputNanoseconds(OrForm form, Clock clock, Runs runs = Runs::Long);

// ---- References in core clocks, for comparisons taken at one moment. ---------
//
// Each gives the time of one instruction in core clocks: every try runs a
// body of two rounds of the chain and one of ten, N times each, with the ADD
// chain's two bodies on either side, and takes the ratio of the two
// differences, so that the loop's own cost cancels in each difference and
// the core's clock in the ratio; the median of `tries` tries. No warm-up of its own: the
// caller holds the core warm (a try is about a millisecond), so that a
// figure and a reference can alternate in one priority scope.

// The core's clock in MHz from the ADD chain alone, the median of `tries`.
double CoreMHzNow(Clock clock, int tries = 21);

// One OR of `form` at the processor's throughput, over OrReferenceChains(form).
double OrThroughputClocks(OrForm form, Clock clock, int tries = 21);

// One x87 FADD of the non-popping dependent chain (its latency), and of the
// seven in-place chains (the throughput).
double FaddLatencyClocks(Clock clock, int tries = 21);
double FaddThroughputClocks(Clock clock, int tries = 21);

}  // namespace bench
