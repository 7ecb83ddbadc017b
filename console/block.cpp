/*
 * Turns one collected block into output and reads part of it back. RenderBlock is the way out: it
 * delegates to BlockJson for a single JSON line or joins the text lines itself. ReadBlockJson goes
 * the other way by searching for the exact key spellings and order BlockJson writes, so it is no
 * general JSON parser and the two must change together. RecordType tells the kind of a record from
 * its first characters.
 */
#include "block.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "machine/cpu_names.h"
#include "english.h"
#include "json.h"
#include "summary.h"

namespace console {

// A block without lines or values is still a full record: the title becomes an empty string and
// the three arrays stay empty.
std::string BlockJson(const Block& block) {
    std::string out = "{\"type\":\"block\"" + JsonRoundAndCpu(block.round, block.cpu) + JsonCoreTypeOfRun(block.cpu);
    out += ",\"id\":" + JsonMenuId(block.command);
    out += ",\"name\":" + JsonName(block.command);
    out += ",\"title\":" + JsonString(block.lines.empty() ? std::string() : block.lines.front());
    out += ",\"lines\":[";
    for (size_t i = 0; i < block.lines.size(); ++i)
        out += (i ? "," : "") + JsonString(block.lines[i]);
    out += "],\"values\":[";
    for (size_t i = 0; i < block.values.size(); ++i)
        out += (i ? "," : "") + JsonNumber(block.values[i]);
    out += "],\"readings\":[";
    for (size_t i = 0; i < block.values.size(); ++i) {
        LineLabel what = DescribeValueLine(block.command, i);
        out += i ? "," : "";
        out += "{\"line\":" + std::to_string(i + 1) + ",\"label\":" + JsonString(what.label);
        out += ",\"value\":" + JsonNumber(block.values[i]) + ",\"unit\":" + JsonString(what.unit);
        // NaN compares unequal to everything, so a NaN value is written with clamped false.
        out += ",\"clamped\":" + std::string(block.values[i] == what.clampedReading ? "true" : "false");
        if (block.values.size() == 1 && std::isfinite(block.spread))
            out += ",\"spread\":" + JsonNumber(block.spread);
        out += "}";
    }
    return out + "]}";
}

std::string RecordType(const std::string& line) {
    // Every record starts with its type, whose value is a plain word.
    const std::string start = "{\"type\":\"";
    if (line.rfind(start, 0) != 0) return "";
    size_t end = line.find('"', start.size());
    return end == std::string::npos ? "" : line.substr(start.size(), end - start.size());
}

std::string RenderBlock(const Block& block, bool json, bool labelCpu, bool english) {
    if (json) return BlockJson(block) + "\n";
    std::string text = labelCpu ? CpuLabel(block.cpu) + ":\n" : "";
    for (const std::string& line : english ? EnglishLines(block) : block.lines) text += line + "\n";
    return text;
}

// On false the block may already hold the new command and some of the values, so the caller must
// not use it. A null name is accepted and gives a null command, while a name CommandNamed does not
// find is refused.
bool ReadBlockJson(const std::string& line, Block& block) {
    // Only what BlockJson writes: {"type":"block",..,"name":"..."|null,...,
    // "values":[..],"readings":[..]}. A string's quotes are escaped, so the
    // two keys can only be the keys.
    const std::string nameKey = ",\"name\":", valuesKey = ",\"values\":[";
    if (RecordType(line) != "block" || line.back() != '}') return false;
    size_t name = line.find(nameKey), values = line.find(valuesKey);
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
    // For 1.5,null] the loop stores 1.5, steps over the comma, stores NaN and stops at the
    // bracket. A cut-off array ends too: at the string's closing zero strtod consumes nothing, and
    // the function returns false.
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
        if (*at == ',' && at[1] != ']') ++at;  // a value follows every comma
        else if (*at != ']') return false;
    }
    return std::strncmp(at, "],\"readings\":[", 14) == 0;
}

}  // namespace console
