#include "output/layout.h"

#include <algorithm>

#include "../../platform/console.h"
#include "i18n/language.h"

namespace console {

size_t ReportWidth(bool standardError, bool toFile) {
    const size_t columns = toFile ? 0 : LineColumns(standardError);
    return columns > 0 ? columns : kDefaultWidth;
}

namespace {

// One line of text, without its newline, broken at its spaces.
std::string WrapLine(const std::string& line, size_t width) {
    if (TextWidth(line) <= width) return line;
    // The words with the spaces before each; a line's leading spaces stay
    // with its first word, so an indented line keeps its indent.
    std::vector<std::string> words, gaps;
    size_t at = line.find_first_not_of(' ');
    std::string lead = line.substr(0, at == std::string::npos ? line.size() : at);
    std::string gap = lead;
    while (at != std::string::npos && at < line.size()) {
        const size_t end = std::min(line.find(' ', at), line.size());
        gaps.push_back(gap);
        words.push_back(line.substr(at, end - at));
        const size_t next = line.find_first_not_of(' ', end);
        gap = line.substr(end, (next == std::string::npos ? line.size() : next) - end);
        at = next;
    }
    std::string out, current;
    size_t used = 0;
    for (size_t i = 0; i < words.size(); ++i) {
        const size_t word = TextWidth(words[i]), space = TextWidth(gaps[i]);
        if (i > 0 && used + space + word > width) {
            out += current + "\n";
            current = words[i];
            used = word;
        } else {
            current += gaps[i] + words[i];
            used += space + word;
        }
    }
    return out + current;
}

}  // namespace

std::string WrapText(const std::string& text, size_t width) {
    std::string out;
    size_t at = 0;
    while (at <= text.size()) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            out += WrapLine(text.substr(at), width);
            break;
        }
        out += WrapLine(text.substr(at, end - at), width) + "\n";
        at = end + 1;
    }
    return out;
}

std::string ForStandardError(const std::string& text) {
    const size_t columns = LineColumns(true);
    return columns ? WrapText(text, columns) : text;
}

std::string TableText(const TextTable& table, size_t width) {
    if (table.rows.empty()) return "";
    const size_t columns = table.rows.front().size();
    std::vector<size_t> widths(columns, 0);
    for (const auto& cells : table.rows)
        for (size_t i = 0; i < columns; ++i) widths[i] = std::max(widths[i], TextWidth(cells[i]));
    // Columns `from` to `to` (not included) of a row, as one line.
    auto span = [&](const std::vector<std::string>& cells, size_t from, size_t to) {
        std::string line;
        for (size_t i = from; i < to; ++i) {
            const std::string pad(widths[i] - TextWidth(cells[i]), ' ');
            if (i > from) line += "  ";
            if (table.right[i]) line += pad + cells[i];
            else line += i + 1 < columns ? cells[i] + pad : cells[i];
        }
        return line;
    };
    auto spanWidth = [&](size_t from, size_t to) {
        size_t sum = 0;
        for (size_t i = from; i < to; ++i) sum += widths[i] + (i > from ? 2 : 0);
        return sum;
    };
    std::string out;
    if (spanWidth(0, columns) <= width) {
        for (const auto& cells : table.rows) out += span(cells, 0, columns) + "\n";
        return out;
    }
    // The name's line: the columns before it, then the name. The figures'
    // line: indented past the name's start where the width allows, so it
    // reads as belonging to the name above it.
    const size_t label = table.label, nameAt = label > 0 ? spanWidth(0, label) + 2 : 0;
    const size_t figures = spanWidth(label + 1, columns);
    const size_t indent = std::min(nameAt + 4, width > figures ? width - figures : 0);
    for (const auto& cells : table.rows) {
        std::string head = label > 0 ? span(cells, 0, label) + "  " : "";
        const std::string name =
            WrapText(cells[label], width > nameAt ? width - nameAt : 1);
        for (size_t at = 0, end; at <= name.size(); at = end + 1) {
            end = std::min(name.find('\n', at), name.size());
            out += WrapLine((at == 0 ? head : std::string(nameAt, ' ')) + name.substr(at, end - at), width) + "\n";
        }
        // Where even the figures are wider than the line, broken at their
        // gaps: a number cut by the terminal's own wrap would read as two.
        if (label + 1 < columns) out += WrapLine(std::string(indent, ' ') + span(cells, label + 1, columns), width) + "\n";
    }
    return out;
}

}  // namespace console
