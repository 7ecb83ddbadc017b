// Code built at run time, on Windows: pages from VirtualAlloc, made
// executable by VirtualProtect (never writable and executable at once), and
// a call that a vectored exception handler brings back from a fault.
//
// The call goes through a small routine of our own (below, in assembly): it
// saves the registers the caller may count on (the non-volatile ones of the
// calling convention, the stack pointer, MXCSR and the x87 control word) in
// a frame, then calls the code. A fault on this thread while the frame is
// set reaches the handler before any frame-based handler; the handler notes
// the fault and, instead of letting the system search on, changes the
// faulting context to resume at the routine's recovery point with the
// frame's stack pointer. That point restores the saved registers and returns
// false to RunGuarded's caller. No longjmp runs from inside the exception
// dispatch, and none of the system's unwinding is skipped half done: the
// system itself resumes the thread with the context we give it.
//
// The flags the code may leave set that the caller's code would trip on
// (alignment check, direction, trap) are cleared on the way out, whether the
// call returned or faulted; the handler clears them in the context it
// resumes too, so that no trap comes before the recovery point.
#include "jit.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

// What the assembly routine saves and restores, at the offsets it uses, then
// what the handler records.
struct GuardFrame {
    uint64_t stack;           // 0: the stack pointer just before the call
    uint64_t saved[8];        // 8: rbx rbp rdi rsi r12 r13 r14 r15 (ebx ebp edi esi on x86)
    uint32_t mxcsr;           // 72
    uint16_t x87Control;      // 76
    uint16_t unused;
    unsigned char xmm[10][16];  // 80: xmm6-xmm15 (x86-64 only)
    // Filled in by the handler.
    DWORD code;
    ULONG_PTR kind;     // an access violation's: 0 read, 1 write, 8 execute
    ULONG_PTR address;  // and its address (all ones when the CPU gave none)
};
static_assert(offsetof(GuardFrame, mxcsr) == 72, "the assembly routine's frame layout");
static_assert(offsetof(GuardFrame, x87Control) == 76, "the assembly routine's frame layout");
static_assert(offsetof(GuardFrame, xmm) == 80, "the assembly routine's frame layout");

}  // namespace

extern "C" {
// Saves the caller's registers in *frame, calls code(argument); returns 1.
int zentorik_guarded_call(void (*code)(void*), void* argument, GuardFrame* frame);
// Where the handler resumes a faulted call, with the frame in (r|e)cx:
// restores what the call saved and returns 0 from zentorik_guarded_call.
void zentorik_guarded_recover();
}

