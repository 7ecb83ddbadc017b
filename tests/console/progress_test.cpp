// The progress text at every width where it changes form.
#include <gtest/gtest.h>

#include <string>

#include "run/progress.h"

namespace {

struct Fit {
    size_t columns;
    const char* text;
};

class ProgressFit : public ::testing::TestWithParam<Fit> {};

// 7/1000000, or-compiled, 147 d 13 h left: each form at the narrowest width
// that holds it and one column below, where the next one takes its place.
TEST_P(ProgressFit, DropsTheLeastUsefulPartsFirstAndCutsLast) {
    std::string text = console::ProgressText(7, 1000000, "or-compiled", (147 * 24 + 13) * 3600.0,
                                             GetParam().columns);
    EXPECT_EQ(text, GetParam().text);
    EXPECT_LE(text.size(), GetParam().columns);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, ProgressFit,
    ::testing::Values(Fit{200, "7/1000000 done, now or-compiled, about 147 d 13 h left"},
                      Fit{54, "7/1000000 done, now or-compiled, about 147 d 13 h left"},
                      Fit{53, "7/1000000 or-compiled, 147 d 13 h left"},
                      Fit{38, "7/1000000 or-compiled, 147 d 13 h left"},
                      Fit{37, "7/1000000, 147 d 13 h left"},
                      Fit{26, "7/1000000, 147 d 13 h left"},
                      Fit{25, "7/1000000, 147 d 13 h"},
                      Fit{21, "7/1000000, 147 d 13 h"},
                      Fit{20, "147 d 13 h left"},
                      Fit{15, "147 d 13 h left"},
                      Fit{14, "147 d 13 h"},
                      Fit{10, "147 d 13 h"},
                      Fit{8, "147 d 13"},
                      Fit{7, ""},
                      Fit{0, ""}));

// The time left in the unit that reads best: seconds under a minute, minutes
// under an hour, hours up to two days, then days; rounded to the second
// first, then cut to the two units shown.
struct Left {
    double seconds;
    const char* text;
};

class TimeLeftText : public ::testing::TestWithParam<Left> {};

TEST_P(TimeLeftText, InTheUnitThatReadsBest) {
    EXPECT_EQ(console::ProgressText(0, 2, "takt", GetParam().seconds),
              std::string("0/2 done, now takt, about ") + GetParam().text + " left");
}

INSTANTIATE_TEST_SUITE_P(
    Seconds, TimeLeftText,
    ::testing::Values(Left{0, "0 s"}, Left{59.49, "59 s"}, Left{59.5, "1 min 00 s"},
                      Left{3599, "59 min 59 s"}, Left{3600, "1 h 00 min"},
                      Left{3600 + 59.6, "1 h 01 min"},
                      Left{48 * 3600 - 1, "47 h 59 min"}, Left{48 * 3600 - 0.5, "2 d 00 h"},
                      Left{48 * 3600, "2 d 00 h"}, Left{3 * 86400 - 1, "2 d 23 h"},
                      // --repeat 1000000 of every command, about 3.16 s a round
                      Left{876 * 3600 + 20 * 60, "36 d 12 h"},
                      Left{10000 * 86400.0 + 5 * 3600, "10000 d 05 h"}));

// The time left counts every stage of a careful run: each command, and each
// command's figures, the guesses of the figures not yet measured scaled by
// how far off the measured ones were.
TEST(TimeLeft, CountsTheCarefulStages) {
    using Stage = console::TimeLeft::Stage;
    const Command* freq = CommandNamed("frequency");
    const Command* clock = CommandNamed("core-clock");  // no careful figures of its own
    const std::vector<const Command*> commands = {freq, nullptr, clock};
    const double f = freq->ExpectedSeconds(), c = clock->ExpectedSeconds();
    const double guess = console::TimeLeft::kCarefulBaseSeconds + console::TimeLeft::kCarefulPerRunSeconds * 1000;

    // Without careful figures: the commands alone.
    console::TimeLeft plain(commands);
    EXPECT_DOUBLE_EQ(plain.Before(0, 2, 0), 2 * (f + c));

    // K = 1000, four rounds.
    console::TimeLeft careful(commands, 1000);
    const double round = f + guess + c;
    struct Case {
        size_t round, position;
        Stage stage;
        double left;
    } cases[] = {
        {0, 0, Stage::Command, 4 * round},
        {0, 0, Stage::Careful, guess + c + 3 * round},
        {0, 2, Stage::Command, c + 3 * round},
        {1, 2, Stage::Command, c + 2 * round},
        {3, 2, Stage::Command, c},
    };
    for (const Case& k : cases)
        EXPECT_DOUBLE_EQ(careful.Before(k.round, 4, k.position, k.stage), k.left)
            << "round " << k.round << " position " << k.position;

    // Measured: frequency's figures took twice the guess.
    careful.RecordCareful(0, 2 * guess);
    EXPECT_DOUBLE_EQ(careful.Before(2, 4, 0), 2 * (f + 2 * guess + c));

    // Takt's figures not yet measured: guessed as off as frequency's were.
    const Command* takt = CommandNamed("takt");
    console::TimeLeft two({freq, takt}, 1000);
    two.RecordCareful(0, 3 * guess);
    EXPECT_DOUBLE_EQ(two.Before(0, 1, 1, Stage::Careful), 3 * guess);
}

}  // namespace
