// The JSON objects and the summary, on fixed blocks: the values a real
// machine never gives (infinities, not-a-number, odd texts) are tried here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "i18n/language.h"
#include "output/csv.h"
#include "output/json.h"
#include "output/json_text.h"
#include "output/prometheus.h"
#include "output/reporter.h"
#include "output/text.h"

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(JsonNumber, ShortestTextThatReadsBackAndNullWhenNotFinite) {
    EXPECT_EQ(console::JsonNumber(2445), "2445");
    EXPECT_EQ(console::JsonNumber(0.1), "0.1");
    EXPECT_EQ(console::JsonNumber(0), "0");
    for (double v : {0.40886744953711124, 1.0 / 3.0, 5e-324, 1.7976931348623157e308, 99999999999999.9999})
        EXPECT_EQ(std::strtod(console::JsonNumber(v).c_str(), nullptr), v) << console::JsonNumber(v);
    for (double v : {kInf, -kInf, kNaN}) EXPECT_EQ(console::JsonNumber(v), "null");
}

TEST(BlockJson, EscapesTheTextsAndWritesNullForValuesNotFinite) {
    console::Block block;
    block.command = MenuCommand(40011);
    block.lines = {"**** Определение MIPS процессора ****", "  MIPS процессора равно inf mMIPS.",
                   "quote \" backslash \\ tab \t bell \x07 del \x7F", ""};
    block.values = {kInf, 1.5, kNaN};
    block.round = 2;
    block.cpu = 3;
    EXPECT_EQ(console::BlockJson(block),
              "{\"type\":\"block\",\"round\":2,\"cpu\":3,\"id\":40011,\"name\":\"mips\","
              "\"title\":\"**** Определение MIPS процессора ****\","
              "\"lines\":[\"**** Определение MIPS процессора ****\",\"  MIPS процессора равно inf mMIPS.\","
              "\"quote \\\" backslash \\\\ tab \\t bell \\u0007 del \\u007F\",\"\"],"
              "\"values\":[null,1.5,null],"
              // An infinite rate is the clamped reading of MIPS; lines past
              // the command's own are labelled by number.
              "\"readings\":[{\"line\":1,\"label\":\"mips\",\"value\":null,\"unit\":\"MIPS\",\"clamped\":true},"
              "{\"line\":2,\"label\":\"mips line 2\",\"value\":1.5,\"unit\":\"\",\"clamped\":false},"
              "{\"line\":3,\"label\":\"mips line 3\",\"value\":null,\"unit\":\"\",\"clamped\":false}]}");
    block.command = CommandNamed("core-clock");
    block.lines = {};
    block.values = {3000.5};
    block.spread = 12.25;
    block.round = 0;
    block.cpu = -1;
    EXPECT_EQ(console::BlockJson(block),
              "{\"type\":\"block\",\"round\":null,\"cpu\":null,\"id\":null,\"name\":\"core-clock\","
              "\"title\":\"\",\"lines\":[],\"values\":[3000.5],\"readings\":[{\"line\":1,"
              "\"label\":\"core-clock\",\"value\":3000.5,\"unit\":\"MHz\",\"clamped\":false,\"spread\":12.25}]}");
}

TEST(RecordType, TheFirstKeyOfEveryRecord) {
    EXPECT_EQ(console::RecordType("{\"type\":\"context\",\"schema\":1}"), "context");
    EXPECT_EQ(console::RecordType(console::SummaryJson(console::Summary())), "summary");
    for (const char* other : {"", "{}", "{\"id\":1,\"type\":\"block\"}", "{\"type\":\"block"})
        EXPECT_EQ(console::RecordType(other), "") << other;
}

