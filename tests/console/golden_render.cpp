// Writes a recorded run again through the console's reporters, as a run
// writes it, so that its bytes can be held to the ones recorded earlier: the
// blocks, careful rows and summary of a real two-CPU run in each format and
// language, and a machine's identity as --info and the context line give it.
//
//   golden_render RUN.jsonl SCENE
//
// SCENE: text-ru, text-en, raw (the designed bytes), one-cpu (the first CPU's
// blocks without CPU labels), json, csv, prometheus, info-ru, info-en,
// info-json, context-ru, context-en.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../platform/console.h"
#include "i18n/cp1251.h"
#include "machine/info.h"
#include "output/info_json.h"
#include "output/info_text.h"
#include "compare/json_read.h"
#include "i18n/language.h"
#include "output/reporter.h"

namespace {

// The strings a careful figure points at, kept for the whole program.
std::deque<std::string> kept;
const char* Keep(const std::string& text) { return kept.emplace_back(text).c_str(); }

double Number(const console::JsonValue& record, const char* key) {
    const console::JsonValue* v = record.Member(key);
    return v && v->IsNumber() ? v->number : std::nan("");
}

struct Recorded {
    std::vector<console::Block> blocks;
    std::vector<console::PreciseRow> rows;
};

bool Read(const char* path, Recorded& run) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        console::JsonValue record;
        std::string error;
        if (!console::ParseJson(line, record, error)) {
            std::fprintf(stderr, "golden_render: %s: %s\n", path, error.c_str());
            return false;
        }
        const std::string type = record.Member("type")->string;
        const console::JsonValue* name = record.Member("name");
        const Command* command = name && name->IsString() ? CommandNamed(name->string.c_str()) : nullptr;
        if (type == "block") {
            console::Block b;
            b.command = command;
            for (const console::JsonValue& l : record.Member("lines")->array) b.lines.push_back(l.string);
            for (const console::JsonValue& v : record.Member("values")->array)
                b.values.push_back(v.IsNumber() ? v.number : std::nan(""));
            b.cpu = static_cast<int>(Number(record, "cpu"));
            b.round = static_cast<size_t>(Number(record, "round"));
            for (const console::JsonValue& r : record.Member("readings")->array)
                if (r.Member("spread")) b.spread = Number(r, "spread");
            run.blocks.push_back(b);
        } else if (type == "precise") {
            const int line = static_cast<int>(Number(record, "line"));
            const unsigned k = static_cast<unsigned>(Number(record, "k"));
            const bool clean = record.Member("clean")->boolean;
            // The figure's identity is the one this build's command gives
            // the recorded quantity: a run records its sentence beside it.
            const std::string quantity = record.Member("quantity")->string;
            const std::vector<PreciseFigure> named = FiguresOf(*command);
            const FigureIdentity* what = nullptr;
            for (const PreciseFigure& g : named)
                if (g.Quantity() == quantity) what = &g.what;
            if (!what) {
                std::fprintf(stderr, "golden_render: %s: no figure of %s is named %s\n", path, command->name,
                             quantity.c_str());
                return false;
            }
            PreciseFigure f{*what,
                            line > 0 ? command->lines[line - 1] : nullptr,
                            Reference::None,
                            Number(record, "precise"),
                            Keep(record.Member("unit")->string),
                            Number(record, "core_clocks"),
                            Number(record, "spread_percent"),
                            k,
                            clean ? k : 0};
            run.rows.push_back({command, Number(record, "designed"), f, static_cast<int>(Number(record, "cpu")),
                                static_cast<size_t>(Number(record, "round")), k});
        }
    }
    // Each block's rows judged as the run judges them: by that block's
    // figures alone, the rows of one block standing together.
    for (size_t first = 0, end; first < run.rows.size(); first = end) {
        const console::PreciseRow& head = run.rows[first];
        for (end = first + 1; end < run.rows.size() && run.rows[end].command == head.command &&
                              run.rows[end].cpu == head.cpu && run.rows[end].round == head.round;
             ++end) {
        }
        std::vector<console::PreciseRow> block(run.rows.begin() + first, run.rows.begin() + end);
        console::MarkDesignedOff(block);
        std::copy(block.begin(), block.end(), run.rows.begin() + first);
    }
    return !run.blocks.empty();
}

