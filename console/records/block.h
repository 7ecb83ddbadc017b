// One block as the console collected it, and the one place it is rendered:
// as text (with its CPU when the run names CPUs) or as one JSON object, and
// read back from that object.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "../../core/zentorik.h"

namespace console {

// One block as the sink collected it: the lines as written (UTF-8, or the
// Windows-1251 bytes with raw output) and the values the core noted, one per
// value line, in order.
struct Block {
    const Command* command = nullptr;  // the command that appended it
    std::vector<std::string> lines;
    std::vector<double> values;
    int cpu = -1;  // the CPU the run was pinned to, or -1
    size_t round = 0;  // the round of the run it belongs to, from 1; 0: not known
    // The spread its value line printed beside the value (core-clock's), or NaN.
    double spread = std::nan("");
};

// One JSON object on one line, without the newline:
// {"type":"block","round":..,"cpu":..,"id":..,"name":..,"title":..,
//  "lines":[..],"values":[..],"readings":[..]}; "id" is null for a command
// without a menu item, "round" and "cpu" null when not known. "readings"
// gives each value again with its value line's number, label, unit and
// whether it is the clamped reading, and a spread where the line printed one.
// A value that is not finite is null; its printed text stays in the lines.
std::string BlockJson(const Block& block);

// The "type" of one JSON record as the console writes it ("context",
// "block", "precise", "summary"), or empty for any other text.
std::string RecordType(const std::string& line);

// The block as it is written out, newlines included: its JSON object, or its
// lines (in English when `english`, english.h), after a "CPU n:" line when
// `labelCpu`.
std::string RenderBlock(const Block& block, bool json, bool labelCpu, bool english = false);

// The command and the values back from one line BlockJson wrote (the lines
// are not read back); false for any other text, records of other types
// included.
bool ReadBlockJson(const std::string& line, Block& block);

}  // namespace console
