// What the window draws of the results it holds, read back from the screen:
// after each change of size, the list box's pixels are held against the
// same list box drawn again from scratch.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app.h"

namespace {

struct Picture {
    LONG width = 0, height = 0;
    std::vector<unsigned char> gray;  // one byte a pixel, row by row

    // The pixels of rows [top, bottom) darker than the white background.
    size_t Ink(LONG top, LONG bottom) const {
        size_t ink = 0;
        for (LONG y = top; y < bottom && y < height; ++y)
            for (LONG x = 0; x < width; ++x) ink += gray[static_cast<size_t>(y * width + x)] < 128;
        return ink;
    }
};

// The list box as the screen shows it, once the program's loop has drawn
// what it had to draw.
Picture Shot(const ui::App& app) {
    EXPECT_TRUE(app.Answers());
    Sleep(400);
    RECT r{};
    GetWindowRect(app.list(), &r);
    Picture p;
    p.width = r.right - r.left;
    p.height = r.bottom - r.top;
    static int serial = 0;
    std::string path = std::string(ZENTORIK_TEST_DIR) + "/repaint-" +
                       std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial) + ".gray";
    std::string crop = std::to_string(p.width) + "x" + std::to_string(p.height) + "+" +
                       std::to_string(r.left) + "+" + std::to_string(r.top);
    EXPECT_EQ(ui::RunOnHost("import -window root -crop " + crop + " +repage -depth 8 gray:" + path), 0);
    std::string file = ui::WindowsPath(path);
    if (FILE* f = std::fopen(file.c_str(), "rb")) {
        p.gray.resize(static_cast<size_t>(p.width * p.height));
        size_t read = std::fread(p.gray.data(), 1, p.gray.size(), f);
        std::fclose(f);
        EXPECT_EQ(read, p.gray.size()) << "a picture of another size than the list box";
        p.gray.resize(read);
    }
    DeleteFileA(file.c_str());
    return p;
}

size_t Differing(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height || a.gray.size() != b.gray.size())
        return static_cast<size_t>(-1);
    size_t n = 0;
    for (size_t i = 0; i < a.gray.size(); ++i) n += a.gray[i] != b.gray[i];
    return n;
}

// The picture once two in a row agree: on a busy machine the screen can
// take longer than one look to show what the window drew. A list box that
// leaves a stale picture leaves it for good, so this hides no fault.
Picture Settled(const ui::App& app) {
    Picture last = Shot(app);
    for (int look = 0; look < 5; ++look) {
        Picture next = Shot(app);
        if (Differing(last, next) == 0) break;
        last = next;
    }
    return last;
}

// The list box drawn again from nothing: what it shows when it shows what it
// holds.
Picture Redrawn(const ui::App& app) {
    RedrawWindow(app.list(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
    return Settled(app);
}

// A list of results too long for the window at any size here, each change
// of size followed by the list box's pixels against the same list box drawn
// again: a move that leaves a stale or blank picture shows as pixels that
// differ. Where the window grew, the part it uncovered must hold text too,
// or the comparison would hold nothing.
TEST(Repaint, TheListDrawsWhatItHoldsAfterEveryChangeOfSize) {
    ui::App app;
    LONG line = app.ItemHeight();
    app.ResizeClient(220, 8 * line);
    while (app.Count() < 60) ASSERT_EQ(app.Command(40009), 0);  // OR blocks: the widest lines

    struct Step {
        const char* name;
        const char* file;  // the screenshot it leaves: zentorik-wine-FILE.png
        int show;          // a ShowWindow command, or 0 for a new client size
        LONG width, rows;  // that size
    };
    const Step steps[] = {
        {"grown", "grown", 0, 700, 24},
        {"minimised and restored", "restored", SW_MINIMIZE, 0, 0},
        {"maximised", "maximised", SW_MAXIMIZE, 0, 0},
        {"restored from maximised", "unmaximised", SW_RESTORE, 0, 0},
        {"shrunk", "shrunk", 0, 300, 10},
        {"grown again", "grown-again", 0, 760, 30},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        RECT before{};
        GetClientRect(app.window(), &before);
        if (step.show == SW_MINIMIZE) {
            ShowWindow(app.window(), SW_MINIMIZE);
            ASSERT_TRUE(app.Answers());
            ShowWindow(app.window(), SW_RESTORE);
        } else if (step.show) {
            ShowWindow(app.window(), step.show);
        } else {
            app.ResizeClient(step.width, step.rows * line);
        }
        Picture shown = Settled(app);
        ui::LeaveScreenshot(app, step.file);
        Picture fresh = Redrawn(app);
        ASSERT_FALSE(fresh.gray.empty());
        EXPECT_GT(fresh.Ink(0, line), 0u) << "the first line is drawn";
        if (fresh.height > before.bottom + line) {
            EXPECT_GT(fresh.Ink(before.bottom, fresh.height), 0u) << "lines below the old height";
        }
        EXPECT_EQ(Differing(shown, fresh), 0u) << "pixels of the list box not drawn as it holds them";
    }
}

}  // namespace
