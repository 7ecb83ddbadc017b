// The text report fitted to the width it is read at: prose broken at word
// boundaries and tables too wide for it given their names on lines of their
// own, counted in characters (Russian letters are two bytes, one column).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "i18n/language.h"
#include "output/layout.h"
#include "output/text.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        out.push_back(text.substr(at, end - at));
    return out;
}

// The words of a text, in order, whatever breaks its lines.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> out;
    std::string word;
    for (char c : text + " ") {
        if (c != ' ' && c != '\n') {
            word += c;
        } else if (!word.empty()) {
            out.push_back(word);
            word.clear();
        }
    }
    return out;
}

TEST(WrapText, BreaksAtSpacesNeverInsideAWord) {
    struct Case {
        const char* text;
        size_t width;
        const char* wrapped;
    } cases[] = {
        {"short enough\n", 80, "short enough\n"},
        {"one two three four", 9, "one two\nthree\nfour"},
        {"one two three four\n", 13, "one two three\nfour\n"},
        // A word wider than the width stands whole on a line of its own.
        {"see --precise=10001 now", 8, "see\n--precise=10001\nnow"},
        // Each line is broken on its own; empty lines stay.
        {"a b c\n\nd e f\n", 3, "a b\nc\n\nd e\nf\n"},
        // Numbers with their units stay whole numbers: 3014.8 is one word.
        {"core (3014.8 MHz, core-clock)", 12, "core (3014.8\nMHz,\ncore-clock)"},
        // Russian: twelve letters take twelve columns, not 24 bytes.
        {"значение медиана прогонов", 16, "значение медиана\nпрогонов"},
        {"значение - медиана", 10, "значение -\nмедиана"},
        // An indented line keeps its indent on its first line.
        {"  indented words here", 12, "  indented\nwords here"},
    };
    for (const Case& c : cases) {
        const std::string got = console::WrapText(c.text, c.width);
        EXPECT_EQ(got, c.wrapped) << c.text << " at " << c.width;
        EXPECT_EQ(Words(got), Words(c.text)) << c.text;
    }
}

TEST(WrapText, TheWarningsOfARunFitEightyColumnsInBothLanguages) {
    const char* warning = "zentorik: warning: designed readings clamped to 0 or infinite (or-asm 1: OR AL, BL, "
                          "or-compiled 3: c = a | b): the method could not resolve these instructions on this "
                          "processor\n";
    for (const char* code : {"en", "ru"}) {
        console::SetLanguage(console::LanguageCalled(code));
        const std::string text = console::Format(console::Tr(
            "zentorik: warning: CPU %d was busy with other work for %.0f%% of the run, which can spoil its "
            "readings; an idle CPU can be chosen with --cpu\n"), 3, 42.0) + warning;
        const std::string wrapped = console::WrapText(text, console::kDefaultWidth);
        for (const std::string& line : Lines(wrapped)) EXPECT_LE(console::TextWidth(line), 80u) << line;
        EXPECT_GE(Lines(wrapped).size(), 4u) << wrapped;
        EXPECT_EQ(Words(wrapped), Words(text));
    }
    console::SetLanguage(console::LanguageCalled("en"));
}

// Careful rows as a long run gives them: several rounds, labelled CPUs, the
// longest quantities the core names.
std::vector<console::PreciseRow> CarefulRows() {
    static const PreciseFigure latency{{"b = a | 0xF0F0: OR r32, imm32", FigureKind::Latency},
                                       &kImmStatementLine, Reference::OneCoreClock,
                                       0.3174, "ns", 1.0, 0.07, 21, 21};
    static const PreciseFigure throughput{{"b = a | 0xF0F0: OR r32, imm32", FigureKind::Throughput, 8},
                                          &kImmStatementLine,
                                          Reference::OneCoreClock, 0.0793, "ns", 0.25, 186.21, 21, 21};
    static const PreciseFigure core{{"", FigureKind::CoreClock},
                                    nullptr, Reference::None, 3322.79, "MHz", 1.0, 1.97, 21, 21};
    const Command* compiled = CommandNamed("or-compiled");
    const Command* frequency = CommandNamed("frequency");
    return {{compiled, 0.0836, latency, 1, 1, 21},
            {compiled, 0.0836, throughput, 1, 1, 21},
            {frequency, std::nan(""), core, 1, 1, 21},
            {compiled, 0.0411, throughput, 12, 2, 21}};
}

