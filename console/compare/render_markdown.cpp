// The comparison as Markdown, for a review or a wiki: the same prose and
// table as the text, escaped where figures' names could mark it up.
#include "render.h"

#include <vector>

#include "wording.h"

namespace console {

namespace {

std::string MarkdownCell(const std::string& text) {
    std::string out;
    for (char ch : text) {
        if (ch == '|' || ch == '\\' || ch == '*' || ch == '_' || ch == '`') out += '\\';
        out += ch;
    }
    return out;
}

// A row of the table: its cells between bars, escaped where they hold
// figures' names (the heading's own words need none).
std::string MarkdownRow(const std::vector<std::string>& cells, bool escaped) {
    std::string row = "|";
    for (const std::string& cell : cells) row += " " + (escaped ? MarkdownCell(cell) : cell) + " |";
    return row + "\n";
}

}  // namespace

std::string ComparisonMarkdown(const RecordedRuns& before, const RecordedRuns& after,
                               const CompareArguments& args, const Comparison& c) {
    std::string out = SidesLines(before, after);
    // Two lines of a paragraph in Markdown; a hard break keeps them two.
    out.insert(out.find('\n'), "  ");
    out = MarkdownCell(out);
    out += "\n" + MarkdownCell(ContextsLine(c)) + "\n\n" + MarkdownCell(MethodLine(args)) + "\n\n";
    out += MarkdownRow(TableHeading(), false);
    out += "|---|---|--:|--:|--:|--:|---|\n";
    for (const ComparedFigure& f : c.figures) out += MarkdownRow(TableRow(f, c.labelCpus), true);
    out += "\n";
    for (const std::string& line : UnmatchedLines(c)) out += MarkdownCell(line) + "\n\n";
    return out + "**" + MarkdownCell(VerdictLine(c)) + "**\n";
}

}  // namespace console
