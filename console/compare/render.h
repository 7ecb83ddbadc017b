// A comparison written out, one function a format (text, Markdown, JSON
// Lines, CSV), each in a file of its own.
#pragma once

#include <string>

#include "arguments.h"
#include "match.h"
#include "records.h"

namespace console {

std::string ComparisonText(const RecordedRuns& before, const RecordedRuns& after, const CompareArguments& args,
                           const Comparison& comparison);
std::string ComparisonMarkdown(const RecordedRuns& before, const RecordedRuns& after,
                               const CompareArguments& args, const Comparison& comparison);
std::string ComparisonJson(const RecordedRuns& before, const RecordedRuns& after, const CompareArguments& args,
                           const Comparison& comparison);
std::string ComparisonCsv(const Comparison& comparison);

}  // namespace console
