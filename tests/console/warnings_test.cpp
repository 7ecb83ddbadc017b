// The once-a-run warnings on fixed blocks and fixed CPU times: what they
// name, and what they leave out.
#include <gtest/gtest.h>

#include <string>

#include "i18n/language.h"
#include "run/warnings.h"

namespace {

// The folded statement reads 0 by design: a clamped line beside it is named,
// it is not, and a run where it alone reads 0 has nothing to warn of.
TEST(ClampedReadings, TheFoldedStatementIsNotNamedWhileAnotherClampedLineIs) {
    const Command* compiled = CommandNamed("or-compiled");
    ASSERT_NE(compiled, nullptr);
    ASSERT_EQ(compiled->lines[0], &kFoldedLine);

    console::ClampedReadings alone;
    alone.Note({compiled, {}, {0.0, 0.0745, 0.2016}});
    EXPECT_EQ(alone.Warning(), "");

    console::ClampedReadings beside;
    beside.Note({compiled, {}, {0.0, 0.0, 0.2016}});
    beside.Note({CommandNamed("or-asm"), {}, {0.0, 0.0146, 0.0581}});
    const std::string warning = beside.Warning();
    EXPECT_NE(warning.find("(or-compiled 2: b = a | 0xF0F0, or-asm 1: OR AL, BL)"), std::string::npos) << warning;
    EXPECT_EQ(warning.find("0x0A0A"), std::string::npos) << warning;
}

// Other work on a CPU is spoken of only where the run measured there: a run
// of identifiers bound to nothing stays on its CPU as long as it likes.
TEST(CpuSharing, AStayThatMeasuredNothingIsNotWarnedOf) {
    console::SetLanguage(console::LanguageCalled("en"));
    const console::CpuTime before{10.0, 1.0}, after{10.9, 1.1};  // 0.8 s of others' work in 1 s
    for (bool measured : {false, true}) {
        console::CpuSharing sharing;
        sharing.Arrive(3, 100.0, before);
        if (measured) sharing.Measured();
        sharing.Leave(101.0, after);
        const std::string warning = sharing.Warning();
        if (measured)
            EXPECT_EQ(warning.rfind("zentorik: warning: CPU 3 was busy with other work for 80% of the run", 0), 0u)
                << warning;
        else
            EXPECT_EQ(warning, "");
    }
    // Measured on the first CPU, nothing on the second, shared as much.
    console::CpuSharing sharing;
    sharing.Arrive(2, 100.0, before);
    sharing.Measured();
    sharing.Leave(101.0, before);
    sharing.Arrive(3, 101.0, before);
    sharing.Leave(102.0, after);
    EXPECT_EQ(sharing.Warning(), "");
}

// With the priority raise granted, other processes' work on the CPU ran
// while the run slept (a designed measurement sleeps 500 ms for its
// reference interval) and spoilt nothing: only interrupts and steal, which
// take the CPU at any priority, are warned of then. Without the raise, all
// other work is.
TEST(CpuSharing, WithThePriorityGrantedOnlyWorkThatTakesTheCpuFromALoopCounts) {
    console::SetLanguage(console::LanguageCalled("en"));
    struct Case {
        const char* what;
        bool granted;
        console::CpuTime after;  // from {10 s busy, 1 s own, 0.2 s interrupts}, 1 s later
        const char* warning;     // how the warning starts, or "" for none
    } cases[] = {
        {"others' work in the sleeps, raise refused", false, {10.9, 1.1, 0.2},
         "zentorik: warning: CPU 3 was busy with other work for 80% of the run"},
        {"the same work, raise granted", true, {10.9, 1.1, 0.2}, ""},
        {"interrupts, raise granted", true, {10.9, 1.1, 0.7},
         "zentorik: warning: CPU 3 was busy with other work for 50% of the run"},
        {"a few interrupts, raise granted", true, {10.9, 1.1, 0.25}, ""},
    };
    for (const Case& c : cases) {
        console::CpuSharing sharing(c.granted);
        sharing.Arrive(3, 100.0, {10.0, 1.0, 0.2});
        sharing.Measured();
        sharing.Leave(101.0, c.after);
        const std::string warning = sharing.Warning();
        if (*c.warning)
            EXPECT_EQ(warning.rfind(c.warning, 0), 0u) << c.what << ": " << warning;
        else
            EXPECT_EQ(warning, "") << c.what;
    }
}

}  // namespace
