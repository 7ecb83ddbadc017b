/*
 * Turns the texts of /proc/cpuinfo and sysfs into values. The cpuinfo parsers go through
 * CpuinfoField, which scans the text from the top at each call, so no state is kept between calls.
 * Failure shows as an empty string, an empty list or 0.
 */
#include "system.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>


namespace console {

namespace {

std::string Trimmed(const std::string& text) {
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return "";
    const size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(start, end - start + 1);
}

}  // namespace

std::string CpuinfoField(const std::string& text, const std::string& key, bool* found) {
    if (found) *found = false;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const size_t colon = line.find(':');
        // The whole trimmed key must match, so asking for "model" passes over a "model name" line.
        // The split is at the first colon; later ones stay in the value.
        if (colon == std::string::npos || Trimmed(line.substr(0, colon)) != key) continue;
        if (found) *found = true;
        return Trimmed(line.substr(colon + 1));
    }
    return "";
}

std::string MicrocodeFromCpuinfo(const std::string& text) { return CpuinfoField(text, "microcode"); }

std::string MicrocodeFromSysfs(const std::string& text) {
    const std::string value = Trimmed(text);
    // One number, as the kernel writes it ("0xa101144"); anything else is
    // not that file.
    if (value.empty() || value.find_first_of(" \t\n:") != std::string::npos) return "";
    char* end = nullptr;
    std::strtoul(value.c_str(), &end, 0);
    // Base 0 takes hex after "0x" as well as decimal. The number only checks the form: the text is
    // returned as written, and "0x12zz" gives "" because parsing stops short of its end.
    return end && *end == '\0' ? value : "";
}

std::string MicrocodeOfSystem(const std::string& cpuinfo, const std::string& sysfs, const std::string& sysfsPath,
                              std::string& source) {
    source = "/proc/cpuinfo";
    std::string revision = MicrocodeFromCpuinfo(cpuinfo);
    if (!revision.empty()) return revision;
    revision = MicrocodeFromSysfs(sysfs);
    if (!revision.empty()) source = sysfsPath;
    return revision;
}

std::vector<int> ParseCpuList(const std::string& text) {
    std::vector<int> cpus;
    std::istringstream in(Trimmed(text));
    for (std::string part; std::getline(in, part, ',');) {
        char* end = nullptr;
        const long first = std::strtol(part.c_str(), &end, 10);
        // One bad part rejects the whole list, so a caller never gets half of it: "0,,2" has an
        // empty part and gives no CPUs.
        if (end == part.c_str() || first < 0) return {};
        long last = first;
        // For "0-3" the first number stops at the dash and last becomes 3, adding 0, 1, 2 and 3; a
        // plain "5" keeps last equal to first and adds one.
        if (*end == '-') {
            const char* from = end + 1;
            last = std::strtol(from, &end, 10);
            if (end == from || last < first) return {};
        }
        if (*end != '\0') return {};
        for (long cpu = first; cpu <= last; ++cpu) cpus.push_back(static_cast<int>(cpu));
    }
    std::sort(cpus.begin(), cpus.end());
    // Drops only neighbouring duplicates, hence the sort before it: "2,0-3" ends as 0, 1, 2, 3.
    cpus.erase(std::unique(cpus.begin(), cpus.end()), cpus.end());
    return cpus;
}

uint64_t ParseSysfsSize(const std::string& text) {
    const std::string value = Trimmed(text);
    char* end = nullptr;
    const unsigned long long number = std::strtoull(value.c_str(), &end, 10);
    if (end == value.c_str()) return 0;
    // The suffix is case-sensitive: "32K" gives 32768, "32k" gives 0.
    switch (*end) {
        case 'K': return number * 1024;
        case 'M': return number * 1024 * 1024;
        case 'G': return number * 1024 * 1024 * 1024;
        case '\0': return number;
        default: return 0;
    }
}

SystemIdentity ParseCpuinfo(const std::string& text) {
    SystemIdentity s;
    s.modelName = CpuinfoField(text, "model name");
    bool found = false;
    std::istringstream flags(CpuinfoField(text, "flags", &found));
    // Tells an empty flags line from none at all; CompareFeatures reports no differences where
    // this is false.
    s.flagsKnown = found;
    for (std::string flag; flags >> flag;) s.flags.push_back(flag);
    s.source = "/proc/cpuinfo";
    return s;
}

}  // namespace console
