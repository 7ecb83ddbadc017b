// The console's language: how the environment and --lang choose it, and what
// each language makes of the blocks on the real machine.
#include <gtest/gtest.h>

#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../../core/texts.h"
#include "../../core/zentorik.h"
#include "compare/command_line.h"
#include "i18n/cp1251.h"
#include "i18n/blocks.h"
#include "i18n/language.h"
#include "options/arguments.h"
#include "options/table.h"
#include "output/text.h"
#include "run/progress.h"
#include "run.h"
#include "time/command_line.h"

namespace {


std::map<std::string, std::string> environment;

const char* Lookup(const char* name) {
    auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
}

const char* Name(const console::Language& language) { return language.code; }
const char* Name(const console::Language* language) { return language->code; }
const char* Name(const char* code) { return code; }

// Each variable alone, then in gettext's order of precedence, and the
// values a variable can hold that name no language or a broken one.
TEST(LanguageChoice, FollowsTheLocaleAsGettextReadsIt) {
    const struct {
        std::map<std::string, std::string> variables;
        const char* expected;
    } cases[] = {
        // Nothing set, or a locale that names no language: the program's own.
        {{}, "ru"},
        {{{"LANG", "C"}}, "ru"},
        {{{"LANG", "POSIX"}}, "ru"},
        {{{"LANG", "C.UTF-8"}}, "ru"},
        {{{"LANG", ""}}, "ru"},
        // Each variable alone.
        {{{"LANG", "ru_RU.UTF-8"}}, "ru"},
        {{{"LANG", "en_US.UTF-8"}}, "en"},
        {{{"LANG", "de_DE.UTF-8"}}, "en"},  // any other language
        {{{"LANG", "ru"}}, "ru"},
        {{{"LANG", "ru_UA.KOI8-U@euro"}}, "ru"},
        {{{"LC_MESSAGES", "en_GB.UTF-8"}}, "en"},
        {{{"LC_ALL", "en_US.UTF-8"}}, "en"},
        {{{"LANGUAGE", "en"}}, "ru"},  // ignored under no locale, as gettext does
        // Precedence: LC_ALL over LC_MESSAGES over LANG; an empty one is unset.
        {{{"LC_ALL", "ru_RU.UTF-8"}, {"LC_MESSAGES", "en_US.UTF-8"}, {"LANG", "en_US.UTF-8"}}, "ru"},
        {{{"LC_ALL", "en_US.UTF-8"}, {"LC_MESSAGES", "ru_RU.UTF-8"}}, "en"},
        {{{"LC_MESSAGES", "ru_RU.UTF-8"}, {"LANG", "en_US.UTF-8"}}, "ru"},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "en_US.UTF-8"}}, "en"},
        {{{"LC_ALL", "C"}, {"LANG", "en_US.UTF-8"}}, "ru"},
        // LANGUAGE over the locale's language, its first language with a catalog.
        {{{"LANGUAGE", "en"}, {"LANG", "ru_RU.UTF-8"}}, "en"},
        {{{"LANGUAGE", "ru"}, {"LANG", "en_US.UTF-8"}}, "ru"},
        {{{"LANGUAGE", "de:fr:ru:en"}, {"LANG", "en_US.UTF-8"}}, "ru"},
        {{{"LANGUAGE", "ru_RU:en"}, {"LC_ALL", "en_US.UTF-8"}}, "ru"},
        {{{"LANGUAGE", "de"}, {"LANG", "ru_RU.UTF-8"}}, "en"},  // other languages only
        {{{"LANGUAGE", ""}, {"LANG", "ru_RU.UTF-8"}}, "ru"},
        {{{"LANGUAGE", ":::"}, {"LANG", "en_US.UTF-8"}}, "en"},
        {{{"LANGUAGE", "en"}, {"LANG", "C"}}, "ru"},
        // Malformed: no language a locale could have, so the C locale's.
        {{{"LANG", "RU_ru.UTF-8"}}, "ru"},
        {{{"LANG", "_RU.UTF-8"}}, "ru"},
        {{{"LANG", "r"}}, "ru"},
        {{{"LANG", "russian_RU"}}, "ru"},
        {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "C:??"}}, "en"},
    };
    for (const auto& c : cases) {
        environment = c.variables;
        std::string shown;
        for (const auto& v : c.variables) shown += v.first + "=" + v.second + " ";
        EXPECT_STREQ(Name(console::LanguageFromEnvironment(Lookup)), Name(c.expected)) << shown;
    }
}

