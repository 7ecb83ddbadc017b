#include "lines.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "zentorik.h"

char TempS[100];

void AddText(const char* text) {
    // Every fixed text is far shorter than TempS; the bound is kept anyway so
    // that a longer text is cut rather than written past the buffer.
    std::strncpy(TempS, text, sizeof TempS - 1);
    TempS[sizeof TempS - 1] = '\0';
    AddStr(TempS);
}

void AddValue(const char* format, double value) {
    std::snprintf(TempS, sizeof TempS, format, value);
    NoteValue(value);
    AddStr(TempS);
}

namespace {
double lineSpread = std::nan("");
}

double TakeLineSpread() {
    double spread = lineSpread;
    lineSpread = std::nan("");
    return spread;
}

void AddValueWithSpread(const char* format, double value, double spread) {
    lineSpread = spread;
    std::snprintf(TempS, sizeof TempS, format, value, spread);
    NoteValue(value);
    AddStr(TempS);
}

void AddEmpty() { AddText(""); }

void AddBlock(const char* title, const char* format, double value) {
    AddText(title);
    AddValue(format, value);
    AddEmpty();
}
