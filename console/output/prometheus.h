// The results in Prometheus' text exposition format, for node_exporter's
// textfile collector.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "output/reporter.h"
#include "records/block.h"
#include "records/careful.h"
#include "records/core_clock.h"

namespace console {

// The readings as gauges in base units (hertz, seconds, per second), labelled
// by CPU, command, value line and quantity, and the careful figures by their
// own fields beside those: the instruction's form, the kind of figure (a
// word that holds on every build: FigureKindWord) and a throughput's chains,
// which differ by build ("" for a figure of one chain); the quantity says
// them all for a reader, but its text changes with the chains. Every series,
// the run's own included, also carries the host and the run it comes from. A
// series measured in several rounds holds its last reading, as a gauge does.
class Exposition {
public:
    void Add(const Block& block);
    void Add(const PreciseRow& row);
    // The run's one answer for its clocks (ClockAnswerJson): the counter's
    // rate the careful figures read, and each CPU's core clock labelled by
    // where it comes from; a CPU whose clock nothing read clean has none.
    void AddClockAnswer(double counterMHz, const std::vector<CoreClockAnswer>& answers);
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

// The run's `run` label: when it started, in whole seconds since the epoch,
// and its process's identifier ("1766664000-1234"), which no two runs on one
// host share.
std::string RunName(double startedAt, unsigned long processId);

}  // namespace console
