// The application settings store: the keys of Settings.ini, the feature switches, first use
// of a profile, the database choice, the week table, failed writes and the settings dialog.
#include "foundation/cSettings.h"
#include "foundation/FoundationGlobals.h"
#include "platform/BackgroundJobs.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/IniRegistryHelper.h"
#include "playout/Playout.h"
#include "support/ResourceLimits.h"
#include "support/TestDataRoot.h"
#include "support/TraceLines.h"
#include "support/WaitLimit.h"
#include "support/fakes/FakeNetworkControl.h"
#include "support/fakes/FakeSettingsDialogs.h"

#include <QDir>
#include <QLocale>
#include <QProcess>

#include <gmock/gmock.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One digit for each hour of a week, Monday 0:00 first, 168 in total. Monday to Thursday hold 15
// hours of 0 and 9 of 1, Friday 15 of 0 and 9 of 3, Saturday 24 of 2 and Sunday 24 of 1. The digit
// for a day and hour is at (day - 1) * 24 + hour, so Friday 15:00 is at 4 * 24 + 15 = 111, the
// first 3.
const std::string kDefaultWeek = std::string(15, '0') + std::string(9, '1') + std::string(15, '0') +
                                 std::string(9, '1') + std::string(15, '0') + std::string(9, '1') +
                                 std::string(15, '0') + std::string(9, '1') + std::string(15, '0') +
                                 std::string(9, '3') + std::string(24, '2') + std::string(24, '1');

// Gives each test a store for the profile "Studio", one database folder to connect to and a fake
// network object that records its calls. The store starts unread, so a test first writes the
// Settings.ini it needs and then calls ReadSettings.
class cSettingsTest : public PlatformTest {
protected:
    // The order counts: the base class prepares the test root that Path() builds on, and the
    // globals are reset before the profile name and tool folder are set, so that nothing from an
    // earlier test mixes with them.
    void SetUp() override {
        PlatformTest::SetUp();
        FoundationGlobals::ResetForTests();
        ProfileName = "Studio";
        ToolDataFolder = Path(kToolFolder);
        AddDatabase("Station1");
        auto network = std::make_unique<FakeNetworkControl>();
        // The raw pointer is taken before ownership moves into the store. It lets a test look at
        // the recorded calls and set results, but it is valid only as long as Store lives.
        Network = network.get();
        PlayoutSystem = std::make_shared<Playout>();
        Store = std::make_unique<cSettings>(std::move(network));
    }
    // Background jobs are cleared while the store still exists, then the store goes before the
    // globals and the base class's test root, which is the reverse of SetUp.
    void TearDown() override {
        BackgroundJobs::ResetForTests();
        Store.reset();
        FoundationGlobals::ResetForTests();
        PlatformTest::TearDown();
    }

    // A database is represented by a folder of that name below Databases; the folder is left
    // empty. The ASSERT ends just this helper when the folder cannot be made, though the test is
    // still marked as failed.
    void AddDatabase(const std::string& name) {
        ASSERT_TRUE(
            QDir().mkpath(QString::fromStdString(Path("ProgramData/Tarnwell/Playout/Databases/" + name))));
    }
    // A Settings.ini that already holds a GUID and a database, plus the lines given.
    void WriteSettingsIni(const std::string& lines) {
        // The given lines follow directly on the [General] keys, so bare keys belong to [General]
        // and a text that starts with its own section header opens a new section. The stored GUID
        // and database mean that a read has nothing to create or choose.
        WriteFile(kToolFolder + "/Settings.ini",
                  "[General]\r\nGUID={00000000-0000-0000-0000-000000000001}\r\nLumora5Database=Station1\r\n" +
                      lines);
    }
    std::string SettingsText() const { return ReadFile(kToolFolder + "/Settings.ini"); }
    std::string Key(const std::string& section, const std::string& key) const {
        return IniRegistryHelper::ReadIniString(section, key, "<none>", Path(kToolFolder + "/Settings.ini"));
    }
    // A second store shares no memory with Store, so what it reads must have come from the disk.
    // It has its own fake network object, whose calls do not show up in Network.
    std::unique_ptr<cSettings> FreshStore() {
        return std::make_unique<cSettings>(std::make_unique<FakeNetworkControl>());
    }

    // Relative to the test root; Path() turns it into the full path. WriteFile and ReadFile take
    // the relative form, while the IniRegistryHelper calls need the full one.
    const std::string kToolFolder = "ProgramData/Quillmarsh/Profiles/Studio/Lumora Network v4.5";
    FakeNetworkControl* Network = nullptr;
    std::unique_ptr<cSettings> Store;
};

TEST_F(cSettingsTest, AFreshReadAndSaveHoldsOnlyTheKeysWrittenOnEverySave) {
    // An empty profile name is refused before the network settings are asked for, hence the empty
    // call list on the next line.
    EXPECT_FALSE(Store->ReadSettings(""));
    EXPECT_TRUE(Network->Calls.empty());

    ASSERT_TRUE(Store->ReadSettings("Studio"));
    // 38 characters are the 36 of a GUID with its hyphens plus the two braces.
    ASSERT_EQ(Store->GUID.size(), 38u);
    EXPECT_EQ(Store->Lumora5Database, "Station1");
    // The GUID and the database choice are stored at once, before any save.
    EXPECT_EQ(SettingsText(), "[General]\r\nGUID=" + Store->GUID + "\r\nLumora5Database=Station1\r\n");
    EXPECT_EQ(Store->IniFileGeneral, Path(kToolFolder + "/Settings.ini"));
    EXPECT_TRUE(Store->GenerateLogFiles);

    ASSERT_TRUE(Store->WriteSettings());
    // Compares the whole file, so the order of keys is checked as well, and so is the absence of
    // keys that are left out at their default, such as TimeStretchMaxPercentage. A key added to
    // those written on every save has to be added here too.
    EXPECT_EQ(SettingsText(), "[General]\r\nGUID=" + Store->GUID +
                                  "\r\nLumora5Database=Station1\r\nAppLogFilesLocal=0\r\nNumberSplits=1\r\n"
                                  "DropLateLogItems=0\r\nAutoPlayLogItems=0\r\nCueLogItemsImmediately=0\r\n"
                                  "IgnorePlayLogIfAlreadyPlaying=0\r\nLogWhenController=0\r\n"
                                  "LogWarningDays=" +
                                  kDefaultWeek +
                                  "\r\nShowCartGroups=1\r\nLogCartGroupPlays=0\r\nSourceLine=0\r\n"
                                  "SourceMuteDuringLogPlay=1\r\n"
                                  "[LogFiles]\r\nRecInDestDirectory=0\r\n");
    // One read and one write: the refused read with the empty name left no entry.
    EXPECT_EQ(Network->Calls, (std::vector<std::string>{"ReadSettings Studio", "WriteSettings Studio"}));

    // The GUID is made once.
    const std::string guid = Store->GUID;
    // This read finds the GUID in the file and has to keep it; a new one at every read would
    // change the identity stored for the profile.
    ASSERT_TRUE(Store->ReadSettings("Studio"));
    EXPECT_EQ(Store->GUID, guid);
}

