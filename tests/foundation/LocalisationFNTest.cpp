// Localisation: country and code page of the locale, the character set, the language files.
#include "foundation/LocalisationFN.h"

#include "platform/AppInfo.h"

#include "support/TestDataRoot.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace LocalisationFN;

// Sets or clears environment variables for one test and puts the old values back.
class EnvironmentScope {
public:
    // A null value clears the variable; an empty text sets it to empty, which is a different
    // state.
    void Set(const char* name, const char* value) {
        // Only the value from before the first change is saved. A test may set one name several
        // times, and saving again would put back the test's own value.
        if (m_saved.end() == std::find_if(m_saved.begin(), m_saved.end(),
                                          [&](const auto& saved) { return saved.first == name; })) {
            const char* old = std::getenv(name);
            // The old text is copied because a later setenv may overwrite what getenv points to.
            // No value means the variable was not set at all.
            m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        }
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // Runs when the test body is left, also by a failed assertion, and so before the fixture's
    // TearDown.
    ~EnvironmentScope() {
        for (const auto& [name, value] : m_saved) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// Gives each test a program folder inside the data root, the locale en_GB.UTF-8 and localisation
// state with nothing loaded.
class LocalisationTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // The state belongs to the process and language files are loaded only once, so without
        // this reset a test would see the languages of the one before it.
        LocalisationFN::ResetForTests();
        AppInfo::SetProgramFolder(Path("program"));
        SetSystemLocaleName("en_GB.UTF-8");
    }
    void TearDown() override {
        LocalisationFN::ResetForTests();
        PlatformTest::TearDown();
    }
    void WriteProgramFile(const std::string& relative, const std::string& text) {
        WriteFile("program/" + relative, text);
    }
    // Joins name and code, as in "Deutsch=49", so that one comparison checks the titles, the codes
    // and the order of the tables.
    std::vector<std::string> LanguageNames() const {
        std::vector<std::string> names;
        for (const LanguageTable& table : Languages()) {
            names.push_back(table.Name + "=" + std::to_string(table.Code));
        }
        return names;
    }
    // The table's texts 1 to its count, as a reader numbering them sees them.
    static std::vector<std::string> AllTexts(const LanguageTable& table) {
        std::vector<std::string> texts;
        // TextCount is the largest id and not the number of texts present, so ids without a text
        // appear as empty strings in between.
        for (int32_t id = 1; id <= table.TextCount; ++id) {
            texts.push_back(table.Text(id));
        }
        return texts;
    }
};

// The most memory the process has held since the mark was reset, in kB; -1 where the
// system does not tell.
long PeakMemoryKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            // Skips the six characters of "VmHWM:"; strtol passes over the blanks and stops before
            // the unit, so "VmHWM:   5120 kB" gives 5120.
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

// On Linux, writing 5 to this file sets the peak resident size back to the present size. The
// result is false where the file cannot be opened or written.
bool ResetPeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    // Without the flush the text would still be in the stream's buffer, and a refused write would
    // not yet show in the state returned below.
    clear.flush();
    return static_cast<bool>(clear);
}

TEST_F(LocalisationTest, CharsetOfEachCodePage) {
    // Code pages without a character set of their own, 874 and the empty text among them, give 0,
    // the same as 1252.
    const std::vector<std::pair<std::string, int16_t>> cases = {
        {"932", 128}, {"936", 134},  {"949", 129},  {"950", 136},  {"1250", 238}, {"1251", 204},
        {"1252", 0},  {"1253", 161}, {"1254", 162}, {"1255", 177}, {"1256", 178}, {"1257", 186},
        {"874", 0},   {"", 0},       {"01251", 0}, // the number's text must match exactly
    };
    for (const auto& [codePage, charset] : cases) {
        EXPECT_EQ(CodePageToCharset(codePage), charset) << codePage;
    }
    // The length 9 is given because a string made from the bare literal would end at the null
    // character and leave nothing to trim.
    EXPECT_EQ(TrimNull(std::string("1252\0junk", 9)), "1252");
    EXPECT_EQ(TrimNull("whole"), "whole");
}

