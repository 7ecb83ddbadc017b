// zentorik time's options, in the table's own terms (table.h): its parser,
// its unknown-option message, its --help, its completion and the manual
// page's list in TIMING AN INSTRUCTION are read from here.
#include "i18n/language.h"  // N_
#include "table.h"

namespace console {

namespace {

// The formats are the program's own, by the same names.
std::vector<std::string> TimeFormatWords() { return {kFormatNames, kFormatNames + kFormatCount}; }

}  // namespace

// In the order --help, the manual page and the unknown-option message give
// them. A missing value is said by the table's one line, with the option's
// name.
const Option kTimeOptions[] = {
    {OptionId::From, "--from", nullptr, ValueKind::File, N_("FILE"), 0, 0, nullptr,
     nullptr,
     nullptr,
     N_("instructions from FILE, one a line (# begins a comment)"),
     R"roff(Instructions from \fIFILE\fR, one a line; \(oq#\(cq begins a comment.)roff",
     0},
    {OptionId::Set, "--set", nullptr, ValueKind::Setting, N_("REG=VALUE"), 0, 0, nullptr,
     nullptr,
     N_("zentorik time: --set wants a 64-bit register and a number, as rcx=7: %s"),
     N_("start a 64-bit register at VALUE (rcx=7)"),
     R"roff(Start the 64-bit register \fIREG\fR at \fIVALUE\fR (\(oqrcx=7\(cq): a
division's figures depend on its operands.)roff",
     1},
    {OptionId::Cpu, "--cpu", nullptr, ValueKind::CpuList, N_("LIST"), 0, 0, CpuListWords,
     nullptr,
     nullptr,
     N_("run on each CPU of LIST in turn, as zentorik --cpu names\n"
        "them (default: the CPU this starts on)"),
     R"roff(Run on each CPU of \fILIST\fR in turn, written as for the program's own
.B \-\-cpu
(by default the one the program starts on).)roff",
     2},
    {OptionId::Repeat, "--repeat", nullptr, ValueKind::Count, N_("N"), 1000, 0, nullptr,
     nullptr,
     N_("zentorik time: --repeat wants a number of runs from 1 to 1000: %s"),
     N_("runs of each pair (1 to 1000, default 21)"),
     R"roff(Runs of each loop pair (1 to 1000; 21 by default).)roff",
     3},
    {OptionId::Json, "--json", nullptr, ValueKind::None, nullptr, 0, 0, nullptr,
     nullptr,
     nullptr,
     N_("one JSON record per instruction"),
     R"roff(The same as \fB\-\-format json\fR.)roff",
     4},
    {OptionId::Format, "--format", nullptr, ValueKind::Word, N_("FORMAT"), 0, 0, TimeFormatWords,
     nullptr,
     N_("zentorik time: --format is one of text, json, csv, prometheus: %s"),
     N_("text, json, csv (a row per figure) or prometheus"),
     R"roff(\fBtext\fR (the default); \fBjson\fR: a context record, one record of type
\fBinstruction\fR per instruction and CPU, and an end record, which
\fBzentorik compare\fR reads (see
.BR zentorik-json (5));
\fBcsv\fR: a header and a row per figure (instruction, cpu, figure,
core_clocks, ns, spread_percent, runs, clean_runs, chain, values, fault);
\fBprometheus\fR: the gauges \fBzentorik_instruction_core_clocks\fR and
\fBzentorik_instruction_seconds\fR labelled by host, run, cpu, instruction
and figure (latency or throughput).)roff",
     5},
    {OptionId::Lang, "--lang", nullptr, ValueKind::Language, N_("LANG"), 0, 0, LanguageWords,
     N_("zentorik: option '--lang' needs a language: %s"),
     N_("zentorik: language '%s' is not one of %s"),
     N_("write in LANG, %s, whatever the locale says"),
     R"roff(Write in
.IR LANG ,
%s, whatever the locale says.)roff",
     6},
    {OptionId::Help, "--help", "-h", ValueKind::None, nullptr, 0, 0, nullptr,
     nullptr,
     nullptr,
     N_("this text"),
     R"roff(Show its usage text and exit.)roff",
     7},
    {OptionId::End, "--", nullptr, ValueKind::EndOfOptions, nullptr, 0, 0, nullptr,
     nullptr,
     nullptr,
     nullptr,  // every following word an instruction: the message names it and
     nullptr,  // completion offers it, while --help and the page leave it out
     8},
};
const size_t kTimeOptionCount = sizeof kTimeOptions / sizeof kTimeOptions[0];

const OptionTable kTimeTable = {kTimeOptions, kTimeOptionCount,
                                N_("zentorik time: unknown option '%s'; options are %s"), true,
                                N_("zentorik time: %s needs a value")};

}  // namespace console
