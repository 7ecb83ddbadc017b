// zentorik time 'INSN' ['INSN'...]: the latency and reciprocal throughput of
// instructions a user names, in core clocks and ns, each a careful figure.
#pragma once

#include <string>
#include <vector>

namespace console {

// Where `time` stands in the command line (after --lang), or words.size().
size_t TimeStart(const std::vector<std::string>& words);

// The whole of `zentorik time ...`: 0 when every instruction was timed, 1
// when one faulted or could not be timed, 2 for a wrong command line, an
// instruction refused (nothing run) or a build without the command.
int RunTime(const std::vector<std::string>& words);

}  // namespace console
