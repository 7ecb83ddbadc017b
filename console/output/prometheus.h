// The results in Prometheus' text exposition format, for node_exporter's
// textfile collector.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "output/reporter.h"
#include "records/block.h"
#include "records/careful.h"

namespace console {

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
