#include "words.h"

#include <cstdio>
#include <cstdlib>

namespace console {

bool AllDigits(const std::string& word) {
    if (word.empty()) return false;
    for (char c : word)
        if (c < '0' || c > '9') return false;
    return true;
}

bool ReadDecimal(const std::string& word, unsigned long most, unsigned long& value) {
    if (!AllDigits(word)) return false;
    unsigned long read = 0;
    for (char c : word) {
        const unsigned long digit = static_cast<unsigned long>(c - '0');
        if (digit > most || read > (most - digit) / 10) return false;  // read * 10 + digit > most
        read = read * 10 + digit;
    }
    value = read;
    return true;
}

bool ReadFraction(const std::string& word, double& value) {
    if (word.empty() || word.size() > 32) return false;
    size_t points = 0, digits = 0;
    for (char c : word) {
        if (c == '.') ++points;
        else if (c >= '0' && c <= '9') ++digits;
        else return false;
    }
    if (points > 1 || digits == 0) return false;
    value = std::strtod(word.c_str(), nullptr);
    return true;
}

// Control bytes escaped, and a very long word cut (at a character boundary)
// rather than flooding the line.
std::string ShownWord(const std::string& word) {
    const size_t kLongest = 64;
    std::string out;
    size_t i = 0;
    for (; i < word.size() && i < kLongest; ++i) {
        unsigned char c = static_cast<unsigned char>(word[i]);
        if (c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += word[i];
        }
    }
    if (i < word.size()) {
        while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
        if (!out.empty() && (static_cast<unsigned char>(out.back()) & 0x80)) out.pop_back();
        out += "...";
    }
    return out;
}

}  // namespace console
