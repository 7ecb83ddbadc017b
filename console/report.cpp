#include "report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>


namespace console {

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04X", c);
                    out += escape;
                } else {
                    out += ch;
                }
        }
    }
    return out + "\"";
}

namespace {

std::string MenuId(const Command* command) {
    return command && command->InWindow() ? std::to_string(command->id) : "null";
}

std::string Name(const Command* command) {
    return command ? JsonString(command->name) : "null";
}

}  // namespace

std::string JsonNumber(double value) {
    if (!std::isfinite(value)) return "null";
    char text[32];
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) break;
    }
    return text;
}

std::string BlockJson(const Block& block) {
    std::string out = "{\"id\":" + MenuId(block.command);
    if (block.cpu >= 0) out += ",\"cpu\":" + std::to_string(block.cpu);
    out += ",\"name\":" + Name(block.command);
    out += ",\"title\":" + JsonString(block.lines.empty() ? std::string() : block.lines.front());
    out += ",\"lines\":[";
    for (size_t i = 0; i < block.lines.size(); ++i)
        out += (i ? "," : "") + JsonString(block.lines[i]);
    out += "],\"values\":[";
    for (size_t i = 0; i < block.values.size(); ++i)
        out += (i ? "," : "") + JsonNumber(block.values[i]);
    return out + "]}";
}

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

namespace {

std::string Fixed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

}  // namespace

std::string Summary::Text() const {
    // Cells by column: label, then the numbers (right-aligned), then the unit.
    std::vector<std::vector<std::string>> table = {
        {"value line", "count", "minimum", "median", "maximum", "MAD", "clamped", "unit"}};
    if (labelCpus_) table[0].insert(table[0].begin(), "cpu");
    for (const Row& row : rows_) {
        LineLabel what = DescribeValueLine(row.command, row.line);
        Statistics s = Describe(row.readings);
        auto cell = [&](double v) { return s.finite > 0 ? Fixed(v, what.decimals) : std::string("-"); };
        std::vector<std::string> cells = {what.label, std::to_string(s.count), cell(s.minimum),
                                          cell(s.median), cell(s.maximum), cell(s.mad),
                                          std::to_string(ClampedCount(row.readings, what.clampedReading)),
                                          what.unit};
        if (labelCpus_) cells.insert(cells.begin(), std::to_string(row.cpu));
        table.push_back(cells);
    }
    const size_t columns = table[0].size(), label = labelCpus_ ? 1 : 0;
    std::vector<size_t> widths(columns, 0);
    for (const auto& cells : table)
        for (size_t i = 0; i < columns; ++i) widths[i] = std::max(widths[i], cells[i].size());
    std::string out;
    for (const auto& cells : table) {
        for (size_t i = 0; i + 1 < columns; ++i) {
            std::string pad(widths[i] - cells[i].size(), ' ');
            out += (i ? "  " : "") + (i == label ? cells[i] + pad : pad + cells[i]);
        }
        out += "  " + cells.back() + "\n";
    }
    return out;
}

