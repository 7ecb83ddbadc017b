// The results in the two forms other tools load: CSV, one row a value, for
// spreadsheets; and Prometheus' text exposition format, for node_exporter's
// textfile collector. Both are made from the blocks and careful figures the
// run collected, as the JSON records are; nothing here measures or writes.
#pragma once

#include <string>
#include <vector>

#include "records/block.h"
#include "output/precise_table.h"

namespace console {

// The header row and one row per value of a block, and one row per careful
// figure, each ending in CRLF as RFC 4180 has it. A value that is not finite
// is an empty cell (null in JSON); the clamped column says when that is the
// clamped reading of a rate.
std::string CsvHeader();
// One row of cells, each quoted where it must be, ending in CRLF; a number as
// a cell (empty where it is not finite).
std::string CsvRow(const std::vector<std::string>& cells);
std::string CsvNumber(double value);
std::string BlockCsv(const Block& block);
std::string PreciseCsv(const PreciseRow& row);

// What the exposition says of the machine and the run beside the readings.
struct RunFacts {
    std::string vendor, brand, version;
    double counterMHz = 0;  // the kernel's calibration of the counter; 0: not known
    bool priorityGranted = false;
    double endedAt = 0;   // seconds since the epoch
    double seconds = 0;   // how long the run took
    bool complete = true;  // false when a signal ended it early
    unsigned precise = 0;  // K, or 0 without careful figures
};

// The readings as gauges in base units (hertz, seconds, per second), labelled
// by CPU, command, value line and quantity. A series measured in several
// rounds holds its last reading, as a gauge does.
class Exposition {
public:
    void Add(const Block& block);
    void Add(const PreciseRow& row);
    // The whole exposition, families in a fixed order, each sample after its
    // HELP and TYPE lines.
    std::string Text(const RunFacts& facts) const;

private:
    struct Family {
        std::string name, help;
        std::vector<std::pair<std::string, double>> samples;  // labels, value
    };
    void Set(const std::string& name, const std::string& help, const std::string& labels, double value);
    std::vector<Family> families_;
};

// A Prometheus label value, quoted and escaped; a sample value ("+Inf", "NaN").
std::string PrometheusLabel(const std::string& value);
std::string PrometheusNumber(double value);

}  // namespace console
