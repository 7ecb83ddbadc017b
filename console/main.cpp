// zentorik: the measurement core behind a console. Runs the commands named on
// the command line through the command set, exactly as the window's menu
// would, and prints the results list to standard output.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>  // SIGTERM
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../core/harness.h"
#include "../core/platform.h"
#include "../core/zentorik.h"
#include "../platform/console.h"
#include "compare.h"
#include "export.h"
#include "info.h"
#include "language.h"
#include "options/arguments.h"
#include "options/cpus.h"
#include "progress.h"
#include "report.h"
#include "sink.h"
#include "program_version.h"

namespace {

using console::Tr;

// Output that cannot be written is an error, never a silent success. A
// reader that went away ends the program inside WriteOut.
bool Write(const std::string& text) {
    if (console::WriteOut(text)) return true;
    console::WriteErr(console::Format(Tr("zentorik: cannot write the results: %s\n"), std::strerror(errno)));
    return false;
}

void Say(const std::string& text) { console::WriteErr(text); }

// The time of a run and of its stages: the monotonic clock the core uses
// (CLOCK_MONOTONIC_RAW, QueryPerformanceCounter).
double Now() { return static_cast<double>(PlatformMonotonicNanoseconds()) * 1e-9; }

// A pair of loops the system switched the thread out of in every attempt:
// its reading stands, and whoever reads the results is told once per
// measurement, on standard error so the results themselves stay as designed.
void NoteUncleanPairs(console::ProgressLine& progress, const char* name, uint64_t unclean) {
    if (unclean == 0) return;
    progress.Clear();
    Say(console::Format(unclean == 1 ? Tr("zentorik: %s: %llu pair of loops had another process's work "
                                   "inside in all %u attempts; the reading stands as taken\n")
                              : Tr("zentorik: %s: %llu pairs of loops had another process's work "
                                   "inside in all %u attempts; the reading stands as taken\n"),
                 name, static_cast<unsigned long long>(unclean), kPairAttempts));
}

// The run as the context record gives it: the commands in order (null for an
// identifier bound to nothing), the rounds on each CPU, K of the careful
// figures (null without them) and whether a summary follows.
std::string RunJson(const console::Arguments& args, const std::vector<int>& cpus) {
    std::string out = "{\"commands\":[";
    for (size_t i = 0; i < args.commands.size(); ++i)
        out += (i ? "," : "") + console::JsonName(args.commands[i]);
    out += "],\"repeat\":" + std::to_string(args.repeat) + ",\"cpus\":[";
    for (size_t i = 0; i < cpus.size(); ++i) out += (i ? "," : "") + std::to_string(cpus[i]);
    out += "],\"precise\":" + (args.precise ? std::to_string(args.precise) : std::string("null"));
    return out + ",\"summary\":" + (args.summary ? "true" : "false") + "}";
}

// A run of the command list, --repeat times on each CPU of the list: the
// rounds of one CPU follow one another, and a round's CPU is pinned before
// it. Each step is a function of its own; Run only orders them.
class Runner {
public:
    Runner(const console::Arguments& args, const std::vector<int>& cpus, const console::RunFacts& facts)
        : args_(args), cpus_(cpus), facts_(facts), rounds_(args.repeat * cpus.size()),
          total_(BoundCount(args.commands) * rounds_),
          // With careful figures a single measurement has stages enough
          // (the clocks, the block, the figures) to be worth a line.
          progress_((total_ > 1 || (total_ > 0 && args.precise)) && console::StderrIsTerminal()),
          timeLeft_(args.commands, args.precise),
          summary_(args.cpusGiven) {}

