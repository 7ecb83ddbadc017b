/*
 * Compares two files of recorded runs and decides figure by figure whether the second differs from
 * the first. RunCompare drives it: the words are parsed, each file is read whole and passed line
 * by line through a RecordReader into RecordedRuns, CompareRuns pairs the figures and judges them,
 * and one of four renderers writes the Comparison. A figure's readings gather across rounds and
 * runs before anything is judged. The renderers rely on what reading guarantees: a side has at
 * least one context and one figure. Failures travel up as a text and end in exit status 2.
 */
#include "compare.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "../core/stats.h"
#include "../platform/console.h"
#include "options/arguments.h"
#include "export.h"
#include "json.h"
#include "language.h"
#include "significance.h"

namespace console {

namespace {

// --- The command line ---------------------------------------------------

// A number for --alpha or --threshold: plain decimal digits with at most one
// point (no sign, exponent or space), read in the C locale's way whatever
// the user's is.
bool ParseDecimal(const std::string& word, double& value) {
    // The checks leave strtod nothing to refuse: ".5" and "5." pass, while ".", "1.2.3", "-1" and
    // "1e3" do not. On false the value is left as it was, so a default set before the call
    // survives.
    if (word.empty() || word.size() > 32) return false;
    size_t points = 0, digits = 0;
    for (char c : word) {
        if (c == '.') ++points;
        else if (c >= '0' && c <= '9') ++digits;
        else return false;
    }
    if (points > 1 || digits == 0) return false;
    value = std::strtod(word.c_str(), nullptr);
    return true;
}

// "--name=V" or "--name V"; false where the option is the last word.
bool ValueOf(const std::vector<std::string>& words, size_t& i, const std::string& name, std::string& value,
             bool& matched) {
    // Three outcomes come from two flags: not matched means another option, matched with false
    // means the value is missing, matched with true means a value was read. The index moves only
    // when the value is a word of its own, so a caller can try one name after another on the same
    // word. An empty value, as in "--alpha=", counts as read and is left to the caller to judge.
    const std::string& word = words[i];
    matched = word == name || word.compare(0, name.size() + 1, name + "=") == 0;
    if (!matched) return false;
    if (word != name) {
        value = word.substr(name.size() + 1);
        return true;
    }
    if (i + 1 == words.size()) return false;
    value = words[++i];
    return true;
}

// Pairs the word --format takes with its enumerator. The parser compares the words exactly, so
// "JSON" in capitals is unknown.
struct CompareFormatName {
    const char* name;
    CompareFormat format;
};
const CompareFormatName kCompareFormats[] = {{"text", CompareFormat::Text},
                                      {"json", CompareFormat::Json},
                                      {"csv", CompareFormat::Csv},
                                      {"markdown", CompareFormat::Markdown}};

// --- Reading the records --------------------------------------------------

const JsonValue* Field(const JsonValue& record, const char* key, JsonValue::Kind kind, bool nullable = false) {
    // A missing member and one of the wrong kind both give null, so callers need a single test for
    // each field. With nullable a JSON null is returned as a value, which keeps "written but not
    // finite" apart from "not there".
    const JsonValue* value = record.Member(key);
    if (!value) return nullptr;
    if (value->kind == kind || (nullable && value->IsNull())) return value;
    return nullptr;
}

double NumberOrNaN(const JsonValue* value) {
    return value && value->IsNumber() ? value->number : std::nan("");
}

// A whole number from 0 to `most` as a count or an index, or -1: a file's
// numbers are anyone's, and a double past the range of the type it is cast
// to has no defined value.
long long WholeNumber(const JsonValue* value, double most) {
    if (!value || !value->IsNumber()) return -1;
    const double number = value->number;
    // The range test is written as a negated conjunction so that NaN, for which both comparisons
    // are false, is refused as well. With a limit of 1000, 7 gives 7, while 2.5, -3 and 1e300 give
    // -1 before the cast is reached.
    if (!(number >= 0 && number <= most) || number != std::floor(number)) return -1;
    return static_cast<long long>(number);
}

// The identity of a figure, used for merging rounds, pooling CPUs and pairing the two sides. The
// label and unit take no part; where figures merge, those of the first one seen stay. A careful
// figure and its count in core clocks share name, line and quantity and are told apart by their
// source alone.
bool SameFigure(const Figure& a, const Figure& b, bool byCpu) {
    return a.source == b.source && a.name == b.name && a.line == b.line && a.quantity == b.quantity &&
           (!byCpu || a.cpu == b.cpu);
}

// Reads one file's records in order and adds them to the runs. The line number, the expected
// blocks and the counted blocks are its only state between calls; the last two belong to the run
// of the latest context record. Line must be called for the records in file order and End once
// after them, since only End checks the last run.
class RecordReader {
public:
    // Both arguments are kept as references and must outlive the reader.
    RecordReader(const std::string& name, RecordedRuns& runs) : name_(name), runs_(runs) {}

    // Takes one record and sends it on by its type. The number is the line's place in the file and
    // is kept for the messages Fail builds. After a false the runs may be partly filled and
    // reading should stop.
    bool Line(size_t number, const std::string& line, std::string& error) {
        line_ = number;
        JsonValue record;
        std::string why;
        if (!ParseJson(line, record, why)) return Fail(error, Format(Tr("not a JSON record: %s"), why.c_str()));
        const JsonValue* type = Field(record, "type", JsonValue::Kind::String);
        if (!type) return Fail(error, Tr("a record with no type: not a file of zentorik records"));
        const std::string& kind = type->string;
        if (kind == "context") return Context(record, error);
        // A context must come first because it resets the block count and says what machine and
        // program the later figures came from. A file cut at its start would otherwise be taken
        // for a whole run.
        if (runs_.contexts.empty())
            return Fail(error, Format(Tr("a '%s' record before any context record: not the start of a run"),
                                      Shown(kind).c_str()));
        if (kind == "block") return Block(record, error);
        if (kind == "precise") return Careful(record, error);
        if (kind == "summary") return true;  // the blocks' own readings, reduced: read from the blocks
        return Fail(error, Format(Tr("a record of unknown type '%s'"), Shown(kind).c_str()));
    }

    // The interruption check comes first, so a run stopped before its first block is reported as
    // interrupted and not as a file without measurements.
    bool End(std::string& error) {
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
        // An expected count of zero means the context promised nothing that can be counted, for
        // example because it has no run object, and is let through. More blocks than expected are
        // accepted too; only a shortfall is an error.
        if (runs_.contexts.empty() || expected_ == 0 || blocks_ >= expected_) return true;
        return FailWhole(error, Format(Tr("the run was interrupted: %zu of its %zu blocks were written; "
                                          "compare complete runs"),
                                       blocks_, expected_));
    }

