/*
 * Finds the word compare on a command line, reads the words around it into a CompareArguments, and
 * builds the help text. CompareStart looks only past leading language options;
 * ParseCompareArguments then expects the words without compare itself. Options and file names may
 * be mixed, and the two files are counted only once the words have all been read. Parsing and help
 * both work from kCompareTable, so the options accepted and those listed come from one place.
 */
#include "command_line.h"

#include <utility>

#include "options/arguments.h"
#include "options/table.h"
#include "i18n/language.h"

namespace console {

size_t CompareStart(const std::vector<std::string>& words) {
    // --lang may come first, as it may anywhere: it is read before the rest.
    const Option& lang = *OptionOfKind(ValueKind::Language);
    // A language given as a separate word takes two places, otherwise one: for --lang de compare a
    // b, i goes from 0 to 2 and 2 is returned. A trailing --lang with no language pushes i past
    // the end, which the bounds test in the return turns into words.size().
    size_t i = 0;
    while (i < words.size() && FormOf(words[i], lang) != Form::Not)
        i += FormOf(words[i], lang) == Form::Spaced ? 2 : 1;
    return i < words.size() && words[i] == "compare" ? i : words.size();
}

CompareArguments ParseCompareArguments(const std::vector<std::string>& words) {
    CompareArguments args;
    // Returns a copy of args, so what was read before the error is still in it; callers go by
    // action first.
    auto fail = [&args](std::string message) {
        args.action = CompareArguments::Action::Error;
        args.error = std::move(message);
        return args;
    };
    std::vector<std::string> files;
    bool optionsEnded = false, help = false;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // A lone "-" is shorter than two characters and so counts as a file name, as does anything
        // after the word that ends the options.
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            files.push_back(word);
            continue;
        }
        const Option* option = OptionNamed(word, kCompareTable);
        if (!option) return fail(UnknownOptionMessage(word, kCompareTable));
        OptionValue value;
        const std::string error = ReadOptionValue(words, i, *option, value, kCompareTable);
        if (!error.empty()) return fail(error);
        switch (option->id) {
            case OptionId::Alpha: args.alpha = value.decimal; break;
            case OptionId::Threshold: args.threshold = value.decimal; break;
            case OptionId::Format: args.format = static_cast<CompareFormat>(value.chosen); break;
            // Shares its field with --format, so whichever of the two comes last on the line
            // decides.
            case OptionId::Json: args.format = CompareFormat::Json; break;
            case OptionId::Lang: break;  // read before the rest, checked here
            case OptionId::Output: args.output = value.word; break;
            // Only noted here: the remaining words are still read, and a wrong option after --help
            // is reported as an error instead of showing the help.
            case OptionId::Help: help = true; break;
            case OptionId::End: optionsEnded = true; break;
            case OptionId::Repeat:
            case OptionId::Summary:
            case OptionId::Cpu:
            case OptionId::Info:
            case OptionId::Precise:
            case OptionId::Raw:
            case OptionId::Version:
            case OptionId::From:
            case OptionId::Set: break;  // the program's and time's own, not in this table
        }
    }
    if (help) {
        args.action = CompareArguments::Action::Help;
        return args;
    }
    // Tested after help, so that asking for help needs no files.
    if (files.size() != 2)
        return fail(Format(Tr("zentorik: compare needs two files, BEFORE and AFTER; %zu given"), files.size()));
    args.before = files[0];
    args.after = files[1];
    return args;
}

std::string CompareUsageText() {
    // Only this first part goes through Format, which fills in kTestedRounds (5); the parts
    // appended below are taken as they stand.
    std::string text = Format(Tr("Usage: zentorik compare [OPTIONS] BEFORE AFTER\n"
                                 "Compares two files of records written by zentorik --json: every figure the\n"
                                 "two have in common (a block's value line or a careful figure, on a CPU),\n"
                                 "its median and median absolute deviation (MAD) before and after, and the\n"
                                 "change. With %zu readings a side or more a two-sided Mann-Whitney U test\n"
                                 "says whether the change stands out of the readings' own noise; with fewer,\n"
                                 "a change beyond the two MADs is marked as a guess. A careful figure is\n"
                                 "compared in its unit and again in core clocks. A file may hold several\n"
                                 "runs one after another (cat), their rounds pooled.\n"),
                              kTestedRounds);
    text += Tr("\n"
               "Options:\n");
    text += OptionsHelp(kCompareTable);
    text += Tr("\n"
               "Exit status:\n"
               "  0    no figure the test judged changed beyond the noise\n"
               "  1    at least one did\n"
               "  2    the command line was wrong, or a file could not be read or compared\n"
               "       (not JSON Lines, an unknown record, an interrupted run, nothing in\n"
               "       common), or the comparison could not be written\n"
               "\n"
               "Example:\n"
               "  zentorik --repeat 10 --json > before.jsonl\n"
               "  (the change)\n"
               "  zentorik --repeat 10 --json > after.jsonl\n"
               "  zentorik compare before.jsonl after.jsonl\n");
    return WithProgramName(text);
}

}  // namespace console
