// zentorik time: instructions read, refused or planned before anything
// runs, then probed and timed on one CPU in one priority scope, and each
// one's figures told with the chain they stand on and the values it ran
// with.
#include "command.h"

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "../../platform/console.h"
#include "../i18n/language.h"
#include "../machine/info.h"
#include "../output/json.h"
#include "../output/csv_cells.h"
#include "../output/json_text.h"
#include "../output/prometheus.h"
#include "../options/arguments.h"  // WithProgramName
#include "../options/cpus.h"
#include "../output/reporter.h"
#include "../run/runner.h"
#include "command_line.h"
#include "measure.h"

namespace console {

namespace {

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// RunTime hands this to ParseTimeArguments as its register check. A name RegisterNamed does not
// know comes back as zero and fails before its class is asked; registers of other classes, such as
// the vector ones, fail on the class.
bool IsGeneralRegister(const std::string& name) {
    const ZydisRegister reg = timing::RegisterNamed(name);
    return reg && ZydisRegisterGetClass(reg) == ZYDIS_REGCLASS_GPR64;
}

// The instructions named and those of the files named, in the order given;
// false, with the line to say, where a file cannot be read.
bool ReadInstructions(const TimeArguments& args, std::vector<std::string>& instructions, std::string& error) {
    for (const TimeArguments::Source& source : args.sources) {
        if (!source.file) {
            instructions.push_back(source.text);
            continue;
        }
        std::ifstream file(source.text);
        if (!file) {
            error = Format(Tr("zentorik time: cannot read %s: %s"), source.text.c_str(), ErrorText(errno).c_str());
            return false;
        }
        std::string line;
        while (std::getline(file, line)) {
            // In a file, '#' starts a comment that runs to the end of the line, and what is left
            // counts only if it holds more than blanks. The '\r' in the set makes an empty line of
            // a CRLF file count as blank too. An instruction given directly is taken as it stands.
            const size_t hash = line.find('#');
            if (hash != std::string::npos) line.erase(hash);
            if (line.find_first_not_of(" \t\r") != std::string::npos) instructions.push_back(line);
        }
    }
    return true;
}

// A refusal has two sources. Where the instruction itself was turned down, its Refusal value picks
// the sentence; where that is None, the planning step turned it down and t.refusal carries the
// words, so None breaks out of the switch to the last line. `text` is a named local because `x`
// points into it.
std::string RefusalLine(const timing::InstructionTiming& t) {
    const timing::Instruction& in = t.instruction;
    const std::string text = Quoted(in.text);
    const char* x = text.c_str();
    const char* d = in.detail.c_str();
    switch (in.refusal) {
    case timing::Refusal::Syntax: return Format(Tr("%s: cannot read %s"), x, Quoted(in.detail).c_str());
    case timing::Refusal::UnknownMnemonic: return Format(Tr("%s: unknown mnemonic %s"), x, Quoted(in.detail).c_str());
    case timing::Refusal::NoEncoding: return Format(Tr("%s: the instruction has no encoding with these operands"), x);
    case timing::Refusal::Privileged: return Format(Tr("%s: a privileged instruction, which user mode may not run"), x);
    case timing::Refusal::ControlFlow: return Format(Tr("%s: changes the flow of control, which a loop cannot time"), x);
    case timing::Refusal::SystemState:
        return Format(Tr("%s: changes or asks the system's state, which is not timed"), x);
    case timing::Refusal::StackPointer:
        return Format(Tr("%s: changes the stack pointer, which the loop runs on"), x);
    case timing::Refusal::X87: return Format(Tr("%s: x87 instructions are not timed yet"), x);
    case timing::Refusal::MissingFeature: return Format(Tr("%s: this processor lacks %s (by CPUID)"), x, d);
    case timing::Refusal::Unsupported: return Format(Tr("%s: the timing loops do not set up %s"), x, d);
    case timing::Refusal::None: break;
    }
    return text + ": " + t.refusal;  // the plan's own reason
}

// These translated phrases are for the text report; JSON and CSV write timing::ChainKindName
// instead. TextOf also uses them after "not measured:", which is why None and Idiom are worded as
// reasons.
const char* ChainText(timing::ChainKind kind) {
    switch (kind) {
    case timing::ChainKind::Typed: return Tr("chained as written");
    case timing::ChainKind::Source: return Tr("a source made the destination");
    case timing::ChainKind::Address: return Tr("the address's base made the destination");
    case timing::ChainKind::Cell: return Tr("a load through a cell that holds its own address");
    case timing::ChainKind::FlagsHelper: return Tr("through the flags and adc, whose own chain is taken off");
    case timing::ChainKind::None: return Tr("no chain from its result back to an input");
    case timing::ChainKind::Idiom:
        return Tr("its two sources are one register, an idiom whose result the core knows without them");
    }
    return "";
}

// A NaN or an infinity prints as "-", so a figure that could not be had never looks like a number.
std::string Number(double value, int decimals) {
    if (!std::isfinite(value)) return "-";
    return Format("%.*f", decimals, value);
}

// A label padded to `width` characters, not bytes: Russian's take two each.
std::string Padded(const char* label, size_t width) {
    std::string text = label;
    size_t characters = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx, so this counts the other bytes, one for
    // each character. A Cyrillic letter, two bytes long, adds 1. The padding has to be done here
    // because printf's own %-11s counts bytes and would leave Russian labels short.
    for (unsigned char ch : text) characters += (ch & 0xC0) != 0x80;
    if (characters < width) text.append(width - characters, ' ');
    return text;
}

// The counter's MHz is its ticks per microsecond, so ticks * 1000 / MHz gives nanoseconds: 30
// ticks at 3000 MHz are 10 ns. Clocks and ticks come in apart from `f` because a latency has
// values of its own in latencyClocks and latencyTicks; `f` supplies the spread and the run counts,
// both taken from its core clock figure.
std::string FigureLine(const char* label, double clocks, double ticks, const PairFigure& f, double counterMHz) {
    const Figure& c = f.clocks;
    return Format(Tr("  %-11s %s clocks  %s ns  spread %s %%  %u of %u runs clean\n"), Padded(label, 11).c_str(),
                  Number(clocks, 3).c_str(), Number(ticks * 1000.0 / counterMHz, 3).c_str(),
                  Number(c.spreadPercent, 2).c_str(), c.cleanRuns, c.runs);
}

// A faulted instruction ends after its heading and the fault, with no figures. One without a chain
// loses only its latency: the line gives the reason in place of numbers, and the throughput
// follows as usual.
std::string TextOf(const timing::InstructionTiming& t, double counterMHz) {
    std::string bytes;
    for (size_t i = 0; i < t.instruction.length; ++i) bytes += Format(i ? " %02x" : "%02x", t.instruction.bytes[i]);
    std::string out = t.instruction.text + "  (" + bytes + ")\n";
    if (!t.fault.empty()) return out + Format(Tr("  faulted while timed: %s; not timed\n"), t.fault.c_str());
    if (!timing::Chained(t.plan.chain)) {
        out += Format(Tr("  %-11s not measured: %s\n"), Padded(Tr("latency"), 11).c_str(), ChainText(t.plan.chain));
    } else {
        out += FigureLine(Tr("latency"), t.latencyClocks, t.latencyTicks, t.latency, counterMHz);
        out += Format(Tr("    chain: %s: %s\n"), ChainText(t.plan.chain), t.plan.latency.first.c_str());
    }
    out += FigureLine(Tr("throughput"), t.throughput.clocks.value, t.throughput.ticks.value, t.throughput, counterMHz);
    out += Format(Tr("    %u copies with renamed destinations, from: %s\n"), t.plan.copies,
                  t.plan.throughput.first.c_str());
    // Breakers run before each copy inside the timed loop and their cost is not taken off the
    // throughput, so the reader has to be told of them beside the figure.
    if (!t.plan.breakers.empty()) {
        std::string breakers;
        for (const std::string& b : t.plan.breakers) breakers += (breakers.empty() ? "" : "; ") + b;
        out += Format(Tr("    before each copy, part of the figure: %s\n"), breakers.c_str());
    }
    const std::string values = timing::ValuesText(t);
    if (!values.empty()) out += Format(Tr("    operand values: %s\n"), values.c_str());
    if (!t.plan.vectors.empty()) out += Format("    %s\n", Tr("vector registers: 1.0 of their element type"));
    return out;
}

// The object is left open, without its closing brace, so that JsonOf can add the fields particular
// to a latency or a throughput. Whoever calls this must close it.
std::string JsonFigure(double clocks, double ticks, const PairFigure& f, double counterMHz) {
    return "{\"clocks\":" + JsonNumber(clocks) + ",\"ns\":" + JsonNumber(ticks * 1000.0 / counterMHz) +
           ",\"spread_percent\":" + JsonNumber(f.clocks.spreadPercent) + Format(",\"runs\":%u,\"clean_runs\":%u", f.clocks.runs, f.clocks.cleanRuns);
}

// One instruction's record: its figures in core clocks and ns, the chains
// they stand on and the values it ran with.
std::string JsonOf(const timing::InstructionTiming& t, double counterMHz, int cpu, unsigned k) {
    std::string bytes;
    for (size_t i = 0; i < t.instruction.length; ++i) bytes += Format(i ? " %02x" : "%02x", t.instruction.bytes[i]);
    std::string out = "{\"type\":\"instruction\"" + JsonRoundAndCpu(1, cpu) +
                      ",\"instruction\":" + JsonString(t.instruction.text) + ",\"bytes\":" + JsonString(bytes) +
                      ",\"isa_set\":" + JsonString(t.instruction.isaSet) + Format(",\"k\":%u", k);
    // A planned value that points into this timing's own data block is written as "data", since
    // the address itself means nothing outside this process. The range is half open: data +
    // kDataBytes is already outside. Without a block `data` is 0 and every value is written as a
    // number. Registers the plan gave no value are skipped.
    const uint64_t data = reinterpret_cast<uint64_t>(t.data.get());
    std::string values;
    for (const timing::Access& a : t.instruction.accesses) {
        auto v = t.plan.values.find(a.reg);
        if (v == t.plan.values.end()) continue;
        values += (values.empty() ? "" : ",") + JsonString(timing::RegisterName(a.reg)) + ":";
        const bool address = data && v->second >= data && v->second < data + timing::kDataBytes;
        values += address ? "\"data\"" : Format("%" PRIu64, v->second);
    }
    out += ",\"values\":{" + values + "}";
    // Both figures are written as null rather than left out, so a reader finds the same keys in a
    // faulted record as in a timed one.
    if (!t.fault.empty())
        return out + ",\"fault\":" + JsonString(t.fault) + ",\"latency\":null,\"throughput\":null,\"counter_mhz\":" +
               JsonNumber(counterMHz) + "}";
    if (!timing::Chained(t.plan.chain)) {
        out += ",\"latency\":null";
    } else {
        out += ",\"latency\":" + JsonFigure(t.latencyClocks, t.latencyTicks, t.latency, counterMHz) +
               ",\"chain\":" + JsonString(timing::ChainKindName(t.plan.chain)) +
               ",\"chained\":" + JsonString(t.plan.latency.first) + "}";
    }
    out += ",\"throughput\":" +
           JsonFigure(t.throughput.clocks.value, t.throughput.ticks.value, t.throughput, counterMHz) +
           Format(",\"copies\":%u", t.plan.copies) + ",\"from\":" + JsonString(t.plan.throughput.first) + "}";
    return out + ",\"counter_mhz\":" + JsonNumber(counterMHz) + "}";
}

// CSV: a row per figure of each instruction on each CPU.
std::string CsvHeader() {
    // The order must match both kinds of row in CsvOf, which fill these eleven cells by position.
    return CsvRow({"instruction", "cpu", "figure", "core_clocks", "ns", "spread_percent", "runs", "clean_runs",
                   "chain", "values", "fault"});
}

// A fault gives one row with the seven cells from figure to chain empty. Otherwise there is a
// latency row, if the instruction is chained, then a throughput row, whose chain cell reads
// "renamed" for the copies' renamed destinations.
std::string CsvOf(const timing::InstructionTiming& t, double counterMHz, int cpu) {
    std::string out;
    const std::string chain = timing::ChainKindName(t.plan.chain);
    auto row = [&](const char* figure, double clocks, double ticks, const PairFigure& f, const std::string& how) {
        out += CsvRow({t.instruction.text, CpuCell(cpu), figure, CsvNumber(clocks), CsvNumber(ticks * 1000.0 / counterMHz),
                       CsvNumber(f.clocks.spreadPercent), std::to_string(f.clocks.runs),
                       std::to_string(f.clocks.cleanRuns), how, timing::ValuesText(t), t.fault});
    };
    if (!t.fault.empty()) {
        out += CsvRow({t.instruction.text, CpuCell(cpu), "", "", "", "", "", "", "", timing::ValuesText(t), t.fault});
        return out;
    }
    if (timing::Chained(t.plan.chain)) row("latency", t.latencyClocks, t.latencyTicks, t.latency, chain);
    row("throughput", t.throughput.clocks.value, t.throughput.ticks.value, t.throughput, "renamed");
    return out;
}

// Prometheus: each figure a gauge in core clocks and one in seconds,
// labelled by the instruction, the figure and the CPU.
struct TimeSamples {
    // Kept apart because the exposition format wants the samples of one metric together under its
    // HELP and TYPE lines, while PrometheusOf produces both metrics for one instruction at a time.
    std::string clocks, seconds;
};

// `labels` holds the host and run pairs shared by all samples, without braces. A faulted
// instruction adds no sample. Ticks over MHz are microseconds, hence the 1e-6: 30 ticks at 3000
// MHz give 0.01 microseconds, or 1e-8 seconds.
void PrometheusOf(const timing::InstructionTiming& t, double counterMHz, int cpu, const std::string& labels,
                  TimeSamples& out) {
    if (!t.fault.empty()) return;
    auto sample = [&](const char* figure, double clocks, double ticks) {
        const std::string l = "{" + labels + ",cpu=\"" + std::to_string(cpu) + "\",instruction=" +
                              PrometheusLabel(t.instruction.text) + ",figure=\"" + figure + "\"}";
        out.clocks += "zentorik_instruction_core_clocks" + l + " " + PrometheusNumber(clocks) + "\n";
        out.seconds += "zentorik_instruction_seconds" + l + " " + PrometheusNumber(ticks / counterMHz * 1e-6) + "\n";
    };
    if (timing::Chained(t.plan.chain)) sample("latency", t.latencyClocks, t.latencyTicks);
    sample("throughput", t.throughput.clocks.value, t.throughput.ticks.value);
}

}  // namespace

// Returns 2 for what is found wrong before timing starts: the command line, a refused instruction,
// the first CPU, a fault in the probe. It returns 1 for help or results that could not be written,
// a later pin that failed or a fault while timing, and 0 otherwise. The order matters: reading and
// planning come first, then pinning, then the probe, and only then the timing.
int RunTime(const std::vector<std::string>& words) {
    const size_t start = TimeStart(words);
    // The word at `start` is itself skipped, so `start` must index a word of the list; the parser
    // sees only what follows it.
    const std::vector<std::string> rest(words.begin() + static_cast<long>(start) + 1, words.end());
    const TimeArguments args = ParseTimeArguments(rest, IsGeneralRegister);
    if (args.action == TimeArguments::Action::Help) return WriteResults(TimeUsageText()) ? 0 : 1;
    std::vector<std::string> instructions;
    std::string error = args.error;
    // The order of these tests keeps the first error: files are read only if the command line
    // parsed, and an empty list is reported only if reading succeeded.
    if (error.empty() && ReadInstructions(args, instructions, error) && instructions.empty())
        error = NoInstructionError();  // files of comments and blank lines alone
    if (!error.empty()) {
        WriteErr(error + "\n" + WithProgramName(Tr("Try 'zentorik time --help'.")) + "\n");
        return 2;
    }
    timing::TimingOptions options;
    options.repeats = args.repeats;
    for (const auto& setting : args.settings) options.values[timing::RegisterNamed(setting.first)] = setting.second;

    // Every instruction read and planned before any runs.
    std::vector<timing::InstructionTiming> timings;
    bool refused = false;
    // The loop goes on past a refusal, so one attempt tells of all the instructions that cannot be
    // timed.
    for (const std::string& text : instructions) {
        timings.push_back(timing::Prepare(text, options.values));
        if (!timings.back().refusal.empty()) {
            WriteErr(RefusalLine(timings.back()) + "\n");
            refused = true;
        }
    }
    if (refused) return 2;

    // The CPUs, as the program's own --cpu names them; without a list the
    // CPU this started on.
    std::vector<int> cpus;
    if (!args.cpus.empty()) {
        if (!ParseCpuList(args.cpus, AllowedCpus(), cpus, error, ReadLogicalCpus)) {
            WriteErr(error + "\n" + WithProgramName(Tr("Try 'zentorik time --help'.")) + "\n");
            return 2;
        }
    } else {
        cpus.push_back(CurrentCpu());
    }
    // The pin comes before the probe, so the loops are first tried on the first CPU to be
    // measured. Later CPUs of the list are pinned one by one in the measuring loop. front() relies
    // on a parsed list naming at least one CPU.
    if (cpus.front() < 0 || !PinTo(cpus.front())) {
        WriteErr(Format(Tr("zentorik time: cannot run on CPU %d: %s"), cpus.front(), ErrorText(errno).c_str()) + "\n");
        return 2;
    }
    // Each one's loops run once under the guard: a fault is told, and
    // nothing is timed.
    for (timing::InstructionTiming& t : timings)
        if (!timing::Probe(t)) {
            WriteErr(Format(Tr("%s: faulted when probed: %s"), Quoted(t.instruction.text).c_str(), t.fault.c_str()) +
                     "\n");
            refused = true;
        }
    if (refused) return 2;
    // JSON opens with the context record (the machine, the CPU, K) and
    // closes with the end record, as a run of the program's own does, so
    // that zentorik compare reads two runs of it.
    std::string out;
    RunFacts facts;
    facts.precise = options.repeats;
    const std::unique_ptr<Reporter> json = JsonReporter();
    const bool asJson = args.format == TimeArguments::Format::Json;
    MachineInfo info;
    // The text report shows nothing of the machine, so the information is gathered just for the
    // other formats.
    if (args.format != TimeArguments::Format::Text) info = GatherInfo(cpus);
    if (asJson) out = json->Opening(info, RunJson({}, 1, cpus, options.repeats, false), false, true);
    if (args.format == TimeArguments::Format::Csv) out = CsvHeader();
    // Host and run name go on each sample, so that samples from different machines or runs stay
    // separate series.
    const std::string labels = "host=" + PrometheusLabel(info.host) + ",run=" +
                               PrometheusLabel(RunName(info.startedAt, ProcessId()));
    TimeSamples exposition;
    const double started = WallClockSeconds();
    bool faulted = false;
    for (int cpu : cpus) {
        // A failure here ends the command before WriteResults, so figures from CPUs already
        // measured are not written either.
        if (!PinTo(cpu)) {
            WriteErr(Format(Tr("zentorik time: cannot run on CPU %d: %s"), cpu, ErrorText(errno).c_str()) + "\n");
            return 1;
        }
        // MeasureAll fills in the timings it is given, so each CPU gets a fresh copy of the
        // prepared ones; otherwise the figures or a fault from one CPU would carry over to the
        // next. The counter's rate is measured anew too and used for all ns figures of this CPU.
        std::vector<timing::InstructionTiming> onCpu = timings;
        const double counterMHz = timing::MeasureAll(onCpu, options);
        const bool text = args.format == TimeArguments::Format::Text;
        if (text && cpus.size() > 1) out += Format(Tr("CPU %d:\n"), cpu);
        for (const timing::InstructionTiming& t : onCpu) {
            switch (args.format) {
            case TimeArguments::Format::Text: out += TextOf(t, counterMHz); break;
            case TimeArguments::Format::Json: out += JsonOf(t, counterMHz, cpu, options.repeats) + "\n"; break;
            case TimeArguments::Format::Csv: out += CsvOf(t, counterMHz, cpu); break;
            case TimeArguments::Format::Prometheus: PrometheusOf(t, counterMHz, cpu, labels, exposition); break;
            }
            if (t.fault.empty()) continue;
            // Past the probe: a value-dependent one whose values, fed back,
            // came to fault (a signed quotient that overflows).
            WriteErr(Format(Tr("%s: faulted while timed: %s; --set other values"), Quoted(t.instruction.text).c_str(),
                            t.fault.c_str()) +
                     "\n");
            // The fault does not stop the other instructions or CPUs: the results are still
            // written and the exit status becomes 1 at the end.
            faulted = true;
        }
        if (text) out += Format(Tr("CPU %d, counter %s MHz\n"), cpu, Number(counterMHz, 1).c_str());
    }
    if (asJson) {
        facts.endedAt = WallClockSeconds();
        facts.seconds = facts.endedAt - started;
        const std::vector<PreciseRow> none;
        // There are no careful rows and no summary here, so the end record gets an empty list and
        // a null pointer; the times in `facts` must be set before this call.
        out += json->End(RunEnd{none, nullptr, facts});
    }
    // For this format `out` is still empty here, so it is assigned rather than appended to, with
    // each metric's header directly before its samples.
    if (args.format == TimeArguments::Format::Prometheus)
        out = "# HELP zentorik_instruction_core_clocks An instruction's latency or reciprocal throughput, in core "
              "clocks.\n# TYPE zentorik_instruction_core_clocks gauge\n" +
              exposition.clocks +
              "# HELP zentorik_instruction_seconds An instruction's latency or reciprocal throughput, in seconds.\n"
              "# TYPE zentorik_instruction_seconds gauge\n" +
              exposition.seconds;
    // Results are written in one go after the last measurement, so no output of them disturbs the
    // timing.
    if (!WriteResults(out)) return 1;
    return faulted ? 1 : 0;
}

}  // namespace console
