// The command line read by the option table: what each option's kind makes
// of the words after it, and what each option then asks for.
#include <algorithm>
#include <string>
#include <utility>

#include "arguments.h"
#include "table.h"

namespace console {

namespace {

// "or-asm, or-compiled, ..., core-clock", from the table.
std::string CommandNames() {
    std::string names;
    for (size_t i = 0; i < kCommandCount; ++i)
        names += (i ? ", " : "") + std::string(kCommandTable[i].name);
    return names;
}

// A count of --repeat or --precise, from 1 to `most`: every count option
// reads its count here, so that a count one takes the other takes too.
bool ParseCount(const std::string& word, unsigned most, unsigned& count) {
    unsigned long value = 0;
    if (!ReadDecimal(word, most, value) || value < 1) return false;
    count = static_cast<unsigned>(value);
    return true;
}

// A number above `most` that names no command: meant as the count, and
// too large for it. Run as an identifier it would measure nothing and leave
// the count at its default without a word; 40001, frequency, is a command.
bool CountTooLarge(const std::string& word, unsigned most) {
    unsigned long value = 0, id = 0;
    if (!AllDigits(word) || ReadDecimal(word, most, value)) return false;
    return !(ReadDecimal(word, 65535, id) && MenuCommand(static_cast<unsigned>(id)));
}

std::string CountError(const Option& option, const std::string& word) {
    return Format(Tr("zentorik: %s count '%s' is not a decimal number from 1 to %u"), option.name + 2,
                  ShownWord(word).c_str(), option.most);
}

// The value of an option that takes one: after "=" in the same word, or the
// next word, whatever it is. False where the option is the last word.
bool ValueWord(const std::vector<std::string>& words, size_t& i, const Option& option, std::string& value) {
    if (FormOf(words[i], option) == Form::Joined) {
        value = words[i].substr(std::string(option.name).size() + 1);
        return true;
    }
    if (i + 1 == words.size()) return false;
    value = words[++i];
    return true;
}

// A value not of the option's kind, shown; a language's with the languages
// it is none of.
std::string WrongError(const Option& option, const std::string& word) {
    if (option.kind == ValueKind::Language)
        return Format(Tr(option.wrong), ShownWord(word).c_str(), NoneOf(LanguageCodes()).c_str());
    return Format(Tr(option.wrong), ShownWord(word).c_str());
}

// A value that is not there: the option's own line, the table's, or its
// wrong value's with nothing shown.
std::string MissingError(const Option& option, const OptionTable& table) {
    if (!option.missing && table.missing) return Format(Tr(table.missing), option.name);
    if (!option.missing) return WrongError(option, "");
    if (option.kind == ValueKind::Count) return Format(Tr(option.missing), option.most);
    if (option.kind == ValueKind::Language) return Format(Tr(option.missing), Either(LanguageCodes()).c_str());
    return Tr(option.missing);
}

std::string LowerCase(std::string word) {
    for (char& c : word)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return word;
}

bool InBounds(double value, const Bounds& bounds) {
    return (bounds.fromLow ? value >= bounds.low : value > bounds.low) && value < bounds.high;
}

}  // namespace

const char* FormatName(OutputFormat format) {
    const size_t at = static_cast<size_t>(format);
    return at < kFormatCount ? kFormatNames[at] : kFormatNames[0];
}

std::string ReadOptionValue(const std::vector<std::string>& words, size_t& i, const Option& option,
                            OptionValue& value, const OptionTable& table) {
    const auto wrong = [&option, &value] { return WrongError(option, value.word); };
    switch (option.kind) {
        case ValueKind::None:
        case ValueKind::EndOfOptions: break;
        case ValueKind::Count:
            if (!ValueWord(words, i, option, value.word)) return MissingError(option, table);
            if (!ParseCount(value.word, option.most, value.count))
                return option.wrong ? wrong() : CountError(option, value.word);
            break;
        case ValueKind::OptionalCount:
            if (FormOf(words[i], option) == Form::Joined) {
                value.word = words[i].substr(std::string(option.name).size() + 1);
                if (!ParseCount(value.word, option.most, value.count)) return CountError(option, value.word);
            } else {
                // The next word is the count only when it is one. A number
                // above the count's bound that names no command is a count
                // too large; any other word is what it would be without the
                // option: a command (40001 is frequency, 0 an identifier
                // bound to nothing) or an option.
                value.count = option.fallback;
                if (i + 1 < words.size() && ParseCount(words[i + 1], option.most, value.count))
                    value.word = words[++i];
                else if (i + 1 < words.size() && CountTooLarge(words[i + 1], option.most))
                    return CountError(option, words[i + 1]);
            }
            break;
        case ValueKind::Word: {
            if (!ValueWord(words, i, option, value.word)) return MissingError(option, table);
            // A word's name is the same whatever its case, as --lang's is:
            // "JSON" is what a person types as readily as "json".
            const std::vector<std::string> known = option.values();
            const std::string asked = LowerCase(value.word);
            for (value.chosen = 0; value.chosen < known.size() && known[value.chosen] != asked; ++value.chosen) {}
            if (value.chosen == known.size()) return wrong();
            break;
        }
        case ValueKind::CpuList:
        case ValueKind::Setting:
            // Checked against the CPUs this may run on once the line is
            // read; a setting by its command.
            if (!ValueWord(words, i, option, value.word)) return MissingError(option, table);
            break;
        case ValueKind::Language: {
            // Read before anything else by LanguageAsked; checked here.
            if (!ValueWord(words, i, option, value.word)) return MissingError(option, table);
            if (!FindLanguage(value.word)) return wrong();
            break;
        }
        case ValueKind::File:
            if (!ValueWord(words, i, option, value.word) || value.word.empty()) return MissingError(option, table);
            break;
        case ValueKind::Decimal:
            if (!ValueWord(words, i, option, value.word)) return MissingError(option, table);
            if (!ReadFraction(value.word, value.decimal) || !InBounds(value.decimal, option.bounds)) return wrong();
            break;
    }
    return "";
}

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
            const Option* option = OptionNamed(word);
            if (!option) return fail(UnknownOptionMessage(word, kProgramTable));
            OptionValue value;
            const std::string error = ReadOptionValue(words, i, *option, value);
            if (!error.empty()) return fail(error);
            switch (option->id) {
                case OptionId::Repeat: args.repeat = value.count; runAsked = true; break;
                case OptionId::Json: args.format = OutputFormat::Json; break;
                case OptionId::Format: args.format = static_cast<OutputFormat>(value.chosen); break;
                case OptionId::Summary: args.summary = runAsked = true; break;
                case OptionId::Cpu: args.cpus = value.word; args.cpusGiven = true; break;
                case OptionId::Info: info = true; break;
                case OptionId::Precise: args.precise = value.count; runAsked = true; break;
                case OptionId::Lang: break;
                case OptionId::Raw: args.raw = true; break;
                case OptionId::Output: args.output = value.word; break;
                case OptionId::Help: help = true; break;
                case OptionId::Version: version = true; break;
                case OptionId::End: optionsEnded = true; break;
                case OptionId::Alpha:
                case OptionId::Threshold:
                case OptionId::From:
                case OptionId::Set: break;  // compare's and time's own, not in this table
            }
            continue;
        }
        unsigned long id = 0;
        if (const Command* named = CommandNamed(word.c_str())) {
            args.commands.push_back(named);
            continue;
        }
        if (ReadDecimal(word, 65535, id)) {
            const Command* bound = MenuCommand(static_cast<unsigned>(id));
            args.commands.push_back(bound);
            if (!bound && std::find(args.unbound.begin(), args.unbound.end(), id) == args.unbound.end())
                args.unbound.push_back(static_cast<unsigned>(id));
            continue;
        }
        if (AllDigits(word))
            return fail(Format(Tr("zentorik: identifier '%s' is out of range; an identifier is a "
                                  "decimal number from 0 to 65535"),
                               ShownWord(word).c_str()));
        return fail(Format(Tr("zentorik: unknown command '%s'; a command is one of %s, or a "
                              "decimal identifier from 0 to 65535"),
                           ShownWord(word).c_str(), CommandNames().c_str()));
    }
    // JSON strings are UTF-8, and so are CSV's and Prometheus' texts;
    // Windows-1251 bytes would be none of them.
    if (args.raw && args.format == OutputFormat::Json)
        return fail(Tr("zentorik: option '--raw' cannot be combined with '--json', whose text is UTF-8"));
    if (args.raw && args.format != OutputFormat::Text)
        return fail(Format(Tr("zentorik: option '--raw' cannot be combined with '--format %s', whose "
                              "text is UTF-8"),
                           FormatName(args.format)));
    // --info alone (with --cpu, --json or --format text or json at most)
    // describes the machine and exits; with commands, or with what only a run means
    // (--repeat, --precise, --summary), it opens the run.
    if (help)
        args.action = Action::Help;
    else if (version)
        args.action = Action::Version;
    else if (info && args.commands.empty() && !runAsked) {
        // The machine's description has a text and a JSON form only: a
        // table of rows or an exposition of it would be the text under
        // another name, which a spreadsheet or node_exporter cannot read.
        if (args.format == OutputFormat::Csv || args.format == OutputFormat::Prometheus)
            return fail(Format(Tr("zentorik: option '--info' alone is written as text or json, not as "
                                  "'--format %s'"),
                               FormatName(args.format)));
        args.action = Action::Info;
    }
    else if (info && (args.format == OutputFormat::Csv || args.format == OutputFormat::Prometheus))
        // Nor has a run's table or exposition a place for it: refused
        // rather than dropped without a word.
        return fail(Format(Tr("zentorik: option '--info' with a run is written as text or json, not as "
                              "'--format %s'"),
                           FormatName(args.format)));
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

