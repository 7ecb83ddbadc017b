// A designed reading its careful figures show to be off: which are, and how
// the careful table, JSON, CSV and the once-a-run warning say so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "i18n/language.h"
#include "output/csv.h"
#include "output/json.h"
#include "output/text.h"
#include "records/careful.h"
#include "run/warnings.h"

namespace {

const double kNaN = std::nan("");

PreciseFigure Figure(const FigureIdentity& what, const ValueLine* beside, double value, const char* unit,
                     unsigned cleanRuns = 21) {
    return {what, beside, Reference::None, value, unit, 1.0, 0.5, 21, cleanRuns};
}

// One block's rows, as the run keeps them: each beside its designed reading.
std::vector<console::PreciseRow> Rows(const char* command, double designed, std::vector<PreciseFigure> figures) {
    std::vector<console::PreciseRow> rows;
    for (const PreciseFigure& f : figures) rows.push_back({CommandNamed(command), f.beside ? designed : kNaN, f, 0, 1, 21});
    return rows;
}

// The cell of one CSV row before the run's context (brand, version, host,
// started_at), which ends every row; none of those holds a comma here.
std::string OffCell(std::string row) {
    while (!row.empty() && (row.back() == '\n' || row.back() == '\r')) row.pop_back();
    for (int context = 0; context < 4; ++context) row.erase(row.rfind(','));
    return row.substr(row.rfind(',') + 1);
}

std::vector<bool> Marks(const std::vector<console::PreciseRow>& rows) {
    std::vector<bool> marks;
    for (const console::PreciseRow& r : rows) marks.push_back(r.designedOff);
    return marks;
}

// Off is outside [fastest / 8, slowest * 8] of the clean figures beside the
// same line in its unit; a clamped reading and a line no figure judges are
// never marked.
TEST(MarkDesignedOff, OnlyAReadingFarOutsideItsOwnLinesCleanFiguresInItsUnit) {
    const PreciseFigure faddLatency = Figure({"FADD", FigureKind::Latency}, &kFlopsLine, 536.2, kUnitMflops);
    const PreciseFigure faddThroughput = Figure({"FADD", FigureKind::Throughput, 7}, &kFlopsLine, 3121.5, kUnitMflops);
    const PreciseFigure orLatency = Figure({"OR AL, BL", FigureKind::Latency}, &kOrByteLine, 0.3108, kUnitNs);
    const PreciseFigure orThroughput = Figure({"OR AL, BL", FigureKind::Throughput, 8}, &kOrByteLine, 0.0804, kUnitNs);
    const PreciseFigure perClock = Figure({"ADD/SUB", FigureKind::PerClock}, nullptr, 0.996, kUnitPerClock);
    struct Case {
        const char* what;
        const char* command;
        double designed;
        std::vector<PreciseFigure> figures;
        std::vector<bool> marks;
    } cases[] = {
        {"FLOPS a hundred times below FADD", "flops", 4.3, {faddLatency, faddThroughput}, {true, true}},
        {"FLOPS just inside the factor", "flops", 536.2 / 8 + 0.1, {faddLatency, faddThroughput}, {false, false}},
        {"FLOPS above the fastest times 8", "flops", 3121.5 * 8 + 1, {faddLatency, faddThroughput}, {true, true}},
        {"OR between throughput and latency", "or-asm", 0.1033, {orLatency, orThroughput}, {false, false}},
        {"OR below its throughput, within the factor", "or-asm", 0.0804 / 7, {orLatency, orThroughput}, {false, false}},
        {"OR far below its throughput", "or-asm", 0.0804 / 9, {orLatency, orThroughput}, {true, true}},
        {"a clamped time is warned of as clamped", "or-asm", 0.0, {orLatency, orThroughput}, {false, false}},
        {"a clamped rate likewise", "flops", INFINITY, {faddLatency, faddThroughput}, {false, false}},
        {"a disturbed figure judges nothing", "flops", 4.3,
         {Figure({"FADD", FigureKind::Latency}, &kFlopsLine, kNaN, kUnitMflops, 3)}, {false}},
        {"the clean figure judges beside a disturbed one", "flops", 4.3,
         {Figure({"FADD", FigureKind::Latency}, &kFlopsLine, kNaN, kUnitMflops, 3), faddThroughput}, {true, true}},
        {"a figure in another unit, or beside no line, judges nothing", "mips", 2837.0,
         {Figure({"ADD/SUB", FigureKind::Rate}, &kMipsLine, 3242.8, kUnitMips), perClock}, {false, false}},
    };
    for (const Case& c : cases) {
        std::vector<console::PreciseRow> rows = Rows(c.command, c.designed, c.figures);
        console::MarkDesignedOff(rows);
        EXPECT_EQ(Marks(rows), c.marks) << c.what;
    }
    // Each block is judged by its own figures: a block's rows from `first` on.
    std::vector<console::PreciseRow> run = Rows("or-asm", 0.1033, {orLatency, orThroughput});
    console::MarkDesignedOff(run);
    for (console::PreciseRow& r : Rows("or-asm", 0.0804 / 9, {orLatency, orThroughput})) run.push_back(r);
    console::MarkDesignedOff(run, 2);
    EXPECT_EQ(Marks(run), (std::vector<bool>{false, false, true, true}));
}

// The table marks the designed cell and keeps its columns: every designed
// cell keeps the mark's room, the numbers stay right-aligned, and a line
// under the table says what the mark means; without a marked row the table
// has neither.
TEST(MarkDesignedOff, TheCarefulTableMarksTheCellAndSaysWhatTheMarkMeans) {
    console::SetLanguage(console::LanguageCalled("en"));
    std::vector<console::PreciseRow> rows =
        Rows("flops", 4.3, {Figure({"FADD", FigureKind::Latency}, &kFlopsLine, 536.2, kUnitMflops)});
    for (const console::PreciseRow& r : Rows("mips", 2837.0, {Figure({"ADD/SUB", FigureKind::Rate},
                                                                     &kMipsLine, 3242.8, kUnitMips)}))
        rows.push_back(r);
    const std::string plain = console::PreciseText(rows, 21, false, 200);
    EXPECT_EQ(plain.find(" !"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("!:"), std::string::npos) << plain;

    console::MarkDesignedOff(rows, 0);
    const std::string marked = console::PreciseText(rows, 21, false, 200);
    EXPECT_NE(marked.find("flops: FADD latency     4.3 !    536.2  MFLOPS"), std::string::npos) << marked;
    EXPECT_NE(marked.find("mips: ADD/SUB chain  2837.0     3242.8  MIPS"), std::string::npos) << marked;
    EXPECT_NE(marked.find("\n!: the designed reading lies more than 8 times outside the careful figures beside it;"),
              std::string::npos)
        << marked;
}

// JSON says it of every row beside a value line (null beside none); CSV in
// its last column, empty where the row stands beside no line.
TEST(MarkDesignedOff, JsonAndCsvSayItBesideTheDesignedReading) {
    std::vector<console::PreciseRow> rows =
        Rows("mips", 2837.0 / 20, {Figure({"ADD/SUB", FigureKind::Rate}, &kMipsLine, 3242.8, kUnitMips),
                                   Figure({"ADD/SUB", FigureKind::PerClock}, nullptr, 0.996, kUnitPerClock)});
    console::MarkDesignedOff(rows);
    EXPECT_NE(console::PreciseJson(rows[0]).find(",\"designed_off\":true"), std::string::npos) << console::PreciseJson(rows[0]);
    EXPECT_NE(console::PreciseJson(rows[1]).find(",\"designed_off\":null"), std::string::npos) << console::PreciseJson(rows[1]);
    EXPECT_EQ(OffCell(console::CsvHeader()), "designed_off");
    EXPECT_EQ(OffCell(console::PreciseCsv(rows[0], {})), "true");
    EXPECT_EQ(OffCell(console::PreciseCsv(rows[1], {})), "");
    rows[0].designedOff = false;
    EXPECT_EQ(OffCell(console::PreciseCsv(rows[0], {})), "false");
    // A block row leaves it empty, as every careful column.
    const std::string block = console::BlockCsv({CommandNamed("takt"), {}, {0.385}}, {}), header = console::CsvHeader();
    EXPECT_EQ(std::count(block.begin(), block.end(), ','), std::count(header.begin(), header.end(), ','));
}

// Once a run, after the results: every marked line named once, in the order
// first marked, with the factor; nothing where no reading is off.
TEST(OffReadings, NamesEachMarkedLineOnceWithTheFactor) {
    console::SetLanguage(console::LanguageCalled("en"));
    console::OffReadings none;
    for (const console::PreciseRow& r : Rows("or-asm", 0.1033, {Figure({"OR AL, BL", FigureKind::Latency},
                                                                       &kOrByteLine, 0.31, kUnitNs)}))
        none.Note(r);
    EXPECT_EQ(none.Warning(), "");

    console::OffReadings off;
    for (int round = 0; round < 2; ++round) {
        std::vector<console::PreciseRow> rows =
            Rows("flops", 4.3, {Figure({"FADD", FigureKind::Latency}, &kFlopsLine, 536.2, kUnitMflops),
                                Figure({"FADD", FigureKind::Throughput, 7}, &kFlopsLine, 3121.5, kUnitMflops)});
        for (console::PreciseRow& r : Rows("or-asm", 0.001, {Figure({"OR AL, BL", FigureKind::Latency},
                                                                    &kOrByteLine, 0.31, kUnitNs)}))
            rows.push_back(r);
        console::MarkDesignedOff(rows, 0);
        for (const console::PreciseRow& r : rows) off.Note(r);
    }
    EXPECT_EQ(off.Warning(),
              "zentorik: warning: designed readings more than 8 times outside the careful figures beside them "
              "(flops, or-asm 1: OR AL, BL), marked \"!\" in the careful report: the method did not measure what "
              "these lines name on this processor\n");
}

}  // namespace
