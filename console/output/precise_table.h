// The careful figures as the console writes them: one table, or one JSON
// object a figure.
#pragma once

#include <string>
#include <vector>

#include "../../core/precise.h"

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

// The rows as one table after a line that says how they were made; with
// labelled CPUs each quantity says its CPU. A figure that did not run clean
// reads "disturbed", and a line under the table says what that means.
std::string PreciseText(const std::vector<PreciseRow>& rows, unsigned repeats, bool labelCpus = false);

// One row as one JSON object, without the newline:
// {"type":"precise","round":..,"cpu":..,"id":..,"name":..,"quantity":..,"k":..,
//  "line":..,"label":..,"designed":..,"designed_unit":..,"precise":..,"unit":..,
//  "core_clocks":..,"spread_percent":..,"clean":..}; "line", "label" and
// "designed_unit" are null for a figure that stands beside no value line;
// "clean" is false, and the figure's numbers null, where it did not run clean.
std::string PreciseJson(const PreciseRow& row);

}  // namespace console
