// zentorik: the measurement core behind a console. Runs the commands named on
// the command line through the command set, exactly as the window's menu
// would, and prints the results list to standard output.
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "../core/zentorik.h"
#include "args.h"
#include "cpus.h"
#include "info.h"
#include "progress.h"
#include "report.h"
#include "sink.h"

#ifndef ZENTORIK_VERSION
#define ZENTORIK_VERSION "0.0.0"
#endif

namespace {

// Set by Ctrl-C. A measurement holds raised priorities while it runs, so it is
// never cut short: the flag is only looked at between measurements.
volatile std::sig_atomic_t interrupted = 0;

void OnInterrupt(int) { interrupted = 1; }

void CatchInterrupt() {
    // Started with Ctrl-C ignored (nohup, a background job): leave it ignored.
    struct sigaction previous {};
    if (sigaction(SIGINT, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // a write under way goes on rather than fail
    sigaction(SIGINT, &action, nullptr);
}

// A reader that went away ends the program as it ends any Unix filter: by
// SIGPIPE, quietly, with the status the shell shows for it (141). The signal
// is ignored while the program runs, so that it comes here, between two
// measurements, and never in the middle of a line; here it is let through.
// Where the caller itself ignores SIGPIPE, a closed pipe is a write error
// like any other, as it is to `cat` and `yes`.
bool brokenPipeIgnored = false;

[[noreturn]] void EndByBrokenPipe() {
    std::signal(SIGPIPE, SIG_DFL);
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigprocmask(SIG_UNBLOCK, &pipe, nullptr);
    std::raise(SIGPIPE);
    _exit(128 + SIGPIPE);  // not reached
}

// Output that cannot be written is an error, never a silent success.
bool Flushed() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    if (errno == EPIPE && !brokenPipeIgnored) EndByBrokenPipe();
    std::fprintf(stderr, "zentorik: cannot write the results: %s\n", std::strerror(errno));
    return false;
}

bool Write(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return Flushed();
}

std::string BlockText(const console::Block& block) {
    std::string text;
    for (const std::string& line : block.lines) text += line + "\n";
    return text;
}

double Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Each CPU of the list runs the whole list of commands, --repeat times: the
// rounds of one CPU follow one another, and a round's CPU is pinned before it.
int Run(const console::Arguments& args, const std::vector<int>& cpus) {
    const std::vector<const Command*>& commands = args.commands;
    size_t bound = 0;
    for (const Command* command : commands)
        if (command) ++bound;
    const size_t rounds = args.repeat * cpus.size();
    const size_t total = bound * rounds;

    console::ProgressLine progress(total > 1 && isatty(STDERR_FILENO));
    console::TimeLeft timeLeft(commands);
    console::Summary summary(args.cpusGiven);
    size_t done = 0;
    PreciseClocks clocks{};
    std::vector<console::PreciseRow> precise;

    for (size_t round = 0; round < rounds && !interrupted; ++round) {
        const int cpu = cpus[round / args.repeat];
        if (round % args.repeat == 0) {
            if (!console::PinTo(cpu)) {
                progress.Clear();
                std::fprintf(stderr, "zentorik: cannot pin the run to CPU %d: %s\n", cpu,
                             std::strerror(errno));
                return 1;
            }
            // The careful figures' clocks, measured on the CPU they are for,
            // before its first command.
            if (args.precise) clocks = MeasurePreciseClocks(args.precise);
        }
        for (size_t position = 0; position < commands.size() && !interrupted; ++position) {
            const Command* command = commands[position];
            if (!command) continue;  // an identifier bound to nothing runs nothing
            progress.Show(console::ProgressText(done, total, command->name,
                                                timeLeft.Before(round, rounds, position),
                                                progress.Columns()));
            double start = Now();
            command->run();
            double seconds = Now() - start;
            console::Block block = console::TakeBlock(command);
            block.cpu = cpu;
            ++done;
            timeLeft.Record(position, seconds);
            progress.Clear();
            std::string label = args.cpusGiven ? "CPU " + std::to_string(cpu) + ":\n" : "";
            if (!Write(args.json ? console::BlockJson(block) + "\n" : label + BlockText(block)))
                return 1;
            if (args.summary) summary.Add(block);
            if (args.precise && command->precise) {
                // The core's clock drifts over a run: read it again beside
                // each measurement's figures.
                clocks.coreMHz = MeasureCoreClock();
                std::vector<PreciseFigure> figures;
                command->precise(clocks, figures);
                for (const PreciseFigure& f : figures) {
                    int line = command->LineIndex(f.beside);
                    double designed = line >= 0 && static_cast<size_t>(line) < block.values.size()
                                          ? block.values[static_cast<size_t>(line)]
                                          : NAN;
                    precise.push_back({command, designed, f, cpu});
                }
            }
        }
    }
    progress.Clear();

    if (args.precise && !precise.empty()) {
        std::string out;
        if (args.json)
            for (const console::PreciseRow& row : precise) out += console::PreciseJson(row) + "\n";
        else
            out = "\n" + console::PreciseText(precise, args.precise, clocks.coreMHz.value,
                                                   args.cpusGiven);
        if (!Write(out)) return 1;
    }
    if (args.summary && !Write(args.json ? summary.Json() + "\n" : summary.Text())) return 1;
    if (interrupted) {
        std::fprintf(stderr, "zentorik: interrupted after %zu of %zu measurements\n", done, total);
        return 130;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A closed pipe is seen as EPIPE at the next flush (see EndByBrokenPipe).
    brokenPipeIgnored = std::signal(SIGPIPE, SIG_IGN) == SIG_IGN;

    std::vector<std::string> words(argv + 1, argv + argc);
    console::Arguments args = console::ParseArguments(words);
    switch (args.action) {
        case console::Action::Error:
            std::fprintf(stderr, "%s\n%s\n", args.error.c_str(), console::UsageHint().c_str());
            return 2;
        case console::Action::Help:
            std::fputs(console::UsageText().c_str(), stdout);
            return Flushed() ? 0 : 1;
        case console::Action::Version:
            std::puts("zentorik " ZENTORIK_VERSION);
            return Flushed() ? 0 : 1;
        case console::Action::Info:
        case console::Action::Run:
            break;
    }
    // The CPUs to run on, checked before anything runs. Without a list, the
    // CPU this started on: a pair whose loops ran on two CPUs would mix two
    // counters.
    std::vector<int> cpus;
    if (args.cpusGiven) {
        std::string error;
        if (!console::ParseCpuList(args.cpus, console::AllowedCpus(), cpus, error)) {
            std::fprintf(stderr, "%s\n%s\n", error.c_str(), console::UsageHint().c_str());
            return 2;
        }
    } else {
        int start = console::CurrentCpu();
        if (start < 0) {
            std::fprintf(stderr, "zentorik: cannot tell which CPU this runs on: %s\n",
                         std::strerror(errno));
            return 1;
        }
        cpus.push_back(start);
    }
    if (args.action == console::Action::Info) {
        console::MachineInfo info = console::GatherInfo(cpus);
        return Write(args.json ? console::InfoJson(info) + "\n" : console::InfoText(info)) ? 0 : 1;
    }
    console::SetRawOutput(args.raw);
    CatchInterrupt();
    return Run(args, cpus);
}