// Sets the values away from what a plain read gives, saves them, and reads them with a second
// store. A key that is written but not read, or read under another name or section, shows up as a
// wrong value in the second half.
TEST_F(cSettingsTest, EveryValueSurvivesASaveAndARead) {
    WriteSettingsIni("");
    ASSERT_TRUE(Store->ReadSettings("Studio"));
    Store->AppLogFilesLocal = true;
    Store->SetNumberSplits(7);
    Store->TimeStretchAdjustMS = -250;
    Store->TimeStretchMaxPercentage = 25;
    Store->LogFilesCheckMode = 2;
    Store->LogFilesCheckInterval = 90;
    Store->LogResyncMode = 1;
    Store->LogReSyncInterval = 3600;
    Store->LogFilesRecInDestDirectory = 1;
    // The blanks are trimmed on the way to the file, which then holds "0". That is a real value
    // and must not be taken for an empty one, whereas the empty text on the next line leaves no
    // key at all.
    Store->LogFilesRecAudioStartRef = " 0 ";
    Store->LogFilesRecAudioEndRef = "";
    Store->TimeStretchLogItems = true;
    Store->DropLateLogItems = 5;
    Store->AutoPlayLogItems = true;
    Store->CueLogItemsImmediately = true;
    Store->IgnorePlayLogIfAlreadyPlaying = true;
    Store->LogWhenController = true;
    Store->DisplayLogUseLargeFont = true;
    Store->TimeStretchCartGroups = true;
    Store->DisplayCartGroupsAtStartup = false;
    Store->LogCartGroupPlays = true;
    Store->BreakLengthMismatchThreshold = 1.25f;
    // A threshold of zero has to come back as zero and not be mistaken for a value that was never
    // set.
    Store->AudioLengthMismatchThreshold = 0.0f;
    Store->AudioDisplayErrors = false;
    Store->SourceLine = 204;
    Store->SourceMuteDuringLogPlay = false;
    ASSERT_TRUE(Store->SetLogWarningDays(3, 7, 4));
    ASSERT_TRUE(Store->WriteSettings());
    EXPECT_EQ(Key("LogFiles", "RecAudioStartRef"), "0");
    EXPECT_EQ(Key("LogFiles", "RecAudioEndRef"), "<none>");

    auto again = FreshStore();
    ASSERT_TRUE(again->ReadSettings("Studio"));
    EXPECT_TRUE(again->AppLogFilesLocal);
    EXPECT_EQ(again->NumberSplits(), 7);
    EXPECT_EQ(again->TimeStretchAdjustMS, -250);
    EXPECT_EQ(again->TimeStretchMaxPercentage, 25);
    EXPECT_EQ(again->LogFilesCheckMode, 2);
    EXPECT_EQ(again->LogFilesCheckInterval, 90.0f);
    EXPECT_EQ(again->LogResyncMode, 1);
    EXPECT_EQ(again->LogReSyncInterval, 3600.0f);
    EXPECT_EQ(again->LogFilesRecInDestDirectory, 1);
    EXPECT_EQ(again->LogFilesRecAudioStartRef, "0");
    EXPECT_EQ(again->LogFilesRecAudioEndRef, "");
    EXPECT_TRUE(again->TimeStretchLogItems);
    EXPECT_EQ(again->DropLateLogItems, 5);
    EXPECT_TRUE(again->AutoPlayLogItems);
    EXPECT_TRUE(again->CueLogItemsImmediately);
    EXPECT_TRUE(again->IgnorePlayLogIfAlreadyPlaying);
    EXPECT_TRUE(again->LogWhenController);
    EXPECT_FALSE(again->GenerateLogFiles); // left to the on-air control of the now-playing server
    EXPECT_TRUE(again->DisplayLogUseLargeFont);
    EXPECT_TRUE(again->TimeStretchCartGroups);
    EXPECT_FALSE(again->DisplayCartGroupsAtStartup);
    EXPECT_TRUE(again->LogCartGroupPlays);
    EXPECT_EQ(again->BreakLengthMismatchThreshold, 1.25f);
    EXPECT_EQ(again->AudioLengthMismatchThreshold, 0.0f);
    EXPECT_FALSE(again->AudioDisplayErrors);
    EXPECT_EQ(again->SourceLine, 204);
    EXPECT_FALSE(again->SourceMuteDuringLogPlay);
    EXPECT_EQ(again->GetLogWarningDays(3, 7), 4);
    // The hour next to the changed one keeps its default: Wednesday 8:00 lies in the 15 hours of
    // 0, so the write touched a single digit.
    EXPECT_EQ(again->GetLogWarningDays(3, 8), 0);
}

