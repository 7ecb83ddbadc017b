#include "output/info_text.h"

#include <algorithm>
#include <cstdio>

#include "i18n/language.h"

namespace console {

namespace {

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

// "720 KiB", "1.5 MiB", "32 MiB": as lscpu sizes caches.
std::string SizeText(uint64_t bytes) {
    const uint64_t kib = 1024, mib = kib * 1024, gib = mib * 1024;
    auto in = [bytes](uint64_t unit, const char* name) {
        return bytes % unit == 0 ? Format("%llu %s", static_cast<unsigned long long>(bytes / unit), Tr(name))
                                 : Format("%.1f %s", static_cast<double>(bytes) / unit, Tr(name));
    };
    if (bytes >= gib) return in(gib, N_("GiB"));
    if (bytes >= mib) return in(mib, N_("MiB"));
    if (bytes >= kib) return in(kib, N_("KiB"));
    return Format(TrN("%llu byte", "%llu bytes", bytes), static_cast<unsigned long long>(bytes));
}

std::string CacheKindText(const CpuCache& c) {
    std::string out = SizeText(c.size);
    if (c.fullyAssociative) out += ", " + std::string(Tr("fully associative"));
    else if (c.ways) out += ", " + Format(Tr("%u-way"), c.ways);
    if (c.lineSize) out += ", " + Format(TrN("%u-byte lines", "%u-byte lines", c.lineSize), c.lineSize);
    if (c.sharedBy == 1) out += ", " + std::string(Tr("one CPU's own"));
    else if (c.sharedBy > 1) out += ", " + Format(TrN("shared by up to %u logical CPU", "shared by up to %u logical CPUs", c.sharedBy),
                                                 c.sharedBy);
    return out;
}

// A level's line: each kind with its instances where there are several
// kinds (the two kinds of core of a hybrid), then the total.
std::string CacheSummaryText(const CacheSummary& s) {
    std::string out;
    for (size_t i = 0; i < s.kinds.size(); ++i) {
        out += (i ? "; " : "") + CacheKindText(s.kinds[i]);
        if (s.kinds.size() > 1) out += " " + Format(TrN("(instances: %zu)", "(instances: %zu)", s.kindInstances[i]), s.kindInstances[i]);
    }
    return out + "; " + Format(TrN("%s in all (instances: %zu)", "%s in all (instances: %zu)", s.instances),
                               SizeText(s.totalSize).c_str(), s.instances);
}

// Words wrapped into lines of at most `width` columns.
std::vector<std::string> WrappedWords(const std::vector<std::string>& words, size_t width) {
    std::vector<std::string> lines;
    for (const std::string& word : words) {
        if (!lines.empty() && lines.back().size() + 1 + word.size() <= width) lines.back() += " " + word;
        else lines.push_back(word);
    }
    return lines;
}

// "L1d 3, L1i 3, L2 3, L3 0": the CPU's instance of each cache level, as
// the system shares them where it lists caches, else as CPUID does.
std::string InstancesText(const MachineTopology& t, size_t index) {
    const bool system = !t.systemCaches.empty();
    const std::vector<CacheSummary>& caches = system ? t.systemCaches : t.caches;
    const std::vector<std::vector<long>>& of = system ? t.systemCacheInstanceOf : t.cacheInstanceOf;
    std::string out;
    if (index >= of.size()) return out;
    for (size_t i = 0; i < caches.size(); ++i) {
        const long number = of[index][i];
        if (number < 0) continue;
        out += (out.empty() ? "" : ", ") + CacheName(caches[i].kinds.front()) + " " + std::to_string(number);
    }
    return out;
}

// `classes`: whether the system's efficiency classes tell cores apart here;
// where every core is class 0 they say nothing.
std::string PlaceText(const LogicalCpu& c, bool classes, const std::string& instances) {
    if (!c.read) return Tr("could not be read: the thread could not be moved to it");
    const CpuPlace& p = c.place;
    std::string out = Format(Tr("package %u, core %u, thread %u, APIC ID %u"), p.package, p.core, p.thread, p.apicId);
    if (p.coreType != CoreType::Unknown) out += ", " + std::string(Tr(CoreTypeName(p.coreType)));
    if (c.system.package >= 0 && c.system.core >= 0)
        out += "; " + Format(Tr("the system: package %d, core %d"), c.system.package, c.system.core);
    if (classes && c.system.efficiencyClass >= 0) out += ", " + Format(Tr("efficiency class %d"), c.system.efficiencyClass);
    if (!instances.empty()) out += "; " + Format(Tr("cache instances %s"), instances.c_str());
    return out;
}

// "1 package, 15 cores, 1 thread per core": one view's counts.
std::string CountsText(const TopologyCounts& counts) {
    return Format(Tr("%s, %s, %s per core"), Counted(counts.packages, "package", "packages").c_str(),
                  Counted(counts.cores, "core", "cores").c_str(),
                  Counted(counts.threadsPerCore, "thread", "threads").c_str());
}

// Whether the two views group the CPUs differently: their counts or the
// CPUs they put together.
bool ViewsDiffer(const MachineTopology& t) {
    return t.systemKnown && (!t.disagreements.empty() || t.system != t.Cpuid());
}

// The topology's line: the counts that act (the system's where it says),
// and where they come from.
std::string TopologyText(const MachineInfo& info) {
    const MachineTopology& t = info.topology;
    if (ViewsDiffer(t))
        return Format(Tr("packages: %zu, cores: %zu, threads per core: %u (the system's; CPUID's differ, as a "
                         "virtual machine's may)"),
                      t.system.packages, t.system.cores, t.system.threadsPerCore);
    const char* system = !t.systemKnown ? Tr("the system does not say") : Tr("the system agrees");
    return Format(Tr("packages: %zu, cores: %zu, threads per core: %u (CPUID %s; %s)"), t.packages, t.cores,
                  t.threadsPerCore, t.source.c_str(), system);
}

// Where the views differ, each in its own words, one line each.
std::vector<std::string> TopologyViews(const MachineTopology& t) {
    if (!ViewsDiffer(t)) return {};
    return {Format(Tr("the system schedules %s"), CountsText(t.system).c_str()),
            Format(Tr("CPUID's %s describes %s"), t.source.c_str(), CountsText(t.Cpuid()).c_str())};
}

// Whether the system's caches are CPUID's: the same levels with the same
// instances and sizes.
bool SameCaches(const std::vector<CacheSummary>& a, const std::vector<CacheSummary>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].level != b[i].level || a[i].type != b[i].type || a[i].instances != b[i].instances ||
            a[i].totalSize != b[i].totalSize)
            return false;
    return true;
}

}  // namespace

