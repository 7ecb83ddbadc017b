// The careful figures of the rates: the designed MIPS body and x87 FADD as
// pairs of unrolled chains, read as instructions per microsecond and core
// clocks per instruction.
#include <cmath>
#include <vector>

#include "harness.h"
#include "precise.h"
#include "precise_chains.h"
#include "units.h"
#include "zentorik.h"

namespace {

// The designed MIPS body, one dependent ADD/SUB pair, unrolled.
#define ADD_SUB "addl %[src], %%eax\n\tsubl %%edx, %%eax\n\t"
PRECISE_PAIR(AddSub, 4, 28, MnemonicCount(ADD_SUB, "addl") + MnemonicCount(ADD_SUB, "subl"),
             "", ADD_SUB, "")

// x87: ST(0) holds 1.0 and ST(1)..ST(6) the sums. Every addition is the
// popping form after a copy of ST(0) is pushed, so the stack holds at most
// eight values and is balanced after each one; it is emptied after the loop.
#define X87_SET_UP "fldz\n\tfldz\n\tfldz\n\tfldz\n\tfldz\n\tfldz\n\tfld1\n\t"
#define X87_CLEAR                                                                         \
    "fstp %%st(0)\n\tfstp %%st(0)\n\tfstp %%st(0)\n\tfstp %%st(0)\n\tfstp %%st(0)\n\t"    \
    "fstp %%st(0)\n\tfstp %%st(0)\n\tfclex\n\t"
// One chain through the first sum (latency).
#define FADD_DEPENDENT "fld %%st(0)\n\tfaddp %%st, %%st(2)\n\t"
PRECISE_PAIR(FaddLatency, 6, 24, MnemonicCount(FADD_DEPENDENT, "faddp"),
             X87_SET_UP, FADD_DEPENDENT, X87_CLEAR)

// Throughput: a FADD's latency is some six clocks and the cores this is
// written for have one FADD unit. As many chains as the latency keep the
// unit busy only while every chain issues on time, and any late one leaves
// it idle, so the chains fill the whole register file: ST(0) holds
// 1.0 and ST(1)..ST(7) seven sums, each added to in place by the
// non-popping FADD ST(i), ST(0), the stack never moving inside the loop.
#define X87_SET_UP_WIDE "fldz\n\tfldz\n\tfldz\n\tfldz\n\tfldz\n\tfldz\n\tfldz\n\tfld1\n\t"
#define X87_CLEAR_WIDE "fstp %%st(0)\n\t" X87_CLEAR
#define FADD_INDEPENDENT                                                                  \
    "fadd %%st, %%st(1)\n\tfadd %%st, %%st(2)\n\tfadd %%st, %%st(3)\n\t"                  \
    "fadd %%st, %%st(4)\n\tfadd %%st, %%st(5)\n\tfadd %%st, %%st(6)\n\tfadd %%st, %%st(7)\n\t"
PRECISE_PAIR(FaddThroughput, 1, 4, MnemonicCount(FADD_INDEPENDENT, "fadd"),
             X87_SET_UP_WIDE, FADD_INDEPENDENT, X87_CLEAR_WIDE)

}  // namespace

const ChainPair kAddSub{AddSubFew, AddSubMany, AddSubExtra};
const ChainPair kFaddLatency{FaddLatencyFew, FaddLatencyMany, FaddLatencyExtra};
const ChainPair kFaddThroughput{FaddThroughputFew, FaddThroughputMany, FaddThroughputExtra};

namespace {

// A rate from the ticks of one instruction: instructions per microsecond,
// and core clocks per instruction. Where the clocks name the figures and run
// none (FiguresOf): NaN, of no runs.
PreciseFigure Rate(const FigureIdentity& what, const ValueLine* beside, Reference reference,
                   const char* unit, const PreciseClocks& clocks, const ChainPair& pair) {
    PairFigure f{{NAN, NAN, NAN}, {NAN, NAN, NAN}};
    if (clocks.repeats) f = TimePair(pair, clocks.repeats);
    return {what, beside, reference, clocks.counterMHz.value / f.ticks.value, unit,
            f.clocks.value, f.clocks.spreadPercent, f.clocks.runs, f.clocks.cleanRuns};
}

}  // namespace

// Instructions per core clock straight from the runs' own clocks, not from a
// rate and a clock read at two moments.
void PreciseMips(const PreciseClocks& c, std::vector<PreciseFigure>& out) {
    PreciseFigure rate = Rate({"ADD/SUB", FigureKind::Rate}, &kMipsLine, Reference::CoreMHz, kUnitMips, c, kAddSub);
    out.push_back(rate);
    out.push_back({{"ADD/SUB", FigureKind::PerClock}, nullptr, Reference::OnePerClock, 1.0 / rate.coreClocks,
                   kUnitPerClock, rate.coreClocks, rate.spreadPercent, rate.runs, rate.cleanRuns});
}

// The throughput's chains are the sums its loop body adds to, counted there.
void PreciseFlops(const PreciseClocks& c, std::vector<PreciseFigure>& out) {
    out.push_back(Rate({"FADD", FigureKind::Latency}, &kFlopsLine, Reference::FaddLatencyClocks, kUnitMflops, c,
                       kFaddLatency));
    out.push_back(Rate({"FADD", FigureKind::Throughput, MnemonicCount(FADD_INDEPENDENT, "fadd")}, &kFlopsLine,
                       Reference::FaddThroughputClocks, kUnitMflops, c, kFaddThroughput));
}
