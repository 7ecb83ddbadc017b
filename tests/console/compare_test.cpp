// zentorik compare: its statistics against published tables and reference
// computations, its reading of records (good, broken and hostile files), and
// the command as a user runs it: what it prints, in each format, and the
// exit status a script reads.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "compare/json_read.h"
#include "compare/records.h"
#include "compare/significance.h"
#include "i18n/language.h"
#include "run.h"

namespace {

using console::MannWhitney;

// --- The test itself ------------------------------------------------------

struct RankCase {
    const char* what;
    std::vector<double> first, second;
    double u, p;
    bool exact;
    double tolerance;
};
void PrintTo(const RankCase& c, std::ostream* os) { *os << c.what; }

class MannWhitneyCases : public ::testing::TestWithParam<RankCase> {};

TEST_P(MannWhitneyCases, GiveTheReferenceUAndP) {
    const RankCase& c = GetParam();
    const console::RankTest test = MannWhitney(c.first, c.second);
    EXPECT_DOUBLE_EQ(test.u, c.u);
    EXPECT_NEAR(test.p, c.p, c.tolerance);
    EXPECT_EQ(test.exact, c.exact);
}

std::vector<double> Range(int from, int count, double step = 1, double offset = 0) {
    std::vector<double> values;
    for (int i = 0; i < count; ++i) values.push_back(from + i * step + offset);
    return values;
}

// Thirty readings a side with many ties: a side of 0..6 repeated, and the
// same with every third reading one higher.
std::vector<double> Repeating(bool raised) {
    std::vector<double> values;
    for (int i = 0; i < 30; ++i) values.push_back(i % 7 + (raised && i % 3 == 0 ? 1 : 0));
    return values;
}

// The references: the smallest tail of 5 against 5 (1 arrangement of 252 a
// tail), and exact p-values enumerated over every arrangement of the ranks
// (462 and 1716 of them) by a separate program; past 25 a side, the normal
// approximation with the ties' correction and 1/2 for continuity as R's
// wilcox.test(exact = FALSE, correct = TRUE) computes it.
INSTANTIATE_TEST_SUITE_P(
    References, MannWhitneyCases,
    ::testing::Values(
        RankCase{"five below five", {1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, 0, 2.0 / 252, true, 1e-12},
        RankCase{"five above five", {6, 7, 8, 9, 10}, {1, 2, 3, 4, 5}, 25, 2.0 / 252, true, 1e-12},
        RankCase{"interleaved", {1, 3, 5, 7, 9}, {2, 4, 6, 8, 10}, 10, 0.690476190476, true, 1e-9},
        RankCase{"ties across the sides", {1, 2, 2, 3, 3}, {3, 4, 4, 5, 6, 6}, 1, 0.012987012987, true, 1e-9},
        RankCase{"six against seven", {1.5, 2.5, 3.5, 4.5, 5.5, 6.5}, {2, 4, 6, 8, 10, 12, 14}, 9,
                 0.101398601399, true, 1e-9},
        RankCase{"every reading the same", {3, 3, 3, 3, 3}, {3, 3, 3, 3, 3, 3}, 15, 1, false, 0},
        RankCase{"thirty a side, many ties", Repeating(false), Repeating(true), 411.5, 0.570447261187, false,
                 1e-9}));

// Published critical values of U, two-sided at 0.05, for n against n: a U
// at the value is significant, one past it is not.
TEST(MannWhitney, MeetsThePublishedCriticalValues) {
    const struct {
        int n;
        double critical;
    } table[] = {{5, 2}, {6, 5}, {7, 8}, {8, 13}, {10, 23}, {20, 127}};
    for (const auto& row : table) {
        for (double u : {row.critical, row.critical + 1}) {
            // The second side 0..n-1; each reading of the first sits above
            // as many of them as U still needs, so the pairs it wins add to U.
            std::vector<double> first, second = Range(0, row.n);
            double left = u;
            for (int i = 0; i < row.n; ++i) {
                const double above = std::min<double>(row.n, left);
                first.push_back(above - 0.5 + 0.01 * i);  // none tied: the tables assume no ties
                left -= above;
            }
            const console::RankTest test = MannWhitney(first, second);
            ASSERT_DOUBLE_EQ(test.u, u) << row.n;
            if (u == row.critical) EXPECT_LE(test.p, 0.05) << row.n << " a side, U " << u;
            else EXPECT_GT(test.p, 0.05) << row.n << " a side, U " << u;
        }
    }
}

// Past the exact count the approximation stands in for it: 30 a side, the
// second shifted by 7.5, whose exact p (counted by a separate program over
// C(60, 30) arrangements) is 0.0031935.
TEST(MannWhitney, TheNormalApproximationIsCloseToTheExactCountPastIt) {
    const console::RankTest test = MannWhitney(Range(0, 30), Range(0, 30, 1, 7.5));
    EXPECT_FALSE(test.exact);
    EXPECT_DOUBLE_EQ(test.u, 253);
    EXPECT_NEAR(test.p, 0.0031935408, 0.001);
}

// --- JSON read back -------------------------------------------------------

TEST(JsonRead, ReadsWhatTheRecordsHold) {
    console::JsonValue v;
    std::string error;
    ASSERT_TRUE(console::ParseJson(
        R"( {"a":[1,-2.5e3,true,false,null],"s":"q\"\\\/\n\u00e9\ud83d\ude00","a":{"b":0}} )", v, error))
        << error;
    ASSERT_NE(v.Member("s"), nullptr);
    EXPECT_EQ(v.Member("s")->string, "q\"\\/\n\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(v.Member("a")->kind, console::JsonValue::Kind::Object);  // the last of a key given twice
    EXPECT_EQ(v.Member("missing"), nullptr);
    // UTF-8 as it stands, from two to four bytes, and a number too small for a
    // double read as 0.
    ASSERT_TRUE(console::ParseJson("[\"\xD0\x9F \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF\", 1e-999]", v, error))
        << error;
    EXPECT_EQ(v.array.at(0).string, "\xD0\x9F \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF");
    EXPECT_EQ(v.array.at(1).number, 0.0);
}

TEST(JsonRead, RefusesWhatIsNotOneValue) {
    for (const char* text : {"", "{", "{\"a\":1,}", "[1 2]", "{\"a\" 1}", "01", "1.", "-", "+1", "tru", "\"a",
                             "\"\x01\"", "\"\\x\"", "\"\\u12G4\"", "{} {}", "nan", "[1]]",
                             // Bytes that are no UTF-8: a stray continuation byte and
                             // bytes no sequence has, an overlong form, an encoded
                             // surrogate, past U+10FFFF, a sequence cut short.
                             "\"\xff\xfe\"", "\"\x80\"", "\"\xC0\xAF\"", "\"\xE0\x80\xAF\"", "\"\xED\xA0\x80\"",
                             "\"\xF4\x90\x80\x80\"", "\"\xD0\"", "\"\xE2\x82\"",
                             // Numbers past a double's range, either way.
                             "1e999", "-1e999", "[0, 2e308]"}) {
        console::JsonValue v;
        std::string error;
        EXPECT_FALSE(console::ParseJson(text, v, error)) << text;
        EXPECT_NE(error.find("at character"), std::string::npos) << text << ": " << error;
    }
    // Nesting past any record's is refused, not followed down the stack.
    console::JsonValue v;
    std::string error;
    EXPECT_FALSE(console::ParseJson(std::string(100000, '['), v, error));
    EXPECT_NE(error.find("nesting too deep"), std::string::npos) << error;
}

// --- Files of records -----------------------------------------------------

std::string Context(int cpu, int repeat, const std::string& commands = "[\"mips\"]",
                    const std::string& extra = "") {
    return "{\"type\":\"context\",\"schema\":1,\"round\":null,\"cpu\":null,\"version\":\"1.0.0\",\"run\":{\"commands\":" +
           commands + ",\"repeat\":" + std::to_string(repeat) + ",\"cpus\":[" + std::to_string(cpu) +
           "],\"precise\":null,\"summary\":false},\"vendor\":\"AuthenticAMD\",\"brand\":\"AMD EPYC\",\"signature\":"
           "10489617,\"kernel_calibration_mhz\":2445.406,\"priority_raise\":{\"granted\":true},\"os\":\"Linux\","
           "\"kernel_release\":\"6.1.0\",\"host\":\"alpha\",\"bits\":64" +
           extra + "}\n";
}

std::string MipsBlock(int round, int cpu, double mips) {
    char value[32];
    std::snprintf(value, sizeof value, "%.17g", mips);
    return "{\"type\":\"block\",\"round\":" + std::to_string(round) + ",\"cpu\":" + std::to_string(cpu) +
           ",\"id\":40011,\"name\":\"mips\",\"title\":\"t\",\"lines\":[],\"values\":[" + value +
           "],\"readings\":[{\"line\":1,\"label\":\"mips\",\"value\":" + value +
           ",\"unit\":\"MIPS\",\"clamped\":false}]}\n";
}

std::string Latency(int round, int cpu, double ns, double clocks) {
    return "{\"type\":\"precise\",\"round\":" + std::to_string(round) + ",\"cpu\":" + std::to_string(cpu) +
           ",\"id\":40009,\"name\":\"or-asm\",\"quantity\":\"OR AL, BL latency\",\"k\":21,\"line\":1,"
           "\"label\":\"or-asm 1: OR AL, BL\",\"designed\":0.02,\"designed_unit\":\"ns\",\"precise\":" +
           std::to_string(ns) + ",\"unit\":\"ns\",\"core_clocks\":" + std::to_string(clocks) +
           ",\"spread_percent\":0.5,\"clean\":true}\n";
}

// A run of mips and or-asm's careful latency: a round per reading.
std::string MipsRun(int cpu, const std::vector<double>& mips, const std::string& extra = "") {
    std::string text = Context(cpu, static_cast<int>(mips.size()), "[\"mips\"]", extra);
    for (size_t i = 0; i < mips.size(); ++i) text += MipsBlock(static_cast<int>(i + 1), cpu, mips[i]);
    for (size_t i = 0; i < mips.size(); ++i) text += Latency(static_cast<int>(i + 1), cpu, 0.34, 1.0 + 0.001 * i);
    return text;
}

// The record that closes a run, as the program writes it since it writes one.
std::string End(bool complete) {
    return std::string("{\"type\":\"end\",\"round\":null,\"cpu\":null,\"complete\":") +
           (complete ? "true" : "false") + ",\"ended_at\":1798192338.46,\"seconds\":0.51}\n";
}

struct BadFile {
    const char* what;
    std::string text;
    const char* says;  // what the one line says, after "NAME:"
};
void PrintTo(const BadFile& b, std::ostream* os) { *os << b.what; }

class BadRecords : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadRecords, AreRefusedWithTheLineAndWhy) {
    console::RecordedRuns runs;
    std::string error;
    EXPECT_FALSE(console::ReadRecordedRuns("before.jsonl", GetParam().text, runs, error));
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(error.rfind("before.jsonl:", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadRecords,
    ::testing::Values(
        BadFile{"empty", "", ": holds no records"},
        BadFile{"blank lines only", "\n \r\n\n", ": holds no records"},
        BadFile{"not JSON", "zentorik 1.0.0\n", ":1: not a JSON record: not a JSON value at character 1"},
        BadFile{"text output", "**** Определение MIPS процессора ****\n", ":1: not a JSON record"},
        BadFile{"a broken line", Context(0, 1) + "{\"type\":\"block\",\n", ":2: not a JSON record"},
        BadFile{"a record of unknown type", Context(0, 1) + "{\"type\":\"sample\"}\n" + MipsBlock(1, 0, 1),
                ":2: a record of unknown type 'sample'"},
        BadFile{"a record with no type", "[1,2]\n", ":1: a record with no type"},
        BadFile{"blocks before the context", MipsBlock(1, 0, 1), ":1: a 'block' record before any context"},
        BadFile{"a later schema", "{\"type\":\"context\",\"schema\":2}\n", ":1: records of schema 2"},
        BadFile{"an interrupted run", Context(0, 3) + MipsBlock(1, 0, 1),
                ": the run was interrupted: 1 of its 3 blocks were written"},
        BadFile{"an interrupted run before another",
                Context(0, 2) + MipsBlock(1, 0, 1) + Context(0, 1) + MipsBlock(1, 0, 1),
                ": the run was interrupted: 1 of its 2 blocks"},
        // Every block written, but a signal came before the careful figures:
        // only the end record tells.
        BadFile{"a run its end record says was interrupted", MipsRun(0, {100, 101}) + End(false),
                ": the run was interrupted: its end record says not everything asked for was measured"},
        BadFile{"an interrupted run with its end record", Context(0, 3) + MipsBlock(1, 0, 1) + End(false),
                ": the run was interrupted: 1 of its 3 blocks were written"},
        BadFile{"an end record that does not say", MipsRun(0, {100}) + "{\"type\":\"end\",\"complete\":1}\n",
                ":4: an end record that does not say whether the run completed"},
        BadFile{"an end record before any context", End(true), ":1: a 'end' record before any context"},
        BadFile{"--info alone", "{\"type\":\"context\",\"schema\":1,\"run\":null}\n", ": holds no measurements"},
        // Numbers past any integer's range, which a cast would make undefined.
        BadFile{"a repeat count of 1e300",
                "{\"type\":\"context\",\"schema\":1,\"run\":{\"commands\":[\"mips\"],\"repeat\":1e300,\"cpus\":[0]}}\n",
                ":1: a context record whose run is incomplete"},
        BadFile{"a value line of 1e300",
                Context(0, 1) + "{\"type\":\"block\",\"cpu\":1e300,\"name\":\"mips\",\"readings\":[{\"line\":1e300,"
                                "\"label\":\"mips\",\"value\":1,\"unit\":\"MIPS\"}]}\n",
                ":2: a block's reading without its line, label, unit or value"},
        BadFile{"a block without readings", Context(0, 1) + "{\"type\":\"block\",\"name\":\"mips\"}\n",
                ":2: a block record without its name or readings"}));

// The summary and the run's clock answer restate readings the blocks and
// careful figures already give: read past, not counted twice.
TEST(CompareRecords, ReadsAWholeRunPoolingRoundsAndSkippingTheSummaryAndTheClockAnswer) {
    const std::string text = "\xEF\xBB\xBF" + MipsRun(3, {100, 101, 102}) +
                             "{\"type\":\"clock_answer\",\"round\":null,\"cpu\":null,\"unit\":\"MHz\","
                             "\"counter_rate\":2596.1,\"cpus\":[{\"cpu\":3,\"source\":\"careful\","
                             "\"core_clock\":4301.5,\"spread\":null,\"readings\":3,\"lowest\":4290.25,"
                             "\"highest\":4310}]}\n" +
                             "{\"type\":\"summary\",\"round\":null,\"cpu\":null,\"summary\":[]}\r\n";
    console::RecordedRuns runs;
    std::string error;
    ASSERT_TRUE(console::ReadRecordedRuns("f", text, runs, error)) << error;
    // mips, the latency in ns and again in core clocks.
    ASSERT_EQ(runs.figures.size(), 3u);
    EXPECT_EQ(runs.figures[0].readings, (std::vector<double>{100, 101, 102}));
    EXPECT_EQ(runs.figures[1].unit, "ns");
    EXPECT_EQ(runs.figures[2].unit, "core clocks");
    EXPECT_EQ(runs.figures[2].source, console::Figure::Source::CarefulClocks);
}

// Files of the versions that write no end record read as before, beside
// files that close each run with one; either way two runs in one file pool.
TEST(CompareRecords, ReadRunsWithAndWithoutTheirEndRecord) {
    const std::string run = MipsRun(0, {100, 101});
    for (const std::string& text : {run + run, run + End(true) + run + End(true), run + run + End(true)}) {
        console::RecordedRuns runs;
        std::string error;
        ASSERT_TRUE(console::ReadRecordedRuns("f", text, runs, error)) << error << "\n" << text;
        EXPECT_EQ(runs.contexts.size(), 2u);
        ASSERT_EQ(runs.figures.size(), 3u);
        EXPECT_EQ(runs.figures[0].readings, (std::vector<double>{100, 101, 100, 101}));
    }
}

// --- The command ----------------------------------------------------------

class CompareCommand : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/zentorik-compare-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
    }
    void TearDown() override {
        for (const std::string& path : written_) std::remove(path.c_str());
        rmdir(dir_.c_str());
    }
    std::string File(const std::string& name, const std::string& text) {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        written_.push_back(path);
        return path;
    }
    RunResult Compare(std::vector<std::string> args) {
        args.insert(args.begin(), "compare");
        RunOptions options;
        options.environment.push_back("LC_ALL=en_US.UTF-8");
        return RunZentorik(args, options);
    }
    // The text's prose with its lines joined, wherever they were wrapped.
    static std::string Flat(std::string text) {
        std::replace(text.begin(), text.end(), '\n', ' ');
        return text;
    }

    std::string dir_;
    std::vector<std::string> written_;
};

const std::vector<double> kQuiet = {3000, 3010, 2990, 3005, 2995, 3002};
const std::vector<double> kLoaded = {1500, 1490, 1510, 1505, 1495, 1502};

TEST_F(CompareCommand, AChangeBeyondTheNoiseExitsOne) {
    const RunResult r = Compare({File("a.jsonl", MipsRun(2, kQuiet)), File("b.jsonl", MipsRun(9, kLoaded))});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, "");
    // The CPUs differ, one a side: paired, and said so.
    EXPECT_NE(r.out.find("differ in CPU: 2 against 9."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("-50.0 %  0.0022  changed\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("or-asm: OR AL, BL latency"), std::string::npos) << r.out;
    EXPECT_NE(Flat(r.out).find("Verdict: changed: 1 of 3 figures tested changed beyond the noise."), std::string::npos)
        << r.out;
}

TEST_F(CompareCommand, NoChangeExitsZeroAndFewRoundsAreAGuess) {
    const std::string quiet = File("a.jsonl", MipsRun(2, kQuiet));
    RunResult r = Compare({quiet, quiet});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(Flat(r.out).find("runs agree in processor, counter rate, priority raise, program, system and host."),
              std::string::npos)
        << r.out;
    EXPECT_NE(Flat(r.out).find("Verdict: no change: none of 3 figures tested"), std::string::npos) << r.out;
    // Two rounds a side: no test, and a change past the MADs is a guess that
    // leaves the status alone.
    r = Compare({File("c.jsonl", MipsRun(2, {3000, 3001})), File("d.jsonl", MipsRun(2, {1500, 1501}))});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("changed (a guess)"), std::string::npos) << r.out;
    EXPECT_NE(Flat(r.out).find("Verdict: nothing tested: a test needs 5 readings a side or more (--repeat 5). By "
                         "their MADs alone, 1 untested figures look changed."),
              std::string::npos)
        << r.out;
}

TEST_F(CompareCommand, ThresholdAndAlphaDecideWhatCounts) {
    std::vector<double> slightly;
    for (double v : kQuiet) slightly.push_back(v * 1.005);  // 0.5 % higher, every round
    const std::string a = File("a.jsonl", MipsRun(2, kQuiet)), b = File("b.jsonl", MipsRun(2, slightly));
    EXPECT_EQ(Compare({a, b}).status, 0);  // sure, but under 1 %
    EXPECT_EQ(Compare({"--threshold", "0", a, b}).status, 1);
    EXPECT_EQ(Compare({"--threshold=0", "--alpha=0.001", a, b}).status, 0);  // 6 a side cannot reach 0.001
}

TEST_F(CompareCommand, EveryFormatSaysTheSame) {
    const std::string a = File("a.jsonl", MipsRun(2, kQuiet)), b = File("b.jsonl", MipsRun(2, kLoaded));
    // JSON Lines: the comparison, a row a figure, the verdict.
    RunResult r = Compare({"--json", a, b});
    EXPECT_EQ(r.status, 1) << r.err;
    std::vector<console::JsonValue> records;
    size_t start = 0;
    for (size_t end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1) {
        console::JsonValue record;
        std::string error;
        ASSERT_TRUE(console::ParseJson(r.out.substr(start, end - start), record, error)) << error;
        records.push_back(record);
    }
    ASSERT_EQ(records.size(), 5u) << r.out;
    EXPECT_EQ(records[0].Member("type")->string, "comparison");
    EXPECT_EQ(records[1].Member("type")->string, "comparison_row");
    EXPECT_EQ(records[1].Member("name")->string, "mips");
    EXPECT_TRUE(records[1].Member("changed")->boolean);
    EXPECT_NEAR(records[1].Member("change_percent")->number, -50.0, 0.1);
    EXPECT_EQ(records[1].Member("method")->string, "exact");
    EXPECT_EQ(records[4].Member("type")->string, "comparison_verdict");
    EXPECT_EQ(records[4].Member("status")->number, 1);
    // CSV: a header and a row a figure.
    r = Compare({"--format=csv", a, b});
    EXPECT_EQ(r.out.rfind("cpu_before,cpu_after,source,name,line,quantity,label,unit,", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\r\n2,2,block,mips,1,,mips,MIPS,6,3001,"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(",precise,or-asm,1,\"OR AL, BL latency\","), std::string::npos) << r.out;
    // Markdown: a table whose cells cannot break it.
    r = Compare({"--format", "markdown", a, b});
    EXPECT_NE(r.out.find("| figure | unit | before | after | change | p | verdict |\n|---|"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("| mips | MIPS | 3001.0 ± 5.0 (6) | 1501.0 ± 5.0 (6) | -50.0 % | 0.0022 | changed |"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("**Verdict: changed:"), std::string::npos) << r.out;
    // Russian, as the rest of the program speaks it.
    r = Compare({"--lang", "ru", a, b});
    EXPECT_NE(Flat(r.out).find("Итог: изменилось: 1 из 3 проверенных величин"), std::string::npos) << r.out;
}

TEST_F(CompareCommand, AMarkdownCellKeepsItsBar) {
    std::string text = Context(0, 1, "[\"or-compiled\"]");
    text += "{\"type\":\"block\",\"round\":1,\"cpu\":0,\"id\":40010,\"name\":\"or-compiled\",\"title\":\"t\","
            "\"lines\":[],\"values\":[0.1],\"readings\":[{\"line\":1,\"label\":\"or-compiled 1: x = 0xF0F0 | "
            "0x0A0A\",\"value\":0.1,\"unit\":\"ns\",\"clamped\":false}]}\n";
    const std::string a = File("a.jsonl", text);
    const RunResult r = Compare({"--format=markdown", a, a});
    EXPECT_NE(r.out.find("| or-compiled 1: x = 0xF0F0 \\| 0x0A0A | ns |"), std::string::npos) << r.out;
}

TEST_F(CompareCommand, BadInputIsOneLineAndExitTwo) {
    const std::string good = File("good.jsonl", MipsRun(2, kQuiet));
    const std::string other = File("other.jsonl", Context(0, 1, "[\"frequency\"]") +
                                                      "{\"type\":\"block\",\"round\":1,\"cpu\":0,\"id\":40001,"
                                                      "\"name\":\"frequency\",\"title\":\"t\",\"lines\":[],\"values\":"
                                                      "[2445],\"readings\":[{\"line\":1,\"label\":\"frequency\","
                                                      "\"value\":2445,\"unit\":\"MHz\",\"clamped\":false}]}\n");
    const std::string broken = File("broken.jsonl", Context(0, 2) + MipsBlock(1, 0, 1) + "{\"type\":\"blo");
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{good}, "zentorik: compare needs two files, BEFORE and AFTER; 1 given"},
        {{good, good, good}, "zentorik: compare needs two files, BEFORE and AFTER; 3 given"},
        {{"--alpha", "1.5", good, good}, "needs a level between 0 and 1, such as 0.05, not '1.5'"},
        {{"--alpha", "-0.1", good, good}, "not '-0.1'"},
        {{"--threshold=abc", good, good}, "option '--threshold' needs a percentage"},
        {{"--format=prometheus", good, good}, "unknown format 'prometheus'; a comparison is written as text, json"},
        {{"--frobnicate", good, good}, "unknown option '--frobnicate'"},
        {{good, dir_ + "/missing.jsonl"}, "cannot read '" + dir_ + "/missing.jsonl': No such file or directory"},
        {{good, broken}, "broken.jsonl:3: not a JSON record: an unterminated string at character 13"},
        {{good, other}, "have no figure in common"},
        {{good, dir_}, "cannot read '" + dir_ + "'"},
    };
    for (const auto& c : cases) {
        const RunResult r = Compare(c.args);
        EXPECT_EQ(r.status, 2) << c.says << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.says << " in " << r.err;
        // The fault on one line; a wrong command line adds the hint (in the
        // name the program goes by on Windows too: RunZentorik reads one).
        const size_t end = r.err.find('\n');
        const std::string rest = r.err.substr(end + 1);
        EXPECT_TRUE(rest.empty() || rest == "Try 'zentorik compare --help'.\n") << r.err;
    }
}

TEST_F(CompareCommand, HelpNamesEveryOption) {
    const RunResult r = Compare({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* option : {"--alpha A", "--threshold PCT", "--format F", "--json", "--lang LANG", "--help"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    EXPECT_EQ(r.out.rfind("Usage: zentorik compare [OPTIONS] BEFORE AFTER\n", 0), 0u) << r.out;
}

}  // namespace
