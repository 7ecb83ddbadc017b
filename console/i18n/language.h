// The console's languages, chosen as Unix tools choose theirs, and the
// catalogs every text the console writes is looked up in. A language is its
// catalog: po/<code>.po, named in the build's list of languages
// (console/CMakeLists.txt) and compiled into the program by po/catalog.py
// so that it needs no gettext at run time (there is none on Windows). Its
// plural rule is the catalog's own Plural-Forms; its blocks are the
// catalog's texts for the core's designed lines (i18n/blocks.h).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <vector>

#include "../platform/messages.h"

namespace console {

// One language as the generator wrote it: its code ("ru", what --lang and
// the locale's language name), its plural rule and how many forms it has,
// and its text of each message of the table (Catalogs), "" where it has
// none.
struct Language {
    const char* code;
    size_t plurals;
    size_t (*plural)(unsigned long long n);
    const char* const* texts;
};

// Every message's key (its msgid, or its context, an EOT and its msgid),
// sorted as strcmp orders them, and the languages with a text for each.
struct Catalogs {
    const char* const* messages;
    size_t messageCount;
    const Language* languages;
    size_t languageCount;
};

// The program's own: po/*.po as the build compiled them.
extern const Catalogs kProgramCatalogs;

// The catalogs languages are found in from now on: the program's, or a
// test's own. The language is then the same-named one of these, or the
// program's own language.
void UseCatalogs(const Catalogs& catalogs);

// The languages there are, by code, in the build's order.
std::vector<std::string> LanguageCodes();

// The language of a code as --lang takes it, in any case ("EN", "Ru"); null
// for a code no catalog has.
const Language* FindLanguage(const std::string& word);
// The language of a code the program knows it has ("ru", "en").
const Language& LanguageCalled(const char* code);

// A language's code as --lang takes it, in any case; false for a code no
// catalog has.
bool ParseLanguage(const std::string& word, const Language*& language);

// The language the environment asks for, read as gettext reads it: the
// locale is LC_ALL, else LC_MESSAGES, else LANG (the first set and not
// empty); under a locale that names no language (C, POSIX, unset, or a name
// no locale can have) the program speaks its own, Russian, and LANGUAGE is
// not looked at, as gettext does not. Otherwise LANGUAGE, a list such as
// "de:en:ru", gives the first of its languages that has a catalog, and a
// list of other languages alone gives English, the language the messages
// are written in; with no list the locale's language decides: its own
// catalog where there is one, English for any other. `get` reads one
// variable (getenv, or a test's table). `systemLocale` stands where LC_ALL,
// LC_MESSAGES and LANG are all unset or empty: the system's own choice
// (console/SystemLocale), or null for none.
const Language& LanguageFromEnvironment(const char* (*get)(const char* name), const char* systemLocale = nullptr);
const Language& LanguageFromEnvironment();  // the process's own environment

// The language every text from now on is written in.
void SetLanguage(const Language& language);
const Language& CurrentLanguage();

// The text of `msgid` in `context` (pgettext) in the current language, or
// null where its catalog has none.
const char* CatalogText(const char* context, const char* msgid);

// A message in the current language: the catalog's text for `msgid` (the
// message as written in English in the source), or `msgid` itself where the
// catalog has none.
__attribute__((format_arg(1))) const char* Tr(const char* msgid);

// Which of a message's plural forms goes with the count `n` in the current
// language, by the rule its catalog's Plural-Forms header states (English
// 0 for one, 1 for any other; Russian 0 for 1, 21, 101, ...; 1 for 2-4,
// 22-24, ...; 2 for the rest). Every number a noun or a verb agrees with in
// the console's texts goes through it.
size_t PluralForm(unsigned long long n);

// A message in `context` (pgettext) in the current language: the catalog's
// text, or `msgid` itself where it has none. For a message whose English
// says what another's does while its translation must not (the joins of
// two kinds of list).
__attribute__((format_arg(2))) const char* TrIn(const char* context, const char* msgid);

// Words as a list in the current language: "ru or en", "ru, en or xx"
// (Either); and as the list of a "not one of": "ru and en", "ru, en and
// xx", Russian "ru и не en", after a message's own "не" (NoneOf). Each
// catalog words the joins: a list of languages grows with the languages,
// and no text names them by hand.
std::string Either(const std::vector<std::string>& words);
std::string NoneOf(const std::vector<std::string>& words);

// A message whose words agree with the count `n` (ngettext): the catalog's
// form for `n` of the message `singular` (whose English plural is `plural`),
// or, where the catalog has none, `singular` for one and `plural` for any
// other, as the messages are written.
__attribute__((format_arg(1))) __attribute__((format_arg(2))) const char* TrN(const char* singular,
                                                                              const char* plural,
                                                                              unsigned long long n);

// The C library's text of the error `number` (errno) in the current
// language, as the system's own tools say it under a locale of that
// language; in English where the system has no locale of it.
std::string ErrorText(int number);

// A count with its noun agreeing with it in the current language, through
// TrN: "1 core", "15 cores"; in Russian "1 ядро", "2 ядра", "15 ядер".
// `singular` and `plural` are the English forms, whose catalogs give the
// language's own.
std::string Counted(unsigned long long count, const char* singular, const char* plural);

// printf into a string, for a format from Tr.
#ifdef __MINGW32__
#define ZENTORIK_PRINTF_FORMAT gnu_printf  // MinGW's own C99 stdio, not the C runtime's
#else
#define ZENTORIK_PRINTF_FORMAT printf
#endif
__attribute__((format(ZENTORIK_PRINTF_FORMAT, 1, 2))) std::string Format(const char* format, ...);

// The characters of a UTF-8 text, as a table aligns it: a Russian letter is
// two bytes and one column.
size_t TextWidth(const std::string& text);

// The first `columns` characters of a UTF-8 text, never half of one.
std::string FirstColumns(const std::string& text, size_t columns);

}  // namespace console
