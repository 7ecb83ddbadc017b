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

namespace {

// The length of the UTF-8 character at `at`, or 0 where the bytes there are
// none: a stray continuation byte, a sequence cut short, an overlong form,
// a surrogate, or a code point above U+10FFFF.
size_t Utf8Length(const std::string& text, size_t at) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return 1;
    size_t length;
    unsigned point;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, point = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, point = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, point = lead & 0x07;
    else return 0;
    if (at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        point = point << 6 | (next & 0x3F);
    }
    if ((length == 3 && (point < 0x800 || (point >= 0xD800 && point <= 0xDFFF))) ||
        (length == 4 && (point < 0x10000 || point > 0x10FFFF)))
        return 0;
    return length;
}

}  // namespace

// Control bytes, and bytes that are not UTF-8, escaped: the line is written
// as UTF-8 to a terminal that would show them as nothing or as garbage. A
// very long word is cut (between characters) rather than flooding the line.
std::string ShownWord(const std::string& word) {
    const size_t kLongest = 64;
    std::string out;
    size_t i = 0;
    while (i < word.size() && i < kLongest) {
        const unsigned char c = static_cast<unsigned char>(word[i]);
        const size_t length = Utf8Length(word, i);
        if (length == 0 || c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
            ++i;
        } else {
            out.append(word, i, length);
            i += length;
        }
    }
    if (i < word.size()) out += "...";
    return out;
}

}  // namespace console