// The designed bytes of a line, as the sink keeps them under --raw.
std::string Cp1251(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        const unsigned code = (c & 0x1F) << 6 | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
        for (int byte = 0x80; byte < 0x100; ++byte) {
            const char one[2] = {static_cast<char>(byte), 0};
            const std::string back = console::ToUtf8(one);
            if (back.size() == 2 &&
                static_cast<unsigned>((back[0] & 0x1F) << 6 | (back[1] & 0x3F)) == code) {
                out += static_cast<char>(byte);
                break;
            }
        }
    }
    return out;
}

// What the run knew at its end, beside the records.
console::RunFacts Facts() {
    console::RunFacts facts;
    facts.vendor = "AuthenticAMD";
    facts.brand = "AMD EPYC 9B45";
    facts.version = "1.0.0";
    facts.host = "bench-7";
    facts.run = "1798192338-4242";
    facts.counterMHz = 2596.0;
    facts.priorityGranted = true;
    facts.endedAt = 1798076625.75;
    facts.seconds = 31.5;
    facts.complete = false;
    facts.precise = 3;
    facts.startedAt = 1798076594.25;
    return facts;
}

// The run handed to a reporter as the run hands it: each block as it is
// taken, then the careful rows and the summary. With one CPU only, the first
// CPU's records; under --raw, the lines in their designed bytes.
std::string Report(console::Reporter& reporter, const Recorded& run, bool oneCpu = false, bool raw = false) {
    std::string out;
    console::Summary summary;
    for (console::Block b : run.blocks) {
        if (oneCpu && b.cpu != run.blocks.front().cpu) continue;
        if (raw)
            for (std::string& l : b.lines) l = Cp1251(l);
        out += reporter.BlockTaken(b);
        summary.Add(b);
    }
    std::vector<console::PreciseRow> rows;
    for (const console::PreciseRow& r : run.rows)
        if (!oneCpu || r.cpu == run.blocks.front().cpu) rows.push_back(r);
    console::RunEnd end{rows, &summary, Facts()};
    // The run's answer for its clocks, as the run reads it: each CPU's
    // core-clock blocks, else the clocks its careful scopes read clean; the
    // counter's rate the last scope's figures were converted by.
    console::CoreClocks clocks;
    std::vector<int> cpus;
    for (const console::Block& b : run.blocks) {
        if (oneCpu && b.cpu != run.blocks.front().cpu) continue;
        clocks.NoteBlock(b);
        if (std::find(cpus.begin(), cpus.end(), b.cpu) == cpus.end()) cpus.push_back(b.cpu);
    }
    for (const console::PreciseRow& r : rows) {
        const PreciseFigure& f = r.figure;
        if (f.what.kind == FigureKind::CoreClock)
            clocks.NoteScope(r.cpu, {f.value, f.value * f.spreadPercent / 100, f.spreadPercent, f.runs, f.cleanRuns});
        if (f.what.kind == FigureKind::CounterRate) end.counterMHz = f.value;
    }
    for (int cpu : cpus) end.coreClocks.push_back(clocks.On(cpu));
    return out + reporter.End(end);
}

console::CpuCache Cache(unsigned level, console::CpuCache::Type type, uint64_t kib, unsigned ways,
                        unsigned sharedBy) {
    console::CpuCache c;
    c.level = level;
    c.type = type;
    c.size = kib * 1024;
    c.ways = ways;
    c.lineSize = 64;
    c.sets = static_cast<unsigned>(c.size / 64 / ways);
    c.sharedBy = sharedBy;
    c.source = "leaf 0x8000001d";
    return c;
}

