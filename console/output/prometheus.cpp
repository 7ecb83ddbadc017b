#include "output/prometheus.h"

#include <cmath>
#include <utility>

#include "output/json_text.h"

namespace console {

namespace {

std::string CpuCell(int cpu) { return cpu >= 0 ? std::to_string(cpu) : ""; }

// A unit of the value lines and careful figures as a Prometheus name ends,
// as a HELP line says it, and the factor that takes a value to it. The
// name's "per_clock" is an instruction count per core clock, which the HELP
// line spells out.
struct BaseUnit {
    const char* unit;
    const char* suffix;
    const char* words;
    double factor;
};
const BaseUnit kBaseUnits[] = {
    {kUnitMHz, "hertz", "hertz", 1e6},
    {kUnitNs, "seconds", "seconds", 1e-9},
    {kUnitMips, "instructions_per_second", "instructions per second", 1e6},
    {kUnitMflops, "operations_per_second", "operations per second", 1e6},
    {kUnitPerClock, "per_clock", "instructions per core clock", 1},
};

const BaseUnit* BaseOf(const std::string& unit) {
    for (const BaseUnit& base : kBaseUnits)
        if (unit == base.unit) return &base;
    return nullptr;
}

}  // namespace

std::string PrometheusLabel(const std::string& value) {
    std::string out = "\"";
    for (char c : value) {
        if (c == '\\') out += "\\\\";
        else if (c == '"') out += "\\\"";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out + "\"";
}

std::string RunName(double startedAt, unsigned long processId) {
    return std::to_string(static_cast<long long>(std::floor(startedAt))) + "-" + std::to_string(processId);
}

std::string PrometheusNumber(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
    return JsonNumber(value);
}

void Exposition::Set(const std::string& name, const std::string& help, const std::string& labels,
                     double value) {
    Family* family = nullptr;
    for (Family& f : families_)
        if (f.name == name) family = &f;
    if (!family) {
        families_.push_back({name, help, {}});
        family = &families_.back();
    }
    for (auto& sample : family->samples)
        if (sample.first == labels) {
            sample.second = value;  // a later round's reading
            return;
        }
    family->samples.emplace_back(labels, value);
}

void Exposition::Add(const Block& block) {
    if (!block.command) return;
    for (size_t i = 0; i < block.values.size() && i < block.command->LineCount(); ++i) {
        const ValueLine& facts = *block.command->lines[i];
        const BaseUnit* base = BaseOf(facts.unit);
        if (!base) continue;
        const std::string labels = "cpu=" + PrometheusLabel(CpuCell(block.cpu)) +
                                   ",command=" + PrometheusLabel(block.command->name) +
                                   ",line=" + PrometheusLabel(std::to_string(i + 1)) +
                                   ",quantity=" + PrometheusLabel(facts.what ? facts.what : block.command->name);
        // The designed reading, an infinite rate included: the clamped
        // gauge says when it is the clamped one.
        Set(std::string("zentorik_reading_") + base->suffix,
            std::string("A designed reading of the results list, in ") + base->words + ".", labels,
            block.values[i] * base->factor);
        Set("zentorik_reading_clamped", "1 when the reading is that of a pair whose difference was clamped to 0.",
            labels, block.values[i] == ClampedReading(facts) ? 1 : 0);
        if (std::isfinite(SpreadOf(block, i)))
            Set(std::string("zentorik_reading_spread_") + base->suffix,
                std::string("The spread printed beside a reading, in ") + base->words + ".", labels,
                SpreadOf(block, i) * base->factor);
    }
}

void Exposition::Add(const PreciseRow& row) {
    const PreciseFigure& f = row.figure;
    const BaseUnit* base = BaseOf(f.unit);
    if (!base) return;
    const int line = row.command->LineIndex(f.beside);
    // The figure's own fields, as measured: its kind a word that holds on
    // every build, the chains beside it, which differ by build ("" for one).
    const std::string labels = "cpu=" + PrometheusLabel(CpuCell(row.cpu)) +
                               ",command=" + PrometheusLabel(row.command->name) +
                               ",line=" + PrometheusLabel(line >= 0 ? std::to_string(line + 1) : "") +
                               ",quantity=" + PrometheusLabel(f.Quantity()) +
                               ",form=" + PrometheusLabel(f.what.form) +
                               ",figure=" + PrometheusLabel(FigureKindWord(f.what.kind)) +
                               ",chains=" + PrometheusLabel(f.what.chains ? std::to_string(f.what.chains) : "");
    Set(std::string("zentorik_precise_") + base->suffix,
        std::string("A careful figure beside the designed readings, in ") + base->words + ".", labels,
        f.value * base->factor);
    Set("zentorik_precise_core_clocks", "A careful figure in core clocks.", labels, f.coreClocks);
    Set("zentorik_precise_spread_ratio", "The spread of a careful figure's readings, relative to it.",
        labels, f.spreadPercent / 100);
    Set("zentorik_precise_clean",
        "1 when most runs of a careful figure ran clean; 0 when the system let other work into them, "
        "and the figure is NaN.",
        labels, RanClean(f.runs, f.cleanRuns) ? 1 : 0);
    // Where the figure stands beside a value line, whether its careful
    // figures show the designed reading there to be off (records/careful.h).
    if (line >= 0)
        Set("zentorik_precise_designed_off",
            "1 when the designed reading beside a careful figure lies more than " + JsonNumber(kDesignedOffFactor) +
                " times outside the careful figures beside it.",
            labels, row.designedOff ? 1 : 0);
}

void Exposition::AddClockAnswer(double counterMHz, const std::vector<CoreClockAnswer>& answers) {
    if (std::isfinite(counterMHz) && counterMHz > 0)
        Set("zentorik_counter_rate_hertz",
            "The time-stamp counter's rate the careful figures read, over the run's measured intervals.", "",
            counterMHz * 1e6);
    for (const CoreClockAnswer& a : answers) {
        const char* source = SourceWord(a.source);
        if (!source || !std::isfinite(a.mhz)) continue;
        const std::string labels = "cpu=" + PrometheusLabel(CpuCell(a.cpu)) + ",source=" + PrometheusLabel(source);
        Set("zentorik_core_clock_hertz",
            "The run's one answer for a CPU's core clock: core-clock's reading where it ran, else the careful "
            "figures' chains of ADDs.",
            labels, a.mhz * 1e6);
        if (std::isfinite(a.spread))
            Set("zentorik_core_clock_spread_hertz", "The spread of that reading.", labels, a.spread * 1e6);
        Set("zentorik_core_clock_readings", "The blocks or careful scopes the core clock's answer stands on.",
            labels, static_cast<double>(a.readings));
    }
}

std::string Exposition::Text(const RunFacts& facts) const {
    std::string out;
    auto family = [&out](const std::string& name, const std::string& help) {
        out += "# HELP " + name + " " + help + "\n# TYPE " + name + " gauge\n";
    };
    // Which host and run every sample comes from, before its own labels.
    const std::string run = "host=" + PrometheusLabel(facts.host) + ",run=" + PrometheusLabel(facts.run);
    auto sample = [&out, &run](const std::string& name, const std::string& labels, const std::string& value) {
        out += name + "{" + run + (labels.empty() ? "" : ",") + labels + "} " + value + "\n";
    };
    family("zentorik_info", "The processor and the program the readings come from.");
    sample("zentorik_info",
           "vendor=" + PrometheusLabel(facts.vendor) + ",brand=" + PrometheusLabel(facts.brand) +
               ",version=" + PrometheusLabel(facts.version),
           "1");
    if (facts.counterMHz > 0) {
        family("zentorik_counter_hertz", "The time-stamp counter's rate as the kernel calibrated it.");
        sample("zentorik_counter_hertz", "", PrometheusNumber(facts.counterMHz * 1e6));
    }
    family("zentorik_priority_raise_granted", "1 when the raised priority a measurement asks for was granted.");
    sample("zentorik_priority_raise_granted", "", facts.priorityGranted ? "1" : "0");
    family("zentorik_run_complete", "1 when every measurement asked for ran; 0 when a signal ended the run.");
    sample("zentorik_run_complete", "", facts.complete ? "1" : "0");
    family("zentorik_run_duration_seconds", "How long the run took.");
    sample("zentorik_run_duration_seconds", "", PrometheusNumber(facts.seconds));
    family("zentorik_run_timestamp_seconds", "When the run ended, in seconds since the epoch.");
    sample("zentorik_run_timestamp_seconds", "", PrometheusNumber(facts.endedAt));
    if (facts.precise) {
        family("zentorik_precise_runs", "K: how many times each loop of a careful pair ran.");
        sample("zentorik_precise_runs", "", std::to_string(facts.precise));
    }
    for (const Family& f : families_) {
        family(f.name, f.help);
        for (const auto& s : f.samples) sample(f.name, s.first, PrometheusNumber(s.second));
    }
    return out;
}

namespace {

class Prometheus : public Reporter {
public:
    std::string Opening(const MachineInfo&, const std::string&, bool, bool) override { return ""; }
    std::string BlockTaken(const Block& block) override {
        exposition_.Add(block);
        return "";
    }
    std::string End(const RunEnd& end) override {
        for (const PreciseRow& row : end.careful) exposition_.Add(row);
        exposition_.AddClockAnswer(end.counterMHz, end.coreClocks);
        return exposition_.Text(end.facts);
    }

private:
    Exposition exposition_;
};

}  // namespace

std::unique_ptr<Reporter> PrometheusReporter() { return std::make_unique<Prometheus>(); }

}  // namespace console