    int Run() {
        for (size_t round = 0; round < rounds_ && !stoppedBefore_; ++round) {
            const int cpu = cpus_[round / args_.repeat];
            if (round % args_.repeat == 0 && !console::Interruption() && !StartOnCpu(cpu)) return 1;
            // A signal is looked at before each measurement; the first one
            // it keeps from starting is where the run stopped.
            for (size_t position = 0; position < args_.commands.size() && !stoppedBefore_; ++position) {
                if (!args_.commands[position]) continue;
                if (console::Interruption())
                    stoppedBefore_ = Step{args_.commands[position], round, cpu, position};
                else if (!RunCommandAt(round, position, cpu))
                    return 1;
            }
        }
        progress_.Clear();
        NoteSharing(-1);
        WarnClamped();
        if (!WriteEnd()) return 1;
        if (console::Interruption()) {
            Say(InterruptedNote() + "\n");
            return 130;
        }
        return 0;
    }

private:
    // An identifier bound to nothing runs nothing and counts for nothing.
    static size_t BoundCount(const std::vector<const Command*>& commands) {
        size_t bound = 0;
        for (const Command* command : commands)
            if (command) ++bound;
        return bound;
    }

    // Pins the run to `cpu`. The careful figures' counter rate is read anew
    // on each CPU, from the designed measurements' intervals there.
    bool StartOnCpu(int cpu) {
        if (!console::PinTo(cpu)) {
            progress_.Clear();
            Say(console::Format(Tr("zentorik: cannot pin the run to CPU %d: %s\n"), cpu,
                                std::strerror(errno)));
            return false;
        }
        NoteSharing(cpu);
        counterRates_.clear();
        clocks_.repeats = args_.precise;
        return true;
    }

    void ShowStage(const std::string& what, size_t round, size_t position, console::TimeLeft::Stage stage) {
        progress_.Show(console::ProgressText(done_, total_, what, timeLeft_.Before(round, rounds_, position, stage),
                                             progress_.Columns()));
    }

    // A measurement the run reached, for what an interruption left undone.
    struct Step {
        const Command* command;
        size_t round;  // of the whole run, from 0
        int cpu;
        size_t position;  // in the command list
        explicit operator bool() const { return command != nullptr; }
    };

    // Whether a measurement with careful figures is among those from
    // stoppedBefore_ on.
    bool CarefulFiguresAhead() const {
        if (!args_.precise || !stoppedBefore_) return false;
        for (size_t i = 0; i < args_.commands.size(); ++i) {
            const bool ahead = i >= stoppedBefore_.position || stoppedBefore_.round + 1 < rounds_;
            if (ahead && args_.commands[i] && args_.commands[i]->precise) return true;
        }
        return false;
    }

    // What a signal left undone, in one line: the careful figures of the
    // block it came during, and the measurements from the first one that did
    // not start.
    std::string InterruptedNote() const {
        std::string note = console::Format(Tr("zentorik: interrupted after %zu of %zu measurements"),
                                           done_, total_);
        std::vector<std::string> undone;
        if (carefulSkipped_)
            undone.push_back(console::Format(Tr("the careful figures of %s (round %zu on CPU %d)"),
                                             carefulSkipped_.command->name,
                                             carefulSkipped_.round % args_.repeat + 1,
                                             carefulSkipped_.cpu));
        if (done_ < total_) {
            const size_t left = total_ - done_;
            const bool careful = CarefulFiguresAhead();
            std::string what =
                left == 1 ? std::string(careful ? Tr("1 measurement with its careful figures")
                                                : Tr("1 measurement"))
                          : console::Format(careful ? Tr("%zu measurements with their careful figures")
                                                    : Tr("%zu measurements"),
                                            left);
            if (stoppedBefore_)
                what += console::Format(Tr(" from %s in round %zu on CPU %d onward"),
                                        stoppedBefore_.command->name,
                                        stoppedBefore_.round % args_.repeat + 1, stoppedBefore_.cpu);
            undone.push_back(what);
        }
        if (undone.empty()) return note + Tr("; nothing was left undone");
        note += Tr("; left undone: ") + undone[0];
        if (undone.size() > 1) note += Tr(", and ") + undone[1];
        return note;
    }

