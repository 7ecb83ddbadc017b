// The comparison as CSV: a heading and one row per figure compared, every
// number in full, for a spreadsheet or a script.
#include "render.h"

#include <string>

#include "output/csv_cells.h"

namespace console {

// The heading and the rows list the same 20 columns in the same order; a column added to one must
// go into the other at the same place.
std::string ComparisonCsv(const Comparison& c) {
    std::string out = CsvRow({"cpu_before", "cpu_after", "source", "name", "line", "quantity", "label", "unit",
                              "before_count", "before_median", "before_mad", "after_count", "after_median",
                              "after_mad", "change_percent", "tested", "u", "p", "method", "changed"});
    for (const ComparedFigure& f : c.figures) {
        const Figure& b = *f.before;
        // An unknown CPU, -1, leaves its cell empty.
        auto cpu = [](int n) { return n >= 0 ? std::to_string(n) : std::string(); };
        // Name, label and unit come from the side before. Where no test was run, u, p and method
        // stay empty, so that the default p of 1 is not read as a result; `changed` can still be
        // true there, from the MADs.
        out += CsvRow({cpu(b.cpu), cpu(f.after->cpu), SourceName(b.source), b.name,
                       b.line ? std::to_string(b.line) : "", b.quantity, b.label, b.unit,
                       std::to_string(b.readings.size()), CsvNumber(f.medianBefore), CsvNumber(f.madBefore),
                       std::to_string(f.after->readings.size()), CsvNumber(f.medianAfter), CsvNumber(f.madAfter),
                       CsvNumber(f.changePercent), f.tested ? "true" : "false", f.tested ? CsvNumber(f.u) : "",
                       f.tested ? CsvNumber(f.p) : "", f.tested ? (f.exact ? "exact" : "normal") : "",
                       f.changed ? "true" : "false"});
    }
    return out;
}

}  // namespace console
