#include "kernel_calibration.h"

#include <cstdlib>
#include <cstring>

namespace console {

double KernelCalibrationMHz(const std::string& log) {
    const std::string marker = "tsc: Detected ";
    for (size_t at = log.find(marker); at != std::string::npos; at = log.find(marker, at + 1)) {
        const char* number = log.c_str() + at + marker.size();
        char* end = nullptr;
        double mhz = std::strtod(number, &end);
        if (end != number && std::strncmp(end, " MHz", 4) == 0) return mhz;
    }
    return 0;
}

}  // namespace console