    // How much of its CPU the run shared with other work, for each CPU it
    // ran on: read from /proc when the run comes to the CPU and leaves it.
    void NoteSharing(int nextCpu) {
        const double now = Now();
        if (sharedCpu_ >= 0) {
            const double other = console::OtherWork(cpuTime_, console::ReadCpuTime(sharedCpu_));
            const double share = other / std::max(now - cpuSince_, 1e-3);
            // Below a tenth of a second the kernel's ticks cannot tell.
            if (other >= 0.1 && share > worstShare_) worstShare_ = share, worstCpu_ = sharedCpu_;
        }
        sharedCpu_ = nextCpu;
        if (nextCpu >= 0) cpuTime_ = console::ReadCpuTime(nextCpu);
        cpuSince_ = now;
    }

    // One measurement: shown as under way, timed, its block written at once
    // and kept for the summary and the careful figures.
    bool RunCommandAt(size_t round, size_t position, int cpu) {
        const Command* command = args_.commands[position];
        ShowStage(command->name, round, position, console::TimeLeft::Stage::Command);
        const uint64_t uncleanBefore = PairsSoFar().unclean;
        double start = Now();
        // The counter's rate for the careful figures, across the stretch the
        // measurement sleeps anyway: its reference interval, 500 ms.
        const CounterMark first = MarkCounter();
        command->run();
        const CounterMark last = MarkCounter();
        if (command->intervals > 0) counterRates_.push_back(CounterMHzBetween(first, last));
        timeLeft_.Record(position, Now() - start);
        NoteUncleanPairs(progress_, command->name, PairsSoFar().unclean - uncleanBefore);
        console::Block block = console::TakeBlock(command);
        block.cpu = cpu;
        block.round = round % args_.repeat + 1;
        ++done_;
        progress_.Clear();
        NoteClamped(block);
        if (!WriteBlock(block)) return false;
        if (args_.summary) summary_.Add(block);
        if (!args_.precise || !command->precise) return true;
        // A signal during the measurement lets it finish; its careful
        // figures are a stage of their own, not yet under way.
        if (console::Interruption()) {
            carefulSkipped_ = Step{command, round, cpu, position};
            return true;
        }
        ShowStage(console::Format(Tr("careful figures of %s"), command->name), round, position,
                  console::TimeLeft::Stage::Careful);
        start = Now();
        MeasurePreciseBeside(block);
        timeLeft_.RecordCareful(position, Now() - start);
        progress_.Clear();
        return true;
    }

    // A block in the run's format. Prometheus' exposition is written whole
    // at the end, so that a textfile collector never reads half of one.
    bool WriteBlock(const console::Block& block) {
        switch (args_.format) {
            case console::OutputFormat::Text:
            case console::OutputFormat::Json:
                return Write(console::RenderBlock(block, args_.format == console::OutputFormat::Json,
                                                  args_.cpusGiven, english_));
            case console::OutputFormat::Csv:
                return Write(CsvHeaderOnce() + console::BlockCsv(block));
            case console::OutputFormat::Prometheus:
                exposition_.Add(block);
                return true;
        }
        return true;
    }

    std::string CsvHeaderOnce() {
        if (csvHeaderWritten_) return "";
        csvHeaderWritten_ = true;
        return console::CsvHeader();
    }

    // The block's careful figures, each paired with the designed reading of
    // the value line it stands beside.
    void MeasurePreciseBeside(const console::Block& block) {
        const Command* command = block.command;
        clocks_.counterMHz = CounterFigure(counterRates_);
        std::vector<PreciseFigure> figures;
        MeasurePrecise(*command, clocks_, figures);
        if (RanClean(clocks_.coreMHz)) coreMHz_ = clocks_.coreMHz.value;
        for (const PreciseFigure& f : figures) {
            int line = command->LineIndex(f.beside);
            double designed = line >= 0 && static_cast<size_t>(line) < block.values.size()
                                  ? block.values[static_cast<size_t>(line)]
                                  : NAN;
            precise_.push_back({command, designed, f, block.cpu, block.round, args_.precise});
        }
    }

