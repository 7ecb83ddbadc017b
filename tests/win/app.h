// zentorik.exe as a user's tools see it: a process of its own, looked at and
// driven through its windows only.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace ui {

// A path of the Linux build tree as a Windows program under Wine reaches it,
// through the drive Z:.
std::string WindowsPath(const std::string& unixPath);

class App {
public:
    // Starts zentorik.exe shown normally and waits until its main window is
    // up and its message loop idle.
    App();
    // Closes the window if the test left it open; ends the process if that
    // does not end it.
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    HWND window() const { return window_; }
    HWND list() const { return list_; }  // the main window's child 101
    HANDLE process() const { return process_.hProcess; }

    // A WM_COMMAND as the menu (code 0) or a control sends it; gives the
    // window procedure's answer once the measurement, if any, has ended.
    LRESULT Command(WORD id, WORD code = 0, LPARAM control = 0) const;

    // Whether the window's thread takes a WM_NULL and answers it within
    // `timeoutMs`: the program is alive and its message loop runs.
    bool Answers(DWORD timeoutMs = 5000) const;

    // Gives the main window a client area of about `width` x `height`.
    void ResizeClient(LONG width, LONG height) const;
    LONG ItemHeight() const;  // the list box's line height

    // The results list as the list box holds it: LB_GETCOUNT, and each line
    // read back with LB_GETTEXT, as Windows-1251 bytes or as the characters
    // the list box shows.
    int Count() const;
    std::vector<std::string> Lines() const;
    std::wstring LineW(int index) const;

    // Posts `message` to the main window and waits for the process to end;
    // gives its exit value, or STILL_ACTIVE if it did not end in time.
    DWORD CloseWith(UINT message, WPARAM wParam = 0);

private:
    PROCESS_INFORMATION process_{};
    HWND window_ = nullptr;
    HWND list_ = nullptr;
};

// Leaves a picture of the main window as the screen shows it, for a person
// to look at: ZENTORIK_SCREENSHOT_DIR/zentorik-wine-NAME.png.
void LeaveScreenshot(const App& app, const std::string& name);

// Runs a command line of the host system through /bin/sh (xdotool, import)
// and waits for it; gives its exit status, or -1 if it did not finish in time.
int RunOnHost(const std::string& command);

}  // namespace ui
