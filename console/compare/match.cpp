#include "match.h"

#include <algorithm>
#include <cmath>

#include "../../core/stats.h"
#include "options/arguments.h"
#include "i18n/language.h"
#include "significance.h"

namespace console {

namespace {

// The figures with the readings of every CPU together, each where it first
// appeared; its CPU is the first it was measured on.
std::vector<Figure> Pooled(const std::vector<Figure>& figures) {
    std::vector<Figure> pooled;
    for (const Figure& figure : figures) {
        auto known = std::find_if(pooled.begin(), pooled.end(),
                                  [&](const Figure& p) { return SameFigure(p, figure, false); });
        if (known == pooled.end()) {
            pooled.push_back(figure);
            continue;
        }
        known->readings.insert(known->readings.end(), figure.readings.begin(), figure.readings.end());
        known->missing += figure.missing;
    }
    return pooled;
}

}  // namespace

bool CompareRuns(const RecordedRuns& before, const RecordedRuns& after, const CompareArguments& args,
                 Comparison& c, std::string& error) {
    c = Comparison();
    // A run without --cpu stays on the CPU it started on, which is seldom
    // the same twice: where every run measured one CPU, a side's figures are
    // pooled over the CPUs its runs had, and paired whatever their numbers.
    // Runs over several CPUs (--cpu 0-3) are compared CPU by CPU.
    c.labelCpus = before.severalCpus || after.severalCpus;
    CompareContexts(before, after, c.labelCpus, c.agreements, c.differences);
    c.pooledBefore = c.labelCpus ? before.figures : Pooled(before.figures);
    c.pooledAfter = c.labelCpus ? after.figures : Pooled(after.figures);
    const bool byCpu = c.labelCpus;
    for (const Figure& b : c.pooledBefore) {
        auto match = std::find_if(c.pooledAfter.begin(), c.pooledAfter.end(),
                                  [&](const Figure& a) { return SameFigure(b, a, byCpu); });
        if (match == c.pooledAfter.end()) {
            c.onlyBefore.push_back(&b);
            continue;
        }
        ComparedFigure f{&b, &*match, NAN, NAN, NAN, NAN, NAN};
        if (!b.readings.empty() && !match->readings.empty()) {
            f.medianBefore = Median(b.readings);
            f.madBefore = MedianAbsoluteDeviation(b.readings);
            f.medianAfter = Median(match->readings);
            f.madAfter = MedianAbsoluteDeviation(match->readings);
            const double change = f.medianAfter - f.medianBefore;
            if (f.medianBefore != 0) f.changePercent = change / std::fabs(f.medianBefore) * 100;
            // A change too small to matter is none, however sure the test
            // is of it; from a median of 0 any change is large.
            const bool large = f.medianBefore != 0 ? std::fabs(f.changePercent) >= args.threshold : change != 0;
            f.tested = b.readings.size() >= kTestedRounds && match->readings.size() >= kTestedRounds;
            if (f.tested) {
                const RankTest test = MannWhitney(b.readings, match->readings);
                f.u = test.u;
                f.p = test.p;
                f.exact = test.exact;
                f.changed = test.p < args.alpha && large;
                ++c.tested;
                if (f.changed) ++c.changed;
            } else {
                f.changed = large && std::fabs(change) > f.madBefore + f.madAfter;
                if (f.changed) ++c.guessed;
            }
        }
        c.figures.push_back(f);
    }
    for (const Figure& a : c.pooledAfter)
        if (std::none_of(c.pooledBefore.begin(), c.pooledBefore.end(),
                         [&](const Figure& b) { return SameFigure(b, a, byCpu); }))
            c.onlyAfter.push_back(&a);
    if (c.figures.empty()) {
        error = Format(Tr("zentorik: compare: '%s' and '%s' have no figure in common"),
                       ShownWord(before.name).c_str(), ShownWord(after.name).c_str());
        return false;
    }
    return true;
}

}  // namespace console