    // A designed reading the method could not resolve: its difference
    // clamped (0 ns, or an infinite rate).
    void NoteClamped(const console::Block& block) {
        for (size_t line = 0; line < block.values.size() && line < block.command->LineCount(); ++line)
            if (block.values[line] == ClampedReading(*block.command->lines[line])) {
                const std::string label = ValueLineLabel(*block.command, line);
                if (clamped_.find(label) == std::string::npos) clamped_ += (clamped_.empty() ? "" : ", ") + label;
            }
    }

    // Once a run, on standard error, after the blocks.
    void WarnClamped() const {
        if (worstShare_ > 0.2)
            Say(console::Format(
                         Tr("zentorik: warning: CPU %d was busy with other work for %.0f%% of the "
                            "run, which can spoil its readings; an idle CPU can be chosen with "
                            "--cpu\n"),
                         worstCpu_, 100.0 * std::min(worstShare_, 1.0)));
        if (clamped_.empty()) return;
        Say(console::Format(
                     Tr("zentorik: warning: designed readings clamped to 0 or infinite (%s): the "
                        "method could not resolve these instructions on this processor\n"),
                     clamped_.c_str()));
    }

    // After the blocks: the careful figures, then the summary. CSV and
    // Prometheus carry no summary: a spreadsheet or a query makes its own
    // from the rows.
    bool WriteEnd() {
        if (args_.format == console::OutputFormat::Csv) {
            std::string out;
            for (const console::PreciseRow& row : precise_) out += CsvHeaderOnce() + console::PreciseCsv(row);
            return Write(out);
        }
        if (args_.format == console::OutputFormat::Prometheus) {
            for (const console::PreciseRow& row : precise_) exposition_.Add(row);
            console::RunFacts facts = facts_;
            facts.endedAt = console::WallClockSeconds();
            facts.seconds = Now() - started_;
            facts.complete = !console::Interruption();
            facts.precise = args_.precise;
            return Write(exposition_.Text(facts));
        }
        if (args_.precise && !precise_.empty()) {
            std::string out;
            if (args_.format == console::OutputFormat::Json)
                for (const console::PreciseRow& row : precise_) out += console::PreciseJson(row) + "\n";
            else
                out = "\n" + (args_.mainJob ? Head() : std::string()) +
                      console::PreciseText(precise_, args_.precise, args_.cpusGiven);
            if (!Write(out)) return false;
        }
        return !args_.summary ||
               Write(args_.format == console::OutputFormat::Json ? summary_.Json() + "\n" : summary_.Text());
    }

    // The careful report's first line in the main job, for the reader who
    // takes the blocks at face value.
    std::string Head() const {
        return console::Format(
            Tr("Frequency reads the time-stamp counter's rate (%.1f MHz), not the core's clock "
               "(%.1f MHz, core-clock); a designed reading of 0 or \"inf\" means the method "
               "could not resolve that instruction on this processor, and the figures below are "
               "what it takes.\n"),
            clocks_.counterMHz.value, coreMHz_);
    }

    const console::Arguments& args_;
    const bool english_ = console::CurrentLanguage() == console::Language::English && !args_.raw;
    std::string clamped_;  // the value lines clamped so far, "or-asm 1: OR AL, BL, ..."
    int sharedCpu_ = -1, worstCpu_ = -1;  // the CPU being watched, the most shared one
    console::CpuTime cpuTime_;
    double cpuSince_ = 0, worstShare_ = 0;
    const std::vector<int>& cpus_;
    const console::RunFacts facts_;
    const double started_ = Now();
    console::Exposition exposition_;
    bool csvHeaderWritten_ = false;
    const size_t rounds_, total_;
    console::ProgressLine progress_;
    console::TimeLeft timeLeft_;
    console::Summary summary_;
    size_t done_ = 0;
    Step stoppedBefore_{}, carefulSkipped_{};
    PreciseClocks clocks_{};
    std::vector<double> counterRates_;  // MHz, between the marks around each interval on this CPU
    double coreMHz_ = NAN;  // the core's clock of the last careful scope that read it clean
    std::vector<console::PreciseRow> precise_;
};

}  // namespace

