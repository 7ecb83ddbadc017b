// What the accuracy benchmark leaves in its output folder beside the report:
// the raw readings and the references (CSV), and the gnuplot script that
// draws each value line's readings round by round against its reference.
#pragma once

#include <string>
#include <vector>

#include "blocks.h"
#include "pairing.h"

namespace accuracy {

// The raw readings, one row per value line of every block.
void WriteReadingsCsv(const std::string& path, const std::vector<Block>& blocks, const References& used);

// Every reference the tables print, before, after and as used; the kernel's
// calibration on a row of its own.
void WriteReferencesCsv(const std::string& path, const References& before, const References& after,
                        const References& used, double kernelMHz);

// The chart's gnuplot script (its output file is the script's first
// argument): a panel for each value line, and one of the wall times, over
// `runs` rounds; `processor` names the machine in its title.
void WriteChart(const std::string& path, const std::vector<Block>& blocks, const References& used,
                double kernelMHz, unsigned runs, const std::string& processor);

}  // namespace accuracy
