#include "info.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/klog.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

#include "../core/harness.h"
#include "../platform/schedule.h"
#include "cpus.h"
#include "language.h"
#include "report.h"

#ifndef ZENTORIK_VERSION
#define ZENTORIK_VERSION "0.0.0"
#endif

namespace console {

namespace {

// The kernel's log as dmesg reads it; /dev/kmsg where the syslog call is
// refused. Either can be closed to unprivileged users (dmesg_restrict).
bool KernelLog(std::string& log, std::string& source) {
    int size = klogctl(10 /* SYSLOG_ACTION_SIZE_BUFFER */, nullptr, 0);
    if (size > 0) {
        log.resize(static_cast<size_t>(size));
        int got = klogctl(3 /* SYSLOG_ACTION_READ_ALL */, &log[0], size);
        if (got > 0) {
            log.resize(static_cast<size_t>(got));
            source = "kernel log";
            return true;
        }
    }
    int fd = open("/dev/kmsg", O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    log.clear();
    char record[8192];
    for (ssize_t n; (n = read(fd, record, sizeof record)) > 0 || (n < 0 && errno == EPIPE);)
        if (n > 0) log.append(record, static_cast<size_t>(n));  // EPIPE: a record overwritten
    close(fd);
    source = "/dev/kmsg";
    return !log.empty();
}

void ReadKernelCalibration(MachineInfo& info) {
    std::string log, source;
    if (KernelLog(log, source)) {
        info.kernelCalibrationMHz = KernelCalibrationMHz(log);
        info.kernelCalibrationSource =
            info.kernelCalibrationMHz > 0 ? source : source + " has no calibration line";
        if (info.kernelCalibrationMHz > 0) return;
    }
    // Some kernels publish the rate they use.
    std::ifstream sys("/sys/devices/system/cpu/cpu0/tsc_freq_khz");
    double khz = 0;
    if (sys >> khz && khz > 0) {
        info.kernelCalibrationMHz = khz / 1000;
        info.kernelCalibrationSource = "/sys/devices/system/cpu/cpu0/tsc_freq_khz";
        return;
    }
    if (info.kernelCalibrationSource.empty()) info.kernelCalibrationSource = "not readable";
}

std::string PolicyName(int policy) {
    switch (policy) {
        case SCHED_OTHER: return "SCHED_OTHER";
        case SCHED_FIFO: return "SCHED_FIFO";
        case SCHED_RR: return "SCHED_RR";
        case SCHED_BATCH: return "SCHED_BATCH";
        case SCHED_IDLE: return "SCHED_IDLE";
        default: return "policy " + std::to_string(policy);
    }
}

// A measurement's own priority scope, and what the system gave inside it.
void TryPriorityRaise(MachineInfo& info) {
    PlatformSchedule before = PlatformCurrentSchedule();
    SavedPriorities saved = EnterPriorityScope();
    PlatformSchedule reached = PlatformCurrentSchedule();
    LeavePriorityScope(saved);
    info.niceReached = reached.nice;
    info.policyReached = PolicyName(reached.policy) + " " + std::to_string(reached.priority);
    info.niceRaised = info.niceReached < before.nice || info.niceReached == -20;
    info.realtimeRaised = reached.policy == SCHED_FIFO;
}

std::string Joined(const std::vector<int>& cpus) {
    std::string out;
    for (size_t i = 0; i < cpus.size(); ++i) out += (i ? "," : "") + std::to_string(cpus[i]);
    return out;
}

std::string Yes(bool value) { return value ? Tr("yes") : Tr("no"); }

// In the current language, or (`asWritten`) as the source writes it, for
// JSON, whose texts do not follow the language.
std::string PriorityText(const MachineInfo& info, bool asWritten = false) {
    auto tr = [asWritten](const char* text) { return asWritten ? text : Tr(text); };
    std::string reached = "nice " + std::to_string(info.niceReached) + ", " + info.policyReached;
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
    return Tr("zentorik: warning: the priority raise was refused, so other work can preempt a "
              "timed loop and the readings are noisier (MIPS can read far above the core's clock); "
              "run as root, or grant CAP_SYS_NICE (setcap cap_sys_nice+ep) or an RLIMIT_RTPRIO "
              "of 99 (limits.conf rtprio)\n");
}

MachineInfo GatherInfo(const std::vector<int>& cpus) {
    MachineInfo info;
    info.cpu = DecodeCpuid(ReadCpuid());
    info.onlineCpus = sysconf(_SC_NPROCESSORS_ONLN);
    info.allowedCpus = AllowedCpus();
    utsname names{};
    if (uname(&names) == 0) {
        info.os = names.sysname;
        info.kernelRelease = names.release;
        info.kernelVersion = names.version;
        info.architecture = names.machine;
    }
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
        std::snprintf(line, sizeof line, Tr("%.3f MHz (%s)"), c.nominalMHz, c.nominalSource.c_str());
        add(Tr("counter nominal rate"), line);
    } else {
        add(Tr("counter nominal rate"), Tr("not given by CPUID"));
    }
    if (info.kernelCalibrationMHz > 0) {
        std::snprintf(line, sizeof line, Tr("%.3f MHz (%s)"), info.kernelCalibrationMHz,
                      info.kernelCalibrationSource.c_str());
        add(Tr("kernel calibration"), line);
    } else {
        add(Tr("kernel calibration"), info.kernelCalibrationSource);
    }
    add(Tr("system"), info.os + " " + info.kernelRelease + " " + info.kernelVersion + " " +
                      info.architecture);
    for (const Placement& p : info.placements) {
        std::string text = p.pinned ? Format(Tr("CPU %d, pinned (Cpus_allowed_list %s, running on %d)"),
                                             p.cpu, p.cpusAllowed.c_str(), p.runningOn)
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
    out += ",\"nice\":" + std::to_string(info.niceReached);
    out += ",\"policy\":" + JsonString(info.policyReached);
    out += ",\"text\":" + JsonString(PriorityText(info, true)) + "}}";
    return out;
}

}  // namespace console
