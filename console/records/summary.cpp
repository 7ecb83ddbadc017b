#include "records/summary.h"

#include <algorithm>

namespace console {

void Summary::Add(const Block& block) {
    for (size_t line = 0; line < block.values.size(); ++line) {
        auto row = std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) {
            return r.command == block.command && r.cpu == block.cpu && r.line == line;
        });
        if (row == rows_.end())
            row = rows_.insert(rows_.end(), Row{block.command, block.cpu, line, {}});
        row->readings.push_back(block.values[line]);
    }
}

}  // namespace console
