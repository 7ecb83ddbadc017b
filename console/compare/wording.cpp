#include "wording.h"

#include <algorithm>
#include <cmath>

#include "output/json_text.h"
#include "i18n/language.h"

namespace console {

namespace {

// A reading with about five significant digits, in fixed notation (a table
// has no room for exponents), and another in the same decimals.
int Decimals(double value) {
    if (!std::isfinite(value) || value == 0) return 2;
    const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    return std::min(6, std::max(0, 4 - magnitude));
}

std::string Reading(double value, int decimals) {
    return std::isfinite(value) ? Fixed(value, decimals) : "-";
}

std::string Side(double median, double mad, size_t count) {
    const int decimals = Decimals(median);
    return Reading(median, decimals) + " ± " + Reading(mad, decimals) + " (" + std::to_string(count) + ")";
}

std::string Change(double percent) {
    if (!std::isfinite(percent)) return "-";
    return Format("%+.1f %%", percent);
}

std::string PValue(const ComparedFigure& f) {
    if (!f.tested) return "-";
    if (f.p < 0.0001) return "< 0.0001";
    return Format("%.4f", f.p);
}

std::string Unit(const std::string& unit) { return Tr(unit.c_str()); }

std::string LabelOf(const Figure& figure, bool labelCpus) {
    std::string label = figure.source == Figure::Source::Block
                            ? figure.label
                            : figure.name + ": " + Tr(figure.quantity.c_str());
    if (labelCpus && figure.cpu >= 0) label = Format(Tr("CPU %d"), figure.cpu) + ", " + label;
    return label;
}

std::string Verdict(const ComparedFigure& f) {
    if (f.before->readings.empty() || f.after->readings.empty()) return Tr("no readings");
    if (f.tested) return f.changed ? Tr("changed") : Tr("no change");
    return f.changed ? Tr("changed (a guess)") : Tr("no change (a guess)");
}

std::string SideLine(const RecordedRuns& runs) {
    return Format(TrN("%s (runs: %zu)", "%s (runs: %zu)", runs.contexts.size()), runs.name.c_str(),
                  runs.contexts.size());
}

std::string UnmatchedLine(const char* side, const std::vector<const Figure*>& figures, bool labelCpus) {
    std::string names;
    for (size_t i = 0; i < figures.size(); ++i)
        names += (i ? ", " : "") + LabelOf(*figures[i], labelCpus) + " (" + Unit(figures[i]->unit) + ")";
    return Format(side, names.c_str());
}

}  // namespace

std::string SidesLines(const RecordedRuns& before, const RecordedRuns& after) {
    return Format(Tr("Before: %s\nAfter:  %s\n"), SideLine(before).c_str(), SideLine(after).c_str());
}

std::string ContextsLine(const Comparison& c) {
    if (c.differences.empty()) {
        std::string alike;
        for (size_t i = 0; i < c.agreements.size(); ++i)
            alike += std::string(i == 0 ? "" : i + 1 == c.agreements.size() ? std::string(" ") + Tr("and") + " " : ", ") +
                     Tr(c.agreements[i].c_str());
        return Format(Tr("The two sides' runs agree in %s."), alike.c_str());
    }
    std::string differ;
    for (size_t i = 0; i < c.differences.size(); ++i) {
        const Difference& d = c.differences[i];
        differ += std::string(i ? "; " : "") + Tr(d.what.c_str()) + ": " + d.before + " " + Tr("against") + " " +
                  d.after;
    }
    return Format(Tr("The two sides' runs differ in %s."), differ.c_str());
}

std::string MethodLine(const CompareArguments& args) {
    return Format(Tr("Each figure: the median ± MAD of its readings (their count). Changed: a two-sided "
                     "Mann-Whitney U test over at least %zu readings a side gives p below %g, and the "
                     "medians differ by %g %% or more. With fewer readings a change beyond the two MADs "
                     "is a guess."),
                  kTestedRounds, args.alpha, args.threshold);
}

std::vector<std::string> TableHeading() {
    return {Tr("figure"), Tr("unit"), Tr("before"), Tr("after"), Tr("change"), "p", Tr("verdict")};
}

std::vector<std::string> TableRow(const ComparedFigure& f, bool labelCpus) {
    return {LabelOf(*f.before, labelCpus), Unit(f.before->unit),
            Side(f.medianBefore, f.madBefore, f.before->readings.size()),
            Side(f.medianAfter, f.madAfter, f.after->readings.size()), Change(f.changePercent),
            PValue(f), Verdict(f)};
}

std::vector<std::string> UnmatchedLines(const Comparison& c) {
    std::vector<std::string> lines;
    if (!c.onlyBefore.empty()) lines.push_back(UnmatchedLine(Tr("Only before: %s."), c.onlyBefore, c.labelCpus));
    if (!c.onlyAfter.empty()) lines.push_back(UnmatchedLine(Tr("Only after: %s."), c.onlyAfter, c.labelCpus));
    return lines;
}

std::string VerdictLine(const Comparison& c) {
    std::string line;
    if (c.changed)
        line = Format(TrN("Verdict: changed: %zu of %zu figures tested changed beyond the noise.",
                          "Verdict: changed: %zu of %zu figures tested changed beyond the noise.", c.changed),
                      c.changed, c.tested);
    else if (c.tested)
        line = Format(Tr("Verdict: no change: none of %zu figures tested changed beyond the noise."), c.tested);
    else
        line = Format(Tr("Verdict: nothing tested: a test needs %zu readings a side or more (--repeat %zu)."),
                      kTestedRounds, kTestedRounds);
    if (c.guessed)
        line += " " + Format(Tr("By their MADs alone, %zu untested figures look changed."), c.guessed);
    return line;
}

}  // namespace console
