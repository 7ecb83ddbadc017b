// --repeat, --json, --summary, the progress line and Ctrl-C, as a user gives
// them to the built program. Each measurement takes about half a second, so
// every case here runs only a few.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "run.h"

namespace {

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "output does not end with a newline";
    return lines;
}

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    size_t start = line.find_first_not_of(' ');
    while (start != std::string::npos) {
        size_t end = line.find(' ', start);
        words.push_back(line.substr(start, end - start));
        start = end == std::string::npos ? end : line.find_first_not_of(' ', end);
    }
    return words;
}

// The number of a printed value line: the word before the unit.
std::string PrintedNumber(const std::string& line) {
    std::vector<std::string> words = Words(line);
    return words.size() >= 2 ? words[words.size() - 2] : "";
}

TEST(Repeat, RunsTheListRoundRobinThenSummarises) {
    RunResult r = RunZentorik({"--repeat", "2", "--summary", "takt", "40003", "frequency"},
                              DesignedLanguage());
    ASSERT_EQ(r.status, 0) << r.err;
    // No progress line (standard error is no terminal); the identifier bound
    // to nothing named once, not once a round.
    EXPECT_EQ(r.err, "zentorik: ни одна команда не имеет идентификатора 40003; он ничего не запускает\n");
    std::vector<std::string> lines = SplitLines(r.out);
    ASSERT_EQ(lines.size(), 12u + 3u);
    const char* titles[4] = {"**** Определение длины такта процессора ****",
                             "**** Определение частоты процессора ****",
                             "**** Определение длины такта процессора ****",
                             "**** Определение частоты процессора ****"};
    for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(lines[3 * b], titles[b]);
        EXPECT_EQ(lines[3 * b + 2], "");
    }

    // One row per value line, in the order the commands first ran, with the
    // printed extremes and a median between them.
    EXPECT_EQ(Words(lines[12]), (std::vector<std::string>{"строка", "число", "минимум", "медиана",
                                                            "максимум", "MAD", "отсечено",
                                                            "единица"}));
    struct Expected {
        size_t row;
        const char* label;
        const char* unit;
        std::string first, second;
    } rows[2] = {{13, "takt", "нс", PrintedNumber(lines[1]), PrintedNumber(lines[7])},
                 {14, "frequency", "МГц", PrintedNumber(lines[4]), PrintedNumber(lines[10])}};
    for (const Expected& e : rows) {
        std::vector<std::string> cells = Words(lines[e.row]);
        ASSERT_EQ(cells.size(), 8u) << lines[e.row];
        EXPECT_EQ(cells[0], e.label);
        EXPECT_EQ(cells[1], "2");
        double a = std::atof(e.first.c_str()), b = std::atof(e.second.c_str());
        EXPECT_EQ(cells[2], a <= b ? e.first : e.second);
        EXPECT_EQ(cells[4], a <= b ? e.second : e.first);
        double median = std::atof(cells[3].c_str());
        EXPECT_GE(median, std::atof(cells[2].c_str()));
        EXPECT_LE(median, std::atof(cells[4].c_str()));
        // Of two readings, each lies half their distance from the median.
        // (give or take the printing: four decimals for takt, none for MHz)
        double printing = std::string(e.unit) == "ns" ? 1.5e-4 : 0.5;
        EXPECT_NEAR(std::atof(cells[5].c_str()), std::fabs(a - b) / 2, printing) << lines[e.row];
        EXPECT_EQ(cells[6], "0");  // neither is a difference that can be clamped
        EXPECT_EQ(cells[7], e.unit);
    }
}

// A million rounds of identifiers bound to nothing: the largest count is
// taken, and nothing runs or prints except the summary asked for.
struct Silent {
    std::vector<std::string> args;
    std::string out;
    std::string err = "";  // with --json or --precise, the one line that nothing ran
};

const char kNothingRan[] = "zentorik: nothing ran: no command given is bound to a measurement\n";
const std::string kUnbound = "zentorik: no command has the identifier 40003; it runs nothing\n";

class RepeatOverNothing : public ::testing::TestWithParam<Silent> {};

TEST_P(RepeatOverNothing, PrintsNothingButTheSummary) {
    RunResult r = RunZentorik(GetParam().args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, GetParam().out);
    EXPECT_EQ(r.err, GetParam().err);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RepeatOverNothing,
    ::testing::Values(Silent{{"--repeat", "1000000", "40003"}, "", kUnbound},
                      Silent{{"--repeat=1000000", "--json", "40008", "101"}, "",
                             std::string("zentorik: no command has the identifiers 40008, 101; they run nothing\n") +
                                 kNothingRan},
                      Silent{{"--repeat", "1000000", "--json", "--summary", "0"},
                             "{\"type\":\"summary\",\"round\":null,\"cpu\":null,\"summary\":[]}\n",
                             std::string("zentorik: no command has the identifier 0; it runs nothing\n") + kNothingRan},
                      // careful figures of nothing: no table, and the note
                      Silent{{"--precise", "0"}, "",
                             std::string("zentorik: no command has the identifier 0; it runs nothing\n") + kNothingRan},
                      Silent{{"--precise", "5", "40003"}, "", kUnbound + kNothingRan}));

