// The console's system calls on Windows (zentorik-cli.exe): KERNEL32 and
// ADVAPI32, and NTDLL where only it gives a fact as the system holds it.
#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>

#include "console.h"
#include "i18n/language.h"

namespace console {

const char* const kProgramName = "zentorik-cli";

// --- Output -------------------------------------------------------------

namespace {

// Text for a console goes in as UTF-16 through the console's own write, so
// it reads right whatever the console's code page; text for a file or a pipe
// goes out as the UTF-8 bytes themselves, untranslated (no CR before LF):
// the same bytes the Linux console writes.
bool outputAsBytes = false;

bool WriteHandle(DWORD which, const std::string& text, bool& brokenPipe) {
    brokenPipe = false;
    HANDLE handle = GetStdHandle(which);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) {
        errno = EBADF;
        return false;
    }
    DWORD mode;
    if (!(which == STD_OUTPUT_HANDLE && outputAsBytes) && GetConsoleMode(handle, &mode)) {
        if (text.empty()) return true;
        const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                               nullptr, 0);
        std::wstring wide(static_cast<size_t>(length), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
        for (size_t at = 0; at < wide.size();) {
            DWORD written = 0;
            if (!WriteConsoleW(handle, wide.data() + at, static_cast<DWORD>(wide.size() - at), &written,
                               nullptr) ||
                written == 0) {
                errno = EIO;
                return false;
            }
            at += written;
        }
        return true;
    }
    for (size_t at = 0; at < text.size();) {
        DWORD written = 0;
        if (!WriteFile(handle, text.data() + at, static_cast<DWORD>(text.size() - at), &written, nullptr)) {
            const DWORD error = GetLastError();
            brokenPipe = error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA ||
                         error == ERROR_PIPE_NOT_CONNECTED;
            errno = error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? ENOSPC
                    : brokenPipe                                                ? EPIPE
                                                                                : EIO;
            return false;
        }
        at += written;
    }
    return true;
}

}  // namespace

void PrepareOutput() {}

void WriteOutAsBytes(bool bytes) { outputAsBytes = bytes; }

bool WriteOut(const std::string& text) {
    bool brokenPipe;
    if (WriteHandle(STD_OUTPUT_HANDLE, text, brokenPipe)) return true;
    // As a Unix filter ends when its reader goes away: quietly, with the
    // status a shell shows for SIGPIPE.
    if (brokenPipe) ExitProcess(128 + 13);
    return false;
}

void WriteErr(const std::string& text) {
    bool brokenPipe;
    WriteHandle(STD_ERROR_HANDLE, text, brokenPipe);
}

bool StderrIsTerminal() {
    DWORD mode;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

// The console's window can be resized at any time: its width is read from
// the screen buffer at every call, so the next line drawn fits it.
void WatchTerminalWidth() {}
void StopWatchingTerminalWidth() {}

size_t TerminalWidth() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) return 0;
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    return columns > 0 ? static_cast<size_t>(columns) : 0;
}

// --- Interruptions ------------------------------------------------------

namespace {

// The console calls the handler on a thread of its own; the run looks at the
// flag between measurements, as it does for SIGINT on Linux.
std::atomic<int> interrupted{0};

BOOL WINAPI OnControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    interrupted = SIGINT;
    return TRUE;
}

}  // namespace

// A process started with Ctrl-C ignored (CREATE_NEW_PROCESS_GROUP, or a
// parent that ignored it) is never handed the event: it stays ignored.
void CatchInterrupt() { SetConsoleCtrlHandler(OnControl, TRUE); }

int Interruption() { return interrupted; }

// --- CPUs ---------------------------------------------------------------

namespace {

// The active processors of each processor group; a CPU's number counts the
// groups before its own, as Task Manager numbers them.
struct Group {
    WORD number;
    DWORD count;
    int first;
};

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

KAFFINITY Bit(DWORD index) { return static_cast<KAFFINITY>(1) << index; }

void AddMask(std::vector<int>& cpus, const Group& group, KAFFINITY mask) {
    for (DWORD i = 0; i < group.count && i < sizeof(KAFFINITY) * 8; ++i)
        if (mask & Bit(i)) cpus.push_back(group.first + static_cast<int>(i));
}

}  // namespace

