// The blocks in the run's language: each line of a block is the catalog's
// text for the designed text the core wrote it from, in the context of the
// command whose block it is. The program's own language has none of these
// in its catalog, so its blocks are the core's designed lines, byte for
// byte; any other language's catalog says what each line measured, in the
// units its number is in.
#pragma once

#include <string>
#include <vector>

#include "../../core/zentorik.h"

namespace console {

// A menu command as --help names it: the catalog's text for its menu
// caption, or the caption itself.
std::string CommandCaption(const Command& command);

// A block's lines in the current language: its title, a line per value
// (`spread` the one printed beside a single value, NaN for none), the empty
// line after. `designed` are the lines as the core wrote them (UTF-8), each
// kept where the catalog has no text for it.
std::vector<std::string> BlockLines(const Command* command, const std::vector<std::string>& designed,
                                    const std::vector<double>& values, double spread);

}  // namespace console
