#include "output/info_json.h"

#include "program_version.h"

#include "output/json_text.h"
#include "output/info_text.h"


namespace console {

namespace {

std::string Joined(const std::vector<int>& cpus) {
    std::string out;
    for (size_t i = 0; i < cpus.size(); ++i) out += (i ? "," : "") + std::to_string(cpus[i]);
    return out;
}

std::string JsonCache(const CpuCache& c) {
    return "{\"size\":" + std::to_string(c.size) + ",\"ways\":" + (c.ways ? std::to_string(c.ways) : "null") +
           ",\"fully_associative\":" + (c.fullyAssociative ? "true" : "false") +
           ",\"line_size\":" + (c.lineSize ? std::to_string(c.lineSize) : "null") +
           ",\"sets\":" + (c.sets ? std::to_string(c.sets) : "null") +
           ",\"shared_by\":" + (c.sharedBy ? std::to_string(c.sharedBy) : "null") +
           ",\"source\":" + JsonString(c.source);
}

std::string JsonIntOrNull(long value) { return value >= 0 ? std::to_string(value) : "null"; }

std::string JsonCaches(const std::vector<CacheSummary>& caches) {
    std::string out = "[";
    for (size_t i = 0; i < caches.size(); ++i) {
        const CacheSummary& s = caches[i];
        out += i ? "," : "";
        out += "{\"level\":" + std::to_string(s.level) +
               ",\"type\":" + JsonString(CacheTypeName(s.type)) + ",\"instances\":" + std::to_string(s.instances) +
               ",\"total_size\":" + std::to_string(s.totalSize) + ",\"kinds\":[";
        for (size_t k = 0; k < s.kinds.size(); ++k)
            out += (k ? "," : "") + JsonCache(s.kinds[k]) + ",\"instances\":" + std::to_string(s.kindInstances[k]) + "}";
        out += "]}";
    }
    return out + "]";
}

std::string JsonCounts(const TopologyCounts& c) {
    return "{\"packages\":" + std::to_string(c.packages) + ",\"cores\":" + std::to_string(c.cores) +
           ",\"threads_per_core\":" + std::to_string(c.threadsPerCore) + "}";
}

std::string JsonStrings(const std::vector<std::string>& names) {
    std::string out = "[";
    for (size_t i = 0; i < names.size(); ++i) out += (i ? "," : "") + JsonString(names[i]);
    return out + "]";
}

// A CPU's instance of each cache level, by lscpu's names.
std::string JsonInstances(const std::vector<CacheSummary>& caches, const std::vector<std::vector<long>>& of, size_t i) {
    std::string out = "{";
    bool first = true;
    for (size_t k = 0; i < of.size() && k < caches.size(); ++k) {
        if (of[i][k] < 0) continue;
        out += (first ? "" : ",") + JsonString(CacheName(caches[k].kinds.front())) + ":" + std::to_string(of[i][k]);
        first = false;
    }
    return out + "}";
}

std::string JsonTopology(const MachineInfo& info) {
    const MachineTopology& t = info.topology;
    std::string out = ",\"caches\":" + JsonCaches(t.caches);
    // The system's caches, null where it lists none.
    out += ",\"system_caches\":" + (t.systemCaches.empty() ? std::string("null") : JsonCaches(t.systemCaches));
    out += ",\"features\":[";
    for (size_t i = 0; i < info.features.size(); ++i) out += (i ? "," : "") + JsonString(info.features[i]);
    out += "],\"microcode\":" + (info.microcode.empty() ? std::string("null") : JsonString(info.microcode));
    out += ",\"microcode_source\":" + JsonString(info.microcodeSource);
    out += ",\"topology\":{\"logical\":" + std::to_string(t.logical) + ",\"packages\":" + std::to_string(t.packages) +
           ",\"cores\":" + std::to_string(t.cores) + ",\"threads_per_core\":" + std::to_string(t.threadsPerCore) +
           ",\"source\":" + (t.source.empty() ? std::string("null") : JsonString(t.source)) +
           ",\"system\":" + (t.systemKnown ? JsonCounts(t.system) : std::string("null")) +
           ",\"system_agrees\":" +
           (t.systemKnown ? (t.disagreements.empty() && t.system == t.Cpuid() ? "true" : "false") : "null") +
           ",\"disagreements\":[";
    for (size_t i = 0; i < t.disagreements.size(); ++i) out += (i ? "," : "") + JsonString(t.disagreements[i]);
    out += "]},\"core_types_source\":" +
           (t.coreTypes.empty() ? std::string("null") : JsonString(t.coreTypesFromSystem ? "system" : "cpuid"));
    out += ",\"core_types\":[";
    for (size_t i = 0; i < t.coreTypes.size(); ++i) {
        out += (i ? "," : "") + std::string("{\"type\":") + JsonString(CoreTypeName(t.coreTypes[i].first)) + ",\"cpus\":[" +
               Joined(t.coreTypes[i].second) + "]}";
    }
    out += "],\"logical_processors\":[";
    for (size_t i = 0; i < info.logical.size(); ++i) {
        const LogicalCpu& c = info.logical[i];
        const CpuPlace& p = c.place;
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
        out += ",\"system_core_type\":" +
               (c.system.coreType != CoreType::Unknown ? JsonString(CoreTypeName(c.system.coreType)) : "null");
        out += ",\"cache_instances\":" + JsonInstances(t.caches, t.cacheInstanceOf, i);
        out += ",\"system_cache_instances\":" + JsonInstances(t.systemCaches, t.systemCacheInstanceOf, i) + "}";
    }
    return out + "]";
}

}  // namespace

std::string InfoJson(const MachineInfo& info, const std::string& run) {
    const CpuIdentity& c = info.cpu;
    std::string out = "{\"type\":\"context\",\"schema\":" + std::to_string(kRecordSchema) +
                      JsonRoundAndCpu(0, -1) + ",\"version\":" + JsonString(ZENTORIK_VERSION) +
                      ",\"run\":" + run;
    out += ",\"vendor\":" + JsonString(c.vendor);
    out += ",\"brand\":" + JsonString(c.brand);
    // What the system calls the processor and lists of it, beside CPUID's.
    out += ",\"system_model_name\":" +
           (info.system.modelName.empty() ? std::string("null") : JsonString(info.system.modelName));
    out += ",\"system_flags\":" + (info.system.flagsKnown ? JsonStrings(info.system.flags) : std::string("null"));
    out += ",\"system_source\":" + (info.system.source.empty() ? std::string("null") : JsonString(info.system.source));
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
    // And when: two runs of one build on one machine differ in it.
    out += ",\"started_at\":" + (info.startedAt > 0 ? JsonNumber(info.startedAt) : "null");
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
    out += "],\"priority_raise\":{\"granted\":" +
           std::string(info.niceRaised && info.realtimeRaised ? "true" : "false");
    const PriorityState& reached = info.priorityReached;
    out += ",\"nice\":" + (reached.hasNice ? std::to_string(reached.nice) : std::string("null"));
    out += ",\"policy\":" + JsonString(reached.policy);
    out += ",\"text\":" + JsonString(PriorityText(info, true)) + "}}";
    return out;
}

}  // namespace console
