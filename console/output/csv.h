// The results as CSV, one row a value and careful figure, for spreadsheets.
#pragma once

#include <string>
#include <vector>

#include "records/block.h"
#include "records/careful.h"

namespace console {

// The header row and one row per value of a block, and one row per careful
// figure, each ending in CRLF as RFC 4180 has it. A value that is not finite
// is an empty cell (null in JSON); the clamped column says when that is the
// clamped reading of a rate.
std::string CsvHeader();
std::string BlockCsv(const Block& block);
std::string PreciseCsv(const PreciseRow& row);

}  // namespace console
