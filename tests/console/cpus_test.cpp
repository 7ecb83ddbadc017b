// The --cpu list against a fixed affinity mask with a hole in it (CPU 4 is
// not allowed), so a range across the hole and a CPU past the end are tried
// without depending on this machine's CPUs.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "options/cpus.h"

namespace {

const std::vector<int> kAllowed = {0, 1, 2, 3, 5, 6, 7};

struct List {
    const char* label;
    std::string text;
    std::vector<int> cpus;  // empty: refused
    const char* why = "";   // part of the message when refused
};

void PrintTo(const List& l, std::ostream* os) { *os << l.label; }

class CpuList : public ::testing::TestWithParam<List> {};

TEST_P(CpuList, GivesTheCpusInOrderOrOneLineWhy) {
    const List& l = GetParam();
    std::vector<int> cpus = {99};
    std::string error;
    bool ok = console::ParseCpuList(l.text, kAllowed, cpus, error);
    EXPECT_EQ(cpus, l.cpus);
    EXPECT_EQ(ok, !l.cpus.empty()) << error;
    if (!ok) {
        EXPECT_NE(error.find(l.why), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, CpuList,
    ::testing::Values(
        List{"one", "3", {3}},
        List{"range", "0-3", {0, 1, 2, 3}},
        List{"single_range", "5-5", {5}},
        List{"items_in_order_given", "7,0,2-3", {7, 0, 2, 3}},
        List{"all", "all", kAllowed},
        List{"leading_zero", "05", {5}},
        List{"empty", "", {}, "empty"},
        List{"backwards", "3-1", {}, "backwards"},
        List{"letter", "a", {}, "'a'"},
        List{"empty_item", "1,,2", {}, "empty item"},
        List{"trailing_comma", "1,", {}, "empty item"},
        List{"leading_comma", ",1", {}, "empty item"},
        List{"open_range", "2-", {}, "'2-'"},
        List{"negative", "-1", {}, "'-1'"},
        List{"two_dashes", "1-2-3", {}, "'1-2-3'"},
        List{"space", "1, 2", {}, "' 2'"},
        List{"sign", "+1", {}, "'+1'"},
        // A CPU outside the mask names the ones inside it to choose from.
        List{"hole", "4", {}, "CPU 4 is not one this process may run on; it may run on CPUs 0-3,5-7"},
        List{"range_across_the_hole", "3-5", {}, "CPU 4 is not"},
        List{"past_the_end", "8", {}, "CPU 8 is not one this process may run on; it may run on CPUs 0-3,5-7"},
        List{"huge", "99999999999", {}, "'99999999999'"},
        // The list's form before its CPUs: the same answer on every machine.
        List{"empty_item_after_a_cpu_outside", "4,,1", {}, "empty item"},
        List{"letter_after_a_cpu_outside", "8,a", {}, "'a'"},
        List{"backwards_after_a_cpu_outside", "4,3-1", {}, "backwards"},
        List{"duplicate", "1,1", {}, "CPU 1 is listed twice"},
        List{"overlapping_ranges", "0-2,2-3", {}, "CPU 2 is listed twice"},
        List{"all_in_a_list", "all,1", {}, "'all'"},
        List{"control_byte", "1\n2", {}, "\\x0A"}),
    [](const ::testing::TestParamInfo<List>& info) { return std::string(info.param.label); });

// A mask of one CPU names it alone; an empty one says so.
TEST(CpuListNotAllowed, NamesTheOneCpuAllowedOrNone) {
    std::vector<int> cpus;
    std::string error;
    EXPECT_FALSE(console::ParseCpuList("15", {3}, cpus, error));
    EXPECT_NE(error.find("CPU 15 is not one this process may run on; it may run on CPU 3 only"), std::string::npos)
        << error;
    EXPECT_FALSE(console::ParseCpuList("0", {}, cpus, error));
    EXPECT_NE(error.find("no CPU is allowed"), std::string::npos) << error;
}

}  // namespace
