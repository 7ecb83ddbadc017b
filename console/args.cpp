#include "args.h"

#include <cstdio>
#include <utility>

#include "../platform/console.h"
#include "../platform/cpufeatures.h"
#include "i18n/english.h"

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

std::string CountError(const char* option, const std::string& word, unsigned most) {
    return Format(Tr("zentorik: %s count '%s' is not a decimal number from 1 to %u"), option,
                  Shown(word).c_str(), most);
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

// The value of an option that takes one: after "=" in the same word, or the
// next word, whatever it is. False where the option is the last word.
bool OptionValue(const std::vector<std::string>& words, size_t& i, const std::string& name,
                 std::string& value) {
    if (OptionForm(words[i], name) == Form::Joined) {
        value = words[i].substr(name.size() + 1);
        return true;
    }
    if (i + 1 == words.size()) return false;
    value = words[++i];
    return true;
}

const OutputFormat kFormats[] = {OutputFormat::Text, OutputFormat::Json, OutputFormat::Csv, OutputFormat::Prometheus};

}  // namespace

const char* FormatName(OutputFormat format) {
    switch (format) {
        case OutputFormat::Text: return "text";
        case OutputFormat::Json: return "json";
        case OutputFormat::Csv: return "csv";
        case OutputFormat::Prometheus: return "prometheus";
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
                args.format = OutputFormat::Json;
            } else if (OptionForm(word, "--format") != Form::Not) {
                std::string name;
                if (!OptionValue(words, i, "--format", name))
                    return fail(Tr("zentorik: option '--format' needs one of text, json, csv, prometheus"));
                bool known = false;
                for (OutputFormat format : kFormats)
                    if (name == FormatName(format)) {
                        args.format = format;
                        known = true;
                    }
                if (!known)
                    return fail(Format(Tr("zentorik: unknown format '%s'; a format is one of text, json, "
                                          "csv, prometheus"),
                                       Shown(name).c_str()));
            } else if (word == "--summary") {
                args.summary = runAsked = true;
            } else if (OptionForm(word, "--repeat") != Form::Not) {
                std::string count;
                if (!OptionValue(words, i, "--repeat", count))
                    return fail(Format(Tr("zentorik: option '--repeat' needs a count from 1 to %u"),
                                       kMaxRepeat));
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
                if (!OptionValue(words, i, "--cpu", args.cpus))
                    return fail(Tr("zentorik: option '--cpu' needs a list of CPUs such as 0,2-5, or all"));
                args.cpusGiven = true;
            } else if (OptionForm(word, "--lang") != Form::Not) {
                // Read before anything else by LanguageAsked; checked here.
                std::string name;
                if (!OptionValue(words, i, "--lang", name))
                    return fail(Tr("zentorik: option '--lang' needs a language: ru or en"));
                Language language;
                if (!ParseLanguage(name, language))
                    return fail(Format(Tr("zentorik: language '%s' is not one of ru and en"),
                                       Shown(name).c_str()));
            } else if (word == "--info") {
                info = true;
            } else if (word == "--help" || word == "-h") {
                help = true;
            } else if (word == "--version") {
                version = true;
            } else {
                return fail(Format(Tr("zentorik: unknown option '%s'; options are --repeat N, --json, "
                                      "--format F, --summary, --precise [K], --raw, --cpu LIST, --lang LANG, "
                                      "--info, --help, --version and --"),
                                   Shown(word).c_str()));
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
            return fail(Format(Tr("zentorik: identifier '%s' is out of range; an identifier is a "
                                  "decimal number from 0 to 65535"),
                               Shown(word).c_str()));
        return fail(Format(Tr("zentorik: unknown command '%s'; a command is one of %s, or a "
                              "decimal identifier from 0 to 65535"),
                           Shown(word).c_str(), CommandNames().c_str()));
    }
    args.json = args.format == OutputFormat::Json;
    // JSON strings are UTF-8, and so are CSV's and Prometheus' texts;
    // Windows-1251 bytes would be none of them.
    if (args.raw && args.json)
        return fail(Tr("zentorik: option '--raw' cannot be combined with '--json', whose text is UTF-8"));
    if (args.raw && args.format != OutputFormat::Text)
        return fail(Format(Tr("zentorik: option '--raw' cannot be combined with '--format %s', whose "
                              "text is UTF-8"),
                           FormatName(args.format)));
    // --info alone (with --cpu, --json or --format at most) describes the
    // machine and exits; with commands, or with what only a run means
    // (--repeat, --precise, --summary), it opens the run.
    if (help)
        args.action = Action::Help;
    else if (version)
        args.action = Action::Version;
    else if (info && args.commands.empty() && !runAsked)
        args.action = Action::Info;
    else if (args.commands.empty()) {
        for (size_t i = 0; i < kCommandCount; ++i) args.commands.push_back(&kCommandTable[i]);
        // The main job tells the truth by default: the designed readings of
        // OR and FLOPS can be 0 or far off on a modern core, and only the
        // careful figures beside them say so.
        args.mainJob = true;
    }
    args.info = info;
    return args;
}