TEST_F(LocalisationTest, CountryAndCodePageOfLocaleNames) {
    struct Case {
        std::string locale;
        int32_t country;
        std::string name, nativeName, codePage;
    };
    // Country and code page are found separately: th_TH has no country here, yet gives 874. Native
    // names are in Windows-1252 even where the code page is another, with a question mark for each
    // letter it lacks, so six for Russia and two for Japan.
    const std::vector<Case> cases = {
        {"en_GB.UTF-8", 44, "United Kingdom", "United Kingdom", "1252"},
        {"en_US", 1, "United States", "United States", "1252"},
        {"C", 1, "United States", "United States", "1252"},
        {"POSIX", 1, "United States", "United States", "1252"},
        {"C.UTF-8", 1, "United States", "United States", "1252"},
        {"de_AT@euro", 43, "Austria", "\xD6sterreich", "1252"}, // native name in Windows-1252
        {"fr_FR.ISO-8859-15", 33, "France", "France", "1252"},
        {"de-DE", 49, "Germany", "Deutschland", "1252"},
        {"ru_RU.UTF-8", 7, "Russia", "??????", "1252"}, // UTF-8 machines keep Windows-1252 texts
        {"ru_RU.KOI8-R", 7, "Russia", "??????", "1251"},
        {"ru_RU", 7, "Russia", "??????", "1251"}, // no codeset: the language's code page
        {"pl_PL.ISO-8859-2", 48, "Poland", "Polska", "1250"},
        {"el_GR", 30, "Greece", "??????", "1253"},
        {"ja_JP.eucJP", 81, "Japan", "??", "932"},
        {"zh_TW.Big5", 886, "Taiwan", "??", "950"},
        {"zh_CN", 86, "China", "??", "936"},
        {"th_TH.TIS-620", 0, "", "", "874"},
        {"xx_ZZ.utf8", 0, "", "", "1252"},
    };
    for (const Case& c : cases) {
        const LocaleFacts facts = LocaleFactsFor(c.locale);
        EXPECT_EQ(facts.CountryCode, c.country) << c.locale;
        EXPECT_EQ(facts.CountryName, c.name) << c.locale;
        EXPECT_EQ(facts.NativeCountryName, c.nativeName) << c.locale;
        EXPECT_EQ(facts.AnsiCodePage, c.codePage) << c.locale;
    }
}

TEST_F(LocalisationTest, InitialiseReadsTheLocaleAndSetsCharset) {
    WriteProgramFile("lang-44.txt", "ID\tEnglish\r\n1\tHello\r\n");
    SetSystemLocaleName("ru_RU.CP1251");
    // With false only the locale is read: the language file written above is there but stays
    // unloaded.
    InitialiseLocalisation(false);
    EXPECT_EQ(CountryCode(), 7);
    EXPECT_EQ(CountryName(), "Russia");
    EXPECT_EQ(AnsiCodePage(), "1251");
    EXPECT_EQ(Charset, 204);
    // The language code does not follow the country: it is 44 although the locale gives country 7.
    EXPECT_EQ(LanguageCode(), 44);
    EXPECT_FALSE(LanguagesLoaded());
    EXPECT_TRUE(Languages().empty());

    // Read again at every call.
    SetSystemLocaleName("en_GB.UTF-8");
    // With true the language files are loaded too, and the table coded 44 is selected.
    InitialiseLocalisation(true);
    EXPECT_EQ(CountryCode(), 44);
    EXPECT_EQ(Charset, 0);
    EXPECT_TRUE(LanguagesLoaded());
    EXPECT_EQ(LanguageIndex(), 1);
    EXPECT_EQ(LanguageText(1), "Hello");
}

