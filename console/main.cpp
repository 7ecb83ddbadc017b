// zentorik: the measurement core behind a console. Runs the commands named on
// the command line through the command set, exactly as the window's menu
// would, and prints the results list to standard output.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cerrno>
#include <string>
#include <vector>

#include "../core/zentorik.h"
#include "args.h"
#include "sink.h"

#ifndef ZENTORIK_VERSION
#define ZENTORIK_VERSION "0.0.0"
#endif

namespace {

// Output that cannot be written is an error, never a silent success.
bool Flushed() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    std::fprintf(stderr, "zentorik: cannot write the results: %s\n", std::strerror(errno));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // A closed pipe must show as a write error, not kill the program mid-line.
    std::signal(SIGPIPE, SIG_IGN);

    std::vector<std::string> words(argv + 1, argv + argc);
    console::Arguments args = console::ParseArguments(words);
    switch (args.action) {
        case console::Action::Error:
            std::fprintf(stderr, "%s\n", args.error.c_str());
            return 2;
        case console::Action::Help:
            std::fputs(console::UsageText().c_str(), stdout);
            return Flushed() ? 0 : 1;
        case console::Action::Version:
            std::puts("zentorik " ZENTORIK_VERSION);
            return Flushed() ? 0 : 1;
        case console::Action::Run:
            break;
    }
    console::SetRawOutput(args.raw);
    for (unsigned id : args.commands) {
        RunCommand(id);
        if (!Flushed()) return 1;
    }
    return 0;
}
