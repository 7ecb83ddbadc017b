#include "records/sink.h"

#include <utility>

#include "../../core/zentorik.h"
#include "i18n/cp1251.h"

namespace console {
namespace {

bool rawOutput = false;
Block pending;

}  // namespace

void SetRawOutput(bool raw) { rawOutput = raw; }

Block TakeBlock(const Command* command) {
    Block block = std::move(pending);
    pending = Block();
    block.command = command;
    block.spread = TakeLineSpread();
    return block;
}

}  // namespace console

// Kept, not written: the front end writes a block once the measurement has
// returned, so nothing is written while one runs.
void AddStr(const char* text) {
    console::pending.lines.push_back(console::rawOutput ? std::string(text) : console::ToUtf8(text));
}

void NoteValue(double value) { console::pending.values.push_back(value); }