int main(int argc, char** argv) {
    // A closed pipe is seen at the next write (console::WriteOut).
    console::PrepareOutput();

    std::vector<std::string> words(argv + 1, argv + argc);
    // The language first, so that even a wrong command line is told in it.
    console::Language language = console::LanguageFromEnvironment();
    console::LanguageAsked(words, language);
    console::SetLanguage(language);
    if (console::CompareStart(words) < words.size()) return console::RunCompare(words);
    console::Arguments args = console::ParseArguments(words);
    switch (args.action) {
        case console::Action::Error:
            Say(args.error + "\n" + console::UsageHint() + "\n");
            return 2;
        case console::Action::Help:
            return Write(console::UsageText()) ? 0 : 1;
        case console::Action::Version:
            return Write("zentorik " ZENTORIK_VERSION "\n") ? 0 : 1;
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
                                std::strerror(errno)));
            return 1;
        }
        cpus.push_back(start);
    }
    if (args.action == console::Action::Info) {
        console::MachineInfo info = console::GatherInfo(cpus);
        return Write(args.format == console::OutputFormat::Json ? console::InfoJson(info) + "\n"
                                                                 : console::InfoText(info))
                   ? 0
                   : 1;
    }
    // The main job's careful report (console/options/arguments.h).
    if (args.mainJob && !args.precise) args.precise = console::kMainJobPrecise;
    const std::string nothing = console::NothingRunsNote(args);
    if (!nothing.empty()) Say(nothing + "\n");
    // JSON opens with its context: which machine, CPUs and conditions the
    // records after it come from, and the run they make up. A run that
    // measures nothing writes no records at all. --info with commands puts
    // the same before the lines; Prometheus gives it as gauges of its own.
    console::RunFacts facts;
    facts.version = ZENTORIK_VERSION;
    if (args.format == console::OutputFormat::Json || args.info || args.format == console::OutputFormat::Prometheus) {
        console::MachineInfo info = console::GatherInfo(cpus);
        facts.vendor = info.cpu.vendor;
        facts.brand = info.cpu.brand;
        facts.counterMHz = info.kernelCalibrationMHz;
        facts.priorityGranted = info.niceRaised && info.realtimeRaised;
        std::string opening;
        if (args.format == console::OutputFormat::Json && nothing.empty())
            opening = console::InfoJson(info, RunJson(args, cpus)) + "\n";
        else if (args.info && args.format == console::OutputFormat::Text) opening = console::InfoText(info) + "\n";
        if (!opening.empty() && !Write(opening)) return 1;
    }
    console::SetRawOutput(args.raw);
    console::WriteOutAsBytes(args.raw);
    // The conditions the readings are taken under, before them: the context
    // line for a reader (a JSON run's context is its own record), and the
    // warning wherever the raise was refused; a run that measures nothing
    // has no readings to speak of.
    if (std::any_of(args.commands.begin(), args.commands.end(), [](const Command* c) { return c; })) {
        const console::MachineInfo context = console::GatherContext();
        if (args.format != console::OutputFormat::Json) Say(console::ContextLine(context, cpus.front()));
        Say(console::PriorityWarning(context));
    }
    console::CatchInterrupt();
    const int status = Runner(args, cpus, facts).Run();
    // An interrupted run ends as Ctrl-C ends it (130); SIGTERM has its own
    // status, 128 + 15, as a shell shows it.
    return status == 130 && console::Interruption() == SIGTERM ? 128 + SIGTERM : status;
}