// What the benchmark reads: the command and the values, as they were.
TEST(ReadBlockJson, GivesBackTheCommandAndTheValues) {
    struct Case {
        const Command* command;
        std::vector<std::string> lines;
        std::vector<double> values;
    } cases[] = {
        {MenuCommand(40009), {"t", "a \"\\\"values\\\":[9]}\" b", "c", "d", ""}, {0.1, 0, 1e-300}},
        {CommandNamed("core-clock"), {"t", "v", ""}, {3183.46}},
        {MenuCommand(40012), {"t", "v", ""}, {kInf}},
        {nullptr, {}, {}},
    };
    // The program's blocks say their CPU; blocks made elsewhere need not.
    for (int cpu : {-1, 7})
    for (const Case& c : cases) {
        console::Block written;
        written.command = c.command;
        written.lines = c.lines;
        written.values = c.values;
        written.cpu = cpu;
        std::string line = console::BlockJson(written);
        console::Block read;
        ASSERT_TRUE(console::ReadBlockJson(line, read)) << line;
        EXPECT_EQ(read.command, c.command) << line;
        ASSERT_EQ(read.values.size(), c.values.size()) << line;
        for (size_t i = 0; i < c.values.size(); ++i) {
            if (std::isfinite(c.values[i]))
                EXPECT_EQ(read.values[i], c.values[i]) << line;
            else
                EXPECT_TRUE(std::isnan(read.values[i])) << line;  // written as null
        }
    }
    console::Block read;
    // The old layout, other records and broken ones are no blocks.
    for (const char* bad : {"", "{}", "{\"type\":\"summary\",\"summary\":[]}",
                            "{\"id\":40001,\"name\":\"frequency\",\"values\":[1]}",
                            "{\"type\":\"precise\",\"name\":\"frequency\",\"values\":[1],\"readings\":[]}",
                            "{\"type\":\"block\",\"name\":\"nope\",\"values\":[],\"readings\":[]}",
                            "{\"type\":\"block\",\"name\":\"frequency\",\"values\":[1,],\"readings\":[]}",
                            "{\"type\":\"block\",\"name\":\"frequency\",\"values\":[x],\"readings\":[]}",
                            "{\"type\":\"block\",\"name\":\"frequency\",\"values\":[1]}"})
        EXPECT_FALSE(console::ReadBlockJson(bad, read)) << bad;
}

console::Block Takt(double value) { return {MenuCommand(40002), {"t", "v", ""}, {value}}; }

