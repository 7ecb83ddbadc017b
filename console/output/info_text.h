// What --info and a run's opening line say of the machine, in the current
// language: the text the gathered facts (machine/info.h) make.
#pragma once

#include <string>

#include "machine/info.h"

namespace console {

// The --info text: one labelled line a fact, the labels aligned.
std::string InfoText(const MachineInfo& info);

// One line for standard error, newline included: the processor, the CPU the
// run is on, the counter's rate, whether the priority raise was granted.
std::string ContextLine(const MachineInfo& info, int cpu);

// A warning line, newline included, where the priority raise was refused
// (how to grant it); empty where it was granted.
std::string PriorityWarning(const MachineInfo& info);

// What the priority raise came to, in a sentence: in the current language,
// or (`asWritten`) as the source writes it, for JSON, whose texts do not
// follow the language.
std::string PriorityText(const MachineInfo& info, bool asWritten = false);

}  // namespace console
