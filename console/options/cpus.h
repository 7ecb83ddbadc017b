// The logical CPUs a run measures on: the --cpu list, and pinning the
// process to one CPU so both loops of a pair read the same counter.
#pragma once

#include <string>
#include <vector>

#include "../../platform/console.h"
#include "machine/cpu_names.h"

namespace console {

// The CPUs of a list such as "0,2-5" or "all", in the order given, each one
// of `allowed` (ascending: the CPUs this process may run on). Gives false
// with a one-line message in `error` for an empty list or item, a range
// that runs backwards, anything but digits, '-' and ',', a CPU outside
// `allowed`, and a CPU listed twice. A word of kCpuWords (one-per-core,
// performance, efficiency) names the CPUs that `machine` (the allowed CPUs
// read in turn) says are its; without `machine` it is refused.
using MachineReader = std::vector<LogicalCpu> (*)(const std::vector<int>& cpus);
bool ParseCpuList(const std::string& text, const std::vector<int>& allowed,
                  std::vector<int>& cpus, std::string& error, MachineReader machine = nullptr);

}  // namespace console