    bool Context(const JsonValue& record, std::string& error) {
        // A new context closes the run before it, so that run is checked while its counts still
        // stand. Without this, an interrupted run in the middle of a joined file would go
        // unnoticed, as End sees the last run's counts only.
        if (!Complete(error)) return false;
        const JsonValue* schema = Field(record, "schema", JsonValue::Kind::Number);
        if (!schema) return Fail(error, Tr("a context record without its schema"));
        if (schema->number != kRecordSchema)
            return Fail(error, Format(Tr("records of schema %g, which this version does not read (it reads "
                                         "schema %d)"),
                                      schema->number, kRecordSchema));
        // The counts are cleared before the run object is looked at, so a context without one does
        // not inherit the former run's expectation.
        expected_ = blocks_ = 0;
        if (const JsonValue* run = Field(record, "run", JsonValue::Kind::Object)) {
            const JsonValue* commands = Field(*run, "commands", JsonValue::Kind::Array);
            const long long repeat = WholeNumber(run->Member("repeat"), 1e6);
            const JsonValue* cpus = Field(*run, "cpus", JsonValue::Kind::Array);
            if (!commands || repeat < 1 || !cpus) return Fail(error, Tr("a context record whose run is incomplete"));
            size_t bound = 0;
            for (const JsonValue& command : commands->array)
                if (!command.IsNull()) ++bound;
            // For example, commands [A, null, B] with repeat 10 on CPUs [0, 1] make 2 * 10 * 2 =
            // 40 blocks. A null command is one bound to nothing, which runs nothing and so writes
            // no block.
            expected_ = bound * static_cast<size_t>(repeat) * cpus->array.size();
            if (cpus->array.size() > 1) runs_.severalCpus = true;
        }
        runs_.contexts.push_back(record);
        return true;
    }

    // Gives -1 where the record names no CPU or names something that is not a whole number. The
    // limit of 2^20 keeps the result well inside an int.
    static int CpuOf(const JsonValue& record) {
        return static_cast<int>(WholeNumber(record.Member("cpu"), 1 << 20));
    }

    // Files a reading under its figure, creating the figure at its first reading, so the list
    // keeps the order of the file. The CPU is part of the match here: readings of different CPUs
    // stay apart until CompareRuns decides whether to pool them.
    void Add(Figure figure, double value) {
        auto found = std::find_if(runs_.figures.begin(), runs_.figures.end(),
                                  [&figure](const Figure& known) { return SameFigure(known, figure, true); });
        if (found == runs_.figures.end()) {
            runs_.figures.push_back(std::move(figure));
            // push_back may move the vector's storage and leave the old iterator dangling, so it
            // is taken anew from the end.
            found = runs_.figures.end() - 1;
        }
        // Only finite values enter the readings, which is what lets the medians and the rank test
        // work on them without checks of their own. The others are counted, so a figure that
        // produced nothing still shows up with an empty list.
        if (std::isfinite(value)) found->readings.push_back(value);
        else ++found->missing;
    }

