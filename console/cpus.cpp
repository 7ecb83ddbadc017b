#include "cpus.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "args.h"
#include "language.h"

namespace console {

namespace {

// A CPU number: digits only, at most what a CPU set can hold.
bool ParseCpu(const std::string& word, int& cpu) {
    if (word.empty() || word.size() > 6) return false;
    long value = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    cpu = static_cast<int>(value);
    return true;
}

std::string Quoted(const std::string& text) { return "'" + ShownWord(text) + "'"; }

}  // namespace

bool ParseCpuList(const std::string& text, const std::vector<int>& allowed,
                  std::vector<int>& cpus, std::string& error) {
    cpus.clear();
    auto fail = [&](const std::string& message) {
        error = Format(Tr("zentorik: CPU list %s: %s"), Quoted(text).c_str(), message.c_str());
        cpus.clear();
        return false;
    };
    if (text == "all") {
        if (allowed.empty()) return fail(Tr("no CPU is allowed"));
        cpus = allowed;
        return true;
    }
    if (text.empty()) return fail(Tr("is empty; give CPUs such as 0,2-5, or all"));
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        std::string item = text.substr(start, comma == std::string::npos ? std::string::npos
                                                                           : comma - start);
        size_t dash = item.find('-');
        int first = 0, last = 0;
        bool ok = dash == std::string::npos
                      ? ParseCpu(item, first) && (last = first, true)
                      : ParseCpu(item.substr(0, dash), first) && ParseCpu(item.substr(dash + 1), last);
        if (!ok)
            return fail(item.empty() ? std::string(Tr("has an empty item"))
                                     : Format(Tr("%s is not a CPU number or a range such as 2-5"),
                                              Quoted(item).c_str()));
        if (last < first) return fail(Format(Tr("%s runs backwards"), Quoted(item).c_str()));
        for (int cpu = first; cpu <= last; ++cpu) {
            if (!std::binary_search(allowed.begin(), allowed.end(), cpu))
                return fail(Format(Tr("CPU %d is not one this process may run on"), cpu));
            if (std::find(cpus.begin(), cpus.end(), cpu) != cpus.end())
                return fail(Format(Tr("CPU %d is listed twice"), cpu));
            cpus.push_back(cpu);
        }
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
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

double OtherWork(const CpuTime& before, const CpuTime& after) {
    return std::max(0.0, (after.busy - before.busy) - (after.own - before.own));
}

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

}  // namespace console