void LanguageAsked(const std::vector<std::string>& words, Language& language) {
    for (size_t i = 0; i < words.size(); ++i) {
        if (words[i] == "--") return;
        std::string name;
        if (OptionForm(words[i], "--lang") == Form::Joined) name = words[i].substr(7);
        else if (words[i] == "--lang" && i + 1 < words.size()) name = words[++i];
        else continue;
        Language asked;
        if (ParseLanguage(name, asked)) language = asked;
    }
}

std::string NothingRunsNote(const Arguments& args) {
    if (args.action != Action::Run || !(args.format != OutputFormat::Text || args.precise)) return "";
    for (const Command* command : args.commands)
        if (command) return "";
    return Tr("zentorik: nothing ran: no command given is bound to a measurement");
}

std::string WithProgramName(const std::string& text) {
    const std::string own = "zentorik ", name = std::string(kProgramName) + " ";
    if (own == name) return text;
    const size_t longer = name.size() - own.size();
    std::string out;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(start, end - start);
        start = end;
        bool renamed = false;
        for (size_t at = 0; (at = line.find(own, at)) != std::string::npos; at += name.size()) {
            line.replace(at, own.size(), name);
            renamed = true;
        }
        // An example's explanation stays in its column: the gap before it
        // gives up what the name took.
        const size_t gap = line.find(std::string(longer + 1, ' '), line.find_first_not_of(' '));
        if (renamed && gap != std::string::npos) line.erase(gap, longer);
        out += line;
    }
    return out;
}