#if defined(__x86_64__)
// Windows x64: code in rcx, argument in rdx, frame in r8; the callee gets 32
// bytes of home space and a 16-byte aligned stack at its call. The frame's
// address is kept in our own stack space across the call.
asm(R"(
    .text
    .globl zentorik_guarded_call
    .globl zentorik_guarded_recover
    .def zentorik_guarded_call; .scl 2; .type 32; .endef
    .seh_proc zentorik_guarded_call
zentorik_guarded_call:
    sub $40, %rsp
    .seh_stackalloc 40
    .seh_endprologue
    mov %rsp, 0(%r8)
    mov %rbx, 8(%r8)
    mov %rbp, 16(%r8)
    mov %rdi, 24(%r8)
    mov %rsi, 32(%r8)
    mov %r12, 40(%r8)
    mov %r13, 48(%r8)
    mov %r14, 56(%r8)
    mov %r15, 64(%r8)
    stmxcsr 72(%r8)
    fnstcw 76(%r8)
    movups %xmm6, 80(%r8)
    movups %xmm7, 96(%r8)
    movups %xmm8, 112(%r8)
    movups %xmm9, 128(%r8)
    movups %xmm10, 144(%r8)
    movups %xmm11, 160(%r8)
    movups %xmm12, 176(%r8)
    movups %xmm13, 192(%r8)
    movups %xmm14, 208(%r8)
    movups %xmm15, 224(%r8)
    mov %r8, 32(%rsp)
    mov %rcx, %rax
    mov %rdx, %rcx
    call *%rax
    mov 32(%rsp), %rcx
    mov $1, %eax
    jmp 1f
zentorik_guarded_recover:
    mov 0(%rcx), %rsp
    xor %eax, %eax
    fninit
1:
    mov 8(%rcx), %rbx
    mov 16(%rcx), %rbp
    mov 24(%rcx), %rdi
    mov 32(%rcx), %rsi
    mov 40(%rcx), %r12
    mov 48(%rcx), %r13
    mov 56(%rcx), %r14
    mov 64(%rcx), %r15
    ldmxcsr 72(%rcx)
    fldcw 76(%rcx)
    movups 80(%rcx), %xmm6
    movups 96(%rcx), %xmm7
    movups 112(%rcx), %xmm8
    movups 128(%rcx), %xmm9
    movups 144(%rcx), %xmm10
    movups 160(%rcx), %xmm11
    movups 176(%rcx), %xmm12
    movups 192(%rcx), %xmm13
    movups 208(%rcx), %xmm14
    movups 224(%rcx), %xmm15
    pushfq
    andq $-0x40501, (%rsp)
    popfq
    add $40, %rsp
    ret
    .seh_endproc
)");
#elif defined(__i386__)
// 32-bit Windows, cdecl: the arguments on the stack, ebx ebp edi esi kept
// for the caller; the code's one argument pushed for it, the frame's address
// kept beside it. MXCSR is left alone (an i686 may have no SSE).
asm(R"(
    .text
    .globl _zentorik_guarded_call
    .globl _zentorik_guarded_recover
    .def _zentorik_guarded_call; .scl 2; .type 32; .endef
_zentorik_guarded_call:
    mov 4(%esp), %eax
    mov 8(%esp), %edx
    mov 12(%esp), %ecx
    mov %ebx, 8(%ecx)
    mov %ebp, 16(%ecx)
    mov %edi, 24(%ecx)
    mov %esi, 32(%ecx)
    fnstcw 76(%ecx)
    sub $12, %esp
    mov %edx, 0(%esp)
    mov %ecx, 8(%esp)
    mov %esp, 0(%ecx)
    call *%eax
    mov 8(%esp), %ecx
    mov $1, %eax
    jmp 1f
_zentorik_guarded_recover:
    mov 0(%ecx), %esp
    xor %eax, %eax
    fninit
1:
    mov 8(%ecx), %ebx
    mov 16(%ecx), %ebp
    mov 24(%ecx), %edi
    mov 32(%ecx), %esi
    fldcw 76(%ecx)
    pushfl
    andl $-0x40501, (%esp)
    popfl
    add $12, %esp
    ret
)");
#else
#error "code built at run time needs an x86 processor"
#endif

