// The console program end to end: what reaches standard output and error,
// and the exit status.
#include <gtest/gtest.h>
#include <sched.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "run.h"

namespace {

// Cuts the text at each newline and drops the newline: "a\n\n" gives "a" and "", and empty text
// gives no lines. Anything after the last newline is left out of the result and reported as a
// failure instead.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    // By now start is one past the last newline found, so it equals the size only when nothing
    // follows that newline.
    EXPECT_EQ(start, text.size()) << "output does not end with a newline";
    return lines;
}

TEST(Console, NamesAndIdentifiersRunInTheOrderGivenAsUtf8) {
    RunResult r = RunZentorik({"takt", "40003", "40001", "0"}, DesignedLanguage());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "zentorik: ни одна команда не имеет идентификаторов 40003, 0; они ничего не запускают\n");
    std::vector<std::string> lines = SplitLines(r.out);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "**** Определение длины такта процессора ****");
    EXPECT_EQ(lines[1].rfind("  Длина такта процессора равна ", 0), 0u);
    EXPECT_EQ(lines[1].substr(lines[1].size() - 4), " nS.");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "**** Определение частоты процессора ****");
    EXPECT_EQ(lines[4].rfind("  Частота процессора равна ", 0), 0u);
    EXPECT_EQ(lines[5], "");
}