    bool Block(const JsonValue& record, std::string& error) {
        const JsonValue* name = Field(record, "name", JsonValue::Kind::String);
        const JsonValue* readings = Field(record, "readings", JsonValue::Kind::Array);
        if (!name || !readings) return Fail(error, Tr("a block record without its name or readings"));
        // The block counts toward the run's promise even if its list of readings is empty. Careful
        // records are not counted, since the context's product of commands, rounds and CPUs covers
        // blocks alone.
        ++blocks_;
        for (const JsonValue& reading : readings->array) {
            const long long line = WholeNumber(reading.Member("line"), 1000);
            const JsonValue* label = Field(reading, "label", JsonValue::Kind::String);
            const JsonValue* unit = Field(reading, "unit", JsonValue::Kind::String);
            const JsonValue* value = Field(reading, "value", JsonValue::Kind::Number, true);
            // Lines are numbered from 1, so 0 is refused along with the -1 that WholeNumber gives
            // for anything unusable. A null value passes, becomes NaN and ends up in the figure's
            // missing count.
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

    // Reads a careful figure into one or two figures. Every field must be there, even the core
    // clocks of a unit that does not use them, but the line, the figure and the clocks may be
    // null.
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
        // A null line makes WholeNumber return -1, which is raised to 0. Zero then means "no line"
        // and is written as null in JSON and left blank in CSV.
        figure.line = static_cast<size_t>(std::max(0LL, WholeNumber(line, 1000)));
        figure.quantity = quantity->string;
        figure.cpu = CpuOf(record);
        figure.label = name->string + ": " + quantity->string;
        figure.unit = unit->string;
        // The same figure in the core's clocks: what the processor takes,
        // whatever its clock ran at; the figure itself is what a user waits.
        // Only times and rates have one: a figure per clock already is one,
        // and a clock's rate in MHz is what the clocks are counted by.
        if (unit->string != "per clock" && unit->string != "MHz") {
            // The copy has to be made before the first Add, which moves the original away.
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

    const std::string& name_;
    RecordedRuns& runs_;
    size_t line_ = 0;
    size_t expected_ = 0, blocks_ = 0;
};

// --- The contexts ---------------------------------------------------------

std::string Text(const JsonValue& context, const char* key) {
    // Gives a string as it is and a number in its JSON spelling. A missing member or one of
    // another kind gives an empty text, so the facts built on this can be compared without further
    // tests.
    const JsonValue* value = context.Member(key);
    if (!value) return "";
    if (value->IsString()) return value->string;
    if (value->IsNumber()) return JsonNumber(value->number);
    return "";
}

// One fact of a side's runs as the difference line shows it: the distinct
// values of its runs, in order, "/" between them.
template <typename Get>
std::string FactOf(const RecordedRuns& runs, Get get) {
    std::vector<std::string> seen;
    for (const JsonValue& context : runs.contexts) {
        // Three runs on hosts a, b and a give "a / b". A side whose runs all share one value shows
        // just that value.
        const std::string value = get(context);
        if (std::find(seen.begin(), seen.end(), value) == seen.end()) seen.push_back(value);
    }
    std::string out;
    for (size_t i = 0; i < seen.size(); ++i) out += (i ? " / " : "") + seen[i];
    return out;
}

// Names the processor by brand, vendor and signature in at least six hexadecimal digits; a
// signature of 8392464 is shown as 800F10. One that is missing or does not fit 32 bits is shown as
// 000000.
std::string Processor(const JsonValue& context) {
    char signature[24];
    std::snprintf(signature, sizeof signature, "%06llX",
                  static_cast<unsigned long long>(std::max(0LL, WholeNumber(context.Member("signature"), 4294967295.0))));
    return Text(context, "brand") + " (" + Text(context, "vendor") + ", " + signature + ")";
}

// Three decimals are also the precision of the comparison, because the facts are compared as text:
// 3593.2501 and 3593.2504 both become 3593.250 MHz and count as agreeing.
std::string CounterRate(const JsonValue& context) {
    const double mhz = NumberOrNaN(context.Member("kernel_calibration_mhz"));
    return std::isfinite(mhz) ? Format("%.3f MHz", mhz) : Tr("not known");
}

// Has three answers, since a record that does not say whether the raise was granted must not be
// read as a refusal.
std::string Raise(const JsonValue& context) {
    const JsonValue* raise = context.Member("priority_raise");
    const JsonValue* granted = raise ? raise->Member("granted") : nullptr;
    if (!granted || granted->kind != JsonValue::Kind::Boolean) return Tr("not known");
    return granted->boolean ? Tr("granted") : Tr("refused");
}

std::string Program(const JsonValue& context) {
    const std::string bits = Text(context, "bits");
    return Text(context, "version") + (bits.empty() ? "" : ", " + Format(Tr("%s-bit"), bits.c_str()));
}

std::string System(const JsonValue& context) {
    return Text(context, "os") + " " + Text(context, "kernel_release");
}

// An absent host gets a text of its own, so two files that both lack it agree on this fact, and
// one that has it differs visibly from one that does not.
std::string Host(const JsonValue& context) {
    const std::string host = Text(context, "host");
    return host.empty() ? Tr("not recorded") : host;
}

// The facts two contexts are held against: what can make two runs' figures
// differ without the processor's work changing.
struct Fact {
    // The untranslated name. It is stored in the Comparison as it stands and passed through Tr
    // only when a text or Markdown line is built, so the JSON output keeps the same key in either
    // language.
    const char* what;
    std::string (*get)(const JsonValue&);
};
const Fact kFacts[] = {{N_("processor"), Processor},       {N_("counter rate"), CounterRate},
                       {N_("priority raise"), Raise},      {N_("program"), Program},
                       {N_("system"), System},             {N_("host"), Host}};

// The set sorts the CPUs and drops repeats, so two sides that used the same CPUs in another order
// compare equal. A figure without a CPU adds -1.
std::vector<int> CpusOf(const RecordedRuns& runs) {
    std::set<int> cpus;
    for (const Figure& figure : runs.figures) cpus.insert(figure.cpu);
    return std::vector<int>(cpus.begin(), cpus.end());
}

std::string CpuList(const std::vector<int>& cpus) {
    std::string out;
    for (size_t i = 0; i < cpus.size(); ++i) out += (i ? "," : "") + std::to_string(cpus[i]);
    return out;
}

// The figures with the readings of every CPU together, each where it first
// appeared; its CPU is the first it was measured on.
std::vector<Figure> Pooled(const std::vector<Figure>& figures) {
    // Works on a copy and leaves the runs as they were read. A figure with 5 readings on CPU 2
    // from one run and 5 on CPU 6 from the next becomes one figure with 10 readings and CPU 2.
    std::vector<Figure> pooled;
    for (const Figure& figure : figures) {
        auto known = std::find_if(pooled.begin(), pooled.end(),
                                  [&](const Figure& p) { return SameFigure(p, figure, false); });
        if (known == pooled.end()) {
            pooled.push_back(figure);
            continue;
        }
        known->readings.insert(known->readings.end(), figure.readings.begin(), figure.readings.end());
        known->missing += figure.missing;
    }
    return pooled;
}

// --- Rendering ------------------------------------------------------------

// A reading with about five significant digits, in fixed notation (a table
// has no room for exponents), and another in the same decimals.
int Decimals(double value) {
    // Zero and non-finite values are taken out first, as their logarithm could not be converted to
    // an int. For 123.456 the magnitude is 2, which leaves 2 decimals; 54321 has magnitude 4 and
    // gets none; 0.00001234 would need 9 and is held at 6.
    if (!std::isfinite(value) || value == 0) return 2;
    const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    return std::min(6, std::max(0, 4 - magnitude));
}

std::string Reading(double value, int decimals) {
    return std::isfinite(value) ? Fixed(value, decimals) : "-";
}

// The MAD takes its decimals from the median so the two can be read against each other: a median
// of 123.456 and a MAD of 0.5 over 10 readings give "123.46 ± 0.50 (10)". Without readings the
// cell is "- ± - (0)".
std::string Side(double median, double mad, size_t count) {
    const int decimals = Decimals(median);
    return Reading(median, decimals) + " ± " + Reading(mad, decimals) + " (" + std::to_string(count) + ")";
}

// The sign is printed for rises as well as falls. The dash stands for a change that could not be
// worked out: a side without readings, or a median of 0 before.
std::string Change(double percent) {
    if (!std::isfinite(percent)) return "-";
    return Format("%+.1f %%", percent);
}

// A very small p such as 0.00003 would print as 0.0000 and look like an impossible certainty, so
// it is given as a bound.
std::string PValue(const ComparedFigure& f) {
    if (!f.tested) return "-";
    if (f.p < 0.0001) return "< 0.0001";
    return Format("%.4f", f.p);
}

std::string Unit(const std::string& unit) { return Tr(unit.c_str()); }

// A block's label is used as recorded, while a careful figure's is put together again from its
// name and the translated quantity. The label stored in the figure stays untranslated for JSON and
// CSV.
std::string LabelOf(const Figure& figure, bool labelCpus) {
    std::string label = figure.source == Figure::Source::Block
                            ? figure.label
                            : figure.name + ": " + Tr(figure.quantity.c_str());
    if (labelCpus && figure.cpu >= 0) label = Format(Tr("CPU %d"), figure.cpu) + ", " + label;
    return label;
}

// Empty sides must be looked for first: such a figure is neither tested nor changed and would
// otherwise be reported as a guess of no change.
std::string Verdict(const ComparedFigure& f) {
    if (f.before->readings.empty() || f.after->readings.empty()) return Tr("no readings");
    if (f.tested) return f.changed ? Tr("changed") : Tr("no change");
    return f.changed ? Tr("changed (a guess)") : Tr("no change (a guess)");
}

// Pads by columns on the screen and not by bytes, since a character such as "±" takes two bytes in
// UTF-8 but one column. A text wider than the column is returned whole; the comparison before the
// subtraction keeps the unsigned difference from wrapping round.
std::string Padded(const std::string& text, size_t width, bool right = false) {
    const size_t shown = TextWidth(text);
    const std::string gap(shown < width ? width - shown : 0, ' ');
    return right ? gap + text : text + gap;
}

std::string SideLine(const RecordedRuns& runs) {
    return Format(Tr("%s (runs: %zu)"), runs.name.c_str(), runs.contexts.size());
}

// Differences take the whole line when there are any, and what agrees is then left out. Otherwise
// the agreements are joined as a sentence: three facts give "A, B and C", two give "A and B".
std::string ContextLine(const Comparison& c) {
    if (c.differences.empty()) {
        std::string alike;
        for (size_t i = 0; i < c.agreements.size(); ++i)
            alike += std::string(i == 0 ? "" : i + 1 == c.agreements.size() ? std::string(" ") + Tr("and") + " " : ", ") +
                     Tr(c.agreements[i].c_str());
        return Format(Tr("The two sides' runs agree in %s."), alike.c_str());
    }
    std::string differ;
    for (size_t i = 0; i < c.differences.size(); ++i) {
        const Difference& d = c.differences[i];
        differ += std::string(i ? "; " : "") + Tr(d.what.c_str()) + ": " + d.before + " " + Tr("against") + " " +
                  d.after;
    }
    return Format(Tr("The two sides' runs differ in %s."), differ.c_str());
}

// The level, the threshold and the least count of readings are filled in from the values
// CompareRuns judges by, so the explanation follows the options given.
std::string MethodLine(const CompareArguments& args) {
    return Format(Tr("Each figure: the median ± MAD of its readings (their count). Changed: a two-sided "
                     "Mann-Whitney U test over at least %zu readings a side gives p below %g, and the "
                     "medians differ by %g %% or more. With fewer readings a change beyond the two MADs "
                     "is a guess."),
                  kTestedRounds, args.alpha, args.threshold);
}

// The side argument is a format with one %s, already translated by the caller.
std::string UnmatchedLine(const char* side, const std::vector<const Figure*>& figures, bool labelCpus) {
    std::string names;
    for (size_t i = 0; i < figures.size(); ++i)
        names += (i ? ", " : "") + LabelOf(*figures[i], labelCpus) + " (" + Unit(figures[i]->unit) + ")";
    return Format(side, names.c_str());
}

// The order of the cases matters: changed counts tested figures only, so a nonzero count implies
// that something was tested. Guesses are added as a sentence of their own and never turn the
// verdict into a change.
std::string VerdictLine(const Comparison& c) {
    std::string line;
    if (c.changed)
        line = Format(Tr("Verdict: changed: %zu of %zu figures tested changed beyond the noise."), c.changed,
                      c.tested);
    else if (c.tested)
        line = Format(Tr("Verdict: no change: none of %zu figures tested changed beyond the noise."), c.tested);
    else
        line = Format(Tr("Verdict: nothing tested: a test needs %zu readings a side or more (--repeat %zu)."),
                      kTestedRounds, kTestedRounds);
    if (c.guessed)
        line += " " + Format(Tr("By their MADs alone, %zu untested figures look changed."), c.guessed);
    return line;
}

// Prose in lines of at most `width` columns, broken at spaces; a word
// longer than a line stands on its own.
std::string Wrapped(const std::string& text, size_t width = 80) {
    std::string out, line;
    size_t start = 0;
    // The bound includes the end of the text, so even an empty text passes once and gives an empty
    // line.
    while (start <= text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        start = end + 1;
        // A line of 75 columns takes a word of 4, as 75 + 1 + 4 is exactly 80, but a word of 5
        // starts the next line. The test for an empty line is what lets an overlong word stand
        // alone without a blank line before it.
        if (!line.empty() && TextWidth(line) + 1 + TextWidth(word) > width) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return out + line + "\n";
}

// Puts a backslash before the characters that would start another cell, an emphasis or a code
// span, so "a|b" stays one cell. Going byte by byte is fine for UTF-8, whose multi-byte characters
// contain no ASCII bytes.
std::string MarkdownCell(const std::string& text) {
    std::string out;
    for (char ch : text) {
        if (ch == '|' || ch == '\\' || ch == '*' || ch == '_' || ch == '`') out += '\\';
        out += ch;
    }
    return out;
}

// Describes a side by its first run; later runs show up only in the count and in the list of
// differences. The side must have a context, which RecordReader's End has made sure of.
std::string SideJson(const RecordedRuns& runs) {
    const JsonValue& first = runs.contexts.front();
    return "{\"file\":" + JsonString(runs.name) + ",\"runs\":" + std::to_string(runs.contexts.size()) +
           ",\"version\":" + JsonString(Text(first, "version")) +
           ",\"brand\":" + JsonString(Text(first, "brand")) + ",\"host\":" + JsonString(Text(first, "host")) + "}";
}

// These words are part of the JSON and CSV output and are not translated. The final return answers
// for a value outside the enumerators.
const char* SourceName(Figure::Source source) {
    switch (source) {
        case Figure::Source::Block: return "block";
        case Figure::Source::Careful: return "precise";
        case Figure::Source::CarefulClocks: return "precise_core_clocks";
    }
    return "block";
}

// Writes the -1 that stands for "no CPU" as null.
std::string CpuJson(int cpu) { return cpu >= 0 ? std::to_string(cpu) : "null"; }

// Passes the result of a write through and reports a failure on standard error, which lets
// RunCompare turn it into status 2.
bool Finished(bool written) {
    if (written) return true;
    WriteErr(Format(Tr("zentorik: cannot write the comparison: %s\n"), std::strerror(errno)));
    return false;
}

// Appends the file's bytes to the text, which the caller passes in empty. Binary mode keeps the
// bytes as they are on every platform; carriage returns are dealt with when the lines are split.
bool ReadFile(const std::string& path, std::string& text, std::string& error) {
    // A file of records is a few hundred kilobytes a thousand rounds; past
    // this it is no file of records, and is not read into memory whole.
    constexpr long kLargest = 256L << 20;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = Format(Tr("zentorik: cannot read '%s': %s"), ShownWord(path).c_str(), std::strerror(errno));
        return false;
    }
    char buffer[65536];
    size_t got;
    // fread returns 0 at the end of the file and on an error alike, so the loop ends the same way
    // for both and ferror tells them apart afterwards.
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, got);
        // Checked after each chunk, so at most one buffer beyond the limit is held. A file of
        // exactly 268435456 bytes is still accepted.
        if (static_cast<long>(text.size()) > kLargest) {
            std::fclose(file);
            error = Format(Tr("zentorik: '%s' is larger than 256 MiB: not a file of records"),
                           ShownWord(path).c_str());
            return false;
        }
    }
    // A directory opens, and fails at the first read (EISDIR).
    const int readError = std::ferror(file) ? (errno ? errno : EIO) : 0;
    // The error number has been saved by now, because fclose may change errno.
    std::fclose(file);
    if (readError) {
        error = Format(Tr("zentorik: cannot read '%s': %s"), ShownWord(path).c_str(), std::strerror(readError));
        return false;
    }
    return true;
}

}  // namespace

size_t CompareStart(const std::vector<std::string>& words) {
    // --lang may come first, as it may anywhere: it is read before the rest.
    size_t i = 0;
    // A separate --lang takes its value with it, so for "--lang en compare a b" the result is 2,
    // while in "--lang compare" the word is the language and no command is found. The step of 2
    // can pass the end, which the test below allows for.
    while (i < words.size() && (words[i] == "--lang" || words[i].compare(0, 7, "--lang=") == 0))
        i += words[i] == "--lang" ? 2 : 1;
    return i < words.size() && words[i] == "compare" ? i : words.size();
}

// Walks the words once, trying each valued option in turn. The first mistake returns at once and
// so outranks --help, wherever that stands; --help in turn outranks a wrong number of files. An
// option given twice takes its last value.
CompareArguments ParseCompareArguments(const std::vector<std::string>& words) {
    CompareArguments args;
    auto fail = [&args](std::string message) {
        args.action = CompareArguments::Action::Error;
        args.error = std::move(message);
        return args;
    };
    std::vector<std::string> files;
    bool optionsEnded = false, help = false;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // A lone "-" is shorter than two characters and counts as a file name, as does everything
        // after "--".
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            files.push_back(word);
            continue;
        }
        std::string value;
        bool matched = false;
        // This call may move the index on to the value, but the word reference still names the
        // option itself, which the comparisons further down rely on.
        const bool valued = ValueOf(words, i, "--alpha", value, matched);
        if (matched) {
            if (!valued || !ParseDecimal(value, args.alpha) || !(args.alpha > 0 && args.alpha < 1))
                return fail(Format(Tr("zentorik: compare: option '--alpha' needs a level between 0 and 1, "
                                      "such as 0.05, not '%s'"),
                                   ShownWord(valued ? value : "").c_str()));
            continue;
        }
        // ParseDecimal admits no sign, so a negative threshold is refused there and only the upper
        // bound is left to test. Zero is allowed and makes any difference of the medians large
        // enough.
        const bool thresholdValued = ValueOf(words, i, "--threshold", value, matched);
        if (matched) {
            if (!thresholdValued || !ParseDecimal(value, args.threshold) || !(args.threshold < 1000))
                return fail(Format(Tr("zentorik: compare: option '--threshold' needs a percentage from 0 "
                                      "to 1000, such as 1, not '%s'"),
                                   ShownWord(thresholdValued ? value : "").c_str()));
            continue;
        }
        // Both spellings meet in one lookup: --json supplies the value itself, and a --format
        // without a value becomes an empty name, which matches no format and gives the usual
        // message.
        const bool formatValued = ValueOf(words, i, "--format", value, matched);
        if (matched || word == "--json") {
            if (word == "--json") value = "json";
            else if (!formatValued) value = "";
            bool known = false;
            for (const CompareFormatName& format : kCompareFormats)
                if (value == format.name) args.format = format.format, known = true;
            if (!known)
                return fail(Format(Tr("zentorik: compare: unknown format '%s'; a comparison is written as "
                                      "text, json, csv or markdown"),
                                   ShownWord(value).c_str()));
            continue;
        }
        // The language is only checked here and the parsed value is dropped; what matters is that
        // a bad one is an error and that its value is not taken for a file.
        const bool langValued = ValueOf(words, i, "--lang", value, matched);
        if (matched) {
            Language language;
            if (!langValued || !ParseLanguage(value, language))
                return fail(Format(Tr("zentorik: language '%s' is not one of ru and en"),
                                   ShownWord(langValued ? value : "").c_str()));
            continue;
        }
        if (word == "--help" || word == "-h") help = true;
        else if (word == "--") optionsEnded = true;
        else
            return fail(Format(Tr("zentorik: compare: unknown option '%s'; options are --alpha A, "
                                  "--threshold PCT, --format F, --json, --lang LANG, --help and --"),
                               ShownWord(word).c_str()));
    }
    if (help) {
        args.action = CompareArguments::Action::Help;
        return args;
    }
    if (files.size() != 2)
        return fail(Format(Tr("zentorik: compare needs two files, BEFORE and AFTER; %zu given"), files.size()));
    args.before = files[0];
    args.after = files[1];
    return args;
}

