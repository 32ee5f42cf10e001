// The line reader, temporary files, the INI writer, the process runner, the version-history
// check and the in-memory sort.
#include "foundation/modSorts.h"
#include "foundation/twGeneral.h"
#include "platform/AppInfo.h"
#include "platform/FileHelper.h"
#include "platform/IniRegistryHelper.h"
#include "support/Sanitizers.h"
#include "support/TestDataRoot.h"

#include <QDir>

#include <cstdio>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <vector>

namespace {

// Adds two helpers to the platform fixture: one runs the line reader over given bytes through a
// real file, the other pins a file's modification time so that date checks do not depend on when
// the test runs.
class FileUtilitiesTest : public PlatformTest {
protected:
    std::vector<std::string> ReadAllLines(const std::string& bytes) {
        WriteFile("lines.txt", bytes);
        std::FILE* file = std::fopen(Path("lines.txt").c_str(), "rb");
        // A fatal assertion cannot be used in a function that returns a value, so a failed open is
        // only recorded here and the null checks below carry on past it.
        EXPECT_NE(file, nullptr);
        std::vector<std::string> lines;
        // The end-of-file mark is set only once a read has tried to go past the last byte. For
        // "last\n" to give three lines and not four, ReadLine must already have met the end when
        // it returns "last". The limit of ten stops the loop if the reader makes no progress.
        while (file != nullptr && !std::feof(file) && lines.size() < 10) {
            lines.push_back(twGeneral::ReadLine(file));
        }
        if (file != nullptr) {
            std::fclose(file);
        }
        return lines;
    }

    // A failed assertion in here leaves only this helper, not the test that called it.
    void SetModified(const std::string& relative, time_t seconds, long nanoseconds) {
        // The first entry is the access time, the second the modification time.
        const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
        ASSERT_EQ(utimensat(AT_FDCWD, Path(relative).c_str(), times, 0), 0);
    }
};

TEST_F(FileUtilitiesTest, ReadLineReadsTheSameLinesWhateverTheLineEnds) {
    const std::vector<std::string> expected = {"10:00:00|AB", "", "last"};
    // The fourth text has a carriage return inside its lines: it is dropped and does not end the
    // line, so "A\rB" reads as "AB" and "la\rst" as "last".
    for (const std::string bytes : {"10:00:00|AB\r\n\r\nlast\r\n", "10:00:00|AB\n\nlast\n",
                                    "10:00:00|AB\n\nlast", "10:00:00|A\rB\r\n\nla\rst"}) {
        EXPECT_EQ(ReadAllLines(bytes), expected) << bytes;
    }
    EXPECT_EQ(twGeneral::ReadLine(nullptr), "");
}

TEST_F(FileUtilitiesTest, TempFileIsCreatedExclusivelyInTheFolderItIsUsedIn) {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("work"))));
    const std::string first = twGeneral::GetTempFile(Path("work"), "TMP");
    const std::string second = twGeneral::GetTempFile(Path("work"), "TMP");
    const std::string log = twGeneral::GetTempFile(Path("work"), "log");
    const std::string bare = twGeneral::GetTempFile(Path("work"), "");

    // Whatever the extension asked for, the name begins with LUM inside the given folder.
    const std::string prefix = Path("work") + "/LUM";
    for (const std::string& name : {first, second, log, bare}) {
        ASSERT_EQ(name.rfind(prefix, 0), 0u) << name;
        // Made empty by this call and left for the caller to rename over.
        struct stat info {};
        ASSERT_EQ(stat(name.c_str(), &info), 0) << name;
        EXPECT_EQ(info.st_size, 0);
        // Exactly four upper-case hexadecimal digits follow the prefix, so the first other
        // character, the dot, stands at prefix.size() + 4, as in LUM0A3F.TMP.
        EXPECT_EQ(name.find_first_not_of("0123456789ABCDEF", prefix.size()), prefix.size() + 4) << name;
    }
    EXPECT_NE(first, second);
    EXPECT_EQ(first.substr(first.size() - 4), ".TMP");
    EXPECT_EQ(log.substr(log.size() - 4), ".log");
    // An empty extension still leaves the dot at the end of the name.
    EXPECT_EQ(bare.back(), '.');

    // A folder that does not exist is reported by an empty name.
    EXPECT_EQ(twGeneral::GetTempFile(Path("missing"), "TMP"), "");

    // Without a folder: the system temporary folder, which the fixture keeps in the data root.
    const std::string inTemp = twGeneral::GetTempFile("", "TMP");
    ASSERT_FALSE(inTemp.empty());
    EXPECT_EQ(inTemp.rfind(TempFolder() + "/LUM", 0), 0u) << inTemp;
    EXPECT_TRUE(FileHelper::FileExists(inTemp));
}

