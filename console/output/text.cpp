#include "output/text.h"

#include <algorithm>
#include <cmath>

#include "../../core/stats.h"
#include "machine/cpu_names.h"
#include "i18n/english.h"
#include "i18n/language.h"
#include "output/json_text.h"
#include "output/info_text.h"
#include "output/reporter.h"

namespace console {

std::string BlockText(const Block& block, bool labelCpu, bool english, bool raw) {
    std::string text = labelCpu ? CpuLabel(block.cpu, raw) + ":\n" : "";
    const std::vector<std::string> lines =
        english ? EnglishLines(block.command, block.lines, block.values, SpreadOf(block, 0)) : block.lines;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

std::string PreciseText(const std::vector<PreciseRow>& rows, unsigned repeats, bool labelCpus) {
    // Rounds repeat every figure: past the first round a row needs its
    // round to be told from the same figure of another round.
    const bool rounds = std::any_of(rows.begin(), rows.end(), [](const PreciseRow& r) { return r.round > 1; });
    constexpr int kColumns = 7;
    struct Cells {
        std::string round, quantity, designed, precise, unit, clocks, spread;
    };
    std::vector<Cells> table = {{Tr("round"), Tr("quantity"), Tr("designed"), Tr("precise"), Tr("unit"),
                                 Tr("core clocks"), Tr("spread")}};
    bool disturbed = false;
    // A designed reading its careful figures show to be off carries a mark
    // after its number; where one does, every designed cell keeps the mark's
    // room, so that the numbers stay aligned.
    const bool off = std::any_of(rows.begin(), rows.end(), [](const PreciseRow& r) { return r.designedOff; });
    for (const PreciseRow& row : rows) {
        const PreciseFigure& f = row.figure;
        int d = PreciseDecimals(f.unit);
        auto number = [](double v, int decimals) {
            return std::isfinite(v) ? Fixed(v, decimals) : std::string("-");
        };
        std::string cpu = labelCpus ? CpuLabel(row.cpu) + " " : "";
        // The core names each figure in English; the catalogs hold every name
        // core/precise.cpp gives (the catalogs' test reads them there).
        Cells cells{row.round ? std::to_string(row.round) : std::string("-"),
                    cpu + row.command->name + ": " + Tr(f.quantity), number(row.designed, d),
                    number(f.value, d), Tr(f.unit), number(f.coreClocks, 2),
                    number(f.spreadPercent, 2) + " %"};
        if (off) cells.designed += row.designedOff ? " !" : "  ";
        if (!RanClean(f.runs, f.cleanRuns)) {
            disturbed = true;
            cells.precise = Tr("disturbed");
            cells.spread = "-";
        }
        table.push_back(cells);
    }
    const auto width = TextWidth;
    auto pad = [&](const std::string& s, size_t w) { return std::string(w - width(s), ' '); };
    size_t widths[kColumns] = {};
    for (const Cells& c : table) {
        const std::string* cells[kColumns] = {&c.round, &c.quantity, &c.designed, &c.precise,
                                              &c.unit,  &c.clocks,   &c.spread};
        for (int i = 0; i < kColumns; ++i) widths[i] = std::max(widths[i], width(*cells[i]));
    }
    std::string out = Format(Tr("Precise figures: each pair run %u times on a warm core between two "
                                "chains of ADDs that give the run's core clocks, the median of the "
                                "runs\n"),
                             repeats);
    for (const Cells& c : table) {
        if (rounds) out += pad(c.round, widths[0]) + c.round + "  ";
        out += c.quantity + pad(c.quantity, widths[1]);
        out += "  " + pad(c.designed, widths[2]) + c.designed;
        out += "  " + pad(c.precise, widths[3]) + c.precise;
        out += "  " + c.unit + pad(c.unit, widths[4]);
        out += "  " + pad(c.clocks, widths[5]) + c.clocks;
        out += "  " + pad(c.spread, widths[6]) + c.spread + "\n";
    }
    if (off)
        out += Format(Tr("!: the designed reading lies more than %g times outside the careful figures "
                         "beside it; the method did not measure what its line names\n"),
                      kDesignedOffFactor);
    if (disturbed)
        out += Tr("disturbed: the system let another process into most of the figure's runs in "
                  "every attempt, so no careful figure is given\n");
    return out;
}

std::string SummaryText(const Summary& summary, bool labelCpus) {
    // Cells by column: label, then the numbers (right-aligned), then the unit.
    std::vector<std::vector<std::string>> table = {
        {Tr("value line"), Tr("count"), Tr("minimum"), Tr("median"), Tr("maximum"), Tr("MAD"),
         Tr("clamped"), Tr("unit")}};
    if (labelCpus) table[0].insert(table[0].begin(), Tr("cpu"));
    for (const Summary::Row& row : summary.Rows()) {
        LineLabel what = DescribeValueLine(row.command, row.line);
        Statistics s = Describe(row.readings);
        auto cell = [&](double v) { return s.finite > 0 ? Fixed(v, what.decimals) : std::string("-"); };
        std::vector<std::string> cells = {what.label, std::to_string(s.count), cell(s.minimum),
                                          cell(s.median), cell(s.maximum), cell(s.mad),
                                          std::to_string(ClampedCount(row.readings, what.clampedReading)),
                                          Tr(what.unit)};
        if (labelCpus) cells.insert(cells.begin(), std::to_string(row.cpu));
        table.push_back(cells);
    }
    const size_t columns = table[0].size(), label = labelCpus ? 1 : 0;
    std::vector<size_t> widths(columns, 0);
    for (const auto& cells : table)
        for (size_t i = 0; i < columns; ++i) widths[i] = std::max(widths[i], TextWidth(cells[i]));
    std::string out;
    for (const auto& cells : table) {
        for (size_t i = 0; i + 1 < columns; ++i) {
            std::string pad(widths[i] - TextWidth(cells[i]), ' ');
            out += (i ? "  " : "") + (i == label ? cells[i] + pad : pad + cells[i]);
        }
        out += "  " + cells.back() + "\n";
    }
    return out;
}

namespace {

class Text : public Reporter {
public:
    Text(bool labelCpus, bool english, bool raw) : labelCpus_(labelCpus), english_(english), raw_(raw) {}
    std::string Opening(const MachineInfo& info, const std::string&, bool infoAsked, bool) override {
        return infoAsked ? InfoText(info) + "\n" : "";
    }
    std::string BlockTaken(const Block& block) override { return BlockText(block, labelCpus_, english_, raw_); }
    std::string End(const RunEnd& end) override {
        std::string out;
        if (end.facts.precise && !end.careful.empty())
            out = "\n" + (end.mainJob ? Head(end) : std::string()) +
                  PreciseText(end.careful, end.facts.precise, labelCpus_);
        return end.summary ? out + SummaryText(*end.summary, labelCpus_) : out;
    }

private:
    // The careful report's first line in the main job, for the reader who
    // takes the blocks at face value.
    static std::string Head(const RunEnd& end) {
        return Format(Tr("Frequency reads the time-stamp counter's rate (%.1f MHz), not the core's clock "
                         "(%.1f MHz, core-clock); a designed reading of 0 or \"inf\" means the method "
                         "could not resolve that instruction on this processor, and the careful figures "
                         "below measure it.\n"),
                      end.counterMHz, end.coreMHz);
    }

    bool labelCpus_, english_, raw_;
};

}  // namespace

std::unique_ptr<Reporter> TextReporter(bool labelCpus, bool english, bool raw) {
    return std::make_unique<Text>(labelCpus, english, raw);
}

}  // namespace console
