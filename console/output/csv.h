// The results as CSV, one row a value and careful figure, for spreadsheets.
#pragma once

#include <string>
#include <vector>

#include "output/reporter.h"
#include "records/block.h"
#include "records/careful.h"

namespace console {

// The header row and one row per value of a block, and one row per careful
// figure, each ending in CRLF as RFC 4180 has it. A value that is not finite
// is an empty cell (null in JSON); the clamped column says when that is the
// clamped reading of a rate. Every row ends in the run's context, the same
// on each: the processor's brand, the program's version, the host and the
// run's start in seconds since the epoch (empty where they are not known), so
// that rows from many machines can be put in one table.
std::string CsvHeader();
std::string BlockCsv(const Block& block, const RunFacts& facts = RunFacts());
std::string PreciseCsv(const PreciseRow& row, const RunFacts& facts = RunFacts());
// The run's one answer for its clocks (ClockAnswerJson), as rows of type
// "clock_answer": first the counter's rate (quantity "counter rate", no
// CPU), then each CPU's core clock (quantity "core clock") with its spread,
// its source in the label column ("core-clock" or "careful") and clean
// "true", or empty cells and clean "false" where nothing read it clean.
std::string ClockAnswerCsv(double counterMHz, const std::vector<CoreClockAnswer>& answers,
                           const RunFacts& facts = RunFacts());

}  // namespace console