// A key held twice counts by its first copy, before and after a save: a value at its default
// is removed from the file, and the stale second copy must not become the value then.
TEST_F(cSettingsTest, AKeyHeldTwiceCountsByItsFirstCopyAcrossASave) {
    // The first key has its default (10) first and another value second; the second key has it the
    // other way round. The save drops TimeStretchMaxPercentage because 10 is the default. If just
    // the first copy were removed, the 25 behind it would be the value at the next read.
    WriteSettingsIni("TimeStretchMaxPercentage=10\r\nTimeStretchMaxPercentage=25\r\n"
                     "TimeStretchAdjustMS=40\r\nTimeStretchAdjustMS=0\r\n");
    ASSERT_TRUE(Store->ReadSettings("Studio"));
    EXPECT_EQ(Store->TimeStretchMaxPercentage, 10);
    EXPECT_EQ(Store->TimeStretchAdjustMS, 40);
    ASSERT_TRUE(Store->WriteSettings());
    EXPECT_EQ(Key("General", "TimeStretchMaxPercentage"), "<none>");
    EXPECT_EQ(Key("General", "TimeStretchAdjustMS"), "40");
    // The second copy must be gone from the text itself, since Key() would return the first copy
    // and hide it.
    EXPECT_EQ(SettingsText().find("TimeStretchAdjustMS=0"), std::string::npos);
    auto again = FreshStore();
    ASSERT_TRUE(again->ReadSettings("Studio"));
    EXPECT_EQ(again->TimeStretchMaxPercentage, 10);
    EXPECT_EQ(again->TimeStretchAdjustMS, 40);
}

TEST_F(cSettingsTest, NumberSplitsIsHeldToOneToTwelveOnRead) {
    // Values outside the range go to the nearer end: 20 becomes 12, and 0 and -3 become 1. Text
    // without a leading number gives 1, while "5 splits" is read up to the first character that is
    // not a digit and gives 5.
    for (const auto& [stored, expected] : std::vector<std::pair<std::string, int16_t>>{
             {"0", 1}, {"1", 1}, {"12", 12}, {"20", 12}, {"-3", 1}, {"x", 1}, {"5 splits", 5}}) {
        WriteSettingsIni("NumberSplits=" + stored + "\r\n");
        // A new store for each round, so that a value left from the round before cannot pass for
        // one that was read.
        auto store = FreshStore();
        ASSERT_TRUE(store->ReadSettings("Studio"));
        EXPECT_EQ(store->NumberSplits(), expected) << stored;
    }
    WriteSettingsIni("");
    auto store = FreshStore();
    ASSERT_TRUE(store->ReadSettings("Studio"));
    // A missing key gives 1, the same as the lower end of the range.
    EXPECT_EQ(store->NumberSplits(), 1);
}

// Switches the C, C++ and Qt number formats to a comma decimal separator for the test's
// lifetime, making the C locale in the test's own folder when the system has none.
class CommaDecimalLocale {
public:
    // The old C locale name is copied into a string first, because the text setlocale returns can
    // be overwritten by the next setlocale call. The system's own comma locales are tried before
    // one is built, and Active tells whether either way worked.
    explicit CommaDecimalLocale(const std::string& scratchFolder)
        : m_oldLocale(std::setlocale(LC_NUMERIC, nullptr)) {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
            if (std::setlocale(LC_NUMERIC, name) != nullptr) {
                Active = true;
                break;
            }
        }
        if (!Active) {
            MakeLocale(scratchFolder);
        }
        // The three number formats are separate, so each is switched on its own. A std::locale
        // built with an extra facet has no name, and making it global therefore leaves the C
        // locale chosen above in place. The locale owns the facet and deletes it.
        m_oldGlobal = std::locale::global(std::locale(std::locale::classic(), new CommaPunctuation));
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    ~CommaDecimalLocale() {
        std::setlocale(LC_NUMERIC, m_oldLocale.c_str());
        std::locale::global(m_oldGlobal);
        QLocale::setDefault(QLocale::c());
    }
    bool Active = false;

private:
    // Grouping is not overridden and stays empty, so C++ streams print no thousands separators;
    // the decimal comma is what changes their output.
    struct CommaPunctuation : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
    };
    // Builds a small locale with the localedef tool: the source text holds just the numeric
    // category, with U+002C (comma) as the decimal point and U+002E (full stop) between thousands.
    // If the source file cannot be opened, Active stays false and the caller can skip its test.
    void MakeLocale(const std::string& folder) {
        const std::string source = folder + "/comma.src";
        FILE* file = std::fopen(source.c_str(), "w");
        if (file == nullptr) {
            return;
        }
        std::fputs("LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\ngrouping 3;3\nEND "
                   "LC_NUMERIC\n",
                   file);
        std::fclose(file);
        QProcess localedef;
        localedef.setStandardOutputFile(QProcess::nullDevice());
        localedef.setStandardErrorFile(QProcess::nullDevice());
        // The -c option makes localedef write its output even when it has warnings, which are to
        // be expected for a source that defines a single category. The result goes to the folder
        // under the name that setlocale is given below.
        localedef.start("localedef", {"-c", "-i", QString::fromStdString(source), "-f", "UTF-8",
                                      QString::fromStdString(folder + "/comma.UTF-8")});
        WaitLimit::Finished(localedef, 30000);
        // LOCPATH makes the C library look for locales in this folder. It is needed just for the
        // one setlocale call, so it is taken away again straight after.
        setenv("LOCPATH", folder.c_str(), 1);
        Active = std::setlocale(LC_NUMERIC, "comma.UTF-8") != nullptr;
        unsetenv("LOCPATH");
    }
    std::string m_oldLocale;
    std::locale m_oldGlobal;
};

TEST_F(cSettingsTest, RealNumbersAreWrittenWithAPointWhateverTheLocale) {
    WriteSettingsIni("");
    ASSERT_TRUE(Store->ReadSettings("Studio"));
    // Made after the first read and alive until the test ends, so both the save and the second
    // store's read below run under the comma formats.
    const CommaDecimalLocale comma(Root());
    if (!comma.Active) {
        GTEST_SKIP() << "no comma-decimal locale can be made here";
    }
    // Makes sure that the C library really uses a comma now; without that the checks below would
    // pass for any way of formatting.
    ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
    Store->BreakLengthMismatchThreshold = 1.25f;
    // 0.1 has no exact binary form. The file must hold the short text "0.1", and reading that text
    // must give the same float again.
    Store->AudioLengthMismatchThreshold = 0.1f;
    ASSERT_TRUE(Store->WriteSettings());
    EXPECT_EQ(Key("Audio", "BreakLengthMismatchThreshold"), "1.25");
    EXPECT_EQ(Key("Audio", "AudioLengthMismatchThreshold"), "0.1");

    auto again = FreshStore();
    ASSERT_TRUE(again->ReadSettings("Studio"));
    EXPECT_EQ(again->BreakLengthMismatchThreshold, 1.25f);
    EXPECT_EQ(again->AudioLengthMismatchThreshold, 0.1f);
}

