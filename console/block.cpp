#include "block.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "english.h"
#include "json.h"

namespace console {

std::string BlockJson(const Block& block) {
    std::string out = "{\"id\":" + JsonMenuId(block.command);
    if (block.cpu >= 0) out += ",\"cpu\":" + std::to_string(block.cpu);
    out += ",\"name\":" + JsonName(block.command);
    out += ",\"title\":" + JsonString(block.lines.empty() ? std::string() : block.lines.front());
    out += ",\"lines\":[";
    for (size_t i = 0; i < block.lines.size(); ++i)
        out += (i ? "," : "") + JsonString(block.lines[i]);
    out += "],\"values\":[";
    for (size_t i = 0; i < block.values.size(); ++i)
        out += (i ? "," : "") + JsonNumber(block.values[i]);
    return out + "]}";
}

std::string RenderBlock(const Block& block, bool json, bool labelCpu, bool english) {
    if (json) return BlockJson(block) + "\n";
    std::string text = labelCpu ? "CPU " + std::to_string(block.cpu) + ":\n" : "";
    for (const std::string& line : english ? EnglishLines(block) : block.lines) text += line + "\n";
    return text;
}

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