// The text is a format, filled with the least count of readings the test needs. A percent sign
// meant for the reader must therefore be written twice, as in the --threshold entry.
std::string CompareUsageText() {
    return WithProgramName(Format(Tr("Usage: zentorik compare [OPTIONS] BEFORE AFTER\n"
                     "Compares two files of records written by zentorik --json: every figure the\n"
                     "two have in common (a block's value line or a careful figure, on a CPU),\n"
                     "its median and median absolute deviation (MAD) before and after, and the\n"
                     "change. With %zu readings a side or more a two-sided Mann-Whitney U test\n"
                     "says whether the change stands out of the readings' own noise; with fewer,\n"
                     "a change beyond the two MADs is marked as a guess. A careful figure is\n"
                     "compared in its unit and again in core clocks. A file may hold several\n"
                     "runs one after another (cat), their rounds pooled.\n"
                     "\n"
                     "Options:\n"
                     "  --alpha A, --alpha=A\n"
                     "                 the test's level: p below A is a change (default 0.05)\n"
                     "  --threshold PCT, --threshold=PCT\n"
                     "                 and the medians must differ by PCT %% or more (default 1;\n"
                     "                 0 counts any change the test finds)\n"
                     "  --format F, --format=F\n"
                     "                 text, json (JSON Lines: a comparison record, one\n"
                     "                 comparison_row per figure, a comparison_verdict; see\n"
                     "                 zentorik-json(5)), csv or markdown\n"
                     "  --json         the same as --format json\n"
                     "  --lang LANG, --lang=LANG\n"
                     "                 write in LANG, ru or en\n"
                     "  -h, --help     show this text and exit\n"
                     "\n"
                     "Exit status:\n"
                     "  0    no figure the test judged changed beyond the noise\n"
                     "  1    at least one did\n"
                     "  2    the command line was wrong, or a file could not be read or compared\n"
                     "       (not JSON Lines, an unknown record, an interrupted run, nothing in\n"
                     "       common), or the comparison could not be written\n"
                     "\n"
                     "Example:\n"
                     "  zentorik --repeat 10 --json > before.jsonl\n"
                     "  (the change)\n"
                     "  zentorik --repeat 10 --json > after.jsonl\n"
                     "  zentorik compare before.jsonl after.jsonl\n"),
                  kTestedRounds));
}