const char* const kCpusAllowedName = N_("thread affinity");

std::vector<int> AllowedCpus() {
    const std::vector<Group> groups = Groups();
    std::vector<int> cpus;
    DWORD_PTR process = 0, system = 0;
    USHORT numbers[64];
    USHORT count = 64;
    const bool several = GetProcessGroupAffinity(GetCurrentProcess(), &count, numbers) && count > 1;
    if (several) {
        // A process across groups has no one mask: every active processor
        // of each of its groups.
        for (USHORT i = 0; i < count; ++i)
            for (const Group& group : groups)
                if (group.number == numbers[i]) AddMask(cpus, group, ~static_cast<KAFFINITY>(0));
    } else if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) {
        const WORD number = count == 1 ? numbers[0] : 0;
        for (const Group& group : groups)
            if (group.number == number) AddMask(cpus, group, process);
    }
    std::sort(cpus.begin(), cpus.end());
    return cpus;
}

int CurrentCpu() {
    PROCESSOR_NUMBER now;
    GetCurrentProcessorNumberEx(&now);
    for (const Group& group : Groups())
        if (group.number == now.Group) return group.first + now.Number;
    return -1;
}

bool PinTo(int cpu) {
    const std::vector<Group> groups = Groups();
    for (const Group& group : groups) {
        if (cpu < group.first || cpu >= group.first + static_cast<int>(group.count)) continue;
        const DWORD index = static_cast<DWORD>(cpu - group.first);
        if (index >= sizeof(KAFFINITY) * 8) return false;
        if (groups.size() == 1) return SetThreadAffinityMask(GetCurrentThread(), Bit(index)) != 0;
        GROUP_AFFINITY affinity{};
        affinity.Mask = Bit(index);
        affinity.Group = group.number;
        return SetThreadGroupAffinity(GetCurrentThread(), &affinity, nullptr) != 0;
    }
    return false;
}

long OnlineCpus() {
    long online = 0;
    for (const Group& group : Groups()) online += static_cast<long>(group.count);
    return online;
}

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
        const DWORD_PTR previous = SetThreadAffinityMask(GetCurrentThread(), process);
        if (previous == 0) return "";
        SetThreadAffinityMask(GetCurrentThread(), previous);
        AddMask(cpus, Groups().front(), previous);
    }
    return CpuListText(cpus);
}

namespace {

struct ProcessorTimes {  // SYSTEM_PROCESSOR_PERFORMANCE_INFORMATION, 100 ns units
    LARGE_INTEGER idle, kernel, user, reserved1[2];
    ULONG reserved2;
};

using QuerySystemInformation = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);

double Seconds(const FILETIME& t) {
    return static_cast<double>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) * 1e-7;
}

}  // namespace

CpuTime ReadCpuTime(int cpu) {
    CpuTime time;
    static const auto query = reinterpret_cast<QuerySystemInformation>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    const long online = OnlineCpus();
    if (query && cpu >= 0 && cpu < online) {
        std::vector<ProcessorTimes> times(static_cast<size_t>(online));
        ULONG got = 0;
        // SystemProcessorPerformanceInformation: the calling thread's group.
        if (query(8, times.data(), static_cast<ULONG>(times.size() * sizeof(ProcessorTimes)), &got) == 0 &&
            got >= (static_cast<ULONG>(cpu) + 1) * sizeof(ProcessorTimes)) {
            const ProcessorTimes& t = times[static_cast<size_t>(cpu)];
            // Kernel time includes the idle time.
            time.busy = static_cast<double>(t.kernel.QuadPart - t.idle.QuadPart + t.user.QuadPart) * 1e-7;
        }
    }
    FILETIME created, exited, kernel, user;
    if (GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        time.own = Seconds(kernel) + Seconds(user);
    return time;
}

double WallClockSeconds() {
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    // From 1601 to 1970: 11644473600 s.
    return Seconds(now) - 11644473600.0;
}

// --- What --info reports ----------------------------------------------

namespace {

template <typename F>
F Ntdll(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name)));
}

