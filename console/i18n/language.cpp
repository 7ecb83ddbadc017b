#include "i18n/language.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../../platform/console.h"

namespace console {

namespace {

// po/ru.po and po/en.po, as the build's generator made them: sorted by msgid.
#include "catalog.inc"

// Until main reads the environment: the messages as written, in English.
Language current = Language::English;

}  // namespace


namespace {

// The language of a locale name (language[_territory][.codeset][@modifier]),
// or "" for one that names none: C, POSIX, C.UTF-8, or a name whose language
// part is not two or three lowercase letters, which setlocale would refuse
// and so leave the C locale.
std::string LanguageOf(const char* name) {
    if (!name) return "";
    size_t length = std::strcspn(name, "_.@");
    if (length < 2 || length > 3) return "";
    for (size_t i = 0; i < length; ++i)
        if (name[i] < 'a' || name[i] > 'z') return "";
    return std::string(name, length);
}

bool HasCatalog(const std::string& language, Language& chosen) {
    if (language == "ru") chosen = Language::Russian;
    else if (language == "en") chosen = Language::English;
    else return false;
    return true;
}

const char* ReadEnvironment(const char* name) { return std::getenv(name); }

}  // namespace

bool ParseLanguage(const std::string& word, Language& language) {
    // A language's name is the same whatever its case: "EN" and "Ru" are
    // what a person types as readily as "en".
    std::string name = word;
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return HasCatalog(name, language);
}

Language LanguageFromEnvironment(const char* (*get)(const char* name), const char* systemLocale) {
    const char* locale = nullptr;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = get(name);
        if (value && *value) {
            locale = value;
            break;
        }
    }
    // Where the environment names no locale: the system's (on Windows the
    // user's display language; on Linux none, the C locale).
    if (!locale) locale = systemLocale;
    const std::string own = LanguageOf(locale);
    if (own.empty()) return Language::Russian;
    Language chosen;
    bool asked = false;
    if (const char* list = get("LANGUAGE")) {
        for (const char* at = list; *at;) {
            size_t length = std::strcspn(at, ":");
            std::string entry(at, length);
            const std::string language = LanguageOf(entry.c_str());
            if (HasCatalog(language, chosen)) return chosen;
            if (!language.empty()) asked = true;
            at += length;
            if (*at == ':') ++at;
        }
    }
    // A list of languages none of which has a catalog asks for another
    // language than ours: English, as for a locale of another language.
    if (asked) return Language::English;
    return own == "ru" ? Language::Russian : Language::English;
}

Language LanguageFromEnvironment() { return LanguageFromEnvironment(ReadEnvironment, SystemLocale()); }

size_t TextWidth(const std::string& text) {
    size_t width = 0;
    for (unsigned char c : text) width += (c & 0xC0) != 0x80;
    return width;
}

std::string FirstColumns(const std::string& text, size_t columns) {
    size_t end = 0, width = 0;
    while (end < text.size()) {
        if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && width++ == columns) break;
        ++end;
    }
    return text.substr(0, end);
}

void SetLanguage(Language language) { current = language; }

Language CurrentLanguage() { return current; }

namespace {

// The current language's text of `msgid`, "" where the catalog has none.
const char* Lookup(const char* msgid) {
    size_t low = 0, high = sizeof kCatalog / sizeof kCatalog[0];
    while (low < high) {
        size_t middle = (low + high) / 2;
        int order = std::strcmp(kCatalog[middle].msgid, msgid);
        if (order == 0) return current == Language::Russian ? kCatalog[middle].russian : kCatalog[middle].english;
        if (order < 0) low = middle + 1;
        else high = middle;
    }
    return "";
}

}  // namespace

const char* Tr(const char* msgid) {
    const char* text = Lookup(msgid);
    return *text ? text : msgid;
}

size_t PluralForm(unsigned long long n) {
    if (current == Language::English) return n == 1 ? 0 : 1;
    if (n % 10 == 1 && n % 100 != 11) return 0;
    if (n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 10 || n % 100 >= 20)) return 1;
    return 2;
}

const char* TrN(const char* singular, const char* plural, unsigned long long n) {
    const size_t form = PluralForm(n);
    const char* text = Lookup(singular);
    if (!*text) return form == 0 ? singular : plural;
    // The forms one after another, each ended by a NUL, the last by two
    // (po/catalog.py); a catalog with fewer forms than the rule gives its last.
    for (size_t i = 0; i < form && text[std::strlen(text) + 1]; ++i) text += std::strlen(text) + 1;
    return text;
}

std::string ErrorText(int number) { return SystemErrorText(number, current == Language::Russian); }

std::string Counted(unsigned long long count, const char* singular, const char* plural) {
    return std::to_string(count) + " " + TrN(singular, plural, count);
}

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(&out[0], out.size() + 1, format, again);
    va_end(again);
    return out;
}

}  // namespace console
