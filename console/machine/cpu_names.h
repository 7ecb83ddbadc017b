// The run's CPUs in the console's words: the --cpu words that name CPUs by
// their cores, and each CPU's label with its kind of core, told once before
// the run and written in the current language.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "../../identity/joined/topology.h"

namespace console {

// The CPUs a --cpu word names: "performance" or "efficiency" (the CPUs of
// that kind of core), "one-per-core" (the first CPU of each core). Empty,
// with `error` (a message to translate), where the word names none here;
// `known` false where it is no such word at all.
std::vector<int> CpusNamed(const std::string& word, const std::vector<LogicalCpu>& cpus, bool& known,
                           std::string& error);

// The kinds of core of the CPUs a run measures, where the processor has two
// kinds: told once before the run, so that each block and careful row on
// such a CPU names its kind.
void SetCoreTypesOfRun(const std::vector<LogicalCpu>& cpus);
// "CPU 3", or "CPU 3 (performance)" in the current language where the run
// was told the CPU's kind. In `ascii`, whatever the language: a label that
// stands among the designed Windows-1251 bytes of --raw, where UTF-8 text
// would read as neither.
std::string CpuLabel(int cpu, bool ascii = false);
// ,"core_type":"performance" for a JSON record of that CPU, or "" where the
// run was told no kind for it.
std::string JsonCoreTypeOfRun(int cpu);

// The words CpusNamed knows, for the help and the completion.
extern const char* const kCpuWords[];
extern const size_t kCpuWordCount;

}  // namespace console
