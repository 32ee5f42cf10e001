// The language settings of the machine: country and code page of the system locale, the
// font character set that follows from the code page, and the language tables beside the program.
#include "foundation/LocalisationFN.h"

#include "foundation/twGeneral.h"
#include "platform/AppInfo.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/TextCodec.h"

#include <cstdlib>
#include <initializer_list>

namespace LocalisationFN {

int16_t Charset = 0;

namespace {

// Text ids size the language tables; a larger id in a damaged file would ask for an absurd
// table, so such a line is ignored.
constexpr int32_t MaxTextId = 65535;

int32_t g_countryCode = 0;
std::string g_countryName;
std::string g_nativeCountryName;
std::string g_ansiCodePage;
std::vector<LanguageTable> g_languages;
int32_t g_languageCode = 0;
int16_t g_languageIndex = 0;
bool g_languagesLoaded = false;
std::string g_localeOverride;

struct CountryEntry {
    const char* Territory;
    int32_t DiallingCode;
    const char* Name;
    const char* NativeName; // UTF-8
};

// The countries this program is likely to meet; any other territory gives country code 0.
constexpr CountryEntry Countries[] = {
    {"GB", 44, "United Kingdom", "United Kingdom"},
    {"IE", 353, "Ireland", "Éire"},
    {"US", 1, "United States", "United States"},
    {"CA", 1, "Canada", "Canada"},
    {"AU", 61, "Australia", "Australia"},
    {"NZ", 64, "New Zealand", "New Zealand"},
    {"ZA", 27, "South Africa", "South Africa"},
    {"IN", 91, "India", "India"},
    {"SG", 65, "Singapore", "Singapore"},
    {"DE", 49, "Germany", "Deutschland"},
    {"AT", 43, "Austria", "Österreich"},
    {"CH", 41, "Switzerland", "Schweiz"},
    {"FR", 33, "France", "France"},
    {"BE", 32, "Belgium", "België"},
    {"NL", 31, "Netherlands", "Nederland"},
    {"LU", 352, "Luxembourg", "Luxembourg"},
    {"ES", 34, "Spain", "España"},
    {"PT", 351, "Portugal", "Portugal"},
    {"IT", 39, "Italy", "Italia"},
    {"DK", 45, "Denmark", "Danmark"},
    {"SE", 46, "Sweden", "Sverige"},
    {"NO", 47, "Norway", "Norge"},
    {"FI", 358, "Finland", "Suomi"},
    {"IS", 354, "Iceland", "Ísland"},
    {"PL", 48, "Poland", "Polska"},
    {"CZ", 420, "Czech Republic", "Česká republika"},
    {"HU", 36, "Hungary", "Magyarország"},
    {"GR", 30, "Greece", "Ελλάδα"},
    {"TR", 90, "Turkey", "Türkiye"},
    {"RU", 7, "Russia", "Россия"},
    {"UA", 380, "Ukraine", "Україна"},
    {"IL", 972, "Israel", "ישראל"},
    {"SA", 966, "Saudi Arabia", "السعودية"},
    {"AE", 971, "United Arab Emirates", "الإمارات العربية المتحدة"},
    {"JP", 81, "Japan", "日本"},
    {"CN", 86, "China", "中国"},
    {"TW", 886, "Taiwan", "台灣"},
    {"HK", 852, "Hong Kong SAR", "香港特別行政區"},
    {"KR", 82, "Korea", "대한민국"},
    {"BR", 55, "Brazil", "Brasil"},
    {"MX", 52, "Mexico", "México"},
    {"AR", 54, "Argentina", "Argentina"},
};

struct CodesetEntry {
    const char* Codeset; // upper case, without "-" and "_"
    const char* CodePage;
};

constexpr CodesetEntry Codesets[] = {
    // Texts are kept in Windows-1252 whatever the machine uses, so a UTF-8 machine, a
    // Latin one and an ASCII one all count as 1252.
    {"UTF8", "1252"},   {"ISO88591", "1252"},     {"ISO885915", "1252"},   {"LATIN1", "1252"},
    {"LATIN9", "1252"}, {"ANSIX3.41968", "1252"}, {"ASCII", "1252"},       {"USASCII", "1252"},
    {"CP1252", "1252"}, {"WINDOWS1252", "1252"},  {"ISO88592", "1250"},    {"LATIN2", "1250"},
    {"CP1250", "1250"}, {"WINDOWS1250", "1250"},  {"ISO88595", "1251"},    {"KOI8R", "1251"},
    {"KOI8U", "1251"},  {"CP1251", "1251"},       {"WINDOWS1251", "1251"}, {"ISO88597", "1253"},
    {"CP1253", "1253"}, {"ISO88599", "1254"},     {"CP1254", "1254"},      {"ISO88598", "1255"},
    {"CP1255", "1255"}, {"ISO88596", "1256"},     {"CP1256", "1256"},      {"ISO885913", "1257"},
    {"CP1257", "1257"}, {"EUCJP", "932"},         {"SJIS", "932"},         {"SHIFTJIS", "932"},
    {"CP932", "932"},   {"GB2312", "936"},        {"GBK", "936"},          {"GB18030", "936"},
    {"EUCCN", "936"},   {"CP936", "936"},         {"EUCKR", "949"},        {"CP949", "949"},
    {"BIG5", "950"},    {"BIG5HKSCS", "950"},     {"EUCTW", "950"},        {"CP950", "950"},
    {"TIS620", "874"},  {"ISO885911", "874"},     {"CP874", "874"},
};

struct LanguageCodePage {
    const char* Languages; // blank-separated language codes
    const char* CodePage;
};

// The Windows code page of a language, for a locale name that gives no codeset.
constexpr LanguageCodePage LanguageCodePages[] = {
    {"cs hu pl ro sk sl hr sq bs", "1250"},
    {"ru uk be bg mk sr kk ky mn tt", "1251"},
    {"el", "1253"},
    {"tr az", "1254"},
    {"he iw yi", "1255"},
    {"ar fa ur", "1256"},
    {"lt lv et", "1257"},
    {"ja", "932"},
    {"ko", "949"},
    {"th", "874"},
};

struct LocaleName {
    std::string Language;  // lower case
    std::string Territory; // upper case
    std::string Codeset;   // upper case, without "-" and "_"
};

LocaleName ParseLocaleName(const std::string& name) {
    std::string base = name.substr(0, name.find('@'));
    LocaleName parsed;
    const std::size_t point = base.find('.');
    if (point != std::string::npos) {
        for (char c : base.substr(point + 1)) {
            if (c != '-' && c != '_') {
                parsed.Codeset.push_back(c);
            }
        }
        parsed.Codeset = twGeneral::UpperCase(parsed.Codeset);
        base.erase(point);
    }
    const std::size_t joint = base.find_first_of("_-");
    parsed.Language = twGeneral::LowerCase(base.substr(0, joint));
    if (joint != std::string::npos) {
        parsed.Territory = twGeneral::UpperCase(base.substr(joint + 1));
    }
    return parsed;
}

bool IsPlainCLocale(const LocaleName& locale) {
    return locale.Language.empty() || locale.Language == "c" || locale.Language == "posix";
}

std::string CodePageOf(const LocaleName& locale) {
    for (const CodesetEntry& entry : Codesets) {
        if (locale.Codeset == entry.Codeset) {
            return entry.CodePage;
        }
    }
    if (locale.Language == "zh") {
        const bool traditional =
            locale.Territory == "TW" || locale.Territory == "HK" || locale.Territory == "MO";
        return traditional ? "950" : "936";
    }
    const std::string language = " " + locale.Language + " ";
    for (const LanguageCodePage& entry : LanguageCodePages) {
        if (!locale.Language.empty() &&
            (" " + std::string(entry.Languages) + " ").find(language) != std::string::npos) {
            return entry.CodePage;
        }
    }
    return "1252";
}

void SetCountry(LocaleFacts& facts, const LocaleName& locale) {
    // The C locale's conventions are those of United States English.
    const std::string territory = IsPlainCLocale(locale) ? std::string("US") : locale.Territory;
    for (const CountryEntry& entry : Countries) {
        if (territory == entry.Territory) {
            facts.CountryCode = entry.DiallingCode;
            facts.CountryName = entry.Name;
            facts.NativeCountryName = TextCodec::FromUtf8(entry.NativeName);
            return;
        }
    }
    facts.CountryCode = 0;
    facts.CountryName.clear();
    facts.NativeCountryName.clear();
}

std::string FirstSetVariable(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return "C";
}

// The leading whole number of a text (blanks and a sign allowed before it), 0 when none.
int64_t LeadingWholeNumberOf(const std::string& text) {
    std::size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos) {
        return 0;
    }
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 1000000000) {
            break;
        }
    }
    return negative ? -value : value;
}

