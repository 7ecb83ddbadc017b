#include "files.h"

#include <cmath>
#include <cstdio>
#include <fstream>

#include "records/summary.h"
#include "report.h"
#include "stats.h"

namespace accuracy {
namespace {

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

}  // namespace

void WriteChart(const std::string& path, const std::vector<Block>& blocks, const References& used,
                double kernelMHz, unsigned runs, const std::string& processor) {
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
       << GnuplotText(processor) << ", " << runs
       << " rounds, each one run with the warm-up and one without (x: round)\"\n";
    int panel = 0;
    for (size_t m = 0; m < kCommandCount; ++m)
        for (size_t line = 0; line < kCommandTable[m].LineCount(); ++line)
            WriteReadingPanel(gp, panel++, &kCommandTable[m], line, blocks, used, kernelMHz);
    WriteWallTimePanel(gp, blocks);
    gp << "unset multiplot\n";
}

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

}  // namespace accuracy
