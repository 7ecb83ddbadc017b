#include "info.h"

#include <cerrno>
#include <cstdio>

#include "../core/harness.h"
#include "../platform/console.h"
#include "cpus.h"
#include "language.h"
#include "report.h"

#ifndef ZENTORIK_VERSION
#define ZENTORIK_VERSION "0.0.0"
#endif

namespace console {

namespace {

void ReadKernelCalibration(MachineInfo& info) {
    ReadSystemCounterRate(info.kernelCalibrationMHz, info.kernelCalibrationSource);
}

// A measurement's own priority scope, and what the system gave inside it.
void TryPriorityRaise(MachineInfo& info) {
    const PriorityState before = ReadPriority();
    SavedPriorities saved = EnterPriorityScope();
    const PriorityState reached = ReadPriority();
    LeavePriorityScope(saved);
    info.priorityReached = reached;
    info.niceRaised = reached.level > before.level || reached.top;
    info.realtimeRaised = reached.realtime;
}

std::string Joined(const std::vector<int>& cpus) {
    std::string out;
    for (size_t i = 0; i < cpus.size(); ++i) out += (i ? "," : "") + std::to_string(cpus[i]);
    return out;
}

// Where the counter's rate was read, in the current language: the sources
// are English as JSON gives them.
std::string SourceText(const std::string& source) {
    const std::string none = kNoCalibrationLine;
    if (!none.empty() && source.size() > none.size() &&
        source.compare(source.size() - none.size(), none.size(), none) == 0)
        return Tr(source.substr(0, source.size() - none.size()).c_str()) + std::string(Tr(kNoCalibrationLine));
    return Tr(source.c_str());
}

std::string Yes(bool value) { return value ? Tr("yes") : Tr("no"); }

// In the current language, or (`asWritten`) as the source writes it, for
// JSON, whose texts do not follow the language.
std::string PriorityText(const MachineInfo& info, bool asWritten = false) {
    auto tr = [asWritten](const char* text) { return asWritten ? text : Tr(text); };
    const std::string reached = PriorityDescription(info.priorityReached);
    if (info.niceRaised && info.realtimeRaised) return Format(tr(N_("granted (%s)")), reached.c_str());
    return Format(info.niceRaised || info.realtimeRaised
                      ? tr(N_("partly refused (%s): other work can preempt a timed loop, so the "
                              "readings are noisier"))
                      : tr(N_("refused (%s): other work can preempt a timed loop, so the "
                              "readings are noisier")),
                  reached.c_str());
}

}  // namespace

MachineInfo GatherContext() {
    MachineInfo info;
    info.cpu = DecodeCpuid(ReadCpuid());
    ReadKernelCalibration(info);
    TryPriorityRaise(info);
    return info;
}

std::string ContextLine(const MachineInfo& info, int cpu) {
    const CpuIdentity& c = info.cpu;
    const double mhz = info.kernelCalibrationMHz > 0 ? info.kernelCalibrationMHz : c.nominalMHz;
    const std::string rate = mhz > 0 ? Format(Tr("%.3f MHz"), mhz) : std::string(Tr("not known"));
    const char* raise = info.niceRaised && info.realtimeRaised
                            ? Tr("granted")
                            : info.niceRaised || info.realtimeRaised ? Tr("partly refused") : Tr("refused");
    return Format(Tr("zentorik: %s; CPU %d; counter %s; priority raise %s\n"),
                  c.brand.empty() ? c.vendor.c_str() : c.brand.c_str(), cpu, rate.c_str(), raise);
}

std::string PriorityWarning(const MachineInfo& info) {
    if (info.niceRaised && info.realtimeRaised) return "";
    return Tr(kPriorityRefusedWarning);
}

MachineInfo GatherInfo(const std::vector<int>& cpus) {
    MachineInfo info;
    info.cpu = DecodeCpuid(ReadCpuid());
    info.onlineCpus = OnlineCpus();
    info.allowedCpus = AllowedCpus();
    const SystemNames names = ReadSystemNames();
    info.os = names.os;
    info.kernelRelease = names.release;
    info.kernelVersion = names.version;
    info.architecture = names.architecture;
    info.host = names.host;
    ReadKernelCalibration(info);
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

std::string InfoText(const MachineInfo& info) {
    const CpuIdentity& c = info.cpu;
    char line[512];
    std::string out;
    auto add = [&out](const std::string& label, const std::string& value) {
        out += label + std::string(TextWidth(label) < 24 ? 24 - TextWidth(label) : 1, ' ') + value + "\n";
    };
    add(Tr("vendor"), c.vendor);
    add(Tr("brand"), c.brand.empty() ? std::string(Tr("not given")) : c.brand);
    std::snprintf(line, sizeof line,
                  Tr("family 0x%X, model 0x%X, stepping %u (signature 0x%08X: family field 0x%X, "
                  "extended family 0x%X, model field 0x%X, extended model 0x%X)"),
                  c.family, c.model, c.stepping, c.signature, c.familyField, c.extendedFamily,
                  c.modelField, c.extendedModel);
    add(Tr("processor"), line);
    add(Tr("logical CPUs"), Format(Tr("%ld online, %zu allowed to this process"), info.onlineCpus,
                                   info.allowedCpus.size()));
    add(Tr("hypervisor"), c.hypervisor ? Format(Tr("yes, \"%s\""), c.hypervisorSignature.c_str()) : std::string(Tr("no")));
    add(Tr("invariant counter"), Yes(c.invariantCounter));
    add(Tr("RDTSCP"), Yes(c.rdtscp));
    if (c.nominalMHz > 0) {
        std::snprintf(line, sizeof line, Tr("%.3f MHz (%s)"), c.nominalMHz,
                      Tr(c.nominalSource.c_str()));
        add(Tr("counter nominal rate"), line);
    } else {
        add(Tr("counter nominal rate"), Tr("not given by CPUID"));
    }
    if (info.kernelCalibrationMHz > 0) {
        std::snprintf(line, sizeof line, Tr("%.3f MHz (%s)"), info.kernelCalibrationMHz,
                      SourceText(info.kernelCalibrationSource).c_str());
        add(Tr(kCounterRateLabel), line);
    } else {
        add(Tr(kCounterRateLabel), SourceText(info.kernelCalibrationSource));
    }
    add(Tr("system"), info.os + " " + info.kernelRelease + " " + info.kernelVersion + " " +
                      info.architecture);
    for (const Placement& p : info.placements) {
        std::string text = p.pinned ? Format(Tr("CPU %d, pinned (%s %s, running on %d)"), p.cpu,
                                             Tr(kCpusAllowedName), p.cpusAllowed.c_str(), p.runningOn)
                                    : Format(Tr("CPU %d, pinning refused"), p.cpu);
        add(Tr("measurement CPU"), text);
    }
    add(Tr("priority raise"), PriorityText(info));
    return out;
}

std::string InfoJson(const MachineInfo& info, const std::string& run) {
    const CpuIdentity& c = info.cpu;
    std::string out = "{\"type\":\"context\",\"schema\":" + std::to_string(kRecordSchema) +
                      JsonRoundAndCpu(0, -1) + ",\"version\":" + JsonString(ZENTORIK_VERSION) +
                      ",\"run\":" + run;
    out += ",\"vendor\":" + JsonString(c.vendor);
    out += ",\"brand\":" + JsonString(c.brand);
    out += ",\"signature\":" + std::to_string(c.signature);
    out += ",\"family\":" + std::to_string(c.family);
    out += ",\"model\":" + std::to_string(c.model);
    out += ",\"stepping\":" + std::to_string(c.stepping);
    out += ",\"family_field\":" + std::to_string(c.familyField);
    out += ",\"extended_family\":" + std::to_string(c.extendedFamily);
    out += ",\"model_field\":" + std::to_string(c.modelField);
    out += ",\"extended_model\":" + std::to_string(c.extendedModel);
    out += ",\"logical_cpus\":" + std::to_string(info.onlineCpus);
    out += ",\"allowed_cpus\":[" + Joined(info.allowedCpus) + "]";
    out += ",\"hypervisor\":" + std::string(c.hypervisor ? "true" : "false");
    out += ",\"hypervisor_signature\":" +
           (c.hypervisor ? JsonString(c.hypervisorSignature) : std::string("null"));
    out += ",\"invariant_counter\":" + std::string(c.invariantCounter ? "true" : "false");
    out += ",\"rdtscp\":" + std::string(c.rdtscp ? "true" : "false");
    out += ",\"nominal_mhz\":" + (c.nominalMHz > 0 ? JsonNumber(c.nominalMHz) : "null");
    out += ",\"nominal_source\":" +
           (c.nominalMHz > 0 ? JsonString(c.nominalSource) : std::string("null"));
    out += ",\"kernel_calibration_mhz\":" +
           (info.kernelCalibrationMHz > 0 ? JsonNumber(info.kernelCalibrationMHz) : "null");
    out += ",\"kernel_calibration_source\":" + JsonString(info.kernelCalibrationSource);
    out += ",\"os\":" + JsonString(info.os);
    out += ",\"kernel_release\":" + JsonString(info.kernelRelease);
    out += ",\"kernel_version\":" + JsonString(info.kernelVersion);
    out += ",\"architecture\":" + JsonString(info.architecture);
    // Which machine and which build of the program: what tells two runs'
    // records apart when they are compared.
    out += ",\"host\":" + JsonString(info.host);
    out += ",\"bits\":" + std::to_string(sizeof(void*) * 8);
    out += ",\"measurement_cpus\":[";
    for (size_t i = 0; i < info.placements.size(); ++i) {
        const Placement& p = info.placements[i];
        out += i ? "," : "";
        out += "{\"cpu\":" + std::to_string(p.cpu);
        out += ",\"pinned\":" + std::string(p.pinned ? "true" : "false");
        out += ",\"cpus_allowed_list\":" + JsonString(p.cpusAllowed);
        out += ",\"running_on\":" + std::to_string(p.runningOn) + "}";
    }
    out += "],\"priority_raise\":{\"granted\":" +
           std::string(info.niceRaised && info.realtimeRaised ? "true" : "false");
    const PriorityState& reached = info.priorityReached;
    out += ",\"nice\":" + (reached.hasNice ? std::to_string(reached.nice) : std::string("null"));
    out += ",\"policy\":" + JsonString(reached.policy);
    out += ",\"text\":" + JsonString(PriorityText(info, true)) + "}}";
    return out;
}

}  // namespace console