// Replaces whatever the runs held before. The name is set before the reader is made, because the
// reader keeps a reference to it for its messages. On false the runs are incomplete and the error
// says why.
bool ReadRecordedRuns(const std::string& name, const std::string& text, RecordedRuns& runs, std::string& error) {
    runs = RecordedRuns();
    runs.name = name;
    RecordReader reader(runs.name, runs);
    size_t start = 0, number = 0;
    // A byte order mark, which Windows editors put before UTF-8, is no part
    // of the first record.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Blank lines are counted although they are skipped, so the number in a message is the one
        // an editor shows.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        if (!reader.Line(number, line, error)) return false;
    }
    return reader.End(error);
}

// Fills the Comparison in three steps: the facts of the runs, the pairs of figures with their
// judgement, and the figures only one side has. The pairs and the two unmatched lists hold
// pointers into the pooled vectors of the same Comparison. Those vectors must not change
// afterwards, and a copy of the Comparison would still point into the one it was copied from.
bool CompareRuns(const RecordedRuns& before, const RecordedRuns& after, const CompareArguments& args,
                 Comparison& c, std::string& error) {
    c = Comparison();
    for (const Fact& fact : kFacts) {
        const std::string b = FactOf(before, fact.get), a = FactOf(after, fact.get);
        if (b == a) c.agreements.push_back(fact.what);
        else c.differences.push_back({fact.what, b, a});
    }
    // A run without --cpu stays on the CPU it started on, which is seldom
    // the same twice: where every run measured one CPU, a side's figures are
    // pooled over the CPUs its runs had, and paired whatever their numbers.
    // Runs over several CPUs (--cpu 0-3) are compared CPU by CPU.
    const std::vector<int> cpusBefore = CpusOf(before), cpusAfter = CpusOf(after);
    c.labelCpus = before.severalCpus || after.severalCpus;
    if (!c.labelCpus && cpusBefore != cpusAfter)
        c.differences.push_back({N_("CPU"), CpuList(cpusBefore), CpuList(cpusAfter)});
    // Either way the figures are copied into the Comparison, and both vectors are filled before
    // the first pointer into them is taken.
    c.pooledBefore = c.labelCpus ? before.figures : Pooled(before.figures);
    c.pooledAfter = c.labelCpus ? after.figures : Pooled(after.figures);
    const bool byCpu = c.labelCpus;
    // Add and Pooled leave each figure once per side under the identity used here, so the first
    // match is the only one. The results follow the order of the side before.
    for (const Figure& b : c.pooledBefore) {
        auto match = std::find_if(c.pooledAfter.begin(), c.pooledAfter.end(),
                                  [&](const Figure& a) { return SameFigure(b, a, byCpu); });
        if (match == c.pooledAfter.end()) {
            c.onlyBefore.push_back(&b);
            continue;
        }
        // What is not worked out below stays NaN, which the tables show as a dash. A pair with an
        // empty side is kept in the list, so the reader sees that it had no readings.
        ComparedFigure f{&b, &*match, NAN, NAN, NAN, NAN, NAN};
        if (!b.readings.empty() && !match->readings.empty()) {
            f.medianBefore = Median(b.readings);
            f.madBefore = MedianAbsoluteDeviation(b.readings);
            f.medianAfter = Median(match->readings);
            f.madAfter = MedianAbsoluteDeviation(match->readings);
            const double change = f.medianAfter - f.medianBefore;
            // Dividing by the absolute median keeps the sign as the direction of the change: 100
            // to 110 is +10 %, and -50 to -40 is +20 %, a rise as well. With a median of 0 the
            // percentage stays NaN.
            if (f.medianBefore != 0) f.changePercent = change / std::fabs(f.medianBefore) * 100;
            // A change too small to matter is none, however sure the test
            // is of it; from a median of 0 any change is large.
            const bool large = f.medianBefore != 0 ? std::fabs(f.changePercent) >= args.threshold : change != 0;
            // Both sides must reach the count by themselves; many readings on one side do not make
            // up for few on the other.
            f.tested = b.readings.size() >= kTestedRounds && match->readings.size() >= kTestedRounds;
            if (f.tested) {
                const RankTest test = MannWhitney(b.readings, match->readings);
                f.u = test.u;
                f.p = test.p;
                f.exact = test.exact;
                // Significance and size are both required. At the defaults of 0.05 and 1 %, p =
                // 0.01 with medians 0.5 % apart is no change, and neither is p = 0.2 with medians
                // 10 % apart.
                f.changed = test.p < args.alpha && large;
                ++c.tested;
                if (f.changed) ++c.changed;
            } else {
                // Without a test the spread is the yardstick: medians of 100 and 103 with MADs of
                // 1 and 1 differ by 3, more than 2, and look changed, while 100 and 102 do not.
                // Guesses have a counter of their own, so they affect neither the verdict nor the
                // exit status.
                f.changed = large && std::fabs(change) > f.madBefore + f.madAfter;
                if (f.changed) ++c.guessed;
            }
        }
        c.figures.push_back(f);
    }
    // The loop above finds only what the side before has, so figures new on the side after need
    // this second pass.
    for (const Figure& a : c.pooledAfter)
        if (std::none_of(c.pooledBefore.begin(), c.pooledBefore.end(),
                         [&](const Figure& b) { return SameFigure(b, a, byCpu); }))
            c.onlyAfter.push_back(&a);
    if (c.figures.empty()) {
        error = Format(Tr("zentorik: compare: '%s' and '%s' have no figure in common"),
                       ShownWord(before.name).c_str(), ShownWord(after.name).c_str());
        return false;
    }
    return true;
}

