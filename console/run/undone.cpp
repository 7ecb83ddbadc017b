#include "run/undone.h"

#include "i18n/language.h"

namespace console {

bool Undone::CarefulFiguresAhead() const {
    if (!precise_ || !stoppedBefore_) return false;
    for (size_t i = 0; i < commands_.size(); ++i) {
        const bool ahead = i >= stoppedBefore_.position || stoppedBefore_.round + 1 < rounds_;
        if (ahead && commands_[i] && commands_[i]->precise) return true;
    }
    return false;
}

// The careful figures of the block the signal came during, and the
// measurements from the first one that did not start.
std::string Undone::Note(size_t done, size_t total) const {
    std::string note = Format(Tr("zentorik: interrupted after %zu of %zu measurements"), done, total);
    std::vector<std::string> undone;
    if (carefulSkipped_)
        undone.push_back(Format(Tr("the careful figures of %s (round %zu on CPU %d)"), carefulSkipped_.command->name,
                                carefulSkipped_.round % repeat_ + 1, carefulSkipped_.cpu));
    if (done < total) {
        const size_t left = total - done;
        const bool careful = CarefulFiguresAhead();
        std::string what =
            Format(careful ? TrN("%zu measurement with its careful figures",
                                 "%zu measurements with their careful figures", left)
                           : TrN("%zu measurement", "%zu measurements", left),
                   left);
        if (stoppedBefore_)
            what += Format(Tr(" from %s in round %zu on CPU %d onward"), stoppedBefore_.command->name,
                           stoppedBefore_.round % repeat_ + 1, stoppedBefore_.cpu);
        undone.push_back(what);
    }
    if (undone.empty()) return note + Tr("; nothing was left undone");
    note += Tr("; left undone: ") + undone[0];
    if (undone.size() > 1) note += Tr(", and ") + undone[1];
    return note;
}

}  // namespace console
