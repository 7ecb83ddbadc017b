#include "command_line.h"

#include <cstdlib>

#include "options/arguments.h"
#include "i18n/language.h"

namespace console {

namespace {

// A number for --alpha or --threshold: plain decimal digits with at most one
// point (no sign, exponent or space), read in the C locale's way whatever
// the user's is.
bool ParseDecimal(const std::string& word, double& value) {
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

// "--name=V" or "--name V"; false where the option is the last word.
bool ValueOf(const std::vector<std::string>& words, size_t& i, const std::string& name, std::string& value,
             bool& matched) {
    const std::string& word = words[i];
    matched = word == name || word.compare(0, name.size() + 1, name + "=") == 0;
    if (!matched) return false;
    if (word != name) {
        value = word.substr(name.size() + 1);
        return true;
    }
    if (i + 1 == words.size()) return false;
    value = words[++i];
    return true;
}

struct CompareFormatName {
    const char* name;
    CompareFormat format;
};
const CompareFormatName kCompareFormats[] = {{"text", CompareFormat::Text},
                                      {"json", CompareFormat::Json},
                                      {"csv", CompareFormat::Csv},
                                      {"markdown", CompareFormat::Markdown}};

}  // namespace

size_t CompareStart(const std::vector<std::string>& words) {
    // --lang may come first, as it may anywhere: it is read before the rest.
    size_t i = 0;
    while (i < words.size() && (words[i] == "--lang" || words[i].compare(0, 7, "--lang=") == 0))
        i += words[i] == "--lang" ? 2 : 1;
    return i < words.size() && words[i] == "compare" ? i : words.size();
}

CompareArguments ParseCompareArguments(const std::vector<std::string>& words) {
    CompareArguments args;
    auto fail = [&args](std::string message) {
        args.action = CompareArguments::Action::Error;
        args.error = std::move(message);
        return args;
    };
    std::vector<std::string> files;
    bool optionsEnded = false, help = false;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            files.push_back(word);
            continue;
        }
        std::string value;
        bool matched = false;
        const bool valued = ValueOf(words, i, "--alpha", value, matched);
        if (matched) {
            if (!valued || !ParseDecimal(value, args.alpha) || !(args.alpha > 0 && args.alpha < 1))
                return fail(Format(Tr("zentorik: compare: option '--alpha' needs a level between 0 and 1, "
                                      "such as 0.05, not '%s'"),
                                   ShownWord(valued ? value : "").c_str()));
            continue;
        }
        const bool thresholdValued = ValueOf(words, i, "--threshold", value, matched);
        if (matched) {
            if (!thresholdValued || !ParseDecimal(value, args.threshold) || !(args.threshold < 1000))
                return fail(Format(Tr("zentorik: compare: option '--threshold' needs a percentage from 0 "
                                      "to 1000, such as 1, not '%s'"),
                                   ShownWord(thresholdValued ? value : "").c_str()));
            continue;
        }
        const bool formatValued = ValueOf(words, i, "--format", value, matched);
        if (matched || word == "--json") {
            if (word == "--json") value = "json";
            else if (!formatValued) value = "";
            bool known = false;
            for (const CompareFormatName& format : kCompareFormats)
                if (value == format.name) args.format = format.format, known = true;
            if (!known)
                return fail(Format(Tr("zentorik: compare: unknown format '%s'; a comparison is written as "
                                      "text, json, csv or markdown"),
                                   ShownWord(value).c_str()));
            continue;
        }
        const bool langValued = ValueOf(words, i, "--lang", value, matched);
        if (matched) {
            Language language;
            if (!langValued || !ParseLanguage(value, language))
                return fail(Format(Tr("zentorik: language '%s' is not one of ru and en"),
                                   ShownWord(langValued ? value : "").c_str()));
            continue;
        }
        if (word == "--help" || word == "-h") help = true;
        else if (word == "--") optionsEnded = true;
        else
            return fail(Format(Tr("zentorik: compare: unknown option '%s'; options are --alpha A, "
                                  "--threshold PCT, --format F, --json, --lang LANG, --help and --"),
                               ShownWord(word).c_str()));
    }
    if (help) {
        args.action = CompareArguments::Action::Help;
        return args;
    }
    if (files.size() != 2)
        return fail(Format(Tr("zentorik: compare needs two files, BEFORE and AFTER; %zu given"), files.size()));
    args.before = files[0];
    args.after = files[1];
    return args;
}

std::string CompareUsageText() {
    return WithProgramName(Format(Tr("Usage: zentorik compare [OPTIONS] BEFORE AFTER\n"
                     "Compares two files of records written by zentorik --json: every figure the\n"
                     "two have in common (a block's value line or a careful figure, on a CPU),\n"
                     "its median and median absolute deviation (MAD) before and after, and the\n"
                     "change. With %zu readings a side or more a two-sided Mann-Whitney U test\n"
                     "says whether the change stands out of the readings' own noise; with fewer,\n"
                     "a change beyond the two MADs is marked as a guess. A careful figure is\n"
                     "compared in its unit and again in core clocks. A file may hold several\n"
                     "runs one after another (cat), their rounds pooled.\n"
                     "\n"
                     "Options:\n"
                     "  --alpha A, --alpha=A\n"
                     "                 the test's level: p below A is a change (default 0.05)\n"
                     "  --threshold PCT, --threshold=PCT\n"
                     "                 and the medians must differ by PCT %% or more (default 1;\n"
                     "                 0 counts any change the test finds)\n"
                     "  --format F, --format=F\n"
                     "                 text, json (JSON Lines: a comparison record, one\n"
                     "                 comparison_row per figure, a comparison_verdict; see\n"
                     "                 zentorik-json(5)), csv or markdown\n"
                     "  --json         the same as --format json\n"
                     "  --lang LANG, --lang=LANG\n"
                     "                 write in LANG, ru or en\n"
                     "  -h, --help     show this text and exit\n"
                     "\n"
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
                     "  zentorik compare before.jsonl after.jsonl\n"),
                  kTestedRounds));
}

}  // namespace console
