// The run stays on one CPU: the CPU it started on, or each CPU of --cpu in
// turn, as the kernel itself reports the process's affinity at its exit.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "run.h"

namespace {

std::vector<int> OwnCpus() {
    std::vector<int> cpus;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
    return cpus;
}

std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> found;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        if (text.compare(start, prefix.size(), prefix) == 0)
            found.push_back(text.substr(start, end - start));
    return found;
}

TEST(Pinning, WithoutAListTheRunStaysOnOneOfItsCpus) {
    std::vector<int> own = OwnCpus();
    RunResult r = RunZentorik({"takt"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The Windows console pins its thread, which /proc of the process
    // started (Wine's start.exe) does not show: there, what --info says.
    std::string allowed = r.cpusAllowedAtExit;
    if (WindowsConsole()) {
        RunResult info = RunZentorik({"--info"});
        const std::vector<std::string> lines = LinesStartingWith(info.out, "measurement CPU");
        ASSERT_EQ(lines.size(), 1u) << info.out;
        const size_t at = lines[0].find("thread affinity ");
        ASSERT_NE(at, std::string::npos) << lines[0];
        allowed = lines[0].substr(at + 16, lines[0].find(',', at) - at - 16);
    }
    bool one = false;
    for (int cpu : own) one = one || allowed == std::to_string(cpu);
    EXPECT_TRUE(one) << "allowed at exit: " << allowed;
    EXPECT_EQ(LinesStartingWith(r.out, "CPU ").size(), 0u) << "labels only with --cpu";
}

TEST(Pinning, EachListedCpuInTurnEveryBlockLabelled) {
    std::vector<int> own = OwnCpus();
    if (own.size() < 2) GTEST_SKIP() << "one CPU only";
    // The last two CPUs, the higher one first: the order given is the order run.
    const std::string high = std::to_string(own.back()), low = std::to_string(own[own.size() - 2]);
    RunResult r = RunZentorik({"--cpu", high + "," + low, "--repeat", "2", "--summary", "takt"});
    ASSERT_EQ(r.status, 0) << r.err;
    if (!WindowsConsole()) {
        EXPECT_EQ(r.cpusAllowedAtExit, low);
    }
    const std::string label = "CPU " + high + ":", other = "CPU " + low + ":";
    EXPECT_EQ(LinesStartingWith(r.out, "CPU "),
              (std::vector<std::string>{label, label, other, other}));
    EXPECT_EQ(LinesStartingWith(r.out, "**** ").size(), 4u);
    // The summary: a cpu column, and one row per CPU with that CPU's two readings.
    std::vector<std::string> summary;
    size_t table = r.out.find("cpu  value line");
    ASSERT_NE(table, std::string::npos) << r.out;
    std::istringstream rows(r.out.substr(table));
    std::string header, cpuCell, labelCell, countCell;
    std::getline(rows, header);
    while (rows >> cpuCell >> labelCell >> countCell) {
        summary.push_back(cpuCell + " " + labelCell + " " + countCell);
        rows.ignore(1000, '\n');
    }
    EXPECT_EQ(summary, (std::vector<std::string>{high + " takt 2", low + " takt 2"}));
}

TEST(Pinning, InfoReportsThePinAsTheKernelSeesIt) {
    std::vector<int> own = OwnCpus();
    const std::string cpu = std::to_string(own.back());
    RunResult r = RunZentorik({"--info", "--cpu", cpu});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(LinesStartingWith(r.out, "measurement CPU"),
              (std::vector<std::string>{"measurement CPU         CPU " + cpu +
                                        ", pinned (" + CpusAllowedName() + " " + cpu +
                                        ", running on " + cpu + ")"}));
    if (!WindowsConsole()) {
        EXPECT_EQ(r.cpusAllowedAtExit, cpu);
    }
}

// A process spinning on `cpu` for as long as it lives.
struct Spinner {
    pid_t pid;
    explicit Spinner(int cpu) : pid(fork()) {
        if (pid != 0) return;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        sched_setaffinity(0, sizeof one, &one);
        for (volatile unsigned long n = 0;; ++n) {
        }
    }
    ~Spinner() {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
};

// What a run is started under for the priority raise to be refused: root
// without CAP_SYS_NICE is an ordinary user to the scheduler; anyone else
// without RLIMIT_RTPRIO. The Windows console under Wine is refused anyway.
std::vector<std::string> RaiseRefused() {
    if (WindowsConsole()) return {};
    if (geteuid() == 0) return {"setpriv", "--inh-caps=-sys_nice", "--bounding-set=-sys_nice"};
    return {"prlimit", "--rtprio=0"};
}

// Another process busy on the run's CPU all the while, the priority raise
// refused, so that it can take the CPU in the middle of a timed loop: the
// run says so on standard error, once, naming the CPU, after its results
// (the summary included), so that a terminal showing both streams shows the
// results whole; the results stay as they are.
TEST(Pinning, OtherWorkOnTheCpuIsWarnedOfAfterTheResults) {
    const int cpu = OwnCpus().back();
    std::string probe;
    for (const std::string& word : RaiseRefused()) probe += word + " ";
    if (!probe.empty() && std::system((probe + "true 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "this machine does not let the test refuse the raise: " << probe;
    Spinner spinner(cpu);
    ASSERT_GE(spinner.pid, 0);
    const std::string warning = "zentorik: warning: CPU " + std::to_string(cpu) + " was busy with other work";
    for (bool oneStream : {false, true}) {
        SCOPED_TRACE(oneStream ? "standard error into standard output" : "two streams");
        RunOptions options;
        options.prefix = RaiseRefused();
        options.stderrWithStdout = oneStream;
        RunResult r = RunZentorik({"--cpu", std::to_string(cpu), "--summary", "takt", "takt"}, options);
        ASSERT_EQ(r.status, 0) << r.err;
        if (!oneStream) {
            const size_t at = r.context.find(warning);
            EXPECT_NE(at, std::string::npos) << r.context;
            EXPECT_EQ(r.context.find(warning, at + 1), std::string::npos) << "warned twice: " << r.context;
            EXPECT_EQ(r.out.find("warning"), std::string::npos);
            continue;
        }
        // The summary's row is the last line of the results; the warning,
        // on lines of its own, comes after it and ends the output.
        const size_t row = r.out.rfind(" takt ");
        const size_t at = r.out.rfind(warning);
        ASSERT_NE(row, std::string::npos) << r.out;
        ASSERT_NE(at, std::string::npos) << r.out;
        EXPECT_LT(row, at) << r.out;
        EXPECT_EQ(r.out[at - 1], '\n') << r.out;
        EXPECT_EQ(r.out.find("takt", at), std::string::npos) << r.out;
    }
}

// The same spinner with the raise granted: it ran only while the run slept
// (the measurement's 500 ms reference interval), as a timed loop at a
// real-time priority keeps the CPU from it, and spoilt nothing; no warning.
TEST(Pinning, OtherWorkInTheSleepsIsNotWarnedOfWhereTheRaiseIsGranted) {
    const int cpu = OwnCpus().back();
    Spinner spinner(cpu);
    ASSERT_GE(spinner.pid, 0);
    RunResult r = RunZentorik({"--lang", "en", "--cpu", std::to_string(cpu), "takt", "takt"});
    ASSERT_EQ(r.status, 0) << r.err;
    if (r.context.find("priority raise granted") == std::string::npos)
        GTEST_SKIP() << "the raise is not granted here: " << r.context;
    EXPECT_EQ(r.context.find("was busy with other work"), std::string::npos) << r.context;
}

}  // namespace
