// What the tests' sink and recording platform saw, in one ordered log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace recorder {

// The results list as the in-memory sink holds it, and the value behind each
// value line.
std::vector<std::string>& Lines();
std::vector<double>& Values();

// Every platform call and every append, in order: "GetPriorityClass",
// "SetPriorityClass 256", "Sleep 10", "AddStr <text>", ...
std::vector<std::string>& Events();

// The recording platform's current priorities (what a Get call answers).
uint32_t& PriorityClass();
int32_t& ThreadPriority();

// True while a priority is raised above what the scope found.
bool Raised();

// How many of the next pairs the recording platform answers as switched
// out; each answer takes one.
unsigned& SwitchesAhead();

// Forgets the lines, values and events.
void Reset();

// Starts the recording platform again from a normal process.
void ResetPriorities();

}  // namespace recorder
