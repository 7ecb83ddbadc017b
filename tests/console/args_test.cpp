// The console's command line, word by word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "args.h"

namespace {

using console::Action;
using Words = std::vector<std::string>;

const std::vector<unsigned> kAll = {40009, 40010, 40001, 40002, 40011, 40012};

struct Accepted {
    Words words;
    std::vector<unsigned> commands;
    bool raw;
    unsigned repeat = 1;
    bool json = false;
    bool summary = false;
};

class AcceptedTest : public ::testing::TestWithParam<Accepted> {};

TEST_P(AcceptedTest, RunsWhatItNames) {
    console::Arguments args = console::ParseArguments(GetParam().words);
    ASSERT_EQ(args.action, Action::Run) << args.error;
    EXPECT_EQ(args.commands, GetParam().commands);
    EXPECT_EQ(args.raw, GetParam().raw);
    EXPECT_EQ(args.repeat, GetParam().repeat);
    EXPECT_EQ(args.json, GetParam().json);
    EXPECT_EQ(args.summary, GetParam().summary);
}

INSTANTIATE_TEST_SUITE_P(
    Words, AcceptedTest,
    ::testing::Values(
        Accepted{{}, {40009, 40010, 40001, 40002, 40011, 40012}, false},  // everything, menu order
        Accepted{{"--raw"}, {40009, 40010, 40001, 40002, 40011, 40012}, true},
        Accepted{{"takt", "frequency"}, {40002, 40001}, false},
        Accepted{{"or-asm", "or-compiled", "mips", "flops"}, {40009, 40010, 40011, 40012}, false},
        Accepted{{"40001", "0", "65535", "101"}, {40001, 0, 65535, 101}, false},
        Accepted{{"040001", "00000"}, {40001, 0}, false},  // leading zeros are still decimal
        Accepted{{"--raw", "--raw", "mips"}, {40011}, true},
        Accepted{{"--", "takt"}, {40002}, false},
        Accepted{{"takt", "--raw"}, {40002}, true},
        Accepted{{"--repeat", "3", "takt", "mips"}, {40002, 40011}, false, 3},
        Accepted{{"--repeat", "1"}, kAll, false, 1},
        Accepted{{"--repeat=1000000", "40003"}, {40003}, false, 1000000},
        Accepted{{"--repeat", "2", "--repeat", "0007", "flops"}, {40012}, false, 7},  // the last wins
        Accepted{{"takt", "--repeat", "2", "--summary"}, {40002}, false, 2, false, true},
        Accepted{{"--json", "--summary"}, kAll, false, 1, true, true},
        Accepted{{"--repeat", "40001", "40001"}, {40001}, false, 40001}));  // count first, then command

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
                      Rejected{{"--raw", "--json"}, "--raw"}, Rejected{{"--jsonl"}, "--jsonl"}));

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

}  // namespace
