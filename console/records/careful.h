// One careful figure as the run keeps it, beside the designed reading it
// checks.
#pragma once

#include <cstddef>
#include <vector>

#include "../../core/precise.h"
#include "../../core/zentorik.h"

namespace console {

// One row of the careful figures: the command, the designed reading it
// stands beside (NaN for none), and the figure.
struct PreciseRow {
    const Command* command;
    double designed;
    PreciseFigure figure;
    int cpu = -1;  // the CPU it was measured on, or -1
    size_t round = 0;    // the round of the block it stands beside, from 1; 0: not known
    unsigned repeats = 0;  // K: runs of each loop of its pair
    // Its designed reading lies further outside the careful figures beside
    // the same value line than the method allows (MarkDesignedOff).
    bool designedOff = false;
};

// How far outside the careful figures of its value line a designed reading
// may lie and still be a reading of that instruction. A designed time is the
// difference of two loops on a core that has just slept: it can lie below
// the instruction's throughput where its copies fill issue slots the loop
// leaves idle, and above its latency where the core has not yet reached its
// working clock. On a quiet machine those take the OR lines up to about five
// times outside their throughput and latency, while the designed FLOPS line,
// FADD with its FLD and FST through memory, reads 15 to 200 times below the
// careful FADD figures: a factor of 8 names the second and never the first.
constexpr double kDesignedOffFactor = 8;

// Whether a designed reading lies outside [smallest / factor, largest *
// factor] of the careful figures (in its unit) that judge it; never where
// there is none, nor for a reading that is not finite.
bool OutsideCarefulFigures(double designed, const std::vector<double>& careful);

// Sets designedOff on the careful rows of one block: rows[first] on, each
// judged against the clean figures beside its own value line in that line's
// unit. A clamped reading (0 ns, an infinite rate) is warned of as such and
// is not marked; nor is a line no careful figure stands beside (the folded
// statement x = 0xF0F0 | 0x0A0A).
void MarkDesignedOff(std::vector<PreciseRow>& rows, size_t first = 0);

}  // namespace console
