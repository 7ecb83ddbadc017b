// The words of a command line as the options read and show them: one reader
// of decimal numbers for every count, identifier and CPU number, and a bad
// word as a one-line message can show it.
#pragma once

#include <string>

namespace console {

// A decimal number of digits only (no sign, space or prefix; leading zeros
// allowed) up to `most`, in `value`. False for an empty word, any other
// character, or a number above `most` (however many digits it has).
bool ReadDecimal(const std::string& word, unsigned long most, unsigned long& value);

// A decimal fraction: digits with at most one point, 32 characters at most
// (no sign, exponent or space), read in the C locale's way whatever the
// user's is. False, `value` left alone, for any other word.
bool ReadFraction(const std::string& word, double& value);

// Whether `word` is one or more decimal digits and nothing else.
bool AllDigits(const std::string& word);

// A word as an error message can show it on one line: control bytes
// escaped, a very long word cut.
std::string ShownWord(const std::string& word);

}  // namespace console
