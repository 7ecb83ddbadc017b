// CSV's cells as RFC 4180 has them, for every table written as CSV.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace console {

// A cell: quoted when it holds a comma, a quote or a line break, its quotes
// doubled.
std::string CsvCell(const std::string& text);
// One row of cells, each quoted where it must be, ending in CRLF.
std::string CsvRow(const std::vector<std::string>& cells);
// A number as a cell: the shortest text that reads back as the same double,
// empty where it is not finite.
std::string CsvNumber(double value);
// A CPU's and a round's cells, empty where the record stands for none.
std::string CpuCell(int cpu);
std::string RoundCell(size_t round);

}  // namespace console
