/*
 * Turns the text of a file of JSON records, one a line, into figures with their readings pooled.
 * ReadRecordedRuns splits the text and hands each line that isn't blank to RecordReader, which
 * picks a handler by the record's type; the handlers build Figures and pass them to Add, which
 * joins readings of the same figure. A context record has to come before the others, since it sets
 * how many blocks its run must hold; that count is checked at the next context, at an end record
 * and at the end of the text. The first failure stops the reading and leaves `runs` partly filled,
 * so its contents count only after a true result.
 */
#include "records.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "options/arguments.h"
#include "output/json_text.h"
#include "i18n/language.h"

namespace console {

// NaN stands for a missing value, a null and a value of another kind alike; Add then counts it
// under `missing` and keeps it out of the readings.
double NumberOrNaN(const JsonValue* value) {
    return value && value->IsNumber() ? value->number : std::nan("");
}

long long WholeNumber(const JsonValue* value, double most) {
    if (!value || !value->IsNumber()) return -1;
    const double number = value->number;
    // The range test is written as a negation so that NaN, for which both comparisons are false,
    // is refused too. With `most` at 1000, 12 gives 12, while 2.5, -3 and 1001 give -1. The cast
    // comes only after this test.
    if (!(number >= 0 && number <= most) || number != std::floor(number)) return -1;
    return static_cast<long long>(number);
}

// Label and unit are not compared: a figure keeps those of the record that first brought it in,
// whatever later ones say.
bool SameFigure(const Figure& a, const Figure& b, bool byCpu) {
    return a.source == b.source && a.name == b.name && a.line == b.line && a.quantity == b.quantity &&
           (!byCpu || a.cpu == b.cpu);
}

const char* SourceName(Figure::Source source) {
    switch (source) {
        case Figure::Source::Block: return "block";
        case Figure::Source::Careful: return "precise";
        case Figure::Source::CarefulClocks: return "precise_core_clocks";
    }
    return "block";
}

namespace {

// A member of the wrong kind is treated as absent, so callers test one pointer for both. With
// `nullable` a JSON null comes back as a value, which lets a caller accept "not measured" yet
// still refuse a record that lacks the member.
const JsonValue* Field(const JsonValue& record, const char* key, JsonValue::Kind kind, bool nullable = false) {
    const JsonValue* value = record.Member(key);
    if (!value) return nullptr;
    if (value->kind == kind || (nullable && value->IsNull())) return value;
    return nullptr;
}

class RecordReader {
public:
    // Both arguments are kept as references, so the name and the runs must outlive the reader.
    RecordReader(const std::string& name, RecordedRuns& runs) : name_(name), runs_(runs) {}

    bool Line(size_t number, const std::string& line, std::string& error) {
        line_ = number;
        JsonValue record;
        std::string why;
        if (!ParseJson(line, record, why)) return Fail(error, Format(Tr("not a JSON record: %s"), why.c_str()));
        const JsonValue* type = Field(record, "type", JsonValue::Kind::String);
        if (!type) return Fail(error, Tr("a record with no type: not a file of zentorik records"));
        const std::string& kind = type->string;
        if (kind == "context") return Context(record, error);
        // Context records have been handled above, so whatever gets here with no context yet,
        // known type or not, ends the reading. The handlers below can rely on a context being
        // there.
        if (runs_.contexts.empty())
            return Fail(error, Format(Tr("a '%s' record before any context record: not the start of a run"),
                                      Shown(kind).c_str()));
        if (kind == "block") return Block(record, error);
        if (kind == "precise") return Careful(record, error);
        if (kind == "instruction") return Instruction(record, error);
        if (kind == "summary") return true;  // the blocks' own readings, reduced: read from the blocks
        // The run's answer for its clocks is a core-clock block's reading or
        // the careful clock figures', each compared where it stands.
        if (kind == "clock_answer") return true;
        if (kind == "end") return EndOfRun(record, error);
        return Fail(error, Format(Tr("a record of unknown type '%s'"), Shown(kind).c_str()));
    }

    bool End(std::string& error) {
        // With no context at all Complete passes, so an empty file goes on to the message that it
        // holds no records.
        if (!Complete(error)) return false;
        if (runs_.contexts.empty()) return FailWhole(error, Tr("holds no records"));
        if (runs_.figures.empty()) return FailWhole(error, Tr("holds no measurements"));
        return true;
    }

private:
    static std::string Shown(const std::string& word) { return ShownWord(word); }

    bool Fail(std::string& error, const std::string& what) {
        error = Format("%s:%zu: %s", name_.c_str(), line_, what.c_str());
        return false;
    }
    bool FailWhole(std::string& error, const std::string& what) {
        error = name_ + ": " + what;
        return false;
    }

