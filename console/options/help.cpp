// --help: the usage text, its option list laid out from the option table,
// and the unknown-option message that names the same options.
#include <cstdio>
#include <string>
#include <vector>

#include "../../core/harness.h"  // kIntervalMs
#include "records/careful.h"      // kDesignedOffFactor
#include "../../platform/console.h"
#include "../../identity/cpuid/features.h"
#include "machine/cpu_names.h"
#include "i18n/blocks.h"
#include "arguments.h"
#include "table.h"

namespace console {

namespace {

// Columns of --help's option list: the forms from the third, their
// explanation from the eighteenth, on the forms' line where they leave room.
constexpr size_t kFormsColumn = 2, kTextColumn = 17;

// Counts the bytes that do not continue a character (those not of the form 10xxxxxx), so a
// two-byte Cyrillic letter adds 1. Padding by size() would push the explanations out of their
// column in Russian.
size_t Width(const std::string& text) {  // in characters, of UTF-8
    size_t width = 0;
    for (char c : text) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return width;
}

// The value's name as the table shows it; "" where the option takes none.
std::string Placeholder(const Option& option, const OptionTable& table) {
    // A null placeholder has to be caught here, since a std::string cannot be made from a null
    // pointer.
    if (!option.placeholder) return "";
    return table.translatedPlaceholders ? Tr(option.placeholder) : option.placeholder;
}

}  // namespace

// Lays out one entry for each option that has a help text, in the table's order. An option with
// null help, such as compare's "--", is left out here but still named by UnknownOptionMessage.
std::string OptionsHelp(const OptionTable& table) {
    std::string text;
    for (const Option& option : table) {
        if (!option.help) continue;
        const std::string forms = std::string(kFormsColumn, ' ') + OptionForms(option, Placeholder(option, table));
        // The kind of option decides which arguments its help text is formatted with: an
        // OptionalCount text takes the fallback twice and then kMainJobPrecise, a Language text
        // the list of codes. A translation must keep the same placeholders in the same order. The
        // others go through Format too, with no arguments, so that "%%" comes out as a single
        // percent sign; a lone one must not be written there.
        const std::string help =
            option.kind == ValueKind::OptionalCount
                ? Format(Tr(option.help), option.fallback, option.fallback, kMainJobPrecise)
                : option.kind == ValueKind::Language ? Format(Tr(option.help), Either(LanguageCodes()).c_str())
                                                     : Format(Tr(option.help));
        text += forms;
        // The forms already include their two-column indent. At a width of 15 they leave two
        // spaces before the explanation and share its line; at 16 the explanation starts on the
        // next line, in the same column.
        if (Width(forms) + 2 <= kTextColumn) text += std::string(kTextColumn - Width(forms), ' ');
        else text += "\n" + std::string(kTextColumn, ' ');
        // A line break inside a help text is followed by the indent, so the catalogs hold the text
        // without leading spaces and every continuation line still starts in the explanation's
        // column.
        for (char c : help) {
            text += c;
            if (c == '\n') text += std::string(kTextColumn, ' ');
        }
        text += "\n";
    }
    return text;
}

// Builds the list of names in the order given by each option's `listed`, which may differ from the
// table's order, and puts it after the word that was not understood.
std::string UnknownOptionMessage(const std::string& word, const OptionTable& table) {
    std::vector<std::string> named(table.count);
    for (const Option& option : table) {
        std::string shown = option.name;
        if (option.kind == ValueKind::OptionalCount) shown += " [" + Placeholder(option, table) + "]";
        else if (option.placeholder) shown += " " + Placeholder(option, table);
        // The `listed` values must run from 0 to count - 1 with none repeated: a larger one makes
        // at() throw, and a repeated one overwrites a name and leaves another place empty in the
        // message.
        named.at(option.listed) = shown;
    }
    std::string list;
    // Commas between the names and the translated "and" before the last: three options read "A, B
    // and C", a single one stands alone.
    for (size_t i = 0; i < named.size(); ++i)
        list += (i == 0 ? "" : i + 1 == named.size() ? Tr(" and ") : ", ") + named[i];
    return Format(Tr(table.unknown), ShownWord(word).c_str(), list.c_str());
}

// Works line by line, so that each line's own gap can make up for the longer name. The space at
// the end of `own` keeps "zentorik.exe", "zentorik-json(5)" and "zentorik:" from being renamed.
std::string WithProgramName(const std::string& text) {
    const std::string own = "zentorik ", name = std::string(kProgramName) + " ";
    if (own == name) return text;
    // Unsigned, so kProgramName must not be shorter than "zentorik". For "zentorik-cli" this is 4.
    const size_t longer = name.size() - own.size();
    std::string out;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(start, end - start);
        start = end;
        bool renamed = false;
        // The search goes on after the name just put in, so a line that names the program twice
        // has both renamed and the new text is not searched again.
        for (size_t at = 0; (at = line.find(own, at)) != std::string::npos; at += name.size()) {
            line.replace(at, own.size(), name);
            renamed = true;
        }
        // An example's explanation stays in its column: the gap before it
        // gives up what the name took.
        const size_t gap = line.find(std::string(longer + 1, ' '), line.find_first_not_of(' '));
        // The gap is the first run of at least longer + 1 spaces after the line's indent, so one
        // space is left even in the narrowest. With "zentorik-cli", the 15 spaces after "--lang
        // en" become 11 and the explanation keeps its column. A renamed line without such a gap,
        // as in running prose, just grows.
        if (renamed && gap != std::string::npos) line.erase(gap, longer);
        out += line;
    }
    return out;
}

