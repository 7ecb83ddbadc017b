// What labels a value line wherever it is written, and a block's values as
// readings: each with its label, unit and the facts every format states, so
// that a format looks nothing up while it writes.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "../../core/zentorik.h"
#include "records/block.h"

namespace console {

// A value line's label, unit and decimals, from the command table.
struct LineLabel {
    std::string label;
    const char* unit;
    int decimals;  // as the measurement prints it
    // The reading a pair gives when its difference was clamped to 0: 0 for a
    // time, +infinity for a rate; NaN for lines that are no difference.
    double clampedReading = std::nan("");
};
LineLabel DescribeValueLine(const Command* command, size_t line);

// How many of the readings are the clamped one.
size_t ClampedCount(const std::vector<double>& readings, double clampedReading);

// One value of a block as the formats write it.
struct Reading {
    size_t line;  // the value line's number within its block, from 0
    LineLabel what;
    double value;
    bool clamped;   // the clamped reading of a pair
    double spread;  // the spread printed beside it, NaN for none
};
std::vector<Reading> ReadingsOf(const Block& block);

}  // namespace console
