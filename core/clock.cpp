// The clock measurements: the counter's rate over the reference interval,
// taken as the processor's clock. No timed loop runs.
#include "harness.h"
#include "lines.h"
#include "texts.h"
#include "zentorik.h"

namespace {

// Both clock commands take the interval the same way: in a scope of its own,
// with all arithmetic after the scope has been left.
uint32_t ClockTicks(int32_t intervalMs) {
    Counter counter;
    SavedPriorities saved = EnterPriorityScope();
    uint32_t ticks = ReferenceInterval(counter, intervalMs);
    LeavePriorityScope(saved);
    return ticks;
}

}  // namespace

void TestFrequency() {
    int32_t intervalMs = kIntervalMs;
    uint32_t ticks = ClockTicks(intervalMs);
    AddBlock(kFrequencyTitle, kFrequencyFormat, FrequencyMHz(intervalMs, ticks));
}

void TestTakt() {
    int32_t intervalMs = kIntervalMs;
    uint32_t ticks = ClockTicks(intervalMs);
    AddBlock(kTaktTitle, kTaktFormat, NanosecondsPerTick(intervalMs, ticks));
}
