// What the operating system says of the processor, beside what CPUID tells
// this process (cpuid/identity.h): the kernel's model name and flags, and the
// caches it lists for each CPU. Under a hypervisor the two can differ (a
// brand string of the guest's own, a flag the kernel emulates, caches the
// guest's kernel does not list), and both are facts. Pure: the system's
// texts come in as strings, so their parsing is checked on recorded
// machines; console.h's calls read them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../cpuid/caches.h"

namespace console {

// The value of the first "key : value" line of a /proc/cpuinfo text (the
// first CPU's), its blanks trimmed; `found` false where no line has that key.
std::string CpuinfoField(const std::string& text, const std::string& key, bool* found = nullptr);

// The microcode revision in /proc/cpuinfo's "microcode : 0xa101144" line;
// "" where the text has none (many hypervisors' guests).
std::string MicrocodeFromCpuinfo(const std::string& text);
// The same from sysfs's cpuN/microcode/version, a file of the number alone.
std::string MicrocodeFromSysfs(const std::string& text);

// The revision the system shows: /proc/cpuinfo's line (`cpuinfo`, its
// text), else the sysfs file's number (`sysfs`, its text, read from
// `sysfsPath`); "" where neither has it. `source` says which, or where it
// was looked for first.
std::string MicrocodeOfSystem(const std::string& cpuinfo, const std::string& sysfs, const std::string& sysfsPath,
                              std::string& source);

// "0-3,5,8-9" as sysfs and Linux write CPU lists; empty for a text that is
// none.
std::vector<int> ParseCpuList(const std::string& text);

// One cache the system lists for a CPU (sysfs's cache/indexN, Windows'
// RelationCache), and the CPUs that share that very instance.
struct SystemCache {
    unsigned level = 0;
    CpuCache::Type type = CpuCache::Type::Unified;
    uint64_t size = 0;       // bytes
    unsigned ways = 0;       // 0 where not given
    unsigned lineSize = 0;   // 0 where not given
    unsigned sets = 0;       // 0 where not given
    std::vector<int> sharedWith;  // ascending, the CPU itself among them
};

// sysfs's "32K", "1024K", "32M" as bytes; 0 for a text that is none.
uint64_t ParseSysfsSize(const std::string& text);

struct SystemIdentity {
    std::string modelName;           // the kernel's "model name"; "" where none
    bool flagsKnown = false;         // false where the system lists no flags (Windows)
    std::vector<std::string> flags;  // as the system lists them
    std::string source;              // where they were read: "/proc/cpuinfo"
};

SystemIdentity ParseCpuinfo(const std::string& text);

}  // namespace console
