// Taking the results out of the window as a user does, with X input events
// under Xvfb: the list's context menu, Ctrl+C and Ctrl+S, the clipboard read
// back here and the saved file read back from the disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app.h"

namespace {

constexpr DWORD kWaitMs = 15000;

std::string At(POINT p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

// The middle of line `index` of the list, in screen coordinates.
POINT LinePoint(const ui::App& app, int index) {
    RECT item{};
    SendMessageW(app.list(), LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    POINT p{(item.left + item.right) / 4, (item.top + item.bottom) / 2};
    ClientToScreen(app.list(), &p);
    return p;
}

void Click(POINT p, int button) {
    ASSERT_EQ(ui::RunOnHost("xdotool mousemove " + At(p) + " click " + std::to_string(button)), 0);
    Sleep(300);
}

// Keys go to the window under the pointer: Xvfb has no window manager.
void Keys(const ui::App& app, const std::string& keys) {
    ASSERT_EQ(ui::RunOnHost("xdotool mousemove " + At(LinePoint(app, 0)) + " key " + keys), 0);
    Sleep(300);
}

bool SetClipboard(const std::wstring& text) {
    if (!OpenClipboard(nullptr)) return false;
    EmptyClipboard();
    size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory) {
        CopyMemory(GlobalLock(memory), text.c_str(), bytes);
        GlobalUnlock(memory);
        if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
    }
    CloseClipboard();
    return memory != nullptr;
}

std::wstring Clipboard() {
    std::wstring text;
    for (int attempt = 0; attempt < 50 && !OpenClipboard(nullptr); ++attempt) Sleep(20);
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const wchar_t* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// What the clipboard holds once it no longer holds `before`, or `before`.
std::wstring ClipboardAfter(const std::wstring& before) {
    std::wstring text = Clipboard();
    for (DWORD waited = 0; text == before && waited < 3000; waited += 100) {
        Sleep(100);
        text = Clipboard();
    }
    return text;
}

std::wstring AllLines(const ui::App& app) {
    std::wstring text;
    for (int i = 0, n = app.Count(); i < n; ++i) text += app.LineW(i) + L"\r\n";
    return text;
}

struct Found {
    DWORD processId;
    const char* className;
    HWND window;
};

BOOL CALLBACK FindOfClass(HWND hwnd, LPARAM data) {
    Found* found = reinterpret_cast<Found*>(data);
    DWORD processId = 0;
    GetWindowThreadProcessId(hwnd, &processId);
    char name[64] = {};
    GetClassNameA(hwnd, name, sizeof name);
    if (processId != found->processId || !IsWindowVisible(hwnd) || std::string(name) != found->className)
        return TRUE;
    found->window = hwnd;
    return FALSE;
}

// The program's visible top-level window of a class: "#32770" a dialog (the
// save dialog, a message box), "#32768" a popup menu; or null.
HWND FindWindowOf(const ui::App& app, const char* className) {
    Found found{GetProcessId(app.process()), className, nullptr};
    EnumWindows(FindOfClass, reinterpret_cast<LPARAM>(&found));
    return found.window;
}

// Whether the program's popup menu is up (or, with `up` false, gone) within
// the wait: keys sent before it is up would go to the list.
bool MenuIs(const ui::App& app, bool up) {
    for (DWORD waited = 0; waited < kWaitMs; waited += 50) {
        if ((FindWindowOf(app, "#32768") != nullptr) == up) return true;
        Sleep(50);
    }
    return false;
}

bool SelectedIs(const ui::App& app, LRESULT index) {
    for (DWORD waited = 0; waited < kWaitMs; waited += 50) {
        if (SendMessageW(app.list(), LB_GETCURSEL, 0, 0) == index) return true;
        Sleep(50);
    }
    return false;
}

// The program's dialog (the save dialog, a message box) once it is up.
HWND WaitForDialog(const ui::App& app) {
    HWND dialog = FindWindowOf(app, "#32770");
    for (DWORD waited = 0; !dialog && waited < kWaitMs; waited += 100) {
        Sleep(100);
        dialog = FindWindowOf(app, "#32770");
    }
    return dialog;
}

bool WaitUntilGone(HWND dialog) {
    for (DWORD waited = 0; IsWindow(dialog) && waited < kWaitMs; waited += 100) Sleep(100);
    return !IsWindow(dialog);
}

std::wstring AllText(HWND dialog) {
    std::wstring text;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t part[1024] = {};
        GetWindowTextW(child, part, 1024);
        text += part;
        text += L"\n";
    }
    return text;
}

// Types `path` into the save dialog's file name and presses its Save
// button.
void SaveAs(HWND dialog, const std::wstring& path) {
    HWND name = GetDlgItem(dialog, 0x47C);  // cmb13, the Explorer dialog's file name
    if (!name) name = GetDlgItem(dialog, 0x480);  // edt1
    ASSERT_NE(name, nullptr) << "no file name field in the save dialog";
    SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

std::string ReadFile(const std::string& path) {
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

std::string Utf8(const std::wstring& text) {
    char bytes[65536];
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes, sizeof bytes,
                                nullptr, nullptr);
    return std::string(bytes, n > 0 ? static_cast<size_t>(n) : 0);
}

// A window with a frequency block and an OR block in it.
class ResultsInput : public ::testing::Test {
protected:
    void SetUp() override {
        SetWindowPos(app.window(), HWND_TOP, 40, 40, 760, 520, SWP_SHOWWINDOW);
        ASSERT_EQ(app.Command(40001), 0);
        ASSERT_EQ(app.Command(40009), 0);
        ASSERT_EQ(app.Count(), 8);
        ASSERT_TRUE(app.Answers());
    }
    // A dialog a failed test left open is cancelled first: Wine's file
    // dialog does not outlive its owner's closing.
    void TearDown() override {
        for (int i = 0; i < 5; ++i) {
            HWND dialog = FindWindowOf(app, "#32770");
            if (!dialog) break;
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            WaitUntilGone(dialog);
        }
    }
    ui::App app;
};

// The right-click menu's first item copies every line, its second the line
// under the pointer, which the right-click selects as list boxes do (not
// the one selected before); neither runs a measurement (the list keeps its
// lines).
TEST_F(ResultsInput, ContextMenuCopiesEveryLineOrTheOneUnderThePointer) {
    const std::wstring marker = L"before the copy";
    ASSERT_TRUE(SetClipboard(marker));
    Click(LinePoint(app, 1), 3);
    ASSERT_TRUE(MenuIs(app, true)) << "no menu on a right-click";
    EXPECT_TRUE(SelectedIs(app, 1)) << "the right-click did not select the line under the pointer";
    ui::LeaveScreenshot(app, "context-menu");
    Keys(app, "Down Return");
    EXPECT_EQ(ClipboardAfter(marker), AllLines(app));

    ASSERT_TRUE(SetClipboard(marker));
    Click(LinePoint(app, 4), 1);  // selects the OR block's first value line
    ASSERT_TRUE(SelectedIs(app, 4));
    Click(LinePoint(app, 5), 3);  // the next line: the menu is for it
    ASSERT_TRUE(MenuIs(app, true)) << "no menu on a right-click";
    EXPECT_TRUE(SelectedIs(app, 5));
    Keys(app, "Down Down Return");
    EXPECT_EQ(ClipboardAfter(marker), app.LineW(5));
    EXPECT_EQ(app.Count(), 8) << "a menu item ran a measurement";

    // Dismissed, the menu does nothing.
    ASSERT_TRUE(SetClipboard(marker));
    Click(LinePoint(app, 2), 3);
    ASSERT_TRUE(MenuIs(app, true)) << "no menu on a right-click";
    Keys(app, "Escape");
    ASSERT_TRUE(MenuIs(app, false)) << "the menu stays";
    EXPECT_EQ(Clipboard(), marker);
    EXPECT_TRUE(app.Answers());
    EXPECT_EQ(app.Count(), 8);
}

// Ctrl+C: every line while none is selected, else the selected one; the
// Cyrillic as the list shows it, on the clipboard as Unicode.
TEST_F(ResultsInput, CtrlCCopiesEveryLineOrTheSelectedOne) {
    const std::wstring marker = L"before the copy";
    ASSERT_TRUE(SetClipboard(marker));
    Keys(app, "ctrl+c");
    std::wstring all = ClipboardAfter(marker);
    EXPECT_EQ(all, AllLines(app));
    EXPECT_EQ(all.rfind(L"**** Определение частоты процессора ****\r\n", 0), 0u);

    ASSERT_TRUE(SetClipboard(marker));
    Click(LinePoint(app, 0), 1);
    ASSERT_TRUE(SelectedIs(app, 0));
    Keys(app, "ctrl+c");
    EXPECT_EQ(ClipboardAfter(marker), L"**** Определение частоты процессора ****");
    EXPECT_EQ(app.Count(), 8);

    // An empty line ends a block: the block is what it copies.
    for (int empty : {2, 7}) {
        ASSERT_EQ(app.LineW(empty), L"");
        ASSERT_TRUE(SetClipboard(marker));
        Click(LinePoint(app, empty), 1);
        ASSERT_TRUE(SelectedIs(app, empty));
        Keys(app, "ctrl+c");
        std::wstring block;
        for (int i = empty == 2 ? 0 : 3; i < empty; ++i) block += app.LineW(i) + L"\r\n";
        EXPECT_EQ(ClipboardAfter(marker), block) << "the empty line " << empty;
    }
}

// A window narrower than the longest line scrolls sideways to it: the list
// box's horizontal extent is that line's width, and its scroll bar shows
// only while the lines do not fit.
TEST_F(ResultsInput, ANarrowWindowScrollsSidewaysToTheLongestLine) {
    RECT client{};
    GetClientRect(app.list(), &client);
    const LRESULT extent = SendMessageW(app.list(), LB_GETHORIZONTALEXTENT, 0, 0);
    EXPECT_GT(extent, 0);
    EXPECT_LT(extent, client.right) << "the lines fit the usual window";
    EXPECT_FALSE(GetWindowLongW(app.list(), GWL_STYLE) & WS_HSCROLL) << "a scroll bar with nothing to scroll";
    // The longest line (the OR block's) against the list's own font.
    HDC dc = GetDC(app.list());
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(app.list(), WM_GETFONT, 0, 0));
    HGDIOBJ before = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    LONG longest = 0;
    for (int i = 0; i < app.Count(); ++i) {
        SIZE size{};
        const std::wstring line = app.LineW(i);
        GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size);
        longest = std::max(longest, size.cx);
    }
    SelectObject(dc, before);
    ReleaseDC(app.list(), dc);
    EXPECT_GE(extent, longest);
    EXPECT_LE(extent, longest + 16);

    app.ResizeClient(longest / 2, 300);
    ASSERT_TRUE(app.Answers());
    EXPECT_TRUE(GetWindowLongW(app.list(), GWL_STYLE) & WS_HSCROLL) << "no horizontal scroll bar";
    SendMessageW(app.list(), WM_HSCROLL, SB_PAGERIGHT, 0);
    ASSERT_TRUE(app.Answers());
    ui::LeaveScreenshot(app, "horizontal-scroll");
    // Scrolled right, a line's rectangle reaches past the list's right edge
    // (Windows moves its left edge left of the list's, Wine its right edge).
    RECT item{}, shown{};
    SendMessageW(app.list(), LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
    GetClientRect(app.list(), &shown);
    EXPECT_TRUE(item.left < 0 || item.right > shown.right) << "the list did not scroll sideways";
}

// Ctrl+S asks for a file and writes the list there: UTF-8 after a byte order
// mark, a CR LF after each line.
TEST_F(ResultsInput, CtrlSSavesTheListAsUtf8WithAByteOrderMark) {
    std::string path = std::string(ZENTORIK_TEST_DIR) + "/saved-" + std::to_string(GetCurrentProcessId()) + ".txt";
    std::string file = ui::WindowsPath(path);
    DeleteFileA(file.c_str());

    Keys(app, "ctrl+s");
    HWND dialog = WaitForDialog(app);
    ASSERT_NE(dialog, nullptr) << "no save dialog";
    ui::LeaveScreenshot(app, "save-dialog");
    std::wstring widePath(file.begin(), file.end());
    SaveAs(dialog, widePath);
    ASSERT_TRUE(WaitUntilGone(dialog));
    ASSERT_TRUE(app.Answers());

    std::string saved = ReadFile(file);
    EXPECT_EQ(saved, "\xEF\xBB\xBF" + Utf8(AllLines(app)));
    EXPECT_EQ(saved.find("\xD0\x9E\xD0\xBF\xD1\x80\xD0\xB5\xD0\xB4"), 8u) << "Определение, in UTF-8, after the BOM and \"**** \"";
    EXPECT_EQ(ReadFile(file + ".part"), "") << "the file written beside it is left";
    DeleteFileA(file.c_str());
}

// Where the file cannot be written (here a folder stands where its data
// would be written first), a message box names it and the system's reason,
// and no file is left.
TEST_F(ResultsInput, AFileThatCannotBeWrittenIsReportedNotLeftHalfDone) {
    std::string path = std::string(ZENTORIK_TEST_DIR) + "/blocked-" + std::to_string(GetCurrentProcessId()) + ".txt";
    std::string file = ui::WindowsPath(path);
    ASSERT_TRUE(CreateDirectoryA((file + ".part").c_str(), nullptr));
    std::wstring target(file.begin(), file.end());

    Keys(app, "ctrl+s");
    HWND dialog = WaitForDialog(app);
    ASSERT_NE(dialog, nullptr) << "no save dialog";
    SaveAs(dialog, target);
    ASSERT_TRUE(WaitUntilGone(dialog));

    HWND message = WaitForDialog(app);
    ASSERT_NE(message, nullptr) << "no message box";
    std::wstring text = AllText(message);
    EXPECT_NE(text.find(L"Не удалось сохранить результаты в файл"), std::wstring::npos) << Utf8(text);
    EXPECT_NE(text.find(target), std::wstring::npos) << Utf8(text);
    ui::LeaveScreenshot(app, "save-failed");
    PostMessageW(message, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitUntilGone(message));
    EXPECT_EQ(GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES) << "a file was left";
    RemoveDirectoryA((file + ".part").c_str());
    EXPECT_TRUE(app.Answers());
    EXPECT_EQ(app.Count(), 8);
}

}  // namespace