std::string UsageText() {
    std::string text = Tr("Usage: zentorik [OPTIONS] [COMMAND...]\n"
                          "Measures this x86 processor and prints the results list, one line per line.\n"
                          "With no COMMAND, runs every measurement (the menu's in menu order, then\n"
                          "core-clock) and after them the careful report.\n"
                          "\n"
                          "Commands (a name, or a decimal menu identifier from 0 to 65535;\n"
                          "an identifier bound to nothing runs nothing):\n");
    for (size_t i = 0; i < kCommandCount; ++i) {
        const Command& command = kCommandTable[i];
        char line[200];
        if (command.InWindow())
            std::snprintf(line, sizeof line, "  %-12s %5u  %s\n", command.name, command.id,
                          CurrentLanguage() == Language::Russian ? command.caption
                                                                 : EnglishCaption(command).c_str());
        else
            std::snprintf(line, sizeof line, "  %-12s %5s  %s %s\n", command.name, "-",
                          Tr("(no menu item)"), Tr(command.about));
        text += line;
    }
    text += Format(Tr("\n"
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
                      "                 stays on the CPU it started on. LIST may be a word:\n"
                      "                 one-per-core (the first CPU of each core, no SMT\n"
                      "                 sibling twice), performance or efficiency (the CPUs of\n"
                      "                 that kind of core, on a processor with two kinds)\n"
                      "  --info         describe the processor (its caches, features, microcode,\n"
                      "                 core types and where each CPU sits), its counter and the\n"
                      "                 conditions the readings are taken under, and exit; with\n"
                      "                 commands (or a repeat count, careful figures or a\n"
                      "                 summary), describe them first and then run\n"
                      "  --precise [K], --precise=K\n"
                      "                 after the blocks, a careful figure beside each designed\n"
                      "                 reading: each loop of a pair run K times (1 to 10000,\n"
                      "                 default %u) on a warm core, in ns and core clocks, with\n"
                      "                 its spread. The next word is taken as K when it is a\n"
                      "                 number from 1 to 10000, and as a command otherwise\n"
                      "                 (40001 after it is frequency, run with K = %u). With no\n"
                      "                 COMMAND the report comes anyway, with K = %u\n"
                      "  --lang LANG, --lang=LANG\n"
                      "                 write in LANG, ru or en, whatever the locale says\n"
                      "  --raw          write the lines as Windows-1251 bytes instead of UTF-8\n"
                      "                 (the designed Russian lines, in any language)\n"
                      "  -h, --help     show this text and exit\n"
                      "  --version      show the version and exit\n"
                      "  --             treat every following word as a command\n"
                      "\n"
                      "The language is Russian where the locale is Russian or names no\n"
                      "language (C, POSIX, unset), English for any other; it is read as gettext\n"
                      "reads it: LANGUAGE (not under the C locale), then LC_ALL, LC_MESSAGES\n"
                      "and LANG.\n"
                      "\n"
                      "On a terminal, runs of more than one measurement (or with --precise) show\n"
                      "their progress on standard error, the careful stages included. Before the\n"
                      "results a line on standard error names the processor, the CPU, the\n"
                      "counter's rate and whether the priority raise was granted; warnings that\n"
                      "spoil readings go there too. Ctrl-C or SIGTERM lets the stage under way\n"
                      "finish, starts no other, writes what was measured (careful figures and\n"
                      "the summary included) and says on standard error what was left undone.\n"
                      "With --json, --format or --precise, a run whose identifiers are all\n"
                      "bound to nothing says so on standard error.\n"),
                   kDefaultPrecise, kDefaultPrecise, kMainJobPrecise);
    // The features --info looks for, from the table it reads them by.
    std::vector<std::string> features;
    for (size_t i = 0; i < kCpuFeatureCount; ++i) features.push_back(kCpuFeatures[i].name);
    text += Tr("\n"
               "The instruction-set features --info looks for, by CPUID:\n");
    std::string line = " ";
    for (const std::string& name : features) {
        if (line.size() + 1 + name.size() > 78) {
            text += line + "\n";
            line = " ";
        }
        line += " " + name;
    }
    text += line + "\n";
    text += Tr("\n"
               "Two runs side by side: zentorik compare [OPTIONS] BEFORE AFTER holds two\n"
               "files written by --json against each other, each figure with a test of\n"
               "whether it changed beyond the noise (zentorik compare --help).\n");
    text += Tr("\n"
               "Reading the output:\n"
               "  The blocks are the designed lines: the counter, not the core, times them.\n"
               "  frequency     the time-stamp counter's rate over a 500 ms sleep, MHz; not\n"
               "                the core's clock, which core-clock gives\n"
               "  takt          one tick of that counter, ns\n"
               "  mips          ADD and SUB in a LOOP loop, millions a second (MIPS)\n"
               "  flops         FADD with its FLD and FST through memory, millions a\n"
               "                second (MFLOPS)\n"
               "  or-asm        three lines, three forms, not three statistics of one:\n"
               "                OR AL, BL; OR EBX, 0xAAAA; OR [v], 0xAAAA; ns each\n"
               "  or-compiled   three statements as g++ compiles them: x = 0xF0F0 | 0x0A0A\n"
               "                (folded by the compiler), b = a | 0xF0F0, c = a | b; ns each\n"
               "  core-clock    the core's clock from a chain of dependent ADDs, MHz, and\n"
               "                the spread of its readings\n"
               "  A designed reading of 0 or inf means the method could not resolve that\n"
               "  instruction on this processor; the careful report says what it takes.\n"
               "  In the careful report \"designed\" is the block's reading, \"precise\" the\n"
               "  careful figure in the same unit, \"core clocks\" that figure in the\n"
               "  core's clocks.\n");
    text += Tr("\n"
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
               "  zentorik --json 40009 | jq .     the OR suite by its menu identifier\n"
               "  zentorik --lang en               the main job in English\n");
#ifdef _WIN32
    text += Tr("\n"
               "On Windows: this is the console program; zentorik.exe beside it is the\n"
               "window. Ctrl-Break means what Ctrl-C means (130); there is no SIGTERM\n"
               "(143); a reader that goes away ends the run with 141, as SIGPIPE does.\n"
               "Where LC_ALL, LC_MESSAGES and LANG are all unset, the language is the\n"
               "user's Windows display language.\n");
#endif
    return WithProgramName(text);
}

std::string UsageHint() { return WithProgramName(Tr("Try 'zentorik --help'.")); }

}  // namespace console
