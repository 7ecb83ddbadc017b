// The main window and its results list box, looked at from outside: class,
// caption, style, the child list box, how it follows the window's size, and
// how the program ends.
#include <gtest/gtest.h>

#include <string>

#include "app.h"
#include "blocks.h"

namespace {

std::string ClassName(HWND hwnd) {
    char name[256] = {};
    GetClassNameA(hwnd, name, sizeof name);
    return name;
}

std::string Text(HWND hwnd) {
    char text[256] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

RECT ClientRect(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return r;
}

TEST(Window, ClassCaptionAndStyle) {
    ui::App app;
    EXPECT_EQ(ClassName(app.window()), "MyProc");
    EXPECT_EQ(Text(app.window()), "Zentorik");
    EXPECT_EQ(GetClassLongA(app.window(), GCL_STYLE), static_cast<DWORD>(CS_HREDRAW | CS_VREDRAW));

    // WS_OVERLAPPEDWINDOW and nothing else of the program's; the system adds
    // WS_VISIBLE on showing and WS_CLIPSIBLINGS to every top-level window.
    LONG style = GetWindowLongA(app.window(), GWL_STYLE);
    EXPECT_EQ(style & ~(WS_VISIBLE | WS_CLIPSIBLINGS), WS_OVERLAPPEDWINDOW);
    EXPECT_TRUE(style & WS_VISIBLE);
    EXPECT_EQ(GetWindowLongA(app.window(), GWL_EXSTYLE) & ~WS_EX_WINDOWEDGE, 0);
    EXPECT_EQ(GetParent(app.window()), nullptr);
    EXPECT_NE(GetMenu(app.window()), nullptr) << "the class's menu is attached";
}

TEST(Window, ResultsListBoxIsTheOnlyChildAndStartsEmpty) {
    ui::App app;
    ASSERT_NE(app.list(), nullptr) << "no child 101";
    EXPECT_EQ(GetParent(app.list()), app.window());
    EXPECT_EQ(GetWindow(app.window(), GW_CHILD), app.list());
    EXPECT_EQ(GetWindow(app.list(), GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetDlgCtrlID(app.list()), 101);
    EXPECT_STRCASEEQ(ClassName(app.list()).c_str(), "listbox");
    EXPECT_EQ(Text(app.list()), "");

    // WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, no list-box style:
    // unsorted, no notifications, no border. The scroll bars show only while
    // the lines overflow.
    LONG style = GetWindowLongA(app.list(), GWL_STYLE);
    EXPECT_EQ(style & ~(WS_VSCROLL | WS_HSCROLL), WS_CHILD | WS_VISIBLE);
    EXPECT_EQ(GetWindowLongA(app.list(), GWL_EXSTYLE), 0);
    EXPECT_EQ(app.Count(), 0);
}

TEST(Window, ListBoxFollowsTheClientArea) {
    ui::App app;
    ui::ExpectListFillsClientArea(app, "at start");

    // Client heights of whole lines, and between.
    LONG line = app.ItemHeight();
    for (SIZE size : {SIZE{640, 20 * line}, SIZE{333, 7 * line + line / 2}, SIZE{900, 30 * line - 1}}) {
        app.ResizeClient(size.cx, size.cy);
        ui::ExpectListFillsClientArea(app, ("client resized to " + std::to_string(size.cx) + "x" +
                                        std::to_string(size.cy)).c_str());
    }
    RECT restored = ClientRect(app.window());

    ShowWindow(app.window(), SW_MAXIMIZE);
    ASSERT_TRUE(IsZoomed(app.window()));
    EXPECT_GT(ClientRect(app.window()).right, restored.right);
    ui::ExpectListFillsClientArea(app, "maximised");

    ShowWindow(app.window(), SW_RESTORE);
    ui::ExpectListFillsClientArea(app, "restored from maximised");
    EXPECT_EQ(ClientRect(app.window()).right, restored.right);
    EXPECT_EQ(ClientRect(app.window()).bottom, restored.bottom);

    // Minimised, the client rectangle is empty and so is the list box.
    ShowWindow(app.window(), SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(app.window()));
    RECT client = ClientRect(app.window());
    EXPECT_TRUE(IsRectEmpty(&client));
    RECT list{};
    GetWindowRect(app.list(), &list);
    EXPECT_EQ(list.right - list.left, 0);
    EXPECT_EQ(list.bottom - list.top, 0);

    ShowWindow(app.window(), SW_RESTORE);
    ui::ExpectListFillsClientArea(app, "restored from minimised");
    EXPECT_EQ(ClientRect(app.window()).right, restored.right);
    EXPECT_EQ(ClientRect(app.window()).bottom, restored.bottom);
}

// Every way of closing the window ends the program with exit value 0.
TEST(Window, ClosingEndsTheProgramWithExitValueZero) {
    struct Way {
        const char* name;
        UINT message;
        WPARAM wParam;
    };
    for (const Way& way : {Way{"WM_CLOSE", WM_CLOSE, 0},
                           Way{"the system menu's Close", WM_SYSCOMMAND, SC_CLOSE}}) {
        ui::App app;
        EXPECT_EQ(app.CloseWith(way.message, way.wParam), 0u) << way.name;
        EXPECT_FALSE(IsWindow(app.window())) << way.name;
    }
}

}  // namespace
