// The command set: which menu identifier runs which measurement.
#include "zentorik.h"

namespace {

struct Row {
    unsigned id;
    Measurement run;
};

const Row kCommands[] = {
    {IDM_FREQUENCY, TestFrequency},
    {IDM_TAKT, TestTakt},
    {IDM_OR_ASM, TestAsm},
    {IDM_OR_COMPILED, TestCpp},
    {IDM_MIPS, TestMips},
    {IDM_FLOPS, TestFlops},
};

}  // namespace

Measurement BoundMeasurement(unsigned id) {
    for (const Row& row : kCommands)
        if (row.id == id) return row.run;
    return nullptr;
}

void RunCommand(unsigned id) {
    if (Measurement run = BoundMeasurement(id)) run();
}
