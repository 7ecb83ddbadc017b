// The logical CPUs a run measures on: the --cpu list, and pinning the
// process to one CPU so both loops of a pair read the same counter.
#pragma once

#include <string>
#include <vector>

namespace console {

// The CPUs of a list such as "0,2-5" or "all", in the order given, each one
// of `allowed` (ascending: the CPUs this process may run on). Gives false
// with a one-line message in `error` for an empty list or item, a range
// that runs backwards, anything but digits, '-' and ',', a CPU outside
// `allowed`, and a CPU listed twice.
bool ParseCpuList(const std::string& text, const std::vector<int>& allowed,
                  std::vector<int>& cpus, std::string& error);

// The CPUs in this process's affinity mask, ascending.
std::vector<int> AllowedCpus();

// The CPU this thread runs on now, or -1.
int CurrentCpu();

// Restricts the process to the one CPU; false when the system refuses.
bool PinTo(int cpu);

// The time a CPU spent busy (user, nice, system, interrupts, and steal: a
// hypervisor's other guests) and the time this process ran, in seconds, as
// /proc gives them; both 0 where they cannot be read.
struct CpuTime {
    double busy = 0, own = 0;
};
CpuTime ReadCpuTime(int cpu);

// How much of the time between two readings of the run's CPU went to work
// not its own, in seconds (never below 0).
double OtherWork(const CpuTime& before, const CpuTime& after);

// What the kernel says this process may run on (Cpus_allowed_list of
// /proc/self/status), or empty when it cannot be read.
std::string CpusAllowedList();

}  // namespace console
