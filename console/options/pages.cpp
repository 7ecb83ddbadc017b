// zentorik-pages: the bash completion, the manual page's OPTIONS section and
// its lists of compare's and time's options, written from the option tables
// when the program is built.
//
//   zentorik-pages PAGE COMPLETION PAGE_OUT COMPLETION_OUT
//
// PAGE and COMPLETION are the committed files: everything in them but what
// the tables give is kept (the page's other sections and the prose of
// COMPARING RUNS and TIMING AN INSTRUCTION; the completion up to and
// including its kBashMarker line),
// and the tables' part is written anew. The build installs the written files; a test holds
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
using console::OptionTable;
using console::ValueKind;

const char kBashMarker[] = "# The options of zentorik, of zentorik compare and of zentorik time, written";
// The lines that open and close compare's list in COMPARING RUNS, and
// time's in TIMING AN INSTRUCTION.
const char kCompareOpening[] =
    ".\\\" compare's options, written from its option table (console/options/compare_table.cpp):\n"
    ".\\\" edit them there.\n";
const char kCompareClosing[] = ".\\\" The end of compare's options.\n";
const char kTimeOpening[] =
    ".\\\" time's options, written from its option table (console/options/time_table.cpp):\n"
    ".\\\" edit them there.\n";
const char kTimeClosing[] = ".\\\" The end of time's options.\n";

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

// Each option the page gives (all but one without a paragraph), a tagged
// paragraph of its forms and its text.
std::string ManualEntries(const OptionTable& table) {
    std::string text;
    for (const Option& option : table)
        if (option.manual) text += ".TP\n" + RoffForms(option) + "\n" + console::ManualText(option) + "\n";
    return text;
}

// The page with the list between the lines `opening` and `closing` written
// anew from `table`.
bool WithList(std::string& out, const char* opening, const char* closing, const OptionTable& table) {
    const size_t open = out.find(std::string("\n") + opening);
    if (open == std::string::npos) return false;
    const size_t list = open + 1 + std::string(opening).size();
    const size_t close = out.find(std::string("\n") + closing, list - 1);
    if (close == std::string::npos) return false;
    out = out.substr(0, list) + ManualEntries(table) + out.substr(close + 1);
    return true;
}

// The page with its OPTIONS section, up to the next section, the program's
// table's, and compare's and time's lists, each between its two lines,
// their own tables'.
bool WithOptions(const std::string& page, std::string& out) {
    const size_t start = page.find("\n.SH OPTIONS\n");
    if (start == std::string::npos) return false;
    const size_t end = page.find("\n.SH ", start + 1);
    if (end == std::string::npos) return false;
    out = page.substr(0, start + 1) + ".SH OPTIONS\n" +
          ".\\\" Written from the option table (console/options/program_table.cpp): edit them there.\n" +
          ManualEntries(console::kProgramTable) + page.substr(end + 1);
    return WithList(out, kCompareOpening, kCompareClosing, console::kCompareTable) &&
           WithList(out, kTimeOpening, kTimeClosing, console::kTimeTable);
}

// ---- The bash completion. -----------------------------------------------------

// The branches of one kind of the table's options, in the table's order.
std::string Each(const OptionTable& table, ValueKind kind, std::string (*branch)(const Option&)) {
    std::string out;
    for (const Option& option : table)
        if (option.kind == kind) out += branch(option);
    return out;
}

// A word from a list: the list, bare after the option (or after its "=",
// which bash splits off) and joined to it.
std::string WordBranch(const Option& o) {
    const std::string name = o.name, list = Joined(o.values());
    return "    if [[ $prev == " + name + " ]]; then\n"
           "        COMPREPLY=($(compgen -W \"" + list + "\" -- \"$cur\"))\n"
           "        return\n"
           "    fi\n"
           "    if [[ $cur == " + name + "=* ]]; then\n"
           "        COMPREPLY=($(compgen -W \"" + Joined(o.values(), name + "=") + "\" -- \"$cur\"))\n"
           "        return\n"
           "    fi\n";
}

// A number is the user's, bare after the option or joined to it: nothing.
std::string NumberBranch(const Option& o) {
    const std::string name = o.name;
    return "    if [[ $prev == " + name + " || $cur == " + name + "=* ]]; then\n"
           "        COMPREPLY=()\n"
           "        return\n"
           "    fi\n";
}

// What the word after an option, or joined to it, is offered; the kinds
// are tested in this order.
std::string ValueBranches() {
    const OptionTable& table = console::kProgramTable;
    std::string text;
    text += "    # After an option that takes a word, its words.\n" + Each(table, ValueKind::Word, WordBranch);
    text += "    # A count is the user's: there is nothing to offer. After a bare\n"
            "    # optional count's option the next word may be its count or a\n"
            "    # command: the commands are offered, as anywhere else.\n";
    text += Each(table, ValueKind::Count, NumberBranch);
    text += Each(table, ValueKind::OptionalCount, [](const Option& o) {
        const std::string name = o.name;
        return "    if [[ $cur == " + name + "=* || -n $joined && $prev == " + name + " ]]; then\n"
               "        COMPREPLY=()\n"
               "        return\n"
               "    fi\n";
    });
    text += "    # A CPU list: numbers are the user's; its words are offered.\n" +
            Each(table, ValueKind::CpuList, WordBranch);
    text += "    # A file's name: the files here.\n";
    text += Each(table, ValueKind::File, [](const Option& o) {
        return "    if [[ $prev == " + std::string(o.name) + " ]]; then\n"
               "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
               "        return\n"
               "    fi\n";
    });
    text += "    # A language follows.\n";
    text += Each(table, ValueKind::Language, WordBranch);
    return text;
}

