// Code built at run time, on POSIX systems: pages from mmap, made executable
// by mprotect (never writable and executable at once), and a call that the
// processor's faults bring back to its caller instead of ending the program.
//
// The guard is a sigsetjmp point and handlers for the four signals a fault
// raises (SIGILL, SIGSEGV, SIGBUS, SIGFPE), installed only for the length of
// the call and restored after it, so the program's own handling of those
// signals is as it was everywhere else. A handler jumps back with
// siglongjmp, which restores the signal mask and the registers the caller
// counts on. The flags the code may leave set that the caller's code would
// trip on (alignment check, direction) are cleared on the way out, whether
// the call returned or faulted.
#include "jit.h"

#include <signal.h>
#include <setjmp.h>
#include <sys/mman.h>

#include <cstdio>

namespace platform {

namespace {

// The guarded call running on this thread, if any.
thread_local sigjmp_buf* guardPoint = nullptr;
thread_local volatile sig_atomic_t guardSignal = 0;
thread_local volatile int guardCode = 0;

void OnFault(int signal, siginfo_t* info, void*) {
    if (!guardPoint) {
        // Not ours: the default action, as if no handler had been there.
        struct sigaction fallback = {};
        fallback.sa_handler = SIG_DFL;
        sigaction(signal, &fallback, nullptr);
        raise(signal);
        return;
    }
    guardSignal = signal;
    guardCode = info ? info->si_code : 0;
    siglongjmp(*guardPoint, 1);
}

constexpr int kSignals[] = {SIGILL, SIGSEGV, SIGBUS, SIGFPE};

void ClearCallerFlags() {
#if defined(__x86_64__)
    asm volatile("pushfq\n\tandq $-0x40401, (%%rsp)\n\tpopfq" ::: "cc", "memory");
#elif defined(__i386__)
    asm volatile("pushfl\n\tandl $-0x40401, (%%esp)\n\tpopfl" ::: "cc", "memory");
#endif
}

std::string FaultName(int signal, int code) {
    switch (signal) {
    case SIGILL: return "illegal instruction";
    case SIGFPE: return code == FPE_INTDIV || code == FPE_INTOVF ? "division error" : "floating-point error";
    case SIGBUS: return code == BUS_ADRALN ? "alignment check" : "general protection";
    case SIGSEGV:
        // A general-protection fault (a misaligned SSE operand, a
        // non-canonical address, a privileged instruction) reaches user
        // space as SIGSEGV with SI_KERNEL; a page fault with a code of its own.
        return code == SI_KERNEL ? "general protection" : "access violation";
    }
    char name[32];
    std::snprintf(name, sizeof name, "signal %d", signal);
    return name;
}

}  // namespace

bool AllocateCode(size_t size, CodeMemory& memory) {
    void* base = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return false;
    memory.base = base;
    memory.size = size;
    return true;
}

bool MakeExecutable(CodeMemory& memory) {
    if (!memory.base) return false;
    // x86 keeps its instruction cache coherent with stores: no flush needed.
    return mprotect(memory.base, memory.size, PROT_READ | PROT_EXEC) == 0;
}

void FreeCode(CodeMemory& memory) {
    if (memory.base) munmap(memory.base, memory.size);
    memory.base = nullptr;
    memory.size = 0;
}

bool RunGuarded(void (*code)(void*), void* argument, std::string& fault) {
    struct sigaction handler = {}, saved[4];
    handler.sa_sigaction = OnFault;
    handler.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&handler.sa_mask);
    for (int i = 0; i < 4; ++i) sigaction(kSignals[i], &handler, &saved[i]);

    sigjmp_buf point;
    sigjmp_buf* const outer = guardPoint;
    bool returned = false;
    if (sigsetjmp(point, 1) == 0) {
        guardPoint = &point;
        code(argument);
        returned = true;
    }
    guardPoint = outer;
    ClearCallerFlags();
    for (int i = 0; i < 4; ++i) sigaction(kSignals[i], &saved[i], nullptr);
    if (!returned) fault = FaultName(guardSignal, guardCode);
    return returned;
}

}  // namespace platform
