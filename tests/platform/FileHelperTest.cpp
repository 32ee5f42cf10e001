// Tests of files and folders: data root, path parts, listings, whole-file reads and
// replacing writes, copies with progress.
#include "platform/FileHelper.h"

#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"

#include "support/FifoInPlace.h"
#include "support/TestDataRoot.h"

#include <QDir>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace FileHelper;

namespace {

// Sets or clears an environment variable for one test and puts it back afterwards.
class ScopedEnvironment {
public:
    // Records the old value before changing anything, so the destructor can put it back. A null
    // value means the variable is to be absent for the scope, which differs from being set to an
    // empty string.
    ScopedEnvironment(const char* name, const char* value) : m_name(name) {
        // The text is copied at once, because the pointer from getenv may no longer hold after the
        // setenv or unsetenv below.
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        if (value == nullptr) {
            unsetenv(name);
        } else {
            setenv(name, value, 1);
        }
    }
    // Objects in nested or successive scopes are undone in reverse order of their making, so two
    // objects on the same variable still end with the first value back in place.
    ~ScopedEnvironment() {
        if (m_old) {
            setenv(m_name, m_old->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }

private:
    // Just the pointer is kept, so the name must outlive the object; the string literals passed in
    // these tests do.
    const char* m_name;
    // Empty when the variable was not set, which makes the destructor unset it; an empty string
    // inside means it was set to nothing and is set so again.
    std::optional<std::string> m_old;
};

// Every entry of the folder, hidden ones included, as the operating system lists them.
std::vector<std::string> RawEntries(const std::string& folder) {
    // The tests compare this list with the exact names expected, so a temporary file left behind
    // by a write or a copy shows up as an extra entry, even a hidden one. QDir sorts by name,
    // ignoring case, so the expected lists are written in that order.
    std::vector<std::string> names;
    for (const QString& name : QDir(QString::fromStdString(folder))
                                   .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        names.push_back(name.toStdString());
    }
    return names;
}

} // namespace

class FileHelperTest : public PlatformTest {};

// Walks down the order of precedence: LUMORA_HOME as it stands, then XDG_DATA_HOME with "/lumora"
// added, then HOME with "/.local/share/lumora" added. Each step removes or spoils the source above
// it.
TEST_F(FileHelperTest, DataRootFollowsTheEnvironment) {
    EXPECT_EQ(DataRoot(), Root());
    {
        // A slash at the end of the variable must not reach the result, or paths built from the
        // data root would differ from Root() in spelling.
        const std::string withSlash = Root() + "/";
        ScopedEnvironment home("LUMORA_HOME", withSlash.c_str());
        EXPECT_EQ(DataRoot(), Root());
    }
    // Lives to the end of the test, so the cases below cannot be answered by LUMORA_HOME and must
    // fall through to the other variables.
    ScopedEnvironment noHome("LUMORA_HOME", nullptr);
    {
        ScopedEnvironment xdg("XDG_DATA_HOME", "/srv/data");
        EXPECT_EQ(DataRoot(), "/srv/data/lumora");
    }
    {
        ScopedEnvironment xdg("XDG_DATA_HOME", "relative/data"); // invalid, so ignored
        // HOME is fixed as well, so that the expected path does not depend on who runs the test.
        ScopedEnvironment home("HOME", "/home/op");
        EXPECT_EQ(DataRoot(), "/home/op/.local/share/lumora");
    }
    ScopedEnvironment xdg("XDG_DATA_HOME", nullptr);
    ScopedEnvironment home("HOME", "/home/op");
    EXPECT_EQ(DataRoot(), "/home/op/.local/share/lumora");
}

TEST_F(FileHelperTest, SpecialFoldersLieUnderTheDataRoot) {
    EXPECT_EQ(SpecialFolder(35), Root() + "/ProgramData");
    EXPECT_EQ(SpecialFolder(36), Root() + "/Windows");
    // A number with no folder behind it gives an empty string, not the data root, so a caller can
    // tell it from a real folder.
    EXPECT_EQ(SpecialFolder(0), "");
    EXPECT_EQ(SpecialFolder(26), "");
}

// These path tests use plain TEST without the fixture, since they compare strings and need no
// files. Each row is put through five functions, and the streamed path tells which row failed.
TEST(FileHelperPaths, PathPartsWithBothSeparators) {
    const struct {
        std::string Path;
        // The part before the last separator of either kind, without that separator. A file
        // directly under the root keeps "/" as its folder, and a bare name has an empty one.
        std::string Folder;
        std::string Name;
        // The name up to its last point, so "log.2026.tsv" gives "log.2026"; a point at the very
        // end is dropped too.
        std::string Title;
        // The whole path without its extension, separators left as they were given. The point is
        // looked for after the last separator, so "/a/b.c/file" comes back unchanged.
        std::string Stripped;
        // Given without its point. "name." and "name" both yield an empty extension, so this value
        // alone does not tell them apart.
        std::string Extension;
    } cases[] = {
        {"/data/profile/Settings.ini", "/data/profile", "Settings.ini", "Settings", "/data/profile/Settings",
         "ini"},
        {"C:\\Data\\Settings.ini", "C:\\Data", "Settings.ini", "Settings", "C:\\Data\\Settings", "ini"},
        {"a\\b/c.txt", "a\\b", "c.txt", "c", "a\\b/c", "txt"},
        {"/a/b.c/file", "/a/b.c", "file", "file", "/a/b.c/file", ""}, // a point in a folder is no extension
        {"C:\\b.c\\file", "C:\\b.c", "file", "file", "C:\\b.c\\file", ""},
        {"/a/log.2026.tsv", "/a", "log.2026.tsv", "log.2026", "/a/log.2026", "tsv"},
        {"name", "", "name", "name", "name", ""},
        {"name.", "", "name.", "name", "name", ""},
        {"/file.wav", "/", "file.wav", "file", "/file", "wav"},
        {"/a/folder/", "/a/folder", "", "", "/a/folder/", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FolderOf(c.Path, 0), c.Folder) << c.Path;
        EXPECT_EQ(FileNameOf(c.Path), c.Name) << c.Path;
        EXPECT_EQ(FileTitleOf(c.Path), c.Title) << c.Path;
        EXPECT_EQ(StripExtension(c.Path), c.Stripped) << c.Path;
        EXPECT_EQ(FileExtension(c.Path), c.Extension) << c.Path;
    }
}

TEST(FileHelperPaths, ParentFolderJoinAndNormalise) {
    EXPECT_EQ(ParentFolderOf("/a/b/c"), "/a/b");
    // A separator at the end is passed over before the last part is cut off, so "/a/b/c/" and
    // "/a/b/c" have the same parent. FolderOf differs: it turns "/a/folder/" into "/a/folder".
    EXPECT_EQ(ParentFolderOf("/a/b/c/"), "/a/b");
    EXPECT_EQ(ParentFolderOf("C:\\a\\b\\"), "C:\\a");
    // The parent of a top folder is the root itself, not an empty string.
    EXPECT_EQ(ParentFolderOf("/a"), "/");

    EXPECT_EQ(JoinPath("/a", "b"), "/a/b");
    EXPECT_EQ(JoinPath("/a/", "b"), "/a/b");
    // Separators on both sides of the seam are dropped and a single one is put in, however many
    // there were.
    EXPECT_EQ(JoinPath("/a//", "/b"), "/a/b");
    // Backslashes inside the second part become slashes as well, not just those at the seam.
    EXPECT_EQ(JoinPath("/a\\", "\\b\\c"), "/a/b/c");
    // An empty first part adds no separator; otherwise the relative "b" would turn into the
    // absolute "/b".
    EXPECT_EQ(JoinPath("", "b"), "b");
    EXPECT_EQ(JoinPath("/", "b"), "/b");

    EXPECT_EQ(NormalisePath("C:\\a\\b/c"), "C:/a/b/c");
}

// Two kinds of path are refused: those that start from a root or a drive, in either spelling, and
// those that climb above the base at some point. For "a/b/../../.." the depth goes 1, 2, 1, 0 and
// then below the base, so it fails although it began inside.
TEST(FileHelperPaths, ResolveInsideRefusals) {
    const std::string cases[] = {
        "C:\\Windows\\x.ini",
        "c:x.ini",
        "/etc/passwd",
        "\\\\server\\share\\x",
        "\\x",
        "..",
        "../x",
        "a/../../x",
        "a\\..\\..\\x",
        "./../x",
        "a/b/../../..",
        "Z:",
        "..\\Registry.ini",
    };
    for (const std::string& relative : cases) {
        // Filled beforehand to prove that a refusal empties the result, so a caller that overlooks
        // the return value does not go on with an old path.
        std::string resolved = "unchanged";
        std::string error;
        EXPECT_FALSE(ResolveInside("/base", relative, resolved, error)) << relative;
        EXPECT_EQ(resolved, "") << relative;
        EXPECT_NE(error.find(relative), std::string::npos) << error;
    }
}

// Climbing is allowed as long as the path stays at or under the base: "a/../b" goes down one, up
// one and down again, and "a/.." ends on the base itself. "..a" is an ordinary name, and "ab:c" is
// no drive because two letters stand before the colon.
TEST(FileHelperPaths, ResolveInsideAccepts) {
    const struct {
        std::string Relative;
        std::string Resolved;
    } cases[] = {
        {"a/b.ini", "/base/a/b.ini"},
        {"a\\b.ini", "/base/a/b.ini"},
        {"a/../b", "/base/b"},
        {"./a", "/base/a"},
        {"a//b", "/base/a/b"},
        {"", "/base"},
        {"a/..", "/base"},
        {"..a/b", "/base/..a/b"},
        {"ab:c", "/base/ab:c"},
    };
    for (const auto& c : cases) {
        std::string resolved;
        // Starts with old text to prove that success clears the message.
        std::string error = "old";
        EXPECT_TRUE(ResolveInside("/base", c.Relative, resolved, error)) << c.Relative << ": " << error;
        EXPECT_EQ(resolved, c.Resolved) << c.Relative;
        EXPECT_EQ(error, "") << c.Relative;
    }
}

TEST_F(FileHelperTest, ExistenceAndLength) {
    WriteFile("sub/five.txt", "12345");
    WriteFile("sub/empty.txt", "");
    EXPECT_TRUE(FileExists(Path("sub/five.txt")));
    // Backslashes count as separators here, so paths in the Windows spelling find the same file.
    EXPECT_TRUE(FileExists(Root() + "\\sub\\five.txt"));
    EXPECT_FALSE(FileExists(Path("sub")));
    EXPECT_FALSE(FileExists(Path("sub/none.txt")));
    EXPECT_FALSE(FileExists(""));
    EXPECT_TRUE(FolderExists(Path("sub")));
    EXPECT_TRUE(FolderExists(Root() + "\\sub"));
    EXPECT_FALSE(FolderExists(Path("sub/five.txt")));
    EXPECT_FALSE(FolderExists(""));

    EXPECT_EQ(FileLength(Path("sub/five.txt")), 5.0);
    EXPECT_EQ(FileLength(Path("sub/empty.txt")), 0.0);
    // A missing file, a folder and an empty path all give -1, which keeps them apart from an empty
    // file, whose length is 0.
    EXPECT_EQ(FileLength(Path("sub/none.txt")), -1.0);
    EXPECT_EQ(FileLength(Path("sub")), -1.0);
    EXPECT_EQ(FileLength(""), -1.0);
}

TEST_F(FileHelperTest, CodePageNamesAreUtf8OnDisk) {
    // Inside the program names are held in Windows-1252: byte E9 is e with an acute accent and
    // byte 80 is the euro sign. On disk they become the UTF-8 sequences C3 A9 and E2 82 AC that
    // the read below asks for.
    const std::string name = "caf\xE9 \x80.ini"; // Windows-1252 bytes
    ASSERT_TRUE(WriteWholeFile(Path(name), "x"));
    EXPECT_EQ(ReadFile("caf\xC3\xA9 \xE2\x82\xAC.ini"), "x");
    EXPECT_TRUE(FileExists(Path(name)));
    // The listing converts back, so a name it returns can be passed on to the other functions as
    // it is.
    EXPECT_EQ(ListFiles(Root(), "*.ini"), std::vector<std::string>{name});
}

TEST_F(FileHelperTest, FileTimeGivesUtcDates) {
    WriteFile("t.txt", "x");
    // 14 December 2026 09:30:00 UTC.
    const int64_t utcMs = 1797240600000;
    // The first entry is the access time and the second the write time. Whole seconds with no
    // nanoseconds are used, so rounding in the file system cannot change what is read back.
    const struct timespec times[2] = {{utcMs / 1000, 0}, {utcMs / 1000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Path("t.txt").c_str(), times, 0), 0);
    const FileTimes fileTimes = FileTime(Path("t.txt"));
    ASSERT_TRUE(fileTimes.Valid);
    EXPECT_DOUBLE_EQ(fileTimes.LastWriteTime, DateTimeHelper::UtcMsToDate(utcMs));
    EXPECT_DOUBLE_EQ(fileTimes.LastAccessTime, DateTimeHelper::UtcMsToDate(utcMs));
    // Checks the day number without the help of DateTimeHelper: 1797240600 seconds are 20801 days
    // and 34200 seconds; 1 January 1970 is day 25569, which gives 46370, and 34200 seconds are 9.5
    // hours.
    EXPECT_NEAR(fileTimes.LastWriteTime, 46370 + 9.5 / 24.0, 1e-9);
    // utimensat cannot set a creation time, so the test can ask no more than that there is one.
    EXPECT_GT(fileTimes.CreationTime, 0.0);
    EXPECT_FALSE(FileTime(Path("missing.txt")).Valid);
    EXPECT_FALSE(FileTime("").Valid);
}

TEST_F(FileHelperTest, CreateFolderPathMakesEveryMissingFolder) {
    EXPECT_TRUE(CreateFolderPath(Path("a/b/c")));
    EXPECT_TRUE(FolderExists(Path("a/b/c")));
    EXPECT_TRUE(CreateFolderPath(Path("a/b/c"))); // already there
    EXPECT_TRUE(CreateFolderPath(Root() + "\\x\\y"));
    EXPECT_TRUE(FolderExists(Path("x/y")));
    WriteFile("file", "");
    EXPECT_FALSE(CreateFolderPath(Path("file/sub"))); // a file stands in the way
    EXPECT_FALSE(CreateFolderPath(""));
}

TEST_F(FileHelperTest, ListFilesMatchesWildcardsWithoutRegardToCase) {
    // The mixed case checks matching and order, and "ab.ini.bak" checks that a pattern must cover
    // the whole name: "*.ini" does not match it, while "*.ini*" does.
    for (const char* name : {"a.ini", "B.INI", "c.txt", "noext", "ab.ini.bak", "Zz.Ini"}) {
        WriteFile(std::string("list/") + name, "");
    }
    // A folder whose name fits "*.ini"; it is in none of the expected lists, since folders are not
    // files.
    QDir().mkpath(QString::fromStdString(Path("list/sub.ini")));
    const struct {
        // The rules are those of Windows wildcards: "*.*" also takes names without a point, and
        // "noext.*" finds "noext". A question mark stands for one character, so "?.ini" leaves out
        // "Zz.Ini".
        std::string Wildcard;
        // The order counts too. It ignores case, so "ab.ini.bak" comes before "B.INI", where plain
        // byte order would put the capital first.
        std::vector<std::string> Names;
    } cases[] = {
        {"*.ini", {"a.ini", "B.INI", "Zz.Ini"}},
        {"*.INI", {"a.ini", "B.INI", "Zz.Ini"}},
        {"*.*", {"a.ini", "ab.ini.bak", "B.INI", "c.txt", "noext", "Zz.Ini"}},
        {"*", {"a.ini", "ab.ini.bak", "B.INI", "c.txt", "noext", "Zz.Ini"}},
        {"?.ini", {"a.ini", "B.INI"}},
        {"A*", {"a.ini", "ab.ini.bak"}},
        {"noext.*", {"noext"}},
        {"*.ini*", {"a.ini", "ab.ini.bak", "B.INI", "Zz.Ini"}},
        {"c.txt", {"c.txt"}},
        {"*.wav", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ListFiles(Path("list"), c.Wildcard), c.Names) << c.Wildcard;
    }
    // A missing folder gives an empty list, the same answer as a folder without matches.
    EXPECT_EQ(ListFiles(Path("missing"), "*"), std::vector<std::string>{});
}

TEST_F(FileHelperTest, ListFoldersListsOnlyFolders) {
    // Made in the opposite order to the one expected, so that the check sees the sorting and not
    // the order of creation.
    QDir().mkpath(QString::fromStdString(Path("top/beta")));
    QDir().mkpath(QString::fromStdString(Path("top/Alpha")));
    WriteFile("top/file.txt", "");
    EXPECT_EQ(ListFolders(Path("top")), (std::vector<std::string>{"Alpha", "beta"}));
    EXPECT_EQ(ListFolders(Path("missing")), std::vector<std::string>{});
}

TEST_F(FileHelperTest, ReadWholeFilePassesBytesUnchanged) {
    // The length is passed because the text holds a zero byte, at which a plain literal would end.
    // The line ends and the bytes above 7F would show any conversion.
    const std::string content = std::string("a\r\nb\nc\0d\x80\xFF", 10);
    WriteFile("bytes.bin", content);
    std::string text;
    std::string error;
    ASSERT_TRUE(ReadWholeFile(Path("bytes.bin"), text, &error));
    EXPECT_EQ(text, content);

    // Old text is put in first to show that a failed read empties the output and does not leave
    // earlier contents in place.
    text = "old";
    EXPECT_FALSE(ReadWholeFile(Path("missing.txt"), text, &error));
    EXPECT_NE(error.find("missing.txt"), std::string::npos) << error;
    EXPECT_EQ(text, "");
    EXPECT_FALSE(ReadWholeFile(Root(), text, &error)); // a folder
    EXPECT_FALSE(ReadWholeFile("", text));
}

TEST_F(FileHelperTest, WriteWholeFileReplacesAndLeavesNoTemporary) {
    ASSERT_TRUE(WriteWholeFile(Path("w/new.ini"), "x") == false); // the folder is not made
    QDir().mkpath(QString::fromStdString(Path("w")));
    ASSERT_TRUE(WriteWholeFile(Path("w/new.ini"), "[General]\r\nA=1\r\n"));
    EXPECT_EQ(ReadFile("w/new.ini"), "[General]\r\nA=1\r\n");
    // Sets permissions unlike those a new file usually gets, so that a replacement which did not
    // carry them over would be noticed below.
    ASSERT_EQ(::chmod(Path("w/new.ini").c_str(), 0640), 0);
    ASSERT_TRUE(WriteWholeFile(Root() + "\\w\\new.ini", "short"));
    EXPECT_EQ(ReadFile("w/new.ini"), "short");
    struct stat info {};
    ASSERT_EQ(::stat(Path("w/new.ini").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u); // a replaced file keeps its permissions
    ASSERT_TRUE(WriteWholeFile(Path("w/empty.ini"), ""));
    EXPECT_EQ(FileLength(Path("w/empty.ini")), 0.0);
    // Exactly the two files written, so neither the first write, the replacement nor the failed
    // attempt left a temporary beside them.
    EXPECT_EQ(RawEntries(Path("w")), (std::vector<std::string>{"empty.ini", "new.ini"}));
}

TEST_F(FileHelperTest, WriteWholeFileFailureKeepsTheOldFile) {
    WriteFile("ro/Settings.ini", "old contents");
    // Makes writing to this one path fail until it is called again with an empty path, so the
    // error branch runs without changing any permissions.
    FailWritesForTests("ro/Settings.ini");
    std::string error;
    EXPECT_FALSE(WriteWholeFile(Path("ro/Settings.ini"), "new contents", &error));
    EXPECT_NE(error.find("Settings.ini"), std::string::npos) << error;
    FailWritesForTests("");
    EXPECT_EQ(ReadFile("ro/Settings.ini"), "old contents");
    EXPECT_EQ(RawEntries(Path("ro")), std::vector<std::string>{"Settings.ini"});
}

TEST_F(FileHelperTest, WriteWholeFileFailingMidwayKeepsTheOldFile) {
    // A file-size limit makes the write itself fail part way, whatever the user's rights.
    WriteFile("lim/Settings.ini", "old");
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the size limit raises SIGXFSZ, which by default ends the process. Ignored, it
    // lets the write return an error that the code under test can handle.
    const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    // Just the soft limit is lowered; the hard limit stays, so the process may raise the soft one
    // again afterwards. Four bytes are fewer than the new contents.
    limited.rlim_cur = 4;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    std::string error;
    // The result is kept and checked later, because the limit holds for the whole process: it must
    // be lifted before a failed check could write its own output to a file.
    const bool written =
        WriteWholeFile(Path("lim/Settings.ini"), "new contents, longer than the limit", &error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedSignal);
    EXPECT_FALSE(written);
    EXPECT_NE(error.find("Settings.ini"), std::string::npos) << error;
    EXPECT_EQ(ReadFile("lim/Settings.ini"), "old");
    EXPECT_EQ(RawEntries(Path("lim")), std::vector<std::string>{"Settings.ini"});
}

// The replace that does not wait for the disk is still whole: the new text or the old file.
TEST_F(FileHelperTest, WriteWholeFileUnsyncedReplacesWholeOrKeepsTheOldFile) {
    WriteFile("u/SimulatedCards.ini", "old contents");
    ASSERT_TRUE(WriteWholeFileUnsynced(Path("u/SimulatedCards.ini"), "[Device0]\r\nOutput0=1\r\n"));
    EXPECT_EQ(ReadFile("u/SimulatedCards.ini"), "[Device0]\r\nOutput0=1\r\n");
    FailWritesForTests("u/SimulatedCards.ini");
    std::string error;
    // The second write fails over the file the first one produced, so the text expected afterwards
    // is that of the first write, not the original.
    EXPECT_FALSE(WriteWholeFileUnsynced(Path("u/SimulatedCards.ini"), "new", &error));
    FailWritesForTests("");
    EXPECT_NE(error.find("SimulatedCards.ini"), std::string::npos) << error;
    EXPECT_EQ(ReadFile("u/SimulatedCards.ini"), "[Device0]\r\nOutput0=1\r\n");
    EXPECT_EQ(RawEntries(Path("u")), std::vector<std::string>{"SimulatedCards.ini"});
}

TEST_F(FileHelperTest, WriteWholeFileOntoAFolderFailsCleanly) {
    QDir().mkpath(QString::fromStdString(Path("d/target")));
    std::string error;
    // The target name is taken by a folder. The write must report failure, leave the folder
    // standing and clear away whatever it wrote beside it.
    EXPECT_FALSE(WriteWholeFile(Path("d/target"), "x", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(FolderExists(Path("d/target")));
    EXPECT_EQ(RawEntries(Path("d")), std::vector<std::string>{"target"});
}

TEST_F(FileHelperTest, CopyFolderWithProgressCopiesMatchingFiles) {
    WriteFile("v4/Settings.ini", "new settings");
    WriteFile("v4/Splits.ini", "splits");
    WriteFile("v4/readme.txt", "text");
    WriteFile("tool/Settings.ini", "old settings");
    // The source is a folder and a wildcard in one path, here with backslashes; the target is a
    // plain folder.
    ASSERT_TRUE(CopyFolderWithProgress(Root() + "\\v4\\*.ini", Path("tool"), "Copying v4 settings"));
    EXPECT_EQ(ReadFile("tool/Settings.ini"), "new settings"); // overwritten
    EXPECT_EQ(ReadFile("tool/Splits.ini"), "splits");
    EXPECT_FALSE(FileExists(Path("tool/readme.txt")));
    EXPECT_EQ(ReadFile("v4/Settings.ini"), "new settings"); // the source stays
    EXPECT_EQ(Progress.Captions, std::vector<std::string>{"Copying v4 settings"});
    // The maximum is the number of files that match, 2 here because readme.txt is not counted, and
    // the steps then run from 1 up to it, one for each file.
    EXPECT_EQ(Progress.Maximums, std::vector<int64_t>{2});
    EXPECT_EQ(Progress.Steps, (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(Progress.Ended, 1);
    EXPECT_EQ(RawEntries(Path("tool")), (std::vector<std::string>{"Settings.ini", "Splits.ini"}));
}

TEST_F(FileHelperTest, CopyFolderWithProgressMakesTheTargetFolder) {
    WriteFile("v3/a", "1");
    WriteFile("v3/b.ini", "2");
    // Neither "new" nor "new/tool" exists yet, so both levels must be made before the first file
    // is copied. "*.*" also takes "a", which has no point.
    ASSERT_TRUE(CopyFolderWithProgress(Path("v3/*.*"), Path("new/tool"), "Copying v3 settings"));
    EXPECT_EQ(ReadFile("new/tool/a"), "1");
    EXPECT_EQ(ReadFile("new/tool/b.ini"), "2");
    EXPECT_EQ(Progress.Steps, (std::vector<int64_t>{1, 2}));
}

TEST_F(FileHelperTest, CopyFolderWithProgressFromAMissingFolderFails) {
    EXPECT_FALSE(CopyFolderWithProgress(Path("none/*.*"), Path("tool"), "Copying"));
    // The progress display is begun even though there is nothing to copy, so the failing path has
    // to end it as well.
    EXPECT_EQ(Progress.Captions.size(), 1u);
    EXPECT_EQ(Progress.Ended, 1); // the progress window never stays open
    EXPECT_TRUE(Progress.Steps.empty());
}

// A FIFO where a file is read or written (as a file on a share that stopped answering stands
// there) or a device: every way this module opens a file refuses it at once, naming it, instead
// of waiting for a peer that never comes; a folder is no file either, and a file is opened.
TEST_F(FileHelperTest, NothingThatOpensAFileWaitsOnAFifoOrADevice) {
    const std::string fifo = Path("fifo.txt");
    FifoInPlace inPlace(fifo, Root());
    std::string whyNot;
    ASSERT_TRUE(inPlace.Made(whyNot)) << whyNot;
    // Takes the result of an open and tells whether it was refused for the right reason. errno is
    // saved first because close may change it, and a descriptor that was opened after all is
    // closed so that it does not leak.
    const auto refused = [](int fd) {
        const int code = errno;
        if (fd >= 0) {
            ::close(fd);
        }
        return fd < 0 && code == NotARegularFile;
    };
    const auto refusedStream = [](std::FILE* stream) {
        const int code = errno;
        if (stream != nullptr) {
            std::fclose(stream);
        }
        return stream == nullptr && code == NotARegularFile;
    };
    const struct {
        const char* What;
        // Wrapped in a function so that the open happens inside the guarded call in the loop, not
        // while the table is being built.
        std::function<bool()> Refused;
    } cases[] = {
        {"opened for reading", [&] { return refused(OpenFile(fifo, O_RDONLY)); }},
        {"opened for appending", [&] { return refused(OpenFile(fifo, O_WRONLY | O_APPEND | O_CREAT)); }},
        {"opened for writing", [&] { return refused(OpenFile(fifo, O_WRONLY | O_TRUNC)); }},
        {"a stream to read", [&] { return refusedStream(OpenStream(fifo, "rb")); }},
        {"a stream to write", [&] { return refusedStream(OpenStream(fifo, "wb")); }},
        {"a stream to append", [&] { return refusedStream(OpenStream(fifo, "ab")); }},
        {"read whole",
         [&] {
             std::string text;
             std::string error;
             // The order matters: errno is compared straight after the read, before the expected
             // message is put together, since building strings may change it.
             return !ReadWholeFile(fifo, text, &error) && errno == NotARegularFile &&
                    error == "Cannot open \"" + fifo +
                                 "\": it is not a regular file (a FIFO, a device or a socket)";
         }},
        {"looked at for a cut line", [&] { return !EndsInsideLine(fifo); }},
        {"flushed", [&] { return !FlushFile(fifo) && errno == NotARegularFile; }},
        {"given lines", [&] { return !GeneralHelper::AppendLineToFile(fifo, false, "a line"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Starts false, so a case that does not come to its end also fails the second check.
        bool wasRefused = false;
        EXPECT_TRUE(inPlace.EndsWithoutWaiting([&] { wasRefused = c.Refused(); })) << "it waited on the FIFO";
        EXPECT_TRUE(wasRefused);
    }
    EXPECT_TRUE(HoldsNoRegularFile(fifo));
    EXPECT_TRUE(refused(OpenFile("/dev/zero", O_RDONLY)));
    // Opening this device would not wait at all; it is refused for what it is, not for being slow.
    EXPECT_TRUE(refused(OpenFile("/dev/null", O_WRONLY | O_APPEND)));
    EXPECT_TRUE(HoldsNoRegularFile("/dev/null"));
    EXPECT_EQ(OpenFile(Root(), O_RDONLY), -1);
    // The system itself would let a folder be opened for reading, so the refusal with this code
    // has to come from OpenFile.
    EXPECT_EQ(errno, EISDIR);
    // False for a folder and for a missing path: the answer is true for something that exists and
    // is neither a file nor a folder, such as the FIFO and the device above.
    EXPECT_FALSE(HoldsNoRegularFile(Root()));
    EXPECT_FALSE(HoldsNoRegularFile(Path("missing.txt")));

    // A file opens, created where asked, and waits for its disk as files do.
    const int fd = OpenFile(Path("new.txt"), O_WRONLY | O_APPEND | O_CREAT);
    ASSERT_GE(fd, 0);
    // O_NONBLOCK keeps an open from waiting on a FIFO, but it must not remain on a descriptor
    // handed to the caller.
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    // Close-on-exec is set, so a program started from this process does not inherit the open file.
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_EQ(::write(fd, "x", 1), 1);
    ::close(fd);
    EXPECT_EQ(ReadFile("new.txt"), "x");
    EXPECT_FALSE(HoldsNoRegularFile(Path("new.txt")));
}