void LanguageAsked(const std::vector<std::string>& words, const Language*& language) {
    const Option& lang = *OptionOfKind(ValueKind::Language);
    const Option& end = *OptionOfKind(ValueKind::EndOfOptions);
    for (size_t i = 0; i < words.size(); ++i) {
        if (words[i] == end.name) return;
        std::string name;
        const Form form = FormOf(words[i], lang);
        if (form == Form::Joined) name = words[i].substr(std::string(lang.name).size() + 1);
        else if (form == Form::Spaced && i + 1 < words.size()) name = words[++i];
        else continue;
        ParseLanguage(name, language);
    }
}

std::string NothingRunsNote(const Arguments& args) {
    if (args.action != Action::Run || !(args.format != OutputFormat::Text || args.precise)) return "";
    for (const Command* command : args.commands)
        if (command) return "";
    return Tr("zentorik: nothing ran: no command given is bound to a measurement");
}

std::string UnboundNote(const Arguments& args) {
    if (args.action != Action::Run || args.unbound.empty()) return "";
    std::string list;
    for (unsigned id : args.unbound) list += (list.empty() ? "" : ", ") + std::to_string(id);
    return Format(args.unbound.size() == 1 ? Tr("zentorik: no command has the identifier %s; it runs nothing")
                                           : Tr("zentorik: no command has the identifiers %s; they run nothing"),
                  list.c_str());
}

}  // namespace console
