// How the text report fits the width it is read at: prose broken at word
// boundaries, and a table whose rows would run past the width laid out with
// its names on lines of their own. Widths count characters (TextWidth), not
// bytes: a Russian letter is two bytes and one column.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace console {

// Where the reader's width is not known (a pipe, a file), a report is laid
// out for the width a console has unless it was widened.
constexpr size_t kDefaultWidth = 80;

// The width the results are laid out for: standard output's terminal, or
// kDefaultWidth where the results go to a pipe, a file or --output's file
// (`toFile`). Standard error's where `standardError`.
size_t ReportWidth(bool standardError, bool toFile = false);

// `text` with each of its lines broken at spaces into lines of at most
// `width` characters; the spaces a line is broken at are dropped. A word
// wider than `width` stands whole on a line of its own; no word or number is
// ever cut. Newlines, and spaces inside a line where it is not broken, stay.
std::string WrapText(const std::string& text, size_t width);

// `text` as standard error shows it: wrapped to its terminal's width, or as
// it is in a log or a pipe, where each line stays whole for a search to find.
std::string ForStandardError(const std::string& text);

// A table: its headings row first, then its rows, each with a cell for every
// column.
struct TextTable {
    std::vector<std::vector<std::string>> rows;
    std::vector<bool> right;  // for each column: aligned right (a number) or left
    size_t label = 0;         // the column that names a row
};

// The table's lines, newlines included: columns two spaces apart, each cell
// padded to its column's width (a left-aligned last column is not padded).
// Where a row so laid out would be wider than `width`, every row takes two
// lines: the columns up to its name, then the columns after the name, further
// indented, so the figures stand under the name they belong to and keep
// their columns. A name too long for its line is wrapped at its spaces.
std::string TableText(const TextTable& table, size_t width);

}  // namespace console
