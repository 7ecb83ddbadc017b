#include "report.h"

#include <cmath>
#include <cstdio>

#include "formulas.h"
#include "records/summary.h"
#include "stats.h"

namespace accuracy {
namespace {

std::string Percent(double fraction, bool sign) {
    if (!std::isfinite(fraction)) return "—";
    char text[64];
    std::snprintf(text, sizeof text, sign ? "%+.2f %%" : "%.2f %%", fraction * 100.0);
    return text;
}

// The readings the program printed as 0: a clamped difference.
size_t Zeros(const std::vector<double>& readings) {
    size_t zeros = 0;
    for (double r : readings) zeros += r == 0.0;
    return zeros;
}

// A Markdown table cell: a bar would end the cell.
std::string Cell(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '|') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

std::string Number(double v, int decimals) {
    if (!std::isfinite(v)) return "—";
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

int Decimals(const Command* command, size_t line) {
    int decimals = console::DescribeValueLine(command, line).decimals;
    return decimals < 1 ? 1 : decimals;
}

// Each value line with the warm-up and without, side by side.
void TableOfValueLines(std::ostream& md, const std::vector<Block>& blocks, const References& used) {
    md << "| value line | unit | reference | with warm-up: median | minimum | maximum | readings of 0 | "
          "error of the median | without: median | minimum | maximum | readings of 0 | error of the median |\n"
          "|---|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|\n";
    for (size_t m = 0; m < kCommandCount; ++m) {
        const Command* command = &kCommandTable[m];
        for (size_t line = 0; line < command->LineCount(); ++line) {
            console::LineLabel what = console::DescribeValueLine(command, line);
            Reference against = ReferenceOf(command, line);
            double reference = ReferenceValue(against, used);
            int d = Decimals(command, line);
            md << "| " << Cell(what.label) << " | " << what.unit << " | "
               << (std::isfinite(reference) ? Number(reference, d + 1) + " (" + ReferenceName(against) + ")" : "—");
            std::string notFinite;
            for (bool warm : {true, false}) {
                std::vector<double> readings = Readings(blocks, command, line, warm);
                Statistics s = Describe(readings);
                md << " | " << Number(s.median, d) << " | " << Number(s.minimum, d) << " | "
                   << Number(s.maximum, d) << " | " << Zeros(readings) << " of " << s.count << " | "
                   << Percent(bench::RelativeError(s.median, reference), true);
                if (s.finite != s.count)
                    notFinite += std::string(warm ? "with" : "without") + " the warm-up " +
                                 std::to_string(s.count - s.finite) + " readings not finite; ";
            }
            md << " |\n";
            if (!notFinite.empty()) md << "|   (" << notFinite << ") | | | | | | | | | | | | |\n";
        }
    }
}

// The OR forms (the lines that time one instruction by a clamped
// difference) in core clocks: what one OR costs on the core it ran on.
void TableOfOrClocks(std::ostream& md, const std::vector<Block>& blocks, const References& used) {
    md << "\nThe OR forms in core clocks (the reading over one period of the core clock, "
       << Number(used.coreMHz, 1) << " MHz):\n\n"
          "| value line | with warm-up: median | minimum | maximum | without: median | minimum | maximum |\n"
          "|---|--:|--:|--:|--:|--:|--:|\n";
    const double corePeriodNs = 1000.0 / used.coreMHz;
    for (size_t m = 0; m < kCommandCount; ++m) {
        const Command* command = &kCommandTable[m];
        for (size_t line = 0; line < command->LineCount(); ++line) {
            if (command->lines[line]->clamp != Clamp::Time) continue;
            md << "| " << Cell(console::DescribeValueLine(command, line).label);
            for (bool warm : {true, false}) {
                Statistics s = Describe(Readings(blocks, command, line, warm));
                md << " | " << Number(s.median / corePeriodNs, 2) << " | " << Number(s.minimum / corePeriodNs, 2)
                   << " | " << Number(s.maximum / corePeriodNs, 2);
            }
            md << " |\n";
        }
    }
}

// The careful figures, round by round, against their references.
void TableOfPreciseFigures(std::ostream& md, const std::vector<std::vector<PreciseReading>>& precise,
                           const References& used, unsigned repeats) {
    md << "\nCareful figures (--precise=" << repeats
       << "), measured each round in this process by the core's own procedures, after the two "
          "programs' runs; the designed reading is that round's, with the warm-up; a figure in core "
          "clocks is held against the benchmark's reference measured straight after it, in core "
          "clocks of that moment, and its error is the median of the rounds' ratios:\n\n"
          "| quantity | unit | designed: median | precise: median | minimum | maximum | spread of a "
          "round (median) | core clocks (median) | reference | error of the median |\n"
          "|---|---|--:|--:|--:|--:|--:|--:|--:|--:|\n";
    if (!precise.empty()) {
        for (size_t row = 0; row < precise.front().size(); ++row) {
            std::vector<double> designed, values, spreads, clocks, references, ratios;
            for (const std::vector<PreciseReading>& round : precise) {
                if (row >= round.size()) continue;
                designed.push_back(round[row].designed);
                values.push_back(round[row].figure.value);
                spreads.push_back(round[row].figure.spreadPercent);
                clocks.push_back(round[row].figure.coreClocks);
                references.push_back(round[row].referenceClocks);
                ratios.push_back(round[row].figure.coreClocks / round[row].referenceClocks);
            }
            const PreciseReading& first = precise.front()[row];
            const std::string unit = first.figure.unit;
            const int d = PreciseDecimals(unit);
            Statistics v = Describe(values), ds = Describe(designed), sp = Describe(spreads),
                       cl = Describe(clocks);
            const Reference against = first.figure.reference;
            const bool inClocks = InCoreClocks(against);
            // In core clocks: the median of the references measured beside
            // each round's figure, and the error the median of the rounds'
            // own ratios. Otherwise the references before and after the runs.
            double reference = inClocks ? Describe(references).median : ReferenceValue(against, used);
            double error = inClocks ? Describe(ratios).median - 1.0
                                    : bench::RelativeError(v.median, reference);
            md << "| " << Cell(std::string(first.command->name) + ": " + first.figure.Quantity()) << " | "
               << unit << " | " << (ds.finite ? Number(ds.median, d) : "—") << " | "
               << Number(v.median, d) << " | " << Number(v.minimum, d) << " | " << Number(v.maximum, d)
               << " | " << Number(sp.median, 2) << " % | " << Number(cl.median, 3) << " | "
               << (std::isfinite(reference)
                       ? Number(reference, inClocks ? 3 : d) + (inClocks ? " clocks" : "") + " (" +
                             ReferenceName(against) + ")"
                       : "—")
               << " | " << Percent(error, true) << " |\n";
        }
    }
    md << "\nCore clocks: for a time or a rate, core clocks per instruction by the ADD chains timed "
          "beside each run of the figure's pair; for the counter's rate and period, core clocks per "
          "counter tick by the core's clock read at the start of the command's figures.\n";
}

// The references themselves, and the designed clock readings against the
// kernel's calibration.
void TableOfReferences(std::ostream& md, const References& before, const References& after,
                       const References& used, double kernelMHz, const std::vector<Block>& blocks) {
    md << "\nReferences, measured by the benchmark before and after the runs:\n\n"
          "| reference | before | after | used |\n|---|--:|--:|--:|\n";
    for (const ReferenceRow& row : kReferenceRows)
        md << "| " << row.name << " (" << row.unit << ") | " << Number(before.*row.value, row.decimals)
           << " | " << Number(after.*row.value, row.decimals) << " | "
           << Number(used.*row.value, row.decimals) << " |\n";
    if (std::isfinite(kernelMHz))
        md << "| kernel's boot calibration, \"tsc: Detected\" (MHz) | | | " << Number(kernelMHz, 3) << " |\n"
           << "\nAgainst the kernel's calibration, with the warm-up: frequency median "
           << Percent(bench::RelativeError(WarmMedianJudgedBy(blocks, Reference::CounterMHz), kernelMHz), true)
           << ", takt median "
           << Percent(bench::RelativeError(WarmMedianJudgedBy(blocks, Reference::CounterPeriod),
                                           1000.0 / kernelMHz),
                      true)
           << ".\n";
    else
        md << "\nThe kernel's boot calibration (\"tsc: Detected\") could not be read here.\n";
}

// Each measurement's wall time against its floor, its sleeps alone.
void TableOfWallTimes(std::ostream& md, const std::vector<Block>& blocks) {
    md << "\nWall time of one measurement, from one block to the next (the first of a run also holds "
          "the program's start):\n\n"
          "| measurement | floor (ms) | with warm-up: median (ms) | over the floor | without: median (ms) | over the floor |\n"
          "|---|--:|--:|--:|--:|--:|\n";
    for (size_t m = 0; m < kCommandCount; ++m) {
        const Command& command = kCommandTable[m];
        md << "| " << command.name << " | " << Number(command.SleptMs(), 0);
        for (bool warm : {true, false}) {
            Statistics s = Describe(WallTimes(blocks, &command, warm));
            md << " | " << Number(s.median, 1) << " | "
               << Percent(bench::RelativeError(s.median, command.SleptMs()), true);
        }
        md << " |\n";
    }
}

}  // namespace accuracy