std::string Utf8(const wchar_t* text) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) return "";
    std::string out(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], length, nullptr, nullptr);
    out.resize(static_cast<size_t>(length - 1));
    return out;
}

}  // namespace

SystemNames ReadSystemNames() {
    SystemNames names;
    names.os = "Windows";
    // The version as the system holds it: GetVersionEx answers what the
    // program's manifest lets it see, RtlGetVersion the truth.
    RTL_OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (auto get = Ntdll<LONG(WINAPI*)(RTL_OSVERSIONINFOW*)>("RtlGetVersion"); get && get(&version) == 0) {
        names.release = std::to_string(version.dwMajorVersion) + "." + std::to_string(version.dwMinorVersion) +
                        "." + std::to_string(version.dwBuildNumber);
        names.version = "build " + std::to_string(version.dwBuildNumber);
        const std::string pack = Utf8(version.szCSDVersion);
        if (!pack.empty()) names.version += " " + pack;
    }
    // Wine says what it is and what it runs on; Windows has no such call.
    if (auto wine = Ntdll<const char*(CDECL*)()>("wine_get_version")) {
        names.version += std::string(" (Wine ") + wine();
        const char *system = nullptr, *release = nullptr;
        if (auto host = Ntdll<void(CDECL*)(const char**, const char**)>("wine_get_host_version")) {
            host(&system, &release);
            if (system && release) names.version += std::string(" on ") + system + " " + release;
        }
        names.version += ")";
    }
    SYSTEM_INFO info;
    GetNativeSystemInfo(&info);
    switch (info.wProcessorArchitecture) {
        case PROCESSOR_ARCHITECTURE_AMD64: names.architecture = "x86_64"; break;
        case PROCESSOR_ARCHITECTURE_INTEL: names.architecture = "i686"; break;
        case PROCESSOR_ARCHITECTURE_ARM64: names.architecture = "aarch64"; break;
        default: names.architecture = "architecture " + std::to_string(info.wProcessorArchitecture);
    }
    wchar_t host[256];
    DWORD length = sizeof host / sizeof host[0];
    if (GetComputerNameExW(ComputerNameDnsHostname, host, &length)) names.host = Utf8(host);
    return names;
}

// Windows keeps no kernel log to read a calibration from. What stands in for
// it is the rate the system measured at start and keeps in the processor's
// registry entry, in whole MHz.
const char* const kCounterRateLabel = N_("system's counter rate");
const char* const kNoCalibrationLine = "";

std::vector<SystemCpuPlace> ReadSystemTopology() {
    std::vector<SystemCpuPlace> places;
    DWORD size = 0;
    GetLogicalProcessorInformationEx(RelationAll, nullptr, &size);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return places;
    std::vector<unsigned char> buffer(size);
    auto* first = reinterpret_cast<SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX*>(buffer.data());
    if (!GetLogicalProcessorInformationEx(RelationAll, first, &size)) return places;
    const std::vector<Group> groups = Groups();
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
        at += info->Size;
    }
    std::sort(places.begin(), places.end(),
              [](const SystemCpuPlace& a, const SystemCpuPlace& b) { return a.cpu < b.cpu; });
    return places;
}

std::string ReadMicrocode(std::string& source) {
    // "Update Revision": eight bytes, the revision in the upper four.
    source = "HKLM\\HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0 Update Revision";
    unsigned char value[8] = {};
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0",
                     L"Update Revision", RRF_RT_REG_BINARY, nullptr, value, &size) != ERROR_SUCCESS ||
        size != sizeof value)
        return "";
    const uint32_t revision = value[4] | value[5] << 8 | value[6] << 16 | static_cast<uint32_t>(value[7]) << 24;
    if (revision == 0) return "";
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(revision));
    return text;
}

