/*
 * Gathers what a run tells about its machine: CPUID leaves decoded into identity, caches and
 * features, set beside what the system reports. GatherContext is the light path and does no
 * pinning; GatherInfo also walks the allowed CPUs through ReadLogicalCpus, then the run's own
 * list, pinning to each. Both end with a trial priority raise that is undone before they return.
 * The pinning is not undone, so the order of the two walks decides where the thread ends up.
 */
#include "info.h"

#include "../../core/harness.h"

namespace console {

namespace {

void ReadKernelCalibration(MachineInfo& info) {
    ReadSystemCounterRate(info.kernelCalibrationMHz, info.kernelCalibrationSource);
}

// A measurement's own priority scope, and what the system gave inside it.
void TryPriorityRaise(MachineInfo& info) {
    const PriorityState before = ReadPriority();
    SavedPriorities saved = EnterPriorityScope();
    // Read while the scope is still held: after LeavePriorityScope it would no longer show what
    // the raise reached.
    const PriorityState reached = ReadPriority();
    LeavePriorityScope(saved);
    info.priorityReached = reached;
    // A process already at the top has no higher level to reach, so being there counts as raised.
    info.niceRaised = reached.level > before.level || reached.top;
    info.realtimeRaised = reached.realtime;
}

}  // namespace

MachineInfo GatherContext() {
    MachineInfo info;
    info.cpu = DecodeCpuid(ReadCpuid());
    ReadKernelCalibration(info);
    TryPriorityRaise(info);
    return info;
}

std::vector<LogicalCpu> ReadLogicalCpus(const std::vector<int>& cpus) {
    std::vector<LogicalCpu> logical;
    const std::vector<SystemCpuPlace> system = ReadSystemTopology();
    for (int cpu : cpus) {
        LogicalCpu c;
        c.cpu = cpu;
        // CPUID answers for the CPU it runs on: only a thread that is there
        // reads that CPU's leaves.
        c.read = PinTo(cpu) && CurrentCpu() == cpu;
        // A CPU that cannot be read still gets its entry, with place and caches left at their
        // defaults.
        if (c.read) {
            const CpuidLeaves leaves = ReadCpuid();
            c.place = DecodePlace(leaves);
            c.caches = DecodeCaches(leaves);
        }
        for (const SystemCpuPlace& s : system)
            if (s.cpu == cpu) c.system = {s.package, s.core, s.efficiencyClass, s.coreType, s.caches};
        logical.push_back(c);
    }
    return logical;
}

MachineInfo GatherInfo(const std::vector<int>& cpus) {
    MachineInfo info;
    info.startedAt = WallClockSeconds();
    const CpuidLeaves leaves = ReadCpuid();
    info.cpu = DecodeCpuid(leaves);
    info.caches = DecodeCaches(leaves);
    info.features = DecodeFeatures(leaves);
    info.system = ReadSystemIdentity();
    info.microcode = ReadMicrocode(info.microcodeSource);
    info.onlineCpus = OnlineCpus();
    info.allowedCpus = AllowedCpus();
    const SystemNames names = ReadSystemNames();
    info.os = names.os;
    info.kernelRelease = names.release;
    info.kernelVersion = names.version;
    info.architecture = names.architecture;
    info.host = names.host;
    ReadKernelCalibration(info);
    info.logical = ReadLogicalCpus(info.allowedCpus);
    info.topology = SummarizeTopology(info.logical);
    // For {2, 5} this pins 5, then 2; inserting at the front puts the placements back as 2, 5.
    for (auto cpu = cpus.rbegin(); cpu != cpus.rend(); ++cpu) {  // the first one last
        Placement p;
        p.cpu = *cpu;
        p.pinned = PinTo(*cpu);
        p.cpusAllowed = CpusAllowedList();
        p.runningOn = CurrentCpu();
        info.placements.insert(info.placements.begin(), p);
    }
    TryPriorityRaise(info);
    return info;
}

}  // namespace console
