// The counter's rate as the Linux kernel calibrated it at boot, read out of
// its log. Pure: the log comes in as text, so the reading is checked against
// real logs' lines anywhere, and the accuracy benchmark reads the same line
// the console does.
#pragma once

#include <string>

namespace console {

// The MHz of the kernel's boot-time calibration line
// ("tsc: Detected 2445.404 MHz processor") in a kernel log, or 0 when the
// log has no such line.
double KernelCalibrationMHz(const std::string& log);

}  // namespace console