// Runs with the log feature off and the split groups on, then the other way round. For a feature
// that is off, a read leaves the value unset despite the stored key, and a save leaves the stored
// key as it was, so the user's settings are still there when the feature is switched on again.
TEST_F(cSettingsTest, KeysOfASwitchedOffFeatureAreNeitherReadNorWritten) {
    const std::string logLines = "[LogFiles]\r\nCheckMode=2\r\nRecAudioStartRef=100\r\n";
    const std::string week(168, '5');
    WriteSettingsIni("LogWarningDays=" + week +
                     "\r\nLogCartGroupPlays=1\r\nShowCartGroups=0\r\nTimeStretchCartGroups=1\r\n"
                     "SourceMuteDuringLogPlay=0\r\nAutoPlayLogItems=1\r\n" +
                     logLines);
    struct Case {
        bool Log;
        bool Groups;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        LogFeature = c.Log;
        SplitGroupsFeature = c.Groups;
        auto store = FreshStore();
        ASSERT_TRUE(store->ReadSettings("Studio"));
        // False in both rounds although the file holds 1, because this key belongs to both
        // features and one of them is off each time.
        EXPECT_FALSE(store->LogCartGroupPlays);
        EXPECT_EQ(store->LogFilesCheckMode, c.Log ? 2 : 0);
        EXPECT_EQ(store->AutoPlayLogItems, c.Log);
        // With the log feature on, the week of fives is read and Monday 0:00 gives 5. With it off,
        // the default week applies, which has 0 there.
        EXPECT_EQ(store->GetLogWarningDays(1, 0), c.Log ? 5 : 0);
        EXPECT_EQ(store->TimeStretchCartGroups, c.Groups);

        // Every value changed; only the switched-on features' keys may move.
        store->LogFilesCheckMode = 0;
        store->LogFilesRecAudioStartRef = "";
        store->AutoPlayLogItems = false;
        store->SourceMuteDuringLogPlay = true;
        store->DisplayCartGroupsAtStartup = true;
        store->TimeStretchCartGroups = false;
        store->LogCartGroupPlays = false;
        store->SetLogWarningDays(1, 0, 1);
        ASSERT_TRUE(store->WriteSettings());

        // Chooses which of two stored values is right: the old one when the feature is off, the
        // new one when it is on. The log switch is printed on failure to tell the two rounds
        // apart.
        const auto expect = [&](bool untouched, const std::string& section, const std::string& key,
                                const std::string& before, const std::string& after) {
            EXPECT_EQ(Key(section, key), untouched ? before : after) << key << " log " << c.Log;
        };
        expect(!c.Log, "LogFiles", "CheckMode", "2", "0");
        // The empty reference removes its key, while CheckMode above is stored as 0, because 0 is
        // not its default.
        expect(!c.Log, "LogFiles", "RecAudioStartRef", "100", "<none>");
        expect(!c.Log, "General", "AutoPlayLogItems", "1", "0");
        expect(!c.Log, "General", "SourceMuteDuringLogPlay", "0", "1");
        // One digit of the 168 changes: the save writes "1" followed by the 167 fives that were
        // left alone.
        expect(!c.Log, "General", "LogWarningDays", week, "1" + week.substr(1));
        // ShowCartGroups is stored even at its default of 1, whereas TimeStretchCartGroups on the
        // next line is removed when it goes back to false.
        expect(!c.Groups, "General", "ShowCartGroups", "0", "1");
        expect(!c.Groups, "General", "TimeStretchCartGroups", "1", "<none>");
        EXPECT_EQ(Key("General", "LogCartGroupPlays"), "1"); // needs both switches
        // Puts the starting file back, as the save above has changed the keys of the feature that
        // was on.
        WriteSettingsIni("LogWarningDays=" + week +
                         "\r\nLogCartGroupPlays=1\r\nShowCartGroups=0\r\nTimeStretchCartGroups=1\r\n"
                         "SourceMuteDuringLogPlay=0\r\nAutoPlayLogItems=1\r\n" +
                         logLines);
    }
}

