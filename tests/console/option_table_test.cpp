// The option table against what is made of it: the parser takes every form
// it declares with the values it declares, the unknown-option message names
// every option once, and the manual page and the completion the build writes
// give each option in the table's forms, in the table's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "i18n/language.h"
#include "options/arguments.h"
#include "options/table.h"

namespace {

using console::Action;
using console::Option;
using console::ValueKind;
using Words = std::vector<std::string>;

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
        default: return option.values ? option.values().front() : "";
    }
}

TEST(OptionTable, TheParserTakesEveryFormWithEveryValueItDeclares) {
    for (size_t i = 0; i < console::kOptionCount; ++i) {
        const Option& option = console::kOptions[i];
        Words values = option.values ? option.values() : Words{GoodValue(option)};
        for (const std::string& form : console::TypedForms(option))
            for (const std::string& value : values) {
                Words words = {form};
                if (form.back() == '=') words = {form + value};
                else if (option.kind != ValueKind::None && option.kind != ValueKind::EndOfOptions)
                    words.push_back(value);
                console::Arguments args = console::ParseArguments(words);
                EXPECT_NE(args.action, Action::Error) << form << " " << value << ": " << args.error;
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
    // A bare optional count takes its fallback, and the next word only as a count.
    const Option& precise = *console::OptionOfKind(ValueKind::OptionalCount);
    console::Arguments bare = console::ParseArguments({precise.name, std::to_string(precise.most + 1ul)});
    ASSERT_EQ(bare.action, Action::Run) << bare.error;
    EXPECT_EQ(bare.precise, precise.fallback);
    EXPECT_EQ(bare.commands.size(), 1u);
}

TEST(OptionTable, TheUnknownOptionMessageNamesEveryOptionOnce) {
    std::set<unsigned> places;
    for (size_t i = 0; i < console::kOptionCount; ++i) places.insert(console::kOptions[i].listed);
    ASSERT_EQ(places.size(), console::kOptionCount);
    EXPECT_EQ(*places.rbegin(), console::kOptionCount - 1);  // 0 to n-1: each place taken once
    console::SetLanguage(console::Language::English);
    const std::string message = console::UnknownOptionMessage("--bogus");
    const std::string lead = "zentorik: unknown option '--bogus'; options are ";
    ASSERT_EQ(message.rfind(lead, 0), 0u) << message;
    // "--repeat N, --json, ... --version and --": the first word of each item.
    std::multiset<std::string> named, table;
    std::string list = message.substr(lead.size());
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
    for (size_t i = 0; i < console::kOptionCount; ++i) table.insert(console::kOptions[i].name);
    EXPECT_EQ(named, table) << message;
}

TEST(OptionTable, TheWrittenManualPageGivesEachOptionInTheTablesFormsAndOrder) {
    // The OPTIONS section's headings: the line after each .TP, fonts undone.
    std::istringstream page(FileText(ZENTORIK_MANUAL));
    Words headings;
    bool inside = false, heading = false;
    for (std::string line; std::getline(page, line);) {
        if (line.rfind(".SH ", 0) == 0) inside = line == ".SH OPTIONS";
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
    Words table;
    for (size_t i = 0; i < console::kOptionCount; ++i)
        table.push_back(console::OptionForms(console::kOptions[i],
                                             console::kOptions[i].placeholder ? console::kOptions[i].placeholder : ""));
    EXPECT_EQ(headings, table);
}

TEST(OptionTable, TheWrittenCompletionOffersEveryFormOfTheTableAndNoOther) {
    const std::string script = FileText(ZENTORIK_COMPLETION);
    const std::string opening = "\n    local options=\"";
    const size_t at = script.find(opening);
    ASSERT_NE(at, std::string::npos);
    const size_t start = at + opening.size();
    std::istringstream listed(script.substr(start, script.find('"', start) - start));
    std::multiset<std::string> offered, table;
    for (std::string form; listed >> form;) offered.insert(form);
    for (size_t i = 0; i < console::kOptionCount; ++i)
        for (const std::string& form : console::TypedForms(console::kOptions[i])) table.insert(form);
    EXPECT_EQ(offered, table);
    // After an option that declares words, those words and no other.
    for (size_t i = 0; i < console::kOptionCount; ++i) {
        const Option& option = console::kOptions[i];
        if (!option.values) continue;
        // In the program's own function, not compare's before it.
        const size_t branch = script.find(std::string("$prev == ") + option.name + " ", script.find("\n_zentorik() {"));
        ASSERT_NE(branch, std::string::npos) << option.name;
        const std::string compgen = "compgen -W \"";
        const size_t list = script.find(compgen, branch) + compgen.size();
        std::istringstream words(script.substr(list, script.find('"', list) - list));
        std::set<std::string> offered_words, declared;
        for (std::string word; words >> word;) offered_words.insert(word);
        for (const std::string& word : option.values()) declared.insert(word);
        EXPECT_EQ(offered_words, declared) << option.name;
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

}  // namespace
