// The results list on Windows: the list box of the main window. It has no
// sorting style, so every line goes to the end.
#include "results.h"
#include "shell.h"
#include "zentorik.h"

// The lines are Windows-1251 whatever the system's ANSI code page is, so each
// one is turned into UTF-16 here and handed to the list box as Unicode: the
// ANSI message would be read in the system's code page, and anywhere but
// 1251 the Cyrillic would come out as other letters.
void AddStr(const char* text) {
    wchar_t line[100];  // a line has at most 99 characters, each one UTF-16 unit
    int length = MultiByteToWideChar(1251, 0, text, -1, line, 100);
    if (length == 0) line[0] = L'\0';
    SendMessageW(hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    WidenResultsFor(hList, line);
}

// The list box keeps the printed lines only; the values are not needed here.
void NoteValue(double) {}