TEST_F(cSettingsTest, LogWarningWeekTable) {
    // The default week is there before any read, and a file without the key leaves it unchanged.
    EXPECT_EQ(Store->LogWarningDaysText(), kDefaultWeek);
    WriteSettingsIni("");
    ASSERT_TRUE(Store->ReadSettings("Studio"));
    EXPECT_EQ(Store->LogWarningDaysText(), kDefaultWeek);
    struct Case {
        int32_t WeekDay;
        int32_t Hour;
        int16_t Days;
    };
    // Days run from 1 for Monday to 7 for Sunday and hours from 0 to 23. Friday changes from 0 to
    // 3 between 14:00 and 15:00. A day of 0 or 8 and an hour of -1 or 24 give 0 instead of
    // reaching outside the table.
    for (const Case c : {Case{5, 15, 3}, Case{5, 14, 0}, Case{6, 0, 2}, Case{1, 23, 1}, Case{7, 23, 1},
                         Case{1, 14, 0}, Case{8, 0, 0}, Case{0, 16, 0}, Case{1, -1, 0}, Case{1, 24, 0}}) {
        EXPECT_EQ(Store->GetLogWarningDays(c.WeekDay, c.Hour), c.Days) << c.WeekDay << " " << c.Hour;
    }
    // Friday 18 December 2026 at 16:00, and the Sunday after.
    EXPECT_EQ(Store->GetLogWarningDaysForDate(DateTimeHelper::DayFromYMD(2026, 12, 18), 16), 3);
    EXPECT_EQ(Store->GetLogWarningDaysForDate(DateTimeHelper::DayFromYMD(2026, 12, 20), 3), 1);
    // 14 December 2026 is the Monday of that same week, so 3:00 falls in its first 15 hours and
    // gives 0.
    EXPECT_EQ(Store->GetLogWarningDaysForDate(DateTimeHelper::DayFromYMD(2026, 12, 14), 3), 0);

    // Each hour has one digit in the stored text, so the number of days is held to 0 to 9: 12
    // becomes 9 and, below, -4 becomes 0. The call still counts as successful.
    EXPECT_TRUE(Store->SetLogWarningDays(1, 0, 12));
    EXPECT_EQ(Store->GetLogWarningDays(1, 0), 9);
    EXPECT_TRUE(Store->SetLogWarningDays(7, 23, -4));
    EXPECT_EQ(Store->GetLogWarningDays(7, 23), 0);
    const std::string changed = Store->LogWarningDaysText();
    // A wrong day or hour is refused, unlike a wrong number of days, and the table must stay
    // exactly as it was.
    EXPECT_FALSE(Store->SetLogWarningDays(0, 0, 1));
    EXPECT_FALSE(Store->SetLogWarningDays(1, 24, 1));
    EXPECT_FALSE(Store->SetLogWarningDays(8, 0, 1));
    EXPECT_EQ(Store->LogWarningDaysText(), changed);
    ASSERT_TRUE(Store->WriteSettings());
    EXPECT_EQ(Key("General", "LogWarningDays"), changed);

    // A short stored text reads as 0 past its end; a long one is cut to the week.
    WriteSettingsIni("LogWarningDays=123\r\n");
    ASSERT_TRUE(Store->ReadSettings("Studio"));
    EXPECT_EQ(Store->GetLogWarningDays(1, 2), 3);
    EXPECT_EQ(Store->GetLogWarningDays(1, 3), 0);
    // The table keeps its 168 characters: the 3 stored ones and 165 blanks, and a blank hour reads
    // as 0 days. The default week does not fill the gap.
    EXPECT_EQ(Store->LogWarningDaysText(), "123" + std::string(165, ' '));
    WriteSettingsIni("LogWarningDays=" + std::string(170, '4') + "\r\n");
    ASSERT_TRUE(Store->ReadSettings("Studio"));
    EXPECT_EQ(Store->LogWarningDaysText(), std::string(168, '4'));
}

// When the profile has no Settings.ini yet, the settings of the v4 program are taken if there are
// any, otherwise those of v3. Each source holds its own number of splits, so the number that is
// read tells which file was used.
TEST_F(cSettingsTest, FirstUseCopiesTheNewestEarlierProfileButNeverOverSettingsIni) {
    const std::string v4 = "ProgramData/Tarnwell/Lumora Network v4/Lumora Network/Profiles/Studio/";
    const std::string v3 = "ProgramData/Tarnwell/Lumora Network v3/Profiles/Studio/";
    struct Case {
        bool V4;
        bool V3;
        bool Existing;
        std::string Caption; // empty: nothing copied
        int16_t Splits;
    };
    for (const Case& c : std::vector<Case>{{true, true, false, "Copying v4 settings", 4},
                                           {false, true, false, "Copying v3 settings", 3},
                                           {false, false, false, "", 1},
                                           {true, true, true, "", 2}}) {
        // The round before has left a Settings.ini in the new profile folder, which would prevent
        // another copy. Removing these folders also takes the database away, so it is added again.
        QDir(QString::fromStdString(Path("ProgramData/Tarnwell"))).removeRecursively();
        QDir(QString::fromStdString(Path("ProgramData/Quillmarsh"))).removeRecursively();
        AddDatabase("Station1");
        Progress.Captions.clear();
        if (c.V4) {
            WriteFile(v4 + "Settings.ini", "[General]\r\nNumberSplits=4\r\nLumora5Database=Station1\r\n");
            // A second file beside Settings.ini, to show that the copy takes in the split files as
            // well.
            WriteFile(v4 + "Split1.ini", "[General]\r\nSplitName=North\r\n");
        }
        if (c.V3) {
            WriteFile(v3 + "Settings.ini", "[General]\r\nNumberSplits=3\r\nLumora5Database=Station1\r\n");
        }
        if (c.Existing) {
            WriteSettingsIni("NumberSplits=2\r\n");
        }
        auto store = FreshStore();
        ASSERT_TRUE(store->ReadSettings("Studio"));
        EXPECT_EQ(store->NumberSplits(), c.Splits) << c.Caption;
        // At most one caption: with both versions present, v3 is not copied after v4.
        EXPECT_EQ(Progress.Captions,
                  c.Caption.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Caption});
        // Split1.ini exists in the v4 folder alone, so it may turn up only where v4 was the source
        // and no Settings.ini stood in the way.
        EXPECT_EQ(ReadFile(kToolFolder + "/Split1.ini").empty(), !(c.V4 && !c.Existing));
        // The copied files hold no GUID, so the read has to make one and store it in the new file.
        EXPECT_EQ(Key("General", "GUID"), store->GUID);
    }
}

