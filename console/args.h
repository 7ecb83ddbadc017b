// The console's command line: zentorik [OPTIONS] [COMMAND...].
#pragma once

#include <string>
#include <vector>

#include "../core/zentorik.h"

namespace console {

constexpr unsigned kDefaultPrecise = 21;
constexpr unsigned kMaxPrecise = 10000;

enum class Action { Run, Help, Version, Info, Error };

// The bounds of --repeat.
constexpr unsigned kMinRepeat = 1;
constexpr unsigned kMaxRepeat = 1000000;

// How the results are written: the designed lines, JSON Lines records,
// CSV (one row a value) or Prometheus' text exposition format.
enum class Format { Text, Json, Csv, Prometheus };

// The name --format takes for each ("text", "json", "csv", "prometheus").
const char* FormatName(Format format);

struct Arguments {
    Action action = Action::Run;
    bool raw = false;
    Format format = Format::Text;
    bool json = false;     // format is Json: one JSON object per record instead of the lines
    bool info = false;     // --info before the run's results (Action::Info without commands)
    bool summary = false;  // a table of every value line after the blocks
    unsigned repeat = 1;   // how many times the list of commands runs
    bool cpusGiven = false;  // --cpu: the whole run on each listed CPU in turn
    std::string cpus;        // its list as given, checked against the affinity mask later
    unsigned precise = 0;  // runs of each loop of a careful pair; 0: no careful figures
    // The core's commands in the order given; null for an identifier bound
    // to nothing, which runs nothing. With none given, the whole table.
    std::vector<const Command*> commands;
    std::string error;               // one line, for Action::Error
};

// A word as an error message can show it on one line: control bytes
// escaped, a very long word cut.
std::string ShownWord(const std::string& word);

Arguments ParseArguments(const std::vector<std::string>& words);

// One line for standard error where a run will measure nothing because every
// identifier given is bound to nothing, and the caller asked for JSON or for
// careful figures: a script or a careful reader would take the silence for a
// run. Empty otherwise; an identifier bound to nothing runs nothing and says
// nothing, as on the window's menu.
std::string NothingRunsNote(const Arguments& args);

std::string UsageText();

// The second line of every usage error.
std::string UsageHint();

}  // namespace console
