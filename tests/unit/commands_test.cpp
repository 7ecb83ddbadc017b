// The command set and the order of every measurement's platform calls and
// appends, on the recording platform (the sleeps take no time).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "harness.h"
#include "precise.h"
#include "recorder.h"
#include "texts.h"
#include "zentorik.h"

namespace {

using Events = std::vector<std::string>;

struct Bound {
    unsigned id;
    size_t lines;
};

const Bound kBound[] = {{IDM_FREQUENCY, 3}, {IDM_TAKT, 3}, {IDM_OR_ASM, 5},
                        {IDM_OR_COMPILED, 5}, {IDM_MIPS, 3}, {IDM_FLOPS, 3}};

class CommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        recorder::Reset();
        recorder::ResetPriorities();
    }
};

TEST_F(CommandsTest, EveryIdentifierRunsItsRowOrNothing) {
    for (unsigned id = 0; id <= 0xFFFF; ++id) {
        recorder::Reset();
        std::strcpy(TempS, "left as it was");
        RunCommand(id);
        auto bound = std::find_if(std::begin(kBound), std::end(kBound),
                                  [id](const Bound& b) { return b.id == id; });
        if (bound == std::end(kBound)) {
            ASSERT_TRUE(recorder::Events().empty()) << "identifier " << id;
            ASSERT_STREQ(TempS, "left as it was") << "identifier " << id;
        } else {
            ASSERT_EQ(recorder::Lines().size(), bound->lines) << "identifier " << id;
            ASSERT_EQ(recorder::Lines().front().rfind("**** ", 0), 0u);
            ASSERT_EQ(recorder::Lines().back(), "");
            ASSERT_STREQ(TempS, "");
        }
    }
}

// One scope's platform calls, from a normal process.
Events Scope(std::vector<std::string> inside) {
    Events events = {"GetPriorityClass", "GetThreadPriority", "SetPriorityClass 256",
                     "SetThreadPriority 15", "Sleep 10"};
    events.insert(events.end(), inside.begin(), inside.end());
    events.push_back("SetThreadPriority 0");
    events.push_back("SetPriorityClass 32");
    return events;
}

// The events without the appended texts, which other tests check.
Events Calls() {
    Events calls;
    for (const std::string& e : recorder::Events())
        calls.push_back(e.rfind("AddStr ", 0) == 0 ? std::string("AddStr") : e);
    return calls;
}

Events Concat(std::initializer_list<Events> parts) {
    Events all;
    for (const Events& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A pair's marks: one before its first counter read, one after its last.
const Events kPair = {"MarkThread", "MarkThread"};

TEST_F(CommandsTest, SingleValueMeasurementsTakeOneScopeThenAppend) {
    for (unsigned id : {IDM_FREQUENCY, IDM_TAKT}) {
        recorder::Reset();
        RunCommand(id);
        EXPECT_EQ(Calls(), Concat({Scope({"Sleep 500"}), {"AddStr", "AddStr", "AddStr"}}))
            << "identifier " << id;
    }
    for (unsigned id : {IDM_MIPS, IDM_FLOPS}) {
        recorder::Reset();
        RunCommand(id);
        EXPECT_EQ(Calls(), Concat({Scope(Concat({{"Sleep 500"}, kPair})),
                                   {"AddStr", "AddStr", "AddStr"}}))
            << "identifier " << id;
    }
}

// A pair the thread was switched out of is timed again from the settle
// sleep on, inside the same scope; the reference interval is not taken
// again. After the last attempt the reading stands and the block is whole.
TEST_F(CommandsTest, ASwitchedOutPairIsTimedAgainABoundedNumberOfTimes) {
    struct Case {
        unsigned id;
        unsigned switches;  // pairs answered as switched out
        unsigned attempts;  // of the first pair
        uint64_t unclean;
    };
    const Case cases[] = {{IDM_MIPS, 1, 2, 0},
                          {IDM_FLOPS, 3, 4, 0},
                          {IDM_MIPS, kPairAttempts - 1, kPairAttempts, 0},
                          {IDM_MIPS, kPairAttempts, kPairAttempts, 1},
                          {IDM_FLOPS, 1000, kPairAttempts, 1},
                          {IDM_OR_ASM, 2, 3, 0}};
    for (const Case& c : cases) {
        recorder::Reset();
        recorder::SwitchesAhead() = c.switches;
        const PairTally before = PairsSoFar();
        RunCommand(c.id);
        recorder::SwitchesAhead() = 0;
        Events inside = {"Sleep 500"};
        for (unsigned a = 0; a < c.attempts; ++a)
            inside = Concat({inside, a ? Events{"Sleep 10"} : Events{}, kPair});
        Events calls = Calls();
        ASSERT_GE(calls.size(), inside.size() + 5) << "identifier " << c.id;
        Events firstScope(calls.begin(), calls.begin() + static_cast<long>(inside.size()) + 7);
        EXPECT_EQ(firstScope, Scope(inside)) << "identifier " << c.id << ", " << c.switches;
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "Sleep 500"), 1);
        EXPECT_EQ(recorder::Lines().size(), c.id == IDM_OR_ASM ? 5u : 3u);
        EXPECT_EQ(PairsSoFar().retimed - before.retimed, c.attempts - 1) << c.id;
        EXPECT_EQ(PairsSoFar().unclean - before.unclean, c.unclean) << c.id;
        EXPECT_EQ(PairsSoFar().pairs - before.pairs, c.id == IDM_OR_ASM ? 3u : 1u);
        EXPECT_FALSE(recorder::Raised());
    }
}