// A code of a language column; a code below 1, or one too large for a code, becomes 1.
int16_t UsableCode(int64_t code) {
    return code < 1 || code > 32767 ? int16_t{1} : static_cast<int16_t>(code);
}

// The text id of a data line, 0 when the line is no data line.
int32_t TextIdOf(const std::string& firstColumn) {
    const std::string digits = twGeneral::TrimBlanks(firstColumn);
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) {
        return 0;
    }
    const int64_t id = LeadingWholeNumberOf(digits);
    return id > MaxTextId ? 0 : static_cast<int32_t>(id);
}

std::vector<std::string> SplitAtTabs(const std::string& line) {
    std::vector<std::string> columns;
    std::size_t start = 0;
    for (std::size_t at = line.find('\t'); at != std::string::npos; at = line.find('\t', start)) {
        columns.push_back(line.substr(start, at - start));
        start = at + 1;
    }
    columns.push_back(line.substr(start));
    return columns;
}

// The lines of a text file: a CR is dropped wherever it stands, an LF ends a line, and a
// last line without a line end counts.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\r') {
            continue;
        }
        if (c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            continue;
        }
        line.push_back(c);
    }
    if (!line.empty()) {
        lines.push_back(std::move(line));
    }
    return lines;
}

struct LanguageFile {
    std::string Path;
    bool NamedByCode = false; // a "lang-<code>" file
};

