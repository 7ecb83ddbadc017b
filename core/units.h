// The units the core's figures are in: a value line's (ValueLine::unit) and a
// careful figure's (PreciseFigure::unit). Written here once; a front end that
// translates a unit, picks its decimals or converts it to a base unit names
// it by these.
#pragma once

#include <cstddef>

constexpr const char* kUnitNs = "ns";               // a time: per instruction, or one period
constexpr const char* kUnitMHz = "MHz";             // a clock's or the counter's rate
constexpr const char* kUnitMips = "MIPS";           // instructions per microsecond
constexpr const char* kUnitMflops = "MFLOPS";       // x87 additions per microsecond
constexpr const char* kUnitPerClock = "per clock";  // instructions per core clock

// Every one of them, each once.
constexpr const char* kEveryUnit[] = {kUnitNs, kUnitMHz, kUnitMips, kUnitMflops, kUnitPerClock};
constexpr size_t kUnitCount = sizeof kEveryUnit / sizeof kEveryUnit[0];