    // The blocks a run's context promises: each command bound to a
    // measurement, once a round, on each CPU. A run a signal ended wrote
    // fewer.
    bool Complete(std::string& error) {
        // An expected count of 0 means the context gave nothing to count by, and the check is
        // skipped. More blocks than expected pass as well; only too few fail.
        if (runs_.contexts.empty() || expected_ == 0 || blocks_ >= expected_) return true;
        return FailWhole(error, Format(Tr("the run was interrupted: %zu of its %zu blocks were written; "
                                          "compare complete runs"),
                                       blocks_, expected_));
    }

    bool Context(const JsonValue& record, std::string& error) {
        // This judges the run before this one, so it must come ahead of the reset of the counters
        // below; otherwise a cut-off run followed by another would go unnoticed.
        if (!Complete(error)) return false;
        const JsonValue* schema = Field(record, "schema", JsonValue::Kind::Number);
        if (!schema) return Fail(error, Tr("a context record without its schema"));
        if (schema->number != kRecordSchema)
            return Fail(error, Format(Tr("records of schema %g, which this version does not read (it reads "
                                         "schema %d)"),
                                      schema->number, kRecordSchema));
        expected_ = blocks_ = 0;
        // A context without a run object is accepted and leaves the expected count at 0. One that
        // has the object must have all three of its parts.
        if (const JsonValue* run = Field(record, "run", JsonValue::Kind::Object)) {
            const JsonValue* commands = Field(*run, "commands", JsonValue::Kind::Array);
            const long long repeat = WholeNumber(run->Member("repeat"), 1e6);
            const JsonValue* cpus = Field(*run, "cpus", JsonValue::Kind::Array);
            if (!commands || repeat < 1 || !cpus) return Fail(error, Tr("a context record whose run is incomplete"));
            size_t bound = 0;
            for (const JsonValue& command : commands->array)
                if (!command.IsNull()) ++bound;
            // Two bound commands, 5 rounds and 2 CPUs promise 20 block records; a null among the
            // commands adds nothing.
            expected_ = bound * static_cast<size_t>(repeat) * cpus->array.size();
            // Set for the whole file and not cleared by later contexts: one run over several CPUs
            // is enough.
            if (cpus->array.size() > 1) runs_.severalCpus = true;
        }
        runs_.contexts.push_back(record);
        return true;
    }

    // The record that closes a run, where the version that wrote it writes
    // one: a run a signal ended says so there, even where every block it
    // announced was written and only careful figures are missing.
    bool EndOfRun(const JsonValue& record, std::string& error) {
        const JsonValue* complete = Field(record, "complete", JsonValue::Kind::Boolean);
        if (!complete) return Fail(error, Tr("an end record that does not say whether the run completed"));
        // The block count is checked before the record's own answer, so a run short of blocks is
        // reported with its numbers and not with the general message below.
        if (!Complete(error)) return false;
        if (!complete->boolean)
            return FailWhole(error, Tr("the run was interrupted: its end record says not everything asked for "
                                       "was measured; compare complete runs"));
        return true;
    }

    // A record with no usable CPU gives -1, the same as Figure's default, so such readings pool
    // together. The upper limit keeps the result within an int.
    static int CpuOf(const JsonValue& record) {
        return static_cast<int>(WholeNumber(record.Member("cpu"), 1 << 20));
    }

    // Pools by CPU: the same figure on two CPUs makes two entries. New figures go at the end,
    // which keeps the order of first appearance.
    void Add(Figure figure, double value) {
        auto found = std::find_if(runs_.figures.begin(), runs_.figures.end(),
                                  [&figure](const Figure& known) { return SameFigure(known, figure, true); });
        if (found == runs_.figures.end()) {
            runs_.figures.push_back(std::move(figure));
            // push_back may move the vector's storage and invalidate iterators, so the position is
            // taken afresh.
            found = runs_.figures.end() - 1;
        }
        if (std::isfinite(value)) found->readings.push_back(value);
        else ++found->missing;
    }

    bool Block(const JsonValue& record, std::string& error) {
        const JsonValue* name = Field(record, "name", JsonValue::Kind::String);
        const JsonValue* readings = Field(record, "readings", JsonValue::Kind::Array);
        if (!name || !readings) return Fail(error, Tr("a block record without its name or readings"));
        // Counted once a record, however many readings it holds, since the context's promise is in
        // blocks.
        ++blocks_;
        for (const JsonValue& reading : readings->array) {
            const long long line = WholeNumber(reading.Member("line"), 1000);
            const JsonValue* label = Field(reading, "label", JsonValue::Kind::String);
            const JsonValue* unit = Field(reading, "unit", JsonValue::Kind::String);
            // A null value is let through and ends up as a missing reading; a reading without the
            // member fails the file.
            const JsonValue* value = Field(reading, "value", JsonValue::Kind::Number, true);
            if (line < 1 || !label || !unit || !value)
                return Fail(error, Tr("a block's reading without its line, label, unit or value"));
            Figure figure;
            figure.name = name->string;
            figure.line = static_cast<size_t>(line);
            figure.cpu = CpuOf(record);
            figure.label = label->string;
            figure.unit = unit->string;
            Add(std::move(figure), NumberOrNaN(value));
        }
        return true;
    }