// Lays the comparison out for a terminal: the sides, the wrapped prose, a table and the verdict.
// The header is the table's first row, so translated headings take part in the column widths like
// any other cell.
std::string ComparisonText(const RecordedRuns& before, const RecordedRuns& after, const CompareArguments& args,
                           const Comparison& c) {
    std::string out = Format(Tr("Before: %s\nAfter:  %s\n"), SideLine(before).c_str(), SideLine(after).c_str());
    out += Wrapped(ContextLine(c)) + Wrapped(MethodLine(args)) + "\n";
    std::vector<std::vector<std::string>> table = {
        {Tr("figure"), Tr("unit"), Tr("before"), Tr("after"), Tr("change"), "p", Tr("verdict")}};
    for (const ComparedFigure& f : c.figures)
        table.push_back({LabelOf(*f.before, c.labelCpus), Unit(f.before->unit),
                         Side(f.medianBefore, f.madBefore, f.before->readings.size()),
                         Side(f.medianAfter, f.madAfter, f.after->readings.size()), Change(f.changePercent),
                         PValue(f), Verdict(f)});
    std::vector<size_t> widths(table[0].size(), 0);
    for (const auto& row : table)
        for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], TextWidth(row[i]));
    for (const auto& row : table) {
        std::string line;
        for (size_t i = 0; i < row.size(); ++i) {
            // Columns 2 to 5, the two sides, the change and p, are set to the right; the figure,
            // unit and verdict are set to the left.
            const bool number = i >= 2 && i <= 5;
            // The last column is not padded, which keeps spaces off the ends of the lines.
            line += (i ? "  " : "") + (i + 1 == row.size() ? row[i] : Padded(row[i], widths[i], number));
        }
        out += line + "\n";
    }
    out += "\n";
    if (!c.onlyBefore.empty()) out += Wrapped(UnmatchedLine(Tr("Only before: %s."), c.onlyBefore, c.labelCpus));
    if (!c.onlyAfter.empty()) out += Wrapped(UnmatchedLine(Tr("Only after: %s."), c.onlyAfter, c.labelCpus));
    return out + Wrapped(VerdictLine(c));
}

