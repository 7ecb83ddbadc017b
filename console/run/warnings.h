// What a run warns of once, on standard error after its results (the
// careful table and the summary included, so a terminal shows them whole): a
// CPU it shared with other work, and designed readings the method could not
// resolve. Standard error, so the results themselves stay as designed.
#pragma once

#include <string>
#include <vector>

#include "../../platform/console.h"
#include "records/block.h"
#include "records/careful.h"

namespace console {

// How much of the time between two readings of the run's CPU went to work
// not its own, in seconds (never below 0).
double OtherWork(const CpuTime& before, const CpuTime& after);

// How much of that work can have spoilt a reading. Without the priority
// raise, all of it: another process can take the CPU in the middle of a
// timed loop. With the raise granted, a measurement times its loops at a
// real-time priority no other process's work outranks, so what other
// processes did on the CPU ran while the run slept (its reference
// intervals, settle sleeps) or between measurements, and spoilt nothing;
// only interrupts and steal (a hypervisor running another guest) take the
// CPU from a running loop then.
double SpoilingWork(const CpuTime& before, const CpuTime& after, bool priorityGranted);

// How much of its CPU the run shared with work that can have spoilt its
// readings, for each CPU it measured on: read from /proc when the run comes
// to the CPU and leaves it. A stay on a CPU that measured nothing has no
// reading to spoil.
class CpuSharing {
public:
    explicit CpuSharing(bool priorityGranted = false) : priorityGranted_(priorityGranted) {}
    // The run comes to `cpu` (-1: it ends) at `now`, in seconds.
    void MoveTo(int cpu, double now);
    // The two halves of a move, given the times /proc read for the CPU the
    // run leaves and for the one it comes to.
    void Leave(double now, const CpuTime& times);
    void Arrive(int cpu, double now, const CpuTime& times);
    // A measurement ran on the CPU the run is on.
    void Measured() { measured_ = true; }
    // The warning for the most shared CPU, newline included, or "".
    std::string Warning() const;

private:
    bool priorityGranted_;
    int watched_ = -1, worstCpu_ = -1;
    bool measured_ = false;
    CpuTime cpuTime_;
    double since_ = 0, worstShare_ = 0;
};

// The designed readings the method could not resolve: their difference
// clamped (0 ns, or an infinite rate). A line whose 0 is what it measures
// (a statement the compiler folds to a constant) is not one of them.
class ClampedReadings {
public:
    void Note(const Block& block);
    // The warning naming every such value line, newline included, or "".
    std::string Warning() const;

private:
    std::vector<std::string> labels_;  // "or-asm 1: OR AL, BL", ..., each once
};

// The designed readings their careful figures show to be off by more than
// the method allows (PreciseRow::designedOff), which the careful table marks.
class OffReadings {
public:
    void Note(const PreciseRow& row);
    // The warning naming every such value line and the factor, newline
    // included, or "".
    std::string Warning() const;

private:
    std::vector<std::string> labels_;  // "flops", ..., each once
};

}  // namespace console
