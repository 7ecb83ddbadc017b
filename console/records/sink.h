// The console's results list: each line AddStr appends is converted from
// Windows-1251 to UTF-8 inside the append (or left as it is with raw output)
// and kept with the values NoteValue was told, until the front end takes the
// finished block and writes it.
#pragma once

#include <string>

#include "records/block.h"

namespace console {

// Raw output writes the Windows-1251 bytes unchanged.
void SetRawOutput(bool raw);

// The lines and values appended since the last call, labelled with the
// command that appended them.
Block TakeBlock(const Command* command);

}  // namespace console