std::string Summary::Json() const {
    std::string out = "{\"summary\":[";
    for (size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        LineLabel what = DescribeValueLine(row.command, row.line);
        Statistics s = Describe(row.readings);
        auto number = [&](double v) { return s.finite > 0 ? JsonNumber(v) : std::string("null"); };
        out += i ? "," : "";
        out += "{\"id\":" + MenuId(row.command);
        if (row.cpu >= 0) out += ",\"cpu\":" + std::to_string(row.cpu);
        out += ",\"name\":" + Name(row.command);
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

namespace console {

std::string PreciseText(const std::vector<PreciseRow>& rows, unsigned repeats, double coreMHz,
                        bool labelCpus) {
    struct Cells {
        std::string quantity, designed, precise, unit, clocks, spread;
    };
    std::vector<Cells> table = {{"quantity", "designed", "precise", "unit", "core clocks", "spread"}};
    for (const PreciseRow& row : rows) {
        const PreciseFigure& f = row.figure;
        int d = PreciseDecimals(f.unit);
        auto number = [](double v, int decimals) {
            return std::isfinite(v) ? Fixed(v, decimals) : std::string("-");
        };
        std::string cpu = labelCpus ? "CPU " + std::to_string(row.cpu) + " " : "";
        table.push_back({cpu + row.command->name + ": " + f.quantity, number(row.designed, d),
                         number(f.value, d), f.unit, number(f.coreClocks, 2),
                         number(f.spreadPercent, 2) + " %"});
    }
    size_t widths[6] = {};
    for (const Cells& c : table) {
        const std::string* cells[6] = {&c.quantity, &c.designed, &c.precise, &c.unit, &c.clocks, &c.spread};
        for (int i = 0; i < 6; ++i) widths[i] = std::max(widths[i], cells[i]->size());
    }
    std::string out = "Precise figures: each loop of a pair run " + std::to_string(repeats) +
                      " times on a warm core, the minimum of each differenced; core clocks by the "
                      "core's clock read before each measurement's figures (last " +
                      Fixed(coreMHz, 1) + " MHz)\n";
    for (const Cells& c : table) {
        out += c.quantity + std::string(widths[0] - c.quantity.size(), ' ');
        out += "  " + std::string(widths[1] - c.designed.size(), ' ') + c.designed;
        out += "  " + std::string(widths[2] - c.precise.size(), ' ') + c.precise;
        out += "  " + c.unit + std::string(widths[3] - c.unit.size(), ' ');
        out += "  " + std::string(widths[4] - c.clocks.size(), ' ') + c.clocks;
        out += "  " + std::string(widths[5] - c.spread.size(), ' ') + c.spread + "\n";
    }
    return out;
}

std::string PreciseJson(const PreciseRow& row) {
    const PreciseFigure& f = row.figure;
    std::string cpu = row.cpu >= 0 ? ",\"cpu\":" + std::to_string(row.cpu) : "";
    return "{\"name\":" + JsonString(row.command->name) + cpu + ",\"quantity\":" + JsonString(f.quantity) +
           ",\"designed\":" + JsonNumber(row.designed) + ",\"precise\":" + JsonNumber(f.value) +
           ",\"unit\":" + JsonString(f.unit) + ",\"core_clocks\":" + JsonNumber(f.coreClocks) +
           ",\"spread_percent\":" + JsonNumber(f.spreadPercent) + "}";
}

}  // namespace console

namespace console {

bool ReadBlockJson(const std::string& line, Block& block) {
    // Only what BlockJson writes: {"id":..,"name":"..."|null,...,"values":[..]}.
    // A string's quotes are escaped, so the two keys can only be the keys.
    const std::string nameKey = ",\"name\":", valuesKey = ",\"values\":[";
    if (line.rfind("{\"id\":", 0) != 0 || line.empty() || line.back() != '}') return false;
    size_t name = line.find(nameKey), values = line.rfind(valuesKey);
    if (name == std::string::npos || values == std::string::npos) return false;
    name += nameKey.size();
    if (line.compare(name, 4, "null") == 0) {
        block.command = nullptr;
    } else {
        if (line[name] != '"') return false;
        size_t end = line.find('"', name + 1);
        if (end == std::string::npos) return false;
        block.command = CommandNamed(line.substr(name + 1, end - name - 1).c_str());
        if (!block.command) return false;
    }
    block.values.clear();
    const char* at = line.c_str() + values + valuesKey.size();
    while (*at != ']') {
        if (std::strncmp(at, "null", 4) == 0) {
            block.values.push_back(NAN);
            at += 4;
        } else {
            char* end = nullptr;
            double value = std::strtod(at, &end);
            if (end == at) return false;
            block.values.push_back(value);
            at = end;
        }
        if (*at == ',') ++at;
        else if (*at != ']') return false;
    }
    return std::strcmp(at, "]}") == 0;
}

}  // namespace console
