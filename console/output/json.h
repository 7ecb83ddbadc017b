// The run as JSON Lines records: one object a line, each opening with its
// "type" (docs/zentorik.schema.json describes every one).
#pragma once

#include <string>
#include <vector>

#include "records/block.h"
#include "records/careful.h"
#include "records/core_clock.h"
#include "records/summary.h"

namespace console {

// One JSON object on one line, without the newline:
// {"type":"block","round":..,"cpu":..,"id":..,"name":..,"title":..,
//  "lines":[..],"values":[..],"readings":[..]}; "id" is null for a command
// without a menu item, "round" and "cpu" null when not known. "readings"
// gives each value again with its value line's number, label, unit and
// whether it is the clamped reading, and a spread where the line printed one.
// A value that is not finite is null; its printed text stays in the lines.
std::string BlockJson(const Block& block);

// One row as one JSON object, without the newline:
// {"type":"precise","round":..,"cpu":..,"id":..,"name":..,"quantity":..,"form":..,
//  "kind":..,"chains":..,"k":..,"line":..,"label":..,"designed":..,"designed_unit":..,
//  "precise":..,"unit":..,"core_clocks":..,"spread_percent":..,"clean":..,"designed_off":..};
// "form", "kind" and "chains" are the figure's own fields, the quantity
// their sentence ("chains" null but for a throughput);
// "line", "label", "designed_unit" and "designed_off" are null for a figure
// that stands beside no value line; "clean" is false, and the figure's
// numbers null, where it did not run clean; "designed_off" is true where the
// designed reading lies further outside its careful figures than the method
// allows (PreciseRow::designedOff).
std::string PreciseJson(const PreciseRow& row);

// The run's one answer for its clocks, as the text's careful report opens
// with it, as one object without the newline:
// {"type":"clock_answer","round":null,"cpu":null,"unit":"MHz","counter_rate":..,
//  "cpus":[{"cpu":..,"source":..,"core_clock":..,"spread":..,"readings":..,"lowest":..,"highest":..},..]}.
// "counter_rate" is the counter's rate the careful figures read (null where
// none ran); each CPU of the run, in its order, gives its core clock, where
// it comes from (SourceWord: "core-clock", "careful", or null with a
// core_clock of null where nothing read it clean), its own spread (null for
// the median of several scopes), the blocks or scopes it stands on, and the
// range of those scopes where it is their median (else null).
std::string ClockAnswerJson(double counterMHz, const std::vector<CoreClockAnswer>& answers);

// One object, {"type":"summary",..,"summary":[..]}, without the newline;
// each row a {"type":"summary_row",..} of its own, which says its CPU.
std::string SummaryJson(const Summary& summary);

// The run as the context record gives it: the commands in order (null for an
// identifier bound to nothing), the rounds on each CPU, K of the careful
// figures (null without them) and whether a summary follows.
std::string RunJson(const std::vector<const Command*>& commands, unsigned repeat, const std::vector<int>& cpus,
                    unsigned precise, bool summary);

// The "type" of one JSON record as the console writes it ("context",
// "block", "precise", "summary", "end"), or empty for any other text.
std::string RecordType(const std::string& line);

// The command and the values back from one line BlockJson wrote (the lines
// are not read back); false for any other text, records of other types
// included.
bool ReadBlockJson(const std::string& line, Block& block);

}  // namespace console
