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

// A count of --repeat or --precise: decimal digits only (leading zeros
// allowed; no sign, space or prefix), from 1 to `most`. Both options read
// their counts here, so that a count one takes the other takes too.
bool ParseCount(const std::string& word, unsigned most, unsigned& count) {
    if (!AllDigits(word)) return false;
    unsigned long value = 0;
    for (char c : word) {
        value = value * 10 + static_cast<unsigned long>(c - '0');
        if (value > most) return false;
    }
    if (value < 1) return false;
    count = static_cast<unsigned>(value);
    return true;
}

std::string CountError(const char* what, const std::string& word, unsigned most) {
    return std::string("zentorik: ") + what + " count '" + Shown(word) +
           "' is not a decimal number from 1 to " + std::to_string(most);
}

// "--name=V" gives V; "--name" gives the next word, if there is one.
// Anything else is not this option.
enum class Form { Not, Joined, Spaced };

Form OptionForm(const std::string& word, const std::string& name) {
    if (word == name) return Form::Spaced;
    if (word.size() > name.size() && word.compare(0, name.size(), name) == 0 &&
        word[name.size()] == '=')
        return Form::Joined;
    return Form::Not;
}

// The value of an option that takes one, from "--name=V" or, for "--name",
// the next word whatever it is (the value is not optional); false when the
// option is the line's last word.
bool ValueOf(const std::vector<std::string>& words, size_t& i, const std::string& name, std::string& value) {
    if (OptionForm(words[i], name) == Form::Joined) {
        value = words[i].substr(name.size() + 1);
        return true;
    }
    if (i + 1 == words.size()) return false;
    value = words[++i];
    return true;
}

const Format kFormats[] = {Format::Text, Format::Json, Format::Csv, Format::Prometheus};

}  // namespace

const char* FormatName(Format format) {
    switch (format) {
        case Format::Text: return "text";
        case Format::Json: return "json";
        case Format::Csv: return "csv";
        case Format::Prometheus: return "prometheus";
    }
    return "text";
}

std::string ShownWord(const std::string& word) { return Shown(word); }

