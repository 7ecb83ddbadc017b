// The Windows-1251 to UTF-8 table, byte by byte, against the C library's own
// converter where it has one, and the program's output where it has none.
#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "i18n/cp1251.h"
#include "run.h"

namespace {

// The C library's conversion of one byte, or "" when it has none for it.
std::string LibraryConversion(iconv_t converter, unsigned char byte) {
    char in[1] = {static_cast<char>(byte)}, out[8];
    char *inPtr = in, *outPtr = out;
    size_t inLeft = 1, outLeft = sizeof out;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) return "";
    return std::string(out, sizeof out - outLeft);
}

// One code point per byte, as UTF-8 decodes it; -1 for anything else.
long OnlyCodePoint(const std::string& s) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(s.data());
    if (s.size() == 1 && b[0] < 0x80) return b[0];
    if (s.size() == 2 && (b[0] & 0xE0) == 0xC0 && (b[1] & 0xC0) == 0x80 && b[0] >= 0xC2)
        return (b[0] & 0x1F) << 6 | (b[1] & 0x3F);
    if (s.size() == 3 && (b[0] & 0xF0) == 0xE0 && (b[1] & 0xC0) == 0x80 && (b[2] & 0xC0) == 0x80) {
        long code = (b[0] & 0x0F) << 12 | (b[1] & 0x3F) << 6 | (b[2] & 0x3F);
        return code >= 0x800 ? code : -1;
    }
    return -1;
}

TEST(Cp1251, EveryByteValue) {
    EXPECT_EQ(console::ToUtf8(""), "");  // byte 0 ends the line: nothing of it is converted
    iconv_t converter = iconv_open("UTF-8", "CP1251");
    std::set<long> seen;
    std::string all;
    for (unsigned byte = 1; byte < 256; ++byte) {
        char line[2] = {static_cast<char>(byte), 0};
        std::string utf8 = console::ToUtf8(line);
        all += utf8;
        long code = OnlyCodePoint(utf8);
        EXPECT_NE(code, -1) << "byte " << byte << " is not one UTF-8 character";
        if (byte < 0x80) {
            EXPECT_EQ(code, static_cast<long>(byte));
        }
        if (byte == 0x98) {
            EXPECT_EQ(code, 0xFFFD) << "the unassigned byte";
            continue;
        }
        EXPECT_TRUE(seen.insert(code).second) << "byte " << byte << " repeats U+" << std::hex << code;
        if (converter != reinterpret_cast<iconv_t>(-1)) {
            EXPECT_EQ(utf8, LibraryConversion(converter, static_cast<unsigned char>(byte)))
                << "byte " << byte;
        }
    }
    if (converter == reinterpret_cast<iconv_t>(-1))
        std::printf("(no CP1251 in this C library: the table is checked for its shape only)\n");
    else
        iconv_close(converter);
    // A whole line is its bytes' conversions in order.
    std::string line;
    for (unsigned byte = 1; byte < 256; ++byte) line += static_cast<char>(byte);
    EXPECT_EQ(console::ToUtf8(line.c_str()), all);
}

// The program's own output: UTF-8 whether or not the C library could
// convert, in the text and in JSON, into a pipe and into a file (where the
// Windows console writes the bytes themselves, with no code page between
// and no CR before a line's end).
struct Output {
    const char* label;
    std::vector<std::string> args;
    bool withoutLibraryConverter;
    bool toFile = false;
};

void PrintTo(const Output& o, std::ostream* os) { *os << o.label; }

class Cp1251Output : public ::testing::TestWithParam<Output> {};

TEST_P(Cp1251Output, IsUtf8) {
    RunOptions options = DesignedLanguage();
    if (GetParam().withoutLibraryConverter) {
        options.environment.push_back(std::string("LD_PRELOAD=") + NO_ICONV_LIBRARY);
        // A sanitizer build wants its runtime first among the libraries.
        const char* asan = std::getenv("ASAN_OPTIONS");
        options.environment.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") +
                                      ":verify_asan_link_order=0");
    }
    char path[] = "/tmp/zentorik-output-XXXXXX";
    if (GetParam().toFile) {
        const int file = mkstemp(path);
        ASSERT_GE(file, 0);
        close(file);
        options.stdoutPath = path;
    }
    RunResult r = RunZentorik(GetParam().args, options);
    if (GetParam().toFile) {
        std::ifstream file(path, std::ios::binary);
        r.out.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        unlink(path);
        EXPECT_EQ(r.out.find('\r'), std::string::npos);
    }
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string title = "**** Определение длины такта процессора ****";
    EXPECT_NE(r.out.find(title), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Длина такта процессора равна"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Cp1251Output,
    ::testing::Values(Output{"text", {"takt"}, false},
                      Output{"text_without_iconv", {"takt"}, true},
                      Output{"json_without_iconv", {"--json", "takt"}, true},
                      Output{"text_to_a_file", {"takt"}, false, true}),
    [](const ::testing::TestParamInfo<Output>& info) { return std::string(info.param.label); });

}  // namespace
