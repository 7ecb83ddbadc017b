#include "i18n/language.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../../platform/console.h"

namespace console {

namespace {

// The program's own language, which the designed blocks are written in and
// which a locale that names no language gets; and the language the
// messages are written in, which a locale of a language without a catalog
// gets.
const char kOwnLanguage[] = "ru";
const char kSourceLanguage[] = "en";

const Catalogs* catalogs = &kProgramCatalogs;

// Null until main reads the environment: the messages as written, in English.
const Language* current = nullptr;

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

const Language* HasCatalog(const std::string& code) {
    for (size_t i = 0; i < catalogs->languageCount; ++i)
        if (code == catalogs->languages[i].code) return &catalogs->languages[i];
    return nullptr;
}

const char* ReadEnvironment(const char* name) { return std::getenv(name); }

}  // namespace

void UseCatalogs(const Catalogs& table) {
    const char* code = current ? current->code : nullptr;
    catalogs = &table;
    current = code ? HasCatalog(code) : nullptr;
    if (code && !current) current = &LanguageCalled(kOwnLanguage);
}

std::vector<std::string> LanguageCodes() {
    std::vector<std::string> codes;
    for (size_t i = 0; i < catalogs->languageCount; ++i) codes.push_back(catalogs->languages[i].code);
    return codes;
}

const Language* FindLanguage(const std::string& word) {
    // A language's name is the same whatever its case: "EN" and "Ru" are
    // what a person types as readily as "en".
    std::string name = word;
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return HasCatalog(name);
}

const Language& LanguageCalled(const char* code) {
    const Language* language = HasCatalog(code);
    if (!language) {
        std::fprintf(stderr, "zentorik: no catalog of the language '%s' is built in\n", code);
        std::abort();
    }
    return *language;
}

bool ParseLanguage(const std::string& word, const Language*& language) {
    const Language* found = FindLanguage(word);
    if (found) language = found;
    return found != nullptr;
}

const Language& LanguageFromEnvironment(const char* (*get)(const char* name), const char* systemLocale) {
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
    if (own.empty()) return LanguageCalled(kOwnLanguage);
    bool asked = false;
    if (const char* list = get("LANGUAGE")) {
        for (const char* at = list; *at;) {
            size_t length = std::strcspn(at, ":");
            std::string entry(at, length);
            const std::string language = LanguageOf(entry.c_str());
            if (const Language* chosen = HasCatalog(language)) return *chosen;
            if (!language.empty()) asked = true;
            at += length;
            if (*at == ':') ++at;
        }
    }
    // A list of languages none of which has a catalog asks for another
    // language than ours: English, as for a locale of another language.
    if (asked) return LanguageCalled(kSourceLanguage);
    const Language* chosen = HasCatalog(own);
    return chosen ? *chosen : LanguageCalled(kSourceLanguage);
}

const Language& LanguageFromEnvironment() { return LanguageFromEnvironment(ReadEnvironment, SystemLocale()); }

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

void SetLanguage(const Language& language) {
    // The table's own row, so that a copy of one names its language.
    current = HasCatalog(language.code);
    if (!current) current = &LanguageCalled(kOwnLanguage);
}

const Language& CurrentLanguage() {
    if (!current) current = &LanguageCalled(kSourceLanguage);
    return *current;
}

namespace {

// The current language's text of the message keyed `key`, "" where its
// catalog has none.
const char* Lookup(const char* key) {
    const Language& language = CurrentLanguage();
    size_t low = 0, high = catalogs->messageCount;
    while (low < high) {
        size_t middle = (low + high) / 2;
        int order = std::strcmp(catalogs->messages[middle], key);
        if (order == 0) return language.texts[middle];
        if (order < 0) low = middle + 1;
        else high = middle;
    }
    return "";
}

}  // namespace

const char* CatalogText(const char* context, const char* msgid) {
    // gettext's key of a message in a context.
    const std::string key = std::string(context) + '\004' + msgid;
    const char* text = Lookup(key.c_str());
    return *text ? text : nullptr;
}

const char* Tr(const char* msgid) {
    const char* text = Lookup(msgid);
    return *text ? text : msgid;
}

const char* TrIn(const char* context, const char* msgid) {
    const char* text = CatalogText(context, msgid);
    return text ? text : msgid;
}

namespace {

// The words joined two at a time: the last by `last`, the others by
// `more`, each a format of the list so far and the next word.
std::string Joined(const std::vector<std::string>& words, const char* more, const char* last) {
    std::string list = words.empty() ? "" : words[0];
    for (size_t i = 1; i < words.size(); ++i)
        list = Format(i + 1 == words.size() ? last : more, list.c_str(), words[i].c_str());
    return list;
}

}  // namespace

std::string Either(const std::vector<std::string>& words) {
    return Joined(words, Tr("%s, %s"), Tr("%s or %s"));
}

std::string NoneOf(const std::vector<std::string>& words) {
    return Joined(words, TrIn("none of", "%s, %s"), TrIn("none of", "%s and %s"));
}

size_t PluralForm(unsigned long long n) {
    const Language& language = CurrentLanguage();
    const size_t form = language.plural(n);
    // A rule that gives a form past its count is the catalog's fault; its
    // last form is the nearest to what it meant.
    return form < language.plurals ? form : language.plurals - 1;
}

const char* TrN(const char* singular, const char* plural, unsigned long long n) {
    const char* text = Lookup(singular);
    if (!*text) return n == 1 ? singular : plural;
    // The forms one after another, each ended by a NUL, the last by two
    // (po/catalog.py); a catalog with fewer forms than the rule gives its last.
    const size_t form = PluralForm(n);
    for (size_t i = 0; i < form && text[std::strlen(text) + 1]; ++i) text += std::strlen(text) + 1;
    return text;
}

std::string ErrorText(int number) { return SystemErrorText(number, CurrentLanguage().code); }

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
