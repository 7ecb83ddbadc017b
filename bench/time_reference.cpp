// zentorik_time_reference [ROUNDS [CSV]]
//
// Sets zentorik time's figures for five instructions (imul, popcnt, a load,
// vaddps ymm, div) against a reference measured in the same run: ROUNDS
// rounds (default 21), each one run of zentorik time's own entry point
// (timing/measure.h: prepared, probed and measured as the command does it,
// with its default options) over the five, and one of the reference over
// them, the two in turn first. The reference is hand-written loops compiled
// into this program (time_loops.h), each one long loop timed on the
// counter between two chains of dependent ADDs that give the core's clock
// at that moment; its figure per round is the median of its tries. Prints a
// Markdown table of the medians over the rounds and the error of each
// figure against 2 %; writes every round's figures to CSV where named.
//
// Pin it to one CPU (taskset); it stays on whichever it starts on.
#include <cpuid.h>
#if defined(_WIN32)
#include <windows.h>
#else
#include <sched.h>
#include <sys/utsname.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "measure.h"
#include "time_loops.h"

// The core's results list: the timing library appends nothing to it.
void AddStr(const char*) {}
void NoteValue(double) {}

namespace {

using timeref::kInstructions;

constexpr size_t kCount = sizeof kInstructions / sizeof kInstructions[0];
constexpr int kTries = 21;                // tries of each reference figure a round
constexpr double kTargetTicks = 150000;   // each reference loop's length
constexpr double kCriterion = 2.0;        // per cent

double Median(std::vector<double> values) {
    values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return !std::isfinite(v); }),
                 values.end());
    if (values.empty()) return NAN;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Iterations that make `run` last about kTargetTicks, from the least of a
// few short runs.
uint32_t IterationsFor(uint64_t (*run)(uint32_t)) {
    uint64_t least = UINT64_MAX;
    for (int i = 0; i < 7; ++i) least = std::min(least, run(8));
    return static_cast<uint32_t>(std::clamp(8.0 * kTargetTicks / static_cast<double>(std::max<uint64_t>(least, 1)),
                                            1.0, 1e7));
}

struct Calibrated {
    uint32_t add = 0;
    uint32_t latency[kCount] = {}, throughput[kCount] = {};
};

// Ticks per core clock now: the ADD chain, one clock an ADD.
double TicksPerClock(uint32_t iterations) {
    return static_cast<double>(timeref::AddChainTicks(iterations)) / (static_cast<double>(timeref::kAddChain) * iterations);
}

// One figure in core clocks: per try, the loop's ticks per instruction over
// the mean of the ADD chain's ticks per clock right before and right after
// it; the median of the tries.
double ReferenceClocks(const timeref::RefLoop& loop, uint32_t iterations, uint32_t addIterations) {
    std::vector<double> tries;
    for (int i = 0; i < kTries; ++i) {
        const double before = TicksPerClock(addIterations);
        const double ticks = static_cast<double>(loop.run(iterations)) / (loop.perIteration * iterations);
        const double after = TicksPerClock(addIterations);
        tries.push_back(ticks / ((before + after) / 2));
    }
    return Median(tries);
}

void WarmUp(uint32_t addIterations) {
    // About 20 ms of the chain: the core brought up to its working clock.
    for (int i = 0; i < 130; ++i) timeref::AddChainTicks(addIterations);
}

struct Round {
    double program[kCount][2];    // latency, throughput
    double reference[kCount][2];
};

