// What a signal left undone of a run, said in one line when it ends.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "../../core/zentorik.h"

namespace console {

// A measurement the run reached.
struct Step {
    const Command* command = nullptr;
    size_t round = 0;  // of the whole run, from 0
    int cpu = -1;
    size_t position = 0;  // in the command list
    explicit operator bool() const { return command != nullptr; }
};

class Undone {
public:
    // The run's command list, run `repeat` times on each CPU, `rounds` in
    // all; K of the careful figures, 0 without them.
    Undone(const std::vector<const Command*>& commands, unsigned repeat, size_t rounds, unsigned precise)
        : commands_(commands), repeat_(repeat), rounds_(rounds), precise_(precise) {}

    // The first measurement a signal kept from starting.
    void StoppedBefore(const Step& step) { stoppedBefore_ = step; }
    bool Stopped() const { return static_cast<bool>(stoppedBefore_); }
    // A measurement whose careful figures a signal during it kept from
    // starting.
    void CarefulSkipped(const Step& step) { carefulSkipped_ = step; }

    // "zentorik: interrupted after 3 of 7 measurements; left undone: ...".
    std::string Note(size_t done, size_t total) const;

private:
    // Whether a measurement with careful figures is among those from
    // stoppedBefore_ on.
    bool CarefulFiguresAhead() const;

    const std::vector<const Command*>& commands_;
    const unsigned repeat_;
    const size_t rounds_;
    const unsigned precise_;
    Step stoppedBefore_, carefulSkipped_;
};

}  // namespace console
