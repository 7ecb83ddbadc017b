// The option tables (the program's, compare's and time's) against what is made of
// them: each parser takes every form its table declares with the values it
// declares, the unknown-option message names every option once, and the
// manual page and the completion the build writes give each option in the
// table's forms, in the table's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "compare/command_line.h"
#include "i18n/language.h"
#include "options/arguments.h"
#include "options/table.h"
#include "time/command_line.h"

namespace {

using console::Action;
using console::Option;
using console::OptionTable;
using console::ValueKind;
using Words = std::vector<std::string>;

// The error a command line is refused with, "" where it is taken.
std::string ProgramError(const Words& words) { return console::ParseArguments(words).error; }
std::string CompareError(const Words& words) {
    Words line = words;
    line.insert(line.end(), {"before.jsonl", "after.jsonl"});
    return console::ParseCompareArguments(line).error;
}
// time's registers as far as these tests name them.
bool TestRegister(const std::string& name) { return name == "rcx" || name == "rbx"; }
std::string TimeError(const Words& words) {
    Words line = words;
    line.push_back("add rax, rbx");
    return console::ParseTimeArguments(line, TestRegister).error;
}

// Each table, with its parser and where what the build writes from it is.
struct TableCase {
    const char* what;
    const OptionTable* table;
    std::string (*error)(const Words&);
    const char* unknownLead;  // the unknown-option message's, in English
    const char* section;      // the manual page's section that lists the options
    const char* function;     // the completion's function that offers them
    const char* formsList;    // the variable it offers them from
};
const TableCase kTables[] = {
    {"the program", &console::kProgramTable, ProgramError, "zentorik: unknown option '--bogus'; options are ",
     ".SH OPTIONS", "\n_zentorik() {", "local options=\""},
    {"compare", &console::kCompareTable, CompareError,
     "zentorik: compare: unknown option '--bogus'; options are ", ".SH COMPARING RUNS", "\n_zentorik_compare() {",
     "local compare_options=\""},
    {"time", &console::kTimeTable, TimeError, "zentorik time: unknown option '--bogus'; options are ",
     ".SH TIMING AN INSTRUCTION", "\n_zentorik_time() {", "local time_options=\""},
};

// The value names as the page and --help in English give them.
std::string Placeholder(const Option& option) { return option.placeholder ? option.placeholder : ""; }

std::string FileText(const char* path) {
    std::ifstream file(path);
    EXPECT_TRUE(file.good()) << path;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A value the option takes on this machine whatever it is.
std::string GoodValue(const Option& option) {
    switch (option.kind) {
        case ValueKind::Count:
        case ValueKind::OptionalCount: return std::to_string(option.most);
        case ValueKind::CpuList: return "all";
        case ValueKind::File: return "zentorik.prom";
        case ValueKind::Setting: return "rcx=7";
        case ValueKind::Decimal:
            return std::to_string(option.bounds.fromLow ? option.bounds.low
                                                        : (option.bounds.low + option.bounds.high) / 2);
        default: return option.values ? option.values().front() : "";
    }
}

TEST(OptionTable, TheParserTakesEveryFormWithEveryValueItDeclares) {
    for (const TableCase& t : kTables)
        for (const Option& option : *t.table) {
            Words values = option.values ? option.values() : Words{GoodValue(option)};
            for (const std::string& form : console::TypedForms(option))
                for (const std::string& value : values) {
                    Words words = {form};
                    if (form.back() == '=') words = {form + value};
                    else if (option.kind != ValueKind::None && option.kind != ValueKind::EndOfOptions)
                        words.push_back(value);
                    EXPECT_EQ(t.error(words), "") << t.what << ": " << form << " " << value;
                }
        }
}

TEST(OptionTable, ACountIsTakenFromOneToItsBoundAndNoFurther) {
    for (size_t i = 0; i < console::kOptionCount; ++i) {
        const Option& option = console::kOptions[i];
        if (option.kind != ValueKind::Count && option.kind != ValueKind::OptionalCount) continue;
        const std::string joined = std::string(option.name) + "=";
        for (unsigned count : {1u, option.most})
            EXPECT_EQ(console::ParseArguments({joined + std::to_string(count), "takt"}).action, Action::Run)
                << option.name << " " << count;
        for (std::string bad : {std::string("0"), std::to_string(option.most + 1ul), std::string("+1"), std::string("")})
            EXPECT_EQ(console::ParseArguments({joined + bad}).action, Action::Error) << option.name << " " << bad;
    }
    // A bare optional count takes its fallback, and the next word only as a
    // count; a number past the bound is a command where it names one (or is
    // 0), and a count too large where it names none.
    const Option& precise = *console::OptionOfKind(ValueKind::OptionalCount);
    for (const char* next : {"40001", "0"}) {
        console::Arguments bare = console::ParseArguments({precise.name, next});
        ASSERT_EQ(bare.action, Action::Run) << next << ": " << bare.error;
        EXPECT_EQ(bare.precise, precise.fallback) << next;
        EXPECT_EQ(bare.commands.size(), 1u) << next;
    }
    console::Arguments tooLarge = console::ParseArguments({precise.name, std::to_string(precise.most + 1ul), "takt"});
    EXPECT_EQ(tooLarge.action, Action::Error);
    EXPECT_EQ(tooLarge.error, console::ParseArguments({std::string(precise.name) + "=" + std::to_string(precise.most + 1ul)}).error);
}

// compare's decimals: a level strictly between 0 and 1, a percentage from 0
// up to (not at) 1000, spaced or joined; and a fraction (ReadFraction) only.
TEST(OptionTable, ADecimalIsTakenWithinItsBoundsAndNoFurther) {
    struct Case {
        const char* option;
        const char* value;
        bool taken;
    } cases[] = {
        {"--alpha", "0.05", true},       {"--alpha", "0.999", true},  {"--alpha", "0", false},
        {"--alpha", "1", false},         {"--alpha", "1.0", false},   {"--alpha", "-0.1", false},
        {"--alpha", "1e-2", false},      {"--alpha", "", false},      {"--threshold", "0", true},
        {"--threshold", "999.9", true},  {"--threshold", "1000", false}, {"--threshold", "-1", false},
        {"--threshold", "x", false},
    };
    for (const Case& c : cases)
        for (const Words& words : {Words{std::string(c.option) + "=" + c.value}, Words{c.option, c.value}})
            EXPECT_EQ(CompareError(words).empty(), c.taken) << words[0] << " " << c.value;
    // A missing value is a wrong one, shown as ''.
    console::SetLanguage(console::LanguageCalled("en"));
    EXPECT_EQ(console::ParseCompareArguments({"a", "b", "--alpha"}).error,
              "zentorik: compare: option '--alpha' needs a level between 0 and 1, such as 0.05, not ''");
    // What is read lands where the comparison takes it.
    console::CompareArguments args =
        console::ParseCompareArguments({"--alpha=0.25", "--threshold", "7.5", "--format=csv", "a", "b"});
    ASSERT_EQ(args.action, console::CompareArguments::Action::Compare) << args.error;
    EXPECT_EQ(args.alpha, 0.25);
    EXPECT_EQ(args.threshold, 7.5);
    EXPECT_EQ(args.format, console::CompareFormat::Csv);
}

// time's line: what is read lands where the command takes it, in the order
// given, and each wrong value is its own line.
TEST(OptionTable, TimeReadsItsInstructionsFilesAndSettingsInOrder) {
    console::SetLanguage(console::LanguageCalled("en"));
    console::TimeArguments args = console::ParseTimeArguments(
        {"imul rax, rbx", "--from=list.txt", "--set", "rcx=0x10", "--set=rbx=5", "--repeat", "7", "--format=CSV",
         "--cpu", "0,2", "--", "--not-an-option"},
        TestRegister);
    ASSERT_EQ(args.action, console::TimeArguments::Action::Time) << args.error;
    ASSERT_EQ(args.sources.size(), 3u);
    EXPECT_FALSE(args.sources[0].file);
    EXPECT_EQ(args.sources[0].text, "imul rax, rbx");
    EXPECT_TRUE(args.sources[1].file);
    EXPECT_EQ(args.sources[1].text, "list.txt");
    EXPECT_EQ(args.sources[2].text, "--not-an-option");  // after --, an instruction
    ASSERT_EQ(args.settings.size(), 2u);
    EXPECT_EQ(args.settings[0], std::make_pair(std::string("rcx"), 16ull));
    EXPECT_EQ(args.settings[1], std::make_pair(std::string("rbx"), 5ull));
    EXPECT_EQ(args.repeats, 7u);
    EXPECT_EQ(args.format, console::TimeArguments::Format::Csv);
    EXPECT_EQ(args.cpus, "0,2");
    EXPECT_EQ(console::ParseTimeArguments({"-h", "--bogus-after"}, TestRegister).action,
              console::TimeArguments::Action::Error);  // every word is read before --help is taken
    EXPECT_EQ(console::ParseTimeArguments({"--help"}, TestRegister).action, console::TimeArguments::Action::Help);

    struct Case {
        Words words;
        const char* error;
    } cases[] = {
        {{"--set", "xmm0=1", "x"}, "zentorik time: --set wants a 64-bit register and a number, as rcx=7: xmm0=1"},
        {{"--set=rcx=seven", "x"}, "zentorik time: --set wants a 64-bit register and a number, as rcx=7: rcx=seven"},
        {{"--set", "rcx=", "x"}, "zentorik time: --set wants a 64-bit register and a number, as rcx=7: rcx="},
        {{"x", "--set"}, "zentorik time: --set needs a value"},
        {{"x", "--from"}, "zentorik time: --from needs a value"},
        {{"--from=", "x"}, "zentorik time: --from needs a value"},
        {{"--repeat", "0", "x"}, "zentorik time: --repeat wants a number of runs from 1 to 1000: 0"},
        {{"--repeat=1001", "x"}, "zentorik time: --repeat wants a number of runs from 1 to 1000: 1001"},
        {{"--format", "yaml", "x"}, "zentorik time: --format is one of text, json, csv, prometheus: yaml"},
        {{"--lang", "de", "x"}, "zentorik: language 'de' is not one of ru and en"},
        {{"--repeat", "3"}, "zentorik time: name an instruction, as 'imul rax, rbx'"},
    };
    for (const Case& c : cases) EXPECT_EQ(console::ParseTimeArguments(c.words, TestRegister).error, c.error) << c.words[0];
}

TEST(OptionTable, TheUnknownOptionMessageNamesEveryOptionOnce) {
    console::SetLanguage(console::LanguageCalled("en"));
    for (const TableCase& t : kTables) {
        std::set<unsigned> places;
        for (const Option& option : *t.table) places.insert(option.listed);
        ASSERT_EQ(places.size(), t.table->count) << t.what;
        EXPECT_EQ(*places.rbegin(), t.table->count - 1) << t.what;  // 0 to n-1: each place taken once
        const std::string message = console::UnknownOptionMessage("--bogus", *t.table);
        EXPECT_EQ(t.error({"--bogus"}), message);  // the one the parser refuses it with
        ASSERT_EQ(message.rfind(t.unknownLead, 0), 0u) << message;
        // "--repeat N, --json, ... --version and --": the first word of each item.
        std::multiset<std::string> named, table;
        std::string list = message.substr(std::string(t.unknownLead).size());
        const size_t last = list.rfind(" and ");
        ASSERT_NE(last, std::string::npos);
        list.replace(last, 5, ", ");
        std::istringstream items(list);
        for (std::string item; std::getline(items, item, ',');) {
            std::istringstream words(item);
            std::string name;
            words >> name;
            named.insert(name);
        }
        for (const Option& option : *t.table) table.insert(option.name);
        EXPECT_EQ(named, table) << message;
    }
}

TEST(OptionTable, TheWrittenManualPageGivesEachOptionInTheTablesFormsAndOrder) {
    const std::string page = FileText(ZENTORIK_MANUAL);
    for (const TableCase& t : kTables) {
        // The section's headings: the line after each .TP, fonts undone.
        std::istringstream lines(page);
        Words headings;
        bool inside = false, heading = false;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind(".SH ", 0) == 0) inside = line == t.section;
            else if (inside && line == ".TP") heading = true;
            else if (inside && heading) {
                std::string plain;
                for (size_t i = 0; i < line.size(); ++i) {
                    if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == 'f') i += 2;
                    else if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '-') plain += '-', ++i;
                    else plain += line[i];
                }
                headings.push_back(plain);
                heading = false;
            }
        }
        // Every option the page gives a paragraph (compare's -- has none).
        Words table;
        for (const Option& option : *t.table)
            if (option.manual) table.push_back(console::OptionForms(option, Placeholder(option)));
        EXPECT_EQ(headings, table) << t.what;
    }
}

