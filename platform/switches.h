// How each platform tells that a thread was switched out between two marks,
// as arithmetic the tests can hold against numbers.
#pragma once

#include <cstdint>

// From the cycles the system charged the thread against the counter's
// advance over the same stretch: a thread that kept its CPU was charged
// nearly every tick. Interrupts and the marks' own calls are charged to
// someone else and cost a little; another thread that ran meanwhile costs
// at least a slice of its own. More than 1 % of the stretch, or 25,000 ticks
// (10 µs at 2.5 GHz) on a stretch too short for a percentage to mean
// anything, is counted as a switch.
inline bool CyclesShowASwitch(uint64_t counterTicks, uint64_t chargedCycles) {
    if (chargedCycles >= counterTicks) return false;
    return counterTicks - chargedCycles > counterTicks / 100 + 25000;
}

// From context-switch counts, voluntary and involuntary together: any
// change means the thread left its CPU.
inline bool CountsShowASwitch(uint64_t before, uint64_t after) { return after != before; }
