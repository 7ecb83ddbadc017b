// The blocks in English: what each line of a block measured, in the units
// its number is in. The designed Russian lines are the core's and stay as
// they are; these are written in their place when the run speaks English.
#pragma once

#include <string>
#include <vector>

#include "../../core/zentorik.h"

namespace console {

// A command's title and each value line's format, in English. The formats
// print the same conversions at the same precision as the designed ones, so
// a number reads alike in both languages.
const char* EnglishTitle(const Command& command);
const char* EnglishFormat(const ValueLine& line);

// A menu command as --help names it in English: its title without the stars.
std::string EnglishCaption(const Command& command);

// A block's lines in English: its title, a line per value (`spread` the
// one printed beside a single value, NaN for none), the empty line after.
// `designed` are the lines as the core wrote them, kept where no English
// rendering is known.
std::vector<std::string> EnglishLines(const Command* command, const std::vector<std::string>& designed,
                                      const std::vector<double>& values, double spread);

}  // namespace console