// --lang over whatever the environment chose; the last one given counts, none
// after "--"; a value that is no language changes nothing and is refused.
// Where the environment names no locale, the system's stands in for it: on
// Windows the user's display language (SystemLocale), as gettext reads it
// there; the environment, LANGUAGE included, still comes first.
TEST(LanguageChoice, TheSystemsLocaleWhereTheEnvironmentNamesNone) {
    struct Case {
        std::map<std::string, std::string> variables;
        const char* system;
        const char* expected;
    };
    const Case cases[] = {
        {{}, "ru_RU", "ru"},
        {{}, "de_DE", "en"},
        {{}, "en_US", "en"},
        {{}, nullptr, "ru"},  // Linux: none, the C locale
        {{{"LANG", ""}}, "de_DE", "en"},  // empty is unset
        {{{"LANG", "C"}}, "de_DE", "ru"},
        {{{"LANG", "en_US.UTF-8"}}, "ru_RU", "en"},
        {{{"LANGUAGE", "ru"}}, "en_US", "ru"},
        {{{"LANGUAGE", "de"}}, "ru_RU", "en"},
    };
    for (const auto& c : cases) {
        environment = c.variables;
        EXPECT_STREQ(Name(console::LanguageFromEnvironment(Lookup, c.system)), Name(c.expected))
            << (c.system ? c.system : "no system locale");
    }
    environment.clear();
}

TEST(LanguageChoice, LangOptionOverTheEnvironment) {
    const struct {
        std::vector<std::string> words;
        const char* from;
        const char* expected;
        bool refused;
    } cases[] = {
        {{"--lang", "en"}, "ru", "en", false},
        {{"--lang=ru"}, "en", "ru", false},
        {{"--lang", "en", "--lang=ru", "takt"}, "en", "ru", false},
        {{"takt"}, "en", "en", false},
        {{"--", "--lang=en"}, "ru", "ru", true},  // a command, unknown
        {{"--lang", "de"}, "ru", "ru", true},
        // A language's name in any case.
        {{"--lang=EN"}, "ru", "en", false},
        {{"--lang", "EN", "takt"}, "ru", "en", false},
        {{"--lang", "Ru"}, "en", "ru", false},
        {{"--lang="}, "en", "en", true},
        {{"--lang"}, "en", "en", true},
    };
    for (const auto& c : cases) {
        const console::Language* chosen = &console::LanguageCalled(c.from);
        console::LanguageAsked(c.words, chosen);
        std::string shown;
        for (const std::string& w : c.words) shown += w + " ";
        EXPECT_STREQ(Name(chosen), Name(c.expected)) << shown;
        EXPECT_EQ(console::ParseArguments(c.words).action == console::Action::Error, c.refused) << shown;
        // compare reads --lang as the program does.
        std::vector<std::string> compare = c.words;
        if (!compare.empty() && compare.back() == "takt") compare.pop_back();
        if (std::find(compare.begin(), compare.end(), "--") == compare.end()) {
            compare.insert(compare.end(), {"before.jsonl", "after.jsonl"});
            EXPECT_EQ(console::ParseCompareArguments(compare).action == console::CompareArguments::Action::Error,
                      c.refused)
                << "compare " << shown;
        }
    }
}

// Every value line's unit is one the core declares (the catalogs' test holds
// each of those translated).
TEST(LanguageChoice, EveryUnitOfTheTableIsInTheCatalogs) {
    console::SetLanguage(console::LanguageCalled("ru"));
    for (size_t c = 0; c < kCommandCount; ++c)
        for (size_t i = 0; i < kCommandTable[c].LineCount(); ++i) {
            const std::string unit = kCommandTable[c].lines[i]->unit;
            EXPECT_NE(std::find(std::begin(kEveryUnit), std::end(kEveryUnit), unit), std::end(kEveryUnit))
                << kCommandTable[c].name << ": " << unit;
        }
    EXPECT_STREQ(console::Tr("per clock"), "за такт");
    EXPECT_STREQ(console::Tr("ns"), "нс");
    console::SetLanguage(console::LanguageCalled("en"));
    EXPECT_STREQ(console::Tr("ns"), "ns");
}

