// The comparison in the reader's words, as the text and the Markdown both
// show it: the lines about the sides, their contexts, the method and the
// verdict, and the table's cells, in the user's language.
#pragma once

#include <string>
#include <vector>

#include "arguments.h"
#include "match.h"
#include "records.h"

namespace console {

// "Before: FILE (runs: N)" and "After: ..." on two lines, each ended.
std::string SidesLines(const RecordedRuns& before, const RecordedRuns& after);
// What the two sides' runs agree or differ in, one sentence.
std::string ContextsLine(const Comparison& comparison);
// How each figure is summed up and judged, one paragraph.
std::string MethodLine(const CompareArguments& args);
// The table's heading and a figure's row: figure, unit, before, after,
// change, p, verdict.
std::vector<std::string> TableHeading();
std::vector<std::string> TableRow(const ComparedFigure& figure, bool labelCpus);
// The figures only one side has, a sentence for each side that has any.
std::vector<std::string> UnmatchedLines(const Comparison& comparison);
std::string VerdictLine(const Comparison& comparison);

}  // namespace console
