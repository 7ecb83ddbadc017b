// The command line of zentorik time, read by its option table
// (options/time_table.cpp): what it names and how it is to be timed, before
// any instruction is read.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "../../core/precise.h"  // kDefaultPrecise

namespace console {

struct TimeArguments {
    enum class Action { Time, Help, Error } action = Action::Time;
    // The instructions as given, and the files of them (--from), in the
    // order given: a file's lines stand where it was named.
    struct Source {
        bool file;
        std::string text;  // the instruction, or the file's name
    };
    std::vector<Source> sources;
    // --set's registers by name, each with the value it starts at, in the
    // order given (a later one of the same register wins).
    std::vector<std::pair<std::string, unsigned long long>> settings;
    std::string cpus;  // --cpu's list; empty: the CPU this starts on
    unsigned repeats = kDefaultPrecise;
    enum class Format { Text, Json, Csv, Prometheus } format = Format::Text;
    std::string error;  // one line, for Action::Error
};

// The words after `time`. `isRegister` says whether a name is a 64-bit
// general register, which --set may start (the instruction library knows
// them, which this reader does not link).
TimeArguments ParseTimeArguments(const std::vector<std::string>& words, bool (*isRegister)(const std::string& name));

// The one line for a command line that names no instruction.
std::string NoInstructionError();

std::string TimeUsageText();

}  // namespace console
