// zentorik_accuracy ZENTORIK ZENTORIK_COLD K OUTDIR
//
// Runs each of the seven measurements (the menu's six and core-clock) K
// times through the console program and
// K times through its copy without the warm-up (zentorik-cold), in K rounds
// of one run of each (--repeat 1 --json), so that both meet the same machine
// and the same references. Sets every value line against a reference
// measured here, before and after those runs: the counter's true rate for the
// frequency and the clock period, the core's clock for MIPS and the register
// forms of OR, a chain of NOTs for core-clock. Each round it also measures
// the careful figures (--precise) in this process, through the core's own
// procedures, and sets them against their references. Prints a Markdown table and writes the raw readings (CSV), the
// references (CSV) and a gnuplot script for the chart into OUTDIR.
#include <sys/utsname.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "../platform/kernel_calibration.h"
#include "precise.h"
#include "reference.h"
#include "output/json.h"
#include "records/summary.h"
#include "stats.h"
#include "corechain.h"
#include "formulas.h"
#include "harness.h"

namespace {

// Runs of each loop of a careful pair, as the console's --precise default.
const unsigned kPreciseRepeats = kDefaultPrecise;

struct References {
    double counterMHz = NAN;     // RDTSC against CLOCK_MONOTONIC_RAW
    double coreMHz = NAN;        // the dependent ADD chain
    double secondCoreMHz = NAN;  // the dependent NOT chain, for core-clock
    double faddNs = NAN;         // one FADD of a non-popping dependent chain
    double faddThroughputNs = NAN;  // one FADD of seven independent chains
    // One OR of each form over the benchmark's many chains (twenty-four dwords)
    double orByteNs = NAN, orImmNs = NAN, orRegNs = NAN, orMemNs = NAN;
};

// The references as the tables and references.csv list them, one row each.
struct ReferenceRow {
    const char* name;  // how it was measured
    const char* unit;
    int decimals;
    double References::*value;
};
const ReferenceRow kReferenceRows[] = {
    {"counter rate, RDTSC against CLOCK_MONOTONIC_RAW over 2 s", "MHz", 3, &References::counterMHz},
    {"core clock, 64 dependent ADDs per iteration, N against 2N", "MHz", 1, &References::coreMHz},
    {"core clock, 100 dependent NOTs per iteration, N against 3N", "MHz", 1, &References::secondCoreMHz},
    {"FADD latency, non-popping dependent chain", "ns", 4, &References::faddNs},
    {"FADD throughput, seven in-place chains", "ns", 4, &References::faddThroughputNs},
    {"OR r8, CL throughput, 13 byte chains", "ns", 4, &References::orByteNs},
    {"OR r32, imm32 throughput, 13 chains", "ns", 4, &References::orImmNs},
    {"OR r32, ECX throughput, 13 chains", "ns", 4, &References::orRegNs},
    {"OR [m], imm32 throughput, 24 dwords", "ns", 4, &References::orMemNs},
};

// The value a reference of the command table stands for, from the
// references measured here; NaN for none.
double ReferenceValue(Reference against, const References& r) {
    switch (against) {
        case Reference::CounterMHz: return r.counterMHz;
        case Reference::CounterPeriod: return 1000.0 / r.counterMHz;
        case Reference::CoreMHz: return r.coreMHz;
        case Reference::CorePeriod: return 1000.0 / r.coreMHz;
        case Reference::SecondCoreMHz: return r.secondCoreMHz;
        case Reference::SecondCorePeriod: return 1000.0 / r.secondCoreMHz;
        case Reference::OneCoreClock: return 1.0;
        case Reference::FaddLatencyClocks: return r.faddNs * r.coreMHz / 1000.0;
        case Reference::FaddThroughputClocks: return r.faddThroughputNs * r.coreMHz / 1000.0;
        case Reference::OrByteThroughputClocks: return r.orByteNs * r.coreMHz / 1000.0;
        case Reference::OrImmThroughputClocks: return r.orImmNs * r.coreMHz / 1000.0;
        case Reference::OrRegThroughputClocks: return r.orRegNs * r.coreMHz / 1000.0;
        case Reference::OrMemThroughputClocks: return r.orMemNs * r.coreMHz / 1000.0;
        case Reference::OnePerClock: return 1.0;
        case Reference::None: break;
    }
    return NAN;
}

const char* ReferenceName(Reference against) {
    switch (against) {
        case Reference::CounterMHz: return "counter rate";
        case Reference::CounterPeriod: return "1 / counter rate";
        case Reference::CoreMHz: return "core clock (ADD chain)";
        case Reference::CorePeriod: return "1 core clock";
        case Reference::SecondCoreMHz: return "core clock, NOT chain";
        case Reference::SecondCorePeriod: return "1 / core clock, NOT chain";
        case Reference::OneCoreClock: return "1 core clock";
        case Reference::FaddLatencyClocks: return "FADD chain, non-popping, by the ADD chain's clock";
        case Reference::FaddThroughputClocks: return "seven FADD chains of the benchmark's, by the ADD chain's clock";
        case Reference::OrByteThroughputClocks: return "13 byte OR chains of the benchmark's, by the ADD chain's clock";
        case Reference::OrImmThroughputClocks: return "13 OR r32, imm32 chains of the benchmark's, by the ADD chain's clock";
        case Reference::OrRegThroughputClocks: return "13 OR r32, r32 chains of the benchmark's, by the ADD chain's clock";
        case Reference::OrMemThroughputClocks: return "24 OR [m], imm32 dwords of the benchmark's, by the ADD chain's clock";
        case Reference::OnePerClock: return "1 per clock";
        case Reference::None: break;
    }
    return "";
}

// A reference in core clocks: a careful figure's own core clocks (through the
// core-clock the same round read beside it) are set against it, so that the
// core's clock drifting between rounds does not count as an error.
bool InCoreClocks(Reference against) {
    switch (against) {
        case Reference::OneCoreClock:
        case Reference::FaddLatencyClocks:
        case Reference::FaddThroughputClocks:
        case Reference::OrByteThroughputClocks:
        case Reference::OrImmThroughputClocks:
        case Reference::OrRegThroughputClocks:
        case Reference::OrMemThroughputClocks: return true;
        default: return false;
    }
}

// A value line's reference, or none for a line its command does not have.
Reference ReferenceOf(const Command* command, size_t line) {
    return command && line < command->LineCount() ? command->lines[line]->reference : Reference::None;
}

double Seconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC_RAW, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

References MeasureReferences() {
    References r;
    r.counterMHz = bench::MeasureCounterMHz(2.0);
    r.coreMHz = bench::MeasureCoreMHz();
    r.secondCoreMHz = bench::MeasureCoreMHzByNot();
    r.faddNs = bench::MeasureFaddNanoseconds();
    r.faddThroughputNs = bench::MeasureFaddThroughputNanoseconds();
    r.orByteNs = bench::MeasureOrThroughputNanoseconds(bench::OrForm::Byte);
    r.orImmNs = bench::MeasureOrThroughputNanoseconds(bench::OrForm::Imm);
    r.orRegNs = bench::MeasureOrThroughputNanoseconds(bench::OrForm::Reg);
    r.orMemNs = bench::MeasureOrThroughputNanoseconds(bench::OrForm::Mem);
    return r;
}

// What the readings are set against: the mean of the references before and after.
References Between(const References& before, const References& after) {
    References used;
    for (const ReferenceRow& row : kReferenceRows)
        used.*row.value = (before.*row.value + after.*row.value) / 2;
    return used;
}

std::string CommandOutput(const char* command) {
    std::string out;
    if (FILE* pipe = popen(command, "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// The console's own reader of the kernel log; NaN where it has no such line.
double KernelCalibrationMHz() {
    double mhz = console::KernelCalibrationMHz(
        CommandOutput("{ dmesg; journalctl -k -b --no-pager -q; } 2>/dev/null"));
    return mhz == 0 ? NAN : mhz;
}

std::string Processor() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);)
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    return "unknown processor";
}

// One block as it arrived: its run, what it read, and the wall time since the
// block before it (or since the start, for the first).
struct Block {
    const Command* command;
    size_t run;
    bool warm;                   // by the program, or by its copy without the warm-up
    std::vector<double> values;  // NaN where the program gave null
    double wallMs;
};

// Runs the console program once through every command of the table and takes
// its JSON lines as they come, as round `run`.
bool RunProgram(const std::string& binary, bool warm, size_t run, std::vector<Block>& blocks) {
    const unsigned runs = 1;
    int out[2];
    if (pipe(out) != 0) return false;
    std::vector<const char*> argv = {binary.c_str(), "--repeat", "1", "--json"};
    for (size_t m = 0; m < kCommandCount; ++m) argv.push_back(kCommandTable[m].name);
    argv.push_back(nullptr);

    double last = Seconds();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execv(binary.c_str(), const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    close(out[1]);
    std::string pending;
    std::vector<size_t> seen(kCommandCount, 0);
    char buffer[4096];
    bool good = true;
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
        double now = Seconds();
        pending.append(buffer, static_cast<size_t>(n));
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            // The context, careful figures and summary are records of other
            // types: the readings are in the blocks alone. The context's
            // moment starts the first block's time.
            if (console::RecordType(pending.substr(0, end)) != "block") {
                last = now;
                continue;
            }
            console::Block read;
            if (!console::ReadBlockJson(pending.substr(0, end), read) || !read.command) {
                std::fprintf(stderr, "zentorik_accuracy: not a block: %s\n", pending.substr(0, end).c_str());
                good = false;
                continue;
            }
            Block block{read.command, run, warm, read.values, (now - last) * 1000.0};
            last = now;
            ++seen[static_cast<size_t>(block.command - kCommandTable)];
            blocks.push_back(block);
        }
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "zentorik_accuracy: %s ended with status %d\n", binary.c_str(),
                     WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
        return false;
    }
    for (size_t m = 0; m < kCommandCount; ++m)
        if (seen[m] != runs) {
            std::fprintf(stderr, "zentorik_accuracy: %zu blocks of %s, not %u\n", seen[m],
                         kCommandTable[m].name, runs);
            good = false;
        }
    return good;
}