TEST(PreciseText, RowsTooWideForTheWidthPutTheirQuantityOnALineOfItsOwn) {
    console::SetLanguage(console::LanguageCalled("en"));
    const std::vector<console::PreciseRow> rows = CarefulRows();
    // Wide enough: one line a row, as the table always was.
    const std::vector<std::string> wide = Lines(console::PreciseText(rows, 21, true, 200));
    ASSERT_EQ(wide.size(), 6u);
    EXPECT_EQ(wide[1], "round  quantity                                                                designed   "
                       "precise  unit  core clocks    spread");
    EXPECT_EQ(wide[3], "    1  CPU 1 or-compiled: b = a | 0xF0F0: OR r32, imm32 throughput, 8 chains     0.0836    "
                       "0.0793  ns           0.25  186.21 %");
    // Eighty columns: the sentence wrapped, each row's quantity on a line of
    // its own and its figures under it, in the same columns as the headings.
    const std::vector<std::string> narrow = Lines(console::PreciseText(rows, 21, true, 80));
    const std::vector<std::string> expected = {
        "Precise figures: each pair run 21 times on a warm core between two chains of",
        "ADDs that give the run's core clocks, the median of the runs.",
        "round  quantity",
        "           designed   precise  unit  core clocks    spread",
        "    1  CPU 1 or-compiled: b = a | 0xF0F0: OR r32, imm32 latency",
        "             0.0836    0.3174  ns           1.00    0.07 %",
        "    1  CPU 1 or-compiled: b = a | 0xF0F0: OR r32, imm32 throughput, 8 chains",
        "             0.0836    0.0793  ns           0.25  186.21 %",
        "    1  CPU 1 frequency: core clock",
        "                  -  3322.790  MHz          1.00    1.97 %",
        "    2  CPU 12 or-compiled: b = a | 0xF0F0: OR r32, imm32 throughput, 8 chains",
        "             0.0411    0.0793  ns           0.25  186.21 %",
    };
    EXPECT_EQ(narrow, expected);
    // Narrower than a quantity: the quantity wraps under itself, whole words.
    const std::string thin = console::PreciseText(rows, 21, true, 60);
    for (const std::string& line : Lines(thin)) EXPECT_LE(console::TextWidth(line), 60u) << thin;
    EXPECT_NE(thin.find("    1  CPU 1 or-compiled: b = a | 0xF0F0: OR r32, imm32\n"
                        "       throughput, 8 chains\n"),
              std::string::npos)
        << thin;
    EXPECT_EQ(Words(thin), Words(console::PreciseText(rows, 21, true, 200)));
}

// Narrower than a row's figures (a terminal of 10 or 20 columns): the
// figures break at their gaps too, so that no number is cut in two by the
// terminal's own wrap; a line runs past the width only as one word.
TEST(PreciseText, FiguresNarrowerThanTheirRowBreakAtSpacesOnly) {
    console::SetLanguage(console::LanguageCalled("en"));
    console::Summary summary;
    for (double v : {7.134607, 33.296484}) summary.Add({CommandNamed("flops"), {"t", "v", ""}, {v}, 1});
    for (size_t width : {10u, 20u, 40u}) {
        for (const std::string& text : {console::PreciseText(CarefulRows(), 21, true, width),
                                        console::SummaryText(summary, true, width)}) {
            for (const std::string& line : Lines(text)) {
                if (console::TextWidth(line) > width) {
                    EXPECT_EQ(Words(line).size(), 1u) << "at " << width << ": '" << line << "'";
                }
            }
        }
        EXPECT_EQ(Words(console::PreciseText(CarefulRows(), 21, true, width)),
                  Words(console::PreciseText(CarefulRows(), 21, true, 200)));
    }
}

TEST(PreciseText, RussianRowsFitTheWidthInCharacters) {
    console::SetLanguage(console::LanguageCalled("ru"));
    const std::string text = console::PreciseText(CarefulRows(), 21, true, 80);
    const std::string wide = console::PreciseText(CarefulRows(), 21, true, 200);
    console::SetLanguage(console::LanguageCalled("en"));
    bool longerInBytes = false;
    for (const std::string& line : Lines(text)) {
        EXPECT_LE(console::TextWidth(line), 80u) << line;
        longerInBytes |= line.size() > 80;
    }
    EXPECT_TRUE(longerInBytes) << text;  // else the case shows nothing about characters
    EXPECT_EQ(Words(text), Words(wide));
    EXPECT_EQ(Lines(text).at(3).rfind("круг  величина", 0), 0u) << text;
}

TEST(SummaryText, ATableWiderThanTheWidthKeepsItsColumnsUnderTheirHeadings) {
    console::SetLanguage(console::LanguageCalled("en"));
    console::Summary summary;
    for (double v : {7.134607, 33.296484}) summary.Add({CommandNamed("flops"), {"t", "v", ""}, {v}, 1});
    for (double v : {0.0, 0.0643}) summary.Add({CommandNamed("or-compiled"), {"t", "a", "b", "c", ""}, {v, v, v}, 1});
    const std::string wide = console::SummaryText(summary, true, 200);
    EXPECT_EQ(Lines(wide).at(1),
              "  1  flops                                   2  7.134607  20.215546  33.296484  13.080939        0  "
              "MFLOPS");
    const std::vector<std::string> narrow = Lines(console::SummaryText(summary, true, 80));
    ASSERT_EQ(narrow.size(), 10u);
    EXPECT_EQ(narrow[0], "cpu  value line");
    EXPECT_EQ(narrow[1], "         count   minimum     median    maximum        MAD  clamped  unit");
    EXPECT_EQ(narrow[2], "  1  flops");
    EXPECT_EQ(narrow[3], "             2  7.134607  20.215546  33.296484  13.080939        0  MFLOPS");
    EXPECT_EQ(narrow[4], "  1  or-compiled 1: x = 0xF0F0 | 0x0A0A");
    for (const std::string& line : narrow) EXPECT_LE(line.size(), 80u) << line;
    EXPECT_EQ(Words(console::SummaryText(summary, true, 80)), Words(wide));
}

}  // namespace
