/*
 * Renders careful figures in two forms: a column-aligned text table for a set of rows, and one
 * JSON object for a single row. The table takes two passes, since a column's width is known only
 * once its cells are all formatted: rows become strings first, then the strings are measured,
 * padded and joined. Both forms ask RanClean about a figure's runs, but the text puts a word in
 * place of a disturbed figure, while the JSON keeps the number and sets "clean" to false.
 */
#include "precise_table.h"

#include <algorithm>
#include <cmath>

#include "machine/cpu_names.h"
#include "json.h"
#include "language.h"

namespace console {

std::string PreciseText(const std::vector<PreciseRow>& rows, unsigned repeats, bool labelCpus) {
    struct Cells {
        std::string quantity, designed, precise, unit, clocks, spread;
    };
    // The headings are an ordinary first row, so they count towards the widths and are padded like
    // the data.
    std::vector<Cells> table = {{Tr("quantity"), Tr("designed"), Tr("precise"), Tr("unit"),
                                 Tr("core clocks"), Tr("spread")}};
    bool disturbed = false;
    for (const PreciseRow& row : rows) {
        const PreciseFigure& f = row.figure;
        // One precision, taken from the careful figure's unit, serves both the designed and the
        // precise column.
        int d = PreciseDecimals(f.unit);
        auto number = [](double v, int decimals) {
            return std::isfinite(v) ? Fixed(v, decimals) : std::string("-");
        };
        std::string cpu = labelCpus ? CpuLabel(row.cpu) + " " : "";
        // The core names each figure in English; the catalogs hold every name
        // core/precise.cpp gives (the catalogs' test reads them there).
        Cells cells{cpu + row.command->name + ": " + Tr(f.quantity), number(row.designed, d),
                    number(f.value, d), Tr(f.unit), number(f.coreClocks, 2),
                    number(f.spreadPercent, 2) + " %"};
        // Done before the row is stored, so that the translated word takes part in the column's
        // width.
        if (!RanClean(f.runs, f.cleanRuns)) {
            disturbed = true;
            cells.precise = Tr("disturbed");
            cells.spread = "-";
        }
        table.push_back(cells);
    }
    const auto width = TextWidth;
    // Needs w to be at least the width of s: the subtraction is unsigned and would wrap. The
    // widths below are maxima over these same cells, measured by the same function.
    auto pad = [&](const std::string& s, size_t w) { return std::string(w - width(s), ' '); };
    size_t widths[6] = {};
    for (const Cells& c : table) {
        const std::string* cells[6] = {&c.quantity, &c.designed, &c.precise, &c.unit, &c.clocks, &c.spread};
        for (int i = 0; i < 6; ++i) widths[i] = std::max(widths[i], width(*cells[i]));
    }
    std::string out = Format(Tr("Precise figures: each pair run %u times on a warm core between two "
                                "chains of ADDs that give the run's core clocks, the median of the "
                                "runs\n"),
                             repeats);
    for (const Cells& c : table) {
        out += c.quantity + pad(c.quantity, widths[0]);
        out += "  " + pad(c.designed, widths[1]) + c.designed;
        out += "  " + pad(c.precise, widths[2]) + c.precise;
        out += "  " + c.unit + pad(c.unit, widths[3]);
        out += "  " + pad(c.clocks, widths[4]) + c.clocks;
        out += "  " + pad(c.spread, widths[5]) + c.spread + "\n";
    }
    if (disturbed)
        out += Tr("disturbed: the system let another process into most of the figure's runs in "
                  "every attempt, so no careful figure is given\n");
    return out;
}

std::string PreciseJson(const PreciseRow& row) {
    const PreciseFigure& f = row.figure;
    const int line = row.command->LineIndex(f.beside);
    std::string lineNumber = "null", label = "null", designedUnit = "null";
    if (line >= 0) {
        lineNumber = std::to_string(line + 1);
        label = JsonString(ValueLineLabel(*row.command, static_cast<size_t>(line)));
        designedUnit = JsonString(f.beside->unit);
    }
    return "{\"type\":\"precise\"" + JsonRoundAndCpu(row.round, row.cpu) + JsonCoreTypeOfRun(row.cpu) +
           ",\"id\":" + JsonMenuId(row.command) + ",\"name\":" + JsonString(row.command->name) +
           ",\"quantity\":" + JsonString(f.quantity) + ",\"k\":" + std::to_string(row.repeats) +
           ",\"line\":" + lineNumber + ",\"label\":" + label +
           ",\"designed\":" + JsonNumber(row.designed) + ",\"designed_unit\":" + designedUnit +
           ",\"precise\":" + JsonNumber(f.value) + ",\"unit\":" + JsonString(f.unit) +
           ",\"core_clocks\":" + JsonNumber(f.coreClocks) +
           ",\"spread_percent\":" + JsonNumber(f.spreadPercent) +
           ",\"clean\":" + (RanClean(f.runs, f.cleanRuns) ? "true" : "false") + "}";
}

}  // namespace console
