// What the console's output calls know of --output's file: whether one is
// being written, and the writing itself (platform/results_file_*.cpp).
#pragma once

#include <string>

namespace console {

bool ResultsFileOpen();
// The whole text into the file; false with errno where it could not be.
bool WriteResultsFile(const std::string& text);

}  // namespace console
