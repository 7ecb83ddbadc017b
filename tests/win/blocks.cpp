#include "blocks.h"

#include <gtest/gtest.h>

namespace ui {

const std::vector<Block> kBlocks = {
    {40001, "**** Определение частоты процессора ****",
     {{"  Частота процессора равна ", " mHz.", 0, false}}},
    {40002, "**** Определение длины такта процессора ****",
     {{"  Длина такта процессора равна ", " nS.", 4, false}}},
    {40009, "**** Время выполненения команды ассемблера OR <Д>, <Д> ****",
     {{"  Минимальное время выполненения команды OR <Д>, <Д> равно ", " nS.", 4, false},
      {"  Среднее время выполненения команды OR <Д>, <Д> равно ", " nS.", 4, false},
      {"  Максимальное время выполненения команды OR <Д>, <Д> равно ", " nS.", 4, false}}},
    {40010, "**** Время выполненения команды Visual C OR <Д>, <Д> ****",
     {{"  Минимальное время выполненения команды OR <Д>, <Д> равно ", " nS.", 4, false},
      {"  Среднее время выполненения команды OR <Д>, <Д> равно ", " nS.", 4, false},
      {"  Максимальное время выполненения команды OR <Д>, <Д> равно ", " nS.", 4, false}}},
    {40011, "**** Определение MIPS процессора ****",
     {{"  MIPS процессора равно ", " mMIPS.", 0, true}}},
    {40012, "**** Определение FLOPS процессора ****",
     {{"  FLOPS процессора равно ", " mFLOPS.", 6, true}}},
};

const Block* BlockOf(WORD id) {
    for (const Block& block : kBlocks)
        if (block.id == id) return &block;
    return nullptr;
}

namespace {

bool IsDigits(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

std::string NumberOf(const std::string& line, const ValueLine& shape) {
    std::string before = shape.before, after = shape.after;
    if (line.size() <= before.size() + after.size() || line.rfind(before, 0) != 0 ||
        line.compare(line.size() - after.size(), after.size(), after) != 0)
        return "";
    std::string number = line.substr(before.size(), line.size() - before.size() - after.size());
    if (shape.mayBeInfinite && number == "inf") return number;
    if (shape.decimals == 0) return IsDigits(number) ? number : "";
    size_t point = number.size() - static_cast<size_t>(shape.decimals) - 1;
    if (number.size() < static_cast<size_t>(shape.decimals) + 2 || number[point] != '.' ||
        !IsDigits(number.substr(0, point)) || !IsDigits(number.substr(point + 1)))
        return "";
    return number;
}

void ExpectBlockAt(const Lines& lines, size_t first, const Block& block) {
    SCOPED_TRACE("identifier " + std::to_string(block.id) + " at line " + std::to_string(first));
    ASSERT_GE(lines.size(), first + block.size());
    EXPECT_EQ(lines[first], block.title);
    for (size_t i = 0; i < block.values.size(); ++i)
        EXPECT_NE(NumberOf(lines[first + 1 + i], block.values[i]), "")
            << "line " << first + 1 + i << ": " << lines[first + 1 + i];
    EXPECT_EQ(lines[first + block.size() - 1], "");
}

void ExpectLastBlockAt(const Lines& lines, size_t first, const Block& block) {
    EXPECT_EQ(lines.size(), first + block.size()) << "identifier " << block.id;
    ExpectBlockAt(lines, first, block);
}

void ExpectListFillsClientArea(const App& app, const char* when) {
    SCOPED_TRACE(when);
    RECT client{};
    GetClientRect(app.window(), &client);
    RECT list{};
    GetWindowRect(app.list(), &list);
    MapWindowPoints(nullptr, app.window(), reinterpret_cast<POINT*>(&list), 2);
    LONG itemHeight = app.ItemHeight();
    ASSERT_GT(itemHeight, 0);
    ASSERT_GT(client.bottom, itemHeight) << "a window too small to tell";
    EXPECT_EQ(list.left, 0);
    EXPECT_EQ(list.top, 0);
    EXPECT_EQ(list.right - list.left, client.right);
    if (!(GetWindowLongW(app.list(), GWL_STYLE) & WS_HSCROLL)) {
        EXPECT_EQ(list.bottom - list.top, client.bottom - client.bottom % itemHeight);
        return;
    }
    // Narrower than its lines, the list shows a horizontal scroll bar below
    // its whole lines: the lines above it fill what the bar leaves.
    RECT inner{};
    GetClientRect(app.list(), &inner);
    EXPECT_EQ(inner.bottom % itemHeight, 0);
    EXPECT_LE(list.bottom - list.top, client.bottom);
    EXPECT_GT(list.bottom - list.top, client.bottom - itemHeight - GetSystemMetrics(SM_CYHSCROLL));
}

}  // namespace ui
