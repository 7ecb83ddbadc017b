#include "records/core_clock.h"

#include <algorithm>

#include "../../core/stats.h"

namespace console {

void CoreClocks::NoteBlock(const Block& block) {
    if (!block.command || block.command->lines[0] != &kCoreClockLine || block.values.size() != 1) return;
    const double mhz = block.values[0];
    if (!std::isfinite(mhz) || mhz <= 0) return;
    Figure f{};
    f.value = mhz;
    f.spread = SpreadOf(block, 0);
    blocks_[block.cpu].push_back(f);
}

void CoreClocks::NoteScope(int cpu, const Figure& clock) {
    if (RanClean(clock) && std::isfinite(clock.value) && clock.value > 0) scopes_[cpu].push_back(clock);
}

const char* SourceWord(CoreClockAnswer::Source source) {
    switch (source) {
        case CoreClockAnswer::Source::CoreClock: return "core-clock";
        case CoreClockAnswer::Source::Scopes: return "careful";
        case CoreClockAnswer::Source::None: break;
    }
    return nullptr;
}

bool AnyClockAnswer(double counterMHz, const std::vector<CoreClockAnswer>& answers) {
    if (std::isfinite(counterMHz) && counterMHz > 0) return true;
    return std::any_of(answers.begin(), answers.end(),
                       [](const CoreClockAnswer& a) { return a.source != CoreClockAnswer::Source::None; });
}

CoreClockAnswer CoreClocks::On(int cpu) const {
    CoreClockAnswer answer;
    answer.cpu = cpu;
    const auto blocks = blocks_.find(cpu);
    if (blocks != blocks_.end()) {
        // The median block itself (the lower one of an even count), so the
        // answer's digits are those a block above printed.
        std::vector<Figure> sorted = blocks->second;
        std::sort(sorted.begin(), sorted.end(), [](const Figure& a, const Figure& b) { return a.value < b.value; });
        const Figure& median = sorted[(sorted.size() - 1) / 2];
        answer.source = CoreClockAnswer::Source::CoreClock;
        answer.mhz = median.value;
        answer.spread = median.spread;
        answer.readings = sorted.size();
        return answer;
    }
    const auto scopes = scopes_.find(cpu);
    if (scopes == scopes_.end()) return answer;
    answer.source = CoreClockAnswer::Source::Scopes;
    answer.readings = scopes->second.size();
    if (answer.readings == 1) {
        answer.mhz = scopes->second[0].value;
        answer.spread = scopes->second[0].spread;
        return answer;
    }
    std::vector<double> mhz;
    for (const Figure& f : scopes->second) mhz.push_back(f.value);
    answer.mhz = Median(mhz);
    answer.lowest = *std::min_element(mhz.begin(), mhz.end());
    answer.highest = *std::max_element(mhz.begin(), mhz.end());
    return answer;
}

}  // namespace console
