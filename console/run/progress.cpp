#include "run/progress.h"

#include <algorithm>
#include <cstdio>

#include "../../platform/console.h"
#include "i18n/language.h"
#include "../../core/zentorik.h"

namespace console {

std::string ProgressText(size_t done, size_t total, const std::string& current,
                         double secondsLeft, size_t columns) {
    if (columns < kNarrowestProgress) return "";
    long left = static_cast<long>(secondsLeft + 0.5);
    std::string when;
    if (left < 60)
        when = Format(Tr("%ld s"), left);
    else if (left < 3600)
        when = Format(Tr("%ld min %02ld s"), left / 60, left % 60);
    else if (left < 48 * 3600)
        when = Format(Tr("%ld h %02ld min"), left / 3600, left / 60 % 60);
    else  // a long --repeat: hundreds of hours are read more easily as days
        when = Format(Tr("%ld d %02ld h"), left / 86400, left / 3600 % 24);
    const std::string count = std::to_string(done) + "/" + std::to_string(total);
    const char* const now = current.c_str();
    // From the whole text to the bare time left: what the line is for.
    const std::string forms[] = {
        Format(Tr("%s done, now %s, about %s left"), count.c_str(), now, when.c_str()),
        Format(Tr("%s %s, %s left"), count.c_str(), now, when.c_str()),
        Format(Tr("%s, %s left"), count.c_str(), when.c_str()),
        count + ", " + when,
        Format(Tr("%s left"), when.c_str()),
        when,
    };
    for (const std::string& form : forms)
        if (TextWidth(form) <= columns) return form;
    return FirstColumns(when, columns);
}

double TimeLeft::Expected(size_t position) const {
    if (runs_[position]) return seconds_[position] / static_cast<double>(runs_[position]);
    const Command* command = commands_[position];
    return command ? command->ExpectedSeconds() : 0.0;
}

double TimeLeft::CarefulGuess(size_t position) const {
    const Command* command = commands_[position];
    if (!precise_ || !command || !command->precise) return 0.0;
    return kCarefulBaseSeconds + kCarefulPerRunSeconds * static_cast<double>(precise_);
}

double TimeLeft::ExpectedCareful(size_t position) const {
    if (carefulRuns_[position])
        return carefulSeconds_[position] / static_cast<double>(carefulRuns_[position]);
    // The guess is one figure for every command; how far off it was for the
    // commands measured so far is the best word on the others.
    double measured = 0, guessed = 0;
    for (size_t i = 0; i < commands_.size(); ++i)
        if (carefulRuns_[i]) {
            measured += carefulSeconds_[i] / static_cast<double>(carefulRuns_[i]);
            guessed += CarefulGuess(i);
        }
    const double scale = guessed > 0 ? measured / guessed : 1.0;
    return CarefulGuess(position) * scale;
}

void TimeLeft::Record(size_t position, double seconds) {
    seconds_[position] += seconds;
    ++runs_[position];
}

void TimeLeft::RecordCareful(size_t position, double seconds) {
    carefulSeconds_[position] += seconds;
    ++carefulRuns_[position];
}

double TimeLeft::Before(size_t round, size_t rounds, size_t position, Stage stage) const {
    double thisRound = 0, wholeRound = 0;
    for (size_t i = 0; i < commands_.size(); ++i) {
        const double command = Expected(i), careful = ExpectedCareful(i);
        wholeRound += command + careful;
        if (i > position || (i == position && stage != Stage::Careful)) thisRound += command;
        if (i >= position) thisRound += careful;
    }
    return thisRound + wholeRound * static_cast<double>(rounds - round - 1);
}

ProgressLine::ProgressLine(bool enabled) : enabled_(enabled) {
    if (enabled_) WatchTerminalWidth();
}

ProgressLine::~ProgressLine() {
    Clear();
    if (enabled_) StopWatchingTerminalWidth();
}

size_t ProgressLine::Columns() {
    if (!enabled_) return 0;
    const size_t width = TerminalWidth();
    return width > 0 ? width - 1 : 0;
}

void ProgressLine::Show(const std::string& text) {
    size_t columns = Columns();
    if (columns == 0 || text.empty()) {
        Clear();
        return;
    }
    // Pad over the longer line before it, but never past the terminal's last
    // column (the cursor waits there and the CR takes it back): a line drawn
    // before the terminal narrowed is blanked as far as the terminal reaches.
    // No terminal control sequences.
    const std::string shown = FirstColumns(text, columns);
    const size_t width = TextWidth(shown);
    std::string line = "\r" + shown;
    size_t blank = std::min(shown_, columns + 1);
    if (width < blank) line += std::string(blank - width, ' ');
    WriteErr(line);
    shown_ = width;
}

void ProgressLine::Clear() {
    if (!enabled_ || shown_ == 0) return;
    size_t columns = Columns();
    size_t blank = columns ? std::min(shown_, columns + 1) : shown_;
    WriteErr("\r" + std::string(blank, ' ') + "\r");
    shown_ = 0;
}

}  // namespace console
