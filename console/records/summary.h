// The value lines of every block a run appended, kept for the summary that
// each format writes of them (output/), labelled from the command table.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "../../core/stats.h"
#include "../../core/zentorik.h"
#include "records/block.h"
#include "records/readings.h"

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

}  // namespace console
