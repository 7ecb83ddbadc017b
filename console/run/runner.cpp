#include "run/runner.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "../../core/harness.h"
#include "../../core/platform.h"
#include "../../core/precise.h"
#include "../../platform/console.h"
#include "i18n/language.h"
#include "output/layout.h"
#include "records/sink.h"
#include "run/progress.h"
#include "run/undone.h"
#include "run/warnings.h"

namespace console {

bool WriteResults(const std::string& text) {
    if (WriteOut(text)) return true;
    WriteErr(Format(Tr("zentorik: cannot write the results: %s\n"), ErrorText(errno).c_str()));
    return false;
}

namespace {

std::string resultsPath;  // --output's, "" for standard output

}  // namespace

bool OpenResults(const std::string& path) {
    if (OpenResultsFile(path)) {
        resultsPath = path;
        return true;
    }
    WriteErr(Format(Tr("zentorik: cannot write the results to '%s': %s\n"), ShownWord(path).c_str(),
                    ErrorText(errno).c_str()));
    return false;
}

bool EndResults(bool keep) {
    if (resultsPath.empty()) return true;
    const std::string path = resultsPath;
    resultsPath.clear();
    if (!keep) {
        DropResultsFile();
        return true;
    }
    if (KeepResultsFile()) return true;
    WriteErr(Format(Tr("zentorik: cannot write the results to '%s': %s\n"), ShownWord(path).c_str(),
                    ErrorText(errno).c_str()));
    return false;
}

std::unique_ptr<Reporter> ReporterFor(const Arguments& args, const RunFacts& facts) {
    switch (args.format) {
        case OutputFormat::Text:
            break;
        case OutputFormat::Json:
            return JsonReporter();
        case OutputFormat::Csv:
            return CsvReporter(facts);
        case OutputFormat::Prometheus:
            return PrometheusReporter();
    }
    return TextReporter(args.cpusGiven, args.raw, ReportWidth(false, !args.output.empty()));
}

namespace {

void Say(const std::string& text) { WriteErr(text); }

// The time of a run and of its stages: the monotonic clock the core uses
// (CLOCK_MONOTONIC_RAW, QueryPerformanceCounter).
double Now() { return static_cast<double>(PlatformMonotonicNanoseconds()) * 1e-9; }

// A pair of loops the system switched the thread out of in every attempt:
// its reading stands, and whoever reads the results is told once per
// measurement, on standard error so the results themselves stay as designed.
void NoteUncleanPairs(ProgressLine& progress, const char* name, uint64_t unclean) {
    if (unclean == 0) return;
    progress.Clear();
    Say(Format(TrN("zentorik: %s: %llu pair of loops had another process's work "
                   "inside in all %u attempts; the reading stands as taken\n",
                   "zentorik: %s: %llu pairs of loops had another process's work "
                   "inside in all %u attempts; the reading stands as taken\n",
                   unclean),
               name, static_cast<unsigned long long>(unclean), kPairAttempts));
}

// An identifier bound to nothing runs nothing and counts for nothing.
size_t BoundCount(const std::vector<const Command*>& commands) {
    size_t bound = 0;
    for (const Command* command : commands)
        if (command) ++bound;
    return bound;
}

// Each step is a function of its own; Run only orders them. A round's CPU is
// pinned before it.
class Runner {
public:
    Runner(const Arguments& args, const std::vector<int>& cpus, const RunFacts& facts, Reporter& reporter)
        : args_(args), cpus_(cpus), facts_(facts), reporter_(reporter), rounds_(args.repeat * cpus.size()),
          total_(BoundCount(args.commands) * rounds_),
          // With careful figures a single measurement has stages enough
          // (the clocks, the block, the figures) to be worth a line.
          progress_((total_ > 1 || (total_ > 0 && args.precise)) && StderrIsTerminal()),
          timeLeft_(args.commands, args.precise), undone_(args.commands, args.repeat, rounds_, args.precise),
          sharing_(facts.priorityGranted) {}

    int Run() {
        for (size_t round = 0; round < rounds_ && !undone_.Stopped(); ++round) {
            const int cpu = cpus_[round / args_.repeat];
            if (round % args_.repeat == 0 && !Interruption() && !StartOnCpu(cpu)) return 1;
            // A signal is looked at before each measurement; the first one
            // it keeps from starting is where the run stopped.
            for (size_t position = 0; position < args_.commands.size() && !undone_.Stopped(); ++position) {
                if (!args_.commands[position]) continue;
                if (Interruption())
                    undone_.StoppedBefore(Step{args_.commands[position], round, cpu, position});
                else if (!RunCommandAt(round, position, cpu))
                    return 1;
            }
        }
        progress_.Clear();
        sharing_.MoveTo(-1, Now());
        // The warnings after the results, never between the blocks and the
        // careful table or the summary where a terminal shows both streams.
        const bool ended = WriteEnd();
        // On a terminal they are wrapped to its width; in a log or a pipe
        // each stays one line, found whole by its "zentorik: warning:".
        Say(ForStandardError(sharing_.Warning() + clamped_.Warning() + off_.Warning()));
        if (!ended) return 1;
        if (Interruption()) {
            Say(ForStandardError(undone_.Note(done_, total_) + "\n"));
            return 130;
        }
        return 0;
    }

private:
    // Pins the run to `cpu`. The careful figures' counter rate is read anew
    // on each CPU, from the designed measurements' intervals there.
    bool StartOnCpu(int cpu) {
        if (!PinTo(cpu)) {
            progress_.Clear();
            Say(Format(Tr("zentorik: cannot pin the run to CPU %d: %s\n"), cpu, ErrorText(errno).c_str()));
            return false;
        }
        sharing_.MoveTo(cpu, Now());
        counterRates_.clear();
        clocks_.repeats = args_.precise;
        return true;
    }

