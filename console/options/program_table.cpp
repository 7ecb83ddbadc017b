// The program's own options, in the table's terms (table.h): the parser, the
// unknown-option message, --help, the bash completion and the manual page's
// OPTIONS are read from here.
#include "table.h"

#include "../../core/precise.h"  // kDefaultPrecise
#include "machine/cpu_names.h"  // kCpuWords
#include "i18n/language.h"      // N_
#include "arguments.h"

namespace console {

// The position of a name is its meaning: a Word's value is kept as its place among the words
// offered, so "text" is 0, "json" 1, "csv" 2 and "prometheus" 3, and these places have to match
// OutputFormat. Inserting a name in the middle or sorting the list shifts every later one; a new
// format goes in the same place in both. The names are also written out by hand in the messages,
// help and manual text of both the program's --format and time's, and those do not follow a change
// made here. The extern declaration in table.h is what lets other files link to this const array.
const char* const kFormatNames[] = {"text", "json", "csv", "prometheus"};
// The division works only where the array's bound is visible. table.h declares kFormatNames
// without a size, so another file cannot take its sizeof and has to use this count; with pointers
// of 8 bytes it is 32 / 8 = 4. It follows the initializer by itself when a name is added or
// removed.
const size_t kFormatCount = sizeof kFormatNames / sizeof kFormatNames[0];

namespace {

// The braces hold two pointers into the array, first and one past the last, and pick the vector's
// range constructor: a pointer to const char* does not convert to std::string, so they cannot be
// read as a list of two words. The result is four strings in the array's order, which the index of
// a chosen word depends on. Each call builds a new vector, which the caller owns. The --format
// entry below holds this function's address, not its result, so no vector is built merely by
// having the table.
std::vector<std::string> FormatWords() { return {kFormatNames, kFormatNames + kFormatCount}; }

}  // namespace

// Both the program's --cpu and time's --cpu point here, so this one stands outside the unnamed
// namespace, and a change to the words reaches both. These are only the fixed words: a list such
// as 0,2-5 is just as valid a value and is not among them, so a value missing from this vector is
// not thereby wrong. Whether a listed CPU can be used is settled later, once the whole line has
// been read. The help and the manual paragraph name the words in prose of their own, to be kept in
// step by hand.
std::vector<std::string> CpuListWords() {
    // "all" stands first and is added here, apart from the shared array; nothing below looks for
    // duplicates, so the same word in kCpuWords would be offered twice.
    std::vector<std::string> words = {"all"};
    // Appends the shared words in their own order, each C string converted to a std::string.
    // kCpuWordCount has to be the true length of kCpuWords, since the end of the range is computed
    // from it; a count of 0 gives an empty range and leaves "all" alone in the list.
    words.insert(words.end(), kCpuWords, kCpuWords + kCpuWordCount);
    return words;
}

// Gives LanguageCodes the plain function type that an option's `values` field takes, for the
// --lang entries of both the program and time. ManualText asks LanguageCodes directly, so the
// words completion offers and the languages the manual page names come from one source, and a code
// added there reaches both without a change to the tables.
std::vector<std::string> LanguageWords() { return LanguageCodes(); }

// In the order --help and the manual page give them.
const Option kOptions[] = {
    {OptionId::Repeat, "--repeat", nullptr, ValueKind::Count, N_("N"), kMaxRepeat, 0, nullptr,
     N_("zentorik: option '--repeat' needs a count from 1 to %u"),
     nullptr,
     N_("run the list of commands N times, round-robin (1 to 1000000)"),
     R"roff(Run the list of commands
.I N
times, round-robin: each command once, then each again.
.I N
is a decimal number from 1 to 1000000.)roff",
     0},
    {OptionId::Json, "--json", nullptr, ValueKind::None, nullptr, 0, 0, nullptr,
     nullptr,
     nullptr,
     N_("the same as the format json below"),
     R"roff(The same as
.BR "\-\-format json" .)roff",
     1},
    {OptionId::Format, "--format", nullptr, ValueKind::Word, N_("F"), 0, 0, FormatWords,
     N_("zentorik: option '--format' needs one of text, json, csv, prometheus"),
     N_("zentorik: unknown format '%s'; a format is one of text, json, csv, prometheus"),
     N_("text (the lines, as designed), json (JSON Lines: a context\n"
        "record, then one object per block, careful figure and\n"
        "summary; see zentorik-json(5)), csv (one row per value,\n"
        "with a header) or prometheus (the text exposition format\n"
        "of node_exporter's textfile collector)"),
     R"roff(How the results are written;
.I F
is one of
.B text
(the lines, as designed; the default),
.B json
(JSON Lines: a context record first, then one object per block, per
careful figure and for the summary, each with its type, round and CPU; the
identifier, the name, the title, the lines as UTF-8, the values the
measurement printed, null where a value is not finite, and each value again
with its label, unit and whether it was clamped),
.B csv
(one row per value after a header row, for spreadsheets) or
.B prometheus
(the text exposition format of node_exporter's textfile collector, written
whole at the end of the run; every series is labelled with the host and the
run it comes from, so that two runs' or two hosts' files read side by side
name no series twice).
.BR zentorik-json (5)
gives every key, column and metric.
The last of
.B \-\-json
and
.B \-\-format
given wins.)roff",
     2},
    {OptionId::Summary, "--summary", nullptr, ValueKind::None, nullptr, 0, 0, nullptr,
     nullptr,
     nullptr,
     N_("after the blocks, count, minimum, median, maximum, median\n"
        "absolute deviation (MAD) and readings clamped to 0 of\n"
        "every value line"),
     R"roff(After the blocks, write the count, minimum, median, maximum, median absolute
deviation (MAD) and the count of readings clamped to 0 (a difference that
came out negative: 0 ns for an OR stage, an infinite rate for MIPS and FLOPS)
of every value line of each command that ran; with
.B \-\-json
as one last object.)roff",
     3},
    {OptionId::Cpu, "--cpu", nullptr, ValueKind::CpuList, N_("LIST"), 0, 0, CpuListWords,
     N_("zentorik: option '--cpu' needs a list of CPUs such as 0,2-5, or all"),
     nullptr,
     N_("run everything on each listed CPU in turn (0,2-5 or all),\n"
        "every block labelled with its CPU; without it the run\n"
        "stays on the CPU it started on. LIST may be a word:\n"
        "one-per-core (the first CPU of each core, no SMT\n"
        "sibling twice), performance or efficiency (the CPUs of\n"
        "that kind of core, on a processor with two kinds)"),
     R"roff(Run everything on each listed logical CPU in turn: the whole list of
commands, as often as
.B \-\-repeat
says, on the first CPU, then on the next.
.I LIST
is CPU numbers and ranges in the order to run them, such as 0,2\-5, or
.B all
for every CPU the process may run on; a CPU outside the process's affinity
mask, a CPU listed twice, a range that runs backwards or an empty item is a
wrong command line.
.I LIST
may also be a word:
.B one\-per\-core
(the first CPU of each core, so that no two SMT siblings are measured),
.B performance
or
.B efficiency
(the CPUs of that kind of core, on a processor with two kinds; on a
processor with one kind they are a wrong command line).
On such a processor each block's line and careful row names its CPU's kind,
"CPU \fIn\fR (performance):".
Every block is preceded by a line "CPU \fIn\fR:", every summary row and
careful figure says its CPU, and every JSON object has a "cpu" key.
Without this option the program stays for the whole run on the CPU it
started on, so that both loops of a pair read the same counter.)roff",
     6},
    {OptionId::Info, "--info", nullptr, ValueKind::None, nullptr, 0, 0, nullptr,
     nullptr,
     nullptr,
     N_("describe the processor (its caches, features, microcode,\n"
        "core types and where each CPU sits), its counter and the\n"
        "conditions the readings are taken under, and exit; with\n"
        "commands (or a repeat count, careful figures or a\n"
        "summary), describe them first and then run"),
     R"roff(Describe the processor and its counter from CPUID (vendor, brand, family,
model and stepping, hypervisor, invariant counter, RDTSCP, the counter's
nominal rate where CPUID gives it), the kernel's boot calibration of the
counter where the kernel log can be read, the system, the CPU the
measurements run on, and whether the priority raise a measurement asks for is
granted; then exit without measuring.
It gives too the microcode revision where the system shows it, the caches
(level, size, ways, line size, how many CPUs share one, and each level's
instances and total as
.BR lscpu (1)
counts them), the instruction-set features of the table
.B \-\-help
lists, the count of packages, cores and threads per core, the kinds of core
where there are two, and for every CPU the process may run on its package,
core, SMT thread, APIC ID and instance of each cache, read from CPUID on
that CPU in turn, beside the
system's own grouping (sysfs; GetLogicalProcessorInformationEx on Windows).
Where the two group the CPUs differently, each difference is a line of its
own.
With
.B \-\-json
as one object, the context record of
.BR zentorik-json (5).
With commands, or with
.BR \-\-repeat ,
.B \-\-precise
or
.BR \-\-summary ,
the description comes first and the run follows; a JSON run opens with the
same context record whether or not
.B \-\-info
is given.
Alone, the description is written as text or JSON only:
.B \-\-info
with
.B "\-\-format csv"
or
.B "\-\-format prometheus"
and no run is a wrong command line.)roff",
     8},
    {OptionId::Precise, "--precise", nullptr, ValueKind::OptionalCount, N_("K"), kMaxPrecise, kDefaultPrecise, nullptr,
     nullptr,
     nullptr,
     N_("after the blocks, a careful figure beside each designed\n"
        "reading: each loop of a pair run K times (1 to 10000,\n"
        "default %u) on a warm core, in ns and core clocks, with\n"
        "its spread. The next word is taken as K when it is a\n"
        "number from 1 to 10000, and as a command otherwise\n"
        "(40001 after it is frequency, run with K = %u); a\n"
        "larger number that names no command is an error. With\n"
        "no COMMAND the report comes anyway, with K = %u"),
     R"roff(After the blocks, write a table of careful figures beside the designed
readings of the commands that ran (with
.BR \-\-json ,
one object per row): each a pair of loops that differ only in how many
copies of the instruction they unroll, the pair run
.I K
times (1 to 10000, default 21) on a warm core, each run timing both loops
twice between three chains of dependent ADDs that give the core clocks of
its own moment, and the median of the runs taken; in the unit of the
reading and in core clocks, with the spread of the runs.
The OR forms and the x87 FADD get a latency and a throughput.
A run the system switched the thread out of, or one that lost time inside
itself (its chains more than 1% apart, or a loop's two readings more
than 2%), is run again, up to ten times; a figure most of whose runs never ran clean reads
.B disturbed
(null in JSON) instead of a number.
The counter's rate is taken across the designed measurements' own 500 ms
intervals, so the table adds no sleep of its own.
.IP
.I K
is optional.
The word after
.B \-\-precise
is taken as
.I K
when it is a decimal number from 1 to 10000, and otherwise as what it would
be without the option: a command or another option.
So
.B "\-\-precise 5 takt"
runs takt with
.I K
= 5, while
.B "\-\-precise 40001"
runs frequency (identifier 40001, out of
.IR K 's
range) with
.I K
= 21, and
.B "\-\-precise 0"
runs identifier 0, bound to nothing.
A larger number that names no command, such as 10001, is a count out of
range, refused as
.B \-\-precise=10001
is.
To run an identifier from 1 to 10000 after it, write
.B \-\-precise=\fIK\fR
or put it after
.BR \-\- .)roff",
     4},
    {OptionId::Lang, "--lang", nullptr, ValueKind::Language, N_("LANG"), 0, 0, LanguageWords,
     N_("zentorik: option '--lang' needs a language: %s"),
     N_("zentorik: language '%s' is not one of %s"),
     N_("write in LANG, %s, whatever the locale says"),
     R"roff(Write in
.I LANG
(\fB%s\fR, in capitals or not) whatever the locale says; see
.BR LANGUAGE .)roff",
     7},
    {OptionId::Raw, "--raw", nullptr, ValueKind::None, nullptr, 0, 0, nullptr,
     nullptr,
     nullptr,
     N_("write the lines as Windows-1251 bytes instead of UTF-8\n"
        "(the designed Russian lines, in any language)"),
     R"roff(Write the lines as Windows-1251 bytes instead of UTF-8: the designed
Russian lines, whatever the language.
Cannot be combined with
.B \-\-json
or any format but text.)roff",
     5},
    {OptionId::Output, "--output", nullptr, ValueKind::File, N_("FILE"), 0, 0, nullptr,
     N_("zentorik: option '--output' needs the name of a file"),
     nullptr,
     N_("write the results to FILE, not to standard output: to a\n"
        "new file in FILE's folder, renamed over FILE when the run\n"
        "ends or is interrupted (the results then say so), and\n"
        "removed where the run cannot go on; through a symbolic\n"
        "link, the file it names is replaced so, in its own folder;\n"
        "a device or a FIFO is written to directly, as a redirect\n"
        "writes, with no renaming and no promise of whole or nothing"),
     R"roff(Write the results to
.I FILE
instead of standard output, whole or not at all: to a new file in
.IR FILE 's
folder, under a name nobody can foresee, renamed over
.I FILE
once written and flushed, when the run completes or is interrupted (an
interrupted run's file holds what it measured, and in Prometheus' format
.BR "zentorik_run_complete 0" ),
and removed where the run cannot go on (a write error, a CPU it cannot run on).
Where
.I FILE
is a symbolic link, the file it names is replaced so, through a new file in
that file's own folder; a link that names no file yet creates it.
A device, a FIFO or a terminal is written to directly, as a shell's redirect
writes to it: nothing is renamed or removed, and what was written stays
written, whole or not.
A folder or a socket is an error before anything runs.
Until then
.I FILE
is left as it was, so that a collector reading it, such as node_exporter's
textfile collector, sees the last whole run and never a part of one.
A folder that does not exist or cannot be written is an error before anything
runs. Standard error says what it says without the option.)roff",
     9},
    {OptionId::Help, "--help", "-h", ValueKind::None, nullptr, 0, 0, nullptr,
     nullptr,
     nullptr,
     N_("show this text and exit"),
     R"roff(Show the usage text and exit.)roff",
     10},
    {OptionId::Version, "--version", nullptr, ValueKind::None, nullptr, 0, 0, nullptr,
     nullptr,
     nullptr,
     N_("show the version and exit"),
     R"roff(Show the version and exit.)roff",
     11},
    {OptionId::End, "--", nullptr, ValueKind::EndOfOptions, nullptr, 0, 0, nullptr,
     nullptr,
     nullptr,
     N_("treat every following word as a command"),
     R"roff(Treat every following word as a command.)roff",
     12},
};
// Counts the entries above, 13 of them, so an option added to the array is seen by every loop over
// the table. The entries are filled by position, so a field left out or swapped moves the rest;
// only the trailing `bounds` may be omitted, as no option here is a Decimal. The last number of
// each entry is its place in the unknown-option message, not in the array: --precise is the
// seventh entry but has 4, and so is named fifth. Together they use 0 to 12 once each, and a new
// option needs a number that keeps them distinct and without a gap.
const size_t kOptionCount = sizeof kOptions / sizeof kOptions[0];

// Ties the array to its length and its message; begin() and end() are worked out from these two,
// so they must belong to the same array. The message takes the word first and the list second, an
// order a translation has to keep. The table's own `missing` line is left null, which works
// because each option here that requires a value has a message of its own; --precise has none, but
// its K may be left out. This is also the default table of OptionNamed and OptionOfKind, so code
// that handles compare's or time's options has to pass theirs: time's --set is not found here.
const OptionTable kProgramTable = {kOptions, kOptionCount, N_("zentorik: unknown option '%s'; options are %s"), true};

}  // namespace console