TEST(OptionTable, TheWrittenCompletionOffersEveryFormOfTheTableAndNoOther) {
    const std::string script = FileText(ZENTORIK_COMPLETION);
    for (const TableCase& t : kTables) {
        // The table's own function, up to its closing brace.
        const size_t opening = script.find(t.function);
        ASSERT_NE(opening, std::string::npos) << t.function;
        const std::string function = script.substr(opening, script.find("\n}\n", opening) - opening);
        const size_t at = function.find(t.formsList);
        ASSERT_NE(at, std::string::npos) << t.what;
        const size_t start = at + std::string(t.formsList).size();
        std::istringstream listed(function.substr(start, function.find('"', start) - start));
        std::multiset<std::string> offered, table;
        for (std::string form; listed >> form;) offered.insert(form);
        for (const Option& option : *t.table)
            for (const std::string& form : console::TypedForms(option)) table.insert(form);
        EXPECT_EQ(offered, table) << t.what;
        // After an option that declares words, those words and no other.
        for (const Option& option : *t.table) {
            if (!option.values) continue;
            const size_t branch = function.find(std::string("$prev == ") + option.name + " ");
            ASSERT_NE(branch, std::string::npos) << t.what << ": " << option.name;
            const std::string compgen = "compgen -W \"";
            const size_t list = function.find(compgen, branch) + compgen.size();
            std::istringstream words(function.substr(list, function.find('"', list) - list));
            std::set<std::string> offered_words, declared;
            for (std::string word; words >> word;) offered_words.insert(word);
            for (const std::string& word : option.values()) declared.insert(word);
            EXPECT_EQ(offered_words, declared) << t.what << ": " << option.name;
        }
    }
}

