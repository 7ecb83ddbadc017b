#include "cpus.h"

#include <algorithm>
#include <utility>

#include "i18n/language.h"
#include "options/words.h"

namespace console {

namespace {

// A CPU number: digits only, at most what a CPU set can hold.
bool ParseCpu(const std::string& word, int& cpu) {
    unsigned long value = 0;
    // The length test comes first, so 0000007 is refused although its value would fit.
    if (word.size() > 6 || !ReadDecimal(word, 999999, value)) return false;
    cpu = static_cast<int>(value);
    return true;
}

std::string Quoted(const std::string& text) { return "'" + ShownWord(text) + "'"; }

// A CPU outside the affinity mask, and the CPUs inside it ("0-14"): the
// list to choose from instead.
std::string NotAllowed(int cpu, const std::vector<int>& allowed) {
    if (allowed.empty()) return Tr("no CPU is allowed");
    if (allowed.size() == 1)
        return Format(Tr("CPU %d is not one this process may run on; it may run on CPU %s only"), cpu,
                      CpuListText(allowed).c_str());
    return Format(Tr("CPU %d is not one this process may run on; it may run on CPUs %s"), cpu,
                  CpuListText(allowed).c_str());
}

}  // namespace

bool ParseCpuList(const std::string& text, const std::vector<int>& allowed,
                  std::vector<int>& cpus, std::string& error, MachineReader machine) {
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
    if (std::find(kCpuWords, kCpuWords + kCpuWordCount, text) != kCpuWords + kCpuWordCount) {
        if (!machine) return fail(Tr("the CPUs cannot be read here"));
        bool known = false;
        std::string why;
        cpus = CpusNamed(text, machine(allowed), known, why);
        if (cpus.empty()) return fail(Tr(why.c_str()));
        return true;
    }
    if (text.empty()) return fail(Tr("is empty; give CPUs such as 0,2-5, or all"));
    // The list's form first, then its CPUs against the mask: a list that is
    // wrong as written is wrong on every machine, and says so the same way
    // whatever CPUs this process may run on.
    std::vector<std::pair<int, int>> ranges;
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
        ranges.emplace_back(first, last);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    for (const auto& [first, last] : ranges) {
        for (int cpu = first; cpu <= last; ++cpu) {
            if (!std::binary_search(allowed.begin(), allowed.end(), cpu)) return fail(NotAllowed(cpu, allowed));
            if (std::find(cpus.begin(), cpus.end(), cpu) != cpus.end())
                return fail(Format(Tr("CPU %d is listed twice"), cpu));
            cpus.push_back(cpu);
        }
    }
    return true;
}

}  // namespace console