// Every form of the table's options, as typed.
std::string TypedForms(const OptionTable& table) {
    std::vector<std::string> forms;
    for (const Option& option : table)
        for (const std::string& form : console::TypedForms(option)) forms.push_back(form);
    return Joined(forms);
}

// compare's own line, after its word: a value after an option that takes
// one, the options, and otherwise the two files. cur, prev and joined are
// _zentorik's, which calls it.
std::string BashCompare() {
    const OptionTable& table = console::kCompareTable;
    return "_zentorik_compare() {\n"
           "    local compare_options=\"" + TypedForms(table) + "\"\n" +
           Each(table, ValueKind::Word, WordBranch) +
           Each(table, ValueKind::Language, WordBranch) +
           Each(table, ValueKind::Decimal, NumberBranch) +
           "    if [[ $cur == -* ]]; then\n"
           "        COMPREPLY=($(compgen -W \"$compare_options\" -- \"$cur\"))\n"
           "        [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace\n"
           "    else\n"
           "        # The two files of records.\n"
           "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
           "    fi\n"
           "}\n";
}

// time's own line, after its word: a value after an option that takes one,
// the options, and otherwise an instruction, which is the user's.
std::string BashTime() {
    const OptionTable& table = console::kTimeTable;
    return "_zentorik_time() {\n"
           "    local time_options=\"" + TypedForms(table) + "\"\n" +
           Each(table, ValueKind::Word, WordBranch) +
           Each(table, ValueKind::CpuList, WordBranch) +
           Each(table, ValueKind::Language, WordBranch) +
           Each(table, ValueKind::Count, NumberBranch) +
           Each(table, ValueKind::Setting, NumberBranch) +
           Each(table, ValueKind::File, [](const Option& o) {
               const std::string name = o.name;
               return "    if [[ $prev == " + name + " ]]; then\n"
                      "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
                      "        return\n"
                      "    fi\n";
           }) +
           "    if [[ $cur == -* ]]; then\n"
           "        COMPREPLY=($(compgen -W \"$time_options\" -- \"$cur\"))\n"
           "        [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace\n"
           "    else\n"
           "        # An instruction, in the user's own words.\n"
           "        COMPREPLY=()\n"
           "    fi\n"
           "}\n";
}

std::string BashOptions() {
    std::vector<std::string> names;
    for (size_t i = 0; i < kCommandCount; ++i) names.push_back(kCommandTable[i].name);
    const std::string lang = console::OptionOfKind(ValueKind::Language)->name;
    const std::string end = console::OptionOfKind(ValueKind::EndOfOptions)->name;
    return "# from the option tables (console/options/program_table.cpp, compare_table.cpp and\n"
           "# time_table.cpp) when the program is built: edit them there.\n" +
           BashCompare() + "\n" + BashTime() +
           "\n"
           "_zentorik() {\n"
           "    local cur prev word\n"
           "    cur=${COMP_WORDS[COMP_CWORD]}\n"
           "    prev=${COMP_WORDS[COMP_CWORD-1]}\n"
           "    # Where COMP_WORDBREAKS holds \"=\" (bash's default), \"--format=c\" comes\n"
           "    # as three words, \"--format\", \"=\" and \"c\", and what is offered replaces\n"
           "    # the \"c\" alone: the value is then completed as after a bare option,\n"
           "    # joined set where it was not.\n"
           "    local joined=\n"
           "    if [[ $cur == = ]]; then\n"
           "        cur= joined=1\n"
           "    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then\n"
           "        prev=${COMP_WORDS[COMP_CWORD-2]} joined=1\n"
           "    fi\n"
           "    # compare or time opens the line (after " + lang + " and its language at most):\n"
           "    # the rest is its own.\n"
           "    local first=1\n"
           "    while [[ ${COMP_WORDS[first]-} == " + lang + " || ${COMP_WORDS[first]-} == " + lang +
           "=* ]] && ((first < COMP_CWORD)); do\n"
           "        if [[ ${COMP_WORDS[first]} == " + lang + "=* ]]; then\n"
           "            first=$((first + 1))\n"
           "        elif [[ ${COMP_WORDS[first+1]-} == = ]]; then\n"
           "            first=$((first + 3))\n"
           "        else\n"
           "            first=$((first + 2))\n"
           "        fi\n"
           "    done\n"
           "    if ((first < COMP_CWORD)) && [[ ${COMP_WORDS[first]} == compare ]]; then\n"
           "        _zentorik_compare\n"
           "        return\n"
           "    fi\n"
           "    if ((first < COMP_CWORD)) && [[ ${COMP_WORDS[first]} == time ]]; then\n"
           "        _zentorik_time\n"
           "        return\n"
           "    fi\n"
           "    local names=\"" + Joined(names) + "\"\n"
           "    local options=\"" + TypedForms(console::kProgramTable) + "\"\n"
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
           "        COMPREPLY=($(compgen -W \"$names compare time\" -- \"$cur\"))\n"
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
