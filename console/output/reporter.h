// What a run writes, in whichever format it was asked for: one reporter a
// format, each turning the run's records into the text to write. The run
// measures and hands over records in order (the opening, each block as it is
// taken, then the end); a reporter writes nothing itself and measures
// nothing, so each format can be read, tested and changed on its own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "machine/info.h"
#include "output/layout.h"
#include "records/block.h"
#include "records/careful.h"
#include "records/core_clock.h"
#include "records/summary.h"

namespace console {

// What the run as a whole was, for the formats that state it beside the
// readings.
struct RunFacts {
    std::string vendor, brand, version;
    // The machine's name ("" where it has none) and a name of this run that
    // no other run of it shares (RunName in output/prometheus.h): the
    // exposition labels every series with both, so that the files of two
    // runs or two hosts gathered side by side never name the same series.
    std::string host, run;
    double counterMHz = 0;  // the kernel's calibration of the counter; 0: not known
    bool priorityGranted = false;
    double endedAt = 0;   // seconds since the epoch
    double seconds = 0;   // how long the run took
    bool complete = true;  // false when a signal ended it early
    unsigned precise = 0;  // K, or 0 without careful figures

    // When the run started, for the formats that repeat the context on
    // every row (CSV): as JSON's context gives it.
    double startedAt = 0;  // seconds since the epoch; 0: not read
};

// What the run knows once its last measurement is done.
struct RunEnd {
    const std::vector<PreciseRow>& careful;  // in the order measured
    const Summary* summary;  // null where none was asked for
    RunFacts facts;
    // The main job's careful report opens with a sentence on the two clocks:
    // the counter's rate the careful figures read, and the run's one answer
    // for the core's clock on each of its CPUs, in the run's order.
    bool mainJob = false;
    double counterMHz = 0;
    std::vector<CoreClockAnswer> coreClocks = {};
};

class Reporter {
public:
    virtual ~Reporter() = default;
    // What opens the run, before its first block: the context record, or the
    // machine as --info gives it where that was asked for. `run` is the
    // run's own description in JSON; `measures` is false for a run of
    // identifiers bound to nothing.
    virtual std::string Opening(const MachineInfo& info, const std::string& run, bool infoAsked,
                                bool measures) = 0;
    virtual std::string BlockTaken(const Block& block) = 0;
    // The careful figures, then the summary, in the format's own form.
    virtual std::string End(const RunEnd& end) = 0;
};

// The blocks in the run's language (i18n/blocks.h), each after a "CPU n:"
// line when `labelCpus`; under `raw` the designed Windows-1251 bytes as they
// are, the label in ASCII among them; the careful table and summary after
// them, laid out for `width` columns (output/layout.h).
std::unique_ptr<Reporter> TextReporter(bool labelCpus, bool raw = false, size_t width = kDefaultWidth);
// JSON Lines: the context record, one record a block and careful figure, the
// summary record, and the end record that says whether the run completed.
std::unique_ptr<Reporter> JsonReporter();
// CSV, one row a value and careful figure after one header row, each ending
// in the run's context (`facts`: brand, version, host, start); no summary: a
// spreadsheet makes its own from the rows.
std::unique_ptr<Reporter> CsvReporter(const RunFacts& facts = RunFacts());
// Prometheus' text exposition, written whole at the end so that a textfile
// collector never reads half of one; no summary: a query makes its own.
std::unique_ptr<Reporter> PrometheusReporter();

}  // namespace console
