// The command table, and the window's command set drawn from it: which menu
// identifier runs which measurement.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "harness.h"
#include "precise.h"
#include "texts.h"
#include "zentorik.h"

// The OR suites' stages by what each times; the register forms are judged
// against one core clock, the memory form and the compiled statements (whose
// loads and stores run beside the OR) against nothing.
const ValueLine kOrByteLine{"OR AL, BL", kUnitNs, kOrMinimumFormat, Clamp::Time, Reference::CorePeriod};
const ValueLine kOrImmLine{"OR EBX, 0xAAAA", kUnitNs, kOrAverageFormat, Clamp::Time, Reference::CorePeriod};
const ValueLine kOrMemLine{"OR [v], 0xAAAA", kUnitNs, kOrMaximumFormat, Clamp::Time, Reference::None};
const ValueLine kFoldedLine{"x = 0xF0F0 | 0x0A0A", kUnitNs, kOrMinimumFormat, Clamp::Time, Reference::None};
const ValueLine kImmStatementLine{"b = a | 0xF0F0", kUnitNs, kOrAverageFormat, Clamp::Time, Reference::None};
const ValueLine kRegStatementLine{"c = a | b", kUnitNs, kOrMaximumFormat, Clamp::Time, Reference::None};
// MIPS at one ADD or SUB per clock is the core's clock; FLOPS through memory
// has no reference of its own.
const ValueLine kFrequencyLine{nullptr, kUnitMHz, kFrequencyFormat, Clamp::Never, Reference::CounterMHz};
const ValueLine kTaktLine{nullptr, kUnitNs, kTaktFormat, Clamp::Never, Reference::CounterPeriod};
const ValueLine kMipsLine{nullptr, kUnitMips, kMipsFormat, Clamp::Rate, Reference::CoreMHz};
const ValueLine kFlopsLine{nullptr, kUnitMflops, kFlopsFormat, Clamp::Rate, Reference::None};
const ValueLine kCoreClockLine{nullptr, kUnitMHz, kCoreClockFormat, Clamp::Never, Reference::SecondCoreMHz};

// Run times: an OR suite opens three scopes and takes one interval; the
// single-value measurements one of each; core-clock one scope and about
// 20 ms of chains and warm-up.
const Command kCommandTable[] = {
    {"or-asm", IDM_OR_ASM, TestAsm, "Команда ассемблера", PreciseOrAsm, nullptr,
     {&kOrByteLine, &kOrImmLine, &kOrMemLine}, 3, 1, 0},
    {"or-compiled", IDM_OR_COMPILED, TestCpp, "Команда Visual C", PreciseOrCompiled, nullptr,
     {&kFoldedLine, &kImmStatementLine, &kRegStatementLine}, 3, 1, 0},
    {"frequency", IDM_FREQUENCY, TestFrequency, "Частота процессора", PreciseFrequency, nullptr,
     {&kFrequencyLine}, 1, 1, 0},
    {"takt", IDM_TAKT, TestTakt, "Длина такта", PreciseTakt, nullptr, {&kTaktLine}, 1, 1, 0},
    {"mips", IDM_MIPS, TestMips, "MIPS", PreciseMips, nullptr, {&kMipsLine}, 1, 1, 0},
    {"flops", IDM_FLOPS, TestFlops, "FLOPS", PreciseFlops, nullptr, {&kFlopsLine}, 1, 1, 0},
    {"core-clock", kNoMenuItem, TestCoreClock, nullptr, nullptr,
     "the core's clock now, from a chain of ADDs", {&kCoreClockLine}, 1, 0, 20},
};
const size_t kCommandCount = sizeof kCommandTable / sizeof kCommandTable[0];

int Decimals(const ValueLine& line) {
    // The first conversion's precision; printf's own default where it gives none.
    const char* percent = std::strchr(line.format, '%');
    while (percent && percent[1] == '%') percent = std::strchr(percent + 2, '%');
    if (!percent) return 0;
    const char* end = percent + 1 + std::strcspn(percent + 1, "feEgGaA");
    const char* dot = static_cast<const char*>(std::memchr(percent, '.', end - percent));
    return dot ? std::atoi(dot + 1) : 6;
}

double ClampedReading(const ValueLine& line) {
    switch (line.clamp) {
        case Clamp::Time: return 0.0;
        case Clamp::Rate: return HUGE_VAL;  // a count over no ticks
        case Clamp::Never: break;
    }
    return std::nan("");
}

size_t Command::LineCount() const {
    size_t count = 0;
    while (count < kMaxValueLines && lines[count]) ++count;
    return count;
}

int Command::LineIndex(const ValueLine* line) const {
    for (size_t i = 0; line && i < LineCount(); ++i)
        if (lines[i] == line) return static_cast<int>(i);
    return -1;
}

double Command::SleptMs() const {
    return scopes * static_cast<double>(kSettleSleepMs) + intervals * static_cast<double>(kIntervalMs);
}

double Command::ExpectedSeconds() const { return (SleptMs() + busyMs) / 1000.0; }

std::string ValueLineLabel(const Command& command, size_t line) {
    std::string label = command.name;
    const ValueLine* what = line < command.LineCount() ? command.lines[line] : nullptr;
    if (what && what->what) label += " " + std::to_string(line + 1) + ": " + what->what;
    return label;
}

const Command* CommandNamed(const char* name) {
    for (const Command& command : kCommandTable)
        if (std::strcmp(command.name, name) == 0) return &command;
    return nullptr;
}

const Command* MenuCommand(unsigned id) {
    for (const Command& command : kCommandTable)
        if (command.InWindow() && command.id == id) return &command;
    return nullptr;
}

Measurement BoundMeasurement(unsigned id) {
    const Command* command = MenuCommand(id);
    return command ? command->run : nullptr;
}

void RunCommand(unsigned id) {
    if (Measurement run = BoundMeasurement(id)) run();
}
