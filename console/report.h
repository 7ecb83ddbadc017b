// What the console makes of a block: its JSON object, and the summary of the
// value lines over every block a run appended. Pure functions of the lines and
// values the sink collected; nothing here measures or writes.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "../core/precise.h"
#include "../core/stats.h"
#include "../core/zentorik.h"

namespace console {

// One block as the sink collected it: the lines as written (UTF-8, or the
// Windows-1251 bytes with raw output) and the values the core noted, one per
// value line, in order.
struct Block {
    const Command* command = nullptr;  // the command that appended it
    std::vector<std::string> lines;
    std::vector<double> values;
    int cpu = -1;  // the CPU the run was pinned to, or -1
};

// One JSON object on one line, without the newline:
// {"id":..,"cpu":..,"name":..,"title":..,"lines":[..],"values":[..]}; "id"
// is null for a command without a menu item, "cpu" is there when the block
// has one.
// A value that is not finite is null; its printed text stays in the lines.
std::string BlockJson(const Block& block);

// The command and the values back from one line BlockJson wrote (the lines
// are not read back); false for any other text.
bool ReadBlockJson(const std::string& line, Block& block);

// A JSON string literal of UTF-8 text, quotes included.
std::string JsonString(const std::string& text);

// The shortest text that reads back as the same double, or null.
std::string JsonNumber(double value);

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
    std::string Json() const;  // one object, {"summary":[..]}, without the newline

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

// One row of the careful figures: the command, the designed reading it
// stands beside (NaN for none), and the figure.
struct PreciseRow {
    const Command* command;
    double designed;
    PreciseFigure figure;
    int cpu = -1;  // the CPU it was measured on, or -1
};

// The rows as one table after a line that says how they were made; with
// labelled CPUs each quantity says its CPU.
std::string PreciseText(const std::vector<PreciseRow>& rows, unsigned repeats, double coreMHz,
                        bool labelCpus = false);

// One row as one JSON object, without the newline:
// {"name":..,"cpu":..,"quantity":..,"designed":..,"precise":..,"unit":..,"core_clocks":..,"spread_percent":..}.
std::string PreciseJson(const PreciseRow& row);

}  // namespace console
