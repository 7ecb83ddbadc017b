// The blocks the console program writes, as the accuracy benchmark reads
// them back: the program run once through every command of the table with
// --json, its block records taken line by line as they arrive, each with the
// wall time since the record before it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "zentorik.h"

namespace accuracy {

// Seconds on CLOCK_MONOTONIC_RAW: the wall times' clock, and the clock the
// benchmark's references in core clocks are timed on.
double Seconds();

// One block as it arrived: its run, what it read, and the wall time since the
// block before it (or since the start, for the first).
struct Block {
    const Command* command;
    size_t run;
    bool warm;                   // by the program, or by its copy without the warm-up
    std::vector<double> values;  // NaN where the program gave null
    double wallMs;
};

// Runs the console program once through every command of the table and takes
// its JSON lines as they come, as round `run`.
bool RunProgram(const std::string& binary, bool warm, size_t run, std::vector<Block>& blocks);

// A value line's readings, run by run, with the warm-up or without.
std::vector<double> Readings(const std::vector<Block>& blocks, const Command* command, size_t line, bool warm);

// A measurement's wall times, run by run, with the warm-up or without.
std::vector<double> WallTimes(const std::vector<Block>& blocks, const Command* command, bool warm);

}  // namespace accuracy
