// One block as the console collected it, and the one place it is rendered:
// as text (with its CPU when the run names CPUs) or as one JSON object, and
// read back from that object.
#pragma once

#include <string>
#include <vector>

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

// The block as it is written out, newlines included: its JSON object, or its
// lines (in English when `english`, english.h), after a "CPU n:" line when
// `labelCpu`.
std::string RenderBlock(const Block& block, bool json, bool labelCpu, bool english = false);

// The command and the values back from one line BlockJson wrote (the lines
// are not read back); false for any other text.
bool ReadBlockJson(const std::string& line, Block& block);

}  // namespace console
