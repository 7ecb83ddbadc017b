#include "output/json.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "../../core/stats.h"
#include "compare/json_read.h"
#include "machine/cpu_names.h"
#include "output/json_text.h"
#include "output/info_json.h"
#include "output/reporter.h"

namespace console {

std::string BlockJson(const Block& block) {
    // What the record states beyond the block itself, looked up before a
    // word is written.
    const std::string coreType = JsonCoreTypeOfRun(block.cpu);
    const std::vector<Reading> readings = ReadingsOf(block);
    std::string out = "{\"type\":\"block\"" + JsonRoundAndCpu(block.round, block.cpu) + coreType;
    out += ",\"id\":" + JsonMenuId(block.command);
    out += ",\"name\":" + JsonName(block.command);
    out += ",\"title\":" + JsonString(block.lines.empty() ? std::string() : block.lines.front());
    out += ",\"lines\":[";
    for (size_t i = 0; i < block.lines.size(); ++i)
        out += (i ? "," : "") + JsonString(block.lines[i]);
    out += "],\"values\":[";
    for (size_t i = 0; i < block.values.size(); ++i)
        out += (i ? "," : "") + JsonNumber(block.values[i]);
    out += "],\"readings\":[";
    for (const Reading& r : readings) {
        out += r.line ? "," : "";
        out += "{\"line\":" + std::to_string(r.line + 1) + ",\"label\":" + JsonString(r.what.label);
        out += ",\"value\":" + JsonNumber(r.value) + ",\"unit\":" + JsonString(r.what.unit);
        out += ",\"clamped\":" + std::string(r.clamped ? "true" : "false");
        if (std::isfinite(r.spread)) out += ",\"spread\":" + JsonNumber(r.spread);
        out += "}";
    }
    return out + "]}";
}

std::string PreciseJson(const PreciseRow& row) {
    const PreciseFigure& f = row.figure;
    const int line = row.command->LineIndex(f.beside);
    std::string lineNumber = "null", label = "null", designedUnit = "null";
    if (line >= 0) {
        lineNumber = std::to_string(line + 1);
        label = JsonString(ValueLineLabel(*row.command, static_cast<size_t>(line)));
        designedUnit = JsonString(f.beside->unit);
    }
    return "{\"type\":\"precise\"" + JsonRoundAndCpu(row.round, row.cpu) + JsonCoreTypeOfRun(row.cpu) +
           ",\"id\":" + JsonMenuId(row.command) + ",\"name\":" + JsonString(row.command->name) +
           ",\"quantity\":" + JsonString(f.Quantity()) + ",\"form\":" + JsonString(f.what.form) +
           ",\"kind\":" + JsonString(FigureKindWord(f.what.kind)) +
           ",\"chains\":" + (f.what.chains ? std::to_string(f.what.chains) : std::string("null")) +
           ",\"k\":" + std::to_string(row.repeats) +
           ",\"line\":" + lineNumber + ",\"label\":" + label +
           ",\"designed\":" + JsonNumber(row.designed) + ",\"designed_unit\":" + designedUnit +
           ",\"precise\":" + JsonNumber(f.value) + ",\"unit\":" + JsonString(f.unit) +
           ",\"core_clocks\":" + JsonNumber(f.coreClocks) +
           ",\"spread_percent\":" + JsonNumber(f.spreadPercent) +
           ",\"clean\":" + (RanClean(f.runs, f.cleanRuns) ? "true" : "false") +
           ",\"designed_off\":" + (line < 0 ? "null" : row.designedOff ? "true" : "false") + "}";
}

std::string ClockAnswerJson(double counterMHz, const std::vector<CoreClockAnswer>& answers) {
    auto number = [](double v) { return std::isfinite(v) && v > 0 ? JsonNumber(v) : std::string("null"); };
    std::string out = "{\"type\":\"clock_answer\"" + JsonRoundAndCpu(0, -1) + ",\"unit\":\"MHz\"";
    out += ",\"counter_rate\":" + number(counterMHz) + ",\"cpus\":[";
    for (size_t i = 0; i < answers.size(); ++i) {
        const CoreClockAnswer& a = answers[i];
        const char* source = SourceWord(a.source);
        out += i ? "," : "";
        out += "{\"cpu\":" + (a.cpu >= 0 ? std::to_string(a.cpu) : std::string("null")) + JsonCoreTypeOfRun(a.cpu);
        out += ",\"source\":" + (source ? JsonString(source) : std::string("null"));
        out += ",\"core_clock\":" + number(a.mhz);
        out += ",\"spread\":" + (std::isfinite(a.spread) ? JsonNumber(a.spread) : std::string("null"));
        out += ",\"readings\":" + std::to_string(a.readings);
        out += ",\"lowest\":" + number(a.lowest) + ",\"highest\":" + number(a.highest) + "}";
    }
    return out + "]}";
}

std::string SummaryJson(const Summary& summary) {
    // The summary stands for every round and CPU; each row for one CPU.
    std::string out = "{\"type\":\"summary\"" + JsonRoundAndCpu(0, -1) + ",\"summary\":[";
    for (size_t i = 0; i < summary.Rows().size(); ++i) {
        const Summary::Row& row = summary.Rows()[i];
        LineLabel what = DescribeValueLine(row.command, row.line);
        Statistics s = Describe(row.readings);
        auto number = [&](double v) { return s.finite > 0 ? JsonNumber(v) : std::string("null"); };
        out += i ? "," : "";
        out += "{\"type\":\"summary_row\"" + JsonRoundAndCpu(0, row.cpu);
        out += ",\"id\":" + JsonMenuId(row.command);
        out += ",\"name\":" + JsonName(row.command);
        out += ",\"line\":" + std::to_string(row.line + 1);
        out += ",\"label\":" + JsonString(what.label);
        out += ",\"count\":" + std::to_string(s.count);
        out += ",\"minimum\":" + number(s.minimum);
        out += ",\"median\":" + number(s.median);
        out += ",\"maximum\":" + number(s.maximum);
        out += ",\"mad\":" + number(s.mad);
        out += ",\"clamped\":" + std::to_string(ClampedCount(row.readings, what.clampedReading));
        out += ",\"unit\":" + JsonString(what.unit) + "}";
    }
    return out + "]}";
}

std::string RunJson(const std::vector<const Command*>& commands, unsigned repeat, const std::vector<int>& cpus,
                    unsigned precise, bool summary) {
    std::string out = "{\"commands\":[";
    for (size_t i = 0; i < commands.size(); ++i) out += (i ? "," : "") + JsonName(commands[i]);
    out += "],\"repeat\":" + std::to_string(repeat) + ",\"cpus\":[";
    for (size_t i = 0; i < cpus.size(); ++i) out += (i ? "," : "") + std::to_string(cpus[i]);
    out += "],\"precise\":" + (precise ? std::to_string(precise) : std::string("null"));
    return out + ",\"summary\":" + (summary ? "true" : "false") + "}";
}

std::string RecordType(const std::string& line) {
    // Every record starts with its type, whose value is a plain word.
    const std::string start = "{\"type\":\"";
    if (line.rfind(start, 0) != 0) return "";
    size_t end = line.find('"', start.size());
    return end == std::string::npos ? "" : line.substr(start.size(), end - start.size());
}

bool ReadBlockJson(const std::string& line, Block& block) {
    // Read with the one strict reader the records are read back with: a
    // record is only what BlockJson writes, {"type":"block",..,"name":
    // "..."|null,...,"values":[..],"readings":[..]}, and a line that is no
    // JSON is no block.
    JsonValue record;
    std::string error;
    if (!ParseJson(line, record, error) || record.kind != JsonValue::Kind::Object) return false;
    const JsonValue* type = record.Member("type");
    const JsonValue* name = record.Member("name");
    const JsonValue* values = record.Member("values");
    const JsonValue* readings = record.Member("readings");
    if (!type || !type->IsString() || type->string != "block" || !name || !values ||
        values->kind != JsonValue::Kind::Array || !readings || readings->kind != JsonValue::Kind::Array)
        return false;
    if (name->IsNull()) {
        block.command = nullptr;
    } else {
        if (!name->IsString()) return false;
        block.command = CommandNamed(name->string.c_str());
        if (!block.command) return false;
    }
    block.values.clear();
    for (const JsonValue& value : values->array) {
        if (value.IsNull()) block.values.push_back(NAN);
        else if (value.IsNumber()) block.values.push_back(value.number);
        else return false;
    }
    return true;
}

namespace {

// The record that closes a run: whether it ran to its end or a signal cut
// it short, which the records before it cannot say.
std::string EndJson(const RunFacts& facts) {
    return "{\"type\":\"end\"" + JsonRoundAndCpu(0, -1) +
           ",\"complete\":" + (facts.complete ? "true" : "false") +
           ",\"ended_at\":" + JsonNumber(facts.endedAt) + ",\"seconds\":" + JsonNumber(facts.seconds) + "}";
}

class Json : public Reporter {
public:
    // A run that measures nothing writes no records at all.
    std::string Opening(const MachineInfo& info, const std::string& run, bool, bool measures) override {
        opened_ = measures;
        return measures ? InfoJson(info, run) + "\n" : "";
    }
    std::string BlockTaken(const Block& block) override { return BlockJson(block) + "\n"; }
    std::string End(const RunEnd& end) override {
        std::string out;
        if (end.facts.precise)
            for (const PreciseRow& row : end.careful) out += PreciseJson(row) + "\n";
        if (AnyClockAnswer(end.counterMHz, end.coreClocks))
            out += ClockAnswerJson(end.counterMHz, end.coreClocks) + "\n";
        if (end.summary) out += SummaryJson(*end.summary) + "\n";
        return opened_ ? out + EndJson(end.facts) + "\n" : out;
    }

private:
    bool opened_ = false;
};

}  // namespace

std::unique_ptr<Reporter> JsonReporter() { return std::make_unique<Json>(); }

}  // namespace console
