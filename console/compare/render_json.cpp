// The comparison as JSON Lines (zentorik-json(5)): a comparison record, one
// comparison_row per figure compared, and a comparison_verdict.
#include "render.h"

#include <cstddef>

#include "output/json_text.h"
#include "contexts.h"

namespace console {

namespace {

// Needs at least one context, as front() of an empty vector is undefined; ReadRecordedRuns
// succeeds only with one. The count covers all the runs of the file, while version, brand and host
// are those of its first.
std::string SideJson(const RecordedRuns& runs) {
    const JsonValue& first = runs.contexts.front();
    return "{\"file\":" + JsonString(runs.name) + ",\"runs\":" + std::to_string(runs.contexts.size()) +
           ",\"version\":" + JsonString(ContextText(first, "version")) +
           ",\"brand\":" + JsonString(ContextText(first, "brand")) +
           ",\"host\":" + JsonString(ContextText(first, "host")) + "}";
}

// An unknown CPU, -1, becomes null, so no reader takes it for an index.
std::string CpuJson(int cpu) { return cpu >= 0 ? std::to_string(cpu) : "null"; }

}  // namespace

std::string ComparisonJson(const RecordedRuns& before, const RecordedRuns& after, const CompareArguments& args,
                           const Comparison& c) {
    // The record is built up across the statements below and closed with its newline after the
    // test's settings. No other newline is added by hand, as each record must stay on one line.
    std::string out = "{\"type\":\"comparison\",\"schema\":" + std::to_string(kRecordSchema) +
                      JsonRoundAndCpu(0, -1) + ",\"before\":" + SideJson(before) + ",\"after\":" + SideJson(after) +
                      ",\"differences\":[";
    for (size_t i = 0; i < c.differences.size(); ++i) {
        const Difference& d = c.differences[i];
        out += std::string(i ? "," : "") + "{\"what\":" + JsonString(d.what) + ",\"before\":" + JsonString(d.before) +
               ",\"after\":" + JsonString(d.after) + "}";
    }
    out += "],\"test\":\"Mann-Whitney U, two-sided\",\"alpha\":" + JsonNumber(args.alpha) +
           ",\"threshold_percent\":" + JsonNumber(args.threshold) +
           ",\"tested_rounds\":" + std::to_string(kTestedRounds) + "}\n";
    // Median and MAD are passed in because ComparedFigure holds them, while the counts are taken
    // from the figure itself.
    auto side = [](double median, double mad, const Figure& f) {
        return "{\"count\":" + std::to_string(f.readings.size()) + ",\"missing\":" + std::to_string(f.missing) +
               ",\"median\":" + JsonNumber(median) + ",\"mad\":" + JsonNumber(mad) + "}";
    };
    for (const ComparedFigure& f : c.figures) {
        const Figure& b = *f.before;
        out += "{\"type\":\"comparison_row\"" + JsonRoundAndCpu(0, c.labelCpus ? b.cpu : -1) +
               ",\"cpu_before\":" + CpuJson(b.cpu) + ",\"cpu_after\":" + CpuJson(f.after->cpu) +
               ",\"source\":\"" + SourceName(b.source) + "\",\"name\":" + JsonString(b.name) +
               ",\"line\":" + (b.line ? std::to_string(b.line) : "null") +
               ",\"quantity\":" + (b.quantity.empty() ? "null" : JsonString(b.quantity)) +
               ",\"label\":" + JsonString(b.label) + ",\"unit\":" + JsonString(b.unit) +
               ",\"before\":" + side(f.medianBefore, f.madBefore, b) +
               ",\"after\":" + side(f.medianAfter, f.madAfter, *f.after) +
               ",\"change_percent\":" + JsonNumber(f.changePercent) + ",\"tested\":" + (f.tested ? "true" : "false") +
               ",\"u\":" + (f.tested ? JsonNumber(f.u) : "null") + ",\"p\":" + (f.tested ? JsonNumber(f.p) : "null") +
               ",\"method\":" + (f.tested ? (f.exact ? "\"exact\"" : "\"normal\"") : "null") +
               ",\"changed\":" + (f.changed ? "true" : "false") + "}\n";
    }
    // Lists the figures found on one side alone. With none, the result is an empty array, so both
    // keys are present in the verdict.
    auto unmatched = [](const std::vector<const Figure*>& figures) {
        std::string list = "[";
        for (size_t i = 0; i < figures.size(); ++i)
            list += std::string(i ? "," : "") + "{\"cpu\":" + CpuJson(figures[i]->cpu) + ",\"source\":\"" +
                    SourceName(figures[i]->source) + "\",\"label\":" + JsonString(figures[i]->label) +
                    ",\"unit\":" + JsonString(figures[i]->unit) + "}";
        return list + "]";
    };
    // Only tested changes decide the verdict and the status. With 12 tested and 1 changed it is
    // "changed" and 1; with 12 and 0, "unchanged" and 0. With none tested and 3 guessed it is
    // "untested" and 0, and the guesses show only in their own count.
    return out + "{\"type\":\"comparison_verdict\"" + JsonRoundAndCpu(0, -1) +
           ",\"verdict\":" + (c.changed ? "\"changed\"" : c.tested ? "\"unchanged\"" : "\"untested\"") +
           ",\"tested\":" + std::to_string(c.tested) + ",\"changed\":" + std::to_string(c.changed) +
           ",\"guessed\":" + std::to_string(c.guessed) + ",\"only_before\":" + unmatched(c.onlyBefore) +
           ",\"only_after\":" + unmatched(c.onlyAfter) + ",\"status\":" + (c.changed ? "1" : "0") + "}\n";
}

}  // namespace console
