#include "records/readings.h"

#include <algorithm>

namespace console {

LineLabel DescribeValueLine(const Command* command, size_t line) {
    if (!command) return {"line " + std::to_string(line + 1), "", 4};
    if (line >= command->LineCount())
        return {std::string(command->name) + " line " + std::to_string(line + 1), "", 4};
    const ValueLine& facts = *command->lines[line];
    return {ValueLineLabel(*command, line), facts.unit, Decimals(facts), ClampedReading(facts)};
}

size_t ClampedCount(const std::vector<double>& readings, double clampedReading) {
    return static_cast<size_t>(std::count(readings.begin(), readings.end(), clampedReading));
}

std::vector<Reading> ReadingsOf(const Block& block) {
    std::vector<Reading> readings;
    for (size_t i = 0; i < block.values.size(); ++i) {
        const LineLabel what = DescribeValueLine(block.command, i);
        readings.push_back({i, what, block.values[i], block.values[i] == what.clampedReading, SpreadOf(block, i)});
    }
    return readings;
}

}  // namespace console
