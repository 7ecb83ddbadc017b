// The one-line progress indicator on standard error, for runs of more than one
// measurement on a terminal: done/total, the measurement under way, and the
// time left. It is redrawn in place and cleared before any result is written,
// so it never mixes with the results on a shared terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../../core/zentorik.h"

namespace console {

// "3/12 done, now takt, about 5 s left", shortened to at most `columns`
// characters by dropping the least useful parts first: the filler words, then
// the measurement's name, the count, and the word "left"; the bare time left
// is cut as a last resort. Empty when `columns` is below kNarrowestProgress.
std::string ProgressText(size_t done, size_t total, const std::string& current,
                         double secondsLeft, size_t columns = SIZE_MAX);

// Narrower than this, a progress line says too little to be worth drawing.
constexpr size_t kNarrowestProgress = 8;

// Time left for a round-robin run: each command's mean time so far, or a
// first guess from the command table until it has run once. With careful
// figures (K above 0) it counts each command's figures after its block too,
// by their mean time, or until they have run by a guess from K scaled by how
// the guesses of the figures that ran turned out.
class TimeLeft {
public:
    explicit TimeLeft(const std::vector<const Command*>& commands, unsigned precise = 0)
        : commands_(commands), precise_(precise),
          seconds_(commands.size()), runs_(commands.size()), carefulSeconds_(commands.size()),
          carefulRuns_(commands.size()) {}
    // The stages of a round: for each command its measurement and its
    // careful figures.
    enum class Stage { Command, Careful };
    void Record(size_t position, double seconds);
    void RecordCareful(size_t position, double seconds);
    // From the start of `stage` of the command at `position` of round
    // `round` (from 0) of `rounds`, to the run's end.
    double Before(size_t round, size_t rounds, size_t position, Stage stage = Stage::Command) const;

    // The first guess of a command's careful figures: about
    // kCarefulBaseSeconds plus kCarefulPerRunSeconds for each of K runs.
    static constexpr double kCarefulBaseSeconds = 0.008;
    static constexpr double kCarefulPerRunSeconds = 5e-4;

private:
    double Expected(size_t position) const;
    double ExpectedCareful(size_t position) const;
    double CarefulGuess(size_t position) const;
    std::vector<const Command*> commands_;
    unsigned precise_;
    std::vector<double> seconds_;
    std::vector<size_t> runs_;
    std::vector<double> carefulSeconds_;
    std::vector<size_t> carefulRuns_;
};

// The line itself, on standard error. It is never wider than the terminal:
// the width is read when the line is made and again after every change of
// it (SIGWINCH; on Windows the console's buffer, read before each drawing),
// and on a terminal of unknown width nothing is drawn.
class ProgressLine {
public:
    explicit ProgressLine(bool enabled);
    ~ProgressLine();
    // The room a text may take now: one column less than the terminal, so
    // that the cursor never waits in the last column; 0 when nothing may be
    // drawn.
    size_t Columns();
    void Show(const std::string& text);
    void Clear();

private:
    bool enabled_;
    size_t shown_ = 0;          // columns of what stands on the line now
};

}  // namespace console