namespace {

// EFLAGS' alignment check (AC), direction (DF) and trap (TF) bits; the
// assembly routine's mask, -0x40501, is the complement.
constexpr uint32_t kFlagsCleared = 0x40000 | 0x400 | 0x100;
static_assert(int32_t(~kFlagsCleared) == -0x40501, "the assembly routine's mask");

// The frame of the guarded call running on this thread, if any: a slot of
// the system's thread-local storage, which the handler can read without
// anything the C++ runtime might have to set up first.
DWORD FrameSlot() {
    static const DWORD slot = TlsAlloc();
    return slot;
}

// The faults a guarded call answers for: the processor's (and the system's
// errors raised on its behalf), not the exceptions that programs raise and
// catch themselves, such as C++ exceptions (severity "error" too, but with
// the customer bit set) or a debugger's output.
bool Guarded(DWORD code) {
    if ((code & 0xF0000000u) == 0xC0000000u) return true;
    return code == EXCEPTION_DATATYPE_MISALIGNMENT || code == EXCEPTION_BREAKPOINT ||
           code == EXCEPTION_SINGLE_STEP;
}

LONG CALLBACK GuardHandler(EXCEPTION_POINTERS* pointers) {
    const DWORD slot = FrameSlot();
    if (slot == TLS_OUT_OF_INDEXES) return EXCEPTION_CONTINUE_SEARCH;
    const DWORD lastError = GetLastError();  // TlsGetValue sets it
    auto* frame = static_cast<GuardFrame*>(TlsGetValue(slot));
    SetLastError(lastError);
    const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
    if (frame == nullptr || !Guarded(record->ExceptionCode)) return EXCEPTION_CONTINUE_SEARCH;
    // One answer per call: a fault on the way out is not ours to resume.
    TlsSetValue(slot, nullptr);
    frame->code = record->ExceptionCode;
    frame->kind = record->NumberParameters >= 1 ? record->ExceptionInformation[0] : 0;
    frame->address = record->NumberParameters >= 2 ? record->ExceptionInformation[1] : 0;
    CONTEXT* context = pointers->ContextRecord;
    context->EFlags &= ~DWORD(kFlagsCleared);
#if defined(__x86_64__)
    context->Rip = reinterpret_cast<DWORD64>(&zentorik_guarded_recover);
    context->Rcx = reinterpret_cast<DWORD64>(frame);
#else
    context->Eip = reinterpret_cast<DWORD>(&zentorik_guarded_recover);
    context->Ecx = reinterpret_cast<DWORD>(frame);
#endif
    return EXCEPTION_CONTINUE_EXECUTION;
}

// The fault's name, in the words the POSIX build uses for the same faults
// where there are such words. A #GP (a misaligned SSE operand, a
// non-canonical address) comes as an access violation at an address the
// processor did not give, all ones; a privileged instruction as its own code.
std::string FaultName(const GuardFrame& frame) {
    switch (frame.code) {
        case EXCEPTION_ILLEGAL_INSTRUCTION: return "illegal instruction";
        case EXCEPTION_PRIV_INSTRUCTION: return "general protection";
        case EXCEPTION_INT_DIVIDE_BY_ZERO:
        case EXCEPTION_INT_OVERFLOW: return "division error";
        case EXCEPTION_DATATYPE_MISALIGNMENT: return "alignment check";
        case EXCEPTION_ACCESS_VIOLATION:
            return frame.address == ~ULONG_PTR(0) ? "general protection" : "access violation";
        default: break;
    }
    char text[32];
    std::snprintf(text, sizeof text, "exception 0x%08lX", static_cast<unsigned long>(frame.code));
    return text;
}

}  // namespace

namespace platform {

bool AllocateCode(size_t size, CodeMemory& memory) {
    memory = CodeMemory{};
    if (size == 0) return false;
    void* base = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (base == nullptr) return false;
    memory.base = base;
    memory.size = size;
    return true;
}

bool MakeExecutable(CodeMemory& memory) {
    if (memory.base == nullptr) return false;
    DWORD previous = 0;
    if (!VirtualProtect(memory.base, memory.size, PAGE_EXECUTE_READ, &previous)) return false;
    // x86 keeps its instruction fetch coherent with stores; the call is what
    // the system asks for after writing code all the same.
    FlushInstructionCache(GetCurrentProcess(), memory.base, memory.size);
    return true;
}

void FreeCode(CodeMemory& memory) {
    if (memory.base != nullptr) VirtualFree(memory.base, 0, MEM_RELEASE);
    memory = CodeMemory{};
}

bool RunGuarded(void (*code)(void*), void* argument, std::string& fault) {
    fault.clear();
    const DWORD slot = FrameSlot();
    if (slot == TLS_OUT_OF_INDEXES) {
        fault = "no thread-local storage for the guarded call";
        return false;
    }
    // First in line, and only for the length of the call.
    void* handler = AddVectoredExceptionHandler(1, GuardHandler);
    if (handler == nullptr) {
        fault = "no exception handler for the guarded call";
        return false;
    }
    // A guarded call inside another (code that runs code) guards its own
    // call, then hands the thread back to the outer one.
    void* outer = TlsGetValue(slot);
    GuardFrame frame{};
    TlsSetValue(slot, &frame);
    const bool returned = zentorik_guarded_call(code, argument, &frame) != 0;
    TlsSetValue(slot, outer);
    RemoveVectoredExceptionHandler(handler);
    if (!returned) fault = FaultName(frame);
    return returned;
}

}  // namespace platform