// A valued option given as two words and as one: the same run. (Each form
// of every valued option is parsed in args_test.cpp; these are the two whose
// spaced form once ran something else.)
struct Spelling {
    std::vector<std::string> spaced, joined;
    size_t blocks;
    std::string shown;  // a text the run must print
};

class ValuedOption : public ::testing::TestWithParam<Spelling> {};

TEST_P(ValuedOption, RunsTheSameSpacedOrJoined) {
    for (const auto* args : {&GetParam().spaced, &GetParam().joined}) {
        RunResult r = RunZentorik(*args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        size_t titles = 0;
        for (const std::string& line : SplitLines(r.out)) titles += line.rfind("**** ", 0) == 0;
        EXPECT_EQ(titles, GetParam().blocks) << r.out;
        EXPECT_NE(r.out.find(GetParam().shown), std::string::npos) << r.out;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ValuedOption,
    ::testing::Values(Spelling{{"--precise", "5", "takt"}, {"--precise=5", "takt"}, 1,
                               "each pair run 5 times"},
                      Spelling{{"--repeat", "2", "core-clock"}, {"--repeat=2", "core-clock"}, 2, ""}));

// The JSON objects themselves are read by Python's json module in
// json_output_test.py.

// Ctrl-C and SIGTERM (kill, systemd, a container stopping) alike, each with
// its own status.
struct Stop {
    int signal;
    int status;
};

class Interrupt : public ::testing::TestWithParam<Stop> {};

TEST_P(Interrupt, FinishesTheMeasurementUnderWayAndStops) {
    int nice = 0, policy = -1;
    OwnScheduling(nice, policy);
    RunOptions options = DesignedLanguage();
    options.interruptAfterLines = 3;  // once the first block is out,
    options.interruptDelayMs = 200;   // well inside the second measurement
    options.interruptSignal = GetParam().signal;
    RunResult r = RunZentorik({"--repeat", "5", "--summary", "takt"}, options);

    EXPECT_TRUE(r.exited) << "killed by the signal";
    EXPECT_EQ(r.status, GetParam().status);
    std::vector<std::string> lines = SplitLines(r.out);
    // The results end by saying they are a part of the run, after an empty
    // line.
    ASSERT_GE(lines.size(), 2u) << r.out;
    EXPECT_EQ(lines.back(), "Запуск был прерван: здесь лишь часть заданных результатов.");
    EXPECT_EQ(lines[lines.size() - 2], "");
    lines.resize(lines.size() - 2);
    // Whole blocks, then the summary of those: fewer than the five asked
    // for. Two where the signal lands inside the second measurement, as
    // sent; one where it comes before the second began; under Wine the
    // signal is handed on through start.exe and a console event thread,
    // and on a busy machine it can land a measurement later.
    ASSERT_TRUE(lines.size() >= 3 + 2 && lines.size() < 15 + 2 && (lines.size() - 2) % 3 == 0) << r.out;
    size_t blocks = (lines.size() - 2) / 3;
    for (size_t b = 0; b < blocks; ++b) {
        EXPECT_EQ(lines[3 * b], "**** Определение длины такта процессора ****");
        EXPECT_EQ(lines[3 * b + 2], "");
    }
    std::vector<std::string> row = Words(lines.back());
    ASSERT_EQ(row.size(), 8u) << lines.back();
    EXPECT_EQ(row[1], std::to_string(blocks));
    EXPECT_NE(r.err.find("прервано"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    // It left its priority scope before it ended.
    EXPECT_EQ(r.niceAtExit, nice);
    EXPECT_EQ(r.policyAtExit, policy);
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupt, ::testing::Values(Stop{SIGINT, 130}, Stop{SIGTERM, 143}),
                         [](const ::testing::TestParamInfo<Stop>& info) {
                             return std::string(info.param.signal == SIGINT ? "int" : "term");
                         });

// A signal at each stage of a careful run: the stage under way finishes,
// whatever was measured is written (careful figures included), and the one
// line on standard error says what was left undone; the last record says
// the run is incomplete. The run: or-asm (about 0.53 s), or-asm's figures
// (K = 5000: a few seconds), takt and its figures.
struct CarefulStop {
    const char* label;
    int signal;
    int afterLines;  // of JSON records out: 1 is the context, 2 or-asm's block
    int delayMs;
    std::vector<std::string> records;  // the types and names written, in order
    std::vector<std::string> said;     // parts of the line on standard error
    // Where a busy machine (or Wine's way of handing Ctrl-C on) delivers the
    // signal a stage later than it was sent: what that later stage writes
    // and says, which must then agree with each other as well. Empty: the
    // stage is long enough that the signal always lands in it.
    std::vector<std::string> lateRecords = {}, lateSaid = {};
};

class CarefulInterrupt : public ::testing::TestWithParam<CarefulStop> {};

TEST_P(CarefulInterrupt, WritesWhatWasMeasuredAndSaysWhatWasNot) {
    RunOptions options;
    options.interruptSignal = GetParam().signal;
    options.interruptAfterLines = GetParam().afterLines;
    options.interruptDelayMs = GetParam().delayMs;
    RunResult r = RunZentorik({"--json", "--precise=5000", "or-asm", "takt"}, options);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, GetParam().signal == SIGTERM ? 143 : 130) << r.err;
    std::vector<std::string> records;
    for (const std::string& line : SplitLines(r.out)) {
        size_t type = line.find("\"type\":\""), name = line.find("\"name\":\"");
        std::string record = line.substr(type + 8, line.find('"', type + 8) - type - 8);
        if (name != std::string::npos) record += " " + line.substr(name + 8, line.find('"', name + 8) - name - 8);
        if (record == "end") record += line.find("\"complete\":false") != std::string::npos ? " incomplete" : " complete";
        if (records.empty() || records.back() != record) records.push_back(record);  // rows of one command as one
    }
    const bool late = !GetParam().lateRecords.empty() && records == GetParam().lateRecords;
    if (!late) {
        EXPECT_EQ(records, GetParam().records) << r.out;
    }
    // The note is one line, the last. Before it may stand what the run says
    // of its readings, a line each: its warnings (or-asm's clamped readings,
    // those its careful figures show to be far off, a CPU that other work
    // took, as steal time on a shared host), or a pair that never ran clean
    // (under Wine, which passes no raise on).
    std::vector<std::string> said = SplitLines(r.err);
    ASSERT_FALSE(said.empty());
    for (const std::string& part : late ? GetParam().lateSaid : GetParam().said)
        EXPECT_NE(said.back().find(part), std::string::npos) << r.err;
    // What was written is never also said to be undone.
    if (late) {
        EXPECT_EQ(said.back().find("the careful figures of or-asm"), std::string::npos) << r.err;
    }
    for (size_t i = 0; i + 1 < said.size(); ++i)
        EXPECT_TRUE(said[i].rfind("zentorik: warning: ", 0) == 0 ||
                    (said[i].rfind("zentorik: or-asm: ", 0) == 0 &&
                     said[i].find("the reading stands as taken") != std::string::npos))
            << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Stages, CarefulInterrupt,
    ::testing::Values(
        // During or-asm: its block, not its figures, which had not begun.
        // or-asm takes about half a second: a signal held up longer lands
        // in its figures, which then finish and are written.
        CarefulStop{"int_in_a_measurement", SIGINT, 1, 150, {"context", "block or-asm", "end incomplete"},
                    {"after 1 of 2", "the careful figures of or-asm (round 1 on CPU",
                     "1 measurement with its careful figures from takt"},
                    {"context", "block or-asm", "precise or-asm", "clock_answer", "end incomplete"},
                    {"after 1 of 2", "left undone: 1 measurement with its careful figures from takt"}},
        CarefulStop{"term_in_a_measurement", SIGTERM, 1, 300, {"context", "block or-asm", "end incomplete"},
                    {"after 1 of 2", "the careful figures of or-asm (round 1 on CPU",
                     "1 measurement with its careful figures from takt"},
                    {"context", "block or-asm", "precise or-asm", "clock_answer", "end incomplete"},
                    {"after 1 of 2", "left undone: 1 measurement with its careful figures from takt"}},
        // During or-asm's figures: they finish and are written, and the
        // run's answer for its clocks after them. They take
        // two seconds or more; a signal Wine hands on later still lands in
        // takt, whose block is then written and its figures left undone.
        CarefulStop{"int_in_the_careful_figures", SIGINT, 2, 150,
                    {"context", "block or-asm", "precise or-asm", "clock_answer", "end incomplete"},
                    {"after 1 of 2", "left undone: 1 measurement with its careful figures from takt"},
                    {"context", "block or-asm", "block takt", "precise or-asm", "clock_answer", "end incomplete"},
                    {"after 2 of 2", "left undone: the careful figures of takt (round 1 on CPU"}},
        CarefulStop{"term_in_the_careful_figures", SIGTERM, 2, 150,
                    {"context", "block or-asm", "precise or-asm", "clock_answer", "end incomplete"},
                    {"after 1 of 2", "from takt in round 1 on CPU"}}),
    [](const ::testing::TestParamInfo<CarefulStop>& info) { return std::string(info.param.label); });

// A caller that started it with the signal ignored meant it: the run goes on.
TEST(Interrupt, ASignalIgnoredAtTheStartStaysIgnored) {
    for (int number : {SIGINT, SIGTERM}) {
        RunOptions options;
        options.interruptAfterLines = 3;
        options.interruptSignal = number;
        options.ignoredSignals = {number};
        RunResult r = RunZentorik({"--repeat", "2", "takt"}, options);
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.status, 0) << number;
        EXPECT_EQ(SplitLines(r.out).size(), 6u) << r.out;
        EXPECT_EQ(r.err, "");
    }
}

struct ProgressCase {
    std::vector<std::string> args;
    size_t lines;
    bool shown;
    std::string err = "";  // where no line is shown: all standard error holds (CR LF: a terminal's)
};

class Progress : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(Progress, OnATerminalForMoreThanOneMeasurement) {
    RunOptions options;
    options.stderrTerminal = true;
    RunResult r = RunZentorik(GetParam().args, options);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(SplitLines(r.out).size(), GetParam().lines);
    if (!GetParam().shown) {
        EXPECT_EQ(r.err, GetParam().err);
        return;
    }
    // The run's warnings come after the line is cleared, whole lines of
    // their own (on a busy machine, that the CPU was shared; the terminal
    // ends each with CR LF), with no drawing after them.
    std::string progress = r.err;
    const size_t warnings = progress.find("zentorik: warning: ");
    if (warnings != std::string::npos) {
        EXPECT_EQ(progress[warnings - 1], '\r') << r.err;
        EXPECT_EQ(progress.find(" done, now ", warnings), std::string::npos) << r.err;
        progress.erase(warnings);
    }
    EXPECT_EQ(progress.back(), '\r');
    EXPECT_NE(progress.find("0/2 done, now takt"), std::string::npos) << r.err;
    EXPECT_NE(progress.find("1/2 done, now frequency"), std::string::npos) << r.err;
    EXPECT_EQ(progress.find('\n'), std::string::npos) << "redrawn in place, not line by line";
    // Cleared at the end: blanks over the last text, back at the line's start.
    ASSERT_GE(progress.size(), 2u);
    size_t previous = progress.rfind('\r', progress.size() - 2);
    ASSERT_NE(previous, std::string::npos);
    std::string last = progress.substr(previous + 1, progress.size() - previous - 2);
    EXPECT_FALSE(last.empty());
    EXPECT_EQ(last.find_first_not_of(' '), std::string::npos) << last;
}

INSTANTIATE_TEST_SUITE_P(Cases, Progress,
                         ::testing::Values(ProgressCase{{"takt", "frequency"}, 6, true},
                                           ProgressCase{{"takt", "40003", "101"}, 3, false,
                                                        "zentorik: no command has the identifiers 40003, 101; "
                                                        "they run nothing\r\n"}));

// --info with commands: the description first, then the run's blocks.
TEST(Info, WithCommandsOpensTheRun) {
    RunResult r = RunZentorik({"--info", "takt"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = SplitLines(r.out);
    ASSERT_GE(lines.size(), 4u) << r.out;
    EXPECT_EQ(lines.front().rfind("vendor", 0), 0u) << r.out;
    // The run's one block closes the output: its title, its value, the empty line.
    EXPECT_EQ(lines[lines.size() - 3].rfind("**** ", 0), 0u) << r.out;
    EXPECT_EQ(lines[lines.size() - 2].rfind("  ", 0), 0u) << r.out;
    EXPECT_EQ(lines.back(), "") << r.out;
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("**** ", 0) == 0; }),
              1);
}

// With careful figures even one measurement has stages worth a line, and
// each is shown while it runs: nothing goes undrawn for half a second.
TEST(Progress, StaysDrawnThroughTheCarefulStages) {
    RunOptions options;
    options.stderrTerminal = true;
    RunResult r = RunZentorik({"--precise=2000", "or-asm"}, options);
    ASSERT_EQ(r.status, 0) << r.err;
    const size_t measuring = r.err.find("0/1 done, now or-asm, about ");
    const size_t figures = r.err.find("1/1 done, now careful figures of or-asm, about ");
    ASSERT_NE(measuring, std::string::npos) << r.err;
    ASSERT_NE(figures, std::string::npos) << r.err;
    EXPECT_LT(measuring, figures);
}

}  // namespace
