// What one side's file holds, read back from its records (--json): its runs'
// contexts and the readings of every figure, pooled over the rounds (and
// over the runs, where the file holds several one after another).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "json_read.h"

namespace console {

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

// The same figure: the same command's line or careful quantity, from the
// same source, and where `byCpu`, on the same CPU.
bool SameFigure(const Figure& a, const Figure& b, bool byCpu);

// A figure's source as the records name it ("block", "precise",
// "precise_core_clocks").
const char* SourceName(Figure::Source source);

// A number of a record, or NaN where there is none.
double NumberOrNaN(const JsonValue* value);

// A whole number from 0 to `most` as a count or an index, or -1: a file's
// numbers are anyone's, and a double past the range of the type it is cast
// to has no defined value.
long long WholeNumber(const JsonValue* value, double most);

}  // namespace console
