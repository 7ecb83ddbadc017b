// The one-line progress indicator on standard error, for runs of more than one
// measurement on a terminal: done/total, the measurement under way, and the
// time left. It is redrawn in place and cleared before any result is written,
// so it never mixes with the results on a shared terminal.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace console {

// "3/12 done, now takt, about 5 s left"
std::string ProgressText(size_t done, size_t total, const std::string& current,
                         double secondsLeft);

// Time left for a round-robin run: each command's mean time so far, or a
// first guess from its fixed sleeps until it has run once.
class TimeLeft {
public:
    explicit TimeLeft(const std::vector<unsigned>& commands)
        : commands_(commands), seconds_(commands.size()), runs_(commands.size()) {}
    void Record(size_t position, double seconds);
    // Before the command at `position` of round `round` (from 0) of `rounds`.
    double Before(size_t round, size_t rounds, size_t position) const;

private:
    double Expected(size_t position) const;
    std::vector<unsigned> commands_;
    std::vector<double> seconds_;
    std::vector<size_t> runs_;
};

class ProgressLine {
public:
    explicit ProgressLine(bool enabled) : enabled_(enabled) {}
    ~ProgressLine() { Clear(); }
    void Show(const std::string& text);
    void Clear();

private:
    bool enabled_;
    size_t shown_ = 0;  // width of what stands on the line now
};

}  // namespace console
