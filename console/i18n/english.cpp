#include "i18n/english.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace console {

namespace {

struct Title {
    const Command* command;
    const char* text;
};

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
    {&kFrequencyLine, "  Time-stamp counter rate over a 500 ms sleep: %0.0f MHz."},
    {&kTaktLine, "  One tick of the time-stamp counter: %1.4f ns."},
    {&kMipsLine, "  ADD and SUB in a LOOP loop, by the counter: %1.0f MIPS."},
    {&kFlopsLine, "  FADD with its FLD and FST through memory, by the counter: %f MFLOPS."},
    {&kCoreClockLine, "  Core clock, a chain of dependent ADDs: %0.1f MHz, spread %0.1f MHz."},
};

const char* TitleOf(const char* name) {
    static const struct {
        const char* name;
        const char* text;
    } kTitles[] = {
        {"or-asm", "**** Time of OR in three instruction forms ****"},
        {"or-compiled", "**** Time of OR in three compiled C++ statements ****"},
        {"frequency", "**** Processor frequency (the time-stamp counter's rate) ****"},
        {"takt", "**** Clock period (one tick of the time-stamp counter) ****"},
        {"mips", "**** MIPS: integer register instructions per second ****"},
        {"flops", "**** FLOPS: x87 additions per second ****"},
        {"core-clock", "**** Core clock ****"},
    };
    for (const auto& t : kTitles)
        if (std::strcmp(t.name, name) == 0) return t.text;
    return nullptr;
}

// The last number of a designed line: the second value of a line that prints
// two (core-clock's spread), which the core notes no value for.
double LastNumber(const std::string& line) {
    size_t end = line.find_last_of("0123456789");
    if (end == std::string::npos) return 0;
    size_t start = line.find_last_not_of("0123456789.", end);
    start = start == std::string::npos ? 0 : start + 1;
    return std::strtod(line.c_str() + start, nullptr);
}

}  // namespace

const char* EnglishTitle(const Command& command) { return TitleOf(command.name); }

const char* EnglishFormat(const ValueLine& line) {
    for (const Line& l : kLines)
        if (l.line == &line) return l.format;
    return nullptr;
}

std::string EnglishCaption(const Command& command) {
    const char* title = EnglishTitle(command);
    if (!title) return command.name;
    std::string text = title;
    return text.substr(5, text.size() - 10);  // "**** " and " ****"
}

std::vector<std::string> EnglishLines(const Block& block) {
    if (!block.command || block.lines.empty()) return block.lines;
    const char* title = EnglishTitle(*block.command);
    std::vector<std::string> out{title ? title : block.lines.front()};
    for (size_t i = 0; i < block.values.size(); ++i) {
        const ValueLine* facts = i < block.command->LineCount() ? block.command->lines[i] : nullptr;
        const char* format = facts ? EnglishFormat(*facts) : nullptr;
        const std::string designed = i + 1 < block.lines.size() ? block.lines[i + 1] : std::string();
        if (!format) {
            out.push_back(designed);
            continue;
        }
        char text[160];
        std::snprintf(text, sizeof text, format, block.values[i], LastNumber(designed));
        out.push_back(text);
    }
    for (size_t i = block.values.size() + 1; i < block.lines.size(); ++i) out.push_back(block.lines[i]);
    return out;
}

}  // namespace console