TEST_F(LocalisationTest, SystemLocaleComesFromTheEnvironment) {
    EnvironmentScope environment;
    // An empty name takes away the fixture's fixed locale, so the environment variables decide.
    SetSystemLocaleName("");
    // LC_ALL and both categories have to be cleared, or a value from the machine running the test
    // would take precedence over LANG.
    environment.Set("LC_ALL", nullptr);
    environment.Set("LANG", "de_DE.UTF-8");
    environment.Set("LC_MESSAGES", nullptr);
    environment.Set("LC_CTYPE", nullptr);
    EXPECT_EQ(SystemLocaleFacts().CountryCode, 49);
    EXPECT_EQ(SystemLocaleFacts().AnsiCodePage, "1252");

    // The country follows the messages category, the code page the character category.
    environment.Set("LC_MESSAGES", "fr_FR.UTF-8");
    environment.Set("LC_CTYPE", "ru_RU.KOI8-R");
    InitialiseLocalisation(false);
    EXPECT_EQ(CountryCode(), 33);
    EXPECT_EQ(AnsiCodePage(), "1251");
    EXPECT_EQ(Charset, 204);

    // LC_ALL overrides both categories, which still hold the French and Russian values set above.
    environment.Set("LC_ALL", "en_GB.UTF-8");
    EXPECT_EQ(SystemLocaleFacts().CountryCode, 44);
    EXPECT_EQ(SystemLocaleFacts().AnsiCodePage, "1252");

    // Variables set to an empty text count as not set, so no locale name is left.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANG"}) {
        environment.Set(name, "");
    }
    EXPECT_EQ(SystemLocaleFacts().CountryCode, 1); // the C locale
    EXPECT_EQ(SystemLocaleFacts().AnsiCodePage, "1252");
}

TEST_F(LocalisationTest, LanguageFileColumnsBecomeLanguagesWithTheFileCode) {
    WriteProgramFile("lang-44.txt", "ID\tEnglish\tCymraeg\r\n"
                                    "; a comment line\r\n"
                                    "\r\n"
                                    "0\tzero\tdim\r\n"
                                    "x\tnot\tdata\r\n"
                                    "1\tHello\tHelo\r\n"
                                    "3\tOnly English\r\n"
                                    "12\tTwelve\tDeuddeg\tSpare column\r\n"
                                    "1\tHello again\r\n");
    InitialiseLocalisation(true);
    EXPECT_EQ(LanguageNames(), (std::vector<std::string>{"English=44", "Cymraeg=44"}));
    // This index counts from 1, with 0 for none, while Languages() counts from 0: index 1 is
    // Languages()[0].
    EXPECT_EQ(LanguageIndex(), 1);
    EXPECT_EQ(LanguageCode(), 44);
    const LanguageTable& english = Languages()[0];
    const LanguageTable& welsh = Languages()[1];
    EXPECT_EQ(english.FileName, Path("program/lang-44.txt"));
    // The count comes from the largest id, 12, although only the ids 1, 3 and 12 have texts.
    EXPECT_EQ(english.TextCount, 12);
    EXPECT_EQ(welsh.TextCount, 12);
    EXPECT_EQ(english.Text(1), "Hello again"); // the later line wins
    EXPECT_EQ(welsh.Text(1), "Helo");          // a short later line leaves the other texts
    EXPECT_EQ(english.Text(3), "Only English");
    EXPECT_EQ(welsh.Text(3), "");
    EXPECT_EQ(welsh.Text(12), "Deuddeg");
    EXPECT_EQ(english.Text(2), "");
    // Ids outside 1 to TextCount give an empty text, so a caller need not check the range first.
    EXPECT_EQ(english.Text(13), "");
    EXPECT_EQ(english.Text(0), "");
}

