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

#include "args.h"
#include "cpuinfo.h"
#include "precise.h"
#include "reference.h"
#include "report.h"
#include "formulas.h"
#include "stats.h"

namespace {

// The measurements in the command table's order, and how many value lines each has.
struct Measured {
    const char* name;  // its row of the core's command table
    size_t lines;
    double floorMs;  // its sleeps: one 10 ms settle per scope and the 500 ms interval
};
const size_t kMeasuredCount = 7;
const Measured kMeasurements[kMeasuredCount] = {
    {"or-asm", 3, 530}, {"or-compiled", 3, 530}, {"frequency", 1, 510}, {"takt", 1, 510},
    {"mips", 1, 510},   {"flops", 1, 510},       {"core-clock", 1, 10},
};

const Command* CommandOf(const Measured& m) { return CommandNamed(m.name); }

// Runs of each loop of a careful pair, as the console's --precise default.
const unsigned kPreciseRepeats = console::kDefaultPrecise;

struct References {
    double counterMHz = NAN;     // RDTSC against CLOCK_MONOTONIC_RAW
    double coreMHz = NAN;        // the dependent ADD chain
    double secondCoreMHz = NAN;  // the dependent NOT chain, for core-clock
    double faddNs = NAN;         // one FADD of a non-popping dependent chain
};

// What a value line is set against: the counter's rate (the frequency, and
// its period), the core's clock (MIPS at one instruction per clock, and the
// register forms of OR at one clock each), the core's clock by a chain of
// another instruction and loop than either the program's or the ADD chain
// (core-clock), or nothing.
enum class Against { Nothing, CounterMHz, CounterPeriod, CoreMHz, CorePeriod, SecondCoreMHz };

Against ReferenceOf(const Command* command, size_t line) {
    if (!command) return Against::Nothing;
    if (command->id == kNoMenuItem) return Against::SecondCoreMHz;  // core-clock
    switch (command->id) {
        case 40001: return Against::CounterMHz;
        case 40002: return Against::CounterPeriod;
        case 40011: return Against::CoreMHz;
        case 40009: return line < 2 ? Against::CorePeriod : Against::Nothing;  // OR AL,BL; OR EBX,imm
        default: return Against::Nothing;
    }
}

double ReferenceValue(Against against, const References& r) {
    switch (against) {
        case Against::CounterMHz: return r.counterMHz;
        case Against::CounterPeriod: return 1000.0 / r.counterMHz;
        case Against::CoreMHz: return r.coreMHz;
        case Against::CorePeriod: return 1000.0 / r.coreMHz;
        case Against::SecondCoreMHz: return r.secondCoreMHz;
        default: return NAN;
    }
}

const char* ReferenceName(Against against) {
    switch (against) {
        case Against::CounterMHz: return "counter rate";
        case Against::CounterPeriod: return "1 / counter rate";
        case Against::CoreMHz: return "core clock";
        case Against::CorePeriod: return "1 core clock";
        case Against::SecondCoreMHz: return "core clock, NOT chain";
        default: return "";
    }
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
    return r;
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

// Runs the console program once through the seven measurements and takes its
// JSON lines as they come, as round `run`.
bool RunProgram(const std::string& binary, bool warm, size_t run, std::vector<Block>& blocks) {
    const unsigned runs = 1;
    int out[2];
    if (pipe(out) != 0) return false;
    std::vector<const char*> argv = {binary.c_str(), "--repeat", "1", "--json"};
    for (const Measured& m : kMeasurements) argv.push_back(m.name);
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
    std::vector<size_t> seen(kMeasuredCount, 0);
    char buffer[4096];
    bool good = true;
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
        double now = Seconds();
        pending.append(buffer, static_cast<size_t>(n));
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            console::Block read;
            if (!console::ReadBlockJson(pending.substr(0, end), read) || !read.command) {
                std::fprintf(stderr, "zentorik_accuracy: not a block: %s\n", pending.substr(0, end).c_str());
                good = false;
                continue;
            }
            Block block{read.command, run, warm, read.values, (now - last) * 1000.0};
            last = now;
            for (size_t m = 0; m < kMeasuredCount; ++m)
                if (CommandOf(kMeasurements[m]) == block.command) ++seen[m];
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
    for (size_t m = 0; m < kMeasuredCount; ++m)
        if (seen[m] != runs) {
            std::fprintf(stderr, "zentorik_accuracy: %zu blocks of %s, not %u\n", seen[m],
                         kMeasurements[m].name, runs);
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

// One careful figure of one round, as the core's own procedure gave it, and
// the designed reading of that round's warm block it stands beside.
struct PreciseReading {
    const Command* command;
    PreciseFigure figure;
    double designed;
};

// The careful figures of one round, measured in this process by the same
// procedures the console's --precise runs, each command's after the core's
// clock is read again, as the console does.
void MeasurePreciseRound(unsigned repeats, size_t run, const std::vector<Block>& blocks,
                         std::vector<std::vector<PreciseReading>>& rounds) {
    PreciseClocks clocks = MeasurePreciseClocks(repeats);
    std::vector<PreciseReading> round;
    for (const Measured& m : kMeasurements) {
        const Command* command = CommandOf(m);
        if (!command->precise) continue;
        clocks.coreMHz = MeasureCoreClock();
        std::vector<PreciseFigure> figures;
        command->precise(clocks, figures);
        for (const PreciseFigure& f : figures) {
            double designed = NAN;
            for (const Block& b : blocks)
                if (b.run == run && b.warm && b.command == command && f.designedLine >= 0 &&
                    static_cast<size_t>(f.designedLine) < b.values.size())
                    designed = b.values[static_cast<size_t>(f.designedLine)];
            round.push_back({command, f, designed});
        }
    }
    rounds.push_back(round);
}

// What a careful figure is set against, and the name of it; NaN where there
// is none (the throughputs, the memory forms). `inClocks`: the reference is
// in core clocks, and the figure's own core clocks (through the core-clock
// the same round read beside it) are set against it, so that the core's
// clock drifting between rounds does not count as an error.
double PreciseReference(const PreciseReading& p, const References& r, std::string& name,
                        bool& inClocks) {
    const std::string quantity = p.figure.quantity;
    auto is = [&](const char* q) { return quantity == q; };
    auto ends = [&](const char* tail) {
        std::string t = tail;
        return quantity.size() >= t.size() && quantity.compare(quantity.size() - t.size(), t.size(), t) == 0;
    };
    inClocks = false;
    if (ends("latency") && quantity.find("[v]") == std::string::npos &&
        quantity.find("OR") != std::string::npos) {
        name = "1 core clock";
        inClocks = true;
        return 1.0;
    }
    if (is("FADD latency")) {
        name = "FADD chain, non-popping, by the ADD chain's clock";
        inClocks = true;
        return r.faddNs * r.coreMHz / 1000.0;
    }
    if (is("ADD/SUB chain")) {
        name = "core clock (ADD chain)";
        return r.coreMHz;
    }
    if (is("ADD/SUB chain, instructions per core clock")) {
        name = "1 per clock";
        return 1.0;
    }
    if (is("counter rate over the measured interval")) {
        name = "counter rate";
        return r.counterMHz;
    }
    if (is("counter period over the measured interval")) {
        name = "1 / counter rate";
        return 1000.0 / r.counterMHz;
    }
    if (is("core clock")) {
        name = "core clock, NOT chain";
        return r.secondCoreMHz;
    }
    if (is("core clock period")) {
        name = "1 / core clock, NOT chain";
        return 1000.0 / r.secondCoreMHz;
    }
    name = "";
    return NAN;
}

int PreciseDecimals(const std::string& unit) {
    if (unit == "MHz") return 3;
    if (unit == "ns") return 4;
    if (unit == "per clock") return 3;
    return 1;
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
    for (const Measured& m : kMeasurements) {
        for (size_t line = 0; line < m.lines; ++line) {
            console::ValueLine what = console::DescribeValueLine(CommandOf(m), line);
            std::vector<double> readings;
            for (bool warm : {true, false}) {
                gp << "$d" << panel << (warm ? "w" : "c") << " << EOD\n";
                std::vector<double> series = Readings(blocks, CommandOf(m), line, warm);
                for (size_t i = 0; i < series.size(); ++i)
                    gp << i + 1 << " " << (std::isfinite(series[i]) ? std::to_string(series[i]) : "NaN") << "\n";
                gp << "EOD\n";
                readings.insert(readings.end(), series.begin(), series.end());
            }
            gp << "set title \"" << GnuplotText(what.label) << "\"\nset ylabel \"" << what.unit << "\"\n";
            // Readings all alike and nothing else on the panel leave gnuplot no range.
            Statistics s = Describe(readings);
            Against against = ReferenceOf(CommandOf(m), line);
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
                   << ReferenceName(against) << " " << Number(reference, Decimals(CommandOf(m), line) + 1) << "\"";
            if (std::isfinite(kernelMHz) && (against == Against::CounterMHz || against == Against::CounterPeriod)) {
                double kernel = against == Against::CounterMHz ? kernelMHz : 1000.0 / kernelMHz;
                gp << ", " << kernel << " with lines dt 3 lw 2 lc rgb \"#2ca02c\" title \"kernel " << Number(kernel, Decimals(CommandOf(m), line) + 1) << "\"";
            }
            gp << "\n";
            ++panel;
        }
    }
    // The wall time of each measurement against its floor: filled points
    // with the warm-up, open ones without.
    // Over the floor, so that core-clock's 10 ms and the others' 510 or 530
    // share one scale.
    gp << "set title \"wall time of one measurement over its sleeps (filled: with the warm-up)\"\n"
          "set ylabel \"ms over the floor\"\nset autoscale y\n";
    std::string plot = "plot ";
    const char* colours[kMeasuredCount] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd", "#8c564b", "#17becf"};
    for (size_t m = 0; m < kMeasuredCount; ++m) {
        for (bool warm : {true, false}) {
            std::string name = "$w" + std::to_string(m) + (warm ? "w" : "c");
            gp << name << " << EOD\n";
            for (const Block& b : blocks)
                if (b.command == CommandOf(kMeasurements[m]) && b.warm == warm)
                    gp << b.run << " " << b.wallMs - kMeasurements[m].floorMs << "\n";
            gp << "EOD\n";
            plot += std::string(plot.size() > 5 ? ", " : "") + name + " using 1:2 with linespoints pt " +
                    (warm ? "7" : "6") + " ps 0.5 lc rgb \"" + colours[m] + "\" title \"" +
                    (warm ? kMeasurements[m].name : "") + "\"";
        }
    }
    plot += ", 0 with lines dt 2 lc rgb \"black\" title \"the sleeps alone\"";
    gp << plot << "\nunset multiplot\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: zentorik_accuracy ZENTORIK ZENTORIK_COLD RUNS OUTDIR\n");
        return 2;
    }
    const std::string binary = argv[1], cold = argv[2], outDir = argv[4];
    char* end = nullptr;
    unsigned long runs = std::strtoul(argv[3], &end, 10);
    if (*argv[3] < '0' || *argv[3] > '9' || *end || runs < 1 || runs > 1000000) {
        std::fprintf(stderr, "zentorik_accuracy: RUNS '%s' is not a count from 1 to 1000000\n", argv[3]);
        return 2;
    }

    std::fprintf(stderr, "zentorik_accuracy: measuring the references (about 4 s)\n");
    References before = MeasureReferences();
    std::fprintf(stderr, "zentorik_accuracy: %lu rounds of one run with the warm-up and one without (about %.0f s)\n",
                 runs, static_cast<double>(runs) * 6.3);
    std::vector<Block> blocks;
    std::vector<std::vector<PreciseReading>> precise;
    for (size_t round = 1; round <= runs; ++round) {
        if (!RunProgram(binary, true, round, blocks) || !RunProgram(cold, false, round, blocks)) return 1;
        MeasurePreciseRound(kPreciseRepeats, round, blocks, precise);
        if (round % 5 == 0 || round == runs) std::fprintf(stderr, "zentorik_accuracy: %zu of %lu rounds\n", round, runs);
    }
    std::fprintf(stderr, "zentorik_accuracy: measuring the references again\n");
    References after = MeasureReferences();
    References used{(before.counterMHz + after.counterMHz) / 2, (before.coreMHz + after.coreMHz) / 2,
                    (before.secondCoreMHz + after.secondCoreMHz) / 2, (before.faddNs + after.faddNs) / 2};
    // The console's own reader of the kernel log; 0 where it has no such line.
    double kernelMHz = console::KernelCalibrationMHz(
        CommandOutput("{ dmesg; journalctl -k -b --no-pager -q; } 2>/dev/null"));
    if (kernelMHz == 0) kernelMHz = NAN;

    // The raw readings and the references.
    std::ofstream csv(outDir + "/readings.csv");
    csv << "run,warm_up,id,name,line,label,unit,value,reference,wall_ms\n";
    for (const Block& b : blocks) {
        const char* name = b.command->name;
        for (size_t line = 0; line < b.values.size(); ++line) {
            console::ValueLine what = console::DescribeValueLine(b.command, line);
            double reference = ReferenceValue(ReferenceOf(b.command, line), used);
            char value[40] = "", ref[40] = "";
            if (std::isfinite(b.values[line])) std::snprintf(value, sizeof value, "%.17g", b.values[line]);
            if (std::isfinite(reference)) std::snprintf(ref, sizeof ref, "%.17g", reference);
            csv << b.run << "," << (b.warm ? "yes" : "no") << "," << b.command->id << "," << name << "," << line + 1
                << ",\"" << what.label << "\"," << what.unit << "," << value << "," << ref << "," << b.wallMs
                << "\n";
        }
    }
    std::ofstream refs(outDir + "/references.csv");
    refs.precision(10);
    refs << "reference,unit,before,after,used\n"
         << "counter rate (RDTSC against CLOCK_MONOTONIC_RAW),MHz," << before.counterMHz << ","
         << after.counterMHz << "," << used.counterMHz << "\n"
         << "core clock (dependent ADD chain),MHz," << before.coreMHz << "," << after.coreMHz << ","
         << used.coreMHz << "\n"
         << "kernel boot calibration (tsc: Detected),MHz,,,"
         << (std::isfinite(kernelMHz) ? Number(kernelMHz, 3) : "") << "\n";
    WriteChart(outDir + "/chart.gp", blocks, used, kernelMHz, static_cast<unsigned>(runs));

    // The table: each value line with the warm-up and without, side by side.
    std::ostringstream md;
    utsname system{};
    uname(&system);
    md << "Processor: " << Processor() << "; Linux " << system.release << "; " << runs
       << " rounds, each one run of the seven measurements with the warm-up and one without.\n\n";
    md << "| value line | unit | reference | with warm-up: median | minimum | maximum | readings of 0 | "
          "error of the median | without: median | minimum | maximum | readings of 0 | error of the median |\n"
          "|---|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|\n";
    double frequencyMedian = NAN, taktMedian = NAN;
    for (const Measured& m : kMeasurements) {
        for (size_t line = 0; line < m.lines; ++line) {
            console::ValueLine what = console::DescribeValueLine(CommandOf(m), line);
            Against against = ReferenceOf(CommandOf(m), line);
            double reference = ReferenceValue(against, used);
            int d = Decimals(CommandOf(m), line);
            md << "| " << Cell(what.label) << " | " << what.unit << " | "
               << (std::isfinite(reference) ? Number(reference, d + 1) + " (" + ReferenceName(against) + ")" : "—");
            std::string notFinite;
            for (bool warm : {true, false}) {
                std::vector<double> readings = Readings(blocks, CommandOf(m), line, warm);
                Statistics s = Describe(readings);
                if (warm && CommandOf(m)->id == IDM_FREQUENCY) frequencyMedian = s.median;
                if (warm && CommandOf(m)->id == IDM_TAKT) taktMedian = s.median;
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

    // The OR forms in core clocks: what one OR costs on this core.
    md << "\nThe OR forms in core clocks (the reading over one period of the core clock, "
       << Number(used.coreMHz, 1) << " MHz):\n\n"
          "| value line | with warm-up: median | minimum | maximum | without: median | minimum | maximum |\n"
          "|---|--:|--:|--:|--:|--:|--:|\n";
    const double corePeriodNs = 1000.0 / used.coreMHz;
    for (const Measured& m : kMeasurements) {
        if (CommandOf(m)->id != IDM_OR_ASM && CommandOf(m)->id != IDM_OR_COMPILED) continue;
        for (size_t line = 0; line < m.lines; ++line) {
            md << "| " << Cell(console::DescribeValueLine(CommandOf(m), line).label);
            for (bool warm : {true, false}) {
                Statistics s = Describe(Readings(blocks, CommandOf(m), line, warm));
                md << " | " << Number(s.median / corePeriodNs, 2) << " | " << Number(s.minimum / corePeriodNs, 2)
                   << " | " << Number(s.maximum / corePeriodNs, 2);
            }
            md << " |\n";
        }
    }

    // The careful figures, round by round, against their references.
    md << "\nCareful figures (--precise=" << kPreciseRepeats
       << "), measured each round in this process by the core's own procedures, after the two "
          "programs' runs; the designed reading is that round's, with the warm-up:\n\n"
          "| quantity | unit | designed: median | precise: median | minimum | maximum | spread of a "
          "round (median) | core clocks (median) | reference | error of the median |\n"
          "|---|---|--:|--:|--:|--:|--:|--:|--:|--:|\n";
    if (!precise.empty()) {
        for (size_t row = 0; row < precise.front().size(); ++row) {
            std::vector<double> designed, values, spreads, clocks;
            for (const std::vector<PreciseReading>& round : precise) {
                if (row >= round.size()) continue;
                designed.push_back(round[row].designed);
                values.push_back(round[row].figure.value);
                spreads.push_back(round[row].figure.spreadPercent);
                clocks.push_back(round[row].figure.coreClocks);
            }
            const PreciseReading& first = precise.front()[row];
            const std::string unit = first.figure.unit;
            const int d = PreciseDecimals(unit);
            Statistics v = Describe(values), ds = Describe(designed),
                              sp = Describe(spreads), cl = Describe(clocks);
            std::string refName;
            bool inClocks = false;
            double reference = PreciseReference(first, used, refName, inClocks);
            md << "| " << Cell(std::string(first.command->name) + ": " + first.figure.quantity) << " | "
               << unit << " | " << (ds.finite ? Number(ds.median, d) : "—") << " | "
               << Number(v.median, d) << " | " << Number(v.minimum, d) << " | " << Number(v.maximum, d)
               << " | " << Number(sp.median, 2) << " % | " << Number(cl.median, 3) << " | "
               << (std::isfinite(reference)
                       ? Number(reference, inClocks ? 3 : d) + (inClocks ? " clocks" : "") + " (" + refName + ")"
                       : "—")
               << " | " << Percent(bench::RelativeError(inClocks ? cl.median : v.median, reference), true)
               << " |\n";
        }
    }
    md << "\nCore clocks: for a time, the figure over the period of the core-clock the same round "
          "read just before; for the counter's rate and period, core clocks per counter tick; for a "
          "rate, core clocks per instruction.\n";

    md << "\nReferences, measured by the benchmark before and after the runs:\n\n"
          "| reference | before | after | used |\n|---|--:|--:|--:|\n"
       << "| counter rate, RDTSC against CLOCK_MONOTONIC_RAW over 2 s (MHz) | "
       << Number(before.counterMHz, 3) << " | " << Number(after.counterMHz, 3) << " | "
       << Number(used.counterMHz, 3) << " |\n"
       << "| core clock, 64 dependent ADDs per iteration, N against 2N (MHz) | "
       << Number(before.coreMHz, 1) << " | " << Number(after.coreMHz, 1) << " | "
       << Number(used.coreMHz, 1) << " |\n"
       << "| core clock, 100 dependent NOTs per iteration, N against 3N (MHz) | "
       << Number(before.secondCoreMHz, 1) << " | " << Number(after.secondCoreMHz, 1) << " | "
       << Number(used.secondCoreMHz, 1) << " |\n"
       << "| FADD latency, non-popping dependent chain (ns) | " << Number(before.faddNs, 4) << " | "
       << Number(after.faddNs, 4) << " | " << Number(used.faddNs, 4) << " |\n";
    if (std::isfinite(kernelMHz))
        md << "| kernel's boot calibration, \"tsc: Detected\" (MHz) | | | " << Number(kernelMHz, 3) << " |\n"
           << "\nAgainst the kernel's calibration, with the warm-up: frequency median "
           << Percent(bench::RelativeError(frequencyMedian, kernelMHz), true) << ", takt median "
           << Percent(bench::RelativeError(taktMedian, 1000.0 / kernelMHz), true) << ".\n";
    else
        md << "\nThe kernel's boot calibration (\"tsc: Detected\") could not be read here.\n";

    md << "\nWall time of one measurement, from one block to the next (the first of a run also holds "
          "the program's start):\n\n"
          "| measurement | floor (ms) | with warm-up: median (ms) | over the floor | without: median (ms) | over the floor |\n"
          "|---|--:|--:|--:|--:|--:|\n";
    for (const Measured& m : kMeasurements) {
        md << "| " << m.name << " | " << Number(m.floorMs, 0);
        for (bool warm : {true, false}) {
            Statistics s = Describe(WallTimes(blocks, CommandOf(m), warm));
            md << " | " << Number(s.median, 1) << " | " << Percent(bench::RelativeError(s.median, m.floorMs), true);
        }
        md << " |\n";
    }
    std::ofstream(outDir + "/table.md") << md.str();
    std::cout << md.str();
    return 0;
}
