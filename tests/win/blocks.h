// What the tests expect of the results list: the six blocks the menu's
// commands append, checks of the lines read back from the list box, and of
// the list box's place in the window. The texts are Windows-1251 bytes, as
// the program's own (blocks.cpp is compiled so).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "app.h"

namespace ui {

using Lines = std::vector<std::string>;

// A value line: fixed text around one printed number with `decimals`
// digits after the point (none: no point at all).
struct ValueLine {
    const char* before;
    const char* after;
    int decimals;
    bool mayBeInfinite;  // a rate over a difference of 0 ticks
};

struct Block {
    WORD id;
    const char* title;
    std::vector<ValueLine> values;

    // Title, value lines and the empty line.
    size_t size() const { return values.size() + 2; }
};

// In the order of the identifiers: 40001, 40002, 40009, 40010, 40011, 40012.
extern const std::vector<Block> kBlocks;

// The block bound to `id`, or nullptr for an identifier that runs nothing.
const Block* BlockOf(WORD id);

// The number of `line` if the line has the shape, else an empty string.
std::string NumberOf(const std::string& line, const ValueLine& shape);

// The block of `block.id` at `first`: title, value lines of its shape, "".
void ExpectBlockAt(const Lines& lines, size_t first, const Block& block);

// As ExpectBlockAt, and the block is the last thing in the list.
void ExpectLastBlockAt(const Lines& lines, size_t first, const Block& block);

// The list box covers the main window's client area from (0, 0): the whole
// width, and the height that the list box itself rounds down to whole lines.
void ExpectListFillsClientArea(const App& app, const char* when);

}  // namespace ui
