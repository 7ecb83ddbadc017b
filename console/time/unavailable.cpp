// zentorik time in a build without it (the 32-bit builds: no Zydis, and
// loops built for a 64-bit processor's registers): one line, status 2.
#include "command.h"

#include "../../platform/console.h"
#include "../i18n/language.h"

namespace console {

int RunTime(const std::vector<std::string>&) {
    WriteErr(std::string(Tr("zentorik time: timing a named instruction needs the 64-bit build")) + "\n");
    return 2;
}

}  // namespace console