TEST(Summary, RowsInFirstRunOrderAndNonFiniteReadingsCountedNotOrdered) {
    console::Summary summary;
    summary.Add(Takt(0.4));
    summary.Add({MenuCommand(40009), {"t", "1", "2", "3", ""}, {0.3, 0.1, 0.2}});
    summary.Add(Takt(kInf));
    summary.Add(Takt(0.2));
    summary.Add({MenuCommand(40001), {"t", "v", ""}, {kNaN}});
    summary.Add({nullptr, {}, {}});  // bound to nothing: no row

    // Rows in the order their commands first ran; a reading that is not
    // finite is counted and left out of the order statistics.
    EXPECT_EQ(console::SummaryJson(summary),
              "{\"type\":\"summary\",\"round\":null,\"cpu\":null,\"summary\":["
              "{\"type\":\"summary_row\",\"round\":null,\"cpu\":null,\"id\":40002,\"name\":\"takt\",\"line\":1,\"label\":\"takt\",\"count\":3,"
              "\"minimum\":0.2,\"median\":0.30000000000000004,\"maximum\":0.4,\"mad\":0.1,\"clamped\":0,"
              "\"unit\":\"ns\"},"
              "{\"type\":\"summary_row\",\"round\":null,\"cpu\":null,\"id\":40009,\"name\":\"or-asm\",\"line\":1,\"label\":\"or-asm 1: OR AL, BL\",\"count\":1,"
              "\"minimum\":0.3,\"median\":0.3,\"maximum\":0.3,\"mad\":0,\"clamped\":0,\"unit\":\"ns\"},"
              "{\"type\":\"summary_row\",\"round\":null,\"cpu\":null,\"id\":40009,\"name\":\"or-asm\",\"line\":2,\"label\":\"or-asm 2: OR EBX, 0xAAAA\",\"count\":1,"
              "\"minimum\":0.1,\"median\":0.1,\"maximum\":0.1,\"mad\":0,\"clamped\":0,\"unit\":\"ns\"},"
              "{\"type\":\"summary_row\",\"round\":null,\"cpu\":null,\"id\":40009,\"name\":\"or-asm\",\"line\":3,\"label\":\"or-asm 3: OR [v], 0xAAAA\",\"count\":1,"
              "\"minimum\":0.2,\"median\":0.2,\"maximum\":0.2,\"mad\":0,\"clamped\":0,\"unit\":\"ns\"},"
              "{\"type\":\"summary_row\",\"round\":null,\"cpu\":null,\"id\":40001,\"name\":\"frequency\",\"line\":1,\"label\":\"frequency\",\"count\":1,"
              "\"minimum\":null,\"median\":null,\"maximum\":null,\"mad\":null,\"clamped\":0,"
              "\"unit\":\"MHz\"}]}");

    // The table: a header and the same rows, in the measurements' decimals.
    std::string text = console::SummaryText(summary);
    EXPECT_NE(text.find("takt                          3   0.2000  0.3000   0.4000  0.1000        0  ns\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("or-asm 2: OR EBX, 0xAAAA      1   0.1000  0.1000   0.1000  0.0000        0  ns\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("frequency                     1        -       -        -       -        0  MHz\n"),
              std::string::npos)
        << text;
}

TEST(Summary, ClampedReadingsAndRowsPerCpu) {
    console::Summary summary;
    // A clamped pair reads 0 ns for a time and an infinite rate for MIPS;
    // a frequency of 0 is no clamped difference.
    for (double v : {0.0, 0.3, 0.0, 0.25}) summary.Add({MenuCommand(40009), {"t", "v", ""}, {v}, 2});
    for (double v : {kInf, 1200.0, kInf}) summary.Add({MenuCommand(40011), {"t", "v", ""}, {v}, 2});
    summary.Add({MenuCommand(40001), {"t", "v", ""}, {0.0}, 2});
    summary.Add({MenuCommand(40011), {"t", "v", ""}, {1300.0}, 5});  // another CPU: a row of its own

    std::string text = console::SummaryText(summary, true);
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "cpu  value line           count  minimum  median  maximum     MAD  clamped  unit");
    for (const char* row : {"  2  or-asm 1: OR AL, BL      4   0.0000  0.1250   0.3000  0.1250        2  ns\n",
                            "  2  mips                     3     1200    1200     1200       0        2  MIPS\n",
                            "  2  frequency                1        0       0        0       0        0  MHz\n",
                            "  5  mips                     1     1300    1300     1300       0        0  MIPS\n"})
        EXPECT_NE(text.find(row), std::string::npos) << row << text;

    std::string json = console::SummaryJson(summary);
    EXPECT_NE(json.find("{\"type\":\"summary_row\",\"round\":null,\"cpu\":5,\"id\":40011,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"mad\":0.125,\"clamped\":2,"), std::string::npos) << json;
    EXPECT_EQ(console::SummaryText(console::Summary()).substr(0, 10), "value line");  // no cpu column unasked
}

// A careful figure whose runs were mostly disturbed reads "disturbed" where
// its number would stand, with no spread, and a line under the table says
// what that means; the designed reading beside it stands.
TEST(PreciseText, AWithheldFigureReadsDisturbedAndIsExplainedOnce) {
    const double none = std::nan("");
    PreciseFigure clean{{"OR AL, BL", FigureKind::Latency},
                        &kOrByteLine, Reference::OneCoreClock, 0.2211, "ns", 0.9996, 0.07, 21, 21};
    PreciseFigure withheld{{"OR AL, BL", FigureKind::Throughput, 8},
                           &kOrByteLine, Reference::OrByteThroughputClocks, none,
                           "ns", none, none, 21, 10};
    const Command* asmSuite = CommandNamed("or-asm");
    for (bool both : {false, true}) {
        std::vector<console::PreciseRow> rows = {{asmSuite, 0.0252, clean, 0, 1, 21}};
        if (both) rows.push_back({asmSuite, 0.0252, withheld, 0, 1, 21});
        const std::string text = console::PreciseText(rows, 21, false, 200);
        const size_t note = text.find("disturbed: the system let another process into most of the figure's runs");
        EXPECT_EQ(note != std::string::npos, both) << text;
        if (!both) continue;
        const size_t row = text.find("or-asm: OR AL, BL throughput, 8 chains");
        ASSERT_NE(row, std::string::npos) << text;
        const std::string line = text.substr(row, text.find('\n', row) - row);
        EXPECT_NE(line.find("0.0252  disturbed  ns"), std::string::npos) << line;
        EXPECT_EQ(line.substr(line.size() - 2), " -") << line;
        EXPECT_GT(note, row);
    }
}

