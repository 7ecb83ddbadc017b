// What the user can take out of the results list: its lines copied to the
// clipboard or saved as a text file, from a context menu on the list and by
// Ctrl+C and Ctrl+S. The list box itself, its style and the menu bar are as
// they are; this only reads the lines the list box holds.
#pragma once

#include <windows.h>

#include <string>

// The list's lines as the list box shows them, each followed by CR LF; or
// the line at `only` alone, without a line end.
std::wstring ResultsText(HWND list, int only = -1);

// The context menu at `where` (screen coordinates; -1, -1 where it was asked
// for from the keyboard: then at the selected line, or the list's corner). A
// right-click on a line selects it first, as list boxes do, so that the menu
// acts on the line under the pointer.
// Its commands are carried out here and never reach the window procedure as
// WM_COMMAND, so no measurement can be started from it.
void ShowResultsMenu(HWND owner, HWND list, LPARAM where);

// Widens the list's horizontal extent to `line` where it is the longest line
// so far, so that a window narrower than it shows a horizontal scroll bar to
// read the rest by.
void WidenResultsFor(HWND list, const wchar_t* line);

// Ctrl+C (the selected line, or every line where none is selected; on an
// empty line, the block it ends, or a beep where it ends none) and
// Ctrl+S (save), pressed in the main window or its list: carries the key out
// and gives true, or gives false for any other message.
bool HandleResultsKey(HWND owner, HWND list, const MSG& msg);
