// The measurement core's public face: the results list, the command set and
// the six measurements. Everything a front end (the window, the console)
// needs, and nothing of how a measurement is made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Command identifiers, the menu items of the main window.
#include "menu_ids.h"
// The units of the value lines and the careful figures.
#include "units.h"

// Every line is composed here before it is appended; a line has at most 99
// characters and its terminating zero.
extern char TempS[100];

// The sink of the results list: appends a copy of one zero-terminated
// Windows-1251 line. Each front end links exactly one implementation.
void AddStr(const char* text);

// Told the number of every value line just before that line is appended, so
// a front end can keep the value itself and never has to parse it back out of
// the printed text. Each front end links exactly one implementation.
void NoteValue(double value);

// The spread a value line printed beside its value (core-clock's), NaN when
// no line has printed one since the last call. A front end that keeps the
// values reads it once the measurement has returned; the window never does.
double TakeLineSpread();

using Measurement = void (*)();

// The careful figures of a measurement (core/precise.h), appended to `out`.
struct PreciseClocks;
struct PreciseFigure;
using PreciseMeasurement = void (*)(const PreciseClocks& clocks, std::vector<PreciseFigure>& out);

// What judges a reading or a careful figure: the benchmark measures each of
// these on its own and sets the readings against it.
enum class Reference {
    None,
    CounterMHz,         // the counter's true rate
    CounterPeriod,      // one period of the counter, in ns
    CoreMHz,            // the core's clock by a chain of dependent ADDs
    CorePeriod,         // one period of that clock, in ns
    SecondCoreMHz,      // the core's clock by a chain of another instruction and loop
    SecondCorePeriod,   // one period of that clock, in ns
    OneCoreClock,       // exactly one core clock, held against the figure's core clocks
    FaddLatencyClocks,  // a non-popping FADD chain's latency, in core clocks
    FaddThroughputClocks,  // core clocks a FADD of enough independent chains takes
    // Core clocks an OR of each form takes over more independent chains than
    // the figure runs (dwords, for the memory form).
    OrByteThroughputClocks,
    OrImmThroughputClocks,
    OrRegThroughputClocks,
    OrMemThroughputClocks,
    OnePerClock,        // one instruction per core clock
};

// What a value line reads when its pair's difference was clamped to 0.
enum class Clamp {
    Never,  // no difference: an interval's count, the core's clock
    Time,   // a time per instruction: 0
    Rate,   // instructions over no ticks: +infinity
};

// One value line of a block: what it measured, its unit, the format it is
// printed with (core/texts.h, whose precision is its decimals), how a clamped
// reading shows, and which reference judges it.
struct ValueLine {
    const char* what;  // as a summary row labels it; null where the command's name says it
    const char* unit;  // one of kEveryUnit (core/units.h)
    const char* format;
    Clamp clamp;
    Reference reference;
};

// The value lines, named so that a careful figure can say which one it
// stands beside.
extern const ValueLine kOrByteLine, kOrImmLine, kOrMemLine;                // or-asm
extern const ValueLine kFoldedLine, kImmStatementLine, kRegStatementLine;  // or-compiled
extern const ValueLine kFrequencyLine, kTaktLine, kMipsLine, kFlopsLine, kCoreClockLine;

// The decimals a value line is printed with: the precision of its format
// ("%1.4f": 4; "%f": 6).
int Decimals(const ValueLine& line);

// The reading of a clamped difference (Clamp); NaN for a line that has none.
double ClampedReading(const ValueLine& line);

// The command table: every measurement the core has, by its name, its menu
// identifier (or none), its function, its careful figures, its value lines
// and its run time, in the order a front end runs them when none is named
// (the menu's order, then the ones the menu lacks). Every front end, the
// progress line, the benchmark and the tests read their commands from here.
constexpr unsigned kNoMenuItem = 0;  // no menu item is 0
constexpr size_t kMaxValueLines = 3;
struct Command {
    const char* name;     // as typed on a command line
    unsigned id;          // the menu identifier, or kNoMenuItem
    Measurement run;
    const char* caption;  // the menu item's caption as UTF-8, or null
    PreciseMeasurement precise;  // or null
    const char* about;    // what --help says of a command the menu lacks, or null
    const ValueLine* lines[kMaxValueLines];  // in block order, then null
    // Its run time: priority scopes (a settle sleep each), reference
    // intervals, and a guess at the work beside the sleeps, in ms.
    unsigned scopes, intervals;
    double busyMs;

    bool InWindow() const { return id != kNoMenuItem; }
    size_t LineCount() const;
    // The value line's position in the block, or -1 when it is not one of this command's.
    int LineIndex(const ValueLine* line) const;
    double SleptMs() const;  // its sleeps alone: the floor of its run time
    double ExpectedSeconds() const;
};
extern const Command kCommandTable[];
extern const size_t kCommandCount;

// What a summary row calls value line `line` of `command`: the command's name,
// and for a command of several lines its number and what it measured.
std::string ValueLineLabel(const Command& command, size_t line);

// The row of a name or of a menu identifier, or null. A row without a menu
// item is never found by an identifier.
const Command* CommandNamed(const char* name);
const Command* MenuCommand(unsigned id);

// Runs the measurement bound to a command identifier; an identifier without a
// row runs nothing and appends nothing.
void RunCommand(unsigned id);

// The measurement bound to an identifier, or null.
Measurement BoundMeasurement(unsigned id);

void TestFrequency();
void TestTakt();
void TestAsm();
void TestCpp();
void TestMips();
void TestFlops();
void TestCoreClock();  // by name only: the window never runs it