TEST_F(FileUtilitiesTest, WriteINIValueDropsAKeyExactlyAtItsDefault) {
    const std::string file = Path("Test.ini");
    struct Case {
        std::string Value;
        std::string Default;
        bool Kept;
    };
    // Value and default are compared as text: "00" stays beside the default "0" although the
    // numbers are equal, and "a" stays beside "A".
    for (const Case& c :
         std::vector<Case>{{"0", "0", false}, {"00", "0", true}, {"a", "A", true}, {"", "", false}}) {
        // An old value is put there first, so a dropped key shows that the call removed it and did
        // not merely skip the write.
        ASSERT_TRUE(IniRegistryHelper::WriteIniString("General", "Key", "old", file));
        EXPECT_TRUE(twGeneral::WriteINIValue("General", "Key", c.Value, file, c.Default));
        EXPECT_EQ(IniRegistryHelper::ReadIniString("General", "Key", "<none>", file),
                  c.Kept ? c.Value : "<none>")
            << c.Value << " / " << c.Default;
    }
}

TEST_F(FileUtilitiesTest, RunProcessPassesEachArgumentAsItIsWithoutAShell) {
    if (TestBuild::kUnderThreadSanitizer) {
        GTEST_SKIP() << "the thread sanitizer's runtime cannot follow a process start";
    }
    // A shell would split this name at the blank and the semicolon, run the echo and trip over the
    // quotes. The file appears under exactly this name only if the argument is handed over
    // untouched.
    const std::string name = Path("a b;$(echo x)*'\".txt");
    twGeneral::ProcessInformation information;
    // Starts at a value the command does not return, so the 0 below must have been set by the
    // call.
    int32_t exitCode = -99;
    ASSERT_TRUE(twGeneral::RunProcess("touch", {name}, 0, -1, 10, false, information, 100, exitCode));
    EXPECT_GT(information.ProcessId, 0);
    EXPECT_EQ(exitCode, 0);
    // The whole list is compared, so a name split into several files would fail too.
    EXPECT_EQ(QDir(QString::fromStdString(Root())).entryList(QDir::Files),
              QStringList{QString::fromStdString("a b;$(echo x)*'\".txt")});

    // A shell runs only when it is named as the program; its exit code 7 comes back unchanged.
    ASSERT_TRUE(
        twGeneral::RunProcess("/bin/sh", {"-c", "exit 7"}, 0, -1, 0, false, information, 100, exitCode));
    EXPECT_EQ(exitCode, 7);

    EXPECT_FALSE(
        twGeneral::RunProcess(Path("no such program"), {}, 0, -1, 0, false, information, 100, exitCode));
}

TEST_F(FileUtilitiesTest, RunProcessWithoutWaitLeavesTheProcessRunning) {
    if (TestBuild::kUnderThreadSanitizer) {
        GTEST_SKIP() << "the thread sanitizer's runtime cannot follow a process start";
    }
    twGeneral::ProcessInformation information;
    int32_t exitCode = 0;
    // The fourth argument is 0 here and -1 in the test above: this call returns while the child is
    // still asleep, so the exit code is the still-active value.
    ASSERT_TRUE(twGeneral::RunProcess("sleep", {"30"}, 0, 0, 0, false, information, 100, exitCode));
    EXPECT_EQ(exitCode, twGeneral::kStillActive);
    // This must stop the test on failure: kill with 0 or a negative number signals a whole group
    // of processes, the test itself possibly among them.
    ASSERT_GT(information.ProcessId, 0);
    EXPECT_EQ(kill(static_cast<pid_t>(information.ProcessId), SIGTERM), 0);
}