// A two-core processor with two threads a core, one of its cores of each
// kind, and the system's places beside CPUID's: one CPU read differently.
console::MachineInfo Machine() {
    using Type = console::CpuCache::Type;
    console::MachineInfo info;
    console::CpuIdentity& c = info.cpu;
    c.vendor = "AuthenticAMD";
    c.brand = "AMD EPYC 9B45 128-Core Processor";
    c.signature = 0x00B00F21;
    c.familyField = 0xF, c.extendedFamily = 0xB, c.modelField = 2, c.extendedModel = 0;
    c.family = 0x1A, c.model = 2, c.stepping = 1;
    c.hypervisor = true;
    c.hypervisorSignature = "KVMKVMKVM";
    c.invariantCounter = true;
    c.rdtscp = true;
    c.nominalMHz = 2596.0;
    c.nominalSource = "hypervisor leaf 0x40000010";
    info.onlineCpus = 4;
    info.allowedCpus = {0, 1, 2, 3};
    info.os = "Linux", info.kernelRelease = "6.1.0-28-cloud-amd64";
    info.kernelVersion = "#1 SMP PREEMPT_DYNAMIC Debian 6.1.119-1", info.architecture = "x86_64";
    info.host = "bench-7";
    info.startedAt = 1798192338.25;  // 2026-12-25 09:52:18.25 UTC
    info.kernelCalibrationMHz = 2596.096;
    info.kernelCalibrationSource = "kernel log";
    info.placements = {{1, true, "1", 1}, {2, true, "2", 2}};
    const std::vector<console::CpuCache> caches = {
        Cache(1, Type::Data, 48, 12, 2), Cache(1, Type::Instruction, 32, 8, 2), Cache(2, Type::Unified, 1024, 16, 2),
        Cache(3, Type::Unified, 32768, 16, 4)};
    info.caches = caches;
    info.features = {"sse4_2", "avx2", "fma", "avx512f", "invariant_tsc", "rdtscp", "hypervisor"};
    for (int cpu = 0; cpu < 4; ++cpu) {
        console::LogicalCpu l;
        l.cpu = cpu;
        l.read = cpu != 3;
        l.place.known = l.read;
        l.place.apicId = static_cast<uint32_t>(cpu);
        l.place.smtShift = 1, l.place.packageShift = 7;
        l.place.core = static_cast<unsigned>(cpu / 2), l.place.thread = static_cast<unsigned>(cpu % 2);
        l.place.source = "leaf 0xb";
        l.place.coreType = cpu < 2 ? console::CoreType::Performance : console::CoreType::Efficiency;
        l.place.coreTypeSource = "leaf 0x80000026";
        if (l.read) l.caches = caches;
        l.system.package = 0;
        l.system.core = cpu == 2 ? 0 : cpu / 2;
        info.logical.push_back(l);
    }
    info.topology = console::SummarizeTopology(info.logical);
    info.microcode = "0xb002110";
    info.microcodeSource = "/proc/cpuinfo";
    info.niceRaised = true;
    info.realtimeRaised = false;
    info.priorityReached.hasNice = true;
    info.priorityReached.nice = -20;
    info.priorityReached.level = 20;
    info.priorityReached.top = true;
    info.priorityReached.policy = "SCHED_OTHER";
    return info;
}

// As little as a system can tell: nothing read, nothing raised.
console::MachineInfo Unknown() {
    console::MachineInfo info;
    info.cpu.vendor = "GenuineIntel";
    info.kernelCalibrationSource = "not readable";
    return info;
}

}  // namespace

int main(int argc, char** argv) {
    Recorded run;
    if (argc != 3 || !Read(argv[1], run)) {
        std::fprintf(stderr, "usage: golden_render RUN.jsonl SCENE\n");
        return 2;
    }
    const std::string scene = argv[2];
    const bool english = scene.size() > 3 && scene.compare(scene.size() - 3, 3, "-en") == 0;
    console::SetLanguage(english ? console::LanguageCalled("en") : console::LanguageCalled("ru"));
    std::string out;
    if (scene == "text-ru" || scene == "text-en") out = Report(*console::TextReporter(true), run);
    else if (scene == "one-cpu") out = Report(*console::TextReporter(false), run, true);
    else if (scene == "raw") out = Report(*console::TextReporter(true, true), run, false, true);
    else if (scene == "json") out = Report(*console::JsonReporter(), run);
    else if (scene == "csv") out = Report(*console::CsvReporter(Facts()), run);
    else if (scene == "prometheus") out = Report(*console::PrometheusReporter(), run);
    else if (scene == "info-ru" || scene == "info-en") out = console::InfoText(Machine()) + console::InfoText(Unknown());
    else if (scene == "info-json")
        out = console::InfoJson(Machine(), "{\"commands\":[\"takt\",null]}") + "\n" + console::InfoJson(Unknown()) + "\n";
    else if (scene == "context-ru" || scene == "context-en")
        out = console::ContextLine(Machine(), 2) + console::PriorityWarning(Machine()) +
              console::ContextLine(Unknown(), 0) + console::PriorityWarning(Unknown());
    else {
        std::fprintf(stderr, "golden_render: no scene %s\n", scene.c_str());
        return 2;
    }
    console::WriteOutAsBytes(scene == "raw");
    return console::WriteOut(out) ? 0 : 1;
}