std::string Number(double v, int decimals) {
    if (!std::isfinite(v)) return "—";
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

std::string Percent(double fraction, bool sign) {
    if (!std::isfinite(fraction)) return "—";
    char text[64];
    std::snprintf(text, sizeof text, sign ? "%+.2f %%" : "%.2f %%", fraction * 100.0);
    return text;
}

// Digits for the table: the measurement's own, and at least one so a median
// between two whole readings shows.
int Decimals(const Command* command, size_t line) {
    int decimals = console::DescribeValueLine(command, line).decimals;
    return decimals < 1 ? 1 : decimals;
}

// A value line's readings, run by run, with the warm-up or without.
std::vector<double> Readings(const std::vector<Block>& blocks, const Command* command, size_t line, bool warm) {
    std::vector<double> readings;
    for (const Block& b : blocks)
        if (b.command == command && b.warm == warm && line < b.values.size()) readings.push_back(b.values[line]);
    return readings;
}

// The readings the program printed as 0: a clamped difference.
size_t Zeros(const std::vector<double>& readings) {
    size_t zeros = 0;
    for (double r : readings) zeros += r == 0.0;
    return zeros;
}

std::vector<double> WallTimes(const std::vector<Block>& blocks, const Command* command, bool warm) {
    std::vector<double> wall;
    for (const Block& b : blocks)
        if (b.command == command && b.warm == warm) wall.push_back(b.wallMs);
    return wall;
}

// The median with the warm-up of the value lines a reference judges (the
// first such line of the table).
double WarmMedianJudgedBy(const std::vector<Block>& blocks, Reference against) {
    for (size_t m = 0; m < kCommandCount; ++m)
        for (size_t line = 0; line < kCommandTable[m].LineCount(); ++line)
            if (ReferenceOf(&kCommandTable[m], line) == against)
                return Describe(Readings(blocks, &kCommandTable[m], line, true)).median;
    return NAN;
}

// One careful figure of one round, as the core's own procedure gave it, and
// the designed reading of that round's warm block it stands beside.
struct PreciseReading {
    const Command* command;
    PreciseFigure figure;
    double designed;
    double referenceClocks;  // the reference in core clocks measured beside it, or NaN
};

// A reference in core clocks measured now, on a core held warm in a raised
// scope, by the benchmark's chains: NaN for one that is not in core clocks.
double ReferenceClocksNow(Reference against) {
    switch (against) {
        case Reference::OneCoreClock: return 1.0;
        case Reference::FaddLatencyClocks: return bench::FaddLatencyClocks(Seconds);
        case Reference::FaddThroughputClocks: return bench::FaddThroughputClocks(Seconds);
        case Reference::OrByteThroughputClocks: return bench::OrThroughputClocks(bench::OrForm::Byte, Seconds);
        case Reference::OrImmThroughputClocks: return bench::OrThroughputClocks(bench::OrForm::Imm, Seconds);
        case Reference::OrRegThroughputClocks: return bench::OrThroughputClocks(bench::OrForm::Reg, Seconds);
        case Reference::OrMemThroughputClocks: return bench::OrThroughputClocks(bench::OrForm::Mem, Seconds);
        default: return NAN;
    }
}

// The careful figures of one round, measured in this process by the same
// procedures the console's --precise runs, each command's in a scope of its
// own; the counter's rate is the one across the round's two program runs,
// as the console takes it across its measurements' intervals.
void MeasurePreciseRound(unsigned repeats, double counterMHz, size_t run, const std::vector<Block>& blocks,
                         std::vector<std::vector<PreciseReading>>& rounds) {
    PreciseClocks clocks{CounterFigure({counterMHz}), {NAN, NAN, NAN}, repeats};
    std::vector<PreciseReading> round;
    for (size_t m = 0; m < kCommandCount; ++m) {
        const Command* command = &kCommandTable[m];
        if (!command->precise) continue;
        std::vector<PreciseFigure> figures;
        MeasurePrecise(*command, clocks, figures);
        // Each figure's reference straight after the command's figures, in
        // core clocks of its own moment: what a throughput chain gets of the
        // core moves with whatever runs on the core's other half, and a
        // reference of another moment would judge the figure by that.
        SavedPriorities saved = RaisePriorities();
        WarmCore();
        std::vector<double> references;
        for (const PreciseFigure& f : figures) references.push_back(ReferenceClocksNow(f.reference));
        LeavePriorityScope(saved);
        size_t at = 0;
        for (const PreciseFigure& f : figures) {
            int line = command->LineIndex(f.beside);
            double designed = NAN;
            for (const Block& b : blocks)
                if (b.run == run && b.warm && b.command == command && line >= 0 &&
                    static_cast<size_t>(line) < b.values.size())
                    designed = b.values[static_cast<size_t>(line)];
            round.push_back({command, f, designed, references[at++]});
        }
    }
    rounds.push_back(round);
}

// A Markdown table cell: a bar would end the cell.
std::string Cell(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '|') out += '\\';
        out += c;
    }
    return out;
}