// Every round repeats every figure: rows from more than one round open with
// their round, right-aligned under a "round" header, in the run's language;
// a run of one round has no such column.
TEST(PreciseText, RowsOfSeveralRoundsSayTheirRound) {
    PreciseFigure latency{{"OR AL, BL", FigureKind::Latency},
                          &kOrByteLine, Reference::OneCoreClock, 0.2211, "ns", 0.9996, 0.07, 21, 21};
    const Command* asmSuite = CommandNamed("or-asm");
    auto rows = [&](std::vector<size_t> rounds) {
        std::vector<console::PreciseRow> out;
        for (size_t round : rounds) out.push_back({asmSuite, 0.0252, latency, 1, round, 21});
        return out;
    };
    auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
            out.push_back(text.substr(at, end - at));
        return out;
    };
    const std::string row = "CPU 1 or-asm: OR AL, BL latency    0.0252   0.2211  ns           1.00  0.07 %";
    const std::string header = "quantity                         designed  precise  unit  core clocks  spread";
    struct Case {
        std::vector<size_t> rounds;
        std::vector<std::string> table;  // the lines under the sentence
    } cases[] = {
        {{1}, {header, row}},
        {{1, 1}, {header, row, row}},
        {{1, 2, 10}, {"round  " + header, "    1  " + row, "    2  " + row, "   10  " + row}},
        {{2}, {"round  " + header, "    2  " + row}},
    };
    console::SetLanguage(console::LanguageCalled("en"));
    for (const Case& c : cases) {
        std::vector<std::string> got = lines(console::PreciseText(rows(c.rounds), 21, true, 200));
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(std::vector<std::string>(got.begin() + 1, got.end()), c.table) << c.rounds.size();
    }
    console::SetLanguage(console::LanguageCalled("ru"));
    const std::string russian = console::PreciseText(rows({1, 2}), 21, true, 200);
    console::SetLanguage(console::LanguageCalled("en"));
    EXPECT_EQ(lines(russian).at(1).rfind("круг  величина", 0), 0u) << russian;
}

// The main job's sentence on the two clocks gives the core's clock once, from
// the best source the run has: the core-clock block where it ran (the median
// block of several rounds, its digits as the block printed them), else the
// median of the careful scopes' clean clocks, else none at all; with several
// CPUs one answer each. No other core clock is cited in it.
// A figure's sentence is composed from its fields; the catalogs translate it
// whole. Every name this build's commands give, and the throughputs' names
// of the other build (its own chains), has its Russian; a name composed
// differently from the one the catalogs hold would fall back to English.
TEST(FigureIdentity, EveryNameEitherBuildComposesIsInTheCatalogs) {
    std::vector<std::string> names;
    std::vector<std::string> kinds;
    for (size_t c = 0; c < kCommandCount; ++c)
        for (const PreciseFigure& f : FiguresOf(kCommandTable[c])) {
            names.push_back(f.Quantity());
            EXPECT_EQ(f.runs, 0u) << names.back();  // named, not measured
            EXPECT_EQ(f.what.chains > 0, f.what.kind == FigureKind::Throughput) << names.back();
            kinds.push_back(FigureKindWord(f.what.kind));
        }
    EXPECT_EQ(names.size(), 18u);
    // The throughputs of a 32-bit build, whose registers hold fewer chains.
    for (const FigureIdentity& other : {FigureIdentity{"OR AL, BL", FigureKind::Throughput, 3},
                                        FigureIdentity{"OR EBX, 0xAAAA", FigureKind::Throughput, 5},
                                        FigureIdentity{"b = a | 0xF0F0: OR r32, imm32", FigureKind::Throughput, 5},
                                        FigureIdentity{"c = a | b: OR r32, r32", FigureKind::Throughput, 5}})
        names.push_back(other.Quantity());
    console::SetLanguage(console::LanguageCalled("ru"));
    for (const std::string& name : names) EXPECT_STRNE(console::Tr(name.c_str()), name.c_str()) << name;
    console::SetLanguage(console::LanguageCalled("en"));
    for (const char* word : {"latency", "throughput", "rate", "per_clock", "counter_rate", "counter_period",
                             "core_clock", "core_clock_period"})
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), word), kinds.end()) << word;
}

