// The menu's commands sent to the running program as WM_COMMAND, and the
// results list read back from its list box. The expected lines (blocks.cpp)
// are Windows-1251 like the program's own and compared byte for byte; one
// test compares the characters the list box shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app.h"
#include "blocks.h"

namespace {

using ui::Block;
using ui::ExpectLastBlockAt;
using ui::kBlocks;
using ui::Lines;
using ui::NumberOf;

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
        ExpectLastBlockAt(lines, before.size(), block);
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
    ExpectLastBlockAt(first, 0, takt);
    // Only the identifier counts, not the notification code beside it.
    EXPECT_EQ(app.Command(takt.id, 1), 0);
    Lines both = app.Lines();
    ExpectLastBlockAt(both, 3, takt);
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
    LONG itemHeight = app.ItemHeight();
    app.ResizeClient(400, 4 * itemHeight + itemHeight / 2);  // room for four lines
    EXPECT_FALSE(GetWindowLongA(app.list(), GWL_STYLE) & WS_VSCROLL);

    app.Command(40001);
    app.Command(40002);
    ASSERT_EQ(app.Count(), 6);
    EXPECT_TRUE(GetWindowLongA(app.list(), GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(SendMessageA(app.list(), LB_GETTOPINDEX, 0, 0), 0);
}

}  // namespace