TEST_F(LocalisationTest, LanguagesFolderIsPreferredToTheProgramFolder) {
    WriteProgramFile("Languages/lang-49-de.txt", "ID\tDeutsch\r\n1\tHallo\r\n");
    // The name is matched without regard to case, both in its start and in its extension.
    WriteProgramFile("Languages/LANG-1.TXT", "ID\tEnglish (US)\r\n1\tHi\r\n");
    WriteProgramFile("Languages/notes.txt", "ID\tIgnored\r\n1\tx\r\n");
    // This file would match code 44 exactly, but once the Languages folder supplies files the
    // program folder's are not added to them.
    WriteProgramFile("lang-44.txt", "ID\tEnglish\r\n1\tHello\r\n");
    WriteProgramFile("language.txt", "ID\tEnglish\r\n1\tHello\r\n");
    InitialiseLocalisation(true);
    // Listing order; no language coded 44, so the one coded 1.
    EXPECT_EQ(LanguageNames(), (std::vector<std::string>{"English (US)=1", "Deutsch=49"}));
    EXPECT_EQ(Languages()[0].FileName, Path("program/Languages/LANG-1.TXT"));
    EXPECT_EQ(LanguageCode(), 1);
    EXPECT_EQ(LanguageIndex(), 1);
    EXPECT_EQ(LanguageText(1), "Hi");
}

TEST_F(LocalisationTest, FileCodesFromTheNameAndFilesThatAddNothing) {
    WriteProgramFile("lang-en.txt", "ID\tEnglish\r\n1\tHello\r\n"); // no number: code 1
    WriteProgramFile("lang-0.txt", "ID\tNothing\r\n1\tx\r\n");      // below 1: code 1
    WriteProgramFile("lang-33.txt", "ID only, no tab\r\n1\tBonjour\r\n");
    WriteProgramFile("lang-34.txt", "");
    WriteProgramFile("lang-7.txt", "5\tRusskiy\r\n2\tPrivet\r\n"); // the header is a data line too
    InitialiseLocalisation(true);
    // Files come in the order of their names as text: lang-0, lang-7 and lang-en, with 7 after 33
    // and 34. Those two add nothing, one having no tab in its header and the other being empty.
    EXPECT_EQ(LanguageNames(), (std::vector<std::string>{"Nothing=1", "Russkiy=7", "English=1"}));
    // The header line "5\tRusskiy" serves twice, as the title of the language and as its text 5,
    // which makes the count 5.
    EXPECT_EQ(AllTexts(Languages()[1]), (std::vector<std::string>{"", "Privet", "", "", "Russkiy"}));
    EXPECT_EQ(LanguageCode(), 1);
    // Two languages have code 1; the first in the list, "Nothing", is the one selected.
    EXPECT_EQ(LanguageIndex(), 1);
}

TEST_F(LocalisationTest, LanguageTxtCodesComeFromTheTitlesAsTheParameterParserReadsThem) {
    // "English (44)" holds no ")(", so the title gives no code: code 1 for every column.
    WriteProgramFile("Language.txt", "ID\tEnglish (44)\tDeutsch (49)\r\n1\tHello\tHallo\r\n");
    InitialiseLocalisation(true);
    // The number in brackets stays part of the name.
    EXPECT_EQ(LanguageNames(), (std::vector<std::string>{"English (44)=1", "Deutsch (49)=1"}));
    EXPECT_EQ(LanguageCode(), 1);
    EXPECT_EQ(LanguageIndex(), 1);
}

TEST_F(LocalisationTest, NoLanguageFilesIsANormalState) {
    InitialiseLocalisation(true);
    // Loaded means that the search has been made, not that it found a language.
    EXPECT_TRUE(LanguagesLoaded());
    EXPECT_TRUE(Languages().empty());
    EXPECT_EQ(LanguageIndex(), 0);
    // The code moves from 44 to 1 although neither is present, while index 0 tells that no table
    // is selected.
    EXPECT_EQ(LanguageCode(), 1);
    // With no table selected a text is empty, so callers can ask for one without testing the
    // index.
    EXPECT_EQ(LanguageText(1), "");
}

