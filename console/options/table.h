// The console's options, declared once: each one's name, the value it takes,
// its help, its manual page entry and the words completion offers. The
// parser, the unknown-option message, --help, the bash completion and the
// manual page's OPTIONS section are all read from kOptions (the last two by
// the zentorik-pages generator, at build time); compare's parser, message,
// help, completion and page entries from kCompareOptions the same way, and
// zentorik time's from kTimeOptions.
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
    Language,       // a language's code (ParseLanguage), read before anything else
    Decimal,        // digits with at most one point (ReadFraction), within
                    // `bounds`, spaced or joined
    File,           // a file's name, any word but "", spaced or joined
    Setting,        // any word, spaced or joined, read by the command (time's
                    // REG=VALUE, whose registers the parser does not know)
    EndOfOptions,   // "--" itself: every following word is a command
};

// Which option a table entry is: what the parser does with it. compare's
// --format, --json, --lang, --help and -- mean there what they mean to the
// program and carry the same ids; --alpha and --threshold are its own. So
// with time's: --from and --set are its own.
enum class OptionId {
    Repeat, Json, Format, Summary, Cpu, Info, Precise, Lang, Raw, Output, Help, Version, End, Alpha, Threshold,
    From, Set,
};

// A decimal's range: from `low` (itself taken only where `fromLow`) up to
// `high`, which is not.
struct Bounds {
    double low, high;
    bool fromLow;
};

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
    // and for one that is not of the kind (%s, the word; a Word's, a
    // Language's and a Decimal's, a Setting's for its command to use; a
    // count's, where null, is one message for every count). Where
    // `missing` is null, the table's line for any missing value is said,
    // or where it has none a missing value is a wrong one, shown as ''. A
    // Language's are given the languages too, after the word: a list of
    // choices (Either) for `missing`, a "not one of" (NoneOf) for `wrong`.
    const char* missing;
    const char* wrong;
    // --help's lines after the option's forms, unindented, a message and a
    // printf format (%% for a percent sign); an optional count's is
    // formatted with its fallback twice and the main job's count, a
    // Language's with the languages as a list of choices. Null where --help
    // and the manual page leave the option out.
    const char* help;
    // The manual page's paragraph, roff, after the forms (ManualText). A
    // Language's names the languages where it says %s, each code in the
    // fonts around it ("\fB%s\fR": each in bold).
    const char* manual;
    // Where the unknown-option message names it, from 0; it names them in an
    // order of its own (the common ones first).
    unsigned listed;
    Bounds bounds = {};  // a Decimal's
};

// The program's own options.
extern const Option kOptions[];
extern const size_t kOptionCount;

// The names --format takes, in OutputFormat's order.
extern const char* const kFormatNames[];
extern const size_t kFormatCount;

// The words a Language option takes: the codes of the languages there are
// catalogs of (ru, en).
std::vector<std::string> LanguageWords();

// The words a CpuList option takes besides numbers: "all" and the kinds of
// CPU (options/cpus.h).
std::vector<std::string> CpuListWords();

// zentorik compare's options.
extern const Option kCompareOptions[];
extern const size_t kCompareOptionCount;

// The names compare's --format takes, in CompareFormat's order.
extern const char* const kCompareFormatNames[];
extern const size_t kCompareFormatCount;

// zentorik time's options.
extern const Option kTimeOptions[];
extern const size_t kTimeOptionCount;

// One table and what is said of it as a whole.
struct OptionTable {
    const Option* options;
    size_t count;
    // "zentorik: unknown option '%s'; options are %s", a message: the word,
    // then the list.
    const char* unknown;
    // Whether the values' names are shown in the current language (the
    // program's "LANG" is "ЯЗЫК" in Russian) or as written (compare's).
    bool translatedPlaceholders;
    // "zentorik time: %s needs a value", a message with the option's name:
    // a missing value of an option whose own `missing` is null. Null where
    // the options say it themselves.
    const char* missing = nullptr;
    const Option* begin() const { return options; }
    const Option* end() const { return options + count; }
};
extern const OptionTable kProgramTable, kCompareTable, kTimeTable;

// "--repeat=V" is Joined, "--repeat" Spaced; an option of kind None or
// EndOfOptions is only ever Spaced (its name alone).
enum class Form { Not, Joined, Spaced };
Form FormOf(const std::string& word, const Option& option);

// The option a word on the command line is, or null.
const Option* OptionNamed(const std::string& word, const OptionTable& table = kProgramTable);
// The first of that kind.
const Option* OptionOfKind(ValueKind kind, const OptionTable& table = kProgramTable);

// What an option's kind reads from the command line.
struct OptionValue {
    std::string word;    // as given (all but None and EndOfOptions)
    unsigned count = 0;  // a Count's or an OptionalCount's
    size_t chosen = 0;   // a Word's place among its values
    double decimal = 0;  // a Decimal's
};

// Reads the value of `option`, which words[i] is (i moves on past a spaced
// value): the one-line error where it is missing or not of its kind, "" where
// it was read. A CpuList and a Setting are only taken here, a Language
// checked. `table` is the one `option` is of.
std::string ReadOptionValue(const std::vector<std::string>& words, size_t& i, const Option& option,
                            OptionValue& value, const OptionTable& table = kProgramTable);

// The option's forms as --help gives them: "--repeat N, --repeat=N",
// "--precise [K], --precise=K", "-h, --help", "--json". `placeholder` is
// the value's name as shown (translated or not).
std::string OptionForms(const Option& option, const std::string& placeholder);

// The option's paragraph on the manual page, its languages listed in the
// current language's words (the page's are English, the messages' own).
std::string ManualText(const Option& option);

// The forms a user can type, as completion offers them: "--repeat",
// "--repeat=", "-h", "--help".
std::vector<std::string> TypedForms(const Option& option);

}  // namespace console