void ReadSystemCounterRate(double& mhz, std::string& source) {
    mhz = 0;
    DWORD value = 0, size = sizeof value;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", L"~MHz",
                     RRF_RT_REG_DWORD, nullptr, &value, &size) == ERROR_SUCCESS &&
        value > 0) {
        mhz = value;
        source = N_("the registry's ~MHz of the first processor, in whole MHz");
        return;
    }
    source = N_("not in the registry (~MHz of the first processor)");
}

namespace {

struct ClassName {
    DWORD value;
    int rank;
    const char* name;
};
constexpr ClassName kClasses[] = {
    {IDLE_PRIORITY_CLASS, 0, "IDLE_PRIORITY_CLASS"},
    {BELOW_NORMAL_PRIORITY_CLASS, 1, "BELOW_NORMAL_PRIORITY_CLASS"},
    {NORMAL_PRIORITY_CLASS, 2, "NORMAL_PRIORITY_CLASS"},
    {ABOVE_NORMAL_PRIORITY_CLASS, 3, "ABOVE_NORMAL_PRIORITY_CLASS"},
    {HIGH_PRIORITY_CLASS, 4, "HIGH_PRIORITY_CLASS"},
    {REALTIME_PRIORITY_CLASS, 5, "REALTIME_PRIORITY_CLASS"},
};

std::string ThreadPriorityName(int priority) {
    switch (priority) {
        case THREAD_PRIORITY_IDLE: return "THREAD_PRIORITY_IDLE";
        case THREAD_PRIORITY_LOWEST: return "THREAD_PRIORITY_LOWEST";
        case THREAD_PRIORITY_BELOW_NORMAL: return "THREAD_PRIORITY_BELOW_NORMAL";
        case THREAD_PRIORITY_NORMAL: return "THREAD_PRIORITY_NORMAL";
        case THREAD_PRIORITY_ABOVE_NORMAL: return "THREAD_PRIORITY_ABOVE_NORMAL";
        case THREAD_PRIORITY_HIGHEST: return "THREAD_PRIORITY_HIGHEST";
        case THREAD_PRIORITY_TIME_CRITICAL: return "THREAD_PRIORITY_TIME_CRITICAL";
        default: return "thread priority " + std::to_string(priority);
    }
}

}  // namespace

PriorityState ReadPriority() {
    PriorityState state;
    const DWORD priorityClass = GetPriorityClass(GetCurrentProcess());
    std::string name = "priority class " + std::to_string(priorityClass);
    for (const ClassName& c : kClasses)
        if (c.value == priorityClass) {
            state.level = c.rank;
            name = c.name;
        }
    state.top = state.level >= 4;
    state.realtime = priorityClass == REALTIME_PRIORITY_CLASS;
    state.policy = name + ", " + ThreadPriorityName(GetThreadPriority(GetCurrentThread()));
    return state;
}

std::string PriorityDescription(const PriorityState& state) { return state.policy; }

const char* const kPriorityRefusedWarning =
    N_("zentorik: warning: the priority raise was refused (REALTIME_PRIORITY_CLASS not granted; "
       "Windows gives HIGH_PRIORITY_CLASS instead to a user without the right), so other work can "
       "preempt a timed loop and the readings are noisier (MIPS can read far above the core's "
       "clock); run from an administrator's console, or grant the user the \"Increase scheduling "
       "priority\" right (SeIncreaseBasePriorityPrivilege)\n");

// gettext on Windows reads the user's display language where the environment
// names no locale; so does this.
const char* SystemLocale() {
    static std::string name = [] {
        wchar_t wide[LOCALE_NAME_MAX_LENGTH] = {};
        if (!LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), wide,
                              LOCALE_NAME_MAX_LENGTH, 0))
            return std::string();
        std::string text = Utf8(wide);  // "ru-RU"
        for (char& c : text)
            if (c == '-') c = '_';
        return text;
    }();
    return name.empty() ? nullptr : name.c_str();
}

}  // namespace console
