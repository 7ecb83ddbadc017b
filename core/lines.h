// Composing lines in TempS and appending them, the only way the measurements
// write to the results list.
#pragma once

// Copies a fixed text (a title) into TempS and appends it.
void AddText(const char* text);

// Prints one value with its line's format into TempS, bounded by the size of
// TempS, and appends it.
void AddValue(const char* format, double value);

// A value line with a second number, its spread, after the value; only the
// value is noted, and the spread kept for TakeLineSpread (core/zentorik.h).
void AddValueWithSpread(const char* format, double value, double spread);

// Appends the empty line that closes every block.
void AddEmpty();

// A whole single-value block: title, value line, empty line.
void AddBlock(const char* title, const char* format, double value);