TEST(CoreClockAnswer, TheSentenceCitesOneClockAndSaysWhereItComesFrom) {
    const Command* coreClock = CommandNamed("core-clock");
    auto block = [&](int cpu, double mhz, double spread) {
        console::Block b;
        b.command = coreClock;
        b.values = {mhz};
        b.spread = spread;
        b.cpu = cpu;
        return b;
    };
    auto clean = [](double mhz, double spread) { return Figure{mhz, spread, 0.5, 31, 31}; };
    const Figure disturbed{5000.0, 1.0, 0.1, 31, 3};
    struct Case {
        const char* what;
        std::vector<console::Block> blocks;
        std::vector<std::pair<int, Figure>> scopes;
        std::vector<int> cpus;
        bool complete;
        std::string english, russian;  // what the parentheses after "the core's clock" hold
    } cases[] = {
        {"core-clock ran", {block(0, 3276.3, 17.9)}, {{0, clean(3293.9, 4.0)}, {0, clean(3263.4, 3.0)}}, {0}, true,
         "not the core's clock (3276.3 MHz, spread 17.9 MHz, as core-clock read it above); ",
         "а не частота ядра (3276.3 МГц, разброс 17.9 МГц, по измерению core-clock выше); "},
        {"core-clock in three rounds",
         {block(0, 3300.0, 9.0), block(0, 3250.0, 7.5), block(0, 3200.0, 1.0)}, {{0, clean(3293.9, 4.0)}}, {0}, true,
         "not the core's clock (3250.0 MHz, spread 7.5 MHz, the median of core-clock's 3 readings above); ",
         "а не частота ядра (3250.0 МГц, разброс 7.5 МГц, медиана 3 измерений core-clock выше); "},
        // Of an even count the lower middle block, whose digits a block printed.
        {"core-clock in two rounds", {block(0, 3262.5, 6.5), block(0, 3241.0, 2.5)}, {{0, clean(3293.9, 4.0)}}, {0},
         true, "not the core's clock (3241.0 MHz, spread 2.5 MHz, the median of core-clock's 2 readings above); ",
         "а не частота ядра (3241.0 МГц, разброс 2.5 МГц, медиана 2 измерений core-clock выше); "},
        {"a core-clock reading that is no number", {block(0, kInf, 0.0)}, {{0, clean(3270.0, 4.5)}}, {0}, true,
         "not the core's clock (3270.0 MHz, spread 4.5 MHz, from the chains of ADDs around the careful figures); ",
         "а не частота ядра (3270.0 МГц, разброс 4.5 МГц, по цепочкам ADD вокруг точных значений); "},
        {"interrupted before core-clock",
         {},
         {{0, clean(3290.0, 4.0)}, {0, disturbed}, {0, clean(3250.0, 3.0)}, {0, clean(3272.0, 2.0)}},
         {0},
         false,
         "not the core's clock (3272.0 MHz, the median of 3 readings from 3250.0 to 3290.0 MHz by the chains of "
         "ADDs around the careful figures); ",
         "а не частота ядра (3272.0 МГц, медиана 3 показаний цепочек ADD вокруг точных значений, "
         "от 3250.0 до 3290.0 МГц); "},
        {"interrupted before any clean clock", {}, {{0, disturbed}}, {0}, false,
         "not the core's clock (no clean reading in this run); ",
         "а не частота ядра (в этом запуске без помех не измерена); "},
        {"two CPUs", {block(0, 3276.3, 17.9)}, {{0, clean(3293.9, 4.0)}, {2, clean(2100.0, 6.0)}}, {0, 2, 5}, true,
         "not the cores' clocks (CPU 0: 3276.3 MHz, spread 17.9 MHz, as core-clock read it above; CPU 2: 2100.0 "
         "MHz, spread 6.0 MHz, from the chains of ADDs around the careful figures; CPU 5: no clean reading in this "
         "run); ",
         "а не частоты ядер (Процессор 0: 3276.3 МГц, разброс 17.9 МГц, по измерению core-clock выше; Процессор 2: "
         "2100.0 МГц, разброс 6.0 МГц, по цепочкам ADD вокруг точных значений; Процессор 5: в этом запуске без "
         "помех не измерена); "},
    };
    const PreciseFigure latency{{"OR AL, BL", FigureKind::Latency}, &kOrByteLine, Reference::OneCoreClock, 0.2211, "ns",
                                0.9996, 0.07, 21, 21};
    const std::vector<console::PreciseRow> careful = {{CommandNamed("or-asm"), 0.25, latency, 0, 1, 21}};
    for (const Case& c : cases) {
        console::CoreClocks clocks;
        for (const console::Block& b : c.blocks) clocks.NoteBlock(b);
        for (const auto& scope : c.scopes) clocks.NoteScope(scope.first, scope.second);
        console::RunEnd end{careful, nullptr, {}};
        end.facts.precise = 21;
        end.facts.complete = c.complete;
        end.mainJob = true;
        end.counterMHz = 2596.0;
        for (int cpu : c.cpus) end.coreClocks.push_back(clocks.On(cpu));
        for (bool english : {true, false}) {
            console::SetLanguage(english ? console::LanguageCalled("en") : console::LanguageCalled("ru"));
            const std::string text = console::TextReporter(c.cpus.size() > 1, false, 1000)->End(end);
            const std::string sentence = text.substr(0, text.find('\n', 1) + 1);
            const std::string& clause = english ? c.english : c.russian;
            EXPECT_NE(sentence.find(english ? "(2596.0 MHz), " + clause : "(2596.0 МГц), " + clause),
                      std::string::npos)
                << c.what << "\n" << sentence;
            // The counter's rate, then the clocks the clause gives, and no other.
            for (const char* other : {"3293.9", "3263.4", "5000.0", "3300.0", "3200.0", "4300"})
                EXPECT_EQ(sentence.find(other), std::string::npos) << c.what << ": " << other << "\n" << sentence;
            EXPECT_EQ(sentence.back(), '\n');
            EXPECT_EQ(sentence[sentence.size() - 2], '.') << sentence;
        }
    }
    console::SetLanguage(console::LanguageCalled("en"));
}

