// The machine tests' own references, and the one way a measured figure is
// held against one: at the same moment. The core's clock moves by a quarter
// or more as the other CPUs start or stop work, and what a throughput chain
// gets of the core moves with whatever shares it; two figures measured a few
// hundred milliseconds apart can differ by more than any band with nothing
// wrong. So a figure and its reference alternate, round after round, in one
// priority scope on a warm core, each in core clocks of its own moment where
// it can be, and the median of the per-round ratios is what a test holds: a
// step of the clock between two rounds moves both sides of a round alike.
#pragma once

#include <string>
#include <vector>

#include "corechain.h"

namespace machine {

// Seconds on the reference clock (machine.h), for the benchmark's chains.
double ReferenceSeconds();

// References of the benchmark's chains (bench/corechain.h), timed on the
// reference clock. No warm-up and no scope of their own: they run inside
// Alternate's.
double CoreMHzNow();                       // MHz
double CorePeriodMicroseconds();           // 1 / CoreMHzNow()
double OrThroughputClocks(bench::OrForm form);
double FaddLatencyClocks();
double FaddThroughputClocks();

// The per-round ratios of a figure to its reference: a round whose figure
// did not run clean (NaN) counts as disturbed and has no ratio.
struct Ratios {
    std::vector<double> ratios;
    unsigned disturbed = 0;
    unsigned attempts = 1;  // comparisons made until one was steady (Steady)
    double Median() const;  // NaN where every round was disturbed
    double Spread() const;  // the interquartile range of the ratios over their median
    std::string Text() const;  // "1.003 (0.998 1.001 ...), 0 disturbed", for a failure's message
};

// `rounds` rounds of figure() then reference(), in one priority scope after
// one warm-up; the ratio figure() / reference() of each round.
template <typename Figure, typename Reference>
Ratios Alternate(int rounds, Figure figure, Reference reference);

// A comparison whose rounds disagree among themselves by more than
// `spread` (Ratios::Spread) was made while the core was shared too unevenly
// to judge by its median: one that the core's other half swung from round
// to round read 1.34 with an interquartile range of 34 %, where steady ones
// read within 8 %. `compare` is made again, up to `attempts` times, until
// one is steady; the last is given, with how many were made.
template <typename Compare>
Ratios Steady(double spread, unsigned attempts, Compare compare) {
    Ratios r;
    for (unsigned attempt = 1; attempt <= attempts; ++attempt) {
        r = compare();
        r.attempts = attempt;
        if (!r.ratios.empty() && r.Spread() <= spread) break;
    }
    return r;
}

// The scope Alternate holds, for a test that opens it itself.
void EnterAlternation();
void LeaveAlternation();

template <typename Figure, typename Reference>
Ratios Alternate(int rounds, Figure figure, Reference reference) {
    Ratios out;
    EnterAlternation();
    for (int round = 0; round < rounds; ++round) {
        const double value = figure();
        const double against = reference();
        if (value == value)
            out.ratios.push_back(value / against);
        else
            ++out.disturbed;
    }
    LeaveAlternation();
    return out;
}

}  // namespace machine
