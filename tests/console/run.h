// Runs the console program as a user would and collects what it wrote.
#pragma once

#include <string>
#include <vector>

struct RunOptions {
    std::string stdoutPath;        // when not empty, standard output goes to that file
    bool stdoutClosedPipe = false;  // standard output: a pipe nobody reads
    bool stderrTerminal = false;    // standard error: a pseudo-terminal (read into `err`)
    // When above 0: Ctrl-C (SIGINT) is sent once standard output holds this
    // many lines, `interruptDelayMs` later.
    int interruptAfterLines = 0;
    int interruptDelayMs = 0;
};

struct RunResult {
    int status = -1;      // exit status, or 128 + signal
    bool exited = false;  // ended by exit, not killed by a signal
    std::string out, err;
    // The scheduling the process ended with, read from /proc before it was
    // reaped: its nice value and policy (SCHED_OTHER, SCHED_FIFO, ...).
    int niceAtExit = 0, policyAtExit = -1;
};

RunResult RunZentorik(const std::vector<std::string>& args, const RunOptions& options = {});

// The nice value and policy of this process, to compare with a child's.
void OwnScheduling(int& nice, int& policy);
