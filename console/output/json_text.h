// JSON as the console writes it: string literals of UTF-8 text, numbers that
// read back as the same double, and the two keys every object of a command
// starts with. One object a line, no other layout.
#pragma once

#include <string>

#include "../../core/zentorik.h"

namespace console {

// A JSON string literal of UTF-8 text, quotes included.
std::string JsonString(const std::string& text);

// The shortest text that reads back as the same double, or null.
std::string JsonNumber(double value);

// A command's menu identifier, null for one the window lacks; its name, null
// for no command.
std::string JsonMenuId(const Command* command);
std::string JsonName(const Command* command);

// The version of the records' layout the context record gives as "schema":
// raised when a key changes meaning or goes; keys added beside the others
// leave it as it is.
constexpr int kRecordSchema = 1;

// ,"round":..,"cpu":.. as every record has them: the round from 1 and the
// CPU, null where a record stands for no one round (0) or CPU (-1).
std::string JsonRoundAndCpu(size_t round, int cpu);

// A number with a fixed count of decimals, as the tables print it.
std::string Fixed(double value, int decimals);

}  // namespace console
