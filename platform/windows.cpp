// The platform calls on Windows: KERNEL32 itself, on the pseudo-handles of
// the current process and thread (which need no closing). No result is
// examined: a raise the system refuses leaves the priority as it was.
#include <windows.h>

#include "../core/platform.h"

uint32_t PlatformGetPriorityClass() { return GetPriorityClass(GetCurrentProcess()); }

int32_t PlatformGetThreadPriority() { return GetThreadPriority(GetCurrentThread()); }

void PlatformSetPriorityClass(uint32_t priorityClass) {
    SetPriorityClass(GetCurrentProcess(), priorityClass);
}

void PlatformSetThreadPriority(int32_t priority) {
    SetThreadPriority(GetCurrentThread(), priority);
}

void PlatformSleep(uint32_t milliseconds) { Sleep(milliseconds); }