TEST(DecimalWords, OneReaderForEveryCountIdentifierAndCpu) {
    struct Case {
        const char* word;
        unsigned long most;
        bool read;
        unsigned long value;
    } cases[] = {
        {"0", 9, true, 0},         {"007", 9, true, 7},          {"65535", 65535, true, 65535},
        {"65536", 65535, false, 0}, {"", 9, false, 0},           {"+1", 9, false, 0},
        {" 1", 9, false, 0},       {"1 ", 9, false, 0},          {"0x1", 99, false, 0},
        {"-0", 9, false, 0},       {"99999999999999999999999", ~0ul, false, 0},  // no wrap-around
    };
    for (const Case& c : cases) {
        unsigned long value = 12345;
        EXPECT_EQ(console::ReadDecimal(c.word, c.most, value), c.read) << '"' << c.word << '"';
        if (c.read) EXPECT_EQ(value, c.value) << c.word;
        else EXPECT_EQ(value, 12345u) << c.word;  // left alone
    }
}

TEST(DecimalWords, AFractionIsDigitsWithOnePointAtMost) {
    const std::string longest = "0." + std::string(29, '0') + "5";  // 32 characters
    struct Case {
        std::string word;
        bool read;
        double value;
    } cases[] = {
        {"0.05", true, 0.05}, {".5", true, 0.5},     {"5.", true, 5},        {"007", true, 7},
        {longest, true, 5e-30}, {longest + "0", false, 0}, {"", false, 0},  {".", false, 0},
        {"1.2.3", false, 0},  {"-1", false, 0},      {"+1", false, 0},       {"1e3", false, 0},
        {"0x1", false, 0},    {" 1", false, 0},      {"1,5", false, 0},      {"inf", false, 0},
    };
    for (const Case& c : cases) {
        double value = 12345;
        EXPECT_EQ(console::ReadFraction(c.word, value), c.read) << '"' << c.word << '"';
        if (c.read) EXPECT_DOUBLE_EQ(value, c.value) << c.word;
        else EXPECT_EQ(value, 12345) << c.word;  // left alone
    }
}

}  // namespace
