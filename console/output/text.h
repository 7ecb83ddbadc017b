// The run as a person reads it: the designed blocks, the careful figures'
// table and the summary table, in the run's language.
#pragma once

#include <string>
#include <vector>

#include "output/layout.h"
#include "records/block.h"
#include "records/careful.h"
#include "records/summary.h"

namespace console {

// The block as it is written out, newlines included: its lines in the
// current language (i18n/blocks.h), after a "CPU n:" line when `labelCpu`;
// `raw` lines are the designed bytes as they are, with the label in ASCII.
std::string BlockText(const Block& block, bool labelCpu, bool raw = false);

// The careful figures and the summary are laid out for `width` columns
// (output/layout.h): their prose wrapped at word boundaries, a table too wide
// for it given its names on lines of their own.

// The rows as one table after a line that says how they were made; with
// labelled CPUs each quantity says its CPU; rows from more than one round
// open with a round column. A figure that did not run clean reads
// "disturbed", and a line under the table says what that means.
std::string PreciseText(const std::vector<PreciseRow>& rows, unsigned repeats, bool labelCpus = false,
                        size_t width = kDefaultWidth);

// A table, one row per value line; with labelled CPUs it has a cpu column.
std::string SummaryText(const Summary& summary, bool labelCpus = false, size_t width = kDefaultWidth);

}  // namespace console
