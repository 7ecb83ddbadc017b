#include "sink.h"

#include <iconv.h>

#include <cstdio>
#include <cstring>
#include <utility>

#include "../core/zentorik.h"

namespace console {
namespace {

bool rawOutput = false;
Block pending;

}  // namespace

void SetRawOutput(bool raw) { rawOutput = raw; }

std::string ToUtf8(const char* cp1251) {
    static iconv_t converter = iconv_open("UTF-8", "CP1251");
    std::string out;
    if (converter == reinterpret_cast<iconv_t>(-1)) return cp1251;  // no CP1251 here: keep the bytes
    size_t inLeft = std::strlen(cp1251);
    // Every Windows-1251 byte becomes at most 3 UTF-8 bytes.
    out.resize(inLeft * 3);
    char* in = const_cast<char*>(cp1251);
    char* outPtr = &out[0];
    size_t outLeft = out.size();
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
        if (iconv(converter, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
            // The one byte Windows-1251 leaves undefined (0x98): pass it on as '?'
            // rather than lose the rest of the line.
            ++in;
            --inLeft;
            *outPtr++ = '?';
            --outLeft;
        }
    }
    out.resize(out.size() - outLeft);
    return out;
}

Block TakeBlock(unsigned id) {
    Block block = std::move(pending);
    pending = Block();
    block.id = id;
    return block;
}

}  // namespace console

// Kept, not written: the front end writes a block once the measurement has
// returned, so nothing is written while one runs.
void AddStr(const char* text) {
    console::pending.lines.push_back(console::rawOutput ? std::string(text) : console::ToUtf8(text));
}

void NoteValue(double value) { console::pending.values.push_back(value); }
