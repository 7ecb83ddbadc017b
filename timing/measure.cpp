// Probing and timing an instruction's loops with the careful figures'
// machinery: TimeLoopPair runs them between core-clock chains.
#include "measure.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "coreclock.h"
#include "harness.h"
#include "jit.h"

namespace timing {

namespace {

std::shared_ptr<uint8_t> NewData() {
    auto* bytes = static_cast<uint8_t*>(::operator new(kDataBytes, std::align_val_t(4096)));
    return std::shared_ptr<uint8_t>(bytes, [](uint8_t* p) { ::operator delete(p, std::align_val_t(4096)); });
}

// Every run of a loop is guarded, not only the probe: a value-dependent
// instruction can fault after the probe's few iterations (a signed
// division whose quotient, fed back, overflows), and that must end in an
// answer, not the program. The guard's calls lie outside the loop's two
// counter reads.
struct Pair {
    Loop few, many;
    std::string fault;
};

struct GuardedRun {
    const Loop* loop;
    uint32_t ticks;
};

void RunOnce(void* argument) {
    auto* run = static_cast<GuardedRun*>(argument);
    run->ticks = run->loop->Run();
}

uint32_t RunPair(void* context, bool many) {
    Pair& pair = *static_cast<Pair*>(context);
    GuardedRun run{many ? &pair.many : &pair.few, 0};
    if (!pair.fault.empty()) return 0;
    std::string fault;
    if (!platform::RunGuarded(RunOnce, &run, fault)) pair.fault = fault;
    return run.ticks;
}

// One body's pair: built short, probed under the guard, the iterations
// scaled so the many-copy loop lasts about `targetTicks`, then timed.
bool TimeBody(InstructionTiming& t, const Body& body, uint32_t few, uint32_t many,
              const TimingOptions& options, PairFigure& figure, uint32_t& iterations) {
    std::memcpy(t.data.get(), t.plan.data.data(), kDataBytes);
    Pair pair;
    const uint32_t probe = 16;
    if (!pair.many.Build(t.plan, body, many, probe) || !pair.few.Build(t.plan, body, few, probe)) {
        t.fault = "no memory for code";
        return false;
    }
    for (const Loop* loop : {&pair.many, &pair.few})
        if (!platform::RunGuarded(loop->Guarded(), nullptr, t.fault)) return false;
    uint32_t least = UINT32_MAX;
    for (int i = 0; i < 5; ++i) least = std::min(least, pair.many.Run());
    const double scaled = static_cast<double>(probe) * options.targetTicks / std::max<uint32_t>(least, 1);
    iterations = static_cast<uint32_t>(std::clamp(scaled, 16.0, 4.0e6));
    std::memcpy(t.data.get(), t.plan.data.data(), kDataBytes);
    if (!pair.many.Build(t.plan, body, many, iterations) || !pair.few.Build(t.plan, body, few, iterations)) {
        t.fault = "no memory for code";
        return false;
    }
    const double instructions = static_cast<double>(many - few) * body.perUnit * iterations;
    figure = TimeLoopPair({RunPair, &pair, instructions}, options.repeats);
    if (!pair.fault.empty()) {
        t.fault = pair.fault;
        figure = PairFigure{{NAN, NAN, NAN}, {NAN, NAN, NAN}};
        return false;
    }
    return true;
}

}  // namespace

bool Probe(InstructionTiming& t) {
    const Plan& plan = t.plan;
    std::vector<const Body*> bodies{&plan.throughput};
    if (Chained(plan.chain)) bodies.push_back(&plan.latency);
    if (plan.chain == ChainKind::FlagsHelper) bodies.push_back(&plan.helper);
    for (const Body* body : bodies) {
        std::memcpy(t.data.get(), plan.data.data(), kDataBytes);
        Loop loop;
        if (!loop.Build(plan, *body, 1, 2)) {
            t.fault = "no memory for code";
            return false;
        }
        if (!platform::RunGuarded(loop.Guarded(), nullptr, t.fault)) return false;
    }
    return true;
}

InstructionTiming Prepare(const std::string& text, const RegisterValues& set, bool checkCpu) {
    InstructionTiming t;
    t.instruction = ReadInstruction(text, checkCpu);
    if (t.instruction.refusal != Refusal::None) {
        t.refusal = RefusalText(t.instruction);
        return t;
    }
    t.data = NewData();
    t.plan = MakePlan(t.instruction, set, reinterpret_cast<uint64_t>(t.data.get()));
    if (!t.plan.error.empty()) t.refusal = "'" + t.instruction.text + "': " + t.plan.error;
    return t;
}

void TimeOne(InstructionTiming& t, const TimingOptions& options) {
    if (!t.refusal.empty()) return;
    const Plan& plan = t.plan;
    if (Chained(plan.chain)) {
        t.latencyTimed = TimeBody(t, plan.latency, options.latencyFew, options.latencyMany, options, t.latency,
                                  t.latencyIterations);
        if (!t.fault.empty()) return;
        t.latencyClocks = t.latency.clocks.value;
        t.latencyTicks = t.latency.ticks.value;
        if (plan.chain == ChainKind::FlagsHelper) {
            uint32_t helperIterations = 0;
            if (TimeBody(t, plan.helper, options.latencyFew, options.latencyMany, options, t.helper,
                         helperIterations)) {
                t.latencyClocks -= t.helper.clocks.value;
                t.latencyTicks -= t.helper.ticks.value;
            }
        }
    }
    if (!t.fault.empty()) return;
    t.throughputTimed = TimeBody(t, plan.throughput, options.groupsFew, options.groupsMany, options, t.throughput,
                                 t.throughputIterations);
}

double MeasureAll(std::vector<InstructionTiming>& timings, const TimingOptions& options) {
    const SavedPriorities saved = RaisePriorities();
    WarmCore();
    const CounterMark first = MarkCounter();
    for (InstructionTiming& t : timings) TimeOne(t, options);
    const CounterMark last = MarkCounter();
    LeavePriorityScope(saved);
    return CounterMHzBetween(first, last);
}

std::string ValuesText(const InstructionTiming& t) {
    std::string text;
    const uint64_t data = reinterpret_cast<uint64_t>(t.data.get());
    for (const Access& a : t.instruction.accesses) {
        auto v = t.plan.values.find(a.reg);
        if (v == t.plan.values.end()) continue;
        if (!text.empty()) text += ", ";
        text += RegisterName(a.reg) + "=";
        if (data && v->second >= data && v->second < data + kDataBytes)
            text += "&data";  // an address into the loops' data
        else
            text += std::to_string(v->second);
    }
    return text;
}

}  // namespace timing
