// The progress text at every width where it changes form.
#include <gtest/gtest.h>

#include <string>

#include "progress.h"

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

}  // namespace
