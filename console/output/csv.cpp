#include "output/csv.h"

#include <cmath>

#include "output/json_text.h"
#include "records/summary.h"
#include "output/reporter.h"

namespace console {

// A CSV cell: quoted when it holds a comma, a quote or a line break, its
// quotes doubled.
static std::string CsvCell(const std::string& text) {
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

namespace {

std::string CpuCell(int cpu) { return cpu >= 0 ? std::to_string(cpu) : ""; }
std::string RoundCell(size_t round) { return round ? std::to_string(round) : ""; }

}  // namespace

std::string CsvHeader() {
    return CsvRow({"type", "round", "cpu", "id", "name", "line", "label", "value", "unit", "clamped",
                "spread", "k", "quantity", "core_clocks", "spread_percent", "clean"});
}

std::string BlockCsv(const Block& block) {
    std::string out;
    const std::string id = block.command && block.command->InWindow() ? std::to_string(block.command->id) : "";
    const std::string name = block.command ? block.command->name : "";
    for (size_t i = 0; i < block.values.size(); ++i) {
        LineLabel what = DescribeValueLine(block.command, i);
        out += CsvRow({"block", RoundCell(block.round), CpuCell(block.cpu), id, name, std::to_string(i + 1),
                    what.label, CsvNumber(block.values[i]), what.unit,
                    block.values[i] == what.clampedReading ? "true" : "false",
                    CsvNumber(SpreadOf(block, i)), "", "", "", "", ""});
    }
    return out;
}

std::string PreciseCsv(const PreciseRow& row) {
    const PreciseFigure& f = row.figure;
    const int line = row.command->LineIndex(f.beside);
    return CsvRow({"precise", RoundCell(row.round), CpuCell(row.cpu),
                row.command->InWindow() ? std::to_string(row.command->id) : "", row.command->name,
                line >= 0 ? std::to_string(line + 1) : "",
                line >= 0 ? ValueLineLabel(*row.command, static_cast<size_t>(line)) : "",
                CsvNumber(f.value), f.unit, "", "", std::to_string(row.repeats), f.quantity,
                CsvNumber(f.coreClocks), CsvNumber(f.spreadPercent),
                RanClean(f.runs, f.cleanRuns) ? "true" : "false"});
}


namespace {

class Csv : public Reporter {
public:
    std::string Opening(const MachineInfo&, const std::string&, bool, bool) override { return ""; }
    std::string BlockTaken(const Block& block) override { return HeaderOnce() + BlockCsv(block); }
    std::string End(const RunEnd& end) override {
        std::string out;
        for (const PreciseRow& row : end.careful) out += HeaderOnce() + PreciseCsv(row);
        return out;
    }

private:
    std::string HeaderOnce() {
        if (headerWritten_) return "";
        headerWritten_ = true;
        return CsvHeader();
    }
    bool headerWritten_ = false;
};

}  // namespace

std::unique_ptr<Reporter> CsvReporter() { return std::make_unique<Csv>(); }

}  // namespace console
