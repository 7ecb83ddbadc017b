// Every value of the command identifier, 0 to 65535, sent to one zentorik.exe
// as WM_COMMAND, in each of the forms a command can take: from the menu, with
// a notification code beside the identifier, and as a control's notification
// with the control's handle. Only the identifier counts: the six bound ones
// append their block, every other one appends nothing, and every one is
// answered 0.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app.h"
#include "blocks.h"

namespace {

struct Form {
    const char* name;
    bool fromControl;  // the list box's handle as lParam
    WORD (*code)(unsigned id);
};

const Form kForms[] = {
    {"menu command", false, [](unsigned) -> WORD { return 0; }},
    {"accelerator", false, [](unsigned) -> WORD { return 1; }},
    // A different nonzero code for each identifier, so the sweep carries
    // every one of them.
    {"control notification", true,
     [](unsigned id) -> WORD { return static_cast<WORD>(1 + id % 0xFFFF); }},
};

TEST(EveryIdentifier, OnlyTheSixBoundOnesAppendTheirBlock) {
    for (const Form& form : kForms) {
        SCOPED_TRACE(form.name);
        ui::App app;
        const LPARAM control = form.fromControl ? reinterpret_cast<LPARAM>(app.list()) : 0;
        const auto start = std::chrono::steady_clock::now();

        std::vector<std::string> faults;  // the first few, each with its identifier
        size_t faultCount = 0;
        int count = 0;
        for (unsigned id = 0; id <= 0xFFFF; ++id) {
            const LRESULT answer = app.Command(static_cast<WORD>(id), form.code(id), control);
            const int now = app.Count();
            const ui::Block* block = ui::BlockOf(static_cast<WORD>(id));
            const int expected = block ? static_cast<int>(block->size()) : 0;
            if (answer != 0 || now - count != expected) {
                if (++faultCount <= 20)
                    faults.push_back("identifier " + std::to_string(id) + ": answer " +
                                     std::to_string(answer) + ", " + std::to_string(now - count) +
                                     " lines appended, not " + std::to_string(expected));
            }
            if (block && now - count == expected)
                ui::ExpectLastBlockAt(app.Lines(), static_cast<size_t>(count), *block);
            count = now;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%s: 65536 identifiers in %.1f s\n", form.name, seconds);

        std::string listed;
        for (const std::string& fault : faults) listed += "\n  " + fault;
        EXPECT_EQ(faultCount, 0u) << listed;

        // The six blocks once each, in the order of their identifiers, and
        // nothing else in the list.
        ui::Lines lines = app.Lines();
        size_t first = 0;
        for (const ui::Block& block : ui::kBlocks) {
            ui::ExpectBlockAt(lines, first, block);
            first += block.size();
        }
        EXPECT_EQ(lines.size(), first);

        EXPECT_TRUE(app.Answers()) << "the window no longer answers";
        EXPECT_EQ(app.CloseWith(WM_CLOSE), 0u);
    }
}

}  // namespace
