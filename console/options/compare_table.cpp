// zentorik compare's options, in the table's own terms (table.h): its
// parser, its unknown-option message, its --help, its completion and the
// manual page's COMPARING RUNS list are read from here.
#include "i18n/language.h"  // N_
#include "table.h"

namespace console {

const char* const kCompareFormatNames[] = {"text", "json", "csv", "markdown"};
const size_t kCompareFormatCount = sizeof kCompareFormatNames / sizeof kCompareFormatNames[0];

namespace {

std::vector<std::string> CompareFormatWords() {
    return {kCompareFormatNames, kCompareFormatNames + kCompareFormatCount};
}

}  // namespace

// In the order --help, the manual page and the unknown-option message give
// them. A missing value is a wrong one, shown as ''; the values' names are
// the same in both languages.
const Option kCompareOptions[] = {
    {OptionId::Alpha, "--alpha", nullptr, ValueKind::Decimal, "A", 0, 0, nullptr,
     nullptr,
     N_("zentorik: compare: option '--alpha' needs a level between 0 and 1, such as 0.05, not '%s'"),
     N_("the test's level: p below A is a change (default 0.05)"),
     R"roff(The test's level: a p below
.I A
(between 0 and 1; default 0.05) is a change.
Where many figures are compared at once, about a fraction
.I A
of those that did not change is found changed by chance: a smaller level keeps a
long comparison honest.)roff",
     0, {0, 1, false}},
    {OptionId::Threshold, "--threshold", nullptr, ValueKind::Decimal, "PCT", 0, 0, nullptr,
     nullptr,
     N_("zentorik: compare: option '--threshold' needs a percentage from 0 to 1000, such as 1, not '%s'"),
     N_("and the medians must differ by PCT %% or more (default 1;\n"
        "0 counts any change the test finds)"),
     R"roff(And the medians must differ by
.I PCT
percent or more (default 1; 0 counts any change the test finds).)roff",
     1, {0, 1000, true}},
    {OptionId::Format, "--format", nullptr, ValueKind::Word, "F", 0, 0, CompareFormatWords,
     nullptr,
     N_("zentorik: compare: unknown format '%s'; a comparison is written as text, json, csv or markdown"),
     N_("text, json (JSON Lines: a comparison record, one\n"
        "comparison_row per figure, a comparison_verdict; see\n"
        "zentorik-json(5)), csv or markdown"),
     R"roff(text (the default), json (JSON Lines: a comparison record, a
comparison_row per figure and a comparison_verdict; see
.BR zentorik-json (5)),
csv (one row a figure, with a header) or markdown (a table to paste into a
report).)roff",
     2},
    {OptionId::Json, "--json", nullptr, ValueKind::None, nullptr, 0, 0, nullptr,
     nullptr,
     nullptr,
     N_("the same as --format json"),
     R"roff(The same as
.BR "\-\-format json" .)roff",
     3},
    {OptionId::Lang, "--lang", nullptr, ValueKind::Language, "LANG", 0, 0, LanguageWords,
     nullptr,
     N_("zentorik: language '%s' is not one of %s"),
     N_("write in LANG, %s"),
     R"roff(Write in
.IR LANG ,
%s.)roff",
     4},
    {OptionId::Output, "--output", nullptr, ValueKind::File, "FILE", 0, 0, nullptr,
     N_("zentorik: compare: option '--output' needs the name of a file"),
     nullptr,
     N_("write the comparison to FILE, whole, instead of standard\n"
        "output, as zentorik --output writes the results"),
     R"roff(Write the comparison to
.I FILE
instead of standard output, whole or not at all, as the program's
.B \-\-output
writes the results: through a new file in
.IR FILE 's
folder, renamed over it once written (a comparison that found a change
too), and removed where the comparison fails.)roff",
     5},
    {OptionId::Help, "--help", "-h", ValueKind::None, nullptr, 0, 0, nullptr,
     nullptr,
     nullptr,
     N_("show this text and exit"),
     R"roff(Show compare's usage text and exit.)roff",
     6},
    {OptionId::End, "--", nullptr, ValueKind::EndOfOptions, nullptr, 0, 0, nullptr,
     nullptr,
     nullptr,
     nullptr,  // every following word a file: the message names it and completion
     nullptr,  // offers it, while --help and the page leave it out
     7},
};
const size_t kCompareOptionCount = sizeof kCompareOptions / sizeof kCompareOptions[0];

const OptionTable kCompareTable = {kCompareOptions, kCompareOptionCount,
                                   N_("zentorik: compare: unknown option '%s'; options are %s"), false};

}  // namespace console
