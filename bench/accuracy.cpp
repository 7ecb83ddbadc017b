// zentorik_accuracy ZENTORIK K OUTDIR
//
// Runs each of the six measurements K times, interleaved, through the console
// program (--repeat K --json), and sets every value line against a reference
// measured here, before and after those runs: the counter's true rate for the
// frequency and the clock period, the core's clock for MIPS and the register
// forms of OR. Prints a Markdown table and writes the raw readings (CSV), the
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

#include "json.h"
#include "args.h"
#include "reference.h"
#include "report.h"
#include "stats.h"

namespace {

// The six measurements in menu order, and how many value lines each has.
struct Measurement {
    unsigned id;
    const char* name;
    size_t lines;
    double floorMs;  // its sleeps: one 10 ms settle per scope and the 500 ms interval
};
const Measurement kMeasurements[6] = {
    {40009, "or-asm", 3, 530},   {40010, "or-compiled", 3, 530}, {40001, "frequency", 1, 510},
    {40002, "takt", 1, 510},     {40011, "mips", 1, 510},        {40012, "flops", 1, 510},
};

struct References {
    double counterMHz = NAN;  // RDTSC against CLOCK_MONOTONIC_RAW
    double coreMHz = NAN;     // the dependent ADD chain
};

// What a value line is set against: the counter's rate (the frequency, and
// its period), the core's clock (MIPS at one instruction per clock, and the
// register forms of OR at one clock each), or nothing.
enum class Against { Nothing, CounterMHz, CounterPeriod, CoreMHz, CorePeriod };

Against ReferenceOf(unsigned id, size_t line) {
    switch (id) {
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
        default: return NAN;
    }
}

const char* ReferenceName(Against against) {
    switch (against) {
        case Against::CounterMHz: return "counter rate";
        case Against::CounterPeriod: return "1 / counter rate";
        case Against::CoreMHz: return "core clock";
        case Against::CorePeriod: return "1 core clock";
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
    unsigned id;
    size_t run;
    std::vector<double> values;  // NaN where the program gave null
    double wallMs;
};

// Runs the console program and takes its JSON lines as they come.
bool RunProgram(const std::string& binary, unsigned runs, std::vector<Block>& blocks) {
    int out[2];
    if (pipe(out) != 0) return false;
    std::string repeat = std::to_string(runs);
    std::vector<const char*> argv = {binary.c_str(), "--repeat", repeat.c_str(), "--json"};
    for (const Measurement& m : kMeasurements) argv.push_back(m.name);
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
    std::vector<size_t> seen(6, 0);
    char buffer[4096];
    bool good = true;
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
        double now = Seconds();
        pending.append(buffer, static_cast<size_t>(n));
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            json::Value object;
            const json::Value *id, *values;
            if (!json::Parse(pending.substr(0, end), object) || !(id = object.Find("id")) ||
                !(values = object.Find("values"))) {
                std::fprintf(stderr, "zentorik_accuracy: not a block: %s\n", pending.substr(0, end).c_str());
                good = false;
                continue;
            }
            Block block{static_cast<unsigned>(id->number), 0, {}, (now - last) * 1000.0};
            last = now;
            for (const json::Value& v : values->array)
                block.values.push_back(v.type == json::Value::Number ? v.number : NAN);
            for (size_t m = 0; m < 6; ++m)
                if (kMeasurements[m].id == block.id) block.run = ++seen[m];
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
    for (size_t m = 0; m < 6; ++m)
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
int Decimals(unsigned id, size_t line) {
    int decimals = console::DescribeValueLine(id, line).decimals;
    return decimals < 1 ? 1 : decimals;
}

// A value line's readings, run by run.
std::vector<double> Readings(const std::vector<Block>& blocks, unsigned id, size_t line) {
    std::vector<double> readings;
    for (const Block& b : blocks)
        if (b.id == id && line < b.values.size()) readings.push_back(b.values[line]);
    return readings;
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
       << " runs of each measurement, interleaved (x: run)\"\n";
    int panel = 0;
    for (const Measurement& m : kMeasurements) {
        for (size_t line = 0; line < m.lines; ++line) {
            console::ValueLine what = console::DescribeValueLine(m.id, line);
            gp << "$d" << panel << " << EOD\n";
            std::vector<double> readings = Readings(blocks, m.id, line);
            for (size_t i = 0; i < readings.size(); ++i)
                gp << i + 1 << " " << (std::isfinite(readings[i]) ? std::to_string(readings[i]) : "NaN") << "\n";
            gp << "EOD\n";
            gp << "set title \"" << GnuplotText(what.label) << "\"\nset ylabel \"" << what.unit << "\"\n";
            // Readings all alike and nothing else on the panel leave gnuplot no range.
            bench::Statistics s = bench::Describe(readings);
            Against against = ReferenceOf(m.id, line);
            double reference = ReferenceValue(against, used);
            if (s.finite > 0 && s.minimum == s.maximum && !std::isfinite(reference)) {
                double margin = std::fabs(s.minimum) > 0 ? std::fabs(s.minimum) * 0.01 : 0.01;
                gp << "set yrange [" << s.minimum - margin << ":" << s.maximum + margin << "]\n";
            } else {
                gp << "set autoscale y\n";
            }
            gp << "plot $d" << panel << " using 1:2 with linespoints pt 7 ps 0.6 lc rgb \"#1f77b4\" title \"readings\"";
            if (std::isfinite(reference))
                gp << ", " << reference << " with lines dt 2 lw 2 lc rgb \"#d62728\" title \""
                   << ReferenceName(against) << " " << Number(reference, Decimals(m.id, line) + 1) << "\"";
            if (std::isfinite(kernelMHz) && (against == Against::CounterMHz || against == Against::CounterPeriod)) {
                double kernel = against == Against::CounterMHz ? kernelMHz : 1000.0 / kernelMHz;
                gp << ", " << kernel << " with lines dt 3 lw 2 lc rgb \"#2ca02c\" title \"kernel " << Number(kernel, Decimals(m.id, line) + 1) << "\"";
            }
            gp << "\n";
            ++panel;
        }
    }
    // The wall time of each measurement against its floor.
    gp << "set title \"wall time of one measurement\"\nset ylabel \"ms\"\nset autoscale y\n";
    std::string plot = "plot ";
    const char* colours[6] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd", "#8c564b"};
    for (size_t m = 0; m < 6; ++m) {
        gp << "$w" << m << " << EOD\n";
        for (const Block& b : blocks)
            if (b.id == kMeasurements[m].id) gp << b.run << " " << b.wallMs << "\n";
        gp << "EOD\n";
        plot += std::string(m ? ", " : "") + "$w" + std::to_string(m) +
                " using 1:2 with linespoints pt 7 ps 0.5 lc rgb \"" + colours[m] + "\" title \"" +
                kMeasurements[m].name + "\"";
    }
    plot += ", 510 with lines dt 2 lc rgb \"black\" title \"floor 510\", 530 with lines dt 3 lc rgb \"black\" title \"floor 530\"";
    gp << plot << "\nunset multiplot\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: zentorik_accuracy ZENTORIK RUNS OUTDIR\n");
        return 2;
    }
    const std::string binary = argv[1], outDir = argv[3];
    char* end = nullptr;
    unsigned long runs = std::strtoul(argv[2], &end, 10);
    if (*argv[2] < '0' || *argv[2] > '9' || *end || runs < 1 || runs > 1000000) {
        std::fprintf(stderr, "zentorik_accuracy: RUNS '%s' is not a count from 1 to 1000000\n", argv[2]);
        return 2;
    }

    std::fprintf(stderr, "zentorik_accuracy: measuring the references (about 4 s)\n");
    References before = MeasureReferences();
    std::fprintf(stderr, "zentorik_accuracy: running each measurement %lu times (about %.0f s)\n", runs,
                 static_cast<double>(runs) * 3.14);
    std::vector<Block> blocks;
    if (!RunProgram(binary, static_cast<unsigned>(runs), blocks)) return 1;
    std::fprintf(stderr, "zentorik_accuracy: measuring the references again\n");
    References after = MeasureReferences();
    References used{(before.counterMHz + after.counterMHz) / 2, (before.coreMHz + after.coreMHz) / 2};
    double kernelMHz = bench::KernelTscMHz(
        CommandOutput("{ dmesg; journalctl -k -b --no-pager -q; } 2>/dev/null"));

    // The raw readings and the references.
    std::ofstream csv(outDir + "/readings.csv");
    csv << "run,id,name,line,label,unit,value,reference,wall_ms\n";
    for (const Block& b : blocks) {
        const char* name = console::FindCommand(b.id) ? console::FindCommand(b.id)->name : "";
        for (size_t line = 0; line < b.values.size(); ++line) {
            console::ValueLine what = console::DescribeValueLine(b.id, line);
            double reference = ReferenceValue(ReferenceOf(b.id, line), used);
            char value[40] = "", ref[40] = "";
            if (std::isfinite(b.values[line])) std::snprintf(value, sizeof value, "%.17g", b.values[line]);
            if (std::isfinite(reference)) std::snprintf(ref, sizeof ref, "%.17g", reference);
            csv << b.run << "," << b.id << "," << name << "," << line + 1 << ",\"" << what.label
                << "\"," << what.unit << "," << value << "," << ref << "," << b.wallMs << "\n";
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

    // The table.
    std::ostringstream md;
    utsname system{};
    uname(&system);
    md << "Processor: " << Processor() << "; Linux " << system.release << "; " << runs
       << " runs of each measurement, interleaved.\n\n";
    md << "| value line | unit | median | minimum | maximum | spread | reference | error of the median |\n"
          "|---|---|--:|--:|--:|--:|--:|--:|\n";
    double frequencyMedian = NAN, taktMedian = NAN;
    for (const Measurement& m : kMeasurements) {
        for (size_t line = 0; line < m.lines; ++line) {
            console::ValueLine what = console::DescribeValueLine(m.id, line);
            bench::Statistics s = bench::Describe(Readings(blocks, m.id, line));
            Against against = ReferenceOf(m.id, line);
            double reference = ReferenceValue(against, used);
            int d = Decimals(m.id, line);
            if (m.id == 40001) frequencyMedian = s.median;
            if (m.id == 40002) taktMedian = s.median;
            md << "| " << Cell(what.label) << " | " << what.unit << " | " << Number(s.median, d) << " | "
               << Number(s.minimum, d) << " | " << Number(s.maximum, d) << " | "
               << Percent(s.spread, false) << " | "
               << (std::isfinite(reference) ? Number(reference, d + 1) + " (" + ReferenceName(against) + ")" : "—")
               << " | " << Percent(bench::RelativeError(s.median, reference), true) << " |\n";
            if (s.finite != s.count) md << "|   (" << s.count - s.finite << " readings not finite) | | | | | | | |\n";
        }
    }
    md << "\nReferences, measured by the benchmark before and after the runs:\n\n"
          "| reference | before | after | used |\n|---|--:|--:|--:|\n"
       << "| counter rate, RDTSC against CLOCK_MONOTONIC_RAW over 2 s (MHz) | "
       << Number(before.counterMHz, 3) << " | " << Number(after.counterMHz, 3) << " | "
       << Number(used.counterMHz, 3) << " |\n"
       << "| core clock, 64 dependent ADDs per iteration, N against 2N (MHz) | "
       << Number(before.coreMHz, 1) << " | " << Number(after.coreMHz, 1) << " | "
       << Number(used.coreMHz, 1) << " |\n";
    if (std::isfinite(kernelMHz))
        md << "| kernel's boot calibration, \"tsc: Detected\" (MHz) | | | " << Number(kernelMHz, 3) << " |\n"
           << "\nAgainst the kernel's calibration: frequency median "
           << Percent(bench::RelativeError(frequencyMedian, kernelMHz), true) << ", takt median "
           << Percent(bench::RelativeError(taktMedian, 1000.0 / kernelMHz), true) << ".\n";
    else
        md << "\nThe kernel's boot calibration (\"tsc: Detected\") could not be read here.\n";

    md << "\nWall time of one measurement, from one block to the next:\n\n"
          "| measurement | median (ms) | minimum | maximum | floor (ms) | median over the floor |\n"
          "|---|--:|--:|--:|--:|--:|\n";
    for (const Measurement& m : kMeasurements) {
        std::vector<double> wall;
        for (const Block& b : blocks)
            if (b.id == m.id) wall.push_back(b.wallMs);
        bench::Statistics s = bench::Describe(wall);
        md << "| " << m.name << " | " << Number(s.median, 1) << " | " << Number(s.minimum, 1) << " | "
           << Number(s.maximum, 1) << " | " << Number(m.floorMs, 0) << " | "
           << Percent(bench::RelativeError(s.median, m.floorMs), true) << " |\n";
    }
    std::ofstream(outDir + "/table.md") << md.str();
    std::cout << md.str();
    return 0;
}
