// The console's system calls on Windows for its CPUs: the processor groups
// and the CPUs' numbers across them, pinning, the CPUs' busy time, and where
// the system puts each CPU (GetLogicalProcessorInformationEx).
#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "console.h"
#include "messages.h"

namespace console {

namespace {

// The active processors of each processor group; a CPU's number counts the
// groups before its own, as Task Manager numbers them.
struct Group {
    // The system's own number for the group, compared with the Group field of the masks and
    // processor numbers that Windows hands back.
    WORD number;
    DWORD count;
    // Running total of the counts before this group: with groups of 64 and 32 processors, first is
    // 0 and 64, so CPU 70 is index 6 of group 1.
    int first;
};

// Asks the system anew at each call and lists the groups in ascending order. The result is never
// empty, which CpusAllowedList relies on when it takes front().
std::vector<Group> Groups() {
    std::vector<Group> groups;
    const WORD count = GetActiveProcessorGroupCount();
    int first = 0;
    for (WORD g = 0; g < count; ++g) {
        const DWORD n = GetActiveProcessorCount(g);
        groups.push_back({g, n, first});
        first += static_cast<int>(n);
    }
    if (groups.empty()) {  // a system that does not say: one group of what it has
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        groups.push_back({0, info.dwNumberOfProcessors, 0});
    }
    return groups;
}

// The cast comes before the shift, since a plain int 1 has too few bits for the upper processors
// of a 64-bit mask. The index must be below the mask's width; AddMask and PinTo check that first.
KAFFINITY Bit(DWORD index) { return static_cast<KAFFINITY>(1) << index; }

// Appends to cpus without clearing it. Bits at or past group.count are ignored, so an all-ones
// mask gives exactly the group's active processors. With first 64 and mask 0b101, it adds 64 and
// 66.
void AddMask(std::vector<int>& cpus, const Group& group, KAFFINITY mask) {
    for (DWORD i = 0; i < group.count && i < sizeof(KAFFINITY) * 8; ++i)
        if (mask & Bit(i)) cpus.push_back(group.first + static_cast<int>(i));
}

}  // namespace

const char* const kCpusAllowedName = N_("thread affinity");

// The CPUs the whole process may use, whatever the calling thread is pinned to; empty when neither
// call answers.
std::vector<int> AllowedCpus() {
    const std::vector<Group> groups = Groups();
    std::vector<int> cpus;
    DWORD_PTR process = 0, system = 0;
    USHORT numbers[64];
    // Goes in as the capacity of numbers and comes back as the count of groups.
    USHORT count = 64;
    const bool several = GetProcessGroupAffinity(GetCurrentProcess(), &count, numbers) && count > 1;
    if (several) {
        // A process across groups has no one mask: every active processor
        // of each of its groups.
        for (USHORT i = 0; i < count; ++i)
            for (const Group& group : groups)
                if (group.number == numbers[i]) AddMask(cpus, group, ~static_cast<KAFFINITY>(0));
    } else if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) {
        // A count above 1 at this point means the group call failed and filled in no numbers to
        // read, so group 0 is taken.
        const WORD number = count == 1 ? numbers[0] : 0;
        for (const Group& group : groups)
            if (group.number == number) AddMask(cpus, group, process);
    }
    std::sort(cpus.begin(), cpus.end());
    return cpus;
}

// A snapshot: unless the thread is pinned, it may be on another CPU by the time the caller looks.
int CurrentCpu() {
    PROCESSOR_NUMBER now;
    GetCurrentProcessorNumberEx(&now);
    for (const Group& group : Groups())
        if (group.number == now.Group) return group.first + now.Number;
    return -1;
}

// Undoes the numbering of Groups: with groups of 64 and 32, CPU 70 becomes index 6 of the second,
// mask 0x40. The pin stays after the return, and the previous mask is not handed back.
bool PinTo(int cpu) {
    const std::vector<Group> groups = Groups();
    for (const Group& group : groups) {
        if (cpu < group.first || cpu >= group.first + static_cast<int>(group.count)) continue;
        const DWORD index = static_cast<DWORD>(cpu - group.first);
        // A 32-bit build has 32-bit masks, so index 40 of a group has no bit to name it.
        if (index >= sizeof(KAFFINITY) * 8) return false;
        // The plain call takes a mask without a group, enough only where there is one. It returns
        // the previous mask, hence 0 for failure.
        if (groups.size() == 1) return SetThreadAffinityMask(GetCurrentThread(), Bit(index)) != 0;
        // Zeroed because the system refuses a GROUP_AFFINITY whose reserved fields are not 0.
        GROUP_AFFINITY affinity{};
        affinity.Mask = Bit(index);
        affinity.Group = group.number;
        return SetThreadGroupAffinity(GetCurrentThread(), &affinity, nullptr) != 0;
    }
    return false;
}