    bool Careful(const JsonValue& record, std::string& error) {
        const JsonValue* name = Field(record, "name", JsonValue::Kind::String);
        const JsonValue* quantity = Field(record, "quantity", JsonValue::Kind::String);
        const JsonValue* line = Field(record, "line", JsonValue::Kind::Number, true);
        const JsonValue* unit = Field(record, "unit", JsonValue::Kind::String);
        const JsonValue* figureValue = Field(record, "precise", JsonValue::Kind::Number, true);
        const JsonValue* clocks = Field(record, "core_clocks", JsonValue::Kind::Number, true);
        if (!name || !quantity || !line || !unit || !figureValue || !clocks)
            return Fail(error, Tr("a careful figure's record without its name, quantity, line, unit or figure"));
        Figure figure;
        figure.source = Figure::Source::Careful;
        figure.name = name->string;
        // A null line makes WholeNumber return -1, which is raised to 0, the mark of a figure with
        // no line. Without the raise, the cast to size_t would turn -1 into a huge number.
        figure.line = static_cast<size_t>(std::max(0LL, WholeNumber(line, 1000)));
        figure.quantity = quantity->string;
        figure.cpu = CpuOf(record);
        figure.label = name->string + ": " + quantity->string;
        figure.unit = unit->string;
        // The same figure in the core's clocks: what the processor takes,
        // whatever its clock ran at; the figure itself is what a user waits.
        // Only times and rates have one: a figure per clock already is one,
        // and a clock's rate in MHz is what the clocks are counted by.
        if (unit->string != kUnitPerClock && unit->string != kUnitMHz) {
            // The copy has to be made before `figure` is moved into Add.
            Figure inClocks = figure;
            inClocks.source = Figure::Source::CarefulClocks;
            inClocks.unit = "core clocks";
            Add(std::move(figure), NumberOrNaN(figureValue));
            Add(std::move(inClocks), NumberOrNaN(clocks));
        } else {
            Add(std::move(figure), NumberOrNaN(figureValue));
        }
        return true;
    }

    // A named instruction's figures (zentorik time): its latency and its
    // throughput, each in ns and in core clocks, as a careful figure's are.
    bool Instruction(const JsonValue& record, std::string& error) {
        const JsonValue* text = Field(record, "instruction", JsonValue::Kind::String);
        if (!text) return Fail(error, Tr("an instruction's record without its instruction"));
        for (const char* which : {"latency", "throughput"}) {
            const JsonValue* figures = Field(record, which, JsonValue::Kind::Object, true);
            if (!figures) return Fail(error, Tr("an instruction's record without its latency or throughput"));
            if (figures->IsNull()) continue;  // no chain: not measured
            Figure figure;
            figure.source = Figure::Source::Careful;
            figure.name = "time";
            figure.quantity = text->string + " " + which;
            figure.cpu = CpuOf(record);
            figure.label = figure.quantity;
            figure.unit = kUnitNs;
            Figure inClocks = figure;
            inClocks.source = Figure::Source::CarefulClocks;
            inClocks.unit = "core clocks";
            // A missing number under "ns" or "clocks" is no error here; it becomes NaN and counts
            // as a missing reading.
            Add(std::move(figure), NumberOrNaN(figures->Member("ns")));
            Add(std::move(inClocks), NumberOrNaN(figures->Member("clocks")));
        }
        return true;
    }

    const std::string& name_;
    RecordedRuns& runs_;
    size_t line_ = 0;
    // Blocks promised by the latest context and blocks seen since; both start again at each
    // context that is accepted.
    size_t expected_ = 0, blocks_ = 0;
};

}  // namespace

bool ReadRecordedRuns(const std::string& name, const std::string& text, RecordedRuns& runs, std::string& error) {
    runs = RecordedRuns();
    runs.name = name;
    // The reader is given the copy in `runs`, so the reset above must come first and `runs.name`
    // must stay unchanged while it reads.
    RecordReader reader(runs.name, runs);
    size_t start = 0, number = 0;
    // A byte order mark, which Windows editors put before UTF-8, is no part
    // of the first record.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a newline is still read. `start` then becomes one past the text's
        // size, which ends the loop.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Blank lines are counted before they are skipped, so the number in an error matches what
        // an editor shows.
        ++number;
        // Drops the carriage return of a Windows line ending; a line holding nothing else is then
        // skipped as blank.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        if (!reader.Line(number, line, error)) return false;
    }
    return reader.End(error);
}

}  // namespace console
