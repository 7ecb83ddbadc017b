// zentorik_accuracy ZENTORIK ZENTORIK_COLD K OUTDIR
//
// Runs each of the seven measurements (the menu's six and core-clock) K
// times through the console program and
// K times through its copy without the warm-up (zentorik-cold), in K rounds
// of one run of each (--repeat 1 --json), so that both meet the same machine
// and the same references. Sets every value line against a reference the
// benchmark measures itself, before and after those runs: the counter's true
// rate for the frequency and the clock period, the core's clock for MIPS and
// the register forms of OR, a chain of NOTs for core-clock. Each round it
// also measures the careful figures (--precise) in this process, through the
// core's own procedures, and sets them against their references. Prints a
// Markdown table and writes the raw readings (CSV), the references (CSV) and
// a gnuplot script for the chart into OUTDIR.
//
// This file only wires the run: the program's blocks (blocks.h), the references and
// their pairing with the readings (pairing.h), the careful figures
// (careful.h), the printed report (report.h) and the files beside it
// (files.h).
#include <sys/utsname.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "../platform/kernel_calibration.h"
#include "blocks.h"
#include "careful.h"
#include "coreclock.h"
#include "files.h"
#include "pairing.h"
#include "report.h"

using namespace accuracy;

namespace {

// Runs of each loop of a careful pair, as the console's --precise default.
const unsigned kPreciseRepeats = kDefaultPrecise;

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
    WriteChart(outDir + "/chart.gp", blocks, used, kernelMHz, static_cast<unsigned>(runs), Processor());

    std::ostringstream md;
    utsname system{};
    uname(&system);
    md << "Processor: " << Processor() << "; Linux " << system.release << "; " << runs
       << " rounds, each one run of the seven measurements with the warm-up and one without.\n\n";
    TableOfValueLines(md, blocks, used);
    TableOfOrClocks(md, blocks, used);
    TableOfPreciseFigures(md, precise, used, kPreciseRepeats);
    TableOfReferences(md, before, after, used, kernelMHz, blocks);
    TableOfWallTimes(md, blocks);
    std::ofstream(outDir + "/table.md") << md.str();
    std::cout << md.str();
    return 0;
}