// Gives the same content as ComparisonText, without wrapping or padding, since a Markdown renderer
// lays out both the paragraphs and the table.
std::string ComparisonMarkdown(const RecordedRuns& before, const RecordedRuns& after,
                               const CompareArguments& args, const Comparison& c) {
    std::string out = Format(Tr("Before: %s\nAfter:  %s\n"), SideLine(before).c_str(), SideLine(after).c_str());
    // Two lines of a paragraph in Markdown; a hard break keeps them two.
    out.insert(out.find('\n'), "  ");
    // Escaping can follow the insertion because it leaves spaces and line ends alone; it is needed
    // for file names, where an underscore is common.
    out = MarkdownCell(out);
    out += "\n" + MarkdownCell(ContextLine(c)) + "\n\n" + MarkdownCell(MethodLine(args)) + "\n\n";
    out += "| " + std::string(Tr("figure")) + " | " + Tr("unit") + " | " + Tr("before") + " | " + Tr("after") +
           " | " + Tr("change") + " | p | " + Tr("verdict") + " |\n";
    // One entry for each of the seven columns; a colon at the right end aligns the numbers to the
    // right, as in the text table.
    out += "|---|---|--:|--:|--:|--:|---|\n";
    for (const ComparedFigure& f : c.figures) {
        const std::vector<std::string> cells = {LabelOf(*f.before, c.labelCpus), Unit(f.before->unit),
                                                Side(f.medianBefore, f.madBefore, f.before->readings.size()),
                                                Side(f.medianAfter, f.madAfter, f.after->readings.size()),
                                                Change(f.changePercent), PValue(f), Verdict(f)};
        out += "|";
        for (const std::string& cell : cells) out += " " + MarkdownCell(cell) + " |";
        out += "\n";
    }
    out += "\n";
    if (!c.onlyBefore.empty())
        out += MarkdownCell(UnmatchedLine(Tr("Only before: %s."), c.onlyBefore, c.labelCpus)) + "\n\n";
    if (!c.onlyAfter.empty())
        out += MarkdownCell(UnmatchedLine(Tr("Only after: %s."), c.onlyAfter, c.labelCpus)) + "\n\n";
    return out + "**" + MarkdownCell(VerdictLine(c)) + "**\n";
}