std::string FindFolderNoCase(const std::string& parent, const std::string& name) {
    if (FileHelper::FolderExists(FileHelper::JoinPath(parent, name))) {
        return FileHelper::JoinPath(parent, name);
    }
    const std::string wanted = twGeneral::UpperCase(name);
    for (const std::string& folder : FileHelper::ListFolders(parent)) {
        if (twGeneral::UpperCase(folder) == wanted) {
            return FileHelper::JoinPath(parent, folder);
        }
    }
    return {};
}

std::vector<LanguageFile> FindLanguageFiles() {
    const std::string programFolder = AppInfo::ProgramFolder();
    std::vector<LanguageFile> files;
    for (const std::string& folder : {FindFolderNoCase(programFolder, "Languages"), programFolder}) {
        if (folder.empty()) {
            continue;
        }
        for (const std::string& name : FileHelper::ListFiles(folder, "lang-*.txt")) {
            files.push_back({FileHelper::JoinPath(folder, name), true});
        }
        if (!files.empty()) {
            return files;
        }
    }
    const std::vector<std::string> single = FileHelper::ListFiles(programFolder, "language.txt");
    if (!single.empty()) {
        files.push_back({FileHelper::JoinPath(programFolder, single.front()), false});
    }
    return files;
}

// The code of a column of "language.txt" from its title. The parameter parser puts its
// prefix ")" before the title and before the name "(", so it looks for ")(" and a title
// such as "English (44)" gets no code and so code 1.
int16_t CodeFromTitle(const std::string& title) {
    return UsableCode(LeadingWholeNumberOf(twGeneral::GetParameter(title, "(", "", false, ")")));
}

int16_t CodeFromFileName(const std::string& path) {
    int32_t position = 0;
    const std::string token =
        GeneralHelper::GetToken(FileHelper::FileTitleOf(path), 6, "-", position, true, true);
    return UsableCode(LeadingWholeNumberOf(token));
}

// Adds the languages of one file; False when the file could not be read, which ends loading.
bool LoadLanguageFile(const LanguageFile& file) {
    std::string text;
    if (!FileHelper::ReadWholeFile(file.Path, text)) {
        return false;
    }
    const std::vector<std::string> lines = SplitLines(text);
    const std::vector<std::string> header =
        lines.empty() ? std::vector<std::string>() : SplitAtTabs(lines[0]);
    if (header.size() < 2) {
        return true;
    }
    const int16_t fileCode = file.NamedByCode ? CodeFromFileName(file.Path) : int16_t{1};

    // The header counts too when it begins with a text id, since it is read as a data line.
    int32_t count = 1;
    for (const std::string& line : lines) {
        const int32_t id = TextIdOf(line.substr(0, line.find('\t')));
        count = id > count ? id : count;
    }

    const std::size_t first = g_languages.size();
    for (std::size_t k = 1; k < header.size(); ++k) {
        LanguageTable table;
        table.Name = header[k];
        table.Code = file.NamedByCode ? fileCode : CodeFromTitle(header[k]);
        table.FileName = file.Path;
        table.TextCount = count;
        g_languages.push_back(std::move(table));
    }
    const std::size_t languageCount = header.size() - 1;
    for (const std::string& line : lines) {
        const std::vector<std::string> columns = SplitAtTabs(line);
        const int32_t id = TextIdOf(columns[0]);
        if (id <= 0) {
            continue;
        }
        for (std::size_t k = 1; k < columns.size() && k <= languageCount; ++k) {
            g_languages[first + k - 1].Texts[id] = columns[k];
        }
    }
    return true;
}

} // namespace

std::string LanguageTable::Text(int32_t textId) const {
    const auto found = Texts.find(textId);
    return found == Texts.end() ? std::string() : found->second;
}

