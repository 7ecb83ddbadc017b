#include "run/warnings.h"

#include <algorithm>

#include "i18n/language.h"

namespace console {

double OtherWork(const CpuTime& before, const CpuTime& after) {
    return std::max(0.0, (after.busy - before.busy) - (after.own - before.own));
}

double SpoilingWork(const CpuTime& before, const CpuTime& after, bool priorityGranted) {
    if (!priorityGranted) return OtherWork(before, after);
    return std::max(0.0, after.interrupts - before.interrupts);
}

void CpuSharing::MoveTo(int cpu, double now) {
    if (watched_ >= 0) Leave(now, ReadCpuTime(watched_));
    if (cpu >= 0) Arrive(cpu, now, ReadCpuTime(cpu));
}

void CpuSharing::Leave(double now, const CpuTime& times) {
    if (watched_ >= 0 && measured_) {
        const double other = SpoilingWork(cpuTime_, times, priorityGranted_);
        const double share = other / std::max(now - since_, 1e-3);
        // Below a tenth of a second the kernel's ticks cannot tell.
        if (other >= 0.1 && share > worstShare_) worstShare_ = share, worstCpu_ = watched_;
    }
    watched_ = -1;
    measured_ = false;
}

void CpuSharing::Arrive(int cpu, double now, const CpuTime& times) {
    watched_ = cpu;
    measured_ = false;
    cpuTime_ = times;
    since_ = now;
}

std::string CpuSharing::Warning() const {
    if (worstShare_ <= 0.2) return "";
    return Format(Tr("zentorik: warning: CPU %d was busy with other work for %.0f%% of the "
                     "run, which can spoil its readings; an idle CPU can be chosen with "
                     "--cpu\n"),
                  worstCpu_, 100.0 * std::min(worstShare_, 1.0));
}

namespace {

// The value lines whose clamped reading is the expected one: the statement
// x = 0xF0F0 | 0x0A0A is folded to a store of a constant when the program is
// built, so its loop and the baseline's do the same work and differ by 0.
bool ClampExpected(const ValueLine* line) { return line == &kFoldedLine; }

// A value line a once-a-run warning names, each once, in the order met.
void NoteOnce(std::vector<std::string>& labels, const std::string& label) {
    if (std::find(labels.begin(), labels.end(), label) == labels.end()) labels.push_back(label);
}

std::string Listed(const std::vector<std::string>& labels) {
    std::string named;
    for (const std::string& label : labels) named += (named.empty() ? "" : ", ") + label;
    return named;
}

}  // namespace

void ClampedReadings::Note(const Block& block) {
    for (size_t line = 0; line < block.values.size() && line < block.command->LineCount(); ++line)
        if (!ClampExpected(block.command->lines[line]) &&
            block.values[line] == ClampedReading(*block.command->lines[line]))
            NoteOnce(labels_, ValueLineLabel(*block.command, line));
}

std::string ClampedReadings::Warning() const {
    if (labels_.empty()) return "";
    return Format(Tr("zentorik: warning: designed readings clamped to 0 or infinite (%s): the "
                     "method could not resolve these instructions on this processor\n"),
                  Listed(labels_).c_str());
}

void OffReadings::Note(const PreciseRow& row) {
    const int line = row.command->LineIndex(row.figure.beside);
    if (!row.designedOff || line < 0) return;
    NoteOnce(labels_, ValueLineLabel(*row.command, static_cast<size_t>(line)));
}

std::string OffReadings::Warning() const {
    if (labels_.empty()) return "";
    return Format(Tr("zentorik: warning: designed readings more than %g times outside the careful "
                     "figures beside them (%s), marked \"!\" in the careful report: the method did "
                     "not measure what these lines name on this processor\n"),
                  kDesignedOffFactor, Listed(labels_).c_str());
}

}  // namespace console
