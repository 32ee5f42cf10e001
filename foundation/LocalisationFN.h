// The language settings of the machine: country and code page of the system locale, the
// font character set that follows from the code page, and the language tables beside the program.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace LocalisationFN {

// The texts of one language column of a language file.
struct LanguageTable {
    std::string Name;     // the column title
    int16_t Code = 1;     // at least 1
    std::string FileName; // full path of the file it came from
    // The ids numbered 1 to the file's largest; only the ids a line of the file gives a text
    // take memory, so a damaged file with a huge id and many columns costs what it holds.
    int32_t TextCount = 0;
    std::map<int32_t, std::string> Texts;

    // The text with that id, empty when there is none.
    std::string Text(int32_t textId) const;
};

// What the system locale says about the country and the code page.
struct LocaleFacts {
    int32_t CountryCode = 0; // international dialling code, 0 for a country not known
    std::string CountryName;
    std::string NativeCountryName; // in the system code page ("?" for letters it has not)
    std::string AnsiCodePage;      // "1252", "1251", ...
};

// The font character set of the system code page, as the drawn texts must use it.
extern int16_t Charset;

// Reads the locale and sets Charset; with loadLanguages also loads the language files
// (once a run) and selects the language coded 44, else the one coded 1.
void InitialiseLocalisation(bool loadLanguages);
// The Windows font character set of a code page number given as text; 0 (ANSI) for any other.
int16_t CodePageToCharset(const std::string& codePage);
// The text up to its first NUL.
std::string TrimNull(const std::string& text);
// Loads the language files beside the program once a run, then selects LanguageCode().
void LoadLanguageFiles();
// Selects that language, else the fallback (1 for 44, 44 for any other); the new LanguageIndex.
int16_t SelectLanguage(int32_t languageCode);
// The 1-based index of the first loaded language with the code; 0 when none.
int16_t FindLanguage(int32_t languageCode);

// The system locale. A locale name is read as language[_TERRITORY][.codeset][@modifier]:
// the territory gives the country (a table of common countries), the codeset the code page.
// A UTF-8, Latin-1/-15, ASCII or C/POSIX locale counts as code page 1252, because this
// program keeps its texts in Windows-1252 whatever the machine uses; a locale without a
// codeset takes the Windows code page of its language.
LocaleFacts LocaleFactsFor(const std::string& localeName);
// The system locale from the environment: the country from LC_ALL, LC_MESSAGES or LANG, the
// code page from LC_ALL, LC_CTYPE or LANG (the first that is set and not empty), unless a
// locale name was set with SetSystemLocaleName.
LocaleFacts SystemLocaleFacts();
// Takes this locale name as the system locale; empty returns to the environment.
void SetSystemLocaleName(const std::string& localeName);

int32_t CountryCode();
const std::string& CountryName();
const std::string& NativeCountryName();
const std::string& AnsiCodePage();
// The loaded languages; Languages()[i - 1] is language index i.
const std::vector<LanguageTable>& Languages();
int32_t LanguageCode();
int16_t LanguageIndex();
bool LanguagesLoaded();
// The text with that id in the selected language, empty when none is selected or it has none.
std::string LanguageText(int32_t textId);

// Back to the state of a fresh process, with the environment's locale (tests only).
void ResetForTests();

} // namespace LocalisationFN
