// The console's system calls on Linux (and other POSIX systems).
#include <fcntl.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/klog.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "console.h"
#include "kernel_calibration.h"
#include "messages.h"
#include "results_file.h"
#include "schedule.h"

namespace console {

const char* const kProgramName = "zentorik";

// --- Output -------------------------------------------------------------

namespace {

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

}  // namespace

void PrepareOutput() { brokenPipeIgnored = std::signal(SIGPIPE, SIG_IGN) == SIG_IGN; }

bool WriteOut(const std::string& text) {
    if (ResultsFileOpen()) return WriteResultsFile(text);
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    if (errno == EPIPE && !brokenPipeIgnored) EndByBrokenPipe();
    return false;
}

void WriteOutAsBytes(bool) {}

void WriteErr(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

bool StderrIsTerminal() { return isatty(STDERR_FILENO); }

namespace {

// Set by SIGWINCH; the width is read again at the next call.
volatile std::sig_atomic_t resized = 1;
struct sigaction previousResize;
bool watching = false;
size_t width = 0;

void OnResize(int) { resized = 1; }

// The columns of the terminal on `fd`; 0 where it is none.
size_t WindowColumns(int fd) {
    winsize size{};
    return ioctl(fd, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

}  // namespace

void WatchTerminalWidth() {
    struct sigaction action {};
    action.sa_handler = OnResize;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &action, &previousResize);
    watching = true;
    resized = 1;
}

void StopWatchingTerminalWidth() {
    if (watching) sigaction(SIGWINCH, &previousResize, nullptr);
    watching = false;
}

size_t TerminalWidth() {
    if (resized || !watching) {
        resized = 0;
        width = WindowColumns(STDERR_FILENO);
    }
    return width;
}

size_t LineColumns(bool standardError) { return WindowColumns(standardError ? STDERR_FILENO : STDOUT_FILENO); }

// --- Interruptions ------------------------------------------------------

namespace {

// Set by Ctrl-C (SIGINT) or SIGTERM, to the signal's number. A measurement
// holds raised priorities while it runs, so it is never cut short: the flag
// is only looked at between measurements. SIGTERM is how kill, systemd and a
// stopping container ask a program to end; it gets what Ctrl-C gets.
volatile std::sig_atomic_t interrupted = 0;

void OnInterrupt(int number) { interrupted = number; }

}  // namespace

void CatchInterrupt() {
    for (int number : {SIGINT, SIGTERM}) {
        // Started with it ignored (a background job, a caller that means it):
        // leave it ignored.
        struct sigaction previous {};
        if (sigaction(number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;  // a write under way goes on rather than fail
        sigaction(number, &action, nullptr);
    }
}

int Interruption() { return interrupted; }

// --- CPUs ---------------------------------------------------------------

const char* const kCpusAllowedName = "Cpus_allowed_list";

std::vector<int> AllowedCpus() {
    std::vector<int> cpus;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
    return cpus;
}

int CurrentCpu() { return sched_getcpu(); }

bool PinTo(int cpu) {
    if (cpu < 0 || cpu >= CPU_SETSIZE) return false;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    // The main thread's mask; the console has no other thread.
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

long OnlineCpus() { return sysconf(_SC_NPROCESSORS_ONLN); }

std::string CpusAllowedList() {
    std::ifstream status("/proc/self/status");
    const std::string key = "Cpus_allowed_list:";
    for (std::string line; std::getline(status, line);) {
        if (line.compare(0, key.size(), key) != 0) continue;
        size_t value = line.find_first_not_of(" \t", key.size());
        return value == std::string::npos ? "" : line.substr(value);
    }
    return "";
}

CpuTime ReadCpuTime(int cpu) {
    CpuTime time;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    std::ifstream stat("/proc/stat");
    const std::string name = "cpu" + std::to_string(cpu);
    for (std::string line; std::getline(stat, line);) {
        if (line.compare(0, name.size() + 1, name + " ") != 0) continue;
        std::istringstream fields(line.substr(name.size()));
        unsigned long long user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0,
                           softirq = 0, steal = 0;
        fields >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal;
        time.busy = static_cast<double>(user + nice + system + irq + softirq + steal) / tick;
        time.interrupts = static_cast<double>(irq + softirq + steal) / tick;
        break;
    }
    // utime and stime, the 14th and 15th fields, after the command's ")".
    std::ifstream self("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(self)), std::istreambuf_iterator<char>());
    const size_t end = text.rfind(')');
    if (end != std::string::npos) {
        std::istringstream fields(text.substr(end + 2));
        std::string skipped;
        for (int i = 3; i < 14; ++i) fields >> skipped;
        unsigned long long utime = 0, stime = 0;
        fields >> utime >> stime;
        time.own = static_cast<double>(utime + stime) / tick;
    }
    return time;
}

double WallClockSeconds() {
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

unsigned long ProcessId() { return static_cast<unsigned long>(getpid()); }

// --- What --info reports ----------------------------------------------

SystemNames ReadSystemNames() {
    SystemNames names;
    utsname u{};
    if (uname(&u) == 0) names = {u.sysname, u.release, u.version, u.machine, u.nodename};
    return names;
}

namespace {

// The kernel's log as dmesg reads it; /dev/kmsg where the syslog call is
// refused. Either can be closed to unprivileged users (dmesg_restrict).
bool KernelLog(std::string& log, std::string& source) {
    int size = klogctl(10 /* SYSLOG_ACTION_SIZE_BUFFER */, nullptr, 0);
    if (size > 0) {
        log.resize(static_cast<size_t>(size));
        int got = klogctl(3 /* SYSLOG_ACTION_READ_ALL */, &log[0], size);
        if (got > 0) {
            log.resize(static_cast<size_t>(got));
            source = N_("kernel log");
            return true;
        }
    }
    int fd = open("/dev/kmsg", O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    log.clear();
    char record[8192];
    for (ssize_t n; (n = read(fd, record, sizeof record)) > 0 || (n < 0 && errno == EPIPE);)
        if (n > 0) log.append(record, static_cast<size_t>(n));  // EPIPE: a record overwritten
    close(fd);
    source = "/dev/kmsg";
    return !log.empty();
}

}  // namespace

namespace {

std::string FileText(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The caches sysfs lists for a CPU, its cache/indexN folders; none where the
// kernel made no such folders (some hypervisors' guests).
std::vector<SystemCache> SysfsCaches(const std::string& cpuDir) {
    std::vector<SystemCache> caches;
    for (int index = 0; index < 16; ++index) {
        const std::string dir = cpuDir + "cache/index" + std::to_string(index) + "/";
        std::ifstream levelFile(dir + "level");
        SystemCache c;
        if (!(levelFile >> c.level)) break;
        std::string type;
        std::ifstream(dir + "type") >> type;
        if (type == "Data") c.type = CpuCache::Type::Data;
        else if (type == "Instruction") c.type = CpuCache::Type::Instruction;
        else if (type == "Unified") c.type = CpuCache::Type::Unified;
        else continue;
        c.size = ParseSysfsSize(FileText(dir + "size"));
        std::ifstream(dir + "ways_of_associativity") >> c.ways;
        std::ifstream(dir + "coherency_line_size") >> c.lineSize;
        std::ifstream(dir + "number_of_sets") >> c.sets;
        c.sharedWith = ParseCpuList(FileText(dir + "shared_cpu_list"));
        caches.push_back(c);
    }
    return caches;
}

}  // namespace

std::vector<SystemCpuPlace> ReadSystemTopology() {
    std::vector<SystemCpuPlace> places;
    // A hybrid's kinds of core, as the kernel's perf devices list them.
    const std::vector<int> performance = ParseCpuList(FileText("/sys/devices/cpu_core/cpus"));
    const std::vector<int> efficiency = ParseCpuList(FileText("/sys/devices/cpu_atom/cpus"));
    auto in = [](const std::vector<int>& list, int cpu) { return std::binary_search(list.begin(), list.end(), cpu); };
    for (int cpu : AllowedCpus()) {
        const std::string cpuDir = "/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/";
        const std::string dir = cpuDir + "topology/";
        SystemCpuPlace place;
        place.cpu = cpu;
        std::ifstream package(dir + "physical_package_id");
        if (!(package >> place.package)) place.package = -1;
        // The first CPU of the core's list numbers the core: core_id alone
        // repeats across the dies of a package. Older kernels have only
        // thread_siblings_list.
        std::ifstream core(dir + "core_cpus_list");
        if (!core) core.open(dir + "thread_siblings_list");
        if (!(core >> place.core)) place.core = -1;
        if (in(performance, cpu)) place.coreType = CoreType::Performance;
        if (in(efficiency, cpu)) place.coreType = CoreType::Efficiency;
        place.caches = SysfsCaches(cpuDir);
        places.push_back(place);
    }
    return places;
}

SystemIdentity ReadSystemIdentity() { return ParseCpuinfo(FileText("/proc/cpuinfo")); }

// /proc/cpuinfo's line, else the revision sysfs keeps for the first CPU;
// a guest's kernel may show neither.
std::string ReadMicrocode(std::string& source) {
    const std::string sysfs = "/sys/devices/system/cpu/cpu0/microcode/version";
    return MicrocodeOfSystem(FileText("/proc/cpuinfo"), FileText(sysfs), sysfs, source);
}

const char* const kCounterRateLabel = N_("kernel calibration");
const char* const kNoCalibrationLine = N_(" has no calibration line");

void ReadSystemCounterRate(double& mhz, std::string& source) {
    mhz = 0;
    source.clear();
    std::string log;
    if (KernelLog(log, source)) {
        mhz = KernelCalibrationMHz(log);
        if (mhz > 0) return;
        source += kNoCalibrationLine;
    }
    // Some kernels publish the rate they use.
    std::ifstream sys("/sys/devices/system/cpu/cpu0/tsc_freq_khz");
    double khz = 0;
    if (sys >> khz && khz > 0) {
        mhz = khz / 1000;
        source = "/sys/devices/system/cpu/cpu0/tsc_freq_khz";
        return;
    }
    if (source.empty()) source = N_("not readable");
}

namespace {

std::string PolicyName(int policy) {
    switch (policy) {
        case SCHED_OTHER: return "SCHED_OTHER";
        case SCHED_FIFO: return "SCHED_FIFO";
        case SCHED_RR: return "SCHED_RR";
        case SCHED_BATCH: return "SCHED_BATCH";
        case SCHED_IDLE: return "SCHED_IDLE";
        default: return "policy " + std::to_string(policy);
    }
}

}  // namespace

PriorityState ReadPriority() {
    const PlatformSchedule now = PlatformCurrentSchedule();
    PriorityState state;
    state.hasNice = true;
    state.nice = now.nice;
    state.level = -now.nice;
    state.top = now.nice == -20;
    state.realtime = now.policy == SCHED_FIFO;
    state.policy = PolicyName(now.policy) + " " + std::to_string(now.priority);
    return state;
}

std::string PriorityDescription(const PriorityState& state) {
    return "nice " + std::to_string(state.nice) + ", " + state.policy;
}

const char* const kPriorityRefusedWarning =
    N_("zentorik: warning: the priority raise was refused, so other work can preempt a "
       "timed loop and the readings are noisier (MIPS can read far above the core's clock); "
       "run as root, or grant CAP_SYS_NICE (setcap cap_sys_nice+ep) or an RLIMIT_RTPRIO "
       "of 99 (limits.conf rtprio)\n");

const char* SystemLocale() { return nullptr; }

namespace {

// A locale of the language `code` with UTF-8 text: the environment's own
// where it names one of that language (ru_UA.UTF-8 as much as ru_RU), else
// ll_LL.UTF-8 (ru_RU.UTF-8); null where the system has none generated.
locale_t LocaleOf(const std::string& code) {
    std::vector<std::string> names;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        if (std::strncmp(value, code.c_str(), code.size()) == 0 &&
            (value[code.size()] == '_' || value[code.size()] == '.'))
            names.push_back(value);
        break;
    }
    std::string territory = code;
    for (char& c : territory) c = static_cast<char>(c - 'a' + 'A');
    names.push_back(code + "_" + territory + ".UTF-8");
    for (const std::string& name : names) {
        // Its messages, with text in UTF-8 whatever codeset it names.
        locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
        if (!utf8) return locale_t{};
        locale_t both = newlocale(LC_MESSAGES_MASK, name.c_str(), utf8);
        if (both) return both;
        freelocale(utf8);
    }
    return locale_t{};
}

// Each language's locale, looked for once and kept for the process's life:
// the table is never destroyed, so that no message written at exit (or a
// leak check after the static destructors) finds its locales gone.
locale_t LanguageLocale(const std::string& code) {
    static auto* found = new std::map<std::string, locale_t>;
    auto at = found->find(code);
    if (at == found->end()) at = found->emplace(code, LocaleOf(code)).first;
    return at->second;
}

}  // namespace

std::string SystemErrorText(int number, const char* language) {
    // The C locale's texts are the English ones.
    static const locale_t english = newlocale(LC_ALL_MASK, "C", nullptr);
    const std::string code = language;
    const bool letters =
        !code.empty() && std::all_of(code.begin(), code.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    const locale_t own = letters && code != "en" ? LanguageLocale(code) : locale_t{};
    const locale_t chosen = own ? own : english;
    return chosen ? strerror_l(number, chosen) : std::strerror(number);
}

}  // namespace console