// Under that sentence the main job's careful table leaves out the rows that
// restate a core's clock (they would be a second and third answer) and
// keeps the counter's rows beside the designed lines they check; a careful
// table without the sentence keeps them all, as JSON, CSV and Prometheus do.
TEST(CoreClockAnswer, TheMainJobsTableLeavesTheCoreClockRowsToTheSentence) {
    const Figure counter{2596.1, 0.01, 0.0004, 12, 12}, core{3263.4, 9.5, 0.29, 31, 31};
    PreciseClocks clocks{counter, core, 21};
    std::vector<PreciseFigure> figures;
    PreciseFrequency(clocks, figures);
    PreciseTakt(clocks, figures);
    std::vector<console::PreciseRow> careful;
    for (const PreciseFigure& f : figures)
        careful.push_back({CommandNamed(f.beside == &kTaktLine || f.unit == std::string("ns") ? "takt" : "frequency"),
                           2596.0, f, 0, 1, 21});
    for (const char* code : {"en", "ru"}) {
        console::SetLanguage(console::LanguageCalled(code));
        const std::string counterRate = std::string("frequency: ") + console::Tr("counter rate over the measured interval");
        const std::string counterPeriod = std::string("takt: ") + console::Tr("counter period over the measured interval");
        const std::string coreClock = std::string("frequency: ") + console::Tr("core clock") + " ";
        const std::string corePeriod = std::string("takt: ") + console::Tr("core clock period") + " ";
        for (bool mainJob : {true, false}) {
            console::RunEnd end{careful, nullptr, {}};
            end.facts.precise = 21;
            end.mainJob = mainJob;
            end.counterMHz = 2596.1;
            const std::string text = console::TextReporter(false, false, 200)->End(end);
            EXPECT_NE(text.find(counterRate), std::string::npos) << text;
            EXPECT_NE(text.find(counterPeriod), std::string::npos) << text;
            EXPECT_EQ(text.find(coreClock) != std::string::npos, !mainJob) << text;
            EXPECT_EQ(text.find(corePeriod) != std::string::npos, !mainJob) << text;
            EXPECT_EQ(text.find("3263.4") != std::string::npos, !mainJob) << text;
        }
    }
    console::SetLanguage(console::LanguageCalled("en"));
}

