// Words nobody should type, given to the console program: each one either
// runs exactly what it names or is refused with exit status 2, one line on
// standard error and nothing on standard output.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "run.h"

namespace {

const char kFrequency[] = "**** Определение частоты процессора ****";

struct Hostile {
    const char* label;
    std::vector<std::string> args;
    bool refused;
    std::vector<std::string> titles;  // the blocks it runs, when not refused
    std::string err = "";             // what it says on standard error then
};

// Where JSON was asked for and nothing given is bound to a measurement.
const char kNothingRan[] = "zentorik: nothing ran: no command given is bound to a measurement\n";
// Where the identifier 40003, bound to nothing, was given.
const std::string kUnbound = "zentorik: no command has the identifier 40003; it runs nothing\n";

void PrintTo(const Hostile& h, std::ostream* os) { *os << h.label; }

std::vector<std::string> Titles(const std::string& out) {
    std::vector<std::string> titles;
    size_t start = 0;
    for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
        if (out.compare(start, 5, "**** ") == 0) titles.push_back(out.substr(start, end - start));
    return titles;
}

std::vector<std::string> Many(size_t count, const std::string& word, const std::string& last = "") {
    std::vector<std::string> words(count, word);
    if (!last.empty()) words.back() = last;
    return words;
}

class HostileArguments : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileArguments, RunWhatTheyNameOrAreRefused) {
    const Hostile& h = GetParam();
    // Messages are read in English; what runs, by its designed titles.
    RunResult r = RunZentorik(h.args, h.refused || !h.err.empty() ? RunOptions() : DesignedLanguage());
    if (h.refused) {
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_EQ(r.out, "");
        ASSERT_FALSE(r.err.empty());
        // The fault on one line, then the hint.
        size_t end = r.err.find('\n');
        EXPECT_EQ(r.err.substr(end + 1), "Try 'zentorik --help'.\n") << r.err;
        EXPECT_LT(r.err.size(), 400u);
    } else {
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, h.err);
        EXPECT_EQ(Titles(r.out), h.titles);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Words, HostileArguments,
    ::testing::Values(
        Hostile{"empty", {""}, true, {}},
        Hostile{"empty_after_a_command", {"40003", ""}, true, {}},
        Hostile{"double_dash_then_dash_word", {"--", "--"}, true, {}},
        Hostile{"double_dash_then_option", {"--", "--raw"}, true, {}},
        Hostile{"repeated_raw", {"--raw", "--raw", "40003"}, false, {}, kUnbound},
        Hostile{"repeated_help", {"--help", "--help"}, false, {}},
        Hostile{"plus_sign", {"+40001"}, true, {}},
        Hostile{"minus_sign", {"-40001"}, true, {}},
        Hostile{"leading_space", {" 40001"}, true, {}},
        Hostile{"trailing_space", {"40001 "}, true, {}},
        Hostile{"inner_space", {"400 01"}, true, {}},
        Hostile{"tab", {"\t"}, true, {}},
        Hostile{"leading_zeros_unbound", {"040003", "000"}, false, {},
                "zentorik: no command has the identifiers 40003, 0; they run nothing\n"},
        Hostile{"leading_zeros_bound", {"0040001"}, false, {kFrequency}},
        Hostile{"hex", {"0x9C41"}, true, {}},
        Hostile{"hex_upper", {"0X9C41"}, true, {}},
        Hostile{"exponent", {"4e4"}, true, {}},
        Hostile{"decimal_point", {"40001.0"}, true, {}},
        Hostile{"overflow", {"99999999999999999999"}, true, {}},
        Hostile{"wraps_in_32_bits", {"4294967297"}, true, {}},
        Hostile{"wraps_in_16_bits", {"105537"}, true, {}},
        Hostile{"one_past_the_range", {"65536"}, true, {}},
        Hostile{"top_of_the_range", {"65535"}, false, {},
                "zentorik: no command has the identifier 65535; it runs nothing\n"},
        Hostile{"cyrillic", {"частота"}, true, {}},
        Hostile{"invalid_utf8", {"\xFF\xFE"}, true, {}},
        Hostile{"control_bytes", {"take\x1b[2J"}, true, {}},
        // One argument may be at most 128 KiB on Linux; these stay below it.
        Hostile{"very_long_word", {std::string(100000, 'a')}, true, {}},
        Hostile{"very_long_number", {std::string(100000, '9')}, true, {}},
        Hostile{"name_case", {"Frequency"}, true, {}},
        Hostile{"name_prefix", {"freq"}, true, {}},
        Hostile{"repeat_without_count", {"--repeat"}, true, {}},
        Hostile{"repeat_followed_by_option", {"--repeat", "--json", "40003"}, true, {}},
        Hostile{"repeat_zero", {"--repeat", "0", "40003"}, true, {}},
        Hostile{"repeat_signed", {"--repeat", "+2", "40003"}, true, {}},
        Hostile{"repeat_negative", {"--repeat", "-2", "40003"}, true, {}},
        Hostile{"repeat_spaced", {"--repeat", " 2", "40003"}, true, {}},
        Hostile{"repeat_hex", {"--repeat", "0x2", "40003"}, true, {}},
        Hostile{"repeat_above_the_bound", {"--repeat", "1000001", "40003"}, true, {}},
        Hostile{"repeat_overflow", {"--repeat", "99999999999999999999", "40003"}, true, {}},
        Hostile{"repeat_repeated", {"--repeat", "3", "--repeat=1", "frequency"}, false, {kFrequency}},
        Hostile{"json_repeated", {"--json", "--json", "40003"}, false, {}, kUnbound + kNothingRan},
        // A bad CPU list runs nothing, not even the CPUs before the bad item.
        Hostile{"cpu_without_list", {"frequency", "--cpu"}, true, {}},
        Hostile{"cpu_empty", {"--cpu", "", "frequency"}, true, {}},
        Hostile{"cpu_backwards", {"--cpu=1-0", "frequency"}, true, {}},
        Hostile{"cpu_letter", {"--cpu", "a", "frequency"}, true, {}},
        Hostile{"cpu_empty_item", {"--cpu", "0,,1", "frequency"}, true, {}},
        Hostile{"cpu_duplicate", {"--cpu", "0,0", "frequency"}, true, {}},
        Hostile{"cpu_beyond_any_mask", {"--cpu", "0,99999", "frequency"}, true, {}},
        Hostile{"cpu_huge", {"--cpu", "0,99999999999999999999", "frequency"}, true, {}},
        Hostile{"cpu_control_bytes", {"--cpu", "0\n\x1b[2J", "frequency"}, true, {}},
        // Named once, not ten thousand times.
        Hostile{"ten_thousand_unbound", Many(10000, "0"), false, {},
                "zentorik: no command has the identifier 0; it runs nothing\n"},
        Hostile{"ten_thousand_then_bad", Many(10000, "40001", "bogus"), true, {}}),
    [](const ::testing::TestParamInfo<Hostile>& info) { return std::string(info.param.label); });

}  // namespace
