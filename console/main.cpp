// zentorik: the measurement core behind a console. Runs the commands named on
// the command line through the command set, exactly as the window's menu
// would, and prints the results list to standard output (or --output's file).
#include <algorithm>
#include <cerrno>
#include <csignal>  // SIGTERM
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../core/zentorik.h"
#include "../platform/console.h"
#include "compare/command.h"
#include "i18n/language.h"
#include "options/arguments.h"
#include "options/cpus.h"
#include "output/info_json.h"
#include "output/info_text.h"
#include "output/layout.h"
#include "output/json.h"
#include "output/prometheus.h"
#include "program_version.h"
#include "time/command.h"
#include "records/sink.h"
#include "run/runner.h"

namespace {

using console::Tr;

void Say(const std::string& text) { console::WriteErr(text); }

// All the program does but put --output's file in place.
int Run(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    // The language first, so that even a wrong command line is told in it.
    const console::Language* language = &console::LanguageFromEnvironment();
    console::LanguageAsked(words, language);
    console::SetLanguage(*language);
    if (console::CompareStart(words) < words.size()) return console::RunCompare(words);
    if (console::TimeStart(words) < words.size()) return console::RunTime(words);
    console::Arguments args = console::ParseArguments(words);
    if (args.action == console::Action::Error) {
        Say(args.error + "\n" + console::UsageHint() + "\n");
        return 2;
    }
    if (!args.output.empty()) {
        if (!console::OpenResults(args.output)) return 1;
        // A signal from here on ends the run as any interruption does, with
        // its results put in place: left to the system it would leave the
        // new file behind.
        console::CatchInterrupt();
    }
    switch (args.action) {
        case console::Action::Help:
            return console::WriteResults(console::UsageText()) ? 0 : 1;
        case console::Action::Version:
            return console::WriteResults("zentorik " ZENTORIK_VERSION "\n") ? 0 : 1;
        case console::Action::Error:  // told above
        case console::Action::Info:
        case console::Action::Run:
            break;
    }
    // The CPUs to run on, checked before anything runs. Without a list, the
    // CPU this started on: a pair whose loops ran on two CPUs would mix two
    // counters.
    std::vector<int> cpus;
    if (args.cpusGiven) {
        std::string error;
        if (!console::ParseCpuList(args.cpus, console::AllowedCpus(), cpus, error, console::ReadLogicalCpus)) {
            Say(error + "\n" + console::UsageHint() + "\n");
            return 2;
        }
        // On a processor with two kinds of core, each CPU's blocks and
        // careful rows name their kind.
        console::SetCoreTypesOfRun(console::ReadLogicalCpus(cpus));
    } else {
        int start = console::CurrentCpu();
        if (start < 0) {
            Say(console::Format(Tr("zentorik: cannot tell which CPU this runs on: %s\n"),
                                console::ErrorText(errno).c_str()));
            return 1;
        }
        cpus.push_back(start);
    }
    if (args.action == console::Action::Info) {
        console::MachineInfo info = console::GatherInfo(cpus);
        const bool json = args.format == console::OutputFormat::Json;
        return console::WriteResults(json ? console::InfoJson(info) + "\n" : console::InfoText(info)) ? 0 : 1;
    }
    // The main job's careful report (console/options/arguments.h).
    if (args.mainJob && !args.precise) args.precise = console::kMainJobPrecise;
    const std::string unbound = console::UnboundNote(args);
    if (!unbound.empty()) Say(unbound + "\n");
    const std::string nothing = console::NothingRunsNote(args);
    if (!nothing.empty()) Say(nothing + "\n");
    // JSON opens with its context: which machine, CPUs and conditions the
    // records after it come from, and the run they make up. A run that
    // measures nothing writes no records at all. --info with commands puts
    // the same before the lines; Prometheus gives it as gauges of its own.
    // CSV repeats the same context (brand, host, start) on every row.
    console::RunFacts facts;
    facts.version = ZENTORIK_VERSION;
    const bool context = args.format == console::OutputFormat::Json || args.info ||
                         args.format == console::OutputFormat::Prometheus || args.format == console::OutputFormat::Csv;
    console::MachineInfo info;
    if (context) {
        info = console::GatherInfo(cpus);
        facts.vendor = info.cpu.vendor;
        facts.brand = info.cpu.brand;
        facts.counterMHz = info.kernelCalibrationMHz;
        facts.priorityGranted = info.niceRaised && info.realtimeRaised;
        facts.host = info.host;
        facts.run = console::RunName(info.startedAt, console::ProcessId());
        facts.startedAt = info.startedAt;
    }
    const std::unique_ptr<console::Reporter> reporter = console::ReporterFor(args, facts);
    if (context) {
        const std::string run =
            console::RunJson(args.commands, args.repeat, cpus, args.precise, args.summary);
        if (!console::WriteResults(reporter->Opening(info, run, args.info, nothing.empty()))) return 1;
    }
    console::SetRawOutput(args.raw);
    console::WriteOutAsBytes(args.raw);
    // The conditions the readings are taken under, before them: the context
    // line for a reader (a JSON run's context is its own record), and the
    // warning wherever the raise was refused; a run that measures nothing
    // has no readings to speak of.
    if (std::any_of(args.commands.begin(), args.commands.end(), [](const Command* c) { return c; })) {
        const console::MachineInfo context = console::GatherContext();
        // What the run may make of other work on its CPU (CpuSharing).
        facts.priorityGranted = context.niceRaised && context.realtimeRaised;
        if (args.format != console::OutputFormat::Json)
            Say(console::ForStandardError(console::ContextLine(context, cpus.front())));
        Say(console::PriorityWarning(context));
    }
    console::CatchInterrupt();
    const int status = console::RunCommands(args, cpus, facts, *reporter);
    // An interrupted run ends as Ctrl-C ends it (130); SIGTERM has its own
    // status, 128 + 15, as a shell shows it.
    return status == 130 && console::Interruption() == SIGTERM ? 128 + SIGTERM : status;
}

}  // namespace

int main(int argc, char** argv) {
    // A closed pipe is seen at the next write (console::WriteOut).
    console::PrepareOutput();
    const int status = Run(argc, argv);
    // A run that completed or was interrupted keeps its results; one that
    // could not go on (1) or a command line found wrong (2) does not.
    const bool keep = status == 0 || status == 130 || status == 128 + SIGTERM;
    return console::EndResults(keep) ? status : 1;
}