std::string PriorityText(const MachineInfo& info, bool asWritten) {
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

std::string InfoText(const MachineInfo& info) {
    const CpuIdentity& c = info.cpu;
    char line[512];
    std::string out;
    auto add = [&out](const std::string& label, const std::string& value) {
        out += label + std::string(TextWidth(label) < 24 ? 24 - TextWidth(label) : 1, ' ') + value + "\n";
    };
    add(Tr("vendor"), c.vendor);
    const std::string brand = c.brand.empty() ? std::string(Tr("not given")) : c.brand;
    // The system was asked where it left a source; a model name of its own
    // is a second view of the processor's name.
    const bool systemAsked = !info.system.source.empty();
    if (!info.system.modelName.empty() && info.system.modelName != c.brand) {
        add(Tr("brand"), Format(Tr("CPUID's brand string: %s"), brand.c_str()));
        add("", Format(Tr("the system's model name: %s"), info.system.modelName.c_str()));
    } else if (systemAsked && info.system.modelName.empty() && !c.brand.empty()) {
        add(Tr("brand"), Format(Tr("%s (CPUID's; the system names none)"), brand.c_str()));
    } else {
        add(Tr("brand"), brand);
    }
    std::snprintf(line, sizeof line,
                  Tr("family 0x%X, model 0x%X, stepping %u (signature 0x%08X: family field 0x%X, "
                  "extended family 0x%X, model field 0x%X, extended model 0x%X)"),
                  c.family, c.model, c.stepping, c.signature, c.familyField, c.extendedFamily,
                  c.modelField, c.extendedModel);
    add(Tr("processor"), line);
    add(Tr("microcode"), info.microcode.empty()
                             ? Format(Tr("not shown by the system (%s)"), info.microcodeSource.c_str())
                             : info.microcode + " (" + info.microcodeSource + ")");
    add(Tr("logical CPUs"), Format(Tr("%ld online, %zu allowed to this process"), info.onlineCpus,
                                   info.allowedCpus.size()));
    add(Tr("topology"), TopologyText(info));
    for (const std::string& view : TopologyViews(info.topology)) add("", view);
    if (info.topology.coreTypes.empty()) {
        add(Tr("core types"), Tr("one kind"));
    } else {
        std::string kinds;
        for (const auto& [type, cpus] : info.topology.coreTypes)
            kinds += (kinds.empty() ? "" : "; ") + Format(Tr("%s: CPUs %s"), Tr(CoreTypeName(type)), CpuListText(cpus).c_str());
        add(Tr("core types"), kinds);
    }
    bool firstCache = true;
    for (const CacheSummary& s : info.topology.caches) {
        add(firstCache ? Tr("caches") : "", CacheName(s.kinds.front()) + ": " + CacheSummaryText(s));
        firstCache = false;
    }
    // Where no CPU could be read in turn, what this one says, uncounted.
    for (const CpuCache& c : info.topology.caches.empty() ? info.caches : std::vector<CpuCache>()) {
        add(firstCache ? Tr("caches") : "", CacheName(c) + ": " + CacheKindText(c));
        firstCache = false;
    }
    if (firstCache) add(Tr("caches"), Tr("not given by CPUID"));
    // The system's caches where they are not CPUID's; where it lists none,
    // the lines above are CPUID's alone.
    const std::vector<CacheSummary>& listed = info.topology.systemCaches;
    if (listed.empty() && systemAsked && !info.logical.empty()) {
        add("", Tr("as CPUID describes them; the system lists no caches"));
    } else if (!listed.empty() && !SameCaches(listed, info.topology.caches)) {
        for (const CacheSummary& s : listed)
            add("", Format(Tr("the system lists %s: %s"), CacheName(s.kinds.front()).c_str(), CacheSummaryText(s).c_str()));
    }
    bool firstLine = true;
    for (const std::string& line : WrappedWords(info.features, 80 - 24)) {
        add(firstLine ? Tr("features") : "", line);
        firstLine = false;
    }
    if (firstLine) add(Tr("features"), Tr("none of those looked for"));
    if (systemAsked && !info.system.flagsKnown) {
        add("", Tr("as CPUID gives them; the system lists no flags"));
    } else {
        const FeatureDifference d = CompareFeatures(info.features, info.system);
        // The words after their line's head, wrapped as the features are.
        auto differ = [&](const char* head, std::vector<std::string> names) {
            if (names.empty()) return;
            names.insert(names.begin(), Tr(head));
            for (const std::string& line : WrappedWords(names, 80 - 24)) add("", line);
        };
        differ(N_("the system lists, CPUID lacks:"), d.systemOnly);
        differ(N_("CPUID gives, the system lacks:"), d.cpuidOnly);
    }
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
    const bool classes = std::any_of(info.logical.begin(), info.logical.end(),
                                     [](const LogicalCpu& c) { return c.system.efficiencyClass > 0; });
    for (size_t i = 0; i < info.logical.size(); ++i)
        add("CPU " + std::to_string(info.logical[i].cpu),
            PlaceText(info.logical[i], classes, InstancesText(info.topology, i)));
    return out;
}

}  // namespace console
