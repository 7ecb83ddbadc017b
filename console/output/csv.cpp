#include "output/csv.h"

#include <cmath>

#include "output/csv_cells.h"
#include "records/readings.h"
#include "output/reporter.h"

namespace console {

// A fleet's parsers read the columns by position: a new column goes at the
// end, never between the old ones.
std::string CsvHeader() {
    return CsvRow({"type", "round", "cpu", "id", "name", "line", "label", "value", "unit", "clamped",
                "spread", "k", "quantity", "core_clocks", "spread_percent", "clean", "designed",
                "designed_off"});
}

std::string BlockCsv(const Block& block) {
    std::string out;
    const std::string id = block.command && block.command->InWindow() ? std::to_string(block.command->id) : "";
    const std::string name = block.command ? block.command->name : "";
    for (const Reading& r : ReadingsOf(block))
        out += CsvRow({"block", RoundCell(block.round), CpuCell(block.cpu), id, name, std::to_string(r.line + 1),
                       r.what.label, CsvNumber(r.value), r.what.unit, r.clamped ? "true" : "false",
                       CsvNumber(r.spread), "", "", "", "", "", "", ""});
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
                RanClean(f.runs, f.cleanRuns) ? "true" : "false",
                line >= 0 ? CsvNumber(row.designed) : "",
                line >= 0 ? (row.designedOff ? "true" : "false") : ""});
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
