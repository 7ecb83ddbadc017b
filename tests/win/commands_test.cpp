// The menu's commands sent to the running program as WM_COMMAND, and the
// results list read back from its list box. The expected lines are written
// readable and compiled to Windows-1251 like the program's own and compared
// byte for byte; one test compares the characters the list box shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app.h"

namespace {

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
};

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

bool IsDigits(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// The number of `line` if the line has the shape, else an empty string.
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

// The block that `block.id` appended at `first`: title, value lines, "".
void ExpectBlockAt(const Lines& lines, size_t first, const Block& block) {
    SCOPED_TRACE("identifier " + std::to_string(block.id));
    ASSERT_EQ(lines.size(), first + block.values.size() + 2);
    EXPECT_EQ(lines[first], block.title);
    for (size_t i = 0; i < block.values.size(); ++i)
        EXPECT_NE(NumberOf(lines[first + 1 + i], block.values[i]), "")
            << "line " << first + 1 + i << ": " << lines[first + 1 + i];
    EXPECT_EQ(lines.back(), "");
}

TEST(Commands, UnboundIdentifiersAppendNothingAndAnswerZero) {
    ui::App app;
    for (WORD id : {0, 101, 40000, 40003, 40004, 40005, 40006, 40007, 40008, 40013, 65535}) {
        EXPECT_EQ(app.Command(id), 0) << "identifier " << id;
        EXPECT_EQ(app.Count(), 0) << "identifier " << id;
    }
    // The list box's own notifications carry its identifier 101.
    for (WORD code : {LBN_SETFOCUS, LBN_KILLFOCUS, LBN_SELCHANGE}) {
        EXPECT_EQ(app.Command(101, code, reinterpret_cast<LPARAM>(app.list())), 0);
        EXPECT_EQ(app.Count(), 0) << "notification " << code;
    }
}

TEST(Commands, EachBoundCommandAppendsExactlyItsBlockAtTheEnd) {
    ui::App app;
    Lines before;
    for (const Block& block : kBlocks) {
        EXPECT_EQ(app.Command(block.id), 0) << "identifier " << block.id;
        Lines lines = app.Lines();
        ExpectBlockAt(lines, before.size(), block);
        EXPECT_EQ(Lines(lines.begin(), lines.begin() + before.size()), before)
            << "the earlier blocks changed";
        if (block.id == 40001 || block.id == 40002)
            std::printf("%u: %s\n", block.id,
                        NumberOf(lines[before.size() + 1], block.values[0]).c_str());
        before = lines;
    }
}

TEST(Commands, ARunAgainAppendsASecondBlockBelowTheFirst) {
    ui::App app;
    const Block& takt = kBlocks[1];
    EXPECT_EQ(app.Command(takt.id), 0);
    Lines first = app.Lines();
    ExpectBlockAt(first, 0, takt);
    // Only the identifier counts, not the notification code beside it.
    EXPECT_EQ(app.Command(takt.id, 1), 0);
    Lines both = app.Lines();
    ExpectBlockAt(both, 3, takt);
    EXPECT_EQ(Lines(both.begin(), both.begin() + 3), first);
}

TEST(Commands, TheListShowsCyrillicUnderCodePage1251) {
    ASSERT_EQ(GetACP(), 1251u) << "run under LANG=ru_RU.UTF-8 (or LC_ALL)";
    ui::App app;
    app.Command(40001);
    ASSERT_EQ(app.Count(), 3);
    EXPECT_EQ(app.LineW(0), L"**** Определение частоты процессора ****");
    EXPECT_EQ(app.LineW(1).rfind(L"  Частота процессора равна ", 0), 0u);
    EXPECT_EQ(app.LineW(2), L"");
}

// Once the lines do not fit, the scroll bar shows, and the list stays at its
// first line: it does not scroll by itself to the new ones.
TEST(Commands, AFullListShowsItsScrollBarAndDoesNotScrollByItself) {
    ui::App app;
    LONG itemHeight = static_cast<LONG>(SendMessageA(app.list(), LB_GETITEMHEIGHT, 0, 0));
    RECT frame{0, 0, 400, 4 * itemHeight + itemHeight / 2};  // room for four lines
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, TRUE);
    SetWindowPos(app.window(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_FALSE(GetWindowLongA(app.list(), GWL_STYLE) & WS_VSCROLL);

    app.Command(40001);
    app.Command(40002);
    ASSERT_EQ(app.Count(), 6);
    EXPECT_TRUE(GetWindowLongA(app.list(), GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(SendMessageA(app.list(), LB_GETTOPINDEX, 0, 0), 0);
}

}  // namespace
