#include "output/json_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace console {

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04X", c);
                    out += escape;
                } else {
                    out += ch;
                }
        }
    }
    return out + "\"";
}

std::string JsonNumber(double value) {
    if (!std::isfinite(value)) return "null";
    char text[32];
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) break;
    }
    return text;
}

std::string JsonMenuId(const Command* command) {
    return command && command->InWindow() ? std::to_string(command->id) : "null";
}

std::string JsonName(const Command* command) {
    return command ? JsonString(command->name) : "null";
}

std::string JsonRoundAndCpu(size_t round, int cpu) {
    return ",\"round\":" + (round ? std::to_string(round) : std::string("null")) +
           ",\"cpu\":" + (cpu >= 0 ? std::to_string(cpu) : std::string("null"));
}

std::string Fixed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

}  // namespace console
