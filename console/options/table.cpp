/*
 * Answers questions about option tables without knowing any single option: which entry a typed
 * word is, and how an entry is written in the help, the manual page and completion. FormOf decides
 * what counts as a match, and OptionNamed applies it down a table. The functions that write text
 * branch on the entry's kind, so a new kind has to be considered in each of them. Nothing here
 * keeps state or changes a table, and the pointers returned point into the table searched.
 */
#include "table.h"

#include "i18n/language.h"

namespace console {

Form FormOf(const std::string& word, const Option& option) {
    const std::string name = option.name;
    // A short name matches only as a whole word; it has no joined form.
    if (word == name || (option.shortName && word == option.shortName)) return Form::Spaced;
    // Has to come before the test for "=", or "--json=1" would pass as --json with a value and
    // "--=x" as the end of the options.
    if (option.kind == ValueKind::None || option.kind == ValueKind::EndOfOptions) return Form::Not;
    // The length is tested first so that the index after the name is within the word. "--format="
    // is Joined with an empty value, while "--formats" is no match, its next character being "s".
    if (word.size() > name.size() && word.compare(0, name.size(), name) == 0 && word[name.size()] == '=')
        return Form::Joined;
    return Form::Not;
}

const Option* OptionNamed(const std::string& word, const OptionTable& table) {
    for (const Option& option : table)
        if (FormOf(word, option) != Form::Not) return &option;
    return nullptr;
}

// Where several entries share a kind, table order decides: File gives --output in the program's
// table and --from in time's.
const Option* OptionOfKind(ValueKind kind, const OptionTable& table) {
    for (const Option& option : table)
        if (option.kind == kind) return &option;
    return nullptr;
}

std::string OptionForms(const Option& option, const std::string& placeholder) {
    const std::string name = option.name;
    std::string forms = option.shortName ? std::string(option.shortName) + ", " + name : name;
    // Kinds not named here fall to the default and are shown as requiring a value.
    switch (option.kind) {
        case ValueKind::None:
        case ValueKind::EndOfOptions: return forms;
        case ValueKind::OptionalCount: return forms + " [" + placeholder + "], " + name + "=" + placeholder;
        default: return forms + " " + placeholder + ", " + name + "=" + placeholder;
    }
}

std::string ManualText(const Option& option) {
    // An entry may have no paragraph, as time's "--" does, and a std::string must not be built
    // from null.
    const std::string text = option.manual ? option.manual : "";
    const size_t at = text.find("%s");
    // Only a Language's first %s is filled in; in any other kind's paragraph it stays as written.
    if (option.kind != ValueKind::Language || at == std::string::npos) return text;
    const std::string bold = "\\fB", roman = "\\fR";
    // The check on `at` keeps the subtraction from wrapping below zero when %s stands near the
    // start of the text.
    const bool inBold = at >= bold.size() && text.compare(at - bold.size(), bold.size(), bold) == 0 &&
                        text.compare(at + 2, roman.size(), roman) == 0;
    // When bold, the font marks are cut out along with %s, since each code brings its own and the
    // words joining them stay roman. In "(\fB%s\fR" %s is at 4, so 1 up to 9 is replaced; time's
    // paragraph has no marks and loses just the two characters.
    const size_t from = inBold ? at - bold.size() : at, to = inBold ? at + 2 + roman.size() : at + 2;
    std::vector<std::string> codes;
    for (const std::string& code : LanguageCodes()) codes.push_back(inBold ? bold + code + roman : code);
    return text.substr(0, from) + Either(codes) + text.substr(to);
}

std::vector<std::string> TypedForms(const Option& option) {
    std::vector<std::string> forms;
    if (option.shortName) forms.push_back(option.shortName);
    forms.push_back(option.name);
    // The same two kinds that FormOf never takes as Joined, so completion does not offer a form
    // the parser refuses.
    if (option.kind != ValueKind::None && option.kind != ValueKind::EndOfOptions)
        forms.push_back(std::string(option.name) + "=");
    return forms;
}

}  // namespace console
