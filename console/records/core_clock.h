// The core's clock as a run answers it to a person: one reading a CPU, from
// the best source the run has. The core-clock block measures it on purpose;
// each careful scope reads it too, in the chains of ADDs around its figures.
// A person given three clocks of one run cannot tell which to believe, so
// the report names one and says where it comes from.
#pragma once

#include <cmath>
#include <cstddef>
#include <map>
#include <vector>

#include "../../core/coreclock.h"
#include "records/block.h"

namespace console {

struct CoreClockAnswer {
    enum class Source {
        None,       // nothing read it clean: no clock to cite
        CoreClock,  // the core-clock block (the median one, with several rounds)
        Scopes,     // the careful scopes' chains of ADDs
    };
    int cpu = -1;
    Source source = Source::None;
    double mhz = std::nan("");
    // The reading's own spread, in MHz: the core-clock block's, or the one
    // scope's; NaN where the answer is the median of several scopes.
    double spread = std::nan("");
    // Where the answer is the median of several scopes: their lowest and
    // highest clocks, in MHz.
    double lowest = std::nan(""), highest = std::nan("");
    size_t readings = 0;  // blocks or scopes the answer stands on
};

// Where an answer comes from, as one ASCII word the same in every format:
// "core-clock" (the command whose blocks gave it), "careful" (the careful
// scopes' chains of ADDs); null for none.
const char* SourceWord(CoreClockAnswer::Source source);

// Whether a run has an answer to give at all: the counter's rate its careful
// figures read (`counterMHz`, 0 or NaN where none ran), or a clock read
// clean on one of its CPUs. A run with neither writes no answer.
bool AnyClockAnswer(double counterMHz, const std::vector<CoreClockAnswer>& answers);

// What a run read of its CPUs' core clocks, as it reads them.
class CoreClocks {
public:
    // A block of the core-clock command whose reading is a number.
    void NoteBlock(const Block& block);
    // A careful scope's clock, on `cpu`, where it ran clean.
    void NoteScope(int cpu, const Figure& clock);
    // The answer on `cpu`: the core-clock blocks taken there where there are
    // any, else the scopes read clean there, else none.
    CoreClockAnswer On(int cpu) const;

private:
    std::map<int, std::vector<Figure>> blocks_, scopes_;
};

}  // namespace console
