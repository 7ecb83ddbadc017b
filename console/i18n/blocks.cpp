#include "i18n/blocks.h"

#include <cstdio>
#include <string>

#include "i18n/cp1251.h"
#include "i18n/language.h"

namespace console {

// The catalogs key a block's texts by the designed text itself, in the
// context of its command's name: the translator reads the line the program
// prints in its own language, and a designed line the core changed finds no
// stale translation. The context keeps apart what the designed text does
// not: "or-asm" and "or-compiled" share their value lines' formats.

std::string CommandCaption(const Command& command) {
    if (!command.caption) return command.name;
    const char* text = CatalogText(command.name, command.caption);
    return text ? text : command.caption;
}

std::vector<std::string> BlockLines(const Command* command, const std::vector<std::string>& designed,
                                    const std::vector<double>& values, double spread) {
    if (!command || designed.empty()) return designed;
    // The title is a fixed text: the designed line is its own msgid.
    const char* title = CatalogText(command->name, designed.front().c_str());
    std::vector<std::string> out{title ? title : designed.front()};
    for (size_t i = 0; i < values.size(); ++i) {
        const ValueLine* facts = i < command->LineCount() ? command->lines[i] : nullptr;
        // A value line's msgid is its designed format, as UTF-8 (the core
        // holds it in Windows-1251); its translation prints the same
        // conversions, which the catalogs' test holds it to.
        const char* format = facts ? CatalogText(command->name, ToUtf8(facts->format).c_str()) : nullptr;
        if (!format) {
            out.push_back(i + 1 < designed.size() ? designed[i + 1] : std::string());
            continue;
        }
        // The spread is the second number of the one line that prints two.
        char text[240];
        std::snprintf(text, sizeof text, format, values[i], spread);
        out.push_back(text);
    }
    for (size_t i = values.size() + 1; i < designed.size(); ++i) out.push_back(designed[i]);
    return out;
}

}  // namespace console
