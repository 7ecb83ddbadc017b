// zentorik-pages: the bash completion and the manual page's OPTIONS section,
// written from the option table when the program is built.
//
//   zentorik-pages PAGE COMPLETION PAGE_OUT COMPLETION_OUT
//
// PAGE and COMPLETION are the committed files: everything in them but what
// the table gives is kept (the page's other sections; the completion up to
// and including its kBashMarker line, compare's own part), and the table's
// part is written anew. The build installs the written files; a test holds
// the committed ones to them, so that the repository shows what is shipped.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "../../core/zentorik.h"
#include "table.h"

namespace {

using console::Option;
using console::ValueKind;

const char kBashMarker[] = "# The program's own options, written from the option table";

std::string Joined(const std::vector<std::string>& words, const std::string& prefix = "") {
    std::string out;
    for (const std::string& word : words) out += (out.empty() ? "" : " ") + prefix + word;
    return out;
}

// ---- The manual page. ---------------------------------------------------------

std::string Roff(const std::string& text) {  // a literal word: its hyphens as minus signs
    std::string out;
    for (char c : text) out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
}

// "\fB\-\-repeat\fR \fIN\fR, \fB\-\-repeat=\fIN\fR", the forms in roff.
std::string RoffForms(const Option& option) {
    const std::string name = "\\fB" + Roff(option.name);
    std::string forms = option.shortName ? "\\fB" + Roff(option.shortName) + "\\fR, " : "";
    const std::string value = option.placeholder ? option.placeholder : "";
    switch (option.kind) {
        case ValueKind::None:
        case ValueKind::EndOfOptions: return forms + name + "\\fR";
        case ValueKind::OptionalCount:
            return forms + name + "\\fR [\\fI" + value + "\\fR], " + name + "=\\fI" + value + "\\fR";
        default: return forms + name + "\\fR \\fI" + value + "\\fR, " + name + "=\\fI" + value + "\\fR";
    }
}

std::string ManualOptions() {
    std::string text = ".SH OPTIONS\n"
                       ".\\\" Written from the option table (console/options/table.cpp): edit them there.\n";
    for (size_t i = 0; i < console::kOptionCount; ++i)
        text += ".TP\n" + RoffForms(console::kOptions[i]) + "\n" + console::kOptions[i].manual + "\n";
    return text;
}

// The page with its OPTIONS section, up to the next section, the table's.
bool WithOptions(const std::string& page, std::string& out) {
    const size_t start = page.find("\n.SH OPTIONS\n");
    if (start == std::string::npos) return false;
    const size_t end = page.find("\n.SH ", start + 1);
    if (end == std::string::npos) return false;
    out = page.substr(0, start + 1) + ManualOptions() + page.substr(end + 1);
    return true;
}

// ---- The bash completion. -----------------------------------------------------

// What the word after an option, or joined to it, is offered; the kinds
// are tested in this order.
std::string ValueBranches() {
    std::string text;
    const auto each = [](ValueKind kind, std::string (*branch)(const Option&)) {
        std::string out;
        for (size_t i = 0; i < console::kOptionCount; ++i)
            if (console::kOptions[i].kind == kind) out += branch(console::kOptions[i]);
        return out;
    };
    // A word from a list: the list, bare after the option and joined to it.
    const auto words = [](const Option& o) {
        const std::string name = o.name, list = Joined(o.values());
        return "    if [[ $prev == " + name + " ]]; then\n"
               "        COMPREPLY=($(compgen -W \"" + list + "\" -- \"$cur\"))\n"
               "        return\n"
               "    fi\n"
               "    if [[ $cur == " + name + "=* ]]; then\n"
               "        COMPREPLY=($(compgen -W \"" + Joined(o.values(), name + "=") + "\" -- \"$cur\"))\n"
               "        return\n"
               "    fi\n";
    };
    text += "    # After an option that takes a word, its words.\n" + each(ValueKind::Word, words);
    text += "    # A count is the user's: there is nothing to offer. After a bare\n"
            "    # optional count's option the next word may be its count or a\n"
            "    # command: the commands are offered, as anywhere else.\n";
    text += each(ValueKind::Count, [](const Option& o) {
        const std::string name = o.name;
        return "    if [[ $prev == " + name + " || $cur == " + name + "=* ]]; then\n"
               "        COMPREPLY=()\n"
               "        return\n"
               "    fi\n";
    });
    text += each(ValueKind::OptionalCount, [](const Option& o) {
        return "    if [[ $cur == " + std::string(o.name) + "=* ]]; then\n"
               "        COMPREPLY=()\n"
               "        return\n"
               "    fi\n";
    });
    text += "    # A CPU list: numbers are the user's; its words are offered.\n" + each(ValueKind::CpuList, words);
    text += "    # A language follows.\n";
    text += each(ValueKind::Language, [](const Option& o) {
        const std::string name = o.name;
        return "    if [[ $prev == " + name + " || $cur == " + name + "=* ]]; then\n"
               "        COMPREPLY=($(compgen -W \"" + Joined(o.values()) + "\" -- \"${cur#" + name + "=}\"))\n"
               "        return\n"
               "    fi\n";
    });
    return text;
}

std::string BashOptions() {
    std::vector<std::string> names, forms;
    for (size_t i = 0; i < kCommandCount; ++i) names.push_back(kCommandTable[i].name);
    for (size_t i = 0; i < console::kOptionCount; ++i)
        for (const std::string& form : console::TypedForms(console::kOptions[i])) forms.push_back(form);
    const std::string lang = console::OptionOfKind(ValueKind::Language)->name;
    const std::string end = console::OptionOfKind(ValueKind::EndOfOptions)->name;
    return "# (console/options/table.cpp) when the program is built: edit them there.\n"
           "_zentorik() {\n"
           "    local cur prev word\n"
           "    cur=${COMP_WORDS[COMP_CWORD]}\n"
           "    prev=${COMP_WORDS[COMP_CWORD-1]}\n"
           "    # compare opens the line (after " + lang + " and its language at most): the\n"
           "    # rest is its own.\n"
           "    local first=1\n"
           "    while [[ ${COMP_WORDS[first]-} == " + lang + " || ${COMP_WORDS[first]-} == " + lang +
           "=* ]] && ((first < COMP_CWORD)); do\n"
           "        [[ ${COMP_WORDS[first]} == " + lang + " ]] && first=$((first + 2)) || first=$((first + 1))\n"
           "    done\n"
           "    if ((first < COMP_CWORD)) && [[ ${COMP_WORDS[first]} == compare ]]; then\n"
           "        _zentorik_compare\n"
           "        return\n"
           "    fi\n"
           "    local names=\"" + Joined(names) + "\"\n"
           "    local options=\"" + Joined(forms) + "\"\n"
           "\n" + ValueBranches() +
           "    # After \"" + end + "\" every word is a command.\n"
           "    for word in \"${COMP_WORDS[@]:1:COMP_CWORD-1}\"; do\n"
           "        if [[ $word == " + end + " ]]; then\n"
           "            COMPREPLY=($(compgen -W \"$names\" -- \"$cur\"))\n"
           "            return\n"
           "        fi\n"
           "    done\n"
           "    if [[ $cur == -* ]]; then\n"
           "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
           "        # A form that takes its value in the same word: no space after it.\n"
           "        [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace\n"
           "    elif ((COMP_CWORD == first)); then\n"
           "        COMPREPLY=($(compgen -W \"$names compare\" -- \"$cur\"))\n"
           "    else\n"
           "        COMPREPLY=($(compgen -W \"$names\" -- \"$cur\"))\n"
           "    fi\n"
           "}\n"
           "complete -F _zentorik zentorik\n";
}

// The completion up to its marker line, then the table's part.
bool WithBashOptions(const std::string& script, std::string& out) {
    const size_t marker = script.find(std::string("\n") + kBashMarker);
    if (marker == std::string::npos) return false;
    const size_t line = script.find('\n', marker + 1);
    if (line == std::string::npos) return false;
    out = script.substr(0, line + 1) + BashOptions();
    return true;
}

bool Read(const char* path, std::string& text) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream read;
    read << file.rdbuf();
    text = read.str();
    return file.good() || file.eof();
}

bool Write(const char* path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    return static_cast<bool>(file.flush());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: zentorik-pages PAGE COMPLETION PAGE_OUT COMPLETION_OUT\n";
        return 2;
    }
    std::string page, script, pageOut, scriptOut;
    if (!Read(argv[1], page) || !WithOptions(page, pageOut)) {
        std::cerr << "zentorik-pages: " << argv[1] << ": no OPTIONS section followed by another\n";
        return 1;
    }
    if (!Read(argv[2], script) || !WithBashOptions(script, scriptOut)) {
        std::cerr << "zentorik-pages: " << argv[2] << ": no line opening with \"" << kBashMarker << "\"\n";
        return 1;
    }
    if (!Write(argv[3], pageOut) || !Write(argv[4], scriptOut)) {
        std::cerr << "zentorik-pages: cannot write " << argv[3] << " or " << argv[4] << "\n";
        return 1;
    }
    return 0;
}
