// The console's command line: zentorik [OPTIONS] [COMMAND...], read by the
// option table (options/table.h).
#pragma once

#include <string>
#include <vector>

#include "../../core/precise.h"  // kDefaultPrecise
#include "../../core/zentorik.h"
#include "i18n/language.h"
#include "options/table.h"
#include "options/words.h"

namespace console {

// The careful report of the main job (no command named) runs each pair as
// many times as a bare --precise does, so the main job's report is the one
// a reader who asks for careful figures gets. Its pairs are short beside the
// designed measurements' calibration sleeps (kIntervalMs each), so the report
// adds little to the main job's time.
constexpr unsigned kMainJobPrecise = kDefaultPrecise;
constexpr unsigned kMaxPrecise = 10000;

// The most --repeat takes (from 1).
constexpr unsigned kMaxRepeat = 1000000;

enum class Action { Run, Help, Version, Info, Error };

// How the results are written: the designed lines, JSON Lines records,
// CSV (one row a value) or Prometheus' text exposition format.
enum class OutputFormat { Text, Json, Csv, Prometheus };

// The name --format takes for each ("text", "json", "csv", "prometheus").
const char* FormatName(OutputFormat format);

struct Arguments {
    Action action = Action::Run;
    bool raw = false;
    OutputFormat format = OutputFormat::Text;
    bool info = false;     // --info before the run's results (Action::Info without commands)
    bool summary = false;  // a table of every value line after the blocks
    unsigned repeat = 1;   // how many times the list of commands runs
    bool cpusGiven = false;  // --cpu: the whole run on each listed CPU in turn
    std::string cpus;        // its list as given, checked against the affinity mask later
    unsigned precise = 0;  // runs of each loop of a careful pair; 0: no careful figures
    // With no command named: the careful report after the blocks, as if
    // --precise had been given with kMainJobPrecise.
    bool mainJob = false;
    // --output: the file the results go to instead of standard output, ""
    // for standard output.
    std::string output;
    // The core's commands in the order given; null for an identifier bound
    // to nothing, which runs nothing. With none given, the whole table.
    std::vector<const Command*> commands;
    // The identifiers given that are bound to nothing, each once, in the
    // order first given.
    std::vector<unsigned> unbound;
    std::string error;               // one line, for Action::Error
};

Arguments ParseArguments(const std::vector<std::string>& words);

// The language --lang asks for on this command line (the last one given, up
// to "--"), over the environment's: `language` is left alone where none is
// asked for or the one asked for has no catalog (ParseArguments says so).
void LanguageAsked(const std::vector<std::string>& words, const Language*& language);

// One line for standard error where a run will measure nothing because every
// identifier given is bound to nothing, and the caller asked for JSON or for
// careful figures: a script or a careful reader would take the silence for a
// run. Empty otherwise; an identifier bound to nothing runs nothing and says
// nothing, as on the window's menu.
std::string NothingRunsNote(const Arguments& args);

// One line for standard error naming the identifiers given that no command
// has (4001, where 40001 was meant): they run nothing, as designed, and the
// user is told so once; empty where every identifier given has a command.
std::string UnboundNote(const Arguments& args);

std::string UsageText();

// A help text's command lines with the name a user types on this system: on
// Windows zentorik.exe is the window, and the console is zentorik-cli.
std::string WithProgramName(const std::string& text);

// The second line of every usage error.
std::string UsageHint();

// "zentorik: unknown option 'WORD'; options are --repeat N, ...": the
// table's options in the message's own order.
std::string UnknownOptionMessage(const std::string& word, const OptionTable& table = kProgramTable);

// --help's list of the table's options: each one's forms from the third
// column, its help from the eighteenth.
std::string OptionsHelp(const OptionTable& table);

}  // namespace console