// Valid UTF-8: no character cut in two.
bool WholeCharacters(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

// The Russian progress line, two bytes a letter, fits the terminal by its
// characters and is never cut inside one, at every width and time left.
TEST(LanguageChoice, RussianProgressFitsByCharacters) {
    console::SetLanguage(console::LanguageCalled("ru"));
    bool russianSeen = false;
    for (double seconds : {1.0, 125.0, 7300.0, 530000.0})
        for (size_t columns = console::kNarrowestProgress; columns <= 90; ++columns) {
            const std::string text = console::ProgressText(3, 1000000, "or-compiled", seconds, columns);
            EXPECT_LE(console::TextWidth(text), columns) << text;
            EXPECT_TRUE(WholeCharacters(text)) << columns << ": " << text;
            EXPECT_FALSE(text.empty()) << columns;
            russianSeen = russianSeen || text.find("осталось") != std::string::npos;
            EXPECT_TRUE(WholeCharacters(console::FirstColumns(text, columns / 3))) << text;
        }
    EXPECT_TRUE(russianSeen);
    console::SetLanguage(console::LanguageCalled("en"));
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// The designed line a format prints: its text before and after the number.
bool PrintedBy(const std::string& line, const char* format) {
    const std::string designed = console::ToUtf8(format);
    const size_t percent = designed.find('%');
    const size_t after = designed.find_first_of("f", percent) + 1;
    const std::string head = designed.substr(0, percent), tail = designed.substr(after);
    return line.size() > head.size() + tail.size() && line.compare(0, head.size(), head) == 0 &&
           line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
}

// Every environment that selects Russian, and --lang ru over one that does
// not, gives the designed lines byte for byte; --raw gives the designed
// Windows-1251 bytes in either language.
TEST(LanguageChoice, RussianBlocksAreTheDesignedLinesUnderEveryRussianChoice) {
    const std::vector<std::vector<std::string>> environments = {
        {"LANG=C"}, {"LANG=POSIX"}, {"LANG=C.UTF-8"}, {"LANG=ru_RU.UTF-8"},
        {"LC_ALL=ru_RU.UTF-8"}, {"LC_MESSAGES=ru_RU.UTF-8"}, {"LANGUAGE=ru"},
    };
    for (const auto& variables : environments) {
        RunOptions options;
        options.environment = variables;
        RunResult r = RunZentorik({"takt"}, options);
        ASSERT_EQ(r.status, 0) << variables[0] << r.err;
        const std::vector<std::string> lines = Lines(r.out);
        ASSERT_EQ(lines.size(), 3u) << variables[0] << r.out;
        EXPECT_EQ(lines[0], console::ToUtf8(kTaktTitle)) << variables[0];
        EXPECT_TRUE(PrintedBy(lines[1], kTaktFormat)) << variables[0] << ": " << lines[1];
        EXPECT_EQ(lines[2], "");
    }
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"--lang", "ru", "takt"}, {"--raw", "takt"}, {"--lang=en", "--raw", "takt"}}) {
        RunResult r = RunZentorik(words);  // an English locale
        ASSERT_EQ(r.status, 0) << words[0] << r.err;
        const bool raw = std::find(words.begin(), words.end(), "--raw") != words.end();
        const std::vector<std::string> lines = Lines(raw ? console::ToUtf8(r.out.c_str()) : r.out);
        ASSERT_EQ(lines.size(), 3u) << words[0];
        EXPECT_EQ(lines[0], console::ToUtf8(kTaktTitle)) << words[0];
        if (raw) {
            EXPECT_EQ(r.out.compare(0, std::strlen(kTaktTitle), kTaktTitle), 0) << words[0];
        }
        EXPECT_TRUE(PrintedBy(lines[1], kTaktFormat)) << words[0] << ": " << lines[1];
    }
}