// Its chains are kCoreClockRepeats pairs, each asked whether it ran clean.
TEST_F(CommandsTest, CoreClockTakesOneScopeWithoutASleptIntervalThenAppends) {
    CommandNamed("core-clock")->run();
    Events pairs;
    for (uint32_t i = 0; i < kCoreClockRepeats; ++i) pairs = Concat({pairs, kPair});
    EXPECT_EQ(Calls(), Concat({Scope(pairs), {"AddStr", "AddStr", "AddStr"}}));
    EXPECT_EQ(recorder::Lines().front(), kCoreClockTitle);
}

// A disturbed pair of core-clock's chains is timed again after the settle
// sleep, and one that never ran clean is counted as the designed pairs are:
// its reading stands among the others.
TEST_F(CommandsTest, CoreClockTimesADisturbedPairAgainAndCountsOneThatNeverRanClean) {
    const PairTally before = PairsSoFar();
    recorder::SwitchesAhead() = kPairAttempts + 2;
    CommandNamed("core-clock")->run();
    EXPECT_EQ(recorder::SwitchesAhead(), 0u);
    EXPECT_EQ(PairsSoFar().pairs - before.pairs, kCoreClockRepeats);
    EXPECT_EQ(PairsSoFar().retimed - before.retimed, kPairAttempts - 1 + 2);
    EXPECT_EQ(PairsSoFar().unclean - before.unclean, 1u);
    Events calls = Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Sleep 10"), static_cast<long>(1 + kPairAttempts - 1 + 2));
    EXPECT_EQ(recorder::Lines().size(), 3u);
    EXPECT_FALSE(recorder::Raised());
}

// One table for every front end: each name and menu identifier once, the
// menu's six in menu order, then the commands the menu lacks, which no
// identifier reaches.
TEST_F(CommandsTest, TheTableHoldsEachCommandOnce) {
    const char* names[] = {"or-asm", "or-compiled", "frequency", "takt", "mips", "flops", "core-clock"};
    const unsigned ids[] = {IDM_OR_ASM, IDM_OR_COMPILED, IDM_FREQUENCY, IDM_TAKT,
                            IDM_MIPS,   IDM_FLOPS,       kNoMenuItem};
    ASSERT_EQ(kCommandCount, 7u);
    for (size_t i = 0; i < kCommandCount; ++i) {
        const Command& c = kCommandTable[i];
        EXPECT_STREQ(c.name, names[i]);
        EXPECT_EQ(c.id, ids[i]);
        EXPECT_EQ(CommandNamed(names[i]), &c);
        EXPECT_EQ(MenuCommand(c.id), c.InWindow() ? &c : nullptr) << c.name;
        EXPECT_EQ(BoundMeasurement(c.id), c.InWindow() ? c.run : nullptr) << c.name;
        EXPECT_EQ(c.caption != nullptr, c.InWindow()) << c.name;
        EXPECT_EQ(c.about != nullptr, !c.InWindow()) << c.name;  // --help says something of each
    }
    EXPECT_EQ(CommandNamed("core"), nullptr);
    EXPECT_EQ(CommandNamed("CORE-CLOCK"), nullptr);
}

