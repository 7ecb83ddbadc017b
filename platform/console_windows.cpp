// The console's system calls on Windows (zentorik-cli.exe): KERNEL32 and
// ADVAPI32, and NTDLL where only it gives a fact as the system holds it.
// Its CPUs are in console_windows_cpus.cpp, what the system and the
// processor's registry entry say of themselves in console_windows_machine.cpp.
#include <windows.h>
#include <ntsecapi.h>  // RtlGenRandom

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "console.h"
#include "messages.h"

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

namespace {

// --output's file while it is written, and where it goes.
HANDLE resultsHandle = INVALID_HANDLE_VALUE;
std::wstring resultsPath, resultsTemporary;

// The command line's words are in the ANSI code page, as main gets them.
std::wstring Wide(const std::string& text) {
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
    return wide;
}

void SetErrnoFrom(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_NETPATH: errno = ENOENT; break;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
        case ERROR_SHARING_VIOLATION: errno = EACCES; break;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: errno = ENOSPC; break;
        default: errno = EIO; break;
    }
}

// Marks the new file to be removed when its handle closes, or takes the mark
// off. While it is written the file is marked: however the process ends
// before the file is put in place (the console closed, a SIGTERM under
// Wine, TerminateProcess), the system closes the handle and removes it.
bool RemovedOnClose(HANDLE handle, bool removed) {
    FILE_DISPOSITION_INFO info{};
    info.DeleteFile = removed;
    return SetFileInformationByHandle(handle, FileDispositionInfo, &info, sizeof info) != 0;
}

// Set once --output's file is put in place or removed: a console that is
// closing waits for it.
HANDLE resultsSettled = CreateEventW(nullptr, TRUE, FALSE, nullptr);

// A part of a name nobody can foresee, from the system's random source.
std::wstring RandomPart() {
    static const wchar_t kLetters[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[12] = {};
    if (!RtlGenRandom(bytes, sizeof bytes)) {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        unsigned long long mix = static_cast<unsigned long long>(now.QuadPart) ^
                                 static_cast<unsigned long long>(GetCurrentProcessId()) << 40;
        for (unsigned char& b : bytes) {
            mix = mix * 6364136223846793005ull + 1442695040888963407ull;
            b = static_cast<unsigned char>(mix >> 56);
        }
    }
    std::wstring part;
    for (unsigned char b : bytes) part += kLetters[b % (sizeof kLetters / sizeof kLetters[0] - 1)];
    return part;
}

}  // namespace

bool OpenResultsFile(const std::string& path) {
    const std::wstring wide = Wide(path);
    const DWORD attributes = wide.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide.c_str());
    if (wide.empty() || wide.back() == L'\\' || wide.back() == L'/' ||
        (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))) {
        errno = EISDIR;
        return false;
    }
    // ".NAME.RANDOM" beside it, never ending as NAME does, so that a
    // collector reading *.prom passes it by.
    const size_t slash = wide.find_last_of(L"\\/:");
    const std::wstring folder = slash == std::wstring::npos ? L"" : wide.substr(0, slash + 1);
    const std::wstring name = slash == std::wstring::npos ? wide : wide.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring temporary = folder + L"." + name + L"." + RandomPart();
        // CREATE_NEW: never a file that is there already. DELETE: the
        // right to mark it to be removed on close.
        HANDLE handle = CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
            SetErrnoFrom(error);
            return false;
        }
        RemovedOnClose(handle, true);
        resultsHandle = handle;
        resultsPath = wide;
        resultsTemporary = temporary;
        return true;
    }
    errno = EEXIST;
    return false;
}

bool KeepResultsFile() {
    if (resultsHandle == INVALID_HANDLE_VALUE) return true;
    bool kept = FlushFileBuffers(resultsHandle) != 0 && RemovedOnClose(resultsHandle, false);
    DWORD error = kept ? 0 : GetLastError();
    CloseHandle(resultsHandle);
    resultsHandle = INVALID_HANDLE_VALUE;
    if (kept && MoveFileExW(resultsTemporary.c_str(), resultsPath.c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        SetEvent(resultsSettled);
        return true;
    }
    if (kept) error = GetLastError();
    DeleteFileW(resultsTemporary.c_str());
    SetEvent(resultsSettled);
    SetErrnoFrom(error);
    return false;
}

void DropResultsFile() {
    if (resultsHandle == INVALID_HANDLE_VALUE) return;
    CloseHandle(resultsHandle);  // marked: removed as it closes
    resultsHandle = INVALID_HANDLE_VALUE;
    DeleteFileW(resultsTemporary.c_str());
    SetEvent(resultsSettled);
}

bool WriteOut(const std::string& text) {
    if (resultsHandle != INVALID_HANDLE_VALUE) {
        for (size_t at = 0; at < text.size();) {
            DWORD written = 0;
            if (!WriteFile(resultsHandle, text.data() + at, static_cast<DWORD>(text.size() - at), &written,
                           nullptr)) {
                SetErrnoFrom(GetLastError());
                return false;
            }
            at += written;
        }
        return true;
    }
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

namespace {

// The columns of the console window behind the standard handle `stream`; 0
// where it is no console.
size_t WindowColumns(DWORD stream) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(GetStdHandle(stream), &info)) return 0;
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    return columns > 0 ? static_cast<size_t>(columns) : 0;
}

}  // namespace

size_t TerminalWidth() { return WindowColumns(STD_ERROR_HANDLE); }

size_t LineColumns(bool standardError) {
    const size_t columns = WindowColumns(standardError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    return columns > 1 ? columns - 1 : 0;
}

// --- Interruptions ------------------------------------------------------

namespace {

// The console calls the handler on a thread of its own; the run looks at the
// flag between measurements, as it does for SIGINT on Linux.
std::atomic<int> interrupted{0};

BOOL WINAPI OnControl(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            interrupted = SIGINT;
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            // The system ends the process when this returns, or some
            // seconds after: the run is asked to stop as by SIGTERM, and
            // given most of those seconds to put --output's file in place.
            // A file it could not is removed as the process ends (marked
            // in OpenResultsFile).
            interrupted = SIGTERM;
            if (resultsHandle != INVALID_HANDLE_VALUE) WaitForSingleObject(resultsSettled, 4000);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

// A process started with Ctrl-C ignored (CREATE_NEW_PROCESS_GROUP, or a
// parent that ignored it) is never handed the event: it stays ignored.
void CatchInterrupt() { SetConsoleCtrlHandler(OnControl, TRUE); }

int Interruption() { return interrupted; }

// --- The priority -------------------------------------------------------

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

// MinGW's C library has its texts in English alone.
std::string SystemErrorText(int number, const char*) { return std::strerror(number); }

const char* const kPriorityRefusedWarning =
    N_("zentorik: warning: the priority raise was refused (REALTIME_PRIORITY_CLASS not granted; "
       "Windows gives HIGH_PRIORITY_CLASS instead to a user without the right), so other work can "
       "preempt a timed loop and the readings are noisier (MIPS can read far above the core's "
       "clock); run from an administrator's console, or grant the user the \"Increase scheduling "
       "priority\" right (SeIncreaseBasePriorityPrivilege)\n");

}  // namespace console
