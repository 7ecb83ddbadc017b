// One block as the console collected it from the core's results list.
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

// The spread printed beside value line `line` (from 0), or NaN: only a block
// of one value line prints one, beside its value.
inline double SpreadOf(const Block& block, size_t line) {
    return block.values.size() == 1 && line == 0 ? block.spread : std::nan("");
}

}  // namespace console
