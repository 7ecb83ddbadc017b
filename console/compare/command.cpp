#include "command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "../../platform/console.h"
#include "options/arguments.h"
#include "i18n/language.h"
#include "match.h"
#include "records.h"
#include "render.h"
#include "run/runner.h"

namespace console {

namespace {

bool Finished(bool written) {
    if (written) return true;
    WriteErr(Format(Tr("zentorik: cannot write the comparison: %s\n"), ErrorText(errno).c_str()));
    return false;
}

bool ReadFile(const std::string& path, std::string& text, std::string& error) {
    // A file of records is a few hundred kilobytes a thousand rounds; past
    // this it is no file of records, and is not read into memory whole.
    constexpr long kLargest = 256L << 20;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = Format(Tr("zentorik: cannot read '%s': %s"), ShownWord(path).c_str(), ErrorText(errno).c_str());
        return false;
    }
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, got);
        if (static_cast<long>(text.size()) > kLargest) {
            std::fclose(file);
            error = Format(Tr("zentorik: '%s' is larger than 256 MiB: not a file of records"),
                           ShownWord(path).c_str());
            return false;
        }
    }
    // A directory opens, and fails at the first read (EISDIR).
    const int readError = std::ferror(file) ? (errno ? errno : EIO) : 0;
    std::fclose(file);
    if (readError) {
        error = Format(Tr("zentorik: cannot read '%s': %s"), ShownWord(path).c_str(), ErrorText(readError).c_str());
        return false;
    }
    return true;
}

// The comparison, or its help, written; its exit status.
int Compare(const CompareArguments& args) {
    if (args.action == CompareArguments::Action::Help) return Finished(WriteOut(CompareUsageText())) ? 0 : 2;
    RecordedRuns sides[2];
    const std::string* names[2] = {&args.before, &args.after};
    for (int i = 0; i < 2; ++i) {
        std::string text, error;
        if (!ReadFile(*names[i], text, error) || !ReadRecordedRuns(ShownWord(*names[i]), text, sides[i], error)) {
            if (error.compare(0, 9, "zentorik:") != 0) error = "zentorik: compare: " + error;
            WriteErr(error + "\n");
            return 2;
        }
    }
    Comparison comparison;
    std::string error;
    if (!CompareRuns(sides[0], sides[1], args, comparison, error)) {
        WriteErr(error + "\n");
        return 2;
    }
    std::string out;
    switch (args.format) {
        case CompareFormat::Text: out = ComparisonText(sides[0], sides[1], args, comparison); break;
        case CompareFormat::Markdown: out = ComparisonMarkdown(sides[0], sides[1], args, comparison); break;
        case CompareFormat::Json: out = ComparisonJson(sides[0], sides[1], args, comparison); break;
        case CompareFormat::Csv: out = ComparisonCsv(comparison); break;
    }
    if (!Finished(WriteOut(out))) return 2;
    return comparison.changed ? 1 : 0;
}

}  // namespace

int RunCompare(const std::vector<std::string>& words) {
    std::vector<std::string> rest(words.begin(), words.begin() + static_cast<long>(CompareStart(words)));
    rest.insert(rest.end(), words.begin() + static_cast<long>(CompareStart(words)) + 1, words.end());
    const CompareArguments args = ParseCompareArguments(rest);
    if (args.action == CompareArguments::Action::Error) {
        WriteErr(args.error + "\n" + Format(Tr("Try '%s compare --help'."), kProgramName) + "\n");
        return 2;
    }
    // --output: the comparison whole in its file or not at all, as the
    // program's results (run/runner.h); a signal waits for it.
    if (!args.output.empty()) {
        if (!OpenResults(args.output)) return 2;
        CatchInterrupt();
    }
    const int status = Compare(args);
    // 1 is a comparison that found a change: written whole, as 0 is.
    return EndResults(status != 2) ? status : 2;
}

}  // namespace console
