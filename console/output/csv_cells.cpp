#include "output/csv_cells.h"

#include <cmath>

#include "output/json_text.h"

namespace console {

// A CSV cell: quoted when it holds a comma, a quote or a line break, its
// quotes doubled.
std::string CsvCell(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::string CsvNumber(double value) { return std::isfinite(value) ? JsonNumber(value) : ""; }

std::string CsvRow(const std::vector<std::string>& cells) {
    std::string out;
    for (size_t i = 0; i < cells.size(); ++i) out += (i ? "," : "") + CsvCell(cells[i]);
    return out + "\r\n";
}

std::string CpuCell(int cpu) { return cpu >= 0 ? std::to_string(cpu) : ""; }
std::string RoundCell(size_t round) { return round ? std::to_string(round) : ""; }

}  // namespace console
