/*
 * Words a progress line, estimates the time left and redraws the line on standard error. Record
 * adds measured seconds to a total for each position, Expected turns the totals into means, and
 * Before sums those over the commands still to run.
 */
#include "progress.h"

#include <cstdio>

#include "../core/zentorik.h"
#include "args.h"

namespace console {

std::string ProgressText(size_t done, size_t total, const std::string& current,
                         double secondsLeft) {
    // Rounded before the unit is chosen, so 59.6 becomes 60 and reads "1 min 00 s".
    long left = static_cast<long>(secondsLeft + 0.5);
    char when[32];
    if (left < 60)
        std::snprintf(when, sizeof when, "%ld s", left);
    else if (left < 3600)
        std::snprintf(when, sizeof when, "%ld min %02ld s", left / 60, left % 60);
    else
        std::snprintf(when, sizeof when, "%ld h %02ld min", left / 3600, left / 60 % 60);
    return std::to_string(done) + "/" + std::to_string(total) + " done, now " + current +
           ", about " + when + " left";
}

double TimeLeft::Expected(size_t position) const {
    if (runs_[position]) return seconds_[position] / static_cast<double>(runs_[position]);
    switch (commands_[position]) {
        case IDM_OR_ASM:
        case IDM_OR_COMPILED: return 0.53;  // three settles and the interval
        default: return FindCommand(commands_[position]) ? 0.51 : 0.0;  // one settle and the interval
    }
}

void TimeLeft::Record(size_t position, double seconds) {
    seconds_[position] += seconds;
    ++runs_[position];
}

double TimeLeft::Before(size_t round, size_t rounds, size_t position) const {
    double thisRound = 0, wholeRound = 0;
    for (size_t i = 0; i < commands_.size(); ++i) {
        wholeRound += Expected(i);
        if (i >= position) thisRound += Expected(i);
    }
    // Needs round below rounds, or the unsigned subtraction wraps. With two commands expected at
    // 0.51 s each, position 1 of round 0 of 3 gives 0.51 + 1.02 * 2 = 2.55 s.
    return thisRound + wholeRound * static_cast<double>(rounds - round - 1);
}

void ProgressLine::Show(const std::string& text) {
    if (!enabled_) return;
    // Pad over the longer line before it; no terminal control sequences.
    std::string line = "\r" + text;
    // A 35-character text after one of 40 gets five spaces, which wipe the old tail.
    if (text.size() < shown_) line += std::string(shown_ - text.size(), ' ');
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    shown_ = text.size();
}

void ProgressLine::Clear() {
    if (!enabled_ || shown_ == 0) return;
    std::fprintf(stderr, "\r%s\r", std::string(shown_, ' ').c_str());
    std::fflush(stderr);
    // Makes a repeated call, such as the destructor's, write nothing.
    shown_ = 0;
}

}  // namespace console
