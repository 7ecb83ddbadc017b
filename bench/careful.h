// The careful figures the benchmark measures in its own process each round,
// through the core's own --precise procedures, each with the reference in
// core clocks measured straight after it and the designed reading of the
// same round's warm block it stands beside.
#pragma once

#include <cstddef>
#include <vector>

#include "blocks.h"
#include "precise.h"

namespace accuracy {

// One careful figure of one round, as the core's own procedure gave it, and
// the designed reading of that round's warm block it stands beside.
struct PreciseReading {
    const Command* command;
    PreciseFigure figure;
    double designed;
    double referenceClocks;  // the reference in core clocks measured beside it, or NaN
};

// The careful figures of one round, measured in this process by the same
// procedures the console's --precise runs, each command's in a scope of its
// own; the counter's rate is the one across the round's two program runs,
// as the console takes it across its measurements' intervals.
void MeasurePreciseRound(unsigned repeats, double counterMHz, size_t run, const std::vector<Block>& blocks,
                         std::vector<std::vector<PreciseReading>>& rounds);

}  // namespace accuracy