// What each format makes of a run, in the order the run hands it over: the
// opening, each block as it is taken, the end.
TEST(Reporters, EachFormatWritesWhatItsReaderExpectsWhenItExpectsIt) {
    console::SetLanguage(console::LanguageCalled("en"));
    console::MachineInfo info;
    info.cpu.vendor = "AuthenticAMD";
    const console::Block block = Takt(0.385);
    const PreciseFigure latency{{"OR AL, BL", FigureKind::Latency}, &kOrByteLine, Reference::OneCoreClock, 0.2211, "ns",
                                0.9996, 0.07, 21, 21};
    const std::vector<console::PreciseRow> careful = {{CommandNamed("or-asm"), 0.25, latency, 0, 1, 21}};
    const std::vector<console::PreciseRow> none;
    console::Summary summary;
    summary.Add(block);
    auto end = [&](const std::vector<console::PreciseRow>& rows, bool mainJob) {
        console::RunEnd e{rows, &summary, {}};
        e.facts.precise = 21;
        e.mainJob = mainJob;
        e.counterMHz = 2596.0;
        console::CoreClocks clocks;
        clocks.NoteScope(0, Figure{4300.0, 12.5, 0.29, 31, 31});
        e.coreClocks = {clocks.On(0)};
        return e;
    };

    // Text: --info before the blocks only where it was asked for; the main
    // job's sentence on the two clocks opens the careful table, and neither
    // is written without careful rows; the summary closes the run.
    auto text = [] { return console::TextReporter(false, false, 300); };
    EXPECT_EQ(text()->Opening(info, "null", false, true), "");
    EXPECT_NE(text()->Opening(info, "null", true, false).find("AuthenticAMD"), std::string::npos);
    const std::string main = text()->End(end(careful, true));
    EXPECT_EQ(main.find("Frequency reads the time-stamp counter's rate (2596.0 MHz), not the core's clock "
                        "(4300.0 MHz, spread 12.5 MHz, from the chains of ADDs around the careful figures)"),
              0u)
        << main;
    EXPECT_EQ(text()->End(end(careful, false)).find("Precise figures:"), 0u);
    EXPECT_EQ(text()->End(end(none, true)).find("value line"), 0u);  // the summary alone
    // After the blocks, the careful report and then the summary, each after
    // one empty line: the block's own, then one of the report's.
    {
        auto reporter = text();
        const std::string blocks = reporter->BlockTaken(block);
        ASSERT_EQ(blocks.substr(blocks.size() - 2), "\n\n") << blocks;
        const std::string after = reporter->End(end(careful, false));
        EXPECT_EQ(after.find("Precise figures:"), 0u) << after;
        EXPECT_NE(after.find("\n\nvalue line"), std::string::npos) << after;
        EXPECT_EQ(after.find("\n\n\n"), std::string::npos) << after;
    }

    // JSON: no records at all for a run that measures nothing.
    auto json = console::JsonReporter();
    EXPECT_EQ(json->Opening(info, "null", false, false), "");
    EXPECT_EQ(console::RecordType(json->Opening(info, "null", false, true)), "context");
    EXPECT_EQ(console::RecordType(json->End(end(careful, false))), "precise");

    // CSV: one header row, before whichever row comes first; no summary.
    auto csv = console::CsvReporter();
    EXPECT_EQ(csv->Opening(info, "null", true, true), "");
    const std::string rows = csv->End(end(careful, false));
    EXPECT_EQ(rows.find("type,round,cpu,"), 0u);
    EXPECT_EQ(csv->BlockTaken(block).find("block,"), 0u);
    // No summary: without careful rows, the run's clock answer alone, and
    // nothing where the run has no answer either.
    EXPECT_EQ(csv->End(end(none, false)).rfind("clock_answer,", 0), 0u);
    EXPECT_EQ(csv->End(console::RunEnd{none, &summary, {}}), "");

    // Prometheus: nothing until the end, then the whole exposition.
    auto prometheus = console::PrometheusReporter();
    EXPECT_EQ(prometheus->BlockTaken(block), "");
    const std::string exposition = prometheus->End(end(careful, false));
    EXPECT_NE(exposition.find("zentorik_reading_seconds{host=\"\",run=\"\",cpu=\"\",command=\"takt\""), std::string::npos) << exposition;
    EXPECT_NE(exposition.find("zentorik_precise_seconds{host=\"\",run=\"\",cpu=\"0\",command=\"or-asm\""), std::string::npos);
}

}  // namespace
