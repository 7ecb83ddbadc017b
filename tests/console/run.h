// Runs the console program as a user would and collects what it wrote.
#pragma once

#include <string>
#include <vector>

struct RunResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out, err;
};

// `stdoutPath`: when not empty, standard output goes to that file instead.
RunResult RunZentorik(const std::vector<std::string>& args, const std::string& stdoutPath = "");
