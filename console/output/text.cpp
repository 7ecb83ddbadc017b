#include "output/text.h"

#include <algorithm>
#include <cmath>

#include "../../core/stats.h"
#include "machine/cpu_names.h"
#include "i18n/blocks.h"
#include "i18n/language.h"
#include "output/json_text.h"
#include "output/info_text.h"
#include "output/layout.h"
#include "output/reporter.h"

namespace console {

std::string BlockText(const Block& block, bool labelCpu, bool raw) {
    std::string text = labelCpu ? CpuLabel(block.cpu, raw) + ":\n" : "";
    // Raw lines are the designed bytes, whatever the language.
    const std::vector<std::string> lines =
        raw ? block.lines : BlockLines(block.command, block.lines, block.values, SpreadOf(block, 0));
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

std::string PreciseText(const std::vector<PreciseRow>& rows, unsigned repeats, bool labelCpus, size_t width) {
    // Rounds repeat every figure: past the first round a row needs its
    // round to be told from the same figure of another round.
    const bool rounds = std::any_of(rows.begin(), rows.end(), [](const PreciseRow& r) { return r.round > 1; });
    TextTable table;
    table.rows = {{Tr("round"), Tr("quantity"), Tr("designed"), Tr("precise"), Tr("unit"), Tr("core clocks"),
                   Tr("spread")}};
    table.right = {true, false, true, true, false, true, true};
    table.label = 1;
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
        // The core names each figure in English from its fields; the catalogs
        // hold every name the build's figures compose (FiguresOf).
        std::vector<std::string> cells = {row.round ? std::to_string(row.round) : std::string("-"),
                                          cpu + row.command->name + ": " + Tr(f.Quantity().c_str()),
                                          number(row.designed, d),
                                          number(f.value, d), Tr(f.unit), number(f.coreClocks, 2),
                                          number(f.spreadPercent, 2) + " %"};
        if (off) cells[2] += row.designedOff ? " !" : "  ";
        if (!RanClean(f.runs, f.cleanRuns)) {
            disturbed = true;
            cells[3] = Tr("disturbed");
            cells[6] = "-";
        }
        table.rows.push_back(cells);
    }
    if (!rounds) {
        for (auto& cells : table.rows) cells.erase(cells.begin());
        table.right.erase(table.right.begin());
        table.label = 0;
    }
    std::string out = WrapText(Format(Tr("Precise figures: each pair run %u times on a warm core between two "
                                         "chains of ADDs that give the run's core clocks, the median of the "
                                         "runs.\n"),
                                      repeats),
                               width);
    out += TableText(table, width);
    if (off)
        out += WrapText(Format(Tr("!: the designed reading lies more than %g times outside the careful figures "
                                  "beside it; the method did not measure what its line names\n"),
                               kDesignedOffFactor),
                        width);
    if (disturbed)
        out += WrapText(Tr("disturbed: the system let another process into most of the figure's runs in "
                           "every attempt, so no careful figure is given\n"),
                        width);
    return out;
}

std::string SummaryText(const Summary& summary, bool labelCpus, size_t width) {
    // Cells by column: label, then the numbers (right-aligned), then the unit.
    TextTable table;
    table.rows = {{Tr("value line"), Tr("count"), Tr("minimum"), Tr("median"), Tr("maximum"), Tr("MAD"),
                   Tr("clamped"), Tr("unit")}};
    table.right = {false, true, true, true, true, true, true, false};
    if (labelCpus) {
        table.rows[0].insert(table.rows[0].begin(), Tr("cpu"));
        table.right.insert(table.right.begin(), true);
        table.label = 1;
    }
    for (const Summary::Row& row : summary.Rows()) {
        LineLabel what = DescribeValueLine(row.command, row.line);
        Statistics s = Describe(row.readings);
        auto cell = [&](double v) { return s.finite > 0 ? Fixed(v, what.decimals) : std::string("-"); };
        std::vector<std::string> cells = {what.label, std::to_string(s.count), cell(s.minimum),
                                          cell(s.median), cell(s.maximum), cell(s.mad),
                                          std::to_string(ClampedCount(row.readings, what.clampedReading)),
                                          Tr(what.unit)};
        if (labelCpus) cells.insert(cells.begin(), std::to_string(row.cpu));
        table.rows.push_back(cells);
    }
    return TableText(table, width);
}

namespace {

const char* const kInterruptedLine = N_("The run was interrupted: these results are a part of what was asked for.\n");

class Text : public Reporter {
public:
    Text(bool labelCpus, bool raw, size_t width) : labelCpus_(labelCpus), raw_(raw), width_(width) {}
    std::string Opening(const MachineInfo& info, const std::string&, bool infoAsked, bool) override {
        return infoAsked ? InfoText(info) + "\n" : "";
    }
    std::string BlockTaken(const Block& block) override {
        const std::string text = BlockText(block, labelCpus_, raw_);
        if (!text.empty()) Wrote(text);
        return text;
    }
    // The careful report and the summary, each after one empty line: a
    // designed block ends in its own, which then is the one.
    std::string End(const RunEnd& end) override {
        std::string out;
        auto part = [&](const std::string& text) {
            if (wrote_ && !endsEmpty_) out += "\n";
            out += text;
            Wrote(text);
        };
        if (end.facts.precise && !end.careful.empty())
            part((end.mainJob ? WrapText(Head(end), width_) : std::string()) +
                 PreciseText(end.mainJob ? WithoutCoreClockRows(end.careful) : end.careful, end.facts.precise,
                             labelCpus_, width_));
        if (end.summary) part(SummaryText(*end.summary, labelCpus_, width_));
        // A file read later, away from the terminal's note, says itself
        // that it holds a part of the run. Under --raw in ASCII, the same
        // bytes in Windows-1251 as in UTF-8.
        if (!end.facts.complete)
            part(WrapText(raw_ ? kInterruptedLine : Tr(kInterruptedLine), width_));
        return out;
    }

private:
    // The careful report's first line in the main job, for the reader who
    // takes the blocks at face value: the counter's rate, and the run's one
    // answer for the core's clock, on each CPU where the run had several.
    static std::string Head(const RunEnd& end) {
        std::string clocks;
        for (const CoreClockAnswer& answer : end.coreClocks) {
            if (!clocks.empty()) clocks += "; ";
            if (end.coreClocks.size() > 1) clocks += CpuLabel(answer.cpu) + ": ";
            clocks += CoreClockClause(answer);
        }
        if (end.coreClocks.size() > 1)
            return Format(Tr("Frequency reads the time-stamp counter's rate (%.1f MHz), not the cores' clocks "
                             "(%s); a designed reading of 0 or \"inf\" means the method could not resolve "
                             "that instruction on this processor, and the careful figures below measure it.\n"),
                          end.counterMHz, clocks.c_str());
        if (clocks.empty()) clocks = CoreClockClause(CoreClockAnswer{});
        return Format(Tr("Frequency reads the time-stamp counter's rate (%.1f MHz), not the core's clock "
                         "(%s); a designed reading of 0 or \"inf\" means the method could not resolve "
                         "that instruction on this processor, and the careful figures below measure it.\n"),
                      end.counterMHz, clocks.c_str());
    }