// Joins separately translated pieces with lists made from the program's own tables, so a new
// command, option or CPU feature shows up here without a change to the text. The pieces all say
// "zentorik"; the name a user types is put in once, at the end.
std::string UsageText() {
    std::string text = Tr("Usage: zentorik [OPTIONS] [COMMAND...]\n"
                          "Measures this x86 processor and prints the results list: one block for\n"
                          "each measurement, whose value lines are its designed readings (what the\n"
                          "original method prints).\n"
                          "With no COMMAND, runs every measurement (the menu's in menu order, then\n"
                          "core-clock) and after them the careful report.\n"
                          "\n"
                          "Commands (a name, or a decimal menu identifier from 0 to 65535;\n"
                          "an identifier bound to nothing runs nothing):\n");
    for (size_t i = 0; i < kCommandCount; ++i) {
        const Command& command = kCommandTable[i];
        // A row has to fit in 199 bytes, not characters: snprintf cuts a longer one, and its line
        // break goes with it. Captions in Russian take two bytes a letter.
        char line[200];
        if (command.InWindow())
            std::snprintf(line, sizeof line, "  %-12s %5u  %s\n", command.name, command.id,
                          CommandCaption(command).c_str());
        else
            std::snprintf(line, sizeof line, "  %-12s %5s  %s %s\n", command.name, "-",
                          Tr("(no menu item)"), Tr(command.about));
        text += line;
    }
    text += Tr("\n"
               "Options:\n");
    text += OptionsHelp(kProgramTable);
    text += Tr("\n"
               "The language is Russian where the locale is Russian or names no\n"
               "language (C, POSIX, unset), English for any other; it is read as gettext\n"
               "reads it: LANGUAGE (not under the C locale), then LC_ALL, LC_MESSAGES\n"
               "and LANG.\n"
               "\n"
               "On a terminal, runs of more than one measurement (or with --precise) show\n"
               "their progress on standard error, the careful stages included. Before the\n"
               "results a line on standard error names the processor, the CPU, the\n"
               "counter's rate and whether the priority raise was granted; warnings that\n"
               "spoil readings go there too. Ctrl-C or SIGTERM lets the stage under way\n"
               "finish, starts no other, writes what was measured (careful figures and\n"
               "the summary included) and says on standard error what was left undone.\n"
               "With --json, --format or --precise, a run whose identifiers are all\n"
               "bound to nothing says so on standard error.\n");
    // The features --info looks for, from the table it reads them by.
    std::vector<std::string> features;
    for (size_t i = 0; i < kCpuFeatureCount; ++i) features.push_back(kCpuFeatures[i].name);
    text += Tr("\n"
               "The instruction-set features --info looks for, by CPUID:\n");
    // Starts with one space and each name brings another, so rows are indented by two columns. A
    // row holds at most 78 bytes: at 70, a name of 7 still fits and one of 8 opens the next row.
    std::string line = " ";
    for (const std::string& name : features) {
        if (line.size() + 1 + name.size() > 78) {
            text += line + "\n";
            line = " ";
        }
        line += " " + name;
    }
    // The loop writes a row only when the next name does not fit, so the last row is still waiting
    // here.
    text += line + "\n";
    text += Tr("\n"
               "Two runs side by side: zentorik compare [OPTIONS] BEFORE AFTER holds two\n"
               "files written by --json against each other, each figure with a test of\n"
               "whether it changed beyond the noise (zentorik compare --help).\n");
    // This piece is a format string, unlike those given to Tr alone: its %d takes the sleep from
    // kIntervalMs, so the help follows the constant, and a percent sign meant as text would have
    // to be doubled.
    text += Format(Tr("\n"
                      "Reading the output:\n"
                      "  The blocks are the designed lines: the counter, not the core, times them.\n"
                      "  frequency     the time-stamp counter's rate over a %d ms sleep, MHz; not\n"
                      "                the core's clock, which core-clock gives\n"
                      "  takt          one tick of that counter, ns\n"
                      "  mips          ADD and SUB in a LOOP loop, millions a second (MIPS)\n"
                      "  flops         FADD with its FLD and FST through memory, millions a\n"
                      "                second (MFLOPS)\n"
                      "  or-asm        three lines, three forms, not three statistics of one:\n"
                      "                OR AL, BL; OR EBX, 0xAAAA; OR [v], 0xAAAA; ns each\n"
                      "  or-compiled   three statements as g++ compiles them: x = 0xF0F0 | 0x0A0A\n"
                      "                (folded by the compiler), b = a | 0xF0F0, c = a | b; ns each\n"
                      "  core-clock    the core's clock from a chain of dependent ADDs, MHz, and\n"
                      "                the spread of its readings\n"
                      "  A designed reading of 0 or inf means the method could not resolve that\n"
                      "  instruction on this processor; the careful report measures it.\n"
                      "  In the careful report \"designed\" is the block's reading, \"precise\" the\n"
                      "  careful figure in the same unit, \"core clocks\" that figure in the\n"
                      "  core's clocks.\n"),
                   kIntervalMs);
    text += Format(Tr("  A designed reading marked \"!\" there lies more than %g times outside\n"
                      "  the careful figures beside it: the method did not measure what its line\n"
                      "  names on this processor.\n"),
                   kDesignedOffFactor);
    // The signal statuses are 128 plus the signal's number: 2 gives 130, 13 gives 141 and 15 gives
    // 143. main() returns the same values, and turns any status into 1 where EndResults fails, so
    // the two have to be changed together.
    text += Tr("\n"
               "Exit status:\n"
               "  0    every command ran and its results were written\n"
               "  1    the results could not be written, or the run could not be\n"
               "       pinned to its CPU\n"
               "  2    the command line was wrong; nothing was measured\n"
               "  130  interrupted by Ctrl-C (SIGINT)\n"
               "  141  the reader of the results went away (SIGPIPE), as in a pipe\n"
               "       to head\n"
               "  143  ended by SIGTERM (kill, systemd, a container stopping)\n"
               "\n"
               "Examples:\n"
               "  zentorik frequency takt          the counter's rate, then one tick of it\n"
               "  zentorik --repeat=20 --summary mips flops\n"
               "                                   20 rounds, then the spread of each value\n"
               "  zentorik --json 40009 | jq .     the OR suite by its menu identifier\n"
               "  zentorik --lang en               the main job in English\n");
#ifdef _WIN32
    text += Tr("\n"
               "On Windows: this is the console program; zentorik.exe beside it is the\n"
               "window. Ctrl-Break means what Ctrl-C means (130); there is no SIGTERM\n"
               "(143); a reader that goes away ends the run with 141, as SIGPIPE does.\n"
               "Where LC_ALL, LC_MESSAGES and LANG are all unset, the language is the\n"
               "user's Windows display language.\n");
#endif
    // Done last, over the whole text, so that the usage line, the options' help and the examples
    // all get the same name.
    return WithProgramName(text);
}

std::string UsageHint() { return WithProgramName(Tr("Try 'zentorik --help'.")); }

}  // namespace console