// Also one past the highest CPU number, as the numbers run on without gaps; ReadCpuTime uses it as
// its bound.
long OnlineCpus() {
    long online = 0;
    for (const Group& group : Groups()) online += static_cast<long>(group.count);
    return online;
}

// The calling thread's CPUs, where AllowedCpus gives the process's: after a successful PinTo, this
// lists just that one.
std::string CpusAllowedList() {
    std::vector<int> cpus;
    GROUP_AFFINITY affinity{};
    if (GetThreadGroupAffinity(GetCurrentThread(), &affinity)) {
        for (const Group& group : Groups())
            if (group.number == affinity.Group) AddMask(cpus, group, affinity.Mask);
    } else {
        // Where the group call is missing: the mask the thread had, given
        // back at once.
        DWORD_PTR process = 0, system = 0;
        if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return "";
        // Setting a mask is how the old one is learned. The process's mask serves because a
        // thread's mask must lie within it.
        const DWORD_PTR previous = SetThreadAffinityMask(GetCurrentThread(), process);
        if (previous == 0) return "";
        SetThreadAffinityMask(GetCurrentThread(), previous);
        AddMask(cpus, Groups().front(), previous);
    }
    return CpuListText(cpus);
}

namespace {

// The system fills an array of these, so the size must match its own: five 8-byte counters and a
// ULONG, padded to 48 bytes.
struct ProcessorTimes {  // SYSTEM_PROCESSOR_PERFORMANCE_INFORMATION, 100 ns units
    LARGE_INTEGER idle, kernel, user, dpc, interrupt;
    ULONG reserved2;
};

using QuerySystemInformation = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);

// Joins the halves into one 64-bit count of 100 ns: high 1 and low 0 make 4294967296 units, about
// 429.5 s.
double Seconds(const FILETIME& t) {
    return static_cast<double>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) * 1e-7;
}

}  // namespace

