// The console's command line: zentorik [OPTIONS] [COMMAND...].
#pragma once

#include <string>
#include <vector>

namespace console {

struct NamedCommand {
    const char* name;      // as typed on the command line
    unsigned id;           // the menu identifier it dispatches
    const char* menuText;  // the menu item's caption, UTF-8
};

// In menu order; this is also what runs when no command is given.
extern const NamedCommand kNamedCommands[6];

enum class Action { Run, Help, Version, Error };

struct Arguments {
    Action action = Action::Run;
    bool raw = false;
    std::vector<unsigned> commands;  // identifiers, in the order given
    std::string error;               // one line, for Action::Error
};

Arguments ParseArguments(const std::vector<std::string>& words);

std::string UsageText();

}  // namespace console