TEST_F(cSettingsTest, TheDatabaseIsChosenWhenNoneIsStoredOrItDoesNotOpen) {
    // None to connect to: a warning, and the keys after the database are not read.
    QDir(QString::fromStdString(Path("ProgramData/Tarnwell/Playout/Databases"))).removeRecursively();
    WriteFile(kToolFolder + "/Settings.ini", "[General]\r\nNumberSplits=5\r\n");
    EXPECT_FALSE(Store->ReadSettings("Studio"));
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].IconKind, MessageService::Icon::Exclamation);
    // A completed read gives at least 1, so 0 shows that the read stopped before it came to this
    // key, though the file holds 5.
    EXPECT_EQ(Store->NumberSplits(), 0);
    EXPECT_EQ(Key("General", "Lumora5Database"), "<none>");
    // The GUID is stored before the database is looked for, and so it is kept even when the read
    // fails.
    EXPECT_NE(Key("General", "GUID"), "<none>");

    // Several: the user is told, then chooses; the choice is stored at once.
    AddDatabase("Alpha");
    AddDatabase("Beta");
    Messages.Messages.clear();
    // The answer is an index into the databases offered, counted from 0: with Alpha and Beta
    // there, 1 is Beta.
    Messages.ChooseAnswers = {1};
    EXPECT_TRUE(Store->ReadSettings("Studio"));
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].IconKind, MessageService::Icon::Information);
    EXPECT_EQ(Store->Lumora5Database, "Beta");
    EXPECT_EQ(Key("General", "Lumora5Database"), "Beta");
    EXPECT_EQ(Store->NumberSplits(), 5);

    // A stored database that no longer opens is chosen again; a cancelled choice fails.
    QDir(QString::fromStdString(Path("ProgramData/Tarnwell/Playout/Databases/Beta"))).removeRecursively();
    // With Beta's folder gone, Alpha is the one database left, at index 0.
    Messages.ChooseAnswers = {0};
    EXPECT_TRUE(Store->ReadSettings("Studio"));
    EXPECT_EQ(Key("General", "Lumora5Database"), "Alpha");
    IniRegistryHelper::WriteIniString("General", "Lumora5Database", "Gone",
                                      Path(kToolFolder + "/Settings.ini"));
    // An answer of -1 stands for a cancelled choice. The read then fails, and the stored name
    // stays "Gone" rather than being cleared or replaced.
    Messages.ChooseAnswers = {-1};
    EXPECT_FALSE(Store->ReadSettings("Studio"));
    EXPECT_EQ(Key("General", "Lumora5Database"), "Gone");
}

TEST_F(cSettingsTest, AFailedWriteIsReportedAfterWritingTheRest) {
    WriteSettingsIni("");
    ASSERT_TRUE(Store->ReadSettings("Studio"));

    // The network settings object failed: the result says so.
    Network->WriteResult = false;
    EXPECT_FALSE(Store->WriteSettings());
    Network->WriteResult = true;

    // Settings.ini cannot be replaced: the network settings are still written.
    ASSERT_EQ(std::remove(Path(kToolFolder + "/Settings.ini").c_str()), 0);
    // A folder with the name of the file makes it impossible to put a new file in its place,
    // whatever rights the test runs with.
    ASSERT_EQ(mkdir(Path(kToolFolder + "/Settings.ini").c_str(), 0755), 0);
    Network->Calls.clear();
    EXPECT_FALSE(Store->WriteSettings());
    // One failed part does not stop the next: the network settings are written although the result
    // is already false.
    EXPECT_EQ(Network->Calls, std::vector<std::string>{"WriteSettings Studio"});

    // The folder cannot be made: nothing is written.
    ToolDataFolder = Path(kToolFolder + "/blocked");
    // A plain file now has the name of the tool folder, so the folder cannot be created. Unlike
    // the failed file above, this ends the save before the network settings are reached.
    WriteFile(kToolFolder + "/blocked", "a file where the folder should be");
    Network->Calls.clear();
    EXPECT_FALSE(Store->WriteSettings());
    EXPECT_TRUE(Network->Calls.empty());
}

// The numbers the automation acts on, read from a hand-edited file: a value outside what the
// automation relies on is read as the key's default, with a trace line naming the key.
struct AutomationNumberCase {
    const char* Name;
    const char* Section;
    const char* Key;
    const char* Text;
    // A float, so that one table and one comparison can serve the whole numbers and the intervals
    // alike.
    float Expected;
    bool Traced;
};

// GoogleTest finds this function by the argument's type and uses it to print a case by its name;
// otherwise it would print the bytes of the struct.
void PrintTo(const AutomationNumberCase& c, std::ostream* os) {
    *os << c.Name;
}

class cSettingsAutomationNumberTest : public cSettingsTest,
                                      public ::testing::WithParamInterface<AutomationNumberCase> {
protected:
    // Picks the store's field for the key of the current case. The last return takes the keys not
    // named above, so a new key in the table needs a branch of its own here, or it would be
    // compared with the resync interval.
    float Read() const {
        const std::string key = GetParam().Key;
        if (key == "DropLateLogItems") {
            return Store->DropLateLogItems;
        }
        if (key == "CheckMode") {
            return static_cast<float>(Store->LogFilesCheckMode);
        }
        if (key == "CheckInterval") {
            return Store->LogFilesCheckInterval;
        }
        if (key == "ResyncMode") {
            return static_cast<float>(Store->LogResyncMode);
        }
        return Store->LogReSyncInterval;
    }
};

TEST_P(cSettingsAutomationNumberTest, AValueOutsideItsRangeIsReadAsTheDefault) {
    const AutomationNumberCase& c = GetParam();
    // The file already opens with its [General] section.
    const std::string section =
        c.Section == std::string("General") ? "" : std::string("[") + c.Section + "]\r\n";
    WriteSettingsIni(section + c.Key + "=" + c.Text + "\r\n");
    // Set before the read, so that the trace lines counted below are written to the debug files.
    GeneralHelper::SetDebugLevel(5);

    ASSERT_TRUE(Store->ReadSettings("Studio"));

    EXPECT_EQ(Read(), c.Expected);
    const std::vector<std::string> texts = TraceLines::AllTextsIn(Path("Windows/DebugFiles"));
    const std::string prefix = std::string("ReadSettings: ") + c.Section + " " + c.Key + "=";
    // Counts the lines that begin with the prefix, since the text after the equals sign differs
    // from case to case. The prefix has section and key in it, so a trace about another key is not
    // counted.
    const auto traced = std::count_if(texts.begin(), texts.end(),
                                      [&](const std::string& text) { return text.rfind(prefix, 0) == 0; });
    EXPECT_EQ(traced, c.Traced ? 1 : 0);
}

