#include "cpu_names.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "i18n/language.h"

namespace console {

namespace {

std::map<int, CoreType>& RunCoreTypes() {
    static std::map<int, CoreType> types;
    return types;
}

}  // namespace

void SetCoreTypesOfRun(const std::vector<LogicalCpu>& cpus) {
    RunCoreTypes().clear();
    // The kinds as the topology joins them: the system's where it names
    // them, CPUID's where not.
    for (const auto& [type, list] : SummarizeTopology(cpus).coreTypes)
        for (int cpu : list) RunCoreTypes()[cpu] = type;
}

std::string CpuLabel(int cpu, bool ascii) {
    // In the language of the run: the label opens a block and a careful row.
    const std::string label = ascii ? "CPU " + std::to_string(cpu) : Format(Tr("CPU %d"), cpu);
    // find, not [], which would add an entry for a CPU nobody told of.
    auto found = RunCoreTypes().find(cpu);
    if (found == RunCoreTypes().end()) return label;
    return label + " (" + (ascii ? CoreTypeName(found->second) : Tr(CoreTypeName(found->second))) + ")";
}

std::string JsonCoreTypeOfRun(int cpu) {
    auto found = RunCoreTypes().find(cpu);
    if (found == RunCoreTypes().end()) return "";
    return std::string(",\"core_type\":\"") + CoreTypeName(found->second) + "\"";
}

const char* const kCpuWords[] = {"performance", "efficiency", "one-per-core"};
const size_t kCpuWordCount = sizeof kCpuWords / sizeof kCpuWords[0];

std::vector<int> CpusNamed(const std::string& word, const std::vector<LogicalCpu>& cpus, bool& known,
                           std::string& error) {
    std::vector<int> named;
    known = std::find(kCpuWords, kCpuWords + kCpuWordCount, word) != kCpuWords + kCpuWordCount;
    if (!known) return named;
    if (word == "one-per-core") {
        std::set<std::pair<long, long>> cores;
        for (const LogicalCpu& c : cpus) {
            if (!c.read) continue;
            // The core the system schedules the CPU on, CPUID's where the
            // system does not say: a guest's CPUID can describe threads of
            // one core where the system runs them as cores of their own.
            const std::pair<long, long> core = ActingCore(c);
            if (core.first == -1) continue;
            if (cores.insert(core).second) named.push_back(c.cpu);
        }
        if (named.empty()) error = N_("no CPU could be read");
        return named;
    }
    const MachineTopology t = SummarizeTopology(cpus);
    if (t.coreTypes.empty()) {
        error = N_("this processor has cores of one kind only");
        return named;
    }
    const CoreType wanted = word == "performance" ? CoreType::Performance : CoreType::Efficiency;
    for (const auto& [type, list] : t.coreTypes)
        if (type == wanted) named = list;
    if (named.empty()) error = N_("no CPU this process may run on has cores of that kind");
    return named;
}

}  // namespace console
