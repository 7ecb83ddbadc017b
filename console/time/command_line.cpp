/*
 * Turns the words after `time` into a TimeArguments, or into a one-line error, in one pass from
 * left to right. Each word is either a source, kept in order, or an option looked up in
 * kTimeTable, the table the help text is also drawn from. The first bad word ends the pass.
 * Register names are judged by the caller's `isRegister`, and files are only noted by name here,
 * not opened.
 */
#include "command_line.h"

#include <cstdlib>

#include "i18n/language.h"
#include "options/arguments.h"
#include "options/table.h"

namespace console {

namespace {

// REG=VALUE: a 64-bit register and a number in C's notation (7, 0x10).
bool ReadSetting(const std::string& word, bool (*isRegister)(const std::string&), std::string& name,
                 unsigned long long& number) {
    const size_t equals = word.find('=');
    if (equals == std::string::npos) return false;
    name = word.substr(0, equals);
    const std::string digits = word.substr(equals + 1);
    char* end = nullptr;
    // Base 0 lets the prefix choose the notation: 0x10 reads as 16, 010 as octal 8, 10 as ten.
    number = std::strtoull(digits.c_str(), &end, 0);
    // Both tests on the digits are needed: for "rax=" strtoull also stops at the terminating null,
    // so `*end` alone would pass it as 0, while "7z" leaves `end` on the z.
    return isRegister(name) && !digits.empty() && !*end;
}

}  // namespace

TimeArguments ParseTimeArguments(const std::vector<std::string>& words, bool (*isRegister)(const std::string&)) {
    TimeArguments args;
    auto fail = [&args](std::string message) {
        args.action = TimeArguments::Action::Error;
        args.error = std::move(message);
        return args;
    };
    bool optionsEnded = false, help = false;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // The size test comes first, so an empty word never reaches word[0]; a lone "-" counts as
        // a source too.
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            args.sources.push_back({false, word});
            continue;
        }
        const Option* option = OptionNamed(word, kTimeTable);
        if (!option) return fail(UnknownOptionMessage(word, kTimeTable));
        OptionValue value;
        const std::string error = ReadOptionValue(words, i, *option, value, kTimeTable);
        if (!error.empty()) return fail(error);
        switch (option->id) {
            case OptionId::From: args.sources.push_back({true, value.word}); break;
            case OptionId::Set: {
                std::string name;
                unsigned long long number = 0;
                if (!ReadSetting(value.word, isRegister, name, number))
                    return fail(Format(Tr(option->wrong), ShownWord(value.word).c_str()));
                args.settings.emplace_back(name, number);
                break;
            }
            case OptionId::Cpu: args.cpus = value.word; break;
            case OptionId::Repeat: args.repeats = value.count; break;
            case OptionId::Json: args.format = TimeArguments::Format::Json; break;
            // The cast needs the table's choices in the order of the Format enumerators: choice 2
            // becomes Csv. Json above sets the same field, so the later option wins.
            case OptionId::Format: args.format = static_cast<TimeArguments::Format>(value.chosen); break;
            case OptionId::Lang: break;  // read before the rest, checked here
            // Only noted here, so a wrong option after it is still reported.
            case OptionId::Help: help = true; break;
            case OptionId::End: optionsEnded = true; break;
            case OptionId::Summary:
            case OptionId::Info:
            case OptionId::Precise:
            case OptionId::Raw:
            case OptionId::Output:
            case OptionId::Version:
            case OptionId::Alpha:
            case OptionId::Threshold: break;  // the program's and compare's own, not in this table
        }
    }
    // Tested before the empty-sources check, so asking for help needs no instruction.
    if (help) {
        args.action = TimeArguments::Action::Help;
        return args;
    }
    if (args.sources.empty()) return fail(NoInstructionError());
    return args;
}

std::string NoInstructionError() { return Tr("zentorik time: name an instruction, as 'imul rax, rbx'"); }

std::string TimeUsageText() {
    std::string text = Tr("Usage: zentorik time [OPTION]... 'INSTRUCTION'...\n"
                          "The latency and reciprocal throughput of each instruction, in Intel syntax,\n"
                          "in core clocks and ns, each the median of careful runs with its spread.\n");
    text += Tr("\n"
               "Options:\n");
    text += OptionsHelp(kTimeTable);
    text += Tr("\n"
               "Refused, one line each, nothing run, status 2: an unknown mnemonic, operands\n"
               "with no encoding, privileged, control-flow and system instructions, those\n"
               "that change the stack pointer, x87, and features this processor lacks.\n");
    return WithProgramName(text);
}

}  // namespace console