void InitialiseLocalisation(bool loadLanguages) {
    g_languageCode = 44;
    g_languageIndex = 0;
    const LocaleFacts facts = SystemLocaleFacts();
    g_countryCode = facts.CountryCode;
    g_countryName = TrimNull(facts.CountryName);
    g_nativeCountryName = TrimNull(facts.NativeCountryName);
    g_ansiCodePage = TrimNull(facts.AnsiCodePage);
    Charset = CodePageToCharset(g_ansiCodePage);
    if (!loadLanguages) {
        return;
    }
    LoadLanguageFiles();
    // The language is always the one coded 44, else the one coded 1, whatever the country.
    g_languageIndex = FindLanguage(44);
    if (g_languageIndex == 0) {
        g_languageCode = 1;
        g_languageIndex = FindLanguage(1);
    }
}

int16_t CodePageToCharset(const std::string& codePage) {
    static const struct {
        const char* CodePage;
        int16_t Charset;
    } table[] = {
        {"932", 128}, {"936", 134},  {"949", 129},  {"950", 136},  {"1250", 238}, {"1251", 204},
        {"1252", 0},  {"1253", 161}, {"1254", 162}, {"1255", 177}, {"1256", 178}, {"1257", 186},
    };
    for (const auto& entry : table) {
        if (codePage == entry.CodePage) {
            return entry.Charset;
        }
    }
    return 0;
}

std::string TrimNull(const std::string& text) {
    return text.substr(0, text.find('\0'));
}

void LoadLanguageFiles() {
    if (g_languageCode == 0) {
        InitialiseLocalisation(false);
    }
    if (g_languagesLoaded) {
        return;
    }
    // Set before reading, so that a load that fails is not tried again in this run.
    g_languagesLoaded = true;
    for (const LanguageFile& file : FindLanguageFiles()) {
        if (!(FileHelper::FileLength(file.Path) > 0)) {
            continue;
        }
        if (!LoadLanguageFile(file)) {
            break;
        }
    }
    SelectLanguage(g_languageCode);
}

int16_t SelectLanguage(int32_t languageCode) {
    g_languageCode = 44;
    g_languageIndex = 0;
    if (!g_languagesLoaded || g_languages.empty()) {
        return 0;
    }
    g_languageCode = languageCode;
    g_languageIndex = FindLanguage(languageCode);
    if (g_languageIndex != 0) {
        return g_languageIndex;
    }
    g_languageIndex = FindLanguage(languageCode == 44 ? 1 : 44);
    return g_languageIndex;
}

int16_t FindLanguage(int32_t languageCode) {
    for (std::size_t i = 0; i < g_languages.size() && i < 32767; ++i) {
        if (g_languages[i].Code == languageCode) {
            return static_cast<int16_t>(i + 1);
        }
    }
    return 0;
}

LocaleFacts LocaleFactsFor(const std::string& localeName) {
    const LocaleName locale = ParseLocaleName(localeName);
    LocaleFacts facts;
    SetCountry(facts, locale);
    facts.AnsiCodePage = CodePageOf(locale);
    return facts;
}

LocaleFacts SystemLocaleFacts() {
    if (!g_localeOverride.empty()) {
        return LocaleFactsFor(g_localeOverride);
    }
    LocaleFacts facts = LocaleFactsFor(FirstSetVariable({"LC_ALL", "LC_MESSAGES", "LANG"}));
    facts.AnsiCodePage = LocaleFactsFor(FirstSetVariable({"LC_ALL", "LC_CTYPE", "LANG"})).AnsiCodePage;
    return facts;
}

void SetSystemLocaleName(const std::string& localeName) {
    g_localeOverride = localeName;
}

int32_t CountryCode() {
    return g_countryCode;
}
const std::string& CountryName() {
    return g_countryName;
}
const std::string& NativeCountryName() {
    return g_nativeCountryName;
}
const std::string& AnsiCodePage() {
    return g_ansiCodePage;
}
const std::vector<LanguageTable>& Languages() {
    return g_languages;
}
int32_t LanguageCode() {
    return g_languageCode;
}
int16_t LanguageIndex() {
    return g_languageIndex;
}
bool LanguagesLoaded() {
    return g_languagesLoaded;
}

std::string LanguageText(int32_t textId) {
    if (g_languageIndex < 1 || static_cast<std::size_t>(g_languageIndex) > g_languages.size()) {
        return {};
    }
    return g_languages[static_cast<std::size_t>(g_languageIndex - 1)].Text(textId);
}

void ResetForTests() {
    Charset = 0;
    g_countryCode = 0;
    g_countryName.clear();
    g_nativeCountryName.clear();
    g_ansiCodePage.clear();
    g_languages.clear();
    g_languageCode = 0;
    g_languageIndex = 0;
    g_languagesLoaded = false;
    g_localeOverride.clear();
}

} // namespace LocalisationFN
