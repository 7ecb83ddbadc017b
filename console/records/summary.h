// The value lines of every block a run appended, kept for the summary that
// each format writes of them (output/), labelled from the command table.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "../../core/stats.h"
#include "../../core/zentorik.h"
#include "records/block.h"

namespace console {

// Counts, minimum, median, maximum, MAD and clamped readings of every value
// line, per CPU, in the order the commands first ran; a command run again
// adds to its rows.
class Summary {
public:
    void Add(const Block& block);

    struct Row {
        const Command* command;
        int cpu;
        size_t line;  // the value line's number within its block, from 0
        std::vector<double> readings;
    };
    const std::vector<Row>& Rows() const { return rows_; }

private:
    std::vector<Row> rows_;
};

// What labels a value line wherever it is written: its label, unit and
// decimals from the command table.
struct LineLabel {
    std::string label;
    const char* unit;
    int decimals;  // as the measurement prints it
    // The reading a pair gives when its difference was clamped to 0: 0 for a
    // time, +infinity for a rate; NaN for lines that are no difference.
    double clampedReading = std::nan("");
};

// How many of the readings are the clamped one.
size_t ClampedCount(const std::vector<double>& readings, double clampedReading);
LineLabel DescribeValueLine(const Command* command, size_t line);

}  // namespace console
