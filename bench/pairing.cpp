#include "pairing.h"

#include "reference.h"
#include "stats.h"

namespace accuracy {

double ReferenceValue(Reference against, const References& r) {
    switch (against) {
        case Reference::CounterMHz: return r.counterMHz;
        case Reference::CounterPeriod: return 1000.0 / r.counterMHz;
        case Reference::CoreMHz: return r.coreMHz;
        case Reference::CorePeriod: return 1000.0 / r.coreMHz;
        case Reference::SecondCoreMHz: return r.secondCoreMHz;
        case Reference::SecondCorePeriod: return 1000.0 / r.secondCoreMHz;
        case Reference::OneCoreClock: return 1.0;
        case Reference::FaddLatencyClocks: return r.faddNs * r.coreMHz / 1000.0;
        case Reference::FaddThroughputClocks: return r.faddThroughputNs * r.coreMHz / 1000.0;
        case Reference::OrByteThroughputClocks: return r.orByteNs * r.coreMHz / 1000.0;
        case Reference::OrImmThroughputClocks: return r.orImmNs * r.coreMHz / 1000.0;
        case Reference::OrRegThroughputClocks: return r.orRegNs * r.coreMHz / 1000.0;
        case Reference::OrMemThroughputClocks: return r.orMemNs * r.coreMHz / 1000.0;
        case Reference::OnePerClock: return 1.0;
        case Reference::None: break;
    }
    return NAN;
}

const char* ReferenceName(Reference against) {
    switch (against) {
        case Reference::CounterMHz: return "counter rate";
        case Reference::CounterPeriod: return "1 / counter rate";
        case Reference::CoreMHz: return "core clock (ADD chain)";
        case Reference::CorePeriod: return "1 core clock";
        case Reference::SecondCoreMHz: return "core clock, NOT chain";
        case Reference::SecondCorePeriod: return "1 / core clock, NOT chain";
        case Reference::OneCoreClock: return "1 core clock";
        case Reference::FaddLatencyClocks: return "FADD chain, non-popping, by the ADD chain's clock";
        case Reference::FaddThroughputClocks: return "seven FADD chains of the benchmark's, by the ADD chain's clock";
        case Reference::OrByteThroughputClocks: return "13 byte OR chains of the benchmark's, by the ADD chain's clock";
        case Reference::OrImmThroughputClocks: return "13 OR r32, imm32 chains of the benchmark's, by the ADD chain's clock";
        case Reference::OrRegThroughputClocks: return "13 OR r32, r32 chains of the benchmark's, by the ADD chain's clock";
        case Reference::OrMemThroughputClocks: return "24 OR [m], imm32 dwords of the benchmark's, by the ADD chain's clock";
        case Reference::OnePerClock: return "1 per clock";
        case Reference::None: break;
    }
    return "";
}

bool InCoreClocks(Reference against) {
    switch (against) {
        case Reference::OneCoreClock:
        case Reference::FaddLatencyClocks:
        case Reference::FaddThroughputClocks:
        case Reference::OrByteThroughputClocks:
        case Reference::OrImmThroughputClocks:
        case Reference::OrRegThroughputClocks:
        case Reference::OrMemThroughputClocks: return true;
        default: return false;
    }
}

Reference ReferenceOf(const Command* command, size_t line) {
    return command && line < command->LineCount() ? command->lines[line]->reference : Reference::None;
}

References MeasureReferences() {
    References r;
    r.counterMHz = bench::MeasureCounterMHz(2.0);
    r.coreMHz = bench::MeasureCoreMHz();
    r.secondCoreMHz = bench::MeasureCoreMHzByNot();
    r.faddNs = bench::MeasureFaddNanoseconds();
    r.faddThroughputNs = bench::MeasureFaddThroughputNanoseconds();
    r.orByteNs = bench::MeasureOrThroughputNanoseconds(bench::OrForm::Byte);
    r.orImmNs = bench::MeasureOrThroughputNanoseconds(bench::OrForm::Imm);
    r.orRegNs = bench::MeasureOrThroughputNanoseconds(bench::OrForm::Reg);
    r.orMemNs = bench::MeasureOrThroughputNanoseconds(bench::OrForm::Mem);
    return r;
}

References Between(const References& before, const References& after) {
    References used;
    for (const ReferenceRow& row : kReferenceRows)
        used.*row.value = (before.*row.value + after.*row.value) / 2;
    return used;
}

double WarmMedianJudgedBy(const std::vector<Block>& blocks, Reference against) {
    for (size_t m = 0; m < kCommandCount; ++m)
        for (size_t line = 0; line < kCommandTable[m].LineCount(); ++line)
            if (ReferenceOf(&kCommandTable[m], line) == against)
                return Describe(Readings(blocks, &kCommandTable[m], line, true)).median;
    return NAN;
}

}  // namespace accuracy