// The number a line prints where its format puts it, or NaN.
double NumberAfter(const std::string& line, const std::string& before) {
    const size_t at = line.find(before);
    if (at == std::string::npos) return NAN;
    const char* start = line.c_str() + at + before.size();
    char* end = nullptr;
    double value = std::strtod(start, &end);
    return end == start ? NAN : value;
}

// The main job in English on this machine, read back line by line: each
// block's title, each value line naming its form and unit with a number in
// a wide band, then the careful report under its plain sentence, the
// context line first on standard error and nothing Russian anywhere.
TEST(LanguageChoice, EnglishMainJobSaysWhatEachLineMeasured) {
    RunResult r = RunZentorik({});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.context.find("; CPU "), std::string::npos) << r.context;
    EXPECT_NE(r.context.find("; counter "), std::string::npos) << r.context;
    const std::vector<std::string> lines = Lines(r.out);
    const struct {
        const char* name;
        const char* title;
        std::vector<std::pair<std::string, std::string>> lines;  // form, unit after the number
        double least, most;  // a band wide enough for any machine
    } blocks[] = {
        {"or-asm", "**** Time of OR in three instruction forms ****",
         {{"  OR AL, BL (designed \"minimum\" line): ", " ns per instruction."},
          {"  OR EBX, 0xAAAA (designed \"average\" line): ", " ns per instruction."},
          {"  OR [v], 0xAAAA (designed \"maximum\" line): ", " ns per instruction."}}, 0, 100},
        {"or-compiled", "**** Time of OR in three compiled C++ statements ****",
         {{"  x = 0xF0F0 | 0x0A0A (designed \"minimum\" line): ", " ns per statement."},
          {"  b = a | 0xF0F0 (designed \"average\" line): ", " ns per statement."},
          {"  c = a | b (designed \"maximum\" line): ", " ns per statement."}}, 0, 100},
        {"frequency", "**** Processor frequency (the time-stamp counter's rate) ****",
         {{"  Time-stamp counter rate over a 500 ms sleep: ", " MHz."}}, 100, 10000},
        {"takt", "**** Clock period (one tick of the time-stamp counter) ****",
         {{"  One tick of the time-stamp counter: ", " ns."}}, 0.1, 10},
        {"mips", "**** MIPS: integer register instructions per second ****",
         {{"  ADD and SUB in a LOOP loop, by the counter: ", " MIPS."}}, 10, 1e6},
        {"flops", "**** FLOPS: x87 additions per second ****",
         {{"  FADD with its FLD and FST through memory, by the counter: ", " MFLOPS."}}, 0.1, 1e6},
        {"core-clock", "**** Core clock ****",
         {{"  Core clock, a chain of dependent ADDs: ", " MHz, spread "}}, 100, 10000},
    };
    size_t at = 0;
    for (const auto& b : blocks) {
        ASSERT_LT(at + b.lines.size() + 1, lines.size()) << b.name;
        EXPECT_EQ(lines[at], b.title) << b.name;
        for (size_t i = 0; i < b.lines.size(); ++i) {
            const std::string& line = lines[at + 1 + i];
            EXPECT_EQ(line.rfind(b.lines[i].first, 0), 0u) << line;
            double value = NumberAfter(line, b.lines[i].first);
            // A designed reading the method could not resolve reads 0 (a time) or inf (a rate).
            EXPECT_TRUE((value >= b.least && value <= b.most) || value == 0 || std::isinf(value)) << line;
            EXPECT_NE(line.find(b.lines[i].second, b.lines[i].first.size()), std::string::npos) << line;
        }
        EXPECT_EQ(lines[at + 1 + b.lines.size()], "") << b.name;
        at += b.lines.size() + 2;
    }
    ASSERT_LT(at + 3, lines.size());
    // The last block's empty line, then the careful report.
    EXPECT_EQ(lines[at].rfind("Frequency reads the time-stamp counter's rate (", 0), 0u) << lines[at];
    // The sentence and the line after it are wrapped to the 80 columns of
    // a pipe.
    size_t precise = at;
    std::string sentence;
    while (precise < lines.size() && lines[precise].rfind("Precise figures: ", 0) != 0)
        sentence += lines[precise++] + " ";
    EXPECT_NE(sentence.find("could not resolve"), std::string::npos) << sentence;
    // The run's one core clock: the sentence cites the core-clock block's
    // reading and spread as the block printed them, and names it.
    const std::string coreClockLine = "  Core clock, a chain of dependent ADDs: ";
    for (const std::string& line : lines)
        if (line.rfind(coreClockLine, 0) == 0) {
            const std::string reading = line.substr(coreClockLine.size(), line.size() - coreClockLine.size() - 1);
            EXPECT_NE(sentence.find("not the core's clock (" + reading + ", as core-clock read it above); "),
                      std::string::npos)
                << line << "\n" << sentence;
        }
    ASSERT_LT(precise + 2, lines.size());
    EXPECT_EQ(lines[precise].rfind("Precise figures: each pair run 21 times", 0), 0u) << lines[precise];
    EXPECT_EQ(lines[precise + 2].rfind("quantity", 0), 0u) << lines[precise + 2];
    for (size_t i = at; i < lines.size(); ++i) EXPECT_LE(console::TextWidth(lines[i]), 80u) << lines[i];
    // A careful row per figure of every command that has them, but for the
    // core clock's rows, which the sentence answers.
    size_t figures = 0;
    for (size_t i = precise + 3; i < lines.size(); ++i) {
        figures += lines[i].find(": ") != std::string::npos;
        EXPECT_EQ(lines[i].find(": core clock"), std::string::npos) << lines[i];
    }
    EXPECT_GE(figures, 16u);
    for (const std::string& text : {r.out, r.context, r.err})
        for (unsigned char c : text) ASSERT_LT(c, 0xD0u) << "Cyrillic in: " << text;
}

}  // namespace

