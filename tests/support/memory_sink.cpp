// The results list in memory; it logs each append beside the platform calls.
#include "../../core/zentorik.h"
#include "recorder.h"

namespace recorder {

std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
}

std::vector<double>& Values() {
    static std::vector<double> values;
    return values;
}

std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

void Reset() {
    Lines().clear();
    Values().clear();
    Events().clear();
}

}  // namespace recorder

void AddStr(const char* text) {
    recorder::Lines().emplace_back(text);
    recorder::Events().push_back(std::string("AddStr ") + text);
}

void NoteValue(double value) { recorder::Values().push_back(value); }
