// An instruction timed: its latency and reciprocal throughput in core clocks
// and counter ticks, each a careful figure (core/precise.h): a few-copy and
// a many-copy loop, each run between two core-clock chains, disturbed runs
// timed again, the median of the clean runs and its spread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "instruction.h"
#include "loops.h"
#include "precise.h"

namespace timing {

struct TimingOptions {
    unsigned repeats = kDefaultPrecise;
    uint32_t latencyFew = 16, latencyMany = 80;  // copies of the chain
    uint32_t groupsFew = 4, groupsMany = 20;     // groups of renamed copies: fewer under-read
    // The many-copy loop's length in counter ticks: long enough that the
    // reads' cost is nothing beside it, short enough that a slice or an
    // interrupt seldom falls into it (longer loops read medians biased up).
    uint32_t targetTicks = 100000;
    RegisterValues values;  // --set
};

struct InstructionTiming {
    Instruction instruction;
    std::string refusal;  // one line where it is not timed
    std::string fault;    // the fault it raised when probed
    Plan plan;
    std::shared_ptr<uint8_t> data;  // what the address registers point into
    PairFigure latency{}, throughput{}, helper{};
    bool latencyTimed = false, throughputTimed = false;
    double latencyClocks = NAN, latencyTicks = NAN;  // the helper's chain taken off
    uint32_t latencyIterations = 0, throughputIterations = 0;
};

// Read, checked and planned, nothing run: `refusal` says why not where it
// will not be timed.
InstructionTiming Prepare(const std::string& text, const RegisterValues& set, bool checkCpu = true);

// Runs each of a prepared instruction's loops once, short, under a guard:
// false, with `fault` its name, where one faulted.
bool Probe(InstructionTiming& timing);

// Times one prepared instruction on a core the caller holds warm in a
// priority scope.
void TimeOne(InstructionTiming& timing, const TimingOptions& options);

// Times each prepared instruction (probed again first, under the guard),
// all in one priority scope on a warm core. Gives the counter's rate over
// the whole, in MHz.
double MeasureAll(std::vector<InstructionTiming>& timings, const TimingOptions& options);

// The operand values a plan starts from, as "rcx=7, rdx=0".
std::string ValuesText(const InstructionTiming& timing);

}  // namespace timing
