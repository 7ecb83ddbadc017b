// The results list's Windows-1251 text as UTF-8, the console's output.
#pragma once

#include <string>

namespace console {

// Every byte becomes the UTF-8 form of its code point; 0x98, which the code
// page leaves unassigned, becomes U+FFFD.
std::string ToUtf8(const char* cp1251);

}  // namespace console
