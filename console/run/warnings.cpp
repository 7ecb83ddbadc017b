#include "run/warnings.h"

#include <algorithm>

#include "i18n/language.h"

namespace console {

double OtherWork(const CpuTime& before, const CpuTime& after) {
    return std::max(0.0, (after.busy - before.busy) - (after.own - before.own));
}

void CpuSharing::MoveTo(int cpu, double now) {
    if (watched_ >= 0) {
        const double other = OtherWork(cpuTime_, ReadCpuTime(watched_));
        const double share = other / std::max(now - since_, 1e-3);
        // Below a tenth of a second the kernel's ticks cannot tell.
        if (other >= 0.1 && share > worstShare_) worstShare_ = share, worstCpu_ = watched_;
    }
    watched_ = cpu;
    if (cpu >= 0) cpuTime_ = ReadCpuTime(cpu);
    since_ = now;
}

std::string CpuSharing::Warning() const {
    if (worstShare_ <= 0.2) return "";
    return Format(Tr("zentorik: warning: CPU %d was busy with other work for %.0f%% of the "
                     "run, which can spoil its readings; an idle CPU can be chosen with "
                     "--cpu\n"),
                  worstCpu_, 100.0 * std::min(worstShare_, 1.0));
}

void ClampedReadings::Note(const Block& block) {
    for (size_t line = 0; line < block.values.size() && line < block.command->LineCount(); ++line)
        if (block.values[line] == ClampedReading(*block.command->lines[line])) {
            const std::string label = ValueLineLabel(*block.command, line);
            if (labels_.find(label) == std::string::npos) labels_ += (labels_.empty() ? "" : ", ") + label;
        }
}

std::string ClampedReadings::Warning() const {
    if (labels_.empty()) return "";
    return Format(Tr("zentorik: warning: designed readings clamped to 0 or infinite (%s): the "
                     "method could not resolve these instructions on this processor\n"),
                  labels_.c_str());
}

}  // namespace console
