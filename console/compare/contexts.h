// What the two sides' runs were made under, held against each other: the
// processor, the counter's rate, the priority raise, the program, the system,
// the host and the CPUs, each a fact that can make two runs' figures differ
// without the processor's work changing.
#pragma once

#include <string>
#include <vector>

#include "json_read.h"
#include "records.h"

namespace console {

struct Difference {
    std::string what;  // a message to translate
    std::string before, after;
};

// What the sides' contexts share (`agreements`, messages to translate) and
// what they differ in, each fact as the distinct values of a side's runs.
// The CPUs differ only where the figures are pooled over them (not
// `byCpu`): compared CPU by CPU, each figure is named with its own.
void CompareContexts(const RecordedRuns& before, const RecordedRuns& after, bool byCpu,
                     std::vector<std::string>& agreements, std::vector<Difference>& differences);

// A context's member `key` as text: a string as written, a number in JSON's
// notation, "" for anything else or nothing.
std::string ContextText(const JsonValue& context, const char* key);

}  // namespace console
