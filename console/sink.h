// The console's results list: each line AddStr appends goes to standard
// output, converted from Windows-1251 to UTF-8 inside the append (or left as
// it is with raw output).
#pragma once

#include <string>

namespace console {

// Raw output writes the Windows-1251 bytes unchanged.
void SetRawOutput(bool raw);

// Windows-1251 to UTF-8 with the C library's iconv.
std::string ToUtf8(const char* cp1251);

}  // namespace console