// The cases sit at the edges of each range: 999 is kept and 1000 becomes 0; mode 2 is kept, while
// 3 becomes 1 for CheckMode and 9 becomes 0 for ResyncMode. For the intervals -20 and -300 the
// default happens to equal the number without its sign, but the value is replaced, not negated.
// The case names become part of the test names, so they must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Table, cSettingsAutomationNumberTest,
    ::testing::Values(
        AutomationNumberCase{"DropNegative", "General", "DropLateLogItems", "-5", 0, true},
        AutomationNumberCase{"DropZero", "General", "DropLateLogItems", "0", 0, false},
        AutomationNumberCase{"DropMost", "General", "DropLateLogItems", "999", 999, false},
        AutomationNumberCase{"DropTooMany", "General", "DropLateLogItems", "1000", 0, true},
        AutomationNumberCase{"DropBeyond16Bits", "General", "DropLateLogItems", "70000", 0, true},
        AutomationNumberCase{"CheckModeTwo", "LogFiles", "CheckMode", "2", 2, false},
        AutomationNumberCase{"CheckModeThree", "LogFiles", "CheckMode", "3", 1, true},
        AutomationNumberCase{"CheckModeNegative", "LogFiles", "CheckMode", "-1", 1, true},
        AutomationNumberCase{"CheckIntervalZero", "LogFiles", "CheckInterval", "0", 0, false},
        AutomationNumberCase{"CheckIntervalNegative", "LogFiles", "CheckInterval", "-20", 20, true},
        AutomationNumberCase{"ResyncModeTwo", "LogFiles", "ResyncMode", "2", 2, false},
        AutomationNumberCase{"ResyncModeNine", "LogFiles", "ResyncMode", "9", 0, true},
        AutomationNumberCase{"ResyncIntervalDay", "LogFiles", "ResyncInterval", "86399", 86399, false},
        AutomationNumberCase{"ResyncIntervalNegative", "LogFiles", "ResyncInterval", "-300", 300, true}),
    [](const ::testing::TestParamInfo<AutomationNumberCase>& info) { return std::string(info.param.Name); });

TEST_F(cSettingsTest, AProfileThatCannotBeWrittenBackIsStillReadAndTheFailureReportedOnce) {
    // A readable profile without a GUID, on a disk with no room left: the GUID cannot be
    // stored. The file is larger than the room, the trace much smaller.
    WriteFile(kToolFolder + "/Settings.ini", "[General]\r\nLumora5Database=Station1\r\nNumberSplits=5\r\n"
                                             "[Notes]\r\nText=" +
                                                 std::string(64 * 1024, 'x') + "\r\n");
    const std::string before = SettingsText();
    GeneralHelper::SetDebugLevel(5);
    {
        // Files cannot grow past 32 KiB while this object lives. Rewriting the 64 KiB profile
        // therefore fails, while the short trace lines still fit.
        const FileSizeLimit limit(32 * 1024);
        EXPECT_TRUE(Store->ReadSettings("Studio"));
        // The second read meets the same failure. It adds a second trace line, but no second
        // message box.
        EXPECT_TRUE(Store->ReadSettings("Studio"));
    }
    EXPECT_EQ(Store->NumberSplits(), 5);
    EXPECT_EQ(Store->Lumora5Database, "Station1");
    // The failed attempts must not have cut the file short or changed it.
    EXPECT_EQ(SettingsText(), before);
    const std::string file = Path(kToolFolder + "/Settings.ini");
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].Text, "There was a problem storing the settings in '" + file + "'");
    EXPECT_EQ(Messages.Messages[0].IconKind, MessageService::Icon::Exclamation);
    const std::vector<std::string> texts = TraceLines::AllTextsIn(Path("Windows/DebugFiles"));
    EXPECT_EQ(std::count(texts.begin(), texts.end(),
                         "ReadSettings: could not store the GUID or the database in " + file),
              2);
    // Once it can be written again, a read stores the GUID as before.
    EXPECT_TRUE(Store->ReadSettings("Studio"));
    EXPECT_NE(Key("General", "GUID"), "<none>");
    // Still the one message from the first failure: the successful read adds none.
    EXPECT_EQ(Messages.Messages.size(), 1u);
}

TEST_F(cSettingsTest, AFailedWriteLeavesTheOldFileWhole) {
    WriteSettingsIni("");
    ASSERT_TRUE(Store->ReadSettings("Studio"));
    ASSERT_TRUE(Store->WriteSettings());
    // Taken after a full save, so the file differs from the next save only in NumberSplits, and a
    // half-written file would show in the comparison.
    const std::string before = SettingsText();
    Store->SetNumberSplits(9);
    FileHelper::FailWritesForTests("Settings.ini");
    EXPECT_FALSE(Store->WriteSettings());
    FileHelper::FailWritesForTests("");
    EXPECT_EQ(SettingsText(), before);
}

TEST_F(cSettingsTest, TheSettingsDialogSavesOnlyWhenConfirmed) {
    WriteSettingsIni("");
    ASSERT_TRUE(Store->ReadSettings("Studio"));
    const std::string before = SettingsText();
    Network->SerialProfile = "Studio.sp4";
    Network->Calls.clear();

    // Without dialogs there is nothing to confirm, so the call returns false and saves nothing.
    EXPECT_FALSE(Store->DisplaySettings()); // no dialog wired in

    FakeSettingsDialogs dialogs;
    SettingsDialogs = &dialogs;
    // The edit is made but the dialog is not confirmed: neither the file nor the network settings
    // may be written, and no restart message may appear.
    dialogs.ConfirmGeneral = false;
    dialogs.EditGeneral = [](cSettings& settings) { settings.AppLogFilesLocal = true; };
    EXPECT_FALSE(Store->DisplaySettings());
    EXPECT_EQ(SettingsText(), before);
    EXPECT_TRUE(Network->Calls.empty());
    EXPECT_TRUE(Messages.Messages.empty());

    dialogs.ConfirmGeneral = true;
    EXPECT_TRUE(Store->DisplaySettings());
    EXPECT_EQ(dialogs.Calls, (std::vector<std::string>{"General", "General"}));
    EXPECT_EQ(Key("General", "AppLogFilesLocal"), "1");
    // The settings are written first, and the serial profile is then read from the tool folder
    // under the name the network object gave.
    EXPECT_EQ(Network->Calls,
              (std::vector<std::string>{"WriteSettings Studio",
                                        "ReadSerialProfile " + Path(kToolFolder) + "/Studio.sp4"}));
    // The restart message comes because the confirmed edit turned AppLogFilesLocal from false to
    // true. In the last call below the same edit sets true over true, so the number of messages
    // stays at 1.
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].Text,
              "You need to restart Lumora Network for the changes to your Application "
              "Execution Logfiles setting to take effect");

    // Confirmed without a change of the log folder: no restart box.
    EXPECT_TRUE(Store->DisplaySettings());
    EXPECT_EQ(Messages.Messages.size(), 1u);
}

