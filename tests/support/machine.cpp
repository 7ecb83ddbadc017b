#include "machine.h"

#include <chrono>
#include <thread>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sched.h>
#include <time.h>
#endif

namespace machine {

uint64_t ReferenceNanoseconds() {
#if defined(_WIN32)
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return static_cast<uint64_t>(static_cast<double>(count.QuadPart) * 1e9 /
                                 static_cast<double>(frequency.QuadPart));
#else
    timespec now;
    clock_gettime(CLOCK_MONOTONIC_RAW, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
#endif
}

int PinToThisCpu() {
#if defined(_WIN32)
    // The thread's group and number within it; one bit of that group.
    PROCESSOR_NUMBER number;
    GetCurrentProcessorNumberEx(&number);
    GROUP_AFFINITY affinity = {};
    affinity.Group = number.Group;
    affinity.Mask = static_cast<KAFFINITY>(1) << number.Number;
    if (!SetThreadGroupAffinity(GetCurrentThread(), &affinity, nullptr)) return -1;
    return number.Number;
#else
    const int cpu = sched_getcpu();
    if (cpu < 0) return -1;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0 ? cpu : -1;
#endif
}

namespace {
uint64_t Rdtsc() {
    uint32_t lo, hi;
    asm volatile("rdtsc" : "=a"(lo), "=d"(hi));
    return (static_cast<uint64_t>(hi) << 32) | lo;
}
}  // namespace

double CounterRateHz(unsigned milliseconds) {
    uint64_t t0 = ReferenceNanoseconds(), c0 = Rdtsc();
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    uint64_t t1 = ReferenceNanoseconds(), c1 = Rdtsc();
    return static_cast<double>(c1 - c0) * 1e9 / static_cast<double>(t1 - t0);
}

namespace {
struct X87Environment {
    // The 32-bit protected-mode layout FNSTENV writes.
    uint16_t control, pad0, status, pad1, tag, pad2;
    uint32_t rest[4];
};
}  // namespace

uint16_t X87TagWord() {
    X87Environment env;
    // FNSTENV masks every exception after it stores; FLDENV puts the control
    // word back as it was.
    asm volatile("fnstenv %0\n\tfldenv %0" : "=m"(env) : : "memory");
    return env.tag;
}

uint16_t X87ControlWord() {
    uint16_t control;
    asm volatile("fnstcw %0" : "=m"(control));
    return control;
}

}  // namespace machine

// machine::CallWithBx, by hand for each calling convention, so that nothing
// between the load of the pattern and the call can touch the register.
extern "C" uintptr_t zentorik_call_with_bx(void (*measurement)(), uintptr_t pattern)
    asm("zentorik_call_with_bx");

// PE/COFF has no section stack; there the compiler puts each function and
// variable in its section itself after a top-level asm.
#if defined(_WIN32)
#define ASM_TEXT_BEGIN ".text\n"
#define ASM_TEXT_END ""
#else
#define ASM_TEXT_BEGIN ".pushsection .text\n"
#define ASM_TEXT_END ".popsection\n"
#endif

#if defined(__x86_64__) && defined(_WIN32)
asm(ASM_TEXT_BEGIN ".globl zentorik_call_with_bx\nzentorik_call_with_bx:\n\t"
    "pushq %rbx\n\t"
    "subq $32, %rsp\n\t"  // shadow space; RSP is 16-aligned at the call
    "movq %rdx, %rbx\n\t"
    "callq *%rcx\n\t"
    "movq %rbx, %rax\n\t"
    "addq $32, %rsp\n\t"
    "popq %rbx\n\t"
    "ret\n" ASM_TEXT_END);
#elif defined(__x86_64__)
asm(ASM_TEXT_BEGIN ".globl zentorik_call_with_bx\nzentorik_call_with_bx:\n\t"
    "pushq %rbx\n\t"  // RSP is 16-aligned at the call
    "movq %rsi, %rbx\n\t"
    "callq *%rdi\n\t"
    "movq %rbx, %rax\n\t"
    "popq %rbx\n\t"
    "ret\n" ASM_TEXT_END);
#elif defined(__i386__)
asm(ASM_TEXT_BEGIN ".globl zentorik_call_with_bx\nzentorik_call_with_bx:\n\t"
    "pushl %ebx\n\t"
    "pushl %ebp\n\t"
    "movl %esp, %ebp\n\t"
    "movl 16(%ebp), %ebx\n\t"
    "movl 12(%ebp), %eax\n\t"
    "andl $-16, %esp\n\t"
    "calll *%eax\n\t"
    "movl %ebx, %eax\n\t"
    "movl %ebp, %esp\n\t"
    "popl %ebp\n\t"
    "popl %ebx\n\t"
    "ret\n" ASM_TEXT_END);
#endif

uintptr_t machine::CallWithBx(void (*measurement)(), uintptr_t pattern) {
    return zentorik_call_with_bx(measurement, pattern);
}
