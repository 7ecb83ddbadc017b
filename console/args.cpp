#include "args.h"

#include <cstdio>
#include <utility>

namespace console {

namespace {

// "or-asm, or-compiled, ..., core-clock", from the table.
std::string CommandNames() {
    std::string names;
    for (size_t i = 0; i < kCommandCount; ++i)
        names += (i ? ", " : "") + std::string(kCommandTable[i].name);
    return names;
}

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

// A repeat count: digits only, from kMinRepeat to kMaxRepeat.
bool ParseRepeat(const std::string& word, unsigned& repeat) {
    if (!AllDigits(word)) return false;
    unsigned long value = 0;
    for (char c : word) {
        value = value * 10 + static_cast<unsigned long>(c - '0');
        if (value > kMaxRepeat) return false;
    }
    if (value < kMinRepeat) return false;
    repeat = static_cast<unsigned>(value);
    return true;
}

// A precise repeat count: digits only, from 1 to kMaxPrecise.
bool ParsePrecise(const std::string& word, unsigned& precise) {
    if (!AllDigits(word) || word.size() > 7) return false;
    unsigned long value = std::stoul(word);
    if (value < 1 || value > kMaxPrecise) return false;
    precise = static_cast<unsigned>(value);
    return true;
}

std::string RepeatError(const std::string& word) {
    return "zentorik: repeat count '" + Shown(word) +
           "' is not a decimal number from 1 to 1000000";
}

}  // namespace

std::string ShownWord(const std::string& word) { return Shown(word); }

Arguments ParseArguments(const std::vector<std::string>& words) {
    Arguments args;
    bool optionsEnded = false;
    bool help = false, version = false, info = false;
    auto fail = [&args](std::string message) {
        args.action = Action::Error;
        args.error = std::move(message);
        args.commands.clear();
        return args;
    };
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (!optionsEnded && word.size() > 1 && word[0] == '-') {
            if (word == "--") {
                optionsEnded = true;
            } else if (word == "--raw") {
                args.raw = true;
            } else if (word == "--json") {
                args.json = true;
            } else if (word == "--summary") {
                args.summary = true;
            } else if (word == "--repeat") {
                if (i + 1 == words.size())
                    return fail("zentorik: option '--repeat' needs a count from 1 to 1000000");
                if (!ParseRepeat(words[++i], args.repeat)) return fail(RepeatError(words[i]));
            } else if (word.rfind("--repeat=", 0) == 0) {
                if (!ParseRepeat(word.substr(9), args.repeat)) return fail(RepeatError(word.substr(9)));
            } else if (word == "--precise") {
                args.precise = kDefaultPrecise;
            } else if (word.rfind("--precise=", 0) == 0) {
                if (!ParsePrecise(word.substr(10), args.precise))
                    return fail("zentorik: precise count '" + Shown(word.substr(10)) +
                                "' is not a decimal number from 1 to " +
                                std::to_string(kMaxPrecise));
            } else if (word == "--cpu") {
                if (i + 1 == words.size())
                    return fail("zentorik: option '--cpu' needs a list of CPUs such as 0,2-5, or all");
                args.cpusGiven = true;
                args.cpus = words[++i];
            } else if (word.rfind("--cpu=", 0) == 0) {
                args.cpusGiven = true;
                args.cpus = word.substr(6);
            } else if (word == "--info") {
                info = true;
            } else if (word == "--help" || word == "-h") {
                help = true;
            } else if (word == "--version") {
                version = true;
            } else {
                return fail("zentorik: unknown option '" + Shown(word) +
                            "'; options are --repeat N, --json, --summary, --precise[=K], --raw, "
                            "--cpu LIST, --info, --help, --version and --");
            }
            continue;
        }
        unsigned id = 0;
        if (const Command* named = CommandNamed(word.c_str())) {
            args.commands.push_back(named);
            continue;
        }
        if (ParseIdentifier(word, id)) {
            args.commands.push_back(MenuCommand(id));
            continue;
        }
        if (AllDigits(word))
            return fail("zentorik: identifier '" + Shown(word) +
                        "' is out of range; an identifier is a decimal number from 0 to 65535");
        return fail("zentorik: unknown command '" + Shown(word) + "'; a command is one of " +
                    CommandNames() + ", or a decimal identifier from 0 to 65535");
    }
    // JSON strings are UTF-8; Windows-1251 bytes would not be valid JSON text.
    if (args.raw && args.json)
        return fail("zentorik: option '--raw' cannot be combined with '--json', whose text is UTF-8");
    if (help)
        args.action = Action::Help;
    else if (version)
        args.action = Action::Version;
    else if (info)
        args.action = Action::Info;
    else if (args.commands.empty())
        for (size_t i = 0; i < kCommandCount; ++i) args.commands.push_back(&kCommandTable[i]);
    return args;
}