namespace {

// Russian numbers with nouns: the noun (or the verb agreeing with it) takes
// the form the count asks for, 1 and 21 one, 2-4 and 22-24 another, 0, 5-20
// and 25-30 a third, in every message that counts.
TEST(RussianTexts, NumbersTakeTheFormTheirCountAsks) {
    console::SetLanguage(console::LanguageCalled("ru"));
    const struct {
        unsigned long long n;
        const char* bytes;   // a size in bytes
        const char* line;    // a cache's line size
        const char* shared;  // the CPUs a cache is shared by
    } cases[] = {
        {1, "1 байт", "длина строки 1 байт", "общий для не более чем 1 логического процессора"},
        {2, "2 байта", "длина строки 2 байта", "общий для не более чем 2 логических процессоров"},
        {4, "4 байта", "длина строки 4 байта", "общий для не более чем 4 логических процессоров"},
        {5, "5 байт", "длина строки 5 байт", "общий для не более чем 5 логических процессоров"},
        {11, "11 байт", "длина строки 11 байт", "общий для не более чем 11 логических процессоров"},
        {12, "12 байт", "длина строки 12 байт", "общий для не более чем 12 логических процессоров"},
        {21, "21 байт", "длина строки 21 байт", "общий для не более чем 21 логического процессора"},
        {22, "22 байта", "длина строки 22 байта", "общий для не более чем 22 логических процессоров"},
        {64, "64 байта", "длина строки 64 байта", "общий для не более чем 64 логических процессоров"},
        {111, "111 байт", "длина строки 111 байт", "общий для не более чем 111 логических процессоров"},
        {1000, "1000 байт", "длина строки 1000 байт", "общий для не более чем 1000 логических процессоров"},
    };
    for (const auto& c : cases) {
        const unsigned n = static_cast<unsigned>(c.n);
        EXPECT_EQ(console::Format(console::TrN("%llu byte", "%llu bytes", c.n), c.n), c.bytes);
        EXPECT_EQ(console::Format(console::TrN("%u-byte lines", "%u-byte lines", n), n), c.line);
        EXPECT_EQ(console::Format(console::TrN("shared by up to %u logical CPU", "shared by up to %u logical CPUs", n), n),
                  c.shared);
    }
    // What an interruption left undone.
    for (const auto& [left, said] : std::vector<std::pair<size_t, std::string>>{
             {1, "1 измерение"}, {3, "3 измерения"}, {5, "5 измерений"}, {21, "21 измерение"}, {22, "22 измерения"},
             {111, "111 измерений"}}) {
        EXPECT_EQ(console::Format(console::TrN("%zu measurement", "%zu measurements", left), left), said);
        EXPECT_EQ(console::Format(console::TrN("%zu measurement with its careful figures",
                                               "%zu measurements with their careful figures", left),
                                  left)
                      .rfind(said + " с ", 0),
                  0u);
    }
    // The verb agrees with how many changed, not with how many were tested.
    for (const auto& [changed, verb] : std::vector<std::pair<size_t, std::string>>{
             {1, "изменилась"}, {2, "изменились"}, {5, "изменились"}, {21, "изменилась"}}) {
        const std::string line = console::Format(
            console::TrN("Verdict: changed: %zu of %zu figures tested changed beyond the noise.",
                         "Verdict: changed: %zu of %zu figures tested changed beyond the noise.", changed),
            changed, size_t{30});
        EXPECT_EQ(line, "Итог: изменилось: " + std::to_string(changed) + " из 30 проверенных величин " + verb +
                            " сверх шума.");
    }
    EXPECT_EQ(console::Format(console::TrN("zentorik: %s: %llu pair of loops had another process's work inside in "
                                           "all %u attempts; the reading stands as taken\n",
                                           "zentorik: %s: %llu pairs of loops had another process's work inside in "
                                           "all %u attempts; the reading stands as taken\n",
                                           21),
                              "takt", 21ull, 3u)
                  .rfind("zentorik: takt: в 21 паре циклов", 0),
              0u);
    // English: one, and any other count.
    console::SetLanguage(console::LanguageCalled("en"));
    EXPECT_EQ(console::Format(console::TrN("%llu byte", "%llu bytes", 1), 1ull), "1 byte");
    EXPECT_EQ(console::Format(console::TrN("%llu byte", "%llu bytes", 21), 21ull), "21 bytes");
    EXPECT_EQ(console::Format(console::TrN("shared by up to %u logical CPU", "shared by up to %u logical CPUs", 0), 0u),
              "shared by up to 0 logical CPUs");
}

// An error the system reports is told in the program's language, in the
// C library's own words for it, as the system's tools say it under a locale
// of that language (where the system has one generated).
TEST(RussianTexts, SystemErrorsInTheProgramsLanguage) {
    locale_t russian = newlocale(LC_ALL_MASK, "ru_RU.UTF-8", nullptr);
    locale_t english = newlocale(LC_ALL_MASK, "C", nullptr);
    ASSERT_TRUE(english);
    for (int number : {ENOENT, EACCES, ENOSPC, EISDIR}) {
        console::SetLanguage(console::LanguageCalled("en"));
        EXPECT_EQ(console::ErrorText(number), strerror_l(number, english));
        if (!russian) continue;
        console::SetLanguage(console::LanguageCalled("ru"));
        const std::string said = console::ErrorText(number);
        EXPECT_EQ(said, strerror_l(number, russian));
        EXPECT_NE(said, strerror_l(number, english)) << "the system has no Russian for " << number;
    }
    console::SetLanguage(console::LanguageCalled("en"));
    freelocale(english);
    if (!russian) GTEST_SKIP() << "no ru_RU.UTF-8 locale generated: the system itself says these in English";
    // On the command line: the line a user sees. (Windows' C library has
    // its texts in English alone.)
    if (!WindowsConsole()) {
        RunResult r = RunZentorik({"--output", "/nonexistent-folder/x", "takt"}, DesignedLanguage());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "zentorik: не удаётся записать результаты в '/nonexistent-folder/x': " +
                             std::string(strerror_l(ENOENT, russian)) + "\n");
    }
    freelocale(russian);
}

}  // namespace

