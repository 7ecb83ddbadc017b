#include "i18n/english.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../../core/harness.h"

namespace console {

namespace {

// Each OR line names its form and the role the designed text gives it; the
// designed roles ("minimum", "average", "maximum") are three forms, not
// three statistics of one, which is why they may come in any order.
struct Line {
    const ValueLine* line;
    const char* format;
};
const Line kLines[] = {
    {&kOrByteLine, "  OR AL, BL (designed \"minimum\" line): %1.4f ns per instruction."},
    {&kOrImmLine, "  OR EBX, 0xAAAA (designed \"average\" line): %1.4f ns per instruction."},
    {&kOrMemLine, "  OR [v], 0xAAAA (designed \"maximum\" line): %1.4f ns per instruction."},
    {&kFoldedLine, "  x = 0xF0F0 | 0x0A0A (designed \"minimum\" line): %1.4f ns per statement."},
    {&kImmStatementLine, "  b = a | 0xF0F0 (designed \"average\" line): %1.4f ns per statement."},
    {&kRegStatementLine, "  c = a | b (designed \"maximum\" line): %1.4f ns per statement."},
    {&kFrequencyLine, nullptr},  // FrequencyFormat(): the interval is the harness's
    {&kTaktLine, "  One tick of the time-stamp counter: %1.4f ns."},
    {&kMipsLine, "  ADD and SUB in a LOOP loop, by the counter: %1.0f MIPS."},
    {&kFlopsLine, "  FADD with its FLD and FST through memory, by the counter: %f MFLOPS."},
    {&kCoreClockLine, "  Core clock, a chain of dependent ADDs: %0.1f MHz, spread %0.1f MHz."},
};

// The frequency line names the sleep the counter is timed over, as long as
// the harness makes it.
const char* FrequencyFormat() {
    static const std::string format =
        "  Time-stamp counter rate over a " + std::to_string(kIntervalMs) + " ms sleep: %0.0f MHz.";
    return format.c_str();
}

// Each command's title, known by the value line its block opens with: the
// command table's own entry, which no two commands share.
struct Title {
    const ValueLine* opens;
    const char* text;
};
const Title kTitles[] = {
    {&kOrByteLine, "**** Time of OR in three instruction forms ****"},
    {&kFoldedLine, "**** Time of OR in three compiled C++ statements ****"},
    {&kFrequencyLine, "**** Processor frequency (the time-stamp counter's rate) ****"},
    {&kTaktLine, "**** Clock period (one tick of the time-stamp counter) ****"},
    {&kMipsLine, "**** MIPS: integer register instructions per second ****"},
    {&kFlopsLine, "**** FLOPS: x87 additions per second ****"},
    {&kCoreClockLine, "**** Core clock ****"},
};

}  // namespace

const char* EnglishTitle(const Command& command) {
    for (const Title& t : kTitles)
        if (command.LineCount() > 0 && t.opens == command.lines[0]) return t.text;
    return nullptr;
}

const char* EnglishFormat(const ValueLine& line) {
    for (const Line& l : kLines)
        if (l.line == &line) return l.format ? l.format : FrequencyFormat();
    return nullptr;
}

std::string EnglishCaption(const Command& command) {
    const char* title = EnglishTitle(command);
    if (!title) return command.name;
    std::string text = title;
    return text.substr(5, text.size() - 10);  // "**** " and " ****"
}

std::vector<std::string> EnglishLines(const Command* command, const std::vector<std::string>& designed,
                                      const std::vector<double>& values, double spread) {
    if (!command || designed.empty()) return designed;
    const char* title = EnglishTitle(*command);
    std::vector<std::string> out{title ? title : designed.front()};
    for (size_t i = 0; i < values.size(); ++i) {
        const ValueLine* facts = i < command->LineCount() ? command->lines[i] : nullptr;
        const char* format = facts ? EnglishFormat(*facts) : nullptr;
        if (!format) {
            out.push_back(i + 1 < designed.size() ? designed[i + 1] : std::string());
            continue;
        }
        // The spread is the second number of the one line that prints two.
        char text[160];
        std::snprintf(text, sizeof text, format, values[i], spread);
        out.push_back(text);
    }
    for (size_t i = values.size() + 1; i < designed.size(); ++i) out.push_back(designed[i]);
    return out;
}

}  // namespace console