std::string UsageText() {
    std::string text =
        "Usage: zentorik [OPTIONS] [COMMAND...]\n"
        "Measures this x86 processor and prints the results list, one line per line.\n"
        "With no COMMAND, runs every measurement: the menu's in menu order, then core-clock.\n"
        "\n"
        "Commands (a name, or a decimal menu identifier from 0 to 65535;\n"
        "an identifier bound to nothing runs nothing):\n";
    for (size_t i = 0; i < kCommandCount; ++i) {
        const Command& command = kCommandTable[i];
        char line[160];
        if (command.InWindow())
            std::snprintf(line, sizeof line, "  %-12s %5u  %s\n", command.name, command.id,
                          command.caption);
        else
            std::snprintf(line, sizeof line, "  %-12s %5s  (no menu item) %s\n", command.name, "-",
                          command.about);
        text += line;
    }
    text +=
        "\n"
        "Options:\n"
        "  --repeat N, --repeat=N\n"
        "                 run the list of commands N times, round-robin (1 to 1000000)\n"
        "  --json         one JSON object per block (JSON Lines) instead of the lines\n"
        "  --summary      after the blocks, count, minimum, median, maximum, median\n"
        "                 absolute deviation (MAD) and readings clamped to 0 of\n"
        "                 every value line\n"
        "  --cpu LIST, --cpu=LIST\n"
        "                 run everything on each listed CPU in turn (0,2-5 or all),\n"
        "                 every block labelled with its CPU; without it the run\n"
        "                 stays on the CPU it started on\n"
        "  --info         describe the processor, its counter and the conditions\n"
        "                 the readings are taken under, and exit\n"
        "  --precise, --precise=K\n"
        "                 after the blocks, a careful figure beside each designed\n"
        "                 reading: each loop of a pair run K times (1 to 10000,\n"
        "                 default 21) on a warm core, in ns and core clocks, with\n"
        "                 its spread\n"
        "  --raw          write the lines as Windows-1251 bytes instead of UTF-8\n"
        "  -h, --help     show this text and exit\n"
        "  --version      show the version and exit\n"
        "  --             treat every following word as a command\n"
        "\n"
        "On a terminal, runs of more than one measurement show their progress on\n"
        "standard error. Ctrl-C lets the measurement under way finish, starts no\n"
        "other, and prints the summary if asked for.\n"
        "\n"
        "Exit status:\n"
        "  0    every command ran and its results were written\n"
        "  1    the results could not be written, or the run could not be\n"
        "       pinned to its CPU\n"
        "  2    the command line was wrong; nothing was measured\n"
        "  130  interrupted by Ctrl-C\n"
        "  141  the reader of the results went away (SIGPIPE), as in a pipe\n"
        "       to head\n"
        "\n"
        "Examples:\n"
        "  zentorik frequency takt          the clock, then the length of one period\n"
        "  zentorik --repeat=20 --summary mips flops\n"
        "                                   20 rounds, then the spread of each value\n"
        "  zentorik --json 40009 | jq .     the OR suite by its menu identifier\n";
    return text;
}

std::string UsageHint() { return "Try 'zentorik --help'."; }

}  // namespace console