// Running totals, so a load needs two readings. Where the query gives nothing for cpu, busy and
// interrupts keep their initial values; own is the time of the whole process, on whichever CPUs it
// ran.
CpuTime ReadCpuTime(int cpu) {
    CpuTime time;
    static const auto query = reinterpret_cast<QuerySystemInformation>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    const long online = OnlineCpus();
    if (query && cpu >= 0 && cpu < online) {
        std::vector<ProcessorTimes> times(static_cast<size_t>(online));
        // Bytes written, which may cover fewer records than the buffer holds: 64 records are 3072
        // bytes, while CPU 70 needs 71 * 48 = 3408, so it is left unread.
        ULONG got = 0;
        // SystemProcessorPerformanceInformation: the calling thread's group.
        if (query(8, times.data(), static_cast<ULONG>(times.size() * sizeof(ProcessorTimes)), &got) == 0 &&
            got >= (static_cast<ULONG>(cpu) + 1) * sizeof(ProcessorTimes)) {
            const ProcessorTimes& t = times[static_cast<size_t>(cpu)];
            // Kernel time includes the idle time.
            time.busy = static_cast<double>(t.kernel.QuadPart - t.idle.QuadPart + t.user.QuadPart) * 1e-7;
            time.interrupts = static_cast<double>(t.dpc.QuadPart + t.interrupt.QuadPart) * 1e-7;
        }
    }
    FILETIME created, exited, kernel, user;
    if (GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        time.own = Seconds(kernel) + Seconds(user);
    return time;
}

// Follows the system clock, so it can jump when that is set. Seconds since 1601 are near 1.3e10,
// where doubles lie about 2 µs apart, which limits the result's resolution.
double WallClockSeconds() {
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    // From 1601 to 1970: 11644473600 s.
    return Seconds(now) - 11644473600.0;
}

unsigned long ProcessId() { return GetCurrentProcessId(); }

std::vector<SystemCpuPlace> ReadSystemTopology() {
    std::vector<SystemCpuPlace> places;
    DWORD size = 0;
    // With no buffer the call is meant to fail, leaving the needed size behind; the error code
    // tells this from a real failure.
    GetLogicalProcessorInformationEx(RelationAll, nullptr, &size);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return places;
    std::vector<unsigned char> buffer(size);
    auto* first = reinterpret_cast<SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX*>(buffer.data());
    if (!GetLogicalProcessorInformationEx(RelationAll, first, &size)) return places;
    const std::vector<Group> groups = Groups();
    // Finds the CPU's entry or adds one. The reference holds only until the next push_back on
    // places, so callers fetch it afresh for each CPU.
    auto placeOf = [&places](int cpu) -> SystemCpuPlace& {
        for (SystemCpuPlace& p : places)
            if (p.cpu == cpu) return p;
        places.push_back({});
        places.back().cpu = cpu;
        return places.back();
    };
    // Each core and each package lists its processors as group masks; the
    // record's position numbers it.
    int cores = 0, packages = 0;
    // Records differ in length, so each one's Size leads to the next; a Size of 0 would keep the
    // loop in place forever.
    for (DWORD at = 0; at < size;) {
        const auto* info = reinterpret_cast<const SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX*>(buffer.data() + at);
        if (info->Size == 0) break;
        if (info->Relationship == RelationProcessorCore || info->Relationship == RelationProcessorPackage) {
            const bool core = info->Relationship == RelationProcessorCore;
            const int number = core ? cores++ : packages++;
            const PROCESSOR_RELATIONSHIP& r = info->Processor;
            // The byte after Flags: EfficiencyClass since Windows 10, a
            // reserved 0 before it, and still Reserved[0] in MinGW's headers.
            const int efficiencyClass = reinterpret_cast<const BYTE*>(&r.Flags)[1];
            // A package may span several groups, with one mask for each; all of them get the same
            // number.
            for (WORD i = 0; i < r.GroupCount; ++i) {
                for (const Group& group : groups) {
                    if (group.number != r.GroupMask[i].Group) continue;
                    std::vector<int> cpus;
                    AddMask(cpus, group, r.GroupMask[i].Mask);
                    for (int cpu : cpus) {
                        SystemCpuPlace& p = placeOf(cpu);
                        if (core) {
                            p.core = number;
                            p.efficiencyClass = efficiencyClass;
                        } else {
                            p.package = number;
                        }
                    }
                }
            }
        }
        if (info->Relationship == RelationCache) {
            // Each cache instance with the CPUs that share it (its first
            // group's, which is all of them where one group holds them).
            const CACHE_RELATIONSHIP& r = info->Cache;
            SystemCache cache;
            cache.level = r.Level;
            cache.type = r.Type == CacheData ? CpuCache::Type::Data
                         : r.Type == CacheInstruction ? CpuCache::Type::Instruction
                                                      : CpuCache::Type::Unified;
            cache.size = r.CacheSize;
            // 0xFF is the system's mark for a fully associative cache, not a count of ways; it is
            // passed on as 0.
            cache.ways = r.Associativity == 0xFF ? 0 : r.Associativity;
            cache.lineSize = r.LineSize;
            for (const Group& group : groups)
                if (group.number == r.GroupMask.Group) AddMask(cache.sharedWith, group, r.GroupMask.Mask);
            std::sort(cache.sharedWith.begin(), cache.sharedWith.end());
            // Each sharing CPU gets its own copy: a cache shared by eight CPUs is stored eight
            // times, with the same sharedWith. Trace caches, which the mapping above would call
            // Unified, are left out.
            if (r.Type != CacheTrace)
                for (int cpu : cache.sharedWith) placeOf(cpu).caches.push_back(cache);
        }
        at += info->Size;
    }
    for (SystemCpuPlace& p : places)
        std::sort(p.caches.begin(), p.caches.end(), [](const SystemCache& a, const SystemCache& b) {
            return std::make_pair(a.level, a.type) < std::make_pair(b.level, b.type);
        });
    // Entries were added in the order the records named them. Sorting moves them, so it has to
    // wait until placeOf is done.
    std::sort(places.begin(), places.end(),
              [](const SystemCpuPlace& a, const SystemCpuPlace& b) { return a.cpu < b.cpu; });
    return places;
}

}  // namespace console
