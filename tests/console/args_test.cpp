// The console's command line, word by word.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include <sstream>
#include <string>
#include <vector>

#include "options/arguments.h"

namespace {

using console::Action;
using Words = std::vector<std::string>;

// What runs when no command is named: the whole table, the menu's commands in
// menu order and then core-clock.
const std::vector<std::string> kAll = {"or-asm", "or-compiled", "frequency", "takt",
                                       "mips",   "flops",       "core-clock"};

// The names of the commands to run; "" for an identifier bound to nothing.
std::vector<std::string> Names(const std::vector<const Command*>& commands) {
    std::vector<std::string> names;
    for (const Command* command : commands) names.push_back(command ? command->name : "");
    return names;
}

struct Accepted {
    Words words;
    std::vector<std::string> commands;
    bool raw;
    unsigned repeat = 1;
    bool json = false;
    bool summary = false;
    unsigned precise = 0;
};

class AcceptedTest : public ::testing::TestWithParam<Accepted> {};

TEST_P(AcceptedTest, RunsWhatItNames) {
    console::Arguments args = console::ParseArguments(GetParam().words);
    ASSERT_EQ(args.action, Action::Run) << args.error;
    EXPECT_EQ(Names(args.commands), GetParam().commands);
    EXPECT_EQ(args.raw, GetParam().raw);
    EXPECT_EQ(args.repeat, GetParam().repeat);
    EXPECT_EQ(args.format == console::OutputFormat::Json, GetParam().json);
    EXPECT_EQ(args.summary, GetParam().summary);
    EXPECT_EQ(args.precise, GetParam().precise);
}

INSTANTIATE_TEST_SUITE_P(
    Words, AcceptedTest,
    ::testing::Values(
        Accepted{{}, kAll, false},  // everything, menu order, then core-clock
        Accepted{{"--raw"}, kAll, true},
        Accepted{{"takt", "frequency"}, {"takt", "frequency"}, false},
        Accepted{{"or-asm", "or-compiled", "mips", "flops"}, {"or-asm", "or-compiled", "mips", "flops"}, false},
        Accepted{{"40001", "0", "65535", "101"}, {"frequency", "", "", ""}, false},
        Accepted{{"040001", "00000"}, {"frequency", ""}, false},  // leading zeros are still decimal
        Accepted{{"--raw", "--raw", "mips"}, {"mips"}, true},
        Accepted{{"--", "takt"}, {"takt"}, false},
        Accepted{{"takt", "--raw"}, {"takt"}, true},
        Accepted{{"--repeat", "3", "takt", "mips"}, {"takt", "mips"}, false, 3},
        Accepted{{"--repeat", "1"}, kAll, false, 1},
        Accepted{{"--repeat=1000000", "40003"}, {""}, false, 1000000},
        Accepted{{"--repeat", "2", "--repeat", "0007", "flops"}, {"flops"}, false, 7},  // the last wins
        Accepted{{"takt", "--repeat", "2", "--summary"}, {"takt"}, false, 2, false, true},
        Accepted{{"--json", "--summary"}, kAll, false, 1, true, true},
        Accepted{{"--repeat", "40001", "40001"}, {"frequency"}, false, 40001},  // count first, then command
        Accepted{{"--precise", "mips"}, {"mips"}, false, 1, false, false, 21},
        Accepted{{"--precise=3", "--precise=0010000"}, kAll, false, 1, false, false, 10000},  // the last wins
        Accepted{{"--json", "--precise=1", "core-clock"}, {"core-clock"}, false, 1, true, false, 1},  // count first, then command
        // A bare --precise takes the next word as K when it is a count in
        // K's range; any other word is read as it would be without it.
        Accepted{{"--precise", "5", "takt"}, {"takt"}, false, 1, false, false, 5},
        Accepted{{"--precise", "1"}, kAll, false, 1, false, false, 1},
        Accepted{{"--precise", "0010000", "mips"}, {"mips"}, false, 1, false, false, 10000},
        Accepted{{"--precise", "40001"}, {"frequency"}, false, 1, false, false, 21},
        Accepted{{"--precise", "0", "takt"}, {"", "takt"}, false, 1, false, false, 21},
        Accepted{{"--precise", "--", "5"}, {""}, false, 1, false, false, 21},
        Accepted{{"--precise", "--summary"}, kAll, false, 1, false, true, 21},
        Accepted{{"--precise", "takt", "5"}, {"takt", ""}, false, 1, false, false, 21},  // only the next word
        Accepted{{"--precise=3", "--precise"}, kAll, false, 1, false, false, 21},  // the last wins
        Accepted{{"--precise", "3", "--repeat", "3", "3"}, {""}, false, 3, false, false, 3}));

struct Rejected {
    Words words;
    std::string named;  // the bad word as the message shows it
};

class RejectedTest : public ::testing::TestWithParam<Rejected> {};

TEST_P(RejectedTest, NamesTheBadWordOnOneLine) {
    console::Arguments args = console::ParseArguments(GetParam().words);
    ASSERT_EQ(args.action, Action::Error);
    EXPECT_NE(args.error.find("'" + GetParam().named + "'"), std::string::npos) << args.error;
    EXPECT_EQ(args.error.find('\n'), std::string::npos);
    EXPECT_EQ(args.error.rfind("zentorik: ", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Words, RejectedTest,
    ::testing::Values(Rejected{{"freq"}, "freq"}, Rejected{{"FREQUENCY"}, "FREQUENCY"},
                      Rejected{{"65536"}, "65536"}, Rejected{{"99999999999999999999"}, "99999999999999999999"},
                      Rejected{{"+40001"}, "+40001"}, Rejected{{"-1"}, "-1"},
                      Rejected{{"0x9C41"}, "0x9C41"}, Rejected{{" 40001"}, " 40001"},
                      Rejected{{"40001 "}, "40001 "}, Rejected{{""}, ""},
                      Rejected{{"--frequency"}, "--frequency"}, Rejected{{"-x"}, "-x"},
                      Rejected{{"takt", "bogus"}, "bogus"},
                      Rejected{{"--", "--raw"}, "--raw"},
                      Rejected{{"частота"}, "частота"},
                      Rejected{{"a\nb"}, "a\\x0Ab"}, Rejected{{"-"}, "-"},
                      // repeat counts: 1 to 1000000, decimal digits only
                      Rejected{{"--repeat"}, "--repeat"}, Rejected{{"takt", "--repeat"}, "--repeat"},
                      Rejected{{"--repeat", "0"}, "0"}, Rejected{{"--repeat", "000"}, "000"},
                      Rejected{{"--repeat", "1000001"}, "1000001"},
                      Rejected{{"--repeat", "18446744073709551617"}, "18446744073709551617"},
                      Rejected{{"--repeat", "-1"}, "-1"}, Rejected{{"--repeat", "+3"}, "+3"},
                      Rejected{{"--repeat", " 3"}, " 3"}, Rejected{{"--repeat", "3 "}, "3 "},
                      Rejected{{"--repeat", "1e3"}, "1e3"}, Rejected{{"--repeat", "0x10"}, "0x10"},
                      Rejected{{"--repeat", "2.0"}, "2.0"}, Rejected{{"--repeat", ""}, ""},
                      Rejected{{"--repeat", "takt"}, "takt"}, Rejected{{"--repeat", "--json"}, "--json"},
                      Rejected{{"--repeat=", "takt"}, ""}, Rejected{{"--repeat=x"}, "x"},
                      Rejected{{"--repeat", "\xD9\xA3"}, "\xD9\xA3"},  // an Arabic-Indic digit
                      Rejected{{"--", "--repeat", "2"}, "--repeat"}, Rejected{{"--Repeat", "2"}, "--Repeat"},
                      Rejected{{"--raw", "--json"}, "--raw"}, Rejected{{"--jsonl"}, "--jsonl"},
                      // precise counts: 1 to 10000, decimal digits only, after '='
                      Rejected{{"--precise=0"}, "0"}, Rejected{{"--precise="}, ""},
                      Rejected{{"--precise=10001"}, "10001"}, Rejected{{"--precise=x"}, "x"},
                      Rejected{{"--precise=-1"}, "-1"}, Rejected{{"--precise=99999999999999999999"}, "99999999999999999999"},
                      Rejected{{"--Precise"}, "--Precise"}, Rejected{{"--precise3"}, "--precise3"},
                      // a bare --precise leaves a word outside K's range to be a command
                      // (40001, 0 and takt are, above), but a number above 10000 that
                      // names none is a count too large
                      Rejected{{"--precise", "10001", "takt"}, "10001"}, Rejected{{"--precise", "65535"}, "65535"},
                      Rejected{{"--precise", "040000"}, "040000"}, Rejected{{"--precise", "65536"}, "65536"},
                      Rejected{{"--precise", "99999999999"}, "99999999999"},
                      Rejected{{"--precise", "-5"}, "-5"},
                      Rejected{{"--cpu"}, "--cpu"}, Rejected{{"--cpus=0"}, "--cpus=0"},
                      // formats: the four names, in any case; every one but text is UTF-8
                      Rejected{{"--format"}, "--format"}, Rejected{{"--format", "xml"}, "xml"},
                      Rejected{{"--format=Jsonl"}, "Jsonl"}, Rejected{{"--format="}, ""},
                      // bytes that are not UTF-8 shown escaped, whole characters as they are
                      Rejected{{"--format", "\xff\xd0\xb6\xc0\x80"}, "\\xFF\xd0\xb6\\xC0\\x80"},
                      Rejected{{"ab\xe2\x82"}, "ab\\xE2\\x82"},
                      Rejected{{"--raw", "--format", "csv"}, "--raw"},
                      Rejected{{"--format=prometheus", "--raw"}, "--raw"}));

// A count too large after a bare --precise is refused in the words of the
// joined form's.
TEST(Precise, ACountTooLargeIsRefusedAsTheJoinedFormIs) {
    const console::Arguments spaced = console::ParseArguments({"--precise", "10001", "takt"});
    const console::Arguments joined = console::ParseArguments({"--precise=10001", "takt"});
    ASSERT_EQ(spaced.action, Action::Error);
    EXPECT_EQ(spaced.error, joined.error);
    EXPECT_NE(spaced.error.find("from 1 to 10000"), std::string::npos) << spaced.error;
}

// --json and --format json are one choice; the last of them wins; --info with
// commands opens the run instead of replacing it.
TEST(Format, TheLastChoiceWinsAndJsonIsOneOfThem) {
    struct Case {
        Words words;
        console::OutputFormat format;
    } cases[] = {
        {{}, console::OutputFormat::Text},
        {{"--json"}, console::OutputFormat::Json},
        {{"--format", "json"}, console::OutputFormat::Json},
        // a format's name in any case, as a language's
        {{"--format=JSON"}, console::OutputFormat::Json},
        {{"--format", "Prometheus"}, console::OutputFormat::Prometheus},
        {{"--json", "--format=csv"}, console::OutputFormat::Csv},
        {{"--format=prometheus", "--json"}, console::OutputFormat::Json},
        {{"--format", "csv", "--format", "text"}, console::OutputFormat::Text},
        {{"--raw", "--format", "text"}, console::OutputFormat::Text},
    };
    for (const Case& c : cases) {
        console::Arguments args = console::ParseArguments(c.words);
        ASSERT_EQ(args.action, Action::Run) << args.error;
        EXPECT_EQ(args.format, c.format) << ::testing::PrintToString(c.words);
    }
    EXPECT_EQ(console::ParseArguments({"--info"}).action, Action::Info);
    EXPECT_EQ(console::ParseArguments({"--info", "--json"}).action, Action::Info);
    EXPECT_EQ(console::ParseArguments({"--info", "--cpu=0", "--format", "json"}).action, Action::Info);
    EXPECT_EQ(console::ParseArguments({"--format=text", "--info"}).action, Action::Info);
    // The description alone is text or JSON: csv and prometheus would be the
    // text under their names.
    for (const char* format : {"csv", "prometheus"}) {
        console::Arguments args = console::ParseArguments({"--info", "--cpu=0", "--format", format});
        EXPECT_EQ(args.action, Action::Error) << format;
        EXPECT_NE(args.error.find(std::string("'--format ") + format + "'"), std::string::npos) << args.error;
        EXPECT_NE(args.error.find("text or json"), std::string::npos) << args.error;
        EXPECT_EQ(args.error.find('\n'), std::string::npos) << args.error;
    }
    for (const Words& words : {Words{"--info", "takt"}, Words{"mips", "--info", "--format=json"}}) {
        console::Arguments args = console::ParseArguments(words);
        EXPECT_EQ(args.action, Action::Run) << args.error;
        EXPECT_TRUE(args.info);
        EXPECT_EQ(args.commands.size(), 1u);
    }
    // Nor has a run's table or exposition a place for the description: the
    // pair is refused, not the description dropped.
    for (const char* format : {"csv", "prometheus"})
        for (const Words& words : {Words{"mips", "--info", "--format", format},
                                   Words{"--info", "--summary", "--format", format}}) {
            console::Arguments args = console::ParseArguments(words);
            EXPECT_EQ(args.action, Action::Error) << format;
            EXPECT_NE(args.error.find(std::string("'--format ") + format + "'"), std::string::npos) << args.error;
            EXPECT_EQ(args.error.find('\n'), std::string::npos) << args.error;
        }
    // What only a run means makes it a run of every command.
    for (const Words& words : {Words{"--info", "--repeat", "2"}, Words{"--precise", "--info"},
                               Words{"--summary", "--info", "--json"}}) {
        console::Arguments args = console::ParseArguments(words);
        EXPECT_EQ(args.action, Action::Run) << args.error;
        EXPECT_EQ(args.commands.size(), kAll.size());
    }
}

// Every option that takes a value takes it as the next word and after '=',
// with the same meaning and the same faults.
struct Forms {
    const char* option;
    const char* value;
};

class OptionForms : public ::testing::TestWithParam<Forms> {};

TEST_P(OptionForms, SpacedAndJoinedMeanTheSame) {
    const std::string option = GetParam().option, value = GetParam().value;
    for (const Words& rest : {Words{}, Words{"takt"}, Words{"--json", "40001"}}) {
        Words spaced = {option, value}, joined = {option + "=" + value};
        spaced.insert(spaced.end(), rest.begin(), rest.end());
        joined.insert(joined.end(), rest.begin(), rest.end());
        console::Arguments a = console::ParseArguments(spaced), b = console::ParseArguments(joined);
        EXPECT_EQ(a.action, b.action) << option << " " << value;
        EXPECT_EQ(a.error, b.error);
        EXPECT_EQ(a.repeat, b.repeat);
        EXPECT_EQ(a.precise, b.precise);
        EXPECT_EQ(a.cpusGiven, b.cpusGiven);
        EXPECT_EQ(a.cpus, b.cpus);
        EXPECT_EQ(a.format, b.format);
        EXPECT_EQ(Names(a.commands), Names(b.commands));
        // and the value was taken: not left over as a command
        if (a.action == Action::Run) {
            EXPECT_EQ(a.commands.size(), rest.empty() ? kAll.size() : 1u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, OptionForms,
    ::testing::Values(Forms{"--repeat", "1"}, Forms{"--repeat", "0007"}, Forms{"--repeat", "1000000"},
                      Forms{"--repeat", "40001"},  // a count, though it names a command too
                      Forms{"--repeat", "0"}, Forms{"--repeat", "1000001"}, Forms{"--repeat", "x"},
                      Forms{"--repeat", "-3"},
                      Forms{"--precise", "1"}, Forms{"--precise", "5"}, Forms{"--precise", "021"},
                      Forms{"--precise", "10000"},
                      Forms{"--cpu", "0"}, Forms{"--cpu", "0,2-5"}, Forms{"--cpu", "all"},
                      Forms{"--cpu", "bogus"},  // checked after the line is read, in both forms
                      Forms{"--format", "csv"}, Forms{"--format", "prometheus"},
                      Forms{"--format", "json"}, Forms{"--format", "CSV"}, Forms{"--format", ""}));

// Nothing bound to a measurement: silent, as on the menu, unless the caller
// asked for JSON or careful figures.
struct Note {
    Words words;
    bool said;
};

class NothingRuns : public ::testing::TestWithParam<Note> {};

TEST_P(NothingRuns, SaysSoOnlyWhereSilenceWouldPassForARun) {
    std::string note = console::NothingRunsNote(console::ParseArguments(GetParam().words));
    if (!GetParam().said) {
        EXPECT_EQ(note, "");
        return;
    }
    EXPECT_EQ(note.rfind("zentorik: nothing ran", 0), 0u) << note;
    EXPECT_EQ(note.find('\n'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Words, NothingRuns,
    ::testing::Values(Note{{"40003"}, false}, Note{{"--summary", "--repeat", "9", "0", "101"}, false},
                      Note{{"--json", "40003"}, true}, Note{{"--json", "--summary", "0", "101"}, true},
                      Note{{"--precise", "0"}, true}, Note{{"--precise", "5", "40003"}, true},
                      Note{{"--precise=5", "10001"}, true},
                      Note{{"--format=csv", "40003"}, true}, Note{{"--format", "prometheus", "0"}, true},
                      Note{{"--format=text", "0"}, false},
                      Note{{"--json", "40003", "takt"}, false},  // takt ran
                      Note{{"--json"}, false}, Note{{"--precise"}, false},  // everything ran
                      Note{{"--json", "--info"}, false}, Note{{"--json", "--help", "0"}, false},
                      Note{{"--json", "bogus"}, false}));  // a usage error says its own

TEST(Arguments, HelpAndVersionRunNoMeasurement) {
    EXPECT_EQ(console::ParseArguments({"takt", "--help"}).action, Action::Help);
    EXPECT_EQ(console::ParseArguments({"--version"}).action, Action::Version);
    EXPECT_EQ(console::ParseArguments({"--help", "bogus"}).action, Action::Error);
}

TEST(Arguments, AVeryLongWordIsCutInTheMessage) {
    console::Arguments args = console::ParseArguments({std::string(100000, 'x')});
    ASSERT_EQ(args.action, Action::Error);
    EXPECT_LT(args.error.size(), 300u);
}

// The options the help shows, in every form it gives: "--repeat N" and
// "--repeat=N" stand for any count.
Words HelpOptionForms() {
    std::istringstream help(console::UsageText());
    std::string line;
    while (std::getline(help, line) && line != "Options:") {
    }
    Words forms;
    while (std::getline(help, line) && !line.empty()) {
        // "  -h, --help     show this text": the forms are before the wide gap;
        // a line that starts with the gap goes on with the text.
        if (line.rfind("   ", 0) == 0) continue;
        std::string head = line.substr(0, line.find("   ", 2));
        std::istringstream words(head);
        for (std::string word; std::getline(words, word, ',');) {
            word = word.substr(word.find_first_not_of(' '));
            if (word[0] == '-') forms.push_back(word);
        }
    }
    return forms;
}

TEST(Help, ShowsEveryOptionInEveryFormTheParserTakes) {
    Words forms = HelpOptionForms();
    for (const char* form : {"-h", "--help", "--version", "--repeat N", "--repeat=N", "--json",
                             "--summary", "--precise [K]", "--precise=K", "--cpu LIST", "--cpu=LIST",
                             "--info", "--raw", "--format F", "--format=F", "--lang LANG", "--lang=LANG", "--output FILE", "--output=FILE", "--"})
        EXPECT_NE(std::find(forms.begin(), forms.end(), form), forms.end()) << form;
    for (std::string form : forms) {
        Words words;
        if (form == "--repeat N")
            words = {"--repeat", "3"};
        else if (form == "--repeat=N")
            words = {"--repeat=3"};
        else if (form == "--precise=K")
            words = {"--precise=3"};
        else if (form == "--precise [K]")
            words = {"--precise", "3"};
        else if (form == "--cpu LIST")
            words = {"--cpu", "0"};
        else if (form == "--cpu=LIST")
            words = {"--cpu=0"};
        else if (form == "--format F")
            words = {"--format", "csv"};
        else if (form == "--format=F")
            words = {"--format=csv"};
        else if (form == "--lang LANG")
            words = {"--lang", "en"};
        else if (form == "--lang=LANG")
            words = {"--lang=ru"};
        else if (form == "--output FILE")
            words = {"--output", "zentorik.prom"};
        else if (form == "--output=FILE")
            words = {"--output=zentorik.prom"};
        else
            words = {form};
        EXPECT_NE(console::ParseArguments(words).action, Action::Error) << form;
    }
}

TEST(Help, GivesTheExitStatusesAndExamplesThatParse) {
    std::string help = console::UsageText();
    for (const char* status : {"\n  0 ", "\n  1 ", "\n  2 ", "\n  130 ", "\n  141 ", "\n  143 "})
        EXPECT_NE(help.find(status), std::string::npos) << status;
    std::istringstream lines(help.substr(help.find("Examples:")));
    size_t examples = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  zentorik ", 0) != 0) continue;
        ++examples;
        // The command ends at a pipe or at the gap before its explanation.
        std::string command = line.substr(11, std::min(line.find(" |"), line.find("   ", 2)) - 11);
        std::istringstream words(command);
        Words parsed;
        for (std::string word; words >> word;) parsed.push_back(word);
        console::Arguments args = console::ParseArguments(parsed);
        EXPECT_EQ(args.action, Action::Run) << line << ": " << args.error;
    }
    EXPECT_GE(examples, 2u);
}

// The manual page's text with the font changes and escaped hyphens undone.
std::string ManualLine(std::string line) {
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            if (line[i + 1] == 'f') {
                i += 2;  // \fB, \fI, \fR
                continue;
            }
            if (line[i + 1] == '-') {
                out += '-';
                ++i;
                continue;
            }
        }
        out += line[i];
    }
    return out;
}

// The lines of one section of the manual page, from ".SH NAME" to the next.
std::vector<std::string> ManualSection(const std::string& name) {
    std::ifstream page(ZENTORIK_MANUAL);
    EXPECT_TRUE(page.good()) << ZENTORIK_MANUAL;
    std::vector<std::string> lines;
    bool inside = false;
    for (std::string line; std::getline(page, line);) {
        if (line.rfind(".SH ", 0) == 0) inside = line == ".SH " + name;
        else if (inside) lines.push_back(ManualLine(line));
    }
    return lines;
}

TEST(ManualPage, ListsTheOptionsOfTheHelpInTheirForms) {
    // Each option's heading is the line after a .TP: its forms, comma-separated.
    std::vector<std::string> section = ManualSection("OPTIONS");
    std::set<std::string> manual;
    for (size_t i = 0; i + 1 < section.size(); ++i) {
        if (section[i] != ".TP") continue;
        std::istringstream forms(section[i + 1]);
        for (std::string form; std::getline(forms, form, ',');)
            manual.insert(form.substr(form.find_first_not_of(' ')));
    }
    Words help = HelpOptionForms();
    EXPECT_EQ(manual, std::set<std::string>(help.begin(), help.end()));
}

TEST(ManualPage, NamesEveryCommandWithItsIdentifierAndTheVersion) {
    std::vector<std::string> section = ManualSection("COMMANDS");
    for (size_t i = 0; i < kCommandCount; ++i) {
        const Command& command = kCommandTable[i];
        auto heading = std::find(section.begin(), section.end(), std::string(".B ") + command.name);
        ASSERT_NE(heading, section.end()) << command.name;
        ASSERT_NE(heading + 1, section.end());
        std::string expected = command.InWindow()
                                   ? std::to_string(command.id) + ", \"" + command.caption + "\""
                                   : std::string("No menu identifier");
        EXPECT_EQ(heading[1].rfind(expected, 0), 0u) << heading[1];
    }
    std::ifstream page(ZENTORIK_MANUAL);
    std::string title;
    std::getline(page, title);
    EXPECT_NE(title.find("\"zentorik " ZENTORIK_VERSION "\""), std::string::npos) << title;
}

}  // namespace
