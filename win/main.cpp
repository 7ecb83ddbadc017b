// The Windows program: the main window "Zentorik" with its menu, and the
// results list box that fills its client area. Every menu command runs one
// measurement through the command set, on this one thread.
#include <windows.h>

#include "resource.h"
#include "results.h"
#include "shell.h"
#include "zentorik.h"

HWND hList;

LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    static RECT Rect;  // the client rectangle as last read on WM_SIZE

    switch (message) {
    case WM_CREATE:
        // Rect is still all zero here: the first WM_SIZE gives the list box
        // its size.
        hList = CreateWindowExA(0,                                  // extended style
                                "listbox",                          // class
                                "",                                 // window text
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, // no list-box style: unsorted
                                0, 0,                               // x, y
                                Rect.right, Rect.bottom,            // width, height
                                hwnd,                               // parent
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_RESULTS)),
                                nullptr,                            // instance
                                nullptr);                           // creation data
        return hList ? 0 : -1;

    case WM_SIZE:
        // Whatever the reason of the change, the list box takes the whole
        // client area (an empty one while the window is minimised). It is
        // told to repaint: a list box only moved draws nothing of what the
        // move uncovers, so a grown window would show its lines cut at the
        // old width and blank rows below the old height, and one restored
        // from the taskbar (where the list box had no size) its first line
        // alone.
        GetClientRect(hwnd, &Rect);
        {
            // The list box fits its height to whole lines by the scroll bars
            // it had before the move; where the move showed or hid the
            // horizontal one, it is fitted again, or it would leave a line's
            // strip blank below its last line.
            const bool bar = GetWindowLongA(hList, GWL_STYLE) & WS_HSCROLL;
            MoveWindow(hList, 0, 0, Rect.right, Rect.bottom, TRUE);
            if (bar != ((GetWindowLongA(hList, GWL_STYLE) & WS_HSCROLL) != 0))
                MoveWindow(hList, 0, 0, Rect.right, Rect.bottom, TRUE);
        }
        return 0;

    case WM_PAINT: {
        // Nothing to draw: the list box covers the client area, and the
        // class's white brush fills any strip it leaves.
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }

    case WM_COMMAND:
        // Menu items and control notifications alike: only the identifier
        // counts. The measurement runs to its end before the answer.
        RunCommand(LOWORD(wParam));
        return 0;

    case WM_CONTEXTMENU:
        // A right-click on the list (or Shift+F10 there): copy and save.
        // Elsewhere, as on the caption, the system's own menu.
        if (reinterpret_cast<HWND>(wParam) != hList) break;
        ShowResultsMenu(hwnd, hList, lParam);
        return 0;

    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int iCmdShow) {
    static char szAppName[] = "MyProc";

    WNDCLASSEXA wndclass;
    wndclass.cbSize = sizeof wndclass;  // 48 in the 32-bit build, 80 in the 64-bit one
    wndclass.style = CS_HREDRAW | CS_VREDRAW;
    wndclass.lpfnWndProc = WndProc;
    wndclass.cbClsExtra = 0;
    wndclass.cbWndExtra = 0;
    wndclass.hInstance = hInstance;
    wndclass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    wndclass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wndclass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wndclass.lpszMenuName = MAKEINTRESOURCEA(IDR_MAINMENU);
    wndclass.lpszClassName = szAppName;
    wndclass.hIconSm = LoadIconA(nullptr, IDI_APPLICATION);

    // Without a class or a window nothing could ever post the quit message,
    // so there is no loop to run.
    if (!RegisterClassExA(&wndclass)) return 1;

    HWND hwnd = CreateWindowExA(0,              // extended style
                                szAppName,      // class
                                "Zentorik",     // caption
                                WS_OVERLAPPEDWINDOW,
                                CW_USEDEFAULT,  // x
                                CW_USEDEFAULT,  // y
                                CW_USEDEFAULT,  // width
                                CW_USEDEFAULT,  // height
                                nullptr,        // parent
                                nullptr,        // menu: the class's, menu 101
                                hInstance,      // instance
                                nullptr);       // creation data
    if (!hwnd) return 1;

    ShowWindow(hwnd, iCmdShow);
    UpdateWindow(hwnd);

    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0)) {
        // Ctrl+C and Ctrl+S are carried out before the list box could take
        // the letter as the start of a line to search for.
        if (HandleResultsKey(hwnd, hList, msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return static_cast<int>(msg.wParam);
}
