// What the window procedure and the list box sink share.
#pragma once

#include <windows.h>

// The results list box: null until WM_CREATE has made it, then set once.
extern HWND hList;
