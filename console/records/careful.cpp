#include "records/careful.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace console {

bool OutsideCarefulFigures(double designed, const std::vector<double>& careful) {
    if (careful.empty() || !std::isfinite(designed)) return false;
    const auto [smallest, largest] = std::minmax_element(careful.begin(), careful.end());
    return designed < *smallest / kDesignedOffFactor || designed > *largest * kDesignedOffFactor;
}

void MarkDesignedOff(std::vector<PreciseRow>& rows, size_t first) {
    for (size_t i = first; i < rows.size(); ++i) {
        PreciseRow& row = rows[i];
        const ValueLine* line = row.figure.beside;
        row.designedOff = false;
        if (!line || row.designed == ClampedReading(*line)) continue;
        std::vector<double> careful;
        for (size_t j = first; j < rows.size(); ++j) {
            const PreciseFigure& f = rows[j].figure;
            if (f.beside == line && std::strcmp(f.unit, line->unit) == 0 && RanClean(f.runs, f.cleanRuns) &&
                std::isfinite(f.value) && f.value > 0)
                careful.push_back(f.value);
        }
        row.designedOff = OutsideCarefulFigures(row.designed, careful);
    }
}

}  // namespace console
