// zentorik-cli.exe on a console of its own, read back from the console's
// screen buffer: what it writes there must be the console's own characters
// (the wide-character write), whatever the console's code page, where UTF-8
// bytes written as bytes would be read in that code page and come out as
// other letters. A Windows test: it runs under Wine.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// A Unix path as Windows programs under Wine name it (drive Z: is the root).
std::wstring WindowsPath(const std::string& path) {
    std::wstring out = L"Z:";
    for (char c : path) out += c == '/' ? L'\\' : static_cast<wchar_t>(c);
    return out;
}

// Everything on the console's screen buffer, row after row.
std::wstring ScreenText(HANDLE console) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(console, &info)) return L"";
    std::wstring text;
    std::wstring row(static_cast<size_t>(info.dwSize.X), L' ');
    for (SHORT y = 0; y < info.dwSize.Y; ++y) {
        DWORD read = 0;
        ReadConsoleOutputCharacterW(console, &row[0], info.dwSize.X, COORD{0, y}, &read);
        text += row.substr(0, read) + L"\n";
    }
    return text;
}

HANDLE OpenScreen() {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       OPEN_EXISTING, 0, nullptr);
}

class OwnConsole : public ::testing::Test {
protected:
    void SetUp() override {
        FreeConsole();
        ASSERT_TRUE(AllocConsole()) << GetLastError();
        // A code page that is not UTF-8 and has no Cyrillic.
        ASSERT_TRUE(SetConsoleOutputCP(1252));
        screen_ = OpenScreen();
        ASSERT_NE(screen_, INVALID_HANDLE_VALUE);
    }
    void TearDown() override {
        CloseHandle(screen_);
        FreeConsole();
    }
    HANDLE screen_ = INVALID_HANDLE_VALUE;
};

const wchar_t kTitle[] = L"**** Определение длины такта процессора ****";

TEST_F(OwnConsole, TheConsoleShowsTheLettersItWasGiven) {
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = screen_;
    start.hStdError = screen_;
    std::wstring command = L"\"" + WindowsPath(ZENTORIK_CLI_EXE) + L"\" --lang ru takt";
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                               &process))
        << GetLastError();
    ASSERT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(status, 0u);
    const std::wstring screen = ScreenText(screen_);
    EXPECT_NE(screen.find(kTitle), std::wstring::npos);
    // The context line on standard error, through the same write.
    EXPECT_NE(screen.find(L"процессор"), std::wstring::npos);
}

// The check above can fail: the same title's UTF-8 bytes, written to this
// console as bytes, come out as other letters.
TEST_F(OwnConsole, Utf8BytesAsBytesWouldNotReadRight) {
    const char utf8[] = "\xd0\x9e\xd0\xbf\xd1\x80\xd0\xb5\xd0\xb4\xd0\xb5\xd0\xbb\xd0\xb5\xd0\xbd\xd0\xb8\xd0\xb5\n";
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(screen_, utf8, sizeof utf8 - 1, &written, nullptr));
    const std::wstring screen = ScreenText(screen_);
    EXPECT_EQ(screen.find(L"Определение"), std::wstring::npos);
    EXPECT_NE(screen.find(L"Ð"), std::wstring::npos);  // 0xD0 in code page 1252
}

}  // namespace
