#include "records/summary.h"

#include <algorithm>

#include "output/json_text.h"
#include "i18n/language.h"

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

std::string Summary::Text() const {
    // Cells by column: label, then the numbers (right-aligned), then the unit.
    std::vector<std::vector<std::string>> table = {
        {Tr("value line"), Tr("count"), Tr("minimum"), Tr("median"), Tr("maximum"), Tr("MAD"),
         Tr("clamped"), Tr("unit")}};
    if (labelCpus_) table[0].insert(table[0].begin(), Tr("cpu"));
    for (const Row& row : rows_) {
        LineLabel what = DescribeValueLine(row.command, row.line);
        Statistics s = Describe(row.readings);
        auto cell = [&](double v) { return s.finite > 0 ? Fixed(v, what.decimals) : std::string("-"); };
        std::vector<std::string> cells = {what.label, std::to_string(s.count), cell(s.minimum),
                                          cell(s.median), cell(s.maximum), cell(s.mad),
                                          std::to_string(ClampedCount(row.readings, what.clampedReading)),
                                          Tr(what.unit)};
        if (labelCpus_) cells.insert(cells.begin(), std::to_string(row.cpu));
        table.push_back(cells);
    }
    const size_t columns = table[0].size(), label = labelCpus_ ? 1 : 0;
    std::vector<size_t> widths(columns, 0);
    for (const auto& cells : table)
        for (size_t i = 0; i < columns; ++i) widths[i] = std::max(widths[i], TextWidth(cells[i]));
    std::string out;
    for (const auto& cells : table) {
        for (size_t i = 0; i + 1 < columns; ++i) {
            std::string pad(widths[i] - TextWidth(cells[i]), ' ');
            out += (i ? "  " : "") + (i == label ? cells[i] + pad : pad + cells[i]);
        }
        out += "  " + cells.back() + "\n";
    }
    return out;
}

std::string Summary::Json() const {
    // The summary stands for every round and CPU; each row for one CPU.
    std::string out = "{\"type\":\"summary\"" + JsonRoundAndCpu(0, -1) + ",\"summary\":[";
    for (size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        LineLabel what = DescribeValueLine(row.command, row.line);
        Statistics s = Describe(row.readings);
        auto number = [&](double v) { return s.finite > 0 ? JsonNumber(v) : std::string("null"); };
        out += i ? "," : "";
        out += "{\"type\":\"summary_row\"" + JsonRoundAndCpu(0, row.cpu);
        out += ",\"id\":" + JsonMenuId(row.command);
        out += ",\"name\":" + JsonName(row.command);
        out += ",\"line\":" + std::to_string(row.line + 1);
        out += ",\"label\":" + JsonString(what.label);
        out += ",\"count\":" + std::to_string(s.count);
        out += ",\"minimum\":" + number(s.minimum);
        out += ",\"median\":" + number(s.median);
        out += ",\"maximum\":" + number(s.maximum);
        out += ",\"mad\":" + number(s.mad);
        out += ",\"clamped\":" + std::to_string(ClampedCount(row.readings, what.clampedReading));
        out += ",\"unit\":" + JsonString(what.unit) + "}";
    }
    return out + "]}";
}

}  // namespace console
