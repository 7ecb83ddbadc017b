// zentorik compare BEFORE AFTER: two files of records (--json) side by side.
// Each figure the two have in common (a block's value line or a careful
// figure, on a CPU), its median and MAD before and after, the change, and
// whether the change stands out of the rounds' own noise: a Mann-Whitney U
// test where each side has kTestedRounds readings or more, a guess from the
// two MADs where it has fewer. Nothing here measures.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "json_read.h"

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
    std::string error;  // one line, for Action::Error
};

// Where a command line asks for a comparison, the place of its word
// compare: the first word, or the first after --lang and its language.
// words.size() where it does not.
size_t CompareStart(const std::vector<std::string>& words);

// The words of a comparison's command line but compare itself.
CompareArguments ParseCompareArguments(const std::vector<std::string>& words);

std::string CompareUsageText();

// What one side's file holds: its runs' contexts and the readings of every
// figure, pooled over the rounds (and over the runs, where the file holds
// several one after another).
struct Figure {
    enum class Source { Block, Careful, CarefulClocks };
    Source source = Source::Block;
    std::string name;      // the command's name
    size_t line = 0;       // the value line, from 1; 0 for a careful figure of no line
    std::string quantity;  // a careful figure's quantity; "" for a block's
    int cpu = -1;
    std::string label, unit;
    std::vector<double> readings;  // the finite ones
    size_t missing = 0;            // readings that were not finite, or withheld
};

struct RecordedRuns {
    std::string name;  // the file as given
    std::vector<JsonValue> contexts;
    std::vector<Figure> figures;  // in the order they first appear
    bool severalCpus = false;     // a run of it measured several CPUs in turn (--cpu)
};

// Reads a file's text. False with one line in `error` (the file's name, the
// line where it went wrong, what) where it is no complete run of records.
bool ReadRecordedRuns(const std::string& name, const std::string& text, RecordedRuns& runs, std::string& error);

struct ComparedFigure {
    const Figure* before;
    const Figure* after;
    double medianBefore, madBefore, medianAfter, madAfter;
    double changePercent;  // NaN where the median before is 0 or a side has no readings
    bool tested = false;   // kTestedRounds readings a side or more
    bool exact = false;
    double u = 0, p = 1;   // where tested
    bool changed = false;
};

struct Difference {
    std::string what;  // a message to translate
    std::string before, after;
};

struct Comparison {
    std::vector<Difference> differences;
    std::vector<std::string> agreements;  // what the contexts share, messages to translate
    std::vector<ComparedFigure> figures;
    std::vector<const Figure*> onlyBefore, onlyAfter;
    // The figures compared: CPU by CPU where a run measured several (each
    // then named with its CPU), else each side's pooled over its CPUs.
    bool labelCpus = false;
    std::vector<Figure> pooledBefore, pooledAfter;
    size_t tested = 0, changed = 0, guessed = 0;  // guessed: changed by the MADs, untested
};

// The two sides compared. False, with `error`, where they have no figure in
// common. The comparison's figures point into its own pooled copies.
bool CompareRuns(const RecordedRuns& before, const RecordedRuns& after, const CompareArguments& args,
                 Comparison& comparison, std::string& error);

std::string ComparisonText(const RecordedRuns& before, const RecordedRuns& after, const CompareArguments& args,
                           const Comparison& comparison);
std::string ComparisonMarkdown(const RecordedRuns& before, const RecordedRuns& after,
                               const CompareArguments& args, const Comparison& comparison);
std::string ComparisonJson(const RecordedRuns& before, const RecordedRuns& after, const CompareArguments& args,
                           const Comparison& comparison);
std::string ComparisonCsv(const Comparison& comparison);

// The whole of `zentorik compare ...`: the exit status, 0 where no figure
// the test could judge changed, 1 where one did, 2 for a wrong command line
// or a file that cannot be compared.
int RunCompare(const std::vector<std::string>& words);  // the whole command line

}  // namespace console