TEST_F(FileUtilitiesTest, VersionHistoryPageCountsAsNewUntilItsDateIsStored) {
    const std::string key = "Software\\Tarnwell\\Lumora Network v4";
    AppInfo::SetProgramFolder(Path("program"));
    EXPECT_EQ(twGeneral::GetVersionHistoryFile(), "");
    WriteFile("program/Docs/LumoraVersionHistory.html", "<html></html>");
    WriteFile("program/Docs/Readme.html", "<html></html>");
    const std::string page = twGeneral::GetVersionHistoryFile();
    EXPECT_EQ(page, Path("program/Docs/LumoraVersionHistory.html"));

    // A page that does not exist is not new, and there is no date of it to store.
    EXPECT_FALSE(twGeneral::IsUpdateInformationNew(Path("program/Docs/Missing.html"), key));
    EXPECT_FALSE(twGeneral::StoreUpdateInformationDate(Path("program/Docs/Missing.html"), key));

    // 14 December 2026 10:00:00.5 UTC: the stored date holds whole seconds only.
    SetModified("program/Docs/LumoraVersionHistory.html", 1797242400, 500000000);
    EXPECT_TRUE(twGeneral::IsUpdateInformationNew(page, key));
    ASSERT_TRUE(twGeneral::StoreUpdateInformationDate(page, key));
    EXPECT_EQ(IniRegistryHelper::ReadRegistryString(IniRegistryHelper::Hive::CurrentUser, key,
                                                    "UpdateInformationFileDateUTC", ""),
              "2026-12-14T10:00:00");
    // The page still carries its half second, so the comparison has to drop fractions. Otherwise
    // 10:00:00.5 would stay later than the stored 10:00:00 and the page would count as new for
    // ever.
    EXPECT_FALSE(twGeneral::IsUpdateInformationNew(page, key));

    SetModified("program/Docs/LumoraVersionHistory.html", 1797242401, 0);
    EXPECT_TRUE(twGeneral::IsUpdateInformationNew(page, key));

    // A stored date in the plain local form is taken as it stands.
    for (const auto& [stored, isNew] : std::vector<std::pair<std::string, bool>>{
             {"2026-12-14 10:00:01", false}, {"2026-12-14 10:00:00", true}, {"2026-12-15", false}}) {
        ASSERT_TRUE(IniRegistryHelper::WriteRegistryString(IniRegistryHelper::Hive::CurrentUser, key,
                                                           "UpdateInformationFileDateUTC", stored));
        EXPECT_EQ(twGeneral::IsUpdateInformationNew(page, key), isNew) << stored;
    }
}

// Key is what is sorted by; Tag is the record's place in the input, which makes the order of equal
// keys visible.
struct Record {
    int32_t Key;
    int32_t Tag;
};

int16_t CompareRecords(const Record& a, const Record& b) {
    return modSorts::CompareLongs(a.Key, b.Key);
}

// Builds one record per key, tagged 0, 1, 2 and so on, and sorts them in place by Key alone.
std::vector<Record> Sorted(const std::vector<int32_t>& keys) {
    std::vector<Record> records;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        records.push_back({keys[i], static_cast<int32_t>(i)});
    }
    modSorts::ShellSortMemory(records.data(), static_cast<int32_t>(records.size()), CompareRecords);
    return records;
}

// The result names input places: {4, 3, 2, 1, 0} means that the last record given came out first.
std::vector<int32_t> Tags(const std::vector<Record>& records) {
    std::vector<int32_t> tags;
    for (const Record& record : records) {
        tags.push_back(record.Tag);
    }
    return tags;
}

TEST(ShellSortMemoryTest, OrdersBySignedKeyWithTheGapsOneFourThirteen) {
    EXPECT_EQ(Tags(Sorted({})), std::vector<int32_t>{});
    EXPECT_EQ(Tags(Sorted({5})), std::vector<int32_t>{0});
    EXPECT_EQ(Tags(Sorted({-3, 0, 7, 7, 9})), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Tags(Sorted({9, 4, 0, -1, -2147483647 - 1})), (std::vector<int32_t>{4, 3, 2, 1, 0}));

    // Equal keys end together, in the order the gaps 13, 4 and 1 leave them (not a stable order).
    const std::vector<Record> records = Sorted({3, 1, 3, -2, 3, 0, 1, 3, -2, 1, 2, 3, 0, 1, 2, -5, 3, 1});
    // Records 3 and 8 both have the key -2. The pass with gap 4 carries record 8 from place 8 to
    // place 0, ahead of record 3, and the last pass leaves equal keys as they are, so 8 comes
    // before 3.
    EXPECT_EQ(Tags(records),
              (std::vector<int32_t>{15, 8, 3, 5, 12, 1, 6, 13, 9, 17, 10, 14, 7, 11, 0, 2, 16, 4}));

    EXPECT_EQ(modSorts::CompareLongs(-1, 1), -1);
    EXPECT_EQ(modSorts::CompareLongs(2, 2), 0);
    // The difference of these two does not fit in 32 bits, so a comparison by subtraction could
    // give the wrong sign.
    EXPECT_EQ(modSorts::CompareLongs(2147483647, -2147483647 - 1), 1);
}

} // namespace
