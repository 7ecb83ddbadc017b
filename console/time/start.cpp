// Whether a command line is `zentorik time ...`: --lang may come first, as
// it may anywhere, being read before the rest.
#include "command.h"

#include "../options/arguments.h"
#include "../options/table.h"

namespace console {

size_t TimeStart(const std::vector<std::string>& words) {
    const Option& lang = *OptionOfKind(ValueKind::Language);
    size_t i = 0;
    while (i < words.size() && FormOf(words[i], lang) != Form::Not)
        i += FormOf(words[i], lang) == Form::Spaced ? 2 : 1;
    return i < words.size() && words[i] == "time" ? i : words.size();
}

}  // namespace console
