#include "records/summary.h"

#include <algorithm>


namespace console {

LineLabel DescribeValueLine(const Command* command, size_t line) {
    if (!command) return {"line " + std::to_string(line + 1), "", 4};
    if (line >= command->LineCount())
        return {std::string(command->name) + " line " + std::to_string(line + 1), "", 4};
    const ValueLine& facts = *command->lines[line];
    return {ValueLineLabel(*command, line), facts.unit, Decimals(facts), ClampedReading(facts)};
}

void Summary::Add(const Block& block) {
    for (size_t line = 0; line < block.values.size(); ++line) {
        auto row = std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) {
            return r.command == block.command && r.cpu == block.cpu && r.line == line;
        });
        if (row == rows_.end())
            row = rows_.insert(rows_.end(), Row{block.command, block.cpu, line, {}});
        row->readings.push_back(block.values[line]);
    }
}

size_t ClampedCount(const std::vector<double>& readings, double clampedReading) {
    return static_cast<size_t>(std::count(readings.begin(), readings.end(), clampedReading));
}

}  // namespace console
