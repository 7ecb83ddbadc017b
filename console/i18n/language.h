// The console's two languages, chosen as Unix tools choose theirs, and the
// catalogs every text the console writes is looked up in. The blocks in
// Russian are the core's own texts and are never looked up; the catalogs
// (po/*.po) hold everything else, compiled into the program so that it needs
// no gettext at run time (there is none on Windows).
#pragma once

#include <cstdarg>
#include <string>

#include "../platform/messages.h"

namespace console {

// Russian is the program's own language: the designed blocks are in it.
enum class Language { Russian, English };

// "ru" or "en" as --lang takes it, in any case ("EN", "Ru"); false for
// anything else.
bool ParseLanguage(const std::string& word, Language& language);

// The language the environment asks for, read as gettext reads it: the
// locale is LC_ALL, else LC_MESSAGES, else LANG (the first set and not
// empty); under a locale that names no language (C, POSIX, unset, or a name
// no locale can have) the program speaks its own, Russian, and LANGUAGE is
// not looked at, as gettext does not. Otherwise LANGUAGE, a list such as
// "de:en:ru", gives the first of its languages that has a catalog, and a
// list of other languages alone gives English; with no list the locale's
// language decides: Russian for ru, English for any other. `get` reads one variable (getenv, or a test's table).
// `systemLocale` stands where LC_ALL, LC_MESSAGES and LANG are all unset or
// empty: the system's own choice (console/SystemLocale), or null for none.
Language LanguageFromEnvironment(const char* (*get)(const char* name), const char* systemLocale = nullptr);
Language LanguageFromEnvironment();  // the process's own environment

// The language every text from now on is written in.
void SetLanguage(Language language);
Language CurrentLanguage();

// A message in the current language: the catalog's text for `msgid` (the
// message as written in English in the source), or `msgid` itself where the
// catalog has none.
__attribute__((format_arg(1))) const char* Tr(const char* msgid);

// Which of a message's plural forms goes with the count `n` in the current
// language: English 0 for one, 1 for any other; Russian 0 for 1, 21, 101,
// ...; 1 for 2-4, 22-24, ...; 2 for the rest (0, 5-20, 25-30, ...): the
// rule the catalogs' Plural-Forms headers state. Every number a noun or a
// verb agrees with in the console's texts goes through it.
size_t PluralForm(unsigned long long n);

// A message whose words agree with the count `n` (ngettext): the catalog's
// form for `n` of the message `singular` (whose English plural is `plural`),
// or `singular` or `plural` themselves where the catalog has none.
__attribute__((format_arg(1))) __attribute__((format_arg(2))) const char* TrN(const char* singular,
                                                                              const char* plural,
                                                                              unsigned long long n);

// The C library's text of the error `number` (errno) in the current
// language, as the system's own tools say it under a locale of that
// language; in English where the system has no Russian for it.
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

// One catalog entry as the generator wrote it (catalog.inc).
struct CatalogEntry {
    const char* msgid;
    const char* russian;
    const char* english;
};

}  // namespace console
