// zentorik_ramp REPS OUTDIR
//
// The core's clock against the time since a sleep ended: what the warm-up
// waits out. Inside the measurements' own priority scope, right after its
// 10 ms settle sleep and again right after a 500 ms sleep (the reference
// interval's), a chain of dependent ADDs is timed by the counter in short
// slices; ADDs per counter tick times the counter's rate is the core's clock
// in that slice. No warm-up runs anywhere in here. Writes the slices (CSV)
// and a gnuplot script for the chart into OUTDIR and prints a summary.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "corechain.h"
#include "harness.h"
#include "platform.h"
#include "reference.h"
#include "formulas.h"
#include "stats.h"

namespace {

constexpr uint32_t kSliceUnroll = 100;      // dependent ADDs per iteration
constexpr uint32_t kSliceIterations = 300;  // about 9 µs at 3.2 GHz
constexpr double kSliceAdditions = static_cast<double>(kSliceUnroll) * kSliceIterations;
constexpr size_t kSlices = 400;  // about 4 ms after the sleep

inline uint64_t ReadCounter() {
    uint32_t lo, hi;
    asm volatile("rdtsc" : "=a"(lo), "=d"(hi) : : "memory");
    return (static_cast<uint64_t>(hi) << 32) | lo;
}

// One slice: kSliceAdditions dependent ADDs, each waiting for the one before.
inline void Slice() {
    uint32_t value = 0, count = kSliceIterations;
    asm volatile(
        "1:\n\t"
        ".rept %c[unroll]\n\t"
        "addl $1, %[value]\n\t"
        ".endr\n\t"
        "decl %[count]\n\t"
        "jnz 1b\n\t"
        : [value] "+r"(value), [count] "+r"(count)
        : [unroll] "i"(kSliceUnroll)
        : "cc");
}

// The counter at the sleep's end, then at each slice's end.
struct Trace {
    uint64_t ticks[kSlices + 1];
};

void RunSlices(Trace& trace) {
    trace.ticks[0] = ReadCounter();
    for (size_t i = 1; i <= kSlices; ++i) {
        Slice();
        trace.ticks[i] = ReadCounter();
    }
}

struct Series {
    const char* name;    // as in the CSV and the chart
    uint32_t sleepMs;
    std::vector<Trace> traces;
};

// The median of the finite readings: a slice that read no ticks has no place.
double FiniteMedian(const std::vector<double>& values) { return Describe(values).median; }

// Each repetition: the scope's own settle sleep, then the reference
// interval's sleep, as a measurement with an interval has them, each
// followed by its slices.
void MeasureSeries(unsigned long reps, Series (&series)[2]) {
    for (Series& s : series) s.traces.resize(reps);
    for (unsigned long r = 0; r < reps; ++r) {
        SavedPriorities saved = EnterPriorityScope();
        RunSlices(series[0].traces[r]);
        PlatformSleep(static_cast<uint32_t>(kIntervalMs));
        RunSlices(series[1].traces[r]);
        LeavePriorityScope(saved);
    }
}

// One series slice by slice over the repetitions: the time since the sleep,
// the median clock and the middle half.
struct Profile {
    std::vector<double> at, median, low, high;
};

Profile ProfileOf(const Series& s, double counterMHz, std::ostream& csv) {
    Profile p;
    for (size_t i = 1; i <= kSlices; ++i) {
        std::vector<double> mhz, us;
        for (size_t r = 0; r < s.traces.size(); ++r) {
            const Trace& t = s.traces[r];
            double ticks = static_cast<double>(t.ticks[i] - t.ticks[i - 1]);
            double since = static_cast<double>(t.ticks[i] + t.ticks[i - 1]) / 2 - static_cast<double>(t.ticks[0]);
            mhz.push_back(kSliceAdditions / ticks * counterMHz);
            us.push_back(since / counterMHz);
            csv << s.sleepMs << "," << r + 1 << "," << i << "," << us.back() << "," << mhz.back() << "\n";
        }
        // The middle half: a slice that an interrupt cut into reads far
        // low, and the range would show the interrupts, not the ramp.
        p.at.push_back(FiniteMedian(us));
        p.median.push_back(FiniteMedian(mhz));
        p.low.push_back(Quantile(mhz, 0.25));
        p.high.push_back(Quantile(mhz, 0.75));
    }
    return p;
}

void WriteChartHead(std::ostream& gp, unsigned long reps, double steadyMHz) {
    gp << "# The core's clock in short slices after a sleep.\n"
          "set terminal pngcairo size 1400,1000 font \"sans,11\"\n"
          "set output ARG1\n"
          "set grid\n"
          "set key right center\n"
          "set xlabel \"time since the sleep ended (µs)\"\n"
          "set ylabel \"core clock (MHz)\"\n"
          "set multiplot layout 2,1 title \"Core clock in "
       << static_cast<int>(kSliceAdditions / steadyMHz + 0.5) << " µs slices of dependent ADDs, "
       << reps << " repetitions: median and middle half per slice\"\n";
}

void WriteChartPanel(std::ostream& gp, size_t k, const Series& s, const Profile& p, double steadyMHz,
                     double counterMHz) {
    gp << "$r" << k << " << EOD\n";
    for (size_t i = 0; i < kSlices; ++i)
        gp << p.at[i] << " " << p.median[i] << " " << p.low[i] << " " << p.high[i] << "\n";
    gp << "EOD\nset title \"" << s.name << "\"\n"
       << "plot $r" << k << " using 1:3:4 with filledcurves lc rgb \"#aec7e8\" title \"middle half\", "
       << "$r" << k << " using 1:2 with lines lw 2 lc rgb \"#1f77b4\" title \"median\", "
       << steadyMHz << " with lines dt 2 lw 2 lc rgb \"#d62728\" title \"busy core, long chain\", "
       << counterMHz << " with lines dt 3 lw 2 lc rgb \"#2ca02c\" title \"counter rate\"\n";
}

// The summary row of one series: the first slice, the next four, the last
// millisecond's clock, and when the ramp ends.
void PrintSummaryRow(const Series& s, const Profile& p) {
    std::vector<double> last;
    for (size_t i = 0; i < kSlices; ++i)
        if (p.at[i] > p.at[kSlices - 1] - 1000) last.push_back(p.median[i]);
    double steady = FiniteMedian(last);
    // The first slice near the steady clock says when the ramp ends on a
    // quiet machine; the first from which none strays says when the
    // clock stops wandering, which on a shared one can be far later.
    size_t reached = kSlices;
    for (size_t i = 0; i < kSlices && reached == kSlices; ++i)
        if (std::fabs(p.median[i] / steady - 1) <= 0.02) reached = i;
    size_t settled = kSlices;
    for (size_t i = 0; i < kSlices && settled == kSlices; ++i) {
        bool within = true;
        for (size_t j = i; j < kSlices; ++j) within = within && std::fabs(p.median[j] / steady - 1) <= 0.02;
        if (within) settled = i;
    }
    std::vector<double> early(p.median.begin() + 1, p.median.begin() + 5);
    char first[64] = "never", when[64] = "never";
    if (reached < kSlices) std::snprintf(first, sizeof first, "slice %zu, %.0f µs", reached + 1, p.at[reached]);
    if (settled < kSlices) std::snprintf(when, sizeof when, "slice %zu, %.0f µs", settled + 1, p.at[settled]);
    std::printf("| %u ms sleep | %.0f | %.0f | %.0f | %s | %s |\n", s.sleepMs, p.median[0], FiniteMedian(early),
                steady, first, when);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: zentorik_ramp REPS OUTDIR\n");
        return 2;
    }
    char* end = nullptr;
    unsigned long reps = std::strtoul(argv[1], &end, 10);
    if (*argv[1] < '0' || *argv[1] > '9' || *end || reps < 1 || reps > 1000) {
        std::fprintf(stderr, "zentorik_ramp: REPS '%s' is not a count from 1 to 1000\n", argv[1]);
        return 2;
    }
    const std::string outDir = argv[2];