TEST_F(LocalisationTest, FilesAreLoadedOnceARunAndTheSelectionFollowsEachCall) {
    WriteProgramFile("lang-49.txt", "ID\tDeutsch\r\n1\tHallo\r\n");
    // Before loading, the code asked for is not kept: it is still 44 below. After loading it is
    // kept even when no table is found, as the case for code 7 in the next test shows.
    EXPECT_EQ(SelectLanguage(49), 0); // nothing loaded yet
    EXPECT_EQ(LanguageCode(), 44);
    EXPECT_EQ(FindLanguage(49), 0);
    InitialiseLocalisation(true);
    EXPECT_EQ(LanguageIndex(), 0);
    // Written after the first load, so the second call does not pick it up: it only makes the
    // selection again, finds neither 44 nor 1 and leaves the code at 1.
    WriteProgramFile("lang-44.txt", "ID\tEnglish\r\n1\tHello\r\n");
    InitialiseLocalisation(true);
    EXPECT_EQ(LanguageNames(), (std::vector<std::string>{"Deutsch=49"}));
    EXPECT_EQ(LanguageCode(), 1);
    EXPECT_EQ(LanguageIndex(), 0);

    EXPECT_EQ(SelectLanguage(49), 1);
    EXPECT_EQ(LanguageCode(), 49);
    EXPECT_EQ(LanguageText(1), "Hallo");
    EXPECT_EQ(FindLanguage(44), 0);
}

TEST_F(LocalisationTest, SelectLanguageFallsBackBetween44And1) {
    // A header alone is enough to make a language; none of these files has a text line.
    WriteProgramFile("lang-1.txt", "ID\tEnglish (US)\r\n");
    WriteProgramFile("lang-33.txt", "ID\tFrancais\r\n");
    WriteProgramFile("lang-49.txt", "ID\tDeutsch\r\n");
    LoadLanguageFiles(); // initialises the locale first
    EXPECT_EQ(CountryCode(), 44);
    ASSERT_EQ(LanguageNames(), (std::vector<std::string>{"English (US)=1", "Francais=33", "Deutsch=49"}));
    struct Case {
        int32_t asked;
        int16_t index;
        int32_t codeAfter;
    };
    // The fallback is a single step. Asking for 44 selects the table coded 1, yet the code stays
    // 44. Asking for 7 tries 44 and stops there, giving index 0 although a table coded 1 is
    // loaded.
    const std::vector<Case> cases = {
        {49, 3, 49}, {33, 2, 33}, {1, 1, 1}, {44, 1, 44}, // 44 falls back to 1
        {7, 0, 7},                                        // any other code falls back to 44, which is missing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SelectLanguage(c.asked), c.index) << c.asked;
        EXPECT_EQ(LanguageIndex(), c.index) << c.asked;
        EXPECT_EQ(LanguageCode(), c.codeAfter) << c.asked;
    }
}

TEST_F(LocalisationTest, ASmallFileWithManyColumnsAndAHugeIdTakesMemoryByWhatItHolds) {
    // Under 2 KB: 600 language columns, and one line with the largest id there may be.
    std::string header = "ID";
    // One full row at this id would tempt a plain array per column into 65535 places each: 600
    // columns make 39,321,000 strings, nearly all of them empty.
    std::string line = "65535";
    for (int column = 0; column < 600; ++column) {
        header += "\tL";
        line += "\tx";
    }
    WriteProgramFile("lang-44.txt", header + "\r\n" + line + "\r\n1\tOne\r\n");
    // The peak only ever rises, so it is reset just before measuring; otherwise a higher peak from
    // an earlier test would hide what loading takes.
    if (!ResetPeakMemory() || PeakMemoryKb() < 0) {
        GTEST_SKIP() << "the system does not report the peak memory";
    }
    const long before = PeakMemoryKb();
    InitialiseLocalisation(true);
    // What loading added to the peak, not the size of the whole process.
    const long grown = PeakMemoryKb() - before;

    ASSERT_EQ(Languages().size(), 600u);
    EXPECT_EQ(Languages()[0].TextCount, 65535);
    EXPECT_EQ(Languages()[0].Text(1), "One");
    EXPECT_EQ(Languages()[599].Text(65535), "x");
    // An id below the largest that no line gave reads as empty, though no space is set aside for
    // it in every column.
    EXPECT_EQ(Languages()[599].Text(65534), "");
    // A table per column as large as the largest id would take more than a gigabyte.
    EXPECT_LT(grown, 64 * 1024) << "kB";
}

} // namespace