TEST(Console, RawWritesTheWindows1251Bytes) {
    RunResult r = RunZentorik({"--raw", "frequency"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = SplitLines(r.out);
    ASSERT_EQ(lines.size(), 3u);
    // The expected bytes are written as hex escapes, so they do not depend on the encoding of this
    // source. A hex escape takes in every hex digit that follows it; here each one ends at a
    // backslash or a space.
    EXPECT_EQ(lines[0],
              "**** \xCE\xEF\xF0\xE5\xE4\xE5\xEB\xE5\xED\xE8\xE5 \xF7\xE0\xF1\xF2\xEE\xF2\xFB "
              "\xEF\xF0\xEE\xF6\xE5\xF1\xF1\xEE\xF0\xE0 ****");
}

// An identifier bound to nothing prints nothing, as on the window's menu;
// standard error says once, whatever the rounds, that no command has it: a
// typo such as 4001 for 40001 would otherwise pass for a run.
TEST(Console, UnboundIdentifiersPrintNothingAndAreNamedOnce) {
    const struct {
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        {{"4001"}, "zentorik: no command has the identifier 4001; it runs nothing\n"},
        {{"--repeat", "3", "40003", "40008", "101", "40003", "65535", "00"},
         "zentorik: no command has the identifiers 40003, 40008, 101, 65535, 0; they run nothing\n"},
    };
    for (const auto& c : cases) {
        RunResult r = RunZentorik(c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
}

// A command line to refuse, and the one argument in it that the message has to quote.
struct BadCase {
    std::vector<std::string> args;
    std::string named;
};

class BadArguments : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadArguments, ExitTwoWithTheFaultAndTheHintAndNothingMeasured) {
    RunResult r = RunZentorik(GetParam().args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // The leading newline ends the fault's own line, so once the hint is cut off, a fault of one
    // line contains no newline.
    const std::string hint = "\nTry 'zentorik --help'.\n";
    // Must be strictly longer: the subtractions below then cannot wrap, and some fault text is
    // left before the hint.
    ASSERT_GT(r.err.size(), hint.size());
    EXPECT_EQ(r.err.substr(r.err.size() - hint.size()), hint) << r.err;
    std::string fault = r.err.substr(0, r.err.size() - hint.size());
    EXPECT_EQ(fault.find('\n'), std::string::npos) << r.err;
    // The quotes are part of the search, so the case named 0 is not satisfied by a 0 inside a
    // longer number.
    EXPECT_NE(fault.find("'" + GetParam().named + "'"), std::string::npos) << r.err;
}

// Several cases pair the bad argument with a valid command, so empty output shows that nothing ran
// before the refusal. 1e3 and 2x start with digits, which a parser stopping at the first other
// character would accept.
INSTANTIATE_TEST_SUITE_P(Cases, BadArguments,
                         ::testing::Values(BadCase{{"frequency", "nope"}, "nope"},
                                           BadCase{{"--nope", "takt"}, "--nope"},
                                           BadCase{{"65536"}, "65536"},
                                           BadCase{{"-5"}, "-5"},
                                           BadCase{{"1e3"}, "1e3"},
                                           BadCase{{"--repeat", "0", "takt"}, "0"},
                                           BadCase{{"--repeat", "1000001", "takt"}, "1000001"},
                                           BadCase{{"--repeat", "2x", "takt"}, "2x"},
                                           BadCase{{"takt", "--repeat"}, "--repeat"},
                                           BadCase{{"--json", "--raw", "takt"}, "--raw"}));

TEST(Console, HelpListsTheNamesWithTheirMenuTexts) {
    RunResult r = RunZentorik({"--help"}, DesignedLanguage());
    ASSERT_EQ(r.status, 0);
    for (const char* text : {"or-asm", "Команда ассемблера", "or-compiled", "Команда Visual C",
                             "frequency", "Частота процессора", "takt", "Длина такта", "mips",
                             "flops", "--raw", "--version", "--repeat", "--json", "--summary"})
        EXPECT_NE(r.out.find(text), std::string::npos) << text;
}

TEST(Console, VersionPrintsOneLine) {
    RunResult r = RunZentorik({"--version"});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("zentorik ", 0), 0u);
    EXPECT_EQ(SplitLines(r.out).size(), 1u);
}

// Output that cannot be written: a full device is an error, one line and
// status 1; a reader that went away ends the program quietly by SIGPIPE
// (status 141, as `yes | head -1` shows), unless the caller ignores SIGPIPE,
// which makes it a write error like the others.
enum class Sink { Full, ClosedPipe, ClosedPipeSigpipeIgnored };

struct Unwritable {
    std::vector<std::string> args;
    // Selects where standard output goes and whether SIGPIPE is ignored; the test turns it into
    // RunOptions.
    Sink sink;
    std::string note = "";  // written to standard error before any result
};

const std::string kUnbound = "zentorik: no command has the identifier 40003; it runs nothing\n";

class UnwritableOutput : public ::testing::TestWithParam<Unwritable> {};

TEST_P(UnwritableOutput, FullDeviceFailsWithOneLineClosedPipeEndsQuietly) {
    RunOptions options;
    Sink sink = GetParam().sink;
    if (sink == Sink::Full) options.stdoutPath = "/dev/full";
    options.stdoutClosedPipe = sink != Sink::Full;
    options.sigpipeIgnored = sink == Sink::ClosedPipeSigpipeIgnored;
    if (options.sigpipeIgnored && WindowsConsole())
        GTEST_SKIP() << "Windows has no SIGPIPE to ignore: a closed pipe ends the program with 141";
    RunResult r = RunZentorik(GetParam().args, options);
    if (sink == Sink::ClosedPipe) {
        // Killed by SIGPIPE; Windows has no such signal, and ends with 141.
        EXPECT_EQ(r.exited, WindowsConsole());
        // 128 plus 13, the number of SIGPIPE: the status a shell gives for a program killed by
        // that signal.
        EXPECT_EQ(r.status, 141);
        EXPECT_EQ(r.err, GetParam().note);
        return;
    }
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1);
    // Fatal, because substr below throws if standard error is shorter than the note.
    ASSERT_EQ(r.err.rfind(GetParam().note, 0), 0u) << r.err;
    std::string fault = r.err.substr(GetParam().note.size());
    EXPECT_EQ(fault.rfind("zentorik: cannot write the results: ", 0), 0u) << r.err;
    // The first newline must also be the last character, which makes the fault exactly one line.
    // An empty fault would pass here, as both sides wrap to npos; the prefix check above catches
    // it.
    EXPECT_EQ(fault.find('\n'), fault.size() - 1) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableOutput,
    ::testing::Values(Unwritable{{"frequency"}, Sink::Full},
                      Unwritable{{"--json", "--repeat", "3", "takt"}, Sink::Full},
                      Unwritable{{"--summary", "40003"}, Sink::Full, kUnbound},  // the table alone
                      Unwritable{{"--help"}, Sink::Full},
                      Unwritable{{"--version"}, Sink::Full},
                      Unwritable{{"takt"}, Sink::ClosedPipe},
                      // JSON of nothing bound: the note, then the summary to a closed pipe
                      Unwritable{{"--json", "--summary", "40003"}, Sink::ClosedPipe,
                                 kUnbound + "zentorik: nothing ran: no command given is bound to a measurement\n"},
                      Unwritable{{"--json", "--summary", "40003"}, Sink::Full,
                                 kUnbound + "zentorik: nothing ran: no command given is bound to a measurement\n"},
                      Unwritable{{"--help"}, Sink::ClosedPipe},
                      Unwritable{{"takt"}, Sink::ClosedPipeSigpipeIgnored}));

// Started under a real-time policy, or without the right to one: while it
// measures, the thread runs at the highest SCHED_FIFO priority it may have
// (a reset-on-fork flag it came with kept), and it ends with exactly the
// policy, flag and priority it started with.
struct RealTime {
    // Also becomes the test's name through the lambda at the end, so labels must be unique and
    // hold only letters, digits and underscores.
    const char* label;
    std::vector<std::string> prefix;
    int raisedScheduler, raisedPriority;  // the highest priority seen while it ran
    int schedulerAtExit, priorityAtExit;
};

// GoogleTest finds this by argument-dependent lookup and prints the label where it would otherwise
// dump the struct's bytes.
void PrintTo(const RealTime& r, std::ostream* os) { *os << r.label; }

// Without CAP_SYS_NICE, root is an ordinary user to the scheduler.
#define UNPRIVILEGED "setpriv", "--inh-caps=-sys_nice", "--bounding-set=-sys_nice"

class RealTimePolicy : public ::testing::TestWithParam<RealTime> {};

TEST_P(RealTimePolicy, RaisedAsFarAsAllowedAndRestoredExactly) {
    const RealTime& c = GetParam();
    std::string probe;
    // The words reach the shell unquoted, as in "chrt -f 1 true 2>/dev/null", so none may contain
    // spaces or shell characters.
    for (const std::string& word : c.prefix) probe += word + " ";
    // Tries the prefix on a harmless command first: a missing tool or a refused policy then skips
    // the test and is not taken for a fault of the program.
    if (std::system((probe + "true 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "this machine does not let the test run: " << probe;
    RunOptions options;
    options.prefix = c.prefix;
    RunResult r = RunZentorik({"takt"}, options);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(SplitLines(r.out).size(), 3u);
    EXPECT_EQ(r.raisedScheduler, c.raisedScheduler);
    EXPECT_EQ(r.raisedPriority, c.raisedPriority);
    EXPECT_EQ(r.schedulerAtExit, c.schedulerAtExit);
    EXPECT_EQ(r.priorityAtExit, c.priorityAtExit);
}

// Linux reports the flag ORed into the policy number, so one comparison checks both.
constexpr int kFifoResetOnFork = SCHED_FIFO | SCHED_RESET_ON_FORK;

// Order within a prefix matters: chrt sets its policy before setpriv drops the capability that
// allows it. With that right the raise reaches 99; without it, the rtprio limit of 5 or the
// starting priority of 1 is the ceiling. Round robin at 7 goes to FIFO at 99 and must come back as
// round robin at 7.
INSTANTIATE_TEST_SUITE_P(
    Cases, RealTimePolicy,
    ::testing::Values(
        RealTime{"reset_on_fork", {"chrt", "-R", "-f", "1"}, kFifoResetOnFork, 99,
                 kFifoResetOnFork, 1},
        RealTime{"fifo", {"chrt", "-f", "1"}, SCHED_FIFO, 99, SCHED_FIFO, 1},
        RealTime{"round_robin", {"chrt", "-r", "7"}, SCHED_FIFO, 99, SCHED_RR, 7},
        RealTime{"rtprio_limit", {"prlimit", "--rtprio=5", UNPRIVILEGED}, SCHED_FIFO, 5,
                 SCHED_OTHER, 0},
        RealTime{"no_rtprio", {"prlimit", "--rtprio=0", UNPRIVILEGED}, SCHED_OTHER, 0,
                 SCHED_OTHER, 0},
        RealTime{"reset_on_fork_unprivileged", {"chrt", "-R", "-f", "1", UNPRIVILEGED},
                 kFifoResetOnFork, 1, kFifoResetOnFork, 1}),
    [](const ::testing::TestParamInfo<RealTime>& info) { return std::string(info.param.label); });

}  // namespace