namespace console {
// The program's catalogs and tests/console/fixtures/xx.po, as the generator
// compiles any list of languages.
extern const Catalogs kTestCatalogs;
}  // namespace console

namespace {

// The test's catalogs in place for one test, the program's after it.
class ThirdLanguage : public ::testing::Test {
protected:
    void SetUp() override { console::UseCatalogs(console::kTestCatalogs); }
    void TearDown() override {
        console::UseCatalogs(console::kProgramCatalogs);
        console::SetLanguage(console::LanguageCalled("en"));
        environment.clear();
    }
};

console::Block TaktBlock(double value) {
    console::Block block;
    block.command = CommandNamed("takt");
    block.lines = {console::ToUtf8(kTaktTitle), console::Format(console::ToUtf8(kTaktFormat).c_str(), value), ""};
    block.values = {value};
    return block;
}

// A new catalog and its code in the list is a language --lang and the
// locale choose, as they choose the program's own.
TEST_F(ThirdLanguage, IsChosenAsTheProgramsLanguagesAre) {
    EXPECT_EQ(console::LanguageCodes(), (std::vector<std::string>{"ru", "en", "xx"}));
    const console::Language* chosen = &console::LanguageCalled("ru");
    console::LanguageAsked({"--lang", "XX", "takt"}, chosen);
    EXPECT_STREQ(chosen->code, "xx");
    EXPECT_NE(console::ParseArguments({"--lang=xx", "takt"}).action, console::Action::Error);
    EXPECT_EQ(console::ParseArguments({"--lang=yy", "takt"}).action, console::Action::Error);
    const struct {
        std::map<std::string, std::string> variables;
        const char* expected;
    } cases[] = {
        {{{"LANG", "xx_XX.UTF-8"}}, "xx"},
        {{{"LANGUAGE", "de:xx:ru"}, {"LANG", "en_US.UTF-8"}}, "xx"},
        {{{"LANG", "de_DE.UTF-8"}}, "en"},  // a language no catalog has, as before
        {{{"LANG", "C"}, {"LANGUAGE", "xx"}}, "ru"},
    };
    for (const auto& c : cases) {
        environment = c.variables;
        EXPECT_STREQ(console::LanguageFromEnvironment(Lookup).code, c.expected) << c.variables.begin()->second;
    }
}

// Every text that names the languages names the third too, in each
// language's words for a list (xx's own "or" among them): the option's
// messages, --help and the manual page, of the program, compare and time.
TEST_F(ThirdLanguage, IsNamedWhereverTheLanguagesAre) {
    const auto noRegister = [](const std::string&) { return false; };
    const auto messages = [&] {
        return std::vector<std::string>{
            console::ParseArguments({"--lang"}).error, console::ParseArguments({"--lang=yy"}).error,
            console::ParseCompareArguments({"a", "b", "--lang"}).error,
            console::ParseTimeArguments({"--lang", "yy", "add rax, rbx"}, noRegister).error};
    };
    console::SetLanguage(console::LanguageCalled("en"));
    EXPECT_EQ(messages(), (std::vector<std::string>{"zentorik: option '--lang' needs a language: ru, en or xx",
                                                    "zentorik: language 'yy' is not one of ru, en and xx",
                                                    "zentorik: language '' is not one of ru, en and xx",
                                                    "zentorik: language 'yy' is not one of ru, en and xx"}));
    const std::string help = console::UsageText();
    EXPECT_NE(help.find("write in LANG, ru, en or xx, whatever the locale says"), std::string::npos) << help;
    const console::Option& lang = *console::OptionOfKind(console::ValueKind::Language);
    const console::Option& compareLang = *console::OptionOfKind(console::ValueKind::Language, console::kCompareTable);
    EXPECT_NE(console::ManualText(lang).find("(\\fBru\\fR, \\fBen\\fR or \\fBxx\\fR, in capitals or not)"),
              std::string::npos)
        << console::ManualText(lang);
    EXPECT_NE(console::ManualText(compareLang).find("\nru, en or xx."), std::string::npos);
    console::SetLanguage(console::LanguageCalled("ru"));
    EXPECT_EQ(messages(), (std::vector<std::string>{"zentorik: опции '--lang' нужен язык: ru, en или xx",
                                                    "zentorik: язык 'yy' не ru, не en и не xx",
                                                    "zentorik: язык '' не ru, не en и не xx",
                                                    "zentorik: язык 'yy' не ru, не en и не xx"}));
    EXPECT_NE(console::TimeUsageText().find("писать на ЯЗЫКЕ, ru, en или xx, что бы ни говорила локаль"),
              std::string::npos);
    console::SetLanguage(console::LanguageCalled("xx"));
    EXPECT_EQ(console::ParseArguments({"--lang"}).error, "zentorik: option '--lang' needs a language: ru, en xx-or xx");
    // One word is no list; two are one join.
    EXPECT_EQ(console::Either({"ru"}), "ru");
    console::SetLanguage(console::LanguageCalled("en"));
    EXPECT_EQ(console::NoneOf({"ru", "en"}), "ru and en");
}

// Its texts, its plural rule (one for 1, one for 2, one for the rest: not
// Russian's, where 3 and 21 differ from 5), and, where it says nothing, the
// messages as written.
TEST_F(ThirdLanguage, SpeaksByItsCatalogAndItsOwnPluralRule) {
    console::SetLanguage(console::LanguageCalled("xx"));
    EXPECT_STREQ(console::Tr("ns"), "xx-ns");
    EXPECT_STREQ(console::Tr("quantity"), "quantity");
    const struct {
        unsigned long long n;
        size_t form;
        const char* cores;
    } cases[] = {
        {0, 2, "0 cores-xx"}, {1, 0, "1 core-xx"}, {2, 1, "2 core-pair-xx"}, {3, 2, "3 cores-xx"},
        {21, 2, "21 cores-xx"}, {22, 2, "22 cores-xx"}, {102, 2, "102 cores-xx"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(console::PluralForm(c.n), c.form) << c.n;
        EXPECT_EQ(console::Counted(c.n, "core", "cores"), c.cores);
    }
    EXPECT_EQ(console::Format(console::TrN("%zu measurement", "%zu measurements", 2), size_t{2}),
              "2 xx-measurement-pair");
    // A plural message it lacks: the English forms, one for one.
    EXPECT_STREQ(console::TrN("%llu byte", "%llu bytes", 1), "%llu byte");
    EXPECT_STREQ(console::TrN("%llu byte", "%llu bytes", 2), "%llu bytes");
    // Russian and English keep their own rules beside it.
    console::SetLanguage(console::LanguageCalled("ru"));
    EXPECT_EQ(console::Format(console::TrN("%zu measurement", "%zu measurements", 3), size_t{3}), "3 измерения");
    EXPECT_EQ(console::Format(console::TrN("%zu measurement", "%zu measurements", 5), size_t{5}), "5 измерений");
    console::SetLanguage(console::LanguageCalled("en"));
    EXPECT_EQ(console::Counted(2, "core", "cores"), "2 cores");
}

// Its blocks: the takt block it translates, in its words with the number
// as the designed line prints it; a block it does not translate keeps the
// core's designed lines; --raw is the designed bytes whatever the language;
// --help names the menu command by its catalog.
TEST_F(ThirdLanguage, TranslatesTheBlocksItsCatalogHas) {
    console::SetLanguage(console::LanguageCalled("xx"));
    EXPECT_EQ(console::BlockText(TaktBlock(0.38456), false),
              "**** Tick of the counter, xx ****\n  xx tick: 0.3846 xx-ns.\n\n");
    console::Block frequency;
    frequency.command = CommandNamed("frequency");
    frequency.lines = {console::ToUtf8(kFrequencyTitle),
                       console::Format(console::ToUtf8(kFrequencyFormat).c_str(), 2600.0), ""};
    frequency.values = {2600.0};
    EXPECT_EQ(console::BlockText(frequency, false), frequency.lines[0] + "\n" + frequency.lines[1] + "\n\n");
    console::Block raw = TaktBlock(0.38456);
    raw.lines = {kTaktTitle, "  raw", ""};
    EXPECT_EQ(console::BlockText(raw, false, true), std::string(kTaktTitle) + "\n  raw\n\n");
    const std::string help = console::UsageText();
    EXPECT_NE(help.find("Tick of the counter, xx\n"), std::string::npos) << help;
    // The same block in the other languages, from the same path.
    console::SetLanguage(console::LanguageCalled("en"));
    EXPECT_EQ(console::BlockText(TaktBlock(0.38456), false),
              "**** Clock period (one tick of the time-stamp counter) ****\n  One tick of the time-stamp counter: "
              "0.3846 ns.\n\n");
    console::SetLanguage(console::LanguageCalled("ru"));
    const console::Block designed = TaktBlock(0.38456);
    EXPECT_EQ(console::BlockText(designed, false), designed.lines[0] + "\n" + designed.lines[1] + "\n\n");
}

}  // namespace
