// The comparison as a terminal shows it: its prose wrapped at 80 columns
// around a table aligned by the width the text takes on screen.
#include "render.h"

#include <algorithm>
#include <vector>

#include "i18n/language.h"
#include "output/layout.h"
#include "wording.h"

namespace console {

namespace {

std::string Padded(const std::string& text, size_t width, bool right = false) {
    const size_t shown = TextWidth(text);
    const std::string gap(shown < width ? width - shown : 0, ' ');
    return right ? gap + text : text + gap;
}

// Prose in lines of the report's width, broken at spaces, as the careful
// report's are.
std::string Wrapped(const std::string& text) { return WrapText(text, kDefaultWidth) + "\n"; }

}  // namespace

std::string ComparisonText(const RecordedRuns& before, const RecordedRuns& after, const CompareArguments& args,
                           const Comparison& c) {
    std::string out = SidesLines(before, after);
    out += Wrapped(ContextsLine(c)) + Wrapped(MethodLine(args)) + "\n";
    std::vector<std::vector<std::string>> table = {TableHeading()};
    for (const ComparedFigure& f : c.figures) table.push_back(TableRow(f, c.labelCpus));
    std::vector<size_t> widths(table[0].size(), 0);
    for (const auto& row : table)
        for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], TextWidth(row[i]));
    for (const auto& row : table) {
        std::string line;
        for (size_t i = 0; i < row.size(); ++i) {
            const bool number = i >= 2 && i <= 5;
            line += (i ? "  " : "") + (i + 1 == row.size() ? row[i] : Padded(row[i], widths[i], number));
        }
        out += line + "\n";
    }
    out += "\n";
    for (const std::string& line : UnmatchedLines(c)) out += Wrapped(line);
    return out + Wrapped(VerdictLine(c));
}

}  // namespace console