    // Where the answer comes from, in the words of the blocks above it.
    static std::string CoreClockClause(const CoreClockAnswer& a) {
        switch (a.source) {
            case CoreClockAnswer::Source::CoreClock:
                if (a.readings == 1)
                    return Format(Tr("%.1f MHz, spread %.1f MHz, as core-clock read it above"), a.mhz, a.spread);
                return Format(TrN("%.1f MHz, spread %.1f MHz, the median of core-clock's %zu readings above",
                                  "%.1f MHz, spread %.1f MHz, the median of core-clock's %zu readings above",
                                  a.readings),
                              a.mhz, a.spread, a.readings);
            case CoreClockAnswer::Source::Scopes:
                if (a.readings == 1)
                    return Format(Tr("%.1f MHz, spread %.1f MHz, from the chains of ADDs around the careful "
                                     "figures"),
                                  a.mhz, a.spread);
                return Format(TrN("%.1f MHz, the median of %zu readings from %.1f to %.1f MHz by the chains of "
                                  "ADDs around the careful figures",
                                  "%.1f MHz, the median of %zu readings from %.1f to %.1f MHz by the chains of "
                                  "ADDs around the careful figures",
                                  a.readings),
                              a.mhz, a.readings, a.lowest, a.highest);
            case CoreClockAnswer::Source::None:
                break;
        }
        return Tr("no clean reading in this run");
    }

    // The careful rows that restate a core's clock: under the sentence
    // above, they would be a second and third answer to the question it
    // answers once. The counter's rows stay: the designed lines they check.
    static std::vector<PreciseRow> WithoutCoreClockRows(const std::vector<PreciseRow>& rows) {
        std::vector<PreciseRow> kept;
        for (const PreciseRow& row : rows)
            if (row.figure.reference != Reference::SecondCoreMHz &&
                row.figure.reference != Reference::SecondCorePeriod)
                kept.push_back(row);
        return kept;
    }

    void Wrote(const std::string& text) {
        wrote_ = true;
        endsEmpty_ = text == "\n" || (text.size() >= 2 && text.compare(text.size() - 2, 2, "\n\n") == 0);
    }

    bool labelCpus_, raw_;
    size_t width_;  // the columns a line of the report may take
    bool wrote_ = false, endsEmpty_ = false;  // what the report has written so far
};

}  // namespace

std::unique_ptr<Reporter> TextReporter(bool labelCpus, bool raw, size_t width) {
    return std::make_unique<Text>(labelCpus, raw, width);
}

}  // namespace console
