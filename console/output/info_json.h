// The gathered facts of the machine (machine/info.h) as the JSON context record.
#pragma once

#include <string>

#include "machine/info.h"

namespace console {

// The context record, one object without the newline: {"type":"context",
// "schema":..,"round":null,"cpu":null,"version":..,"run":..,...} and then
// what InfoText says. `run` is the JSON of the run it opens, or null for
// --info alone.
std::string InfoJson(const MachineInfo& info, const std::string& run = "null");

}  // namespace console