// The settings written beside the playout thread: nothing reaches the disk until the worker
// writes them (the file replaced on the worker's thread, whole), and the end is told from a
// later take-in; a write that fails says which file and why, and leaves the old file whole.
TEST_F(cSettingsTest, TheSettingsAreWrittenBesideThePlayoutThreadAndTheEndIsToldAfter) {
    WriteSettingsIni("");
    ASSERT_TRUE(Store->ReadSettings("Studio"));
    const std::string before = SettingsText();
    std::vector<bool> replacedOnWorker;
    // Notes for each rename onto Settings.ini whether it ran on the worker's thread; returning 0
    // lets the step go on as usual. The function refers to a local variable, so it has to be
    // removed before the test ends.
    FileHelper::SetStepHookForTests([&](std::string_view step, const std::string& path) {
        if (step == "rename" && path.find("Settings.ini") != std::string::npos) {
            replacedOnWorker.push_back(BackgroundJobs::OnWorkerThread());
        }
        return 0;
    });
    // Holds the worker back, so that the state between starting the write and carrying it out can
    // be checked without a race.
    BackgroundJobs::HoldForTests(true);
    Network->Calls.clear();
    Store->SetNumberSplits(9);
    std::vector<bool> told;
    Store->StartWriteSettings([&](bool written) { told.push_back(written); });
    EXPECT_EQ(SettingsText(), before);
    EXPECT_TRUE(told.empty());
    // Lets the worker do its part but not the take-in, which FinishAll runs further down. Between
    // the two the file is already new while the callback has not been called.
    BackgroundJobs::WaitUntilWorkDone();
    // Written, but not told before the take-in's turn.
    EXPECT_EQ(Key("General", "NumberSplits"), "9");
    EXPECT_TRUE(told.empty());
    BackgroundJobs::FinishAll();
    EXPECT_EQ(told, std::vector<bool>{true});
    // A single entry means that the file was replaced once, and true means that the worker did it.
    EXPECT_EQ(replacedOnWorker, std::vector<bool>{true});
    EXPECT_EQ(Network->Calls, std::vector<std::string>{"WriteSettings Studio"});

    const std::string written = SettingsText();
    Store->SetNumberSplits(3);
    FileHelper::FailWritesForTests("Settings.ini");
    Store->StartWriteSettings([&](bool ok) { told.push_back(ok); });
    BackgroundJobs::FinishAll();
    FileHelper::FailWritesForTests("");
    FileHelper::SetStepHookForTests(nullptr);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    // The reason of a failed write stays with the store after the callback was told false, and it
    // names the full path and the system's error text.
    EXPECT_EQ(Store->LastWriteProblem(),
              "Cannot write \"" + Path(kToolFolder + "/Settings.ini") + "\": No space left on device");
    // The file still has the 9 from the first write; the 3 never reached it.
    EXPECT_EQ(SettingsText(), written);
}

// A settings store let go before its write's take-in (the program stopped meanwhile) is not
// reached by it.
TEST_F(cSettingsTest, AWriteBesideOutlivedByItsStoreTellsNobody) {
    WriteSettingsIni("");
    ASSERT_TRUE(Store->ReadSettings("Studio"));
    // Without the hold, the job could run before the store is let go, and the case meant here
    // would not arise.
    BackgroundJobs::HoldForTests(true);
    bool told = false;
    Store->StartWriteSettings([&](bool) { told = true; });
    Store.reset();
    // Finishes the write and its take-in after the store has gone. The take-in has to notice that
    // by itself, as nothing here cancels the job.
    BackgroundJobs::FinishAll();
    EXPECT_FALSE(told);
}

// A confirmed dialog whose settings cannot be written says which file and why, and stays
// open with the edits; OK again once the file can be written saves them.
TEST_F(cSettingsTest, ASaveThatFailsIsNamedAndTheDialogStaysOpenUntilItSucceeds) {
    WriteSettingsIni("");
    ASSERT_TRUE(Store->ReadSettings("Studio"));
    const std::string before = SettingsText();
    FakeSettingsDialogs dialogs;
    SettingsDialogs = &dialogs;
    dialogs.EditGeneral = [](cSettings& settings) { settings.SetNumberSplits(9); };
    FileHelper::FailWritesForTests("Settings.ini");

    // No retry is set yet, so the dialog ends after one failure and the call returns false, with
    // that one problem recorded.
    EXPECT_FALSE(Store->DisplaySettings());
    ASSERT_EQ(dialogs.SaveProblems.size(), 1u);
    EXPECT_THAT(dialogs.SaveProblems[0], ::testing::HasSubstr("The settings could not be saved:"));
    EXPECT_THAT(dialogs.SaveProblems[0], ::testing::HasSubstr(Store->IniFileGeneral));
    EXPECT_EQ(SettingsText(), before);

    // Plays the user who makes the file writable and presses OK again: it ends the write failure
    // and returns true to ask for another save.
    dialogs.RetryAfterFailedSave = [] {
        FileHelper::FailWritesForTests("");
        return true;
    };
    EXPECT_TRUE(Store->DisplaySettings());
    // One problem from each call to DisplaySettings: the second call fails once as well, then its
    // retry succeeds and adds none.
    EXPECT_EQ(dialogs.SaveProblems.size(), 2u);
    EXPECT_EQ(Key("General", "NumberSplits"), "9");
}

} // namespace