// Writes JSON Lines: one comparison record with the sides and settings, one row for each paired
// figure, and one verdict record at the end. Names, labels and units are written as recorded and
// not translated, so a script can match them in either language.
std::string ComparisonJson(const RecordedRuns& before, const RecordedRuns& after, const CompareArguments& args,
                           const Comparison& c) {
    std::string out = "{\"type\":\"comparison\",\"schema\":" + std::to_string(kRecordSchema) +
                      JsonRoundAndCpu(0, -1) + ",\"before\":" + SideJson(before) + ",\"after\":" + SideJson(after) +
                      ",\"differences\":[";
    for (size_t i = 0; i < c.differences.size(); ++i) {
        const Difference& d = c.differences[i];
        out += std::string(i ? "," : "") + "{\"what\":" + JsonString(d.what) + ",\"before\":" + JsonString(d.before) +
               ",\"after\":" + JsonString(d.after) + "}";
    }
    out += "],\"test\":\"Mann-Whitney U, two-sided\",\"alpha\":" + JsonNumber(args.alpha) +
           ",\"threshold_percent\":" + JsonNumber(args.threshold) +
           ",\"tested_rounds\":" + std::to_string(kTestedRounds) + "}\n";
    // Shared by both halves of a row. The missing count stands beside the number of readings, so a
    // figure whose values were mostly not finite can be recognised.
    auto side = [](double median, double mad, const Figure& f) {
        return "{\"count\":" + std::to_string(f.readings.size()) + ",\"missing\":" + std::to_string(f.missing) +
               ",\"median\":" + JsonNumber(median) + ",\"mad\":" + JsonNumber(mad) + "}";
    };
    for (const ComparedFigure& f : c.figures) {
        const Figure& b = *f.before;
        // The row's own CPU is given only where figures are compared CPU by CPU. For pooled
        // figures the two sides may have run on different CPUs, which cpu_before and cpu_after
        // show: each is the first CPU of its side. The statistic, p and method are null for an
        // untested figure, whose changed flag is then a guess.
        out += "{\"type\":\"comparison_row\"" + JsonRoundAndCpu(0, c.labelCpus ? b.cpu : -1) +
               ",\"cpu_before\":" + CpuJson(b.cpu) + ",\"cpu_after\":" + CpuJson(f.after->cpu) +
               ",\"source\":\"" + SourceName(b.source) + "\",\"name\":" + JsonString(b.name) +
               ",\"line\":" + (b.line ? std::to_string(b.line) : "null") +
               ",\"quantity\":" + (b.quantity.empty() ? "null" : JsonString(b.quantity)) +
               ",\"label\":" + JsonString(b.label) + ",\"unit\":" + JsonString(b.unit) +
               ",\"before\":" + side(f.medianBefore, f.madBefore, b) +
               ",\"after\":" + side(f.medianAfter, f.madAfter, *f.after) +
               ",\"change_percent\":" + JsonNumber(f.changePercent) + ",\"tested\":" + (f.tested ? "true" : "false") +
               ",\"u\":" + (f.tested ? JsonNumber(f.u) : "null") + ",\"p\":" + (f.tested ? JsonNumber(f.p) : "null") +
               ",\"method\":" + (f.tested ? (f.exact ? "\"exact\"" : "\"normal\"") : "null") +
               ",\"changed\":" + (f.changed ? "true" : "false") + "}\n";
    }
    // An empty list becomes "[]", so both keys are present in every verdict.
    auto unmatched = [](const std::vector<const Figure*>& figures) {
        std::string list = "[";
        for (size_t i = 0; i < figures.size(); ++i)
            list += std::string(i ? "," : "") + "{\"cpu\":" + CpuJson(figures[i]->cpu) + ",\"source\":\"" +
                    SourceName(figures[i]->source) + "\",\"label\":" + JsonString(figures[i]->label) +
                    ",\"unit\":" + JsonString(figures[i]->unit) + "}";
        return list + "]";
    };
    // The verdict word and the status follow from the same counts as the exit status: any tested
    // change gives "changed" and 1. Both "unchanged" and "untested" give 0, so a script that needs
    // to know whether anything was tested must read the word.
    return out + "{\"type\":\"comparison_verdict\"" + JsonRoundAndCpu(0, -1) +
           ",\"verdict\":" + (c.changed ? "\"changed\"" : c.tested ? "\"unchanged\"" : "\"untested\"") +
           ",\"tested\":" + std::to_string(c.tested) + ",\"changed\":" + std::to_string(c.changed) +
           ",\"guessed\":" + std::to_string(c.guessed) + ",\"only_before\":" + unmatched(c.onlyBefore) +
           ",\"only_after\":" + unmatched(c.onlyAfter) + ",\"status\":" + (c.changed ? "1" : "0") + "}\n";
}

// Writes the paired figures alone; the facts of the runs, the unmatched figures and the overall
// verdict have no place in the table. The header and the row below list the same 20 columns and
// must be changed together. Values that do not apply, such as u and p of an untested figure, are
// blank.
std::string ComparisonCsv(const Comparison& c) {
    std::string out = CsvRow({"cpu_before", "cpu_after", "source", "name", "line", "quantity", "label", "unit",
                              "before_count", "before_median", "before_mad", "after_count", "after_median",
                              "after_mad", "change_percent", "tested", "u", "p", "method", "changed"});
    for (const ComparedFigure& f : c.figures) {
        const Figure& b = *f.before;
        auto cpu = [](int n) { return n >= 0 ? std::to_string(n) : std::string(); };
        out += CsvRow({cpu(b.cpu), cpu(f.after->cpu), SourceName(b.source), b.name,
                       b.line ? std::to_string(b.line) : "", b.quantity, b.label, b.unit,
                       std::to_string(b.readings.size()), CsvNumber(f.medianBefore), CsvNumber(f.madBefore),
                       std::to_string(f.after->readings.size()), CsvNumber(f.medianAfter), CsvNumber(f.madAfter),
                       CsvNumber(f.changePercent), f.tested ? "true" : "false", f.tested ? CsvNumber(f.u) : "",
                       f.tested ? CsvNumber(f.p) : "", f.tested ? (f.exact ? "exact" : "normal") : "",
                       f.changed ? "true" : "false"});
    }
    return out;
}

// Runs the whole command and returns its exit status. It may be called only when CompareStart
// finds the command in the words: otherwise the index is the number of words, and the copy below
// would start beyond the end.
int RunCompare(const std::vector<std::string>& words) {
    std::vector<std::string> rest(words.begin(), words.begin() + static_cast<long>(CompareStart(words)));
    // Only the command word is left out, so "--lang en compare a b" is parsed as "--lang en a b".
    rest.insert(rest.end(), words.begin() + static_cast<long>(CompareStart(words)) + 1, words.end());
    const CompareArguments args = ParseCompareArguments(rest);
    if (args.action == CompareArguments::Action::Error) {
        WriteErr(args.error + "\n" + Format(Tr("Try '%s compare --help'."), kProgramName) + "\n");
        return 2;
    }
    if (args.action == CompareArguments::Action::Help) return Finished(WriteOut(CompareUsageText())) ? 0 : 2;
    RecordedRuns sides[2];
    const std::string* names[2] = {&args.before, &args.after};
    for (int i = 0; i < 2; ++i) {
        std::string text, error;
        // The file is opened under the name as given, while the runs carry the form made for
        // one-line messages, which every later text and record then uses.
        if (!ReadFile(*names[i], text, error) || !ReadRecordedRuns(ShownWord(*names[i]), text, sides[i], error)) {
            // ReadFile's messages already start with the program's name, whereas those of the
            // record reader start with the file's. The prefix is added to the latter only, so both
            // kinds look alike.
            if (error.compare(0, 9, "zentorik:") != 0) error = "zentorik: compare: " + error;
            WriteErr(error + "\n");
            return 2;
        }
    }
    Comparison comparison;
    std::string error;
    if (!CompareRuns(sides[0], sides[1], args, comparison, error)) {
        WriteErr(error + "\n");
        return 2;
    }
    std::string out;
    switch (args.format) {
        case CompareFormat::Text: out = ComparisonText(sides[0], sides[1], args, comparison); break;
        case CompareFormat::Markdown: out = ComparisonMarkdown(sides[0], sides[1], args, comparison); break;
        case CompareFormat::Json: out = ComparisonJson(sides[0], sides[1], args, comparison); break;
        case CompareFormat::Csv: out = ComparisonCsv(comparison); break;
    }
    // A failed write gives 2 even if figures changed, since the caller has not received the result
    // the status would speak of.
    if (!Finished(WriteOut(out))) return 2;
    // Only tested changes count here; a comparison made of guesses alone ends with 0.
    return comparison.changed ? 1 : 0;
}

}  // namespace console
