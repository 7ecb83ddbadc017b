#include "run.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

// Fields 19 (nice) and 41 (policy) of /proc/<pid>/stat, counted from the
// state after the parenthesised name. A zombie still shows them.
void SchedulingOf(pid_t pid, int& nice, int& policy) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    size_t close = stat.rfind(')');
    if (close == std::string::npos) return;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    for (int number = 3; fields >> field; ++number) {
        if (number == 19) nice = std::stoi(field);
        if (number == 41) policy = std::stoi(field);
    }
}

// The policy with its flags, and the priority, of a running or zombie process.
bool SchedulerOf(pid_t pid, int& scheduler, int& priority) {
    sched_param param{};
    int policy = sched_getscheduler(pid);
    if (policy < 0 || sched_getparam(pid, &param) != 0) return false;
    scheduler = policy;
    priority = param.sched_priority;
    return true;
}

std::string CpusAllowedOf(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    const std::string key = "Cpus_allowed_list:\t";
    for (std::string line; std::getline(file, line);)
        if (line.compare(0, key.size(), key) == 0) return line.substr(key.size());
    return "";
}

}  // namespace

void OwnScheduling(int& nice, int& policy) { SchedulingOf(getpid(), nice, policy); }

bool WindowsConsole() {
    const char* name = getenv("ZENTORIK_CONSOLE_NAME");
    return name && *name;
}

const char* ConsoleUnderTest() {
    const char* other = getenv("ZENTORIK_CONSOLE");
    return other && *other ? other : ZENTORIK_BINARY;
}

// The lines a run writes on standard error about its conditions, whatever
// it runs: the context line and, where they hold, the warnings that the
// raise was refused or that other work shared the CPU (a busy machine). A
// message opens with "zentorik: " and goes on over the lines it was wrapped
// onto, up to the next one that opens so or a progress line's drawing (CR).
static void SplitContext(RunResult& result) {
    auto isContext = [](std::string message) {
        for (char& c : message)
            if (c == '\n') c = ' ';
        return message.rfind("zentorik: ", 0) == 0 &&
               ((message.find("; CPU ") != std::string::npos && message.find("; counter ") != std::string::npos) ||
                (message.find("; процессор ") != std::string::npos && message.find("; частота счётчика: ") != std::string::npos) ||
                message.find("CAP_SYS_NICE") != std::string::npos ||
                message.find("was busy with other work") != std::string::npos ||
                message.find("был занят другой работой") != std::string::npos);
    };
    std::string rest, message;
    auto close = [&] {
        (isContext(message) ? result.context : rest) += message;
        message.clear();
    };
    size_t start = 0;
    while (start < result.err.size()) {
        size_t end = result.err.find('\n', start);
        end = end == std::string::npos ? result.err.size() : end + 1;
        std::string line = result.err.substr(start, end - start);
        if (line.rfind("zentorik: ", 0) == 0 || line[0] == '\r') close();
        message += line;
        start = end;
    }
    close();
    result.err = rest;
}

RunResult RunZentorik(const std::vector<std::string>& args, const RunOptions& options) {
    RunResult result;
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return result;
    if (options.stdoutClosedPipe) close(out[0]);  // the child's writes find no reader

    // The terminal's far end is opened before the fork, so it is never
    // without a user (which would read as a hang-up) until the child exits.
    int terminal = -1, terminalFar = -1;
    if (options.stderrTerminal) {
        terminal = posix_openpt(O_RDWR | O_NOCTTY);
        if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) return result;
        terminalFar = open(ptsname(terminal), O_RDWR | O_NOCTTY);
        if (terminalFar < 0) return result;
        winsize size{};
        size.ws_row = 24;
        size.ws_col = 80;
        ioctl(terminal, TIOCSWINSZ, &size);
    }

    pid_t pid = fork();
    if (pid == 0) {
        if (!options.stdoutPath.empty())
            dup2(open(options.stdoutPath.c_str(), O_WRONLY), 1);
        else
            dup2(out[1], 1);
        if (options.stderrTerminal)
            dup2(terminalFar, 2);
        else if (options.stderrWithStdout)
            dup2(1, 2);
        else
            dup2(err[1], 2);
        signal(SIGPIPE, options.sigpipeIgnored ? SIG_IGN : SIG_DFL);
        for (int number : options.ignoredSignals) signal(number, SIG_IGN);
        // The language whatever the machine's own environment says: English
        // (the messages as the tests read them) unless a test names another;
        // a test of the designed Russian lines asks for LANG=C.
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) unsetenv(name);
        setenv("LANG", "en_US.UTF-8", 1);
        for (const std::string& setting : options.environment)
            putenv(const_cast<char*>(setting.c_str()));
        std::vector<char*> argv;
        for (const std::string& a : options.prefix) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(const_cast<char*>(ConsoleUnderTest()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    if (options.stderrTerminal) {
        close(terminalFar);
        close(err[0]);
        err[0] = terminal;
    }

    pollfd fds[2] = {{options.stdoutClosedPipe ? -1 : out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = options.stdoutClosedPipe ? 1 : 2;
    bool interruptSent = false;
    char buffer[4096];
    while (open > 0 && poll(fds, 2, 5) >= 0) {
        int scheduler, priority;
        if (SchedulerOf(pid, scheduler, priority) && priority > result.raisedPriority) {
            result.raisedScheduler = scheduler;
            result.raisedPriority = priority;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {  // end of file; a terminal reads EIO once its other end is closed
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
            }
        }
        if (options.interruptAfterLines > 0 && !interruptSent &&
            std::count(result.out.begin(), result.out.end(), '\n') >= options.interruptAfterLines) {
            usleep(static_cast<useconds_t>(options.interruptDelayMs) * 1000);
            kill(pid, options.interruptSignal);
            interruptSent = true;
        }
    }

    siginfo_t info{};
    waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
    SchedulingOf(pid, result.niceAtExit, result.policyAtExit);
    SchedulerOf(pid, result.schedulerAtExit, result.priorityAtExit);
    result.cpusAllowedAtExit = CpusAllowedOf(pid);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exited = WIFEXITED(status);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // The Windows console calls itself zentorik-cli where it says how it is
    // run (the help, the hint): zentorik.exe is the window there. The tables
    // read the one name.
    const char* name = getenv("ZENTORIK_CONSOLE_NAME");
    if (name && *name) {
        const std::string own = std::string(name) + " ";
        for (std::string* text : {&result.out, &result.err})
            for (size_t at; (at = text->find(own)) != std::string::npos;) text->replace(at, own.size(), "zentorik ");
    }
    SplitContext(result);
    return result;
}
