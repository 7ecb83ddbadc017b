// Writes one fixed run, blocks and careful figures, in the format named on
// its command line (json, csv or prometheus), so that a test can read the
// same values back through each format's own parser. The values are the
// ones a real machine rarely gives: clamped readings, an infinite rate, a
// figure beside no value line or beside a clamped one, a reading that is
// not a number, a careful
// figure withheld because most of its runs were disturbed, a CPU whose core
// clock nothing read clean.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "../../platform/console.h"
#include "output/csv.h"
#include "output/json.h"
#include "output/prometheus.h"
#include "output/text.h"

namespace {

const double kInf = std::numeric_limits<double>::infinity();

// A command of texts that a CSV cell must quote (a comma, quotes, a CR/LF)
// and a Prometheus label must escape: a fleet that feeds a label, a brand
// or an error text of its own through a format meets them.
const ValueLine kOddLine{"a \"quoted\" OR, then\r\na new line", "ns", "%1.4f", Clamp::Time, Reference::None};
const Command kOddCommand{"odd, \"quoted\"", kNoMenuItem, nullptr, nullptr, nullptr, nullptr,
                          {&kOddLine, nullptr, nullptr}, 1, 1, 0};

std::vector<console::Block> Blocks() {
    std::vector<console::Block> blocks;
    auto add = [&](const char* name, std::vector<double> values, int cpu, size_t round,
                   double spread = std::nan("")) {
        console::Block b;
        b.command = CommandNamed(name);
        b.lines = {"title", ""};
        b.values = values;
        b.cpu = cpu;
        b.round = round;
        b.spread = spread;
        blocks.push_back(b);
    };
    add("or-asm", {0.0, 0.2215, 1.25e-3}, 0, 1);  // the first one clamped
    add("or-compiled", {0.5, 0.25, 0.125}, 0, 1);
    add("frequency", {2596}, 0, 1);
    add("takt", {0.38519}, 0, 1);
    add("mips", {kInf}, 0, 1);  // a clamped rate
    add("flops", {std::nan("")}, 0, 1);
    add("core-clock", {4279.920783528809}, 0, 1, 10.39707196101881);
    add("takt", {0.385}, 3, 1);  // another CPU
    console::Block odd;
    odd.command = &kOddCommand;
    odd.lines = {"title, \"quoted\"", ""};
    odd.values = {0.5};
    odd.cpu = 0;
    odd.round = 1;
    blocks.push_back(odd);
    return blocks;
}

std::vector<console::PreciseRow> Rows() {
    std::vector<console::PreciseRow> rows;
    PreciseFigure latency{{"OR AL, BL", FigureKind::Latency},
                          &kOrByteLine, Reference::OneCoreClock, 0.2211, "ns", 0.9996, 0.07,
                          21, 21};
    PreciseFigure clock{{"", FigureKind::CoreClock}, nullptr, Reference::CoreMHz, 4307.008, "MHz", 1, 0.27, 31, 30};
    PreciseFigure perClock{{"ADD/SUB", FigureKind::PerClock}, nullptr, Reference::OnePerClock, 1.0047,
                           "per clock", 0.9953, 0.036, 21, 11};
    const double none = std::nan("");
    PreciseFigure withheld{{"OR [v], 0xAAAA", FigureKind::Throughput, 16, ChainsThrough::Dwords},
                           &kOrMemLine, Reference::OrMemThroughputClocks,
                           none, "ns", none, none, 21, 10};
    rows.push_back({CommandNamed("or-asm"), 0.0, latency, 0, 1, 21});
    rows.push_back({CommandNamed("or-asm"), 1.25e-3, withheld, 0, 1, 21});
    rows.push_back({CommandNamed("frequency"), std::nan(""), clock, 0, 1, 21});
    rows.push_back({CommandNamed("mips"), std::nan(""), perClock, 3, 1, 21});
    // Beside a value line whose designed reading is the clamped rate.
    PreciseFigure chain{{"ADD/SUB", FigureKind::Rate},
                        &kMipsLine, Reference::OnePerClock, 4300.5, "MIPS", 1.0, 0.2, 21, 21};
    rows.push_back({CommandNamed("mips"), kInf, chain, 0, 1, 21});
    // A form whose text says another kind and chains, with what a label
    // escapes and a cell quotes: the figure is the latency its fields say.
    PreciseFigure odd{{"OR \"AL\", BL throughput, 3 chains,\r\nlatency\\", FigureKind::Latency},
                      &kOddLine, Reference::OneCoreClock, 0.25, "ns", 1.0, 0.5, 21, 21};
    rows.push_back({&kOddCommand, 0.5, odd, 0, 1, 21});
    rows.back().designedOff = true;  // as the run marks a reading off
    return rows;
}

// The run's answer for its clocks on each of three CPUs: core-clock's
// reading, the median of three careful scopes, and none read clean.
const double kAnswerCounterMHz = 2596.0961;
std::vector<console::CoreClockAnswer> ClockAnswers() {
    console::CoreClockAnswer block, scopes, none;
    block.cpu = 0, block.source = console::CoreClockAnswer::Source::CoreClock;
    block.mhz = 4279.920783528809, block.spread = 10.39707196101881, block.readings = 1;
    scopes.cpu = 3, scopes.source = console::CoreClockAnswer::Source::Scopes;
    scopes.mhz = 4301.5, scopes.lowest = 4290.25, scopes.highest = 4310.0, scopes.readings = 3;
    none.cpu = 5;
    return {block, scopes, none};
}

}  // namespace

int main(int argc, char** argv) {
    const std::string format = argc > 1 ? argv[1] : "";
    std::string out;
    if (format == "json") {
        for (const console::Block& b : Blocks()) out += console::BlockJson(b) + "\n";
        for (const console::PreciseRow& r : Rows()) out += console::PreciseJson(r) + "\n";
        out += console::ClockAnswerJson(kAnswerCounterMHz, ClockAnswers()) + "\n";
    } else if (format == "csv") {
        // The context as a run gives it, with a brand a cell must quote.
        console::RunFacts facts;
        facts.brand = "AMD \"EPYC\", 7B13";
        facts.version = "1.0.0";
        facts.host = "node-7";
        facts.startedAt = 1798076594.25;
        out = console::CsvHeader();
        for (const console::Block& b : Blocks()) out += console::BlockCsv(b, facts);
        for (const console::PreciseRow& r : Rows()) out += console::PreciseCsv(r, facts);
        out += console::ClockAnswerCsv(kAnswerCounterMHz, ClockAnswers(), facts);
    } else if (format == "prometheus") {
        console::Exposition exposition;
        for (const console::Block& b : Blocks()) exposition.Add(b);
        for (const console::PreciseRow& r : Rows()) exposition.Add(r);
        exposition.AddClockAnswer(kAnswerCounterMHz, ClockAnswers());
        console::RunFacts facts;
        facts.vendor = "AuthenticAMD";
        facts.brand = "AMD \"EPYC\" \\ 7B13";  // quotes and backslashes escaped in a label
        facts.version = "1.0.0";
        facts.host = "bench \"7\"";  // a host name is a label like any other
        facts.run = "1798076621-4242";
        facts.counterMHz = 2596.12;
        facts.endedAt = 1798076625.75;
        facts.seconds = 4.5;
        facts.precise = 21;
        out = exposition.Text(facts);
    } else {
        std::fprintf(stderr, "usage: render_formats json|csv|prometheus\n");
        return 2;
    }
    // As the console writes: the bytes themselves, on Windows too.
    return console::WriteOut(out) ? 0 : 1;
}
