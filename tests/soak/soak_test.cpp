// A long run of the core in one process, on the real platform and processor:
// every measurement must leave the machine and the results list as a single
// run does, however many came before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "machine.h"
#include "platform.h"
#include "recorder.h"
#include "zentorik.h"

namespace {

struct Shape {
    unsigned id;
    size_t lines;
};

const Shape kShapes[] = {{IDM_OR_ASM, 5}, {IDM_OR_COMPILED, 5}, {IDM_FREQUENCY, 3},
                         {IDM_TAKT, 3},   {IDM_MIPS, 3},        {IDM_FLOPS, 3}};

uint32_t Mxcsr() {
    uint32_t mxcsr;
    asm volatile("stmxcsr %0" : "=m"(mxcsr));
    return mxcsr;
}

// Bytes the heap holds for the program; 0 where the C library cannot tell.
size_t HeapInUse() {
#if defined(__GLIBC__)
    return mallinfo2().uordblks;
#else
    return 0;
#endif
}

// The heap block the C library takes for a request of n bytes: a header and
// rounding to 16 (an upper bound for glibc's allocator).
size_t Block(size_t n) { return n == 0 ? 0 : (n + 8 + 15) / 16 * 16 + 16; }

// What a list of lines itself holds: the vector's slots and each string that
// is too long to live inside its slot.
size_t ListBytes(const std::vector<std::string>& lines) {
    size_t bytes = Block(lines.capacity() * sizeof(std::string));
    for (const std::string& line : lines)
        if (line.capacity() > 15) bytes += Block(line.capacity() + 1);
    return bytes;
}

TEST(Soak, ThreeHundredMeasurementsInOneProcess) {
    std::vector<unsigned> order;
    for (int round = 0; round < 50; ++round)
        for (const Shape& s : kShapes) order.push_back(s.id);
    std::shuffle(order.begin(), order.end(), std::mt19937(20261222));

    recorder::Reset();
    std::vector<std::string>& lines = recorder::Lines();
    const uint32_t priorityClass = PlatformGetPriorityClass();
    const int32_t threadPriority = PlatformGetThreadPriority();
    const uint16_t control = machine::X87ControlWord();
    const uint32_t mxcsr = Mxcsr();
    RunCommand(IDM_FREQUENCY);  // the first run warms up the C library's buffers
    lines.clear();
    recorder::Values().clear();
    recorder::Events().clear();
    const size_t heapBefore = HeapInUse();

    std::vector<std::string> earlier;
    for (size_t i = 0; i < order.size(); ++i) {
        const unsigned id = order[i];
        const size_t lineCount = std::find_if(std::begin(kShapes), std::end(kShapes),
                                              [id](const Shape& s) { return s.id == id; })
                                     ->lines;
        earlier = lines;
        RunCommand(id);
        recorder::Events().clear();  // the log is the test's, not the program's

        SCOPED_TRACE("measurement " + std::to_string(i) + ", identifier " + std::to_string(id));
        ASSERT_EQ(lines.size(), earlier.size() + lineCount);
        ASSERT_TRUE(std::equal(earlier.begin(), earlier.end(), lines.begin()));
        ASSERT_EQ(lines[earlier.size()].rfind("**** ", 0), 0u);
        for (size_t k = earlier.size() + 1; k + 1 < lines.size(); ++k)
            ASSERT_EQ(lines[k].rfind("  ", 0), 0u);
        ASSERT_EQ(lines.back(), "");
        ASSERT_STREQ(TempS, "");
        ASSERT_EQ(PlatformGetPriorityClass(), priorityClass);
        ASSERT_EQ(PlatformGetThreadPriority(), threadPriority);
        ASSERT_EQ(machine::X87TagWord(), 0xFFFF);
        ASSERT_EQ(machine::X87ControlWord(), control);
        ASSERT_EQ(Mxcsr() & 0xFFC0u, mxcsr & 0xFFC0u);  // masks, rounding, DAZ/FZ; not the sticky flags
        if (heapBefore != 0) {
            const size_t grown = HeapInUse() - heapBefore;
            // The list, the test's own copy of it, the values and the event log's
            // slots, and a fixed allowance that a leak of even a few bytes per
            // measurement would exceed long before the end.
            ASSERT_LE(grown, ListBytes(lines) + ListBytes(earlier) +
                                 Block(recorder::Values().capacity() * sizeof(double)) +
                                 Block(recorder::Events().capacity() * sizeof(std::string)) +
                                 8192)
                << "the heap grew by " << grown << " bytes";
        }
    }
}

}  // namespace
