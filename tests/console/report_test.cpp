// The JSON objects and the summary, on fixed blocks: the values a real
// machine never gives (infinities, not-a-number, odd texts) are tried here.
#include <gtest/gtest.h>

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
    PreciseFigure clean{"OR AL, BL latency", &kOrByteLine, Reference::OneCoreClock, 0.2211, "ns", 0.9996, 0.07, 21, 21};
    PreciseFigure withheld{"OR AL, BL throughput, 8 chains", &kOrByteLine, Reference::OrByteThroughputClocks, none,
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
    PreciseFigure latency{"OR AL, BL latency", &kOrByteLine, Reference::OneCoreClock, 0.2211, "ns", 0.9996, 0.07, 21, 21};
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
    console::SetLanguage(console::Language::English);
    for (const Case& c : cases) {
        std::vector<std::string> got = lines(console::PreciseText(rows(c.rounds), 21, true, 200));
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(std::vector<std::string>(got.begin() + 1, got.end()), c.table) << c.rounds.size();
    }
    console::SetLanguage(console::Language::Russian);
    const std::string russian = console::PreciseText(rows({1, 2}), 21, true, 200);
    console::SetLanguage(console::Language::English);
    EXPECT_EQ(lines(russian).at(1).rfind("круг  величина", 0), 0u) << russian;
}

// What each format makes of a run, in the order the run hands it over: the
// opening, each block as it is taken, the end.
TEST(Reporters, EachFormatWritesWhatItsReaderExpectsWhenItExpectsIt) {
    console::SetLanguage(console::Language::English);
    console::MachineInfo info;
    info.cpu.vendor = "AuthenticAMD";
    const console::Block block = Takt(0.385);
    const PreciseFigure latency{"OR AL, BL latency", &kOrByteLine, Reference::OneCoreClock, 0.2211, "ns",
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
        e.coreMHz = 4300.0;
        return e;
    };

    // Text: --info before the blocks only where it was asked for; the main
    // job's sentence on the two clocks opens the careful table, and neither
    // is written without careful rows; the summary closes the run.
    auto text = console::TextReporter(false, true, false, 300);
    EXPECT_EQ(text->Opening(info, "null", false, true), "");
    EXPECT_NE(text->Opening(info, "null", true, false).find("AuthenticAMD"), std::string::npos);
    const std::string main = text->End(end(careful, true));
    EXPECT_EQ(main.find("\nFrequency reads the time-stamp counter's rate (2596.0 MHz), not the core's clock "
                        "(4300.0 MHz, core-clock)"),
              0u)
        << main;
    EXPECT_EQ(text->End(end(careful, false)).find("\nPrecise figures:"), 0u);
    EXPECT_EQ(text->End(end(none, true)).find("value line"), 0u);  // the summary alone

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
    EXPECT_EQ(csv->End(end(none, false)), "");

    // Prometheus: nothing until the end, then the whole exposition.
    auto prometheus = console::PrometheusReporter();
    EXPECT_EQ(prometheus->BlockTaken(block), "");
    const std::string exposition = prometheus->End(end(careful, false));
    EXPECT_NE(exposition.find("zentorik_reading_seconds{cpu=\"\",command=\"takt\""), std::string::npos) << exposition;
    EXPECT_NE(exposition.find("zentorik_precise_seconds{cpu=\"0\",command=\"or-asm\""), std::string::npos);
}

}  // namespace
