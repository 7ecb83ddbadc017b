// A long run of one zentorik.exe: 120 menu commands, each of the six twenty
// times in a shuffled order (about a minute of measuring). Afterwards the list
// box holds every block in the order sent, and the window still behaves as it
// did at start: it answers, fits the list box to a new size and closes with 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "app.h"
#include "blocks.h"

namespace {

TEST(WindowSoak, HundredTwentyShuffledCommandsInOneWindow) {
    std::vector<const ui::Block*> order;
    for (int round = 0; round < 20; ++round)
        for (const ui::Block& block : ui::kBlocks) order.push_back(&block);
    std::shuffle(order.begin(), order.end(), std::mt19937(20261222));

    ui::App app;
    const auto start = std::chrono::steady_clock::now();
    size_t count = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        const ui::Block& block = *order[i];
        ASSERT_EQ(app.Command(block.id), 0) << "command " << i << ", identifier " << block.id;
        count += block.size();
        // A block too many or too few puts every later one out of place.
        ASSERT_EQ(static_cast<size_t>(app.Count()), count)
            << "after command " << i << ", identifier " << block.id;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%zu measurements in %.1f s\n", order.size(), seconds);

    // Every block where it belongs, in the order sent, texts byte for byte.
    ui::Lines lines = app.Lines();
    ASSERT_EQ(lines.size(), count);
    size_t first = 0;
    for (size_t i = 0; i < order.size() && !HasFailure(); ++i) {
        SCOPED_TRACE("command " + std::to_string(i));
        ui::ExpectBlockAt(lines, first, *order[i]);
        first += order[i]->size();
    }

    EXPECT_TRUE(app.Answers()) << "the window no longer answers";
    const LONG line = app.ItemHeight();
    app.ResizeClient(520, 12 * line + line / 2);
    ui::ExpectListFillsClientArea(app, "resized after the soak");
    app.ResizeClient(880, 30 * line);
    ui::ExpectListFillsClientArea(app, "resized again");
    EXPECT_EQ(app.Count(), static_cast<int>(count)) << "a resize changed the list";
    EXPECT_EQ(app.CloseWith(WM_CLOSE), 0u);
}

}  // namespace
