// What a comparison is asked for: the two files, the test's level, the
// smallest change that counts, and the format it is written in.
#pragma once

#include <cstddef>
#include <string>

namespace console {

// The fewest readings a side the test is run on: with 5 against 5 the
// smallest two-sided p is 2/252, below the usual 0.05.
constexpr size_t kTestedRounds = 5;

enum class CompareFormat { Text, Json, Csv, Markdown };

struct CompareArguments {
    enum class Action { Compare, Help, Error };
    Action action = Action::Compare;
    std::string before, after;  // the two files, as given
    double alpha = 0.05;        // a test's p below this is a change...
    double threshold = 1;       // ...where the medians also differ by this many percent or more
    CompareFormat format = CompareFormat::Text;
    std::string output;  // --output's file, "" for standard output
    std::string error;  // one line, for Action::Error
};

}  // namespace console
