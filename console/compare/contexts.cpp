/*
 * Holds the recorded contexts of two sides against each other and sorts each fact into the
 * agreements or the differences. CompareContexts walks kFacts, where each getter turns one context
 * into text; FactOf joins a side's distinct texts, and the two joined texts are compared as
 * strings. What a getter prints therefore decides what counts as equal, down to the decimals
 * shown. The CPUs are taken from the figures instead of the contexts, and come last.
 */
#include "contexts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "output/json_text.h"
#include "i18n/language.h"

namespace console {

// Numbers and strings both come out as text, so Program can test bits for being empty whichever
// way it was recorded.
std::string ContextText(const JsonValue& context, const char* key) {
    const JsonValue* value = context.Member(key);
    if (!value) return "";
    if (value->IsString()) return value->string;
    if (value->IsNumber()) return JsonNumber(value->number);
    return "";
}

namespace {

// One fact of a side's runs as the difference line shows it: the distinct
// values of its runs, in order, "/" between them.
template <typename Get>
std::string FactOf(const RecordedRuns& runs, Get get) {
    // Runs that give A, A and B are shown as "A / B"; a side whose runs all agree shows the one
    // value.
    std::vector<std::string> seen;
    for (const JsonValue& context : runs.contexts) {
        const std::string value = get(context);
        if (std::find(seen.begin(), seen.end(), value) == seen.end()) seen.push_back(value);
    }
    std::string out;
    for (size_t i = 0; i < seen.size(); ++i) out += (i ? " / " : "") + seen[i];
    return out;
}

std::string Processor(const JsonValue& context) {
    char signature[24];
    // Padded to six hexadecimal digits: 591594 becomes 0906EA. The max keeps a negative result
    // from turning into a huge unsigned number.
    std::snprintf(signature, sizeof signature, "%06llX",
                  static_cast<unsigned long long>(std::max(0LL, WholeNumber(context.Member("signature"), 4294967295.0))));
    return ContextText(context, "brand") + " (" + ContextText(context, "vendor") + ", " + signature + ")";
}

std::string CounterRate(const JsonValue& context) {
    // Rates are compared as printed, to three decimals: 2400.0001 and 2400.0004 both read
    // "2400.000 MHz" and agree. A missing rate arrives as NaN and fails isfinite.
    const double mhz = NumberOrNaN(context.Member("kernel_calibration_mhz"));
    return std::isfinite(mhz) ? Format("%.3f MHz", mhz) : Tr("not known");
}

std::string Raise(const JsonValue& context) {
    const JsonValue* raise = context.Member("priority_raise");
    const JsonValue* granted = raise ? raise->Member("granted") : nullptr;
    // "refused" needs a recorded false; a missing member or one that is not a boolean is "not
    // recorded".
    if (!granted || granted->kind != JsonValue::Kind::Boolean) return Tr("not recorded");
    return granted->boolean ? Tr("granted") : Tr("refused");
}

std::string Program(const JsonValue& context) {
    const std::string bits = ContextText(context, "bits");
    return ContextText(context, "version") + (bits.empty() ? "" : ", " + Format(Tr("%s-bit"), bits.c_str()));
}

std::string System(const JsonValue& context) {
    return ContextText(context, "os") + " " + ContextText(context, "kernel_release");
}

std::string Host(const JsonValue& context) {
    const std::string host = ContextText(context, "host");
    // Two sides that both lack a host give the same text here, and so count as agreeing.
    return host.empty() ? Tr("not recorded") : host;
}

// The facts two contexts are held against: what can make two runs' figures
// differ without the processor's work changing.
struct Fact {
    const char* what;
    std::string (*get)(const JsonValue&);
};
// The order of this table is the order in which agreements and differences are listed. N_ only
// marks the names for translation; they are passed on untranslated.
const Fact kFacts[] = {{N_("processor"), Processor},       {N_("counter rate"), CounterRate},
                       {N_("priority raise"), Raise},      {N_("program"), Program},
                       {N_("system"), System},             {N_("host"), Host}};

std::vector<int> CpusOf(const RecordedRuns& runs) {
    // The set sorts and drops duplicates, so two sides can be compared whatever order their
    // figures came in: 3, 1, 3 becomes 1, 3.
    std::set<int> cpus;
    for (const Figure& figure : runs.figures) cpus.insert(figure.cpu);
    return std::vector<int>(cpus.begin(), cpus.end());
}

std::string CpuList(const std::vector<int>& cpus) {
    std::string out;
    for (size_t i = 0; i < cpus.size(); ++i) out += (i ? "," : "") + std::to_string(cpus[i]);
    return out;
}

}  // namespace

void CompareContexts(const RecordedRuns& before, const RecordedRuns& after, bool byCpu,
                     std::vector<std::string>& agreements, std::vector<Difference>& differences) {
    for (const Fact& fact : kFacts) {
        const std::string b = FactOf(before, fact.get), a = FactOf(after, fact.get);
        if (b == a) agreements.push_back(fact.what);
        else differences.push_back({fact.what, b, a});
    }
    // Figures pooled over their CPUs are paired whatever their numbers; the
    // CPUs each side had are then a difference of the contexts.
    const std::vector<int> cpusBefore = CpusOf(before), cpusAfter = CpusOf(after);
    // Equal CPU lists go unmentioned: unlike the facts above, they are not added to the
    // agreements.
    if (!byCpu && cpusBefore != cpusAfter)
        differences.push_back({N_("CPU"), CpuList(cpusBefore), CpuList(cpusAfter)});
}

}  // namespace console
