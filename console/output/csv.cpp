#include "output/csv.h"

#include <cmath>
#include <utility>

#include "output/csv_cells.h"
#include "records/readings.h"
#include "output/reporter.h"

namespace console {

// A fleet's parsers read the columns by position: a new column goes at the
// end, never between the old ones.
std::string CsvHeader() {
    return CsvRow({"type", "round", "cpu", "id", "name", "line", "label", "value", "unit", "clamped",
                "spread", "k", "quantity", "core_clocks", "spread_percent", "clean", "designed",
                "designed_off", "brand", "version", "host", "started_at"});
}

namespace {

// The run's context, the last cells of every row.
std::vector<std::string> ContextCells(const RunFacts& facts) {
    return {facts.brand, facts.version, facts.host, facts.startedAt > 0 ? CsvNumber(facts.startedAt) : ""};
}

std::vector<std::string> Joined(std::vector<std::string> cells, const RunFacts& facts) {
    for (std::string& cell : ContextCells(facts)) cells.push_back(std::move(cell));
    return cells;
}

}  // namespace

std::string BlockCsv(const Block& block, const RunFacts& facts) {
    std::string out;
    const std::string id = block.command && block.command->InWindow() ? std::to_string(block.command->id) : "";
    const std::string name = block.command ? block.command->name : "";
    for (const Reading& r : ReadingsOf(block))
        out += CsvRow(Joined({"block", RoundCell(block.round), CpuCell(block.cpu), id, name,
                              std::to_string(r.line + 1), r.what.label, CsvNumber(r.value), r.what.unit,
                              r.clamped ? "true" : "false", CsvNumber(r.spread), "", "", "", "", "", "", ""},
                             facts));
    return out;
}

std::string PreciseCsv(const PreciseRow& row, const RunFacts& facts) {
    const PreciseFigure& f = row.figure;
    const int line = row.command->LineIndex(f.beside);
    return CsvRow(Joined({"precise", RoundCell(row.round), CpuCell(row.cpu),
                row.command->InWindow() ? std::to_string(row.command->id) : "", row.command->name,
                line >= 0 ? std::to_string(line + 1) : "",
                line >= 0 ? ValueLineLabel(*row.command, static_cast<size_t>(line)) : "",
                CsvNumber(f.value), f.unit, "", "", std::to_string(row.repeats), f.Quantity(),
                CsvNumber(f.coreClocks), CsvNumber(f.spreadPercent),
                RanClean(f.runs, f.cleanRuns) ? "true" : "false",
                line >= 0 ? CsvNumber(row.designed) : "",
                line >= 0 ? (row.designedOff ? "true" : "false") : ""},
                         facts));
}

std::string ClockAnswerCsv(double counterMHz, const std::vector<CoreClockAnswer>& answers, const RunFacts& facts) {
    auto number = [](double v) { return std::isfinite(v) && v > 0 ? CsvNumber(v) : std::string(); };
    std::string out = CsvRow(Joined({"clock_answer", "", "", "", "", "", "", number(counterMHz), kUnitMHz, "", "",
                                     "", "counter rate", "", "", "", "", ""},
                                    facts));
    for (const CoreClockAnswer& a : answers) {
        const char* source = SourceWord(a.source);
        out += CsvRow(Joined({"clock_answer", "", CpuCell(a.cpu), "", "", "", source ? source : "", number(a.mhz),
                              kUnitMHz, "", std::isfinite(a.spread) ? CsvNumber(a.spread) : "", "", "core clock",
                              "", "", source ? "true" : "false", "", ""},
                             facts));
    }
    return out;
}

namespace {

class Csv : public Reporter {
public:
    explicit Csv(const RunFacts& facts) : facts_(facts) {}
    std::string Opening(const MachineInfo&, const std::string&, bool, bool) override { return ""; }
    std::string BlockTaken(const Block& block) override { return HeaderOnce() + BlockCsv(block, facts_); }
    std::string End(const RunEnd& end) override {
        std::string out;
        for (const PreciseRow& row : end.careful) out += HeaderOnce() + PreciseCsv(row, facts_);
        if (AnyClockAnswer(end.counterMHz, end.coreClocks))
            out += HeaderOnce() + ClockAnswerCsv(end.counterMHz, end.coreClocks, facts_);
        // A run a signal cut short ends in a row that says so, for a
        // script to test as JSON's "complete":false is tested.
        if (!end.facts.complete)
            out += HeaderOnce() +
                   CsvRow(Joined({"interrupted", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""},
                                 facts_));
        return out;
    }

private:
    std::string HeaderOnce() {
        if (headerWritten_) return "";
        headerWritten_ = true;
        return CsvHeader();
    }
    const RunFacts facts_;
    bool headerWritten_ = false;
};

}  // namespace

std::unique_ptr<Reporter> CsvReporter(const RunFacts& facts) { return std::make_unique<Csv>(facts); }

}  // namespace console
