// The two sides' figures paired, and each pair judged: its median and MAD
// before and after, the change, and whether the change stands out of the
// rounds' own noise: a Mann-Whitney U test where each side has
// kTestedRounds readings or more, a guess from the two MADs where it has
// fewer.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "arguments.h"
#include "contexts.h"
#include "records.h"

namespace console {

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

}  // namespace console
