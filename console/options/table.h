// The console's options, declared once: each one's name, the value it takes,
// its help, its manual page entry and the words completion offers. The
// parser, the unknown-option message, --help, the bash completion and the
// manual page's OPTIONS section are all read from kOptions (the last two by
// the zentorik-pages generator, at build time).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace console {

// What follows an option on the command line.
enum class ValueKind {
    None,           // nothing: --json, --info; "--json=1" is not it
    Count,          // a decimal count from 1 to `most`, spaced or joined
    OptionalCount,  // the same, joined; spaced only where the next word is one
    Word,           // one of `values`, spaced or joined
    CpuList,        // a list of CPUs or one of `values`, read once the line is
                    // (options/cpus.h): the CPUs it may name are not known yet
    Language,       // ru or en (ParseLanguage), read before anything else
    EndOfOptions,   // "--" itself: every following word is a command
};

// Which option a table entry is: what the parser does with it.
enum class OptionId { Repeat, Json, Format, Summary, Cpu, Info, Precise, Lang, Raw, Help, Version, End };

struct Option {
    OptionId id;
    const char* name;       // "--repeat"
    const char* shortName;  // "-h", or null
    ValueKind kind;
    // The value's name in the help's and the manual's forms ("N" in
    // "--repeat N, --repeat=N"), a message; null where none is taken.
    const char* placeholder;
    unsigned most;           // a count's bound (from 1)
    unsigned fallback;       // an optional count's value where none is given
    // The words the value may be (Word, CpuList, Language), as completion
    // offers them.
    std::vector<std::string> (*values)();
    // One line for a value that is missing (a count's with %u for `most`),
    // and for one that is not of the kind (%s, the word; a Word's and a
    // Language's; a count's is one message for every count).
    const char* missing;
    const char* wrong;
    // --help's lines after the option's forms, unindented, a message; an
    // optional count's is formatted with its fallback twice and the main
    // job's count.
    const char* help;
    const char* manual;  // the manual page's paragraph, roff, after the forms
    // Where the unknown-option message names it, from 0; it names them in an
    // order of its own (the common ones first).
    unsigned listed;
};

// The program's own options. A subcommand's (compare's) are a table of
// their own of the same entries: ids of their own beside these, a kind for
// a decimal fraction between bounds (--alpha, --threshold), and its format's
// words; the parser's kinds, the help's layout, the message's list and the
// generator then serve both.
extern const Option kOptions[];
extern const size_t kOptionCount;

// The names --format takes, in OutputFormat's order.
extern const char* const kFormatNames[];
extern const size_t kFormatCount;

// "--repeat=V" is Joined, "--repeat" Spaced; an option of kind None or
// EndOfOptions is only ever Spaced (its name alone).
enum class Form { Not, Joined, Spaced };
Form FormOf(const std::string& word, const Option& option);

// The option a word on the command line is, or null.
const Option* OptionNamed(const std::string& word);
const Option* OptionOfKind(ValueKind kind);  // the first of that kind

// The option's forms as --help gives them: "--repeat N, --repeat=N",
// "--precise [K], --precise=K", "-h, --help", "--json". `placeholder` is
// the value's name as shown (translated or not).
std::string OptionForms(const Option& option, const std::string& placeholder);

// The forms a user can type, as completion offers them: "--repeat",
// "--repeat=", "-h", "--help".
std::vector<std::string> TypedForms(const Option& option);

}  // namespace console
