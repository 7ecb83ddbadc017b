// Menu 101 as the .exe carries it, and the menu driven by real input. Another
// process cannot walk a window's menu under Wine, so the resource is read
// from the .exe loaded as a data file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app.h"

namespace {

struct Item {
    std::u16string text;
    WORD id;  // 0 for a popup
    std::vector<Item> items;

    bool operator==(const Item& o) const {
        return text == o.text && id == o.id && items == o.items;
    }
};

std::string Utf8(const std::u16string& text) {
    int n = WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<const wchar_t*>(text.data()),
                                static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<const wchar_t*>(text.data()),
                        static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

void PrintTo(const Item& item, std::ostream* os) {
    *os << "\"" << Utf8(item.text) << "\" " << item.id;
    if (!item.items.empty()) {
        *os << " {";
        for (const Item& i : item.items) {
            *os << " ";
            PrintTo(i, os);
        }
        *os << " }";
    }
}

// A standard menu template: items of flags, an identifier unless the item
// is a popup, and a zero-terminated UTF-16 caption; a popup's items follow
// it; MF_END marks the last item of each level. Any flag beyond MF_POPUP and
// MF_END (grey, checked, separator, break ...) is reported as a failure.
class MenuReader {
public:
    MenuReader(const BYTE* data, DWORD size) : p_(data), end_(data + size) {}

    std::vector<Item> Read() {
        WORD version = Word(), headerSize = Word();
        EXPECT_EQ(version, 0) << "not a standard menu template";
        p_ += headerSize;
        return Level();
    }

private:
    std::vector<Item> Level() {
        std::vector<Item> items;
        for (;;) {
            if (p_ >= end_) {
                ADD_FAILURE() << "menu template ends inside a level";
                return items;
            }
            WORD flags = Word();
            EXPECT_EQ(flags & ~(MF_POPUP | MF_END), 0) << "flags " << std::hex << flags;
            Item item;
            item.id = (flags & MF_POPUP) ? 0 : Word();
            while (p_ + 2 <= end_) {
                char16_t c = static_cast<char16_t>(Word());
                if (!c) break;
                item.text += c;
            }
            if (flags & MF_POPUP) item.items = Level();
            items.push_back(item);
            if (flags & MF_END) return items;
        }
    }

    WORD Word() {
        if (p_ + 2 > end_) {
            p_ = end_ + 1;
            return MF_END;
        }
        WORD w = static_cast<WORD>(p_[0] | p_[1] << 8);
        p_ += 2;
        return w;
    }

    const BYTE* p_;
    const BYTE* end_;
};

BOOL CALLBACK CollectName(HMODULE, LPCSTR, LPSTR name, LONG_PTR names) {
    reinterpret_cast<std::vector<ULONG_PTR>*>(names)->push_back(reinterpret_cast<ULONG_PTR>(name));
    return TRUE;
}

BOOL CALLBACK CollectLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR languages) {
    reinterpret_cast<std::vector<WORD>*>(languages)->push_back(language);
    return TRUE;
}

TEST(MenuResource, Menu101InRussianWithTwoPopupsAndSixItems) {
    HMODULE exe = LoadLibraryExA(ui::WindowsPath(ZENTORIK_EXE).c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(exe, nullptr);

    std::vector<ULONG_PTR> names;
    EnumResourceNamesA(exe, RT_MENU, CollectName,
                       reinterpret_cast<LONG_PTR>(&names));
    EXPECT_EQ(names, (std::vector<ULONG_PTR>{101})) << "one menu, identified by the number 101";

    std::vector<WORD> languages;
    EnumResourceLanguagesA(exe, RT_MENU, MAKEINTRESOURCEA(101), CollectLanguage,
                           reinterpret_cast<LONG_PTR>(&languages));
    EXPECT_EQ(languages, (std::vector<WORD>{0x0419})) << "Russian only";

    HRSRC found = FindResourceExA(exe, RT_MENU, MAKEINTRESOURCEA(101),
                                  MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT));
    ASSERT_NE(found, nullptr);
    const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(exe, found)));
    ASSERT_NE(data, nullptr);
    std::vector<Item> menu = MenuReader(data, SizeofResource(exe, found)).Read();

    // No mnemonics: not one '&' in a caption.
    const std::vector<Item> expected = {
        {u"Время выполнения", 0,
         {{u"Команда ассемблера", 40009, {}}, {u"Команда Visual C", 40010, {}}}},
        {u"Параметры процессора", 0,
         {{u"Частота процессора", 40001, {}},
          {u"Длина такта", 40002, {}},
          {u"MIPS", 40011, {}},
          {u"FLOPS", 40012, {}}}},
    };
    EXPECT_EQ(menu, expected);
    FreeLibrary(exe);
}

// The menu bar's point at `x` pixels right of the client area's left edge,
// halfway up the bar, in screen coordinates.
POINT MenuBarPoint(const ui::App& app, int x) {
    POINT p{x, 0};
    ClientToScreen(app.window(), &p);
    p.y -= GetSystemMetrics(SM_CYMENU) / 2;
    return p;
}

std::string Click(POINT p) {
    return "xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1";
}

bool WaitForCount(const ui::App& app, int count) {
    for (int waited = 0; waited < 20000; waited += 50) {
        if (app.Count() >= count) return true;
        Sleep(50);
    }
    return false;
}

// A person's way through the menu, with X input events under Xvfb: a click
// on the first popup's caption opens it, Right moves to "Параметры
// процессора", and Return picks its first item, "Частота процессора". The
// block that appears proves that menu 101 is attached to the window and that
// its commands reach the window procedure. The test then leaves a screenshot
// of the window with a few blocks.
TEST(MenuInput, PickingFrequencyByMouseAndKeysAppendsItsBlock) {
    ui::App app;
    SetWindowPos(app.window(), HWND_TOP, 40, 40, 760, 520, SWP_SHOWWINDOW);
    ASSERT_EQ(app.Count(), 0);

    ASSERT_EQ(ui::RunOnHost(Click(MenuBarPoint(app, 12))), 0) << "xdotool";
    Sleep(300);
    ASSERT_EQ(ui::RunOnHost("xdotool key Right"), 0);
    Sleep(300);
    ASSERT_EQ(ui::RunOnHost("xdotool key Return"), 0);
    ASSERT_TRUE(WaitForCount(app, 3)) << "the menu's command never arrived";
    std::vector<std::string> lines = app.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(app.LineW(0), L"**** Определение частоты процессора ****");
    EXPECT_EQ(lines[2], "");

    // A few more blocks for the picture.
    for (WORD id : {40002, 40011, 40012, 40009}) app.Command(id);
    Sleep(500);  // the window draws them once its loop runs again
    RECT frame{};
    GetWindowRect(app.window(), &frame);
    std::string crop = std::to_string(frame.right - frame.left) + "x" +
                       std::to_string(frame.bottom - frame.top) + "+" +
                       std::to_string(frame.left) + "+" + std::to_string(frame.top);
    EXPECT_EQ(ui::RunOnHost("import -window root -crop " + crop + " +repage " + ZENTORIK_SCREENSHOT),
              0);
}

}  // namespace
