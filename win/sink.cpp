// The results list on Windows: the list box of the main window. It has no
// sorting style, so every line goes to the end.
#include "shell.h"
#include "zentorik.h"

void AddStr(const char* text) {
    SendMessageA(hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

// The list box keeps the printed lines only; the values are not needed here.
void NoteValue(double) {}
