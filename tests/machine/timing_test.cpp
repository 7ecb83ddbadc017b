// The figures of named instructions on this processor, by their shapes: a
// one-clock instruction's latency against the core's clock as an
// independent chain reads it, the latency the same whatever the loops'
// lengths, and throughput between the issue width's bound and the latency.
// Bands as the careful figures' own machine tests use, never one number.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "machine.h"
#include "measure.h"
#include "references.h"

using namespace timing;

namespace {

constexpr int kRounds = 9;
constexpr unsigned kRuns = 5;

double CounterMHz() {
    static double mhz = machine::CounterRateHz(500) / 1e6;
    return mhz;
}

InstructionTiming Timed(const char* text, TimingOptions options = {}) {
    options.repeats = kRuns;
    InstructionTiming t = Prepare(text, {}, true);
    if (t.refusal.empty() && Probe(t)) TimeOne(t, options);
    return t;
}

bool Measured(const machine::Ratios& r, const char* what) {
    if (r.ratios.empty()) std::printf("every round disturbed: %s: %s\n", what, r.Text().c_str());
    return !r.ratios.empty();
}

// ADD, POPCNT and a two-part LEA: one core clock each by the latency chain,
// in ns against the test's own core-clock chain within 5 %, and in the runs'
// own core clocks within 8 % (the bands and reasons of the careful figures'
// OR latency). A chain built wrong (copies not dependent) reads a fraction.
TEST(TimingMachine, OneClockLatencyIsOneCoreClock) {
    for (const char* text : {"add rax, rbx", "popcnt rax, rbx", "lea rax, [rbx+8]"}) {
        if (!Prepare(text, {}, true).refusal.empty()) continue;  // no POPCNT here
        machine::Ratios r = machine::Alternate(
            kRounds, [text] { return Timed(text).latencyTicks / CounterMHz(); }, machine::CorePeriodMicroseconds);
        if (Measured(r, text)) {
            EXPECT_NEAR(r.Median(), 1.0, 0.05) << text << ": " << r.Text();
        }
        machine::Ratios own = machine::Alternate(kRounds, [text] { return Timed(text).latencyClocks; }, [] { return 1.0; });
        if (Measured(own, text)) {
            EXPECT_NEAR(own.Median(), 1.0, 0.08) << text << ": " << own.Text();
        }
    }
}

// The latency is the instruction's, not the loop's: the same at 4/20,
// 16/80 and 100/500 copies, within 8 % of the middle one.
TEST(TimingMachine, LatencyDoesNotMoveWithTheLoopsLength) {
    for (const char* text : {"add rax, rbx", "imul rax, rbx"}) {
        struct Lengths {
            uint32_t few, many;
        } lengths[] = {{4, 20}, {16, 80}, {100, 500}};
        double figures[3];
        for (int i = 0; i < 3; ++i) {
            machine::Ratios r = machine::Alternate(
                kRounds,
                [&] {
                    TimingOptions o;
                    o.latencyFew = lengths[i].few;
                    o.latencyMany = lengths[i].many;
                    return Timed(text, o).latencyClocks;
                },
                [] { return 1.0; });
            figures[i] = Measured(r, text) ? r.Median() : NAN;
        }
        for (int i : {0, 2})
            if (std::isfinite(figures[i]) && std::isfinite(figures[1])) {
                EXPECT_NEAR(figures[i] / figures[1], 1.0, 0.08)
                    << text << " at " << lengths[i].few << "/" << lengths[i].many << ": " << figures[i]
                    << " against " << figures[1];
            }
    }
}

// No core issues more than eight instructions a clock, and independent
// copies never take longer than a dependent chain of them (8 % for the
// runs' noise).
TEST(TimingMachine, ThroughputLiesBetweenIssueWidthAndLatency) {
    for (const char* text : {"add rax, rbx", "imul rax, rbx", "popcnt rax, rbx", "mov rax, [rsp]",
                             "vaddps ymm0, ymm1, ymm2", "div ecx"}) {
        if (!Prepare(text, {}, true).refusal.empty()) continue;
        const InstructionTiming t = Timed(text);
        ASSERT_TRUE(t.fault.empty()) << text << ": " << t.fault;
        const double throughput = t.throughput.clocks.value, latency = t.latencyClocks;
        if (!std::isfinite(throughput) || !std::isfinite(latency)) continue;  // not run clean
        EXPECT_GE(throughput, 0.125 * 0.92) << text;
        EXPECT_LE(throughput, latency * 1.08) << text << ": latency " << latency;
    }
}

}  // namespace
