// The summary of the value lines over every block a run appended: counts,
// order statistics (core/stats.h) and clamped readings, labelled from the
// command table. A pure function of the blocks.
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
    // With labelled CPUs the table has a cpu column (JSON rows always say
    // their CPU when they have one).
    explicit Summary(bool labelCpus = false) : labelCpus_(labelCpus) {}
    void Add(const Block& block);
    std::string Text() const;  // a table, one row per value line
    // One object, {"type":"summary",..,"summary":[..]}, without the newline;
    // each row a {"type":"summary_row",..} of its own.
    std::string Json() const;

    struct Row {
        const Command* command;
        int cpu;
        size_t line;  // the value line's number within its block, from 0
        std::vector<double> readings;
    };
    const std::vector<Row>& Rows() const { return rows_; }

private:
    bool labelCpus_;
    std::vector<Row> rows_;
};

// A value line as a summary row shows it, from the command table; a block of
// no command, or a line past its command's, gets a plain number for a label.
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
