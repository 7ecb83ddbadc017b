// A run of the command list: --repeat times on each CPU of the list, the
// rounds of one CPU after one another, each block handed to the reporter as
// it is taken and the careful figures and summary at the end.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "options/arguments.h"
#include "output/reporter.h"

namespace console {

// Writes the results to standard output. Output that cannot be written is
// an error, never a silent success: false, and standard error says why. A
// reader that went away ends the program inside WriteOut.
bool WriteResults(const std::string& text);

// --output: from here on the results go to `path`, whole or not at all
// (platform/console.h). False where its folder cannot take the new file;
// standard error says so in one line.
bool OpenResults(const std::string& path);

// Puts --output's file in place where `keep` (a run that completed or was
// interrupted, whose results say so) or removes it (one that could not go
// on, a command line found wrong). False where the file could not be put in
// place; standard error says so in one line. Nothing where no file is open.
bool EndResults(bool keep);

// The run's reporter, for the format asked for; CSV writes `facts`' context
// on every row.
std::unique_ptr<Reporter> ReporterFor(const Arguments& args, const RunFacts& facts);

// Runs the list and writes what the reporter makes of it. Its exit status:
// 0, 1 where the run could not go on (a CPU it could not pin to, output it
// could not write), 130 where a signal ended it early.
int RunCommands(const Arguments& args, const std::vector<int>& cpus, const RunFacts& facts, Reporter& reporter);

}  // namespace console
