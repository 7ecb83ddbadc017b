// How the core-clock references are taken from the chains' bodies
// (chains.h): the best of tries of N against 2N for the figures in ns, and
// the ratio of two bodies' differences to the ADD chain's for the figures in
// core clocks of one moment.
#include "corechain.h"

#include <algorithm>
#include <vector>

#include "chains.h"

namespace bench {

double CoreMHz(double additions, double shortSeconds, double longSeconds) {
    return additions / (longSeconds - shortSeconds) / 1e6;
}

namespace {
int Tries(Runs runs) { return runs == Runs::Long ? 7 : 31; }
}  // namespace

namespace {

// The best of the tries of `chain` over N and over 2N iterations, after the
// core has been warmed by `warmUp` iterations of the ADD chain so its clock
// has settled where a busy core keeps it.
struct Best {
    double shortest = 1e30, longest = 1e30;
};
Best BestOfTries(double (*chain)(uint32_t, Clock), uint32_t N, uint32_t warmUp, Clock clock,
                 Runs runs) {
    ChainSeconds(warmUp, clock);
    Best best;
    for (int i = 0; i < Tries(runs); ++i) {
        best.shortest = std::min(best.shortest, chain(N, clock));
        best.longest = std::min(best.longest, chain(2 * N, clock));
    }
    return best;
}

}  // namespace

double MeasureCoreMHz(Clock clock, Runs runs) {
    // About 50 ms (Long) or 1 ms (Short) for N at 3 GHz.
    const uint32_t N = runs == Runs::Long ? 2400000 : 48000;
    Best best = BestOfTries(ChainSeconds, N, runs == Runs::Long ? 4 * N : 200 * N, clock, runs);
    return CoreMHz(static_cast<double>(CHAIN_LENGTH) * N, best.shortest, best.longest);
}

// The FADD chains' warm-up: the core-clock chain's, about 75 ms at 4 GHz.
constexpr uint32_t kFaddWarmUp = 4800000;

double MeasureFaddNanoseconds(Clock clock, Runs runs) {
    // About 30 ms (Long) or 0.6 ms (Short) for N at 6 clocks a FADD.
    const uint32_t N = runs == Runs::Long ? 200000 : 4000;
    Best best = BestOfTries(FaddChainSeconds, N, kFaddWarmUp, clock, runs);
    return (best.longest - best.shortest) * 1e9 / (static_cast<double>(CHAIN_LENGTH) * N);
}

double MeasureFaddThroughputNanoseconds(Clock clock, Runs runs) {
    // About 20 ms (Long) or 0.4 ms (Short) for N at one clock a FADD.
    const uint32_t N = runs == Runs::Long ? 1200000 : 24000;
    Best best = BestOfTries(FaddThroughputSeconds, N, kFaddWarmUp, clock, runs);
    return (best.longest - best.shortest) * 1e9 / (7.0 * FADD_ROUNDS * N);
}

unsigned OrReferenceChains(OrForm form) {
    switch (form) {
        case OrForm::Byte: return kOrByteChains;
        case OrForm::Imm:
        case OrForm::Reg: return kOrChains;
        case OrForm::Mem: break;
    }
    return kOrDwords;
}

double MeasureOrThroughputNanoseconds(OrForm form, Clock clock, Runs runs) {
    double (*chain)(uint32_t, Clock) = form == OrForm::Byte  ? OrByteSeconds
                                       : form == OrForm::Imm ? OrImmSeconds
                                       : form == OrForm::Reg ? OrRegSeconds
                                                             : OrMemSeconds;
    const double ors = static_cast<double>(OR_ROUNDS) * OrReferenceChains(form);
    // About 20 ms (Long) or 0.4 ms (Short) for N at 4.5 GHz: 400 million
    // register ORs at five a clock, or 160 million memory ones at two.
    const double perRun = (runs == Runs::Long ? 4e8 : 8e6) / (form == OrForm::Mem ? 2.5 : 1.0);
    const uint32_t N = static_cast<uint32_t>(perRun / ors);
    Best best = BestOfTries(chain, N, kFaddWarmUp, clock, runs);
    return (best.longest - best.shortest) * 1e9 / (ors * N);
}

namespace {

double MedianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A shorter and a longer body, each run N times, and the instructions the
// longer one runs beyond the shorter in an iteration.
struct Bodies {
    double (*few)(uint32_t, Clock);
    double (*many)(uint32_t, Clock);
    double extra;
};
const Bodies kAddBodies{AddFewSeconds, AddManySeconds, ADD_ROUND * (MANY_ROUNDS - FEW_ROUNDS)};

// The extra time per instruction of the longer body, N iterations of each.
double PerInstruction(const Bodies& bodies, uint32_t N, Clock clock) {
    double few = bodies.few(N, clock);
    double many = bodies.many(N, clock);
    return (many - few) / (bodies.extra * N);
}

// About 0.1 ms for the ADD chain's longer body at 4.5 GHz: long against the
// clock's reads, and short, so that a try falls between two of a scheduler's
// decisions and the core's clock, which wanders by a few % from one
// millisecond to the next, is the same on both sides of a try.
constexpr uint32_t kAddIterations = 5000;

// One try: the body's extra time per instruction over the ADD chain's per
// ADD, the ADD chain timed on either side.
double TryClocks(const Bodies& bodies, uint32_t N, Clock clock) {
    double before = PerInstruction(kAddBodies, kAddIterations, clock);
    double perInstruction = PerInstruction(bodies, N, clock);
    double after = PerInstruction(kAddBodies, kAddIterations, clock);
    return perInstruction / ((before + after) / 2);
}

double MedianOfTries(const Bodies& bodies, uint32_t N, Clock clock, int tries) {
    std::vector<double> readings;
    for (int i = 0; i < tries; ++i) readings.push_back(TryClocks(bodies, N, clock));
    return MedianOf(readings);
}

// N for bodies whose longer one runs `longer` instructions an iteration at
// about `perClock` a clock: about 0.1 ms at 4.5 GHz.
uint32_t IterationsFor(double longer, double perClock) {
    return static_cast<uint32_t>(4.5e5 * perClock / longer) + 1;
}

}  // namespace

double CoreMHzNow(Clock clock, int tries) {
    std::vector<double> readings;
    for (int i = 0; i < tries; ++i)
        readings.push_back(1e-6 / PerInstruction(kAddBodies, kAddIterations, clock));
    return MedianOf(readings);
}

double OrThroughputClocks(OrForm form, Clock clock, int tries) {
    const double ors = static_cast<double>(OrReferenceChains(form));
    if (form == OrForm::Mem)
        return MedianOfTries(Bodies{OrMemFewSeconds, OrMemManySeconds, ors * (MEM_MANY_ROUNDS - MEM_FEW_ROUNDS)},
                             IterationsFor(ors * MEM_MANY_ROUNDS, 2), clock, tries);
    const double extra = ors * (MANY_ROUNDS - FEW_ROUNDS);
    const Bodies bodies = form == OrForm::Byte  ? Bodies{OrByteFewSeconds, OrByteManySeconds, extra}
                          : form == OrForm::Imm ? Bodies{OrImmFewSeconds, OrImmManySeconds, extra}
                                                : Bodies{OrRegFewSeconds, OrRegManySeconds, extra};
    return MedianOfTries(bodies, IterationsFor(ors * MANY_ROUNDS, 4), clock, tries);
}

double FaddLatencyClocks(Clock clock, int tries) {
    // One body, N against 2N: a latency of several clocks for each of 64
    // FADDs an iteration leaves the loop's own cost out of sight.
    std::vector<double> readings;
    const uint32_t N = 1000;
    for (int i = 0; i < tries; ++i) {
        double before = PerInstruction(kAddBodies, kAddIterations, clock);
        double shorter = FaddChainSeconds(N, clock);
        double longer = FaddChainSeconds(2 * N, clock);
        double after = PerInstruction(kAddBodies, kAddIterations, clock);
        readings.push_back((longer - shorter) / (static_cast<double>(CHAIN_LENGTH) * N) / ((before + after) / 2));
    }
    return MedianOf(readings);
}

double FaddThroughputClocks(Clock clock, int tries) {
    return MedianOfTries(Bodies{FaddFewSeconds, FaddManySeconds, 7.0 * (MANY_ROUNDS - FEW_ROUNDS)},
                         IterationsFor(7.0 * MANY_ROUNDS, 1), clock, tries);
}

}  // namespace bench
