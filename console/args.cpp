#include "args.h"

#include <cstdio>

#include "../core/zentorik.h"

namespace console {

const NamedCommand kNamedCommands[6] = {
    {"or-asm", IDM_OR_ASM, "Команда ассемблера"},
    {"or-compiled", IDM_OR_COMPILED, "Команда Visual C"},
    {"frequency", IDM_FREQUENCY, "Частота процессора"},
    {"takt", IDM_TAKT, "Длина такта"},
    {"mips", IDM_MIPS, "MIPS"},
    {"flops", IDM_FLOPS, "FLOPS"},
};

namespace {

const char kNames[] = "or-asm, or-compiled, frequency, takt, mips, flops";

// A bad word as it can be shown on one line: control bytes escaped, and a
// very long word cut (at a character boundary) rather than flooding the line.
std::string Shown(const std::string& word) {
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

// A decimal identifier: digits only (no sign, space or prefix), 0 to 65535.
// Leading zeros are allowed. Gives false for anything else.
bool ParseIdentifier(const std::string& word, unsigned& id) {
    if (word.empty()) return false;
    unsigned long value = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned long>(c - '0');
        if (value > 65535) return false;
    }
    id = static_cast<unsigned>(value);
    return true;
}

bool AllDigits(const std::string& word) {
    if (word.empty()) return false;
    for (char c : word)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

Arguments ParseArguments(const std::vector<std::string>& words) {
    Arguments args;
    bool optionsEnded = false;
    bool help = false, version = false;
    for (const std::string& word : words) {
        if (!optionsEnded && word.size() > 1 && word[0] == '-') {
            if (word == "--") {
                optionsEnded = true;
            } else if (word == "--raw") {
                args.raw = true;
            } else if (word == "--help" || word == "-h") {
                help = true;
            } else if (word == "--version") {
                version = true;
            } else {
                args.action = Action::Error;
                args.error = "zentorik: unknown option '" + Shown(word) +
                             "'; options are --raw, --help, --version and --";
                return args;
            }
            continue;
        }
        unsigned id = 0;
        bool named = false;
        for (const NamedCommand& command : kNamedCommands) {
            if (word == command.name) {
                id = command.id;
                named = true;
            }
        }
        if (named || ParseIdentifier(word, id)) {
            args.commands.push_back(id);
            continue;
        }
        args.action = Action::Error;
        if (AllDigits(word))
            args.error = "zentorik: identifier '" + Shown(word) +
                         "' is out of range; an identifier is a decimal number from 0 to 65535";
        else
            args.error = "zentorik: unknown command '" + Shown(word) + "'; a command is one of " +
                         kNames + ", or a decimal identifier from 0 to 65535";
        return args;
    }
    if (help)
        args.action = Action::Help;
    else if (version)
        args.action = Action::Version;
    else if (args.commands.empty())
        for (const NamedCommand& command : kNamedCommands) args.commands.push_back(command.id);
    return args;
}

std::string UsageText() {
    std::string text =
        "Usage: zentorik [OPTIONS] [COMMAND...]\n"
        "Measures this x86 processor and prints the results list, one line per line.\n"
        "With no COMMAND, runs every measurement in menu order.\n"
        "\n"
        "Commands (a name, or a decimal menu identifier from 0 to 65535;\n"
        "an identifier bound to nothing runs nothing):\n";
    for (const NamedCommand& command : kNamedCommands) {
        char line[128];
        std::snprintf(line, sizeof line, "  %-12s %5u  %s\n", command.name, command.id,
                      command.menuText);
        text += line;
    }
    text +=
        "\n"
        "Options:\n"
        "  --raw      write the lines as Windows-1251 bytes instead of UTF-8\n"
        "  --help     show this text\n"
        "  --version  show the version\n"
        "  --         treat every following word as a command\n";
    return text;
}

}  // namespace console
