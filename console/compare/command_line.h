// The command line of zentorik compare: where it starts, its options and
// its help.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "arguments.h"

namespace console {

// Where a command line asks for a comparison, the place of its word
// compare: the first word, or the first after --lang and its language.
// words.size() where it does not.
size_t CompareStart(const std::vector<std::string>& words);

// The words of a comparison's command line but compare itself.
CompareArguments ParseCompareArguments(const std::vector<std::string>& words);

std::string CompareUsageText();

}  // namespace console
