#include "app.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace ui {

namespace {

constexpr DWORD kStartTimeoutMs = 30000;
constexpr DWORD kCommandTimeoutMs = 60000;  // the longest measurement takes about 1.5 s
constexpr DWORD kCloseTimeoutMs = 15000;

struct Search {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK FindMainWindow(HWND hwnd, LPARAM data) {
    Search* search = reinterpret_cast<Search*>(data);
    DWORD processId = 0;
    GetWindowThreadProcessId(hwnd, &processId);
    if (processId != search->processId || !IsWindowVisible(hwnd) || GetWindow(hwnd, GW_OWNER))
        return TRUE;
    search->found = hwnd;
    return FALSE;
}

bool FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

std::string WindowsPath(const std::string& unixPath) {
    std::string path = unixPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path.rfind('\\', 0) == 0 ? "Z:" + path : path;
}

App::App() {
    std::string exe = WindowsPath(ZENTORIK_EXE);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    // Wine refuses a start now and then just after a dialog of the program
    // before has closed; a few tries apart, then the system's reason.
    bool started = false;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        if (attempt) Sleep(500);
        started = CreateProcessA(exe.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                 &process_) != 0;
    }
    if (!started)
        throw std::runtime_error("cannot start " + exe + ": error " + std::to_string(GetLastError()));
    WaitForInputIdle(process_.hProcess, kStartTimeoutMs);

    Search search{process_.dwProcessId, nullptr};
    for (DWORD waited = 0; !search.found && waited < kStartTimeoutMs; waited += 50) {
        EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&search));
        if (!search.found) Sleep(50);
    }
    if (!search.found) throw std::runtime_error("zentorik.exe shows no window");
    window_ = search.found;
    list_ = GetDlgItem(window_, 101);
}

App::~App() {
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT &&
        CloseWith(WM_CLOSE) == STILL_ACTIVE)
        TerminateProcess(process_.hProcess, 99);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
}

LRESULT App::Command(WORD id, WORD code, LPARAM control) const {
    DWORD_PTR answer = 0xDEAD;
    if (!SendMessageTimeoutA(window_, WM_COMMAND, MAKEWPARAM(id, code), control, SMTO_NORMAL,
                             kCommandTimeoutMs, &answer)) {
        DWORD exitValue = STILL_ACTIVE;
        GetExitCodeProcess(process_.hProcess, &exitValue);
        throw std::runtime_error("WM_COMMAND " + std::to_string(id) + " got no answer" +
                                 (exitValue == STILL_ACTIVE
                                      ? std::string()
                                      : "; zentorik.exe ended with " + std::to_string(exitValue)));
    }
    return static_cast<LRESULT>(answer);
}

bool App::Answers(DWORD timeoutMs) const {
    DWORD_PTR answer = 0;
    return SendMessageTimeoutA(window_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, timeoutMs, &answer) != 0;
}

void App::ResizeClient(LONG width, LONG height) const {
    RECT frame{0, 0, width, height};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, TRUE);
    SetWindowPos(window_, nullptr, 40, 40, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

LONG App::ItemHeight() const {
    return static_cast<LONG>(SendMessageA(list_, LB_GETITEMHEIGHT, 0, 0));
}

int App::Count() const { return static_cast<int>(SendMessageA(list_, LB_GETCOUNT, 0, 0)); }

std::vector<std::string> App::Lines() const {
    // Wine answers another process's LB_GETTEXT in UTF-16 even through
    // SendMessageA, so the lines are read through the Unicode interface and
    // turned back into the Windows-1251 bytes they were appended as.
    std::vector<std::string> lines;
    for (int i = 0, n = Count(); i < n; ++i) {
        std::wstring text = LineW(i);
        char bytes[256] = {};  // a line has at most 99 characters
        int length = WideCharToMultiByte(1251, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                                         bytes, sizeof bytes, nullptr, nullptr);
        lines.emplace_back(bytes, length > 0 ? static_cast<size_t>(length) : 0);
    }
    return lines;
}

std::wstring App::LineW(int index) const {
    wchar_t text[256] = {};
    LRESULT length = SendMessageW(list_, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text));
    return std::wstring(text, length > 0 ? static_cast<size_t>(length) : 0);
}

DWORD App::CloseWith(UINT message, WPARAM wParam) {
    PostMessageA(window_, message, wParam, 0);
    DWORD exitValue = STILL_ACTIVE;
    if (WaitForSingleObject(process_.hProcess, kCloseTimeoutMs) == WAIT_OBJECT_0)
        GetExitCodeProcess(process_.hProcess, &exitValue);
    return exitValue;
}

void LeaveScreenshot(const App& app, const std::string& name) {
    RECT r{};
    GetWindowRect(app.window(), &r);
    std::string crop = std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) + "+" +
                       std::to_string(r.left) + "+" + std::to_string(r.top);
    std::string path = std::string(ZENTORIK_SCREENSHOT_DIR) + "/zentorik-wine-" + name + ".png";
    if (RunOnHost("import -window root -crop " + crop + " +repage " + path) != 0)
        std::fprintf(stderr, "no screenshot %s\n", path.c_str());
}

int RunOnHost(const std::string& command) {
    // Wine starts a host program without a process handle to wait on, so the
    // shell leaves the exit status in a file of the build tree, whole or not
    // at all.
    static int serial = 0;
    std::string status = std::string(ZENTORIK_TEST_DIR) + "/host-" +
                         std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial);
    std::string line = "/bin/sh -c \"" + command + "; echo $? >" + status + ".part && mv " +
                       status + ".part " + status + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    if (!CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started))
        return -1;
    if (started.hThread) CloseHandle(started.hThread);
    if (started.hProcess) CloseHandle(started.hProcess);

    std::string statusFile = WindowsPath(status);
    for (DWORD waited = 0; waited < 30000 && !FileExists(statusFile); waited += 20) Sleep(20);
    int exitStatus = -1;
    if (FILE* f = std::fopen(statusFile.c_str(), "r")) {
        if (std::fscanf(f, "%d", &exitStatus) != 1) exitStatus = -1;
        std::fclose(f);
        DeleteFileA(statusFile.c_str());
    }
    return exitStatus;
}

}  // namespace ui