std::string GnuplotText(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// One panel of the chart: a value line's readings round by round, with the
// warm-up and without, against its reference (and the kernel's calibration
// where the counter's rate judges it).
void WriteReadingPanel(std::ostream& gp, int panel, const Command* command, size_t line,
                       const std::vector<Block>& blocks, const References& used, double kernelMHz) {
    console::LineLabel what = console::DescribeValueLine(command, line);
    std::vector<double> readings;
    for (bool warm : {true, false}) {
        gp << "$d" << panel << (warm ? "w" : "c") << " << EOD\n";
        std::vector<double> series = Readings(blocks, command, line, warm);
        for (size_t i = 0; i < series.size(); ++i)
            gp << i + 1 << " " << (std::isfinite(series[i]) ? std::to_string(series[i]) : "NaN") << "\n";
        gp << "EOD\n";
        readings.insert(readings.end(), series.begin(), series.end());
    }
    gp << "set title \"" << GnuplotText(what.label) << "\"\nset ylabel \"" << what.unit << "\"\n";
    // Readings all alike and nothing else on the panel leave gnuplot no range.
    Statistics s = Describe(readings);
    Reference against = ReferenceOf(command, line);
    double reference = ReferenceValue(against, used);
    if (s.finite > 0 && s.minimum == s.maximum && !std::isfinite(reference)) {
        double margin = std::fabs(s.minimum) > 0 ? std::fabs(s.minimum) * 0.01 : 0.01;
        gp << "set yrange [" << s.minimum - margin << ":" << s.maximum + margin << "]\n";
    } else {
        gp << "set autoscale y\n";
    }
    gp << "plot $d" << panel << "w using 1:2 with linespoints pt 7 ps 0.6 lc rgb \"#1f77b4\" title \"with the warm-up\", "
       << "$d" << panel << "c using 1:2 with linespoints pt 6 ps 0.6 lc rgb \"#ff7f0e\" title \"without\"";
    if (std::isfinite(reference))
        gp << ", " << reference << " with lines dt 2 lw 2 lc rgb \"#d62728\" title \""
           << ReferenceName(against) << " " << Number(reference, Decimals(command, line) + 1) << "\"";
    if (std::isfinite(kernelMHz) && (against == Reference::CounterMHz || against == Reference::CounterPeriod)) {
        double kernel = against == Reference::CounterMHz ? kernelMHz : 1000.0 / kernelMHz;
        gp << ", " << kernel << " with lines dt 3 lw 2 lc rgb \"#2ca02c\" title \"kernel "
           << Number(kernel, Decimals(command, line) + 1) << "\"";
    }
    gp << "\n";
}

// The last panel: the wall time of each measurement over its sleeps (the
// command table's floor), filled points with the warm-up, open ones without;
// over the floor, so that core-clock's 10 ms and the others' 510 or 530 share
// one scale.
void WriteWallTimePanel(std::ostream& gp, const std::vector<Block>& blocks) {
    gp << "set title \"wall time of one measurement over its sleeps (filled: with the warm-up)\"\n"
          "set ylabel \"ms over the floor\"\nset autoscale y\n";
    std::string plot = "plot ";
    const char* colours[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd", "#8c564b", "#17becf"};
    const size_t colourCount = sizeof colours / sizeof colours[0];
    for (size_t m = 0; m < kCommandCount; ++m) {
        const Command& command = kCommandTable[m];
        for (bool warm : {true, false}) {
            std::string name = "$w" + std::to_string(m) + (warm ? "w" : "c");
            gp << name << " << EOD\n";
            for (const Block& b : blocks)
                if (b.command == &command && b.warm == warm)
                    gp << b.run << " " << b.wallMs - command.SleptMs() << "\n";
            gp << "EOD\n";
            plot += std::string(plot.size() > 5 ? ", " : "") + name + " using 1:2 with linespoints pt " +
                    (warm ? "7" : "6") + " ps 0.5 lc rgb \"" + colours[m % colourCount] + "\" title \"" +
                    (warm ? command.name : "") + "\"";
        }
    }
    plot += ", 0 with lines dt 2 lc rgb \"black\" title \"the sleeps alone\"";
    gp << plot << "\n";
}

void WriteChart(const std::string& path, const std::vector<Block>& blocks, const References& used,
                double kernelMHz, unsigned runs) {
    std::ofstream gp(path);
    gp.precision(10);
    gp << "# The accuracy chart: each value's readings over the runs against its reference.\n"
          "set terminal pngcairo size 1800,1500 font \"sans,10\"\n"
          "set output ARG1\n"
          "set datafile missing NaN\n"
          "set key bmargin center horizontal font \",8\"\n"
          "set grid ytics\n"
          "set offsets graph 0, graph 0, graph 0.08, graph 0.08\n"
          "set xrange [0.5:"
       << runs + 0.5 << "]\nset xtics " << (runs < 20 ? 1 : runs / 10)
       << "\n"
          "set multiplot layout 4,3 title \"Zentorik accuracy: "
       << GnuplotText(Processor()) << ", " << runs
       << " rounds, each one run with the warm-up and one without (x: round)\"\n";
    int panel = 0;
    for (size_t m = 0; m < kCommandCount; ++m)
        for (size_t line = 0; line < kCommandTable[m].LineCount(); ++line)
            WriteReadingPanel(gp, panel++, &kCommandTable[m], line, blocks, used, kernelMHz);
    WriteWallTimePanel(gp, blocks);
    gp << "unset multiplot\n";
}

// The raw readings, one row per value line of every block.
void WriteReadingsCsv(const std::string& path, const std::vector<Block>& blocks, const References& used) {
    std::ofstream csv(path);
    csv << "run,warm_up,id,name,line,label,unit,value,reference,wall_ms\n";
    for (const Block& b : blocks) {
        for (size_t line = 0; line < b.values.size(); ++line) {
            console::LineLabel what = console::DescribeValueLine(b.command, line);
            double reference = ReferenceValue(ReferenceOf(b.command, line), used);
            char value[40] = "", ref[40] = "";
            if (std::isfinite(b.values[line])) std::snprintf(value, sizeof value, "%.17g", b.values[line]);
            if (std::isfinite(reference)) std::snprintf(ref, sizeof ref, "%.17g", reference);
            csv << b.run << "," << (b.warm ? "yes" : "no") << "," << b.command->id << "," << b.command->name
                << "," << line + 1 << ",\"" << what.label << "\"," << what.unit << "," << value << "," << ref
                << "," << b.wallMs << "\n";
        }
    }
}

// Every reference the tables print, before, after and as used; the kernel's
// calibration on a row of its own.
void WriteReferencesCsv(const std::string& path, const References& before, const References& after,
                        const References& used, double kernelMHz) {
    std::ofstream refs(path);
    refs.precision(10);
    refs << "reference,unit,before,after,used\n";
    for (const ReferenceRow& row : kReferenceRows)
        refs << "\"" << row.name << "\"," << row.unit << "," << before.*row.value << ","
             << after.*row.value << "," << used.*row.value << "\n";
    refs << "kernel boot calibration (tsc: Detected),MHz,,,"
         << (std::isfinite(kernelMHz) ? Number(kernelMHz, 3) : "") << "\n";
}

// Each value line with the warm-up and without, side by side.
void TableOfValueLines(std::ostream& md, const std::vector<Block>& blocks, const References& used) {
    md << "| value line | unit | reference | with warm-up: median | minimum | maximum | readings of 0 | "
          "error of the median | without: median | minimum | maximum | readings of 0 | error of the median |\n"
          "|---|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|\n";
    for (size_t m = 0; m < kCommandCount; ++m) {
        const Command* command = &kCommandTable[m];
        for (size_t line = 0; line < command->LineCount(); ++line) {
            console::LineLabel what = console::DescribeValueLine(command, line);
            Reference against = ReferenceOf(command, line);
            double reference = ReferenceValue(against, used);
            int d = Decimals(command, line);
            md << "| " << Cell(what.label) << " | " << what.unit << " | "
               << (std::isfinite(reference) ? Number(reference, d + 1) + " (" + ReferenceName(against) + ")" : "—");
            std::string notFinite;
            for (bool warm : {true, false}) {
                std::vector<double> readings = Readings(blocks, command, line, warm);
                Statistics s = Describe(readings);
                md << " | " << Number(s.median, d) << " | " << Number(s.minimum, d) << " | "
                   << Number(s.maximum, d) << " | " << Zeros(readings) << " of " << s.count << " | "
                   << Percent(bench::RelativeError(s.median, reference), true);
                if (s.finite != s.count)
                    notFinite += std::string(warm ? "with" : "without") + " the warm-up " +
                                 std::to_string(s.count - s.finite) + " readings not finite; ";
            }
            md << " |\n";
            if (!notFinite.empty()) md << "|   (" << notFinite << ") | | | | | | | | | | | | |\n";
        }
    }
}

// The OR forms (the lines that time one instruction by a clamped
// difference) in core clocks: what one OR costs on this core.
void TableOfOrClocks(std::ostream& md, const std::vector<Block>& blocks, const References& used) {
    md << "\nThe OR forms in core clocks (the reading over one period of the core clock, "
       << Number(used.coreMHz, 1) << " MHz):\n\n"
          "| value line | with warm-up: median | minimum | maximum | without: median | minimum | maximum |\n"
          "|---|--:|--:|--:|--:|--:|--:|\n";
    const double corePeriodNs = 1000.0 / used.coreMHz;
    for (size_t m = 0; m < kCommandCount; ++m) {
        const Command* command = &kCommandTable[m];
        for (size_t line = 0; line < command->LineCount(); ++line) {
            if (command->lines[line]->clamp != Clamp::Time) continue;
            md << "| " << Cell(console::DescribeValueLine(command, line).label);
            for (bool warm : {true, false}) {
                Statistics s = Describe(Readings(blocks, command, line, warm));
                md << " | " << Number(s.median / corePeriodNs, 2) << " | " << Number(s.minimum / corePeriodNs, 2)
                   << " | " << Number(s.maximum / corePeriodNs, 2);
            }
            md << " |\n";
        }
    }
}

// The careful figures, round by round, against their references.
void TableOfPreciseFigures(std::ostream& md, const std::vector<std::vector<PreciseReading>>& precise,
                           const References& used) {
    md << "\nCareful figures (--precise=" << kPreciseRepeats
       << "), measured each round in this process by the core's own procedures, after the two "
          "programs' runs; the designed reading is that round's, with the warm-up; a figure in core "
          "clocks is held against the benchmark's reference measured straight after it, in core "
          "clocks of that moment, and its error is the median of the rounds' ratios:\n\n"
          "| quantity | unit | designed: median | precise: median | minimum | maximum | spread of a "
          "round (median) | core clocks (median) | reference | error of the median |\n"
          "|---|---|--:|--:|--:|--:|--:|--:|--:|--:|\n";
    if (!precise.empty()) {
        for (size_t row = 0; row < precise.front().size(); ++row) {
            std::vector<double> designed, values, spreads, clocks, references, ratios;
            for (const std::vector<PreciseReading>& round : precise) {
                if (row >= round.size()) continue;
                designed.push_back(round[row].designed);
                values.push_back(round[row].figure.value);
                spreads.push_back(round[row].figure.spreadPercent);
                clocks.push_back(round[row].figure.coreClocks);
                references.push_back(round[row].referenceClocks);
                ratios.push_back(round[row].figure.coreClocks / round[row].referenceClocks);
            }
            const PreciseReading& first = precise.front()[row];
            const std::string unit = first.figure.unit;
            const int d = PreciseDecimals(unit);
            Statistics v = Describe(values), ds = Describe(designed), sp = Describe(spreads),
                       cl = Describe(clocks);
            const Reference against = first.figure.reference;
            const bool inClocks = InCoreClocks(against);
            // In core clocks: the median of the references measured beside
            // each round's figure, and the error the median of the rounds'
            // own ratios. Otherwise the references before and after the runs.
            double reference = inClocks ? Describe(references).median : ReferenceValue(against, used);
            double error = inClocks ? Describe(ratios).median - 1.0
                                    : bench::RelativeError(v.median, reference);
            md << "| " << Cell(std::string(first.command->name) + ": " + first.figure.quantity) << " | "
               << unit << " | " << (ds.finite ? Number(ds.median, d) : "—") << " | "
               << Number(v.median, d) << " | " << Number(v.minimum, d) << " | " << Number(v.maximum, d)
               << " | " << Number(sp.median, 2) << " % | " << Number(cl.median, 3) << " | "
               << (std::isfinite(reference)
                       ? Number(reference, inClocks ? 3 : d) + (inClocks ? " clocks" : "") + " (" +
                             ReferenceName(against) + ")"
                       : "—")
               << " | " << Percent(error, true) << " |\n";
        }
    }
    md << "\nCore clocks: for a time or a rate, core clocks per instruction by the ADD chains timed "
          "beside each run of the figure's pair; for the counter's rate and period, core clocks per "
          "counter tick by the core's clock read at the start of the command's figures.\n";
}

// The references themselves, and the designed clock readings against the
// kernel's calibration.
void TableOfReferences(std::ostream& md, const References& before, const References& after,
                       const References& used, double kernelMHz, const std::vector<Block>& blocks) {
    md << "\nReferences, measured by the benchmark before and after the runs:\n\n"
          "| reference | before | after | used |\n|---|--:|--:|--:|\n";
    for (const ReferenceRow& row : kReferenceRows)
        md << "| " << row.name << " (" << row.unit << ") | " << Number(before.*row.value, row.decimals)
           << " | " << Number(after.*row.value, row.decimals) << " | "
           << Number(used.*row.value, row.decimals) << " |\n";
    if (std::isfinite(kernelMHz))
        md << "| kernel's boot calibration, \"tsc: Detected\" (MHz) | | | " << Number(kernelMHz, 3) << " |\n"
           << "\nAgainst the kernel's calibration, with the warm-up: frequency median "
           << Percent(bench::RelativeError(WarmMedianJudgedBy(blocks, Reference::CounterMHz), kernelMHz), true)
           << ", takt median "
           << Percent(bench::RelativeError(WarmMedianJudgedBy(blocks, Reference::CounterPeriod),
                                           1000.0 / kernelMHz),
                      true)
           << ".\n";
    else
        md << "\nThe kernel's boot calibration (\"tsc: Detected\") could not be read here.\n";
}

// Each measurement's wall time against its floor, its sleeps alone.
void TableOfWallTimes(std::ostream& md, const std::vector<Block>& blocks) {
    md << "\nWall time of one measurement, from one block to the next (the first of a run also holds "
          "the program's start):\n\n"
          "| measurement | floor (ms) | with warm-up: median (ms) | over the floor | without: median (ms) | over the floor |\n"
          "|---|--:|--:|--:|--:|--:|\n";
    for (size_t m = 0; m < kCommandCount; ++m) {
        const Command& command = kCommandTable[m];
        md << "| " << command.name << " | " << Number(command.SleptMs(), 0);
        for (bool warm : {true, false}) {
            Statistics s = Describe(WallTimes(blocks, &command, warm));
            md << " | " << Number(s.median, 1) << " | "
               << Percent(bench::RelativeError(s.median, command.SleptMs()), true);
        }
        md << " |\n";
    }
}

// RUNS from the command line: a count from 1 to 1000000, or 0 for none.
unsigned long ParseRuns(const char* text) {
    char* end = nullptr;
    unsigned long runs = std::strtoul(text, &end, 10);
    if (*text < '0' || *text > '9' || *end || runs < 1 || runs > 1000000) return 0;
    return runs;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: zentorik_accuracy ZENTORIK ZENTORIK_COLD RUNS OUTDIR\n");
        return 2;
    }
    const std::string binary = argv[1], cold = argv[2], outDir = argv[4];
    const unsigned long runs = ParseRuns(argv[3]);
    if (runs == 0) {
        std::fprintf(stderr, "zentorik_accuracy: RUNS '%s' is not a count from 1 to 1000000\n", argv[3]);
        return 2;
    }

    std::fprintf(stderr, "zentorik_accuracy: measuring the references (about 6 s)\n");
    References before = MeasureReferences();
    std::fprintf(stderr, "zentorik_accuracy: %lu rounds of one run with the warm-up and one without (about %.0f s)\n",
                 runs, static_cast<double>(runs) * 6.3);
    std::vector<Block> blocks;
    std::vector<std::vector<PreciseReading>> precise;
    for (size_t round = 1; round <= runs; ++round) {
        const CounterMark first = MarkCounter();
        if (!RunProgram(binary, true, round, blocks) || !RunProgram(cold, false, round, blocks)) return 1;
        MeasurePreciseRound(kPreciseRepeats, CounterMHzBetween(first, MarkCounter()), round, blocks, precise);
        if (round % 5 == 0 || round == runs) std::fprintf(stderr, "zentorik_accuracy: %zu of %lu rounds\n", round, runs);
    }
    std::fprintf(stderr, "zentorik_accuracy: measuring the references again\n");
    References after = MeasureReferences();
    References used = Between(before, after);
    double kernelMHz = KernelCalibrationMHz();

    WriteReadingsCsv(outDir + "/readings.csv", blocks, used);
    WriteReferencesCsv(outDir + "/references.csv", before, after, used, kernelMHz);
    WriteChart(outDir + "/chart.gp", blocks, used, kernelMHz, static_cast<unsigned>(runs));

    std::ostringstream md;
    utsname system{};
    uname(&system);
    md << "Processor: " << Processor() << "; Linux " << system.release << "; " << runs
       << " rounds, each one run of the seven measurements with the warm-up and one without.\n\n";
    TableOfValueLines(md, blocks, used);
    TableOfOrClocks(md, blocks, used);
    TableOfPreciseFigures(md, precise, used);
    TableOfReferences(md, before, after, used, kernelMHz, blocks);
    TableOfWallTimes(md, blocks);
    std::ofstream(outDir + "/table.md") << md.str();
    std::cout << md.str();
    return 0;
}
