// Identifiers shared by the resource script and the window procedure.
#pragma once

#define IDR_MAINMENU 101  // the main window's menu, attached through its class
#define IDC_RESULTS 101   // the child identifier of the results list box

// The menu's command identifiers, for the resource compiler, which takes
// macros only. C++ code has them as constants from zentorik.h; the two lists
// must agree, and the UI tests read the identifiers back from the .exe.
#ifdef RC_INVOKED
#define IDM_FREQUENCY 40001
#define IDM_TAKT 40002
#define IDM_OR_ASM 40009
#define IDM_OR_COMPILED 40010
#define IDM_MIPS 40011
#define IDM_FLOPS 40012
#endif
