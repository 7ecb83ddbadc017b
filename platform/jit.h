// Code the program builds while it runs (an instruction a user names, in a
// loop): memory to write it into and then run, and a way to run it once
// that turns a fault (an instruction this CPU refuses, a misaligned operand,
// a division error) into an answer instead of the end of the program. One
// implementation per system, picked by CMake.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Memory for code: written while writable, then made executable (never both).
struct CodeMemory {
    void* base = nullptr;
    size_t size = 0;
};
bool AllocateCode(size_t size, CodeMemory& memory);  // readable and writable
bool MakeExecutable(CodeMemory& memory);             // readable and executable
void FreeCode(CodeMemory& memory);

// Calls `code(argument)` once on this thread. True when it returned; false
// when it faulted, with `fault` the fault's name in English ("illegal
// instruction", "general protection", "division error", "access violation",
// "alignment check", or "signal N"/"exception 0xC...").
bool RunGuarded(void (*code)(void*), void* argument, std::string& fault);

}  // namespace platform