std::string Processor() {
    unsigned regs[12] = {};
    for (unsigned i = 0; i < 3; ++i)
        if (!__get_cpuid(0x80000002u + i, &regs[4 * i], &regs[4 * i + 1], &regs[4 * i + 2], &regs[4 * i + 3]))
            return "unknown processor";
    char brand[49] = {};
    std::memcpy(brand, regs, 48);
    std::string text(brand);
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string System() {
#if defined(_WIN32)
    using WineVersion = const char* (*)();
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    auto wine = ntdll ? reinterpret_cast<WineVersion>(reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")))
                      : nullptr;
    return wine ? std::string("the 64-bit Windows build under Wine ") + wine() + "'s 64-bit loader"
                : std::string("the 64-bit Windows build on Windows");
#else
    utsname system{};
    uname(&system);
    return std::string("Linux ") + system.release;
#endif
}

int Cpu() {
#if defined(_WIN32)
    return static_cast<int>(GetCurrentProcessorNumber());
#else
    return sched_getcpu();
#endif
}

std::string Fixed(double value, int decimals) {
    if (!std::isfinite(value)) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

double ErrorPercent(double program, double reference) { return 100.0 * (program - reference) / reference; }

}  // namespace

int main(int argc, char** argv) {
    unsigned long rounds = 21;
    if (argc > 1) {
        char* end = nullptr;
        rounds = std::strtoul(argv[1], &end, 10);
        if (argv[1][0] < '0' || argv[1][0] > '9' || *end || rounds < 1 || rounds > 10000) {
            std::fprintf(stderr, "usage: zentorik_time_reference [ROUNDS [CSV]], ROUNDS a count from 1 to 10000\n");
            return 2;
        }
    }
    const std::string csvPath = argc > 2 ? argv[2] : "";

    // zentorik time's side, as the command prepares it: read, planned and
    // probed once, each round timed afresh from these.
    const timing::TimingOptions options;
    std::vector<timing::InstructionTiming> prepared;
    for (const timeref::RefInstruction& in : kInstructions) {
        timing::InstructionTiming t = timing::Prepare(in.text, options.values);
        if (!t.refusal.empty()) {
            std::fprintf(stderr, "zentorik_time_reference: %s\n", t.refusal.c_str());
            return 1;
        }
        if (!timing::Probe(t)) {
            std::fprintf(stderr, "zentorik_time_reference: '%s' faulted when probed: %s\n", in.text, t.fault.c_str());
            return 1;
        }
        prepared.push_back(t);
    }
    // The reference's division runs from the values zentorik time prints.
    const std::string divValues = timing::ValuesText(prepared[4]);
    if (divValues != "rcx=7, rax=7, rdx=0")
        std::fprintf(stderr, "zentorik_time_reference: zentorik time divides from %s, the reference from "
                             "rcx=7, rax=7, rdx=0\n", divValues.c_str());

    const int cpu = Cpu();
    std::fprintf(stderr, "zentorik_time_reference: CPU %d, %lu rounds\n", cpu, rounds);

    Calibrated n;
    {
        const SavedPriorities saved = RaisePriorities();
        n.add = IterationsFor(timeref::AddChainTicks);
        WarmUp(n.add);
        n.add = IterationsFor(timeref::AddChainTicks);
        for (size_t i = 0; i < kCount; ++i) {
            n.latency[i] = IterationsFor(kInstructions[i].latency.run);
            n.throughput[i] = IterationsFor(kInstructions[i].throughput.run);
        }
        LeavePriorityScope(saved);
    }

    std::vector<Round> all;
    double counterMHz = NAN;
    for (unsigned long r = 0; r < rounds; ++r) {
        Round round{};
        auto program = [&] {
            std::vector<timing::InstructionTiming> timings = prepared;
            counterMHz = timing::MeasureAll(timings, options);
            for (size_t i = 0; i < kCount; ++i) {
                round.program[i][0] = timings[i].latencyTimed ? timings[i].latencyClocks : NAN;
                round.program[i][1] = timings[i].throughputTimed ? timings[i].throughput.clocks.value : NAN;
                if (!timings[i].fault.empty())
                    std::fprintf(stderr, "zentorik_time_reference: '%s' faulted: %s\n", kInstructions[i].text,
                                 timings[i].fault.c_str());
            }
        };
        auto reference = [&] {
            const SavedPriorities saved = RaisePriorities();
            WarmUp(n.add);
            for (size_t i = 0; i < kCount; ++i) {
                round.reference[i][0] = ReferenceClocks(kInstructions[i].latency, n.latency[i], n.add);
                round.reference[i][1] = ReferenceClocks(kInstructions[i].throughput, n.throughput[i], n.add);
            }
            LeavePriorityScope(saved);
        };
        // Each first in every other round, so neither always meets the core
        // as the other left it.
        if (r % 2 == 0) {
            program();
            reference();
        } else {
            reference();
            program();
        }
        all.push_back(round);
        if ((r + 1) % 5 == 0 || r + 1 == rounds)
            std::fprintf(stderr, "zentorik_time_reference: %lu of %lu rounds\n", r + 1, rounds);
    }

    if (!csvPath.empty()) {
        std::ofstream csv(csvPath);
        csv << "round,instruction,figure,zentorik_time_clocks,reference_clocks\n";
        for (size_t r = 0; r < all.size(); ++r)
            for (size_t i = 0; i < kCount; ++i)
                for (int f = 0; f < 2; ++f)
                    csv << r + 1 << ",\"" << kInstructions[i].text << "\"," << (f ? "throughput" : "latency") << ','
                        << Fixed(all[r].program[i][f], 5) << ',' << Fixed(all[r].reference[i][f], 5) << '\n';
    }

    std::ostringstream md;
    md << "Processor: " << Processor() << "; " << System() << "; CPU " << cpu << ", counter "
       << Fixed(counterMHz, 1) << " MHz; " << rounds
       << " interleaved rounds, each one run of zentorik time over the five and one of the reference.\n\n";
    md << "| instruction | figure | zentorik time | reference | error | within 2 % | rounds within 2 % |\n";
    md << "|---|---|---:|---:|---:|---|---:|\n";
    unsigned met = 0, rows = 0;
    for (size_t i = 0; i < kCount; ++i)
        for (int f = 0; f < 2; ++f) {
            std::vector<double> program, reference;
            unsigned within = 0, both = 0;
            for (const Round& round : all) {
                program.push_back(round.program[i][f]);
                reference.push_back(round.reference[i][f]);
                if (std::isfinite(round.program[i][f]) && std::isfinite(round.reference[i][f])) {
                    ++both;
                    if (std::fabs(ErrorPercent(round.program[i][f], round.reference[i][f])) <= kCriterion) ++within;
                }
            }
            const double p = Median(program), ref = Median(reference);
            const double error = ErrorPercent(p, ref);
            const bool ok = std::isfinite(error) && std::fabs(error) <= kCriterion;
            met += ok;
            ++rows;
            std::string label = std::string("`") + kInstructions[i].text + "`";
            if (i == 4) label += " (" + divValues + ")";
            md << "| " << label << " | " << (f ? "throughput" : "latency") << " | " << Fixed(p, 3) << " | "
               << Fixed(ref, 3) << " | " << (std::isfinite(error) ? (error >= 0 ? "+" : "") + Fixed(error, 2) + " %" : "-")
               << " | " << (ok ? "met" : "**not met**") << " | " << within << " of " << both << " |\n";
        }
    md << "\nThe 2 % criterion: met for " << met << " of " << rows << " figures. Figures in core clocks, medians"
       << " over the rounds; zentorik time's each the median of its " << options.repeats
       << " runs, the reference's of " << kTries << " tries, each try one loop of about "
       << Fixed(kTargetTicks / 1000, 0) << " k counter ticks between two chains of " << timeref::kAddChain
       << " dependent ADDs an iteration. The reference's loops:\n\n";
    for (const timeref::RefInstruction& in : kInstructions)
        md << "- `" << in.text << "`: latency, " << in.latencyHow << "; throughput, " << in.throughputHow << ".\n";
    std::cout << md.str();
    return 0;
}