    std::fprintf(stderr, "zentorik_ramp: %lu times a 10 ms and a 500 ms sleep (about %.0f s)\n", reps,
                 static_cast<double>(reps) * 0.53 + 3);
    double counterMHz = bench::MeasureCounterMHz(1.0);
    Series series[2] = {{"after the 10 ms settle sleep", kSettleSleepMs, {}},
                        {"after the 500 ms interval", static_cast<uint32_t>(kIntervalMs), {}}};
    MeasureSeries(reps, series);
    double steadyMHz = bench::MeasureCoreMHz();

    std::ofstream csv(outDir + "/ramp.csv");
    csv << "sleep_ms,rep,slice,us_since_sleep,core_mhz\n";
    std::ofstream gp(outDir + "/ramp.gp");
    WriteChartHead(gp, reps, steadyMHz);
    std::printf("| after | first slice (MHz) | slices 2-5 (MHz) | last millisecond (MHz) | "
                "first slice within 2 %% of the last millisecond | "
                "first slice from which all stay within 2 %% |\n|---|--:|--:|--:|--:|--:|\n");
    for (size_t k = 0; k < 2; ++k) {
        Profile p = ProfileOf(series[k], counterMHz, csv);
        WriteChartPanel(gp, k, series[k], p, steadyMHz, counterMHz);
        PrintSummaryRow(series[k], p);
    }
    gp << "unset multiplot\n";
    std::printf("\nCounter %.3f MHz; busy core by the long ADD chain %.0f MHz.\n", counterMHz, steadyMHz);
    return 0;
}
