// The report the accuracy benchmark prints (and leaves as table.md): Markdown
// tables of the value lines against their references, the OR forms in core
// clocks, the careful figures, the references themselves and the wall times.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "blocks.h"
#include "careful.h"
#include "pairing.h"

namespace accuracy {

// A figure with `decimals` digits, or a dash for none.
std::string Number(double v, int decimals);

// Digits for the table: the measurement's own, and at least one so a median
// between two whole readings shows.
int Decimals(const Command* command, size_t line);

// Each value line with the warm-up and without, side by side.
void TableOfValueLines(std::ostream& md, const std::vector<Block>& blocks, const References& used);

// The OR forms (the lines that time one instruction by a clamped
// difference) in core clocks: what one OR costs on the core it ran on.
void TableOfOrClocks(std::ostream& md, const std::vector<Block>& blocks, const References& used);

// The careful figures, round by round, against their references; `repeats`
// runs of each loop of a pair, as --precise was given.
void TableOfPreciseFigures(std::ostream& md, const std::vector<std::vector<PreciseReading>>& precise,
                           const References& used, unsigned repeats);

// The references themselves, and the designed clock readings against the
// kernel's calibration.
void TableOfReferences(std::ostream& md, const References& before, const References& after,
                       const References& used, double kernelMHz, const std::vector<Block>& blocks);

// Each measurement's wall time against its floor, its sleeps alone.
void TableOfWallTimes(std::ostream& md, const std::vector<Block>& blocks);

}  // namespace accuracy