Arguments ParseArguments(const std::vector<std::string>& words) {
    Arguments args;
    bool optionsEnded = false;
    bool help = false, version = false, info = false;
    bool runAsked = false;  // --repeat, --precise or --summary: a run, with or without commands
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
                args.format = Format::Json;
            } else if (OptionForm(word, "--format") != Form::Not) {
                std::string name;
                if (!ValueOf(words, i, "--format", name))
                    return fail("zentorik: option '--format' needs one of text, json, csv, prometheus");
                bool known = false;
                for (Format format : kFormats)
                    if (name == FormatName(format)) {
                        args.format = format;
                        known = true;
                    }
                if (!known)
                    return fail("zentorik: unknown format '" + Shown(name) +
                                "'; a format is one of text, json, csv, prometheus");
            } else if (word == "--summary") {
                args.summary = runAsked = true;
            } else if (OptionForm(word, "--repeat") != Form::Not) {
                std::string count;
                if (!ValueOf(words, i, "--repeat", count))
                    return fail("zentorik: option '--repeat' needs a count from 1 to " +
                                std::to_string(kMaxRepeat));
                if (!ParseCount(count, kMaxRepeat, args.repeat))
                    return fail(CountError("repeat", count, kMaxRepeat));
                runAsked = true;
            } else if (OptionForm(word, "--precise") == Form::Joined) {
                runAsked = true;
                if (!ParseCount(word.substr(10), kMaxPrecise, args.precise))
                    return fail(CountError("precise", word.substr(10), kMaxPrecise));
            } else if (word == "--precise") {
                runAsked = true;
                // K is optional: the next word is K only when it is a count
                // from 1 to kMaxPrecise. Any other word is what it would be
                // without --precise: a command (40001 is frequency, 0 an
                // identifier bound to nothing) or an option.
                args.precise = kDefaultPrecise;
                if (i + 1 < words.size() && ParseCount(words[i + 1], kMaxPrecise, args.precise)) ++i;
            } else if (OptionForm(word, "--cpu") != Form::Not) {
                // Checked against the CPUs this may run on once the line is read.
                if (!ValueOf(words, i, "--cpu", args.cpus))
                    return fail("zentorik: option '--cpu' needs a list of CPUs such as 0,2-5, or all");
                args.cpusGiven = true;
            } else if (word == "--info") {
                info = true;
            } else if (word == "--help" || word == "-h") {
                help = true;
            } else if (word == "--version") {
                version = true;
            } else {
                return fail("zentorik: unknown option '" + Shown(word) +
                            "'; options are --repeat N, --json, --format F, --summary, --precise [K], --raw, "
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
    args.json = args.format == Format::Json;
    // JSON strings are UTF-8, and so are CSV's and Prometheus' texts;
    // Windows-1251 bytes would be none of them.
    if (args.raw && args.json)
        return fail("zentorik: option '--raw' cannot be combined with '--json', whose text is UTF-8");
    if (args.raw && args.format != Format::Text)
        return fail(std::string("zentorik: option '--raw' cannot be combined with '--format ") +
                    FormatName(args.format) + "', whose text is UTF-8");
    // --info alone (with --cpu, --json or --format at most) describes the
    // machine and exits; with commands, or with what only a run means
    // (--repeat, --precise, --summary), it opens the run.
    if (help)
        args.action = Action::Help;
    else if (version)
        args.action = Action::Version;
    else if (info && args.commands.empty() && !runAsked)
        args.action = Action::Info;
    else if (args.commands.empty())
        for (size_t i = 0; i < kCommandCount; ++i) args.commands.push_back(&kCommandTable[i]);
    args.info = info;
    return args;
}

std::string NothingRunsNote(const Arguments& args) {
    if (args.action != Action::Run || !(args.format != Format::Text || args.precise)) return "";
    for (const Command* command : args.commands)
        if (command) return "";
    return "zentorik: nothing ran: no command given is bound to a measurement";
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
        "  --json         the same as the format json below\n"
        "  --format F, --format=F\n"
        "                 text (the lines, as designed), json (JSON Lines: a context\n"
        "                 record, then one object per block, careful figure and\n"
        "                 summary; see zentorik-json(5)), csv (one row per value,\n"
        "                 with a header) or prometheus (the text exposition format\n"
        "                 of node_exporter's textfile collector)\n"
        "  --summary      after the blocks, count, minimum, median, maximum, median\n"
        "                 absolute deviation (MAD) and readings clamped to 0 of\n"
        "                 every value line\n"
        "  --cpu LIST, --cpu=LIST\n"
        "                 run everything on each listed CPU in turn (0,2-5 or all),\n"
        "                 every block labelled with its CPU; without it the run\n"
        "                 stays on the CPU it started on\n"
        "  --info         describe the processor, its counter and the conditions\n"
        "                 the readings are taken under, and exit; with commands\n"
        "                 (or a repeat count, careful figures or a summary),\n"
        "                 describe them first and then run\n"
        "  --precise [K], --precise=K\n"
        "                 after the blocks, a careful figure beside each designed\n"
        "                 reading: each loop of a pair run K times (1 to 10000,\n"
        "                 default 21) on a warm core, in ns and core clocks, with\n"
        "                 its spread. The next word is taken as K when it is a\n"
        "                 number from 1 to 10000, and as a command otherwise\n"
        "                 (40001 after it is frequency, run with K = 21)\n"
        "  --raw          write the lines as Windows-1251 bytes instead of UTF-8\n"
        "  -h, --help     show this text and exit\n"
        "  --version      show the version and exit\n"
        "  --             treat every following word as a command\n"
        "\n"
        "On a terminal, runs of more than one measurement (or with --precise) show\n"
        "their progress on standard error, the careful stages included. Ctrl-C or\n"
        "SIGTERM lets the stage under way finish, starts no other, writes what was\n"
        "measured (careful figures and the summary included) and says on standard\n"
        "error what was left undone. With --json, --format or --precise, a run\n"
        "whose identifiers are all bound to nothing says so on standard error.\n"
        "\n"
        "Exit status:\n"
        "  0    every command ran and its results were written\n"
        "  1    the results could not be written, or the run could not be\n"
        "       pinned to its CPU\n"
        "  2    the command line was wrong; nothing was measured\n"
        "  130  interrupted by Ctrl-C (SIGINT)\n"
        "  141  the reader of the results went away (SIGPIPE), as in a pipe\n"
        "       to head\n"
        "  143  ended by SIGTERM (kill, systemd, a container stopping)\n"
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
