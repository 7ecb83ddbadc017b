// Whether the thread was switched out, on Windows: the cycles the system
// charged the thread (QueryThreadCycleTime) against the counter's advance.
//
// Wine answers QueryThreadCycleTime with 0 and GetThreadTimes in 10 ms
// steps, so neither can tell a switch within a pair of loops. Under Wine on
// a Linux host, though, the thread is a Linux thread, and the host's kernel
// counts its context switches: there the thread asks the kernel itself
// (getrusage of RUSAGE_THREAD, by its system call number), as the Linux
// build does. Wine is told from Windows by ntdll's wine_get_host_version,
// which Windows has not; the system call is made only where that names Linux.
#include <windows.h>

#include <cstring>
#include <intrin.h>

#include "../core/platform.h"
#include "switches.h"

namespace {

using HostVersion = void(__cdecl*)(const char** sysname, const char** release);

bool OnWineOnLinux() {
    static const bool onLinux = [] {
        HMODULE ntdll = GetModuleHandleA("ntdll.dll");
        if (!ntdll) return false;
        auto host = reinterpret_cast<HostVersion>(
            reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_host_version")));
        if (!host) return false;
        const char* sysname = nullptr;
        const char* release = nullptr;
        host(&sysname, &release);
        return sysname && std::strcmp(sysname, "Linux") == 0;
    }();
    return onLinux;
}

// Linux's struct rusage: two timevals, then fourteen longs, of which
// ru_nvcsw and ru_nivcsw are the last two; a long is the word of the
// build's mode (the host process is of the same mode as the .exe).
#if defined(__x86_64__)
using HostLong = int64_t;
#else
using HostLong = int32_t;
#endif
constexpr int kRusageLongs = 4 + 14;
constexpr int kVoluntary = 16, kInvoluntary = 17;
constexpr long kRusageThread = 1;

// The kernel's answer, or false where it gives none.
bool HostSwitches(uint64_t& switches) {
    HostLong usage[kRusageLongs] = {};
    long result;
#if defined(__x86_64__)
    asm volatile("syscall"
                 : "=a"(result)
                 : "a"(98L), "D"(kRusageThread), "S"(usage)  // getrusage
                 : "rcx", "r11", "memory");
#else
    asm volatile("int $0x80"
                 : "=a"(result)
                 : "a"(77L), "b"(kRusageThread), "c"(usage)  // getrusage
                 : "memory");
#endif
    if (result != 0) return false;
    switches = static_cast<uint64_t>(usage[kVoluntary]) + static_cast<uint64_t>(usage[kInvoluntary]);
    return true;
}

}  // namespace

ThreadMark PlatformMarkThread() {
    ThreadMark mark{0, 0, 0};
    if (OnWineOnLinux() && HostSwitches(mark.switches)) return mark;
    ULONG64 cycles = 0;
    QueryThreadCycleTime(GetCurrentThread(), &cycles);
    mark.cycles = cycles;
    mark.counter = __rdtsc();
    return mark;
}

bool PlatformSwitchedOut(const ThreadMark& first, const ThreadMark& last) {
    if (OnWineOnLinux() && last.counter == 0 && first.counter == 0)
        return CountsShowASwitch(first.switches, last.switches);
    // A system that charges no cycles at all can tell nothing: the pair stands.
    if (last.cycles == first.cycles) return false;
    return CyclesShowASwitch(last.counter - first.counter, last.cycles - first.cycles);
}
