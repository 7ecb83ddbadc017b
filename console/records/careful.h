// One careful figure as the run keeps it, beside the designed reading it
// checks.
#pragma once

#include <cstddef>

#include "../../core/precise.h"
#include "../../core/zentorik.h"

namespace console {

// One row of the careful figures: the command, the designed reading it
// stands beside (NaN for none), and the figure.
struct PreciseRow {
    const Command* command;
    double designed;
    PreciseFigure figure;
    int cpu = -1;  // the CPU it was measured on, or -1
    size_t round = 0;    // the round of the block it stands beside, from 1; 0: not known
    unsigned repeats = 0;  // K: runs of each loop of its pair
};

}  // namespace console
