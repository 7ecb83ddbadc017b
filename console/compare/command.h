// zentorik compare BEFORE AFTER: two files of records (--json) side by side.
// Each figure the two have in common (a block's value line or a careful
// figure, on a CPU), its median and MAD before and after, the change, and
// whether the change stands out of the rounds' own noise. Nothing here
// measures.
#pragma once

#include <string>
#include <vector>

#include "command_line.h"  // CompareStart: whether a command line is a comparison

namespace console {

// The whole of `zentorik compare ...`: the exit status, 0 where no figure
// the test could judge changed, 1 where one did, 2 for a wrong command line
// or a file that cannot be compared.
int RunCompare(const std::vector<std::string>& words);  // the whole command line

}  // namespace console
