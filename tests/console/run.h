// Runs the console program as a user would and collects what it wrote.
#pragma once

#include <csignal>
#include <string>
#include <vector>

struct RunOptions {
    std::string stdoutPath;        // when not empty, standard output goes to that file
    bool stdoutClosedPipe = false;  // standard output: a pipe nobody reads
    // SIGPIPE as the program finds it: the default, as from a shell, unless
    // the caller ignores it.
    bool sigpipeIgnored = false;
    bool stderrTerminal = false;    // standard error: a pseudo-terminal (read into `err`)
    // Standard error into standard output's pipe, as a terminal shows both:
    // `out` holds the two in the order they were written.
    bool stderrWithStdout = false;
    // When above 0: `interruptSignal` (Ctrl-C's SIGINT unless set) is sent
    // once standard output holds this many lines, `interruptDelayMs` later.
    int interruptAfterLines = 0;
    int interruptDelayMs = 0;
    int interruptSignal = SIGINT;
    std::vector<int> ignoredSignals;  // ignored when the program starts, as a caller may leave them
    // Programs the binary is run under, as a shell would: {"chrt", "-f", "1"}.
    std::vector<std::string> prefix;
    std::vector<std::string> environment;  // NAME=value, added to this process's
};

struct RunResult {
    int status = -1;      // exit status, or 128 + signal
    bool exited = false;  // ended by exit, not killed by a signal
    std::string out, err;
    // Taken out of `err`: what a run writes there about its conditions (the
    // context line; the warnings of a refused raise and of a shared CPU).
    std::string context;
    // The scheduling the process ended with, read from /proc before it was
    // reaped: its nice value and policy (SCHED_OTHER, SCHED_FIFO, ...).
    int niceAtExit = 0, policyAtExit = -1;
    // The same as sched_getscheduler gives it (SCHED_RESET_ON_FORK included),
    // with the priority.
    int schedulerAtExit = -1, priorityAtExit = -1;
    // Sampled every few milliseconds while it ran: the highest real-time
    // priority seen, and the policy it had then (-1: never read).
    int raisedScheduler = -1, raisedPriority = -1;
    // Cpus_allowed_list of /proc/<pid>/status, read at the same moment.
    std::string cpusAllowedAtExit;
};

// The environment of a run that reads the designed Russian lines: a locale
// that names no language, so the program speaks its own.
inline RunOptions DesignedLanguage() {
    RunOptions options;
    options.environment.push_back("LANG=C");
    return options;
}

// The program these tests run: this build's console, or the one
// ZENTORIK_CONSOLE names (the Windows console, through a script that starts
// it under Wine), for the same tables to hold it.
const char* ConsoleUnderTest();

// Whether that is the Windows console (ZENTORIK_CONSOLE_NAME is set), where
// the system differs: a closed pipe ends it by its exit status, not by a
// signal; it pins its thread, which /proc of the process started does not
// show; it names the affinity as Windows does.
bool WindowsConsole();
inline const char* CpusAllowedName() { return WindowsConsole() ? "thread affinity" : "Cpus_allowed_list"; }

RunResult RunZentorik(const std::vector<std::string>& args, const RunOptions& options = {});

// The nice value and policy of this process, to compare with a child's.
void OwnScheduling(int& nice, int& policy);