// Each row's value lines are the ones its block appends, printed with the
// decimals its format gives; its expected run time is its sleeps and work.
TEST_F(CommandsTest, EachRowDescribesTheBlockItsMeasurementAppends) {
    const struct {
        const char* name;
        std::vector<int> decimals;
        double seconds;
    } rows[] = {{"or-asm", {4, 4, 4}, 0.53},    {"or-compiled", {4, 4, 4}, 0.53},
                {"frequency", {0}, 0.51},       {"takt", {4}, 0.51},
                {"mips", {0}, 0.51},            {"flops", {6}, 0.51},
                {"core-clock", {1}, 0.03}};
    ASSERT_EQ(std::size(rows), kCommandCount);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Command* command = CommandNamed(row.name);
        ASSERT_NE(command, nullptr);
        recorder::Reset();
        command->run();
        ASSERT_EQ(command->LineCount(), recorder::Lines().size() - 2);  // title and empty line
        for (size_t line = 0; line < command->LineCount(); ++line) {
            EXPECT_EQ(Decimals(*command->lines[line]), row.decimals[line]) << line;
            EXPECT_EQ(command->LineIndex(command->lines[line]), static_cast<int>(line));
        }
        EXPECT_DOUBLE_EQ(command->ExpectedSeconds(), row.seconds);
    }
    EXPECT_EQ(CommandNamed("mips")->LineIndex(&kTaktLine), -1);
    EXPECT_EQ(CommandNamed("mips")->LineIndex(nullptr), -1);
}

TEST_F(CommandsTest, OrSuitesTakeThreeScopesAndAppendAfterEach) {
    for (unsigned id : {IDM_OR_ASM, IDM_OR_COMPILED}) {
        recorder::Reset();
        RunCommand(id);
        EXPECT_EQ(Calls(), Concat({Scope(Concat({{"Sleep 500"}, kPair})), {"AddStr", "AddStr"},
                                   Scope(kPair), {"AddStr"}, Scope(kPair), {"AddStr", "AddStr"}}))
            << "identifier " << id;
        // Title, minimum, average, maximum, empty.
        const std::vector<std::string>& lines = recorder::Lines();
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[0], id == IDM_OR_ASM ? kAsmTitle : kCppTitle);
        const char* formats[] = {kOrMinimumFormat, kOrAverageFormat, kOrMaximumFormat};
        for (int stage = 0; stage < 3; ++stage) {
            std::string format = formats[stage];
            std::string fixed = format.substr(0, format.find("%1.4f"));
            EXPECT_EQ(lines[1 + stage].rfind(fixed, 0), 0u) << lines[1 + stage];
        }
        EXPECT_EQ(lines[4], "");
    }
}

TEST_F(CommandsTest, SavedPrioritiesAreWrittenBackThreadFirst) {
    recorder::PriorityClass() = 0x4000;  // BELOW_NORMAL_PRIORITY_CLASS
    recorder::ThreadPriority() = -2;     // THREAD_PRIORITY_LOWEST
    RunCommand(IDM_TAKT);
    const Events& events = recorder::Events();
    ASSERT_GE(events.size(), 2u);
    auto restore = std::find(events.begin(), events.end(), "SetThreadPriority -2");
    ASSERT_NE(restore, events.end());
    ASSERT_NE(restore + 1, events.end());
    EXPECT_EQ(*(restore + 1), "SetPriorityClass 16384");
    EXPECT_EQ(recorder::PriorityClass(), 0x4000u);
    EXPECT_EQ(recorder::ThreadPriority(), -2);
}

TEST_F(CommandsTest, NoLineIsAppendedWhileAScopeIsOpen) {
    for (const Bound& b : kBound) {
        recorder::Reset();
        RunCommand(b.id);
        bool raised = false;
        for (const std::string& e : recorder::Events()) {
            if (e == "SetPriorityClass 256") raised = true;
            if (e == "SetPriorityClass 32") raised = false;
            EXPECT_FALSE(raised && e.rfind("AddStr", 0) == 0) << "identifier " << b.id;
        }
        EXPECT_FALSE(recorder::Raised());
    }
}

TEST_F(CommandsTest, ASecondRunAppendsASecondBlockBelowTheFirst) {
    for (const Bound& b : kBound) {
        recorder::Reset();
        RunCommand(b.id);
        std::vector<std::string> first = recorder::Lines();
        RunCommand(b.id);
        const std::vector<std::string>& lines = recorder::Lines();
        ASSERT_EQ(lines.size(), 2 * b.lines);
        EXPECT_TRUE(std::equal(first.begin(), first.end(), lines.begin()));
        EXPECT_EQ(lines[b.lines], first[0]);  // the same title opens the second block
        // Each run takes its own reference interval.
        EXPECT_EQ(std::count(recorder::Events().begin(), recorder::Events().end(), "Sleep 500"), 2);
    }
}

}  // namespace