    void ShowStage(const std::string& what, size_t round, size_t position, TimeLeft::Stage stage) {
        progress_.Show(
            ProgressText(done_, total_, what, timeLeft_.Before(round, rounds_, position, stage), progress_.Columns()));
    }

    // One measurement: shown as under way, timed, its block written at once
    // and kept for the summary and the careful figures.
    bool RunCommandAt(size_t round, size_t position, int cpu) {
        const Command* command = args_.commands[position];
        ShowStage(command->name, round, position, TimeLeft::Stage::Command);
        const uint64_t uncleanBefore = PairsSoFar().unclean;
        double start = Now();
        // The counter's rate for the careful figures, across the stretch the
        // measurement sleeps anyway: its reference interval.
        const CounterMark first = MarkCounter();
        command->run();
        const CounterMark last = MarkCounter();
        sharing_.Measured();
        if (command->intervals > 0) counterRates_.push_back(CounterMHzBetween(first, last));
        timeLeft_.Record(position, Now() - start);
        NoteUncleanPairs(progress_, command->name, PairsSoFar().unclean - uncleanBefore);
        Block block = TakeBlock(command);
        block.cpu = cpu;
        block.round = round % args_.repeat + 1;
        ++done_;
        progress_.Clear();
        if (!Hand(block)) return false;
        if (!args_.precise || !command->precise) return true;
        // A signal during the measurement lets it finish; its careful
        // figures are a stage of their own, not yet under way.
        if (Interruption()) {
            undone_.CarefulSkipped(Step{command, round, cpu, position});
            return true;
        }
        ShowStage(Format(Tr("careful figures of %s"), command->name), round, position, TimeLeft::Stage::Careful);
        start = Now();
        MeasurePreciseBeside(block);
        timeLeft_.RecordCareful(position, Now() - start);
        progress_.Clear();
        return true;
    }

    // A block as it is taken: written at once in the run's format, and kept
    // for the warnings and the summary.
    bool Hand(const Block& block) {
        clamped_.Note(block);
        coreClocks_.NoteBlock(block);
        if (!WriteResults(reporter_.BlockTaken(block))) return false;
        if (args_.summary) summary_.Add(block);
        return true;
    }

    // The block's careful figures, each paired with the designed reading of
    // the value line it stands beside.
    void MeasurePreciseBeside(const Block& block) {
        const Command* command = block.command;
        clocks_.counterMHz = CounterFigure(counterRates_);
        std::vector<PreciseFigure> figures;
        MeasurePrecise(*command, clocks_, figures);
        coreClocks_.NoteScope(block.cpu, clocks_.coreMHz);
        const size_t first = precise_.size();
        for (const PreciseFigure& f : figures) {
            int line = command->LineIndex(f.beside);
            double designed = line >= 0 && static_cast<size_t>(line) < block.values.size()
                                  ? block.values[static_cast<size_t>(line)]
                                  : NAN;
            precise_.push_back({command, designed, f, block.cpu, block.round, args_.precise});
        }
        // Each designed reading judged by this block's figures alone.
        MarkDesignedOff(precise_, first);
        for (size_t i = first; i < precise_.size(); ++i) off_.Note(precise_[i]);
    }

    // After the blocks: the careful figures, then the summary, as the
    // format writes them.
    bool WriteEnd() {
        RunEnd end{precise_, args_.summary ? &summary_ : nullptr, facts_};
        end.facts.endedAt = WallClockSeconds();
        end.facts.seconds = Now() - started_;
        end.facts.complete = !Interruption();
        end.facts.precise = args_.precise;
        end.mainJob = args_.mainJob;
        end.counterMHz = clocks_.counterMHz.value;
        for (int cpu : cpus_) end.coreClocks.push_back(coreClocks_.On(cpu));
        return WriteResults(reporter_.End(end));
    }

    const Arguments& args_;
    const std::vector<int>& cpus_;
    const RunFacts facts_;
    Reporter& reporter_;
    const double started_ = Now();
    const size_t rounds_, total_;
    ProgressLine progress_;
    TimeLeft timeLeft_;
    Undone undone_;
    CpuSharing sharing_;
    ClampedReadings clamped_;
    OffReadings off_;
    Summary summary_;
    size_t done_ = 0;
    PreciseClocks clocks_{};
    std::vector<double> counterRates_;  // MHz, between the marks around each interval on this CPU
    CoreClocks coreClocks_;  // each CPU's core-clock blocks and careful scopes' clocks
    std::vector<PreciseRow> precise_;
};

}  // namespace

int RunCommands(const Arguments& args, const std::vector<int>& cpus, const RunFacts& facts, Reporter& reporter) {
    return Runner(args, cpus, facts, reporter).Run();
}

}  // namespace console
