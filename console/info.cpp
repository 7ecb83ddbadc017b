/*
 * Collects what CPUID, the system and a trial priority raise tell about the machine into one
 * MachineInfo, then renders it as text in the current language or as one JSON record whose wording
 * does not follow the language. GatherContext fills just the identity, counter rate and priority
 * fields, which are all that ContextLine and PriorityWarning read; GatherInfo also fills the
 * caches, topology and placements that InfoText and InfoJson print. GatherInfo moves the calling
 * thread from CPU to CPU and does not put back the affinity it found. The rendering functions only
 * read the MachineInfo. They rely on info.logical and topology.cacheInstanceOf being in the same
 * CPU order, since one index serves both.
 */
#include "info.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "../core/harness.h"
#include "../platform/console.h"
#include "language.h"
#include "options/cpus.h"
#include "report.h"
#include "program_version.h"

namespace console {

namespace {

void ReadKernelCalibration(MachineInfo& info) {
    ReadSystemCounterRate(info.kernelCalibrationMHz, info.kernelCalibrationSource);
}

// A measurement's own priority scope, and what the system gave inside it.
void TryPriorityRaise(MachineInfo& info) {
    // Read before the scope is entered, because the raise is judged by comparing the two states.
    const PriorityState before = ReadPriority();
    SavedPriorities saved = EnterPriorityScope();
    // Read between entering and leaving, while the raise is in force; after LeavePriorityScope it
    // would no longer show what was reached.
    const PriorityState reached = ReadPriority();
    LeavePriorityScope(saved);
    info.priorityReached = reached;
    // A level above the earlier one counts as raised, and so does `top` alone: a process that
    // started with a level that cannot rise further would otherwise be reported as refused.
    info.niceRaised = reached.level > before.level || reached.top;
    info.realtimeRaised = reached.realtime;
}

// Commas without spaces: {0, 2, 3} gives "0,2,3". An empty list gives an empty string, so the
// brackets the JSON code puts around it still make a valid array.
std::string Joined(const std::vector<int>& cpus) {
    std::string out;
    for (size_t i = 0; i < cpus.size(); ++i) out += (i ? "," : "") + std::to_string(cpus[i]);
    return out;
}

// Where the counter's rate was read, in the current language: the sources
// are English as JSON gives them.
std::string SourceText(const std::string& source) {
    // A source may end in this fixed suffix. The part before it and the suffix are separate
    // catalog messages, so they are looked up apart and joined again; looked up whole, the
    // combined text would have to be an entry of its own. The size test is strict, so a source
    // that is nothing but the suffix takes the plain lookup below.
    const std::string none = kNoCalibrationLine;
    // Tr may hand back the very pointer it was given, here into the temporary substring. That is
    // sound because the concatenation copies the text before the statement ends; keeping the
    // pointer in a variable would leave it dangling.
    if (!none.empty() && source.size() > none.size() &&
        source.compare(source.size() - none.size(), none.size(), none) == 0)
        return Tr(source.substr(0, source.size() - none.size()).c_str()) + std::string(Tr(kNoCalibrationLine));
    return Tr(source.c_str());
}

std::string Yes(bool value) { return value ? Tr("yes") : Tr("no"); }

// In the current language, or (`asWritten`) as the source writes it, for
// JSON, whose texts do not follow the language.
std::string PriorityText(const MachineInfo& info, bool asWritten = false) {
    // N_ only marks the texts for the catalog, and this lambda decides whether they are looked up,
    // so both renderings come from one set of literals.
    auto tr = [asWritten](const char* text) { return asWritten ? text : Tr(text); };
    const std::string reached = PriorityDescription(info.priorityReached);
    // Two flags give three outcomes: both set is granted, exactly one is partly refused, none is
    // refused. ContextLine makes the same division.
    if (info.niceRaised && info.realtimeRaised) return Format(tr(N_("granted (%s)")), reached.c_str());
    return Format(info.niceRaised || info.realtimeRaised
                      ? tr(N_("partly refused (%s): other work can preempt a timed loop, so the "
                              "readings are noisier"))
                      : tr(N_("refused (%s): other work can preempt a timed loop, so the "
                              "readings are noisier")),
                  reached.c_str());
}


// "720 KiB", "1.5 MiB", "32 MiB": as lscpu sizes caches.
std::string SizeText(uint64_t bytes) {
    // The largest unit not above the size is taken. A whole multiple prints without decimals,
    // anything else with one: 737280 bytes is under 1 MiB and is 720 * 1024, so "720 KiB"; 1572864
    // bytes leaves a remainder of 524288 in MiB, so "1.5 MiB". Sizes below 1 KiB, zero included,
    // print as bytes.
    const uint64_t kib = 1024, mib = kib * 1024, gib = mib * 1024;
    auto in = [bytes](uint64_t unit, const char* name) {
        return bytes % unit == 0 ? Format("%llu %s", static_cast<unsigned long long>(bytes / unit), Tr(name))
                                 : Format("%.1f %s", static_cast<double>(bytes) / unit, Tr(name));
    };
    if (bytes >= gib) return in(gib, N_("GiB"));
    if (bytes >= mib) return in(mib, N_("MiB"));
    if (bytes >= kib) return in(kib, N_("KiB"));
    return Format(Tr("%llu bytes"), static_cast<unsigned long long>(bytes));
}

// Fields that are 0 mean the leaf did not give them and are left out instead of being printed as
// zero. Full associativity takes precedence over a way count.
std::string CacheKindText(const CpuCache& c) {
    std::string out = SizeText(c.size);
    if (c.fullyAssociative) out += ", " + std::string(Tr("fully associative"));
    else if (c.ways) out += ", " + Format(Tr("%u-way"), c.ways);
    if (c.lineSize) out += ", " + Format(Tr("%u-byte lines"), c.lineSize);
    if (c.sharedBy == 1) out += ", " + std::string(Tr("one CPU's own"));
    else if (c.sharedBy > 1) out += ", " + Format(Tr("shared by up to %u logical CPUs"), c.sharedBy);
    return out;
}

// A level's line: each kind with its instances where there are several
// kinds (the two kinds of core of a hybrid), then the total.
std::string CacheSummaryText(const CacheSummary& s) {
    // For example, six 48 KiB caches and eight 32 KiB ones give two kinds marked "(instances: 6)"
    // and "(instances: 8)", then "544 KiB in all (instances: 14)", as 6 * 48 + 8 * 32 = 544. With
    // a single kind the count appears only in the total.
    std::string out;
    for (size_t i = 0; i < s.kinds.size(); ++i) {
        out += (i ? "; " : "") + CacheKindText(s.kinds[i]);
        if (s.kinds.size() > 1) out += " " + Format(Tr("(instances: %zu)"), s.kindInstances[i]);
    }
    return out + "; " + Format(Tr("%s in all (instances: %zu)"), SizeText(s.totalSize).c_str(), s.instances);
}

// Words wrapped into lines of at most `width` columns.
std::vector<std::string> WrappedWords(const std::vector<std::string>& words, size_t width) {
    // Width is counted in bytes, which equals columns only for ASCII words such as the feature
    // names. A word longer than the width gets a line of its own and is not split.
    std::vector<std::string> lines;
    for (const std::string& word : words) {
        // The 1 is the joining space: at width 56, a line of 50 takes a word of 5 (50 + 1 + 5 =
        // 56) but not one of 6. The empty test must come first, as back() on an empty vector is
        // undefined.
        if (!lines.empty() && lines.back().size() + 1 + word.size() <= width) lines.back() += " " + word;
        else lines.push_back(word);
    }
    return lines;
}

// `classes`: whether the system's efficiency classes tell cores apart here;
// where every core is class 0 they say nothing.
// "L1d 3, L1i 3, L2 3, L3 0": the CPU's instance of each cache level.
std::string InstancesText(const MachineTopology& t, size_t index) {
    // `index` is the CPU's position in info.logical, not its CPU number; the two differ as soon as
    // the allowed CPUs have a gap.
    std::string out;
    if (index >= t.cacheInstanceOf.size()) return out;
    for (size_t i = 0; i < t.caches.size(); ++i) {
        const long number = t.cacheInstanceOf[index][i];
        if (number < 0) continue;
        // Any kind of a summary would name it alike, since name depends on level and type, which
        // the summary's kinds share. The summary must have at least one kind for front() to be
        // valid.
        out += (out.empty() ? "" : ", ") + CacheName(t.caches[i].kinds.front()) + " " + std::to_string(number);
    }
    return out;
}

// One CPU's row: CPUID's view first, then the system's, then the cache instances. The optional
// parts are appended only where there is something to say.
std::string PlaceText(const LogicalCpu& c, bool classes, const std::string& instances) {
    if (!c.read) return Tr("could not be read: the thread could not be moved to it");
    const CpuPlace& p = c.place;
    std::string out = Format(Tr("package %u, core %u, thread %u, APIC ID %u"), p.package, p.core, p.thread, p.apicId);
    if (p.coreType != CoreType::Unknown) out += ", " + std::string(Tr(CoreTypeName(p.coreType)));
    // Both numbers are needed, as -1 in either means the system did not say.
    if (c.system.package >= 0 && c.system.core >= 0)
        out += "; " + Format(Tr("the system: package %d, core %d"), c.system.package, c.system.core);
    if (classes && c.system.efficiencyClass >= 0) out += ", " + Format(Tr("efficiency class %d"), c.system.efficiencyClass);
    if (!instances.empty()) out += "; " + Format(Tr("cache instances %s"), instances.c_str());
    return out;
}

// Names the leaf of the first CPU that was read and placed, as a stand for the whole line; the
// name stays empty where there is no such CPU.
std::string TopologyText(const MachineInfo& info) {
    const MachineTopology& t = info.topology;
    std::string source;
    for (const LogicalCpu& c : info.logical)
        if (c.read && c.place.known) {
            source = c.place.source;
            break;
        }
    // systemKnown has to be tested first: with no system places to compare, the list of
    // disagreements may be empty too, and that must not read as agreement.
    const char* system = !t.systemKnown            ? Tr("the system does not say")
                         : t.disagreements.empty() ? Tr("the system agrees")
                                                   : Tr("the system disagrees");
    return Format(Tr("packages: %zu, cores: %zu, threads per core: %u (CPUID %s; %s)"), t.packages, t.cores,
                  t.threadsPerCore, source.c_str(), system);
}

// The object is left open on purpose: the caller appends the "instances" member and the closing
// brace. Ways, line size, sets and sharing that are 0 become null, so a reader can tell "not
// given" from a number.
std::string JsonCache(const CpuCache& c) {
    return "{\"size\":" + std::to_string(c.size) + ",\"ways\":" + (c.ways ? std::to_string(c.ways) : "null") +
           ",\"fully_associative\":" + (c.fullyAssociative ? "true" : "false") +
           ",\"line_size\":" + (c.lineSize ? std::to_string(c.lineSize) : "null") +
           ",\"sets\":" + (c.sets ? std::to_string(c.sets) : "null") +
           ",\"shared_by\":" + (c.sharedBy ? std::to_string(c.sharedBy) : "null") +
           ",\"source\":" + JsonString(c.source);
}

std::string JsonIntOrNull(long value) { return value >= 0 ? std::to_string(value) : "null"; }

// Returns a fragment, not a document: it starts with a comma and ends after the last array, to be
// placed between two members of the object InfoJson is building.
std::string JsonTopology(const MachineInfo& info) {
    const MachineTopology& t = info.topology;
    std::string out = ",\"caches\":[";
    for (size_t i = 0; i < t.caches.size(); ++i) {
        const CacheSummary& s = t.caches[i];
        out += i ? "," : "";
        out += "{\"level\":" + std::to_string(s.level) +
               ",\"type\":" + JsonString(CacheTypeName(s.type)) + ",\"instances\":" + std::to_string(s.instances) +
               ",\"total_size\":" + std::to_string(s.totalSize) + ",\"kinds\":[";
        // The "}" here closes the object that JsonCache left open.
        for (size_t k = 0; k < s.kinds.size(); ++k)
            out += (k ? "," : "") + JsonCache(s.kinds[k]) + ",\"instances\":" + std::to_string(s.kindInstances[k]) + "}";
        out += "]}";
    }
    out += "],\"features\":[";
    for (size_t i = 0; i < info.features.size(); ++i) out += (i ? "," : "") + JsonString(info.features[i]);
    out += "],\"microcode\":" + (info.microcode.empty() ? std::string("null") : JsonString(info.microcode));
    out += ",\"microcode_source\":" + JsonString(info.microcodeSource);
    // "system_agrees" has three values: null where the system did not place every CPU read,
    // otherwise true or false by whether disagreements were found.
    out += ",\"topology\":{\"logical\":" + std::to_string(t.logical) + ",\"packages\":" + std::to_string(t.packages) +
           ",\"cores\":" + std::to_string(t.cores) + ",\"threads_per_core\":" + std::to_string(t.threadsPerCore) +
           ",\"system_agrees\":" + (t.systemKnown ? (t.disagreements.empty() ? "true" : "false") : "null") +
           ",\"disagreements\":[";
    for (size_t i = 0; i < t.disagreements.size(); ++i) out += (i ? "," : "") + JsonString(t.disagreements[i]);
    out += "]},\"core_types\":[";
    for (size_t i = 0; i < t.coreTypes.size(); ++i) {
        out += (i ? "," : "") + std::string("{\"type\":") + JsonString(CoreTypeName(t.coreTypes[i].first)) + ",\"cpus\":[" +
               Joined(t.coreTypes[i].second) + "]}";
    }
    out += "],\"logical_processors\":[";
    for (size_t i = 0; i < info.logical.size(); ++i) {
        const LogicalCpu& c = info.logical[i];
        const CpuPlace& p = c.place;
        // Both conditions guard the numbers below: the place's fields default to 0, and without
        // this an unread CPU would be recorded as package 0, core 0, thread 0 instead of null.
        const bool known = c.read && p.known;
        out += i ? "," : "";
        out += "{\"cpu\":" + std::to_string(c.cpu) + ",\"read\":" + (c.read ? "true" : "false");
        out += ",\"apic_id\":" + (known ? std::to_string(p.apicId) : "null");
        out += ",\"package\":" + (known ? std::to_string(p.package) : "null");
        out += ",\"core\":" + (known ? std::to_string(p.core) : "null");
        out += ",\"thread\":" + (known ? std::to_string(p.thread) : "null");
        out += ",\"source\":" + (known ? JsonString(p.source) : "null");
        out += ",\"core_type\":" + (p.coreType != CoreType::Unknown ? JsonString(CoreTypeName(p.coreType)) : "null");
        out += ",\"system_package\":" + JsonIntOrNull(c.system.package);
        out += ",\"system_core\":" + JsonIntOrNull(c.system.core);
        out += ",\"efficiency_class\":" + JsonIntOrNull(c.system.efficiencyClass);
        out += ",\"cache_instances\":{";
        bool first = true;
        // The bound on cacheInstanceOf sits in the loop condition, so a CPU with no row there gets
        // an empty object.
        for (size_t k = 0; i < t.cacheInstanceOf.size() && k < t.caches.size(); ++k) {
            // A missing cache is left out, not written as null. Since the first entry written may
            // then not be k = 0, commas follow the `first` flag and not the index.
            if (t.cacheInstanceOf[i][k] < 0) continue;
            out += (first ? "" : ",") + JsonString(CacheName(t.caches[k].kinds.front())) + ":" +
                   std::to_string(t.cacheInstanceOf[i][k]);
            first = false;
        }
        out += "}}";
    }
    return out + "]";
}
}  // namespace

// The light version: the thread is not pinned, and caches, topology, system names and placements
// stay at their defaults, so InfoText and InfoJson need GatherInfo instead.
MachineInfo GatherContext() {
    MachineInfo info;
    info.cpu = DecodeCpuid(ReadCpuid());
    ReadKernelCalibration(info);
    TryPriorityRaise(info);
    return info;
}

std::string ContextLine(const MachineInfo& info, int cpu) {
    const CpuIdentity& c = info.cpu;
    // The system's calibrated rate is preferred to CPUID's nominal one, which serves only where
    // there is no calibration; a rate that is not above 0 means unknown in both.
    const double mhz = info.kernelCalibrationMHz > 0 ? info.kernelCalibrationMHz : c.nominalMHz;
    const std::string rate = mhz > 0 ? Format(Tr("%.3f MHz"), mhz) : std::string(Tr("not known"));
    const char* raise = info.niceRaised && info.realtimeRaised
                            ? Tr("granted")
                            : info.niceRaised || info.realtimeRaised ? Tr("partly refused") : Tr("refused");
    // The vendor stands in for an empty brand. The message carries its own line end.
    return Format(Tr("zentorik: %s; CPU %d; counter %s; priority raise %s\n"),
                  c.brand.empty() ? c.vendor.c_str() : c.brand.c_str(), cpu, rate.c_str(), raise);
}

std::string PriorityWarning(const MachineInfo& info) {
    if (info.niceRaised && info.realtimeRaised) return "";
    return Tr(kPriorityRefusedWarning);
}

// Pins the calling thread to each CPU in turn and leaves it wherever the last successful pin put
// it, so the caller must place it again. The result has one entry per input CPU in the input's
// order, including those that could not be read.
std::vector<LogicalCpu> ReadLogicalCpus(const std::vector<int>& cpus) {
    std::vector<LogicalCpu> logical;
    const std::vector<SystemCpuPlace> system = ReadSystemTopology();
    for (int cpu : cpus) {
        LogicalCpu c;
        c.cpu = cpu;
        // CPUID answers for the CPU it runs on: only a thread that is there
        // reads that CPU's leaves.
        c.read = PinTo(cpu) && CurrentCpu() == cpu;
        // A CPU that was not reached keeps the defaults, an unknown place and no caches; reading
        // CPUID anyway would file another CPU's leaves under its number.
        if (c.read) {
            const CpuidLeaves leaves = ReadCpuid();
            c.place = DecodePlace(leaves);
            c.caches = DecodeCaches(leaves);
        }
        // Done for unread CPUs too, since the system's answer does not depend on where the thread
        // runs. A CPU the system does not list keeps -1 in each field.
        for (const SystemCpuPlace& s : system)
            if (s.cpu == cpu) c.system = {s.package, s.core, s.efficiencyClass};
        logical.push_back(c);
    }
    return logical;
}

// The order of steps matters here: the allowed CPUs are listed before the first pin, so this
// function's own pinning cannot narrow the list, and the measurement CPUs are pinned after
// ReadLogicalCpus, which moves the thread about.
MachineInfo GatherInfo(const std::vector<int>& cpus) {
    MachineInfo info;
    const CpuidLeaves leaves = ReadCpuid();
    info.cpu = DecodeCpuid(leaves);
    info.caches = DecodeCaches(leaves);
    info.features = DecodeFeatures(leaves);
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
    // Covers every allowed CPU, not just the ones to be measured in `cpus`. SummarizeTopology must
    // get this same vector, as its cacheInstanceOf rows are matched to it by position.
    info.logical = ReadLogicalCpus(info.allowedCpus);
    info.topology = SummarizeTopology(info.logical);
    // Walking backwards while inserting at the front keeps the caller's order in the list and pins
    // the first CPU last. For {2, 5}: pin 5, list {5}; pin 2, list {2, 5}; the thread ends on 2 if
    // the pins succeed.
    for (auto cpu = cpus.rbegin(); cpu != cpus.rend(); ++cpu) {  // the first one last
        Placement p;
        p.cpu = *cpu;
        p.pinned = PinTo(*cpu);
        // Asked after the pin, so these two show what the system really granted; they are recorded
        // even when the pin was refused.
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
    // Values start at column 24, or one space after a longer label: "vendor" has 6 columns and
    // gets 18 spaces. TextWidth is used because a Russian letter is two bytes and size() would pad
    // too little. An empty label makes a continuation row under the previous one.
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
    // The source is shown either way: beside the revision where there is one, and inside the "not
    // shown" message where there is none.
    add(Tr("microcode"), info.microcode.empty()
                             ? Format(Tr("not shown by the system (%s)"), info.microcodeSource.c_str())
                             : info.microcode + " (" + info.microcodeSource + ")");
    add(Tr("logical CPUs"), Format(Tr("%ld online, %zu allowed to this process"), info.onlineCpus,
                                   info.allowedCpus.size()));
    add(Tr("topology"), TopologyText(info));
    for (const std::string& d : info.topology.disagreements) add("", Tr("disagreement: ") + d);
    if (info.topology.coreTypes.empty()) {
        add(Tr("core types"), Tr("one kind"));
    } else {
        std::string kinds;
        for (const auto& [type, cpus] : info.topology.coreTypes)
            kinds += (kinds.empty() ? "" : "; ") + Format(Tr("%s: CPUs %s"), Tr(CoreTypeName(type)), CpuListText(cpus).c_str());
        add(Tr("core types"), kinds);
    }
    // Does two jobs across both loops below: it puts the label on the first row only, and if it is
    // still true afterwards, no cache was printed.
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
    bool firstLine = true;
    // 80 columns less the 24 of the label leave 56 for the names.
    for (const std::string& line : WrappedWords(info.features, 80 - 24)) {
        add(firstLine ? Tr("features") : "", line);
        firstLine = false;
    }
    if (firstLine) add(Tr("features"), Tr("none of those looked for"));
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
        // With no rate to print, the source text stands alone as the explanation.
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
    // One class above 0 turns the column on for all rows, so that CPUs of class 0 show theirs
    // beside it; -1, not given, does not count.
    const bool classes = std::any_of(info.logical.begin(), info.logical.end(),
                                     [](const LogicalCpu& c) { return c.system.efficiencyClass > 0; });
    // The same i picks the CPU and its row of cache instances, so info.logical must not be
    // reordered or filtered after GatherInfo.
    for (size_t i = 0; i < info.logical.size(); ++i)
        add("CPU " + std::to_string(info.logical[i].cpu),
            PlaceText(info.logical[i], classes, InstancesText(info.topology, i)));
    return out;
}

// Builds one JSON object with no line end. `run` is inserted as it comes, without JsonString, so
// it must already be a valid JSON value. Unknown values are written as null, which keeps the
// members present in each record.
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
    // Null means no hypervisor, so an empty string can still stand for a hypervisor whose
    // signature is empty.
    out += ",\"hypervisor_signature\":" +
           (c.hypervisor ? JsonString(c.hypervisorSignature) : std::string("null"));
    out += ",\"invariant_counter\":" + std::string(c.invariantCounter ? "true" : "false");
    out += ",\"rdtscp\":" + std::string(c.rdtscp ? "true" : "false");
    out += ",\"nominal_mhz\":" + (c.nominalMHz > 0 ? JsonNumber(c.nominalMHz) : "null");
    out += ",\"nominal_source\":" +
           (c.nominalMHz > 0 ? JsonString(c.nominalSource) : std::string("null"));
    // The rate may be null, but its source is written regardless, since it then tells why there is
    // no rate.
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
    // The pointer width of this build of the program, 32 or 64, not that of the processor.
    out += ",\"bits\":" + std::to_string(sizeof(void*) * 8);
    // What the processor is made of: its caches, features and the place of
    // each CPU in it.
    out += JsonTopology(info);
    out += ",\"measurement_cpus\":[";
    for (size_t i = 0; i < info.placements.size(); ++i) {
        const Placement& p = info.placements[i];
        out += i ? "," : "";
        out += "{\"cpu\":" + std::to_string(p.cpu);
        out += ",\"pinned\":" + std::string(p.pinned ? "true" : "false");
        out += ",\"cpus_allowed_list\":" + JsonString(p.cpusAllowed);
        out += ",\"running_on\":" + std::to_string(p.runningOn) + "}";
    }
    // True only if both raises succeeded; a partial raise is false here, and just the "text"
    // member below tells it from a full refusal.
    out += "],\"priority_raise\":{\"granted\":" +
           std::string(info.niceRaised && info.realtimeRaised ? "true" : "false");
    const PriorityState& reached = info.priorityReached;
    out += ",\"nice\":" + (reached.hasNice ? std::to_string(reached.nice) : std::string("null"));
    out += ",\"policy\":" + JsonString(reached.policy);
    // `true` asks for the text as the source has it, so records from runs in different languages
    // stay comparable. The two braces close "priority_raise" and the record itself.
    out += ",\"text\":" + JsonString(PriorityText(info, true)) + "}}";
    return out;
}

}  // namespace console
