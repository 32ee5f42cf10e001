// INI files read and edited with the Windows profile-function rules, batches, and the registry store.
#include "platform/IniRegistryHelper.h"

#include "support/FifoInPlace.h"
#include "support/TestDataRoot.h"

#include "platform/BackgroundWriter.h"
#include "platform/FileHelper.h"

#include <QDir>

#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace IniRegistryHelper;

namespace {

// The search goes on behind the inserted text. Without that, replacing "\r\n" by "\r\n", which the
// reading test does in its first round, would find the same place forever. The text to replace
// must not be empty.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// True for a folder as well as for a file, which the tests use to show that no folder was created.
bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// Tells a file that was replaced from one left alone: a replacement made beside the old file and
// renamed over it has another inode number. Gives 0 when there is no such file.
ino_t InodeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

class IniRegistryHelperTest : public PlatformTest {};

// One file holding every reading rule; read with CR LF and with LF line ends.
const std::string kReadFixture = "; leading comment\r\n"
                                 "Orphan=before any section\r\n"
                                 "[General]\r\n"
                                 "Name=Alpha\r\n"
                                 "  Spaced  =  padded value  \r\n"
                                 "\tTabbed\t=\tx\t\r\n"
                                 "Quoted=\"  keep blanks  \"\r\n"
                                 "Single='one'\r\n"
                                 "Inner=a\"b\"\r\n"
                                 "Mismatched=\"abc'\r\n"
                                 "Lone=\"\r\n"
                                 "Empty=\r\n"
                                 "No equals here\r\n"
                                 "; Commented=yes\r\n"
                                 "Dup=first\r\n"
                                 "dup=second\r\n"
                                 "Eq=a=b ; not a comment\r\n"
                                 "  [ Spaced Section ]  \r\n"
                                 "Key=in spaced\r\n"
                                 "[Broken\r\n"
                                 "Key=still in spaced\r\n"
                                 "[general]\r\n"
                                 "Name=second section\r\n"
                                 "Extra=only in the duplicate\r\n"
                                 "[Bytes]\r\n"
                                 "Caf\xe9=\xe9t\xe9\r\n"
                                 "[Last]\r\n"
                                 "Final=no line end";

// One lookup in the fixture above, with the text it must give or the default for a key that must
// not be found.
struct ReadCase {
    std::string Section;
    std::string Key;
    std::string Expected;
};

// The lookup stops at the first section of the name, so "Extra" in the later [general] gives the
// default. "[Broken" has no closing bracket and is no header, which leaves the line after it in
// the spaced section, where the first Key wins. Names match without regard to ASCII case only:
// "CAF\xc9" does not find "Caf\xe9".
TEST_F(IniRegistryHelperTest, ReadIniStringFollowsTheProfileRules) {
    // A text that no value in the fixture has, so a key that is present but empty can be told from
    // a key that is not there.
    const std::string missing = "<default>";
    const std::vector<ReadCase> cases = {
        {"General", "Name", "Alpha"},
        {"GENERAL", "nAmE", "Alpha"},
        {"General", "Spaced", "padded value"},
        {"General", "Tabbed", "x"},
        {"General", "Quoted", "  keep blanks  "},
        {"General", "Single", "one"},
        {"General", "Inner", "a\"b\""},
        {"General", "Mismatched", "\"abc'"},
        {"General", "Lone", "\""},
        {"General", "Empty", ""},
        {"General", "No equals here", missing},
        {"General", "Commented", missing},
        {"General", "; Commented", missing},
        {"General", "Dup", "first"},
        {"General", "DUP", "first"},
        {"General", "Eq", "a=b ; not a comment"},
        {"General", "Extra", missing},
        {"Spaced Section", "Key", "in spaced"},
        {"spaced section", "KEY", "in spaced"},
        {"", "Orphan", missing},
        {"General", "Orphan", missing},
        {"Nowhere", "Name", missing},
        {"Bytes", "Caf\xe9", "\xe9t\xe9"},
        {"Bytes", "CAF\xc9", missing},
        {"Last", "Final", "no line end"},
    };
    // The same fixture and the same answers for both line ends; the first round replaces CR LF by
    // itself and so leaves the text unchanged.
    for (const std::string lineEnd : {"\r\n", "\n"}) {
        WriteFile("read.ini", Replace(kReadFixture, "\r\n", lineEnd));
        for (const ReadCase& c : cases) {
            EXPECT_EQ(ReadIniString(c.Section, c.Key, missing, Path("read.ini")), c.Expected)
                << "[" << c.Section << "] " << c.Key << " with line end size " << lineEnd.size();
        }
    }
}

TEST_F(IniRegistryHelperTest, MissingFileGivesTheDefaultAndIsNotCreated) {
    EXPECT_EQ(ReadIniString("General", "Name", "dflt", Path("absent.ini")), "dflt");
    EXPECT_EQ(ReadIniInt("General", "Name", 42, Path("absent.ini")), 42);
    EXPECT_EQ(ReadIniSection("General", Path("absent.ini")), "");
    EXPECT_TRUE(ReadIniSectionNames(Path("absent.ini")).empty());
    // Deleting what is not there counts as done, and it must not create the file on the way.
    EXPECT_TRUE(DeleteIniKey("General", "Name", Path("absent.ini")));
    EXPECT_TRUE(DeleteIniSection("General", Path("absent.ini")));
    EXPECT_FALSE(Exists(Path("absent.ini")));
}

// A raw value as it stands in the file and the number ReadIniInt must make of it.
struct IntCase {
    std::string Value;
    int32_t Expected;
};

// A key that is present never gives the default here, even when its value is no number: "abc"
// reads as 0 and not as 77. Only a missing key or section does. Reading stops at the first
// character that does not fit, so "0x10" gives 0 and "3.9" gives 3, and numbers out of range are
// held at the 32-bit limits.
TEST_F(IniRegistryHelperTest, ReadIniIntTakesTheLeadingWholeNumber) {
    const std::vector<IntCase> cases = {
        {"12abc", 12},
        {"abc", 0},
        {"-5", -5},
        {"+7", 7},
        {"  42  ", 42},
        {"\"13\"", 13},
        {"", 0},
        {"- 5", 0},
        {"0x10", 0},
        {"3.9", 3},
        {"007", 7},
        {"2147483647", 2147483647},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    std::string text = "[N]\r\n";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Each row gets its own key, "Ka", "Kb" and so on, and the loop below builds the same name
        // from the same index. One letter per row limits the table to 26 rows.
        text += "K" + std::string(1, static_cast<char>('a' + i)) + "=" + cases[i].Value + "\r\n";
    }
    WriteFile("int.ini", text);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string key = "K" + std::string(1, static_cast<char>('a' + i));
        EXPECT_EQ(ReadIniInt("N", key, 77, Path("int.ini")), cases[i].Expected)
            << "value \"" << cases[i].Value << "\"";
    }
    EXPECT_EQ(ReadIniInt("N", "Missing", 77, Path("int.ini")), 77);
    EXPECT_EQ(ReadIniInt("Missing", "Ka", -3, Path("int.ini")), -3);
}

TEST_F(IniRegistryHelperTest, ReadIniSectionGivesRawEntriesOfTheFirstMatchingSection) {
    WriteFile("sec.ini", "[A]\r\n"
                         "  One = 1 \r\n"
                         "; comment\r\n"
                         "no equals\r\n"
                         "Two=\"quoted\"\r\n"
                         "Three=\r\n"
                         "[OnlyComments]\r\n"
                         "; nothing\r\n"
                         "[Empty]\r\n"
                         "[a]\r\n"
                         "Four=4\r\n");
    // The length is given because the entries are separated by NUL bytes, at which a plain literal
    // would end: 6 bytes for One=1, 13 for the quoted entry and 7 for Three=, each with its NUL,
    // make 26.
    EXPECT_EQ(ReadIniSection("a", Path("sec.ini")), std::string("One=1\0Two=\"quoted\"\0Three=\0", 26));
    // A section without entries and a missing section both read as an empty text, so this call
    // cannot tell them apart.
    EXPECT_EQ(ReadIniSection("OnlyComments", Path("sec.ini")), "");
    EXPECT_EQ(ReadIniSection("Empty", Path("sec.ini")), "");
    EXPECT_EQ(ReadIniSection("Missing", Path("sec.ini")), "");

    const auto pairs = ReadIniSectionPairs("A", Path("sec.ini"));
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[1].first, "Two");
    // Unlike ReadIniString, the section readers keep the quotes; only the blanks around name and
    // value are dropped.
    EXPECT_EQ(pairs[1].second, "\"quoted\"");

    // The later [a] is the same name as [A] and is left out, so each name appears once, in the
    // spelling of its first header.
    EXPECT_EQ(ReadIniSectionNames(Path("sec.ini")), (std::vector<std::string>{"A", "OnlyComments", "Empty"}));
}

// One edit on one file: the bytes before, a call that gets the full path of the file, and the
// exact bytes expected after it.
struct EditCase {
    std::string Name;
    std::string Before;
    std::function<bool(const std::string&)> Edit;
    std::string After;
};

TEST_F(IniRegistryHelperTest, EditsChangeOnlyTheirOwnLines) {
    // Builds the edit for a row. The inner lambda holds copies of the three texts, because it runs
    // in the loop below, long after these parameters are gone.
    const auto write = [](std::string section, std::string key, std::string value) {
        return [=](const std::string& file) { return WriteIniString(section, key, value, file); };
    };
    // Taken together the rows fix where an edit lands: a new key goes after the last key of its
    // section and before the closing blank lines, a new section goes to the end, and a deleted
    // section takes its comments with it up to the next header. WriteIniSection accepts entries
    // separated by NUL bytes as well as by line breaks and drops an entry that looks like a
    // header.
    const std::vector<EditCase> cases = {
        {"value replaced in place, key spelling kept", "; top\r\n[General]\r\n  NaMe = old \r\nOther=1\r\n",
         write("general", "name", "new"), "; top\r\n[General]\r\nNaMe=new\r\nOther=1\r\n"},
        // The later copy of a key is never read: were it kept, it would become the value once
        // the first is deleted.
        {"first section and first key win, the later copy goes", "[A]\r\nk=1\r\nx=0\r\nK=2\r\n[a]\r\nk=3\r\n",
         write("A", "k", "9"), "[A]\r\nk=9\r\nx=0\r\n[a]\r\nk=3\r\n"},
        {"the value it already reads as drops the later copy", "[A]\r\nk=1\r\nK=2\r\n", write("A", "k", "1"),
         "[A]\r\nk=1\r\n"},
        {"new key after the last key of its section",
         "[A]\r\nx=1\r\n; note\r\ny=2\r\n\r\n; about B\r\n[B]\r\nz=3\r\n", write("a", "New", "v"),
         "[A]\r\nx=1\r\n; note\r\ny=2\r\nNew=v\r\n\r\n; about B\r\n[B]\r\nz=3\r\n"},
        {"new key into a section without keys", "[A]\r\n\r\n[B]\r\n", write("A", "k", "v"),
         "[A]\r\nk=v\r\n\r\n[B]\r\n"},
        {"new section appended", "[A]\r\nk=1\r\n\r\n", write("B", "k", "2"),
         "[A]\r\nk=1\r\n\r\n[B]\r\nk=2\r\n"},
        {"last line without line end is not glued", "[A]\r\nk=1", write("B", "x", "y"),
         "[A]\r\nk=1\r\n[B]\r\nx=y\r\n"},
        {"LF-only file edited and written with CR LF", "; c\n[A]\nk=1\n\n[B]\nz=2\n", write("B", "z", "3"),
         "; c\r\n[A]\r\nk=1\r\n\r\n[B]\r\nz=3\r\n"},
        {"empty value written as key=", "[A]\r\nk=1\r\n", write("A", "k", ""), "[A]\r\nk=\r\n"},
        {"value cut at a line break", "[A]\r\n", write("A", "k", "a\r\n[Evil]\r\nx=1"), "[A]\r\nk=a\r\n"},
        {"same value leaves the line as it stands", "[A]\r\n  Key = 5 ; \r\n", write("A", "key", "5 ;"),
         "[A]\r\n  Key = 5 ; \r\n"},
        {"odd lines and bytes kept",
         "junk\r\nOrphan=1\r\n\t; indented  \r\n[A]\r\n  odd  \r\nk=1\r\n\xff\xfe\x01\r\n",
         write("A", "k", "\xe9"),
         "junk\r\nOrphan=1\r\n\t; indented  \r\n[A]\r\n  odd  \r\nk=\xe9\r\n\xff\xfe\x01\r\n"},
        {"delete key", "[A]\r\nx=1\r\n K = 2\r\ny=3\r\n",
         [](const std::string& file) { return DeleteIniKey("a", "k", file); }, "[A]\r\nx=1\r\ny=3\r\n"},
        {"delete key removes every copy", "[A]\r\nk=1\r\nx=0\r\nk=2\r\n",
         [](const std::string& file) { return DeleteIniKey("A", "k", file); }, "[A]\r\nx=0\r\n"},
        {"delete missing key changes nothing", "[A]\r\nk=1\r\n",
         [](const std::string& file) { return DeleteIniKey("A", "other", file); }, "[A]\r\nk=1\r\n"},
        {"delete section up to the next header", "; top\r\n[A]\r\nx=1\r\n; a comment\r\n\r\n[B]\r\ny=2\r\n",
         [](const std::string& file) { return DeleteIniSection("a", file); }, "; top\r\n[B]\r\ny=2\r\n"},
        {"delete last section", "[A]\r\nx=1\r\n\r\n [B] \r\ny=2\r\n; tail\r\n",
         [](const std::string& file) { return DeleteIniSection("b", file); }, "[A]\r\nx=1\r\n\r\n"},
        {"section write replaces the content, closing blanks stay", "[A]\r\nold=1\r\n; c\r\n\r\n[B]\r\n",
         [](const std::string& file) { return WriteIniSection("A", std::string("x=1\0y=2\0\0", 10), file); },
         "[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\n"},
        {"section write appends a missing section, drops a header entry", "[A]\r\n",
         [](const std::string& file) { return WriteIniSection("B", "p=1\r\n[Evil]\nq=2", file); },
         "[A]\r\n[B]\r\np=1\r\nq=2\r\n"},
        {"a lone CR is no line break and stays in the value", "[A]\r\n", write("A", "k", "a\rb"),
         "[A]\r\nk=a\rb\r\n"},
        {"a lone CR stays in a section entry", "[A]\r\n",
         [](const std::string& file) { return WriteIniSection("A", "k=a\rb\r\nn=1", file); },
         "[A]\r\nk=a\rb\r\nn=1\r\n"},
        {"delete every copy of a section", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n[a]\r\nx=3\r\n[ A ]\r\n",
         [](const std::string& file) { return DeleteEveryIniSection("A", file); }, "[B]\r\ny=2\r\n"},
    };
    for (const EditCase& c : cases) {
        // The file is written anew for each row, so no row depends on the edit before it.
        WriteFile("edit.ini", c.Before);
        EXPECT_TRUE(c.Edit(Path("edit.ini"))) << c.Name;
        // Compares the whole file and not just the key, since the lines around an edit must
        // survive byte for byte.
        EXPECT_EQ(ReadFile("edit.ini"), c.After) << c.Name;
    }
}

TEST_F(IniRegistryHelperTest, AValueReadIsWrittenBackWhole) {
    // Whatever a reader takes as the value, a write of it puts back: lone CRs included.
    WriteFile("cr.ini", "[A]\r\nk=one\rtwo\r\nq=\"quoted\rvalue\"\r\nend=a\r\r\n");
    const std::string file = Path("cr.ini");
    const std::string before = ReadFile("cr.ini");
    for (const char* key : {"k", "end"}) {
        // For "end" only the last CR with its LF is the line end, so the value is "a" with one CR
        // behind it.
        const std::string value = ReadIniString("A", key, "", file);
        ASSERT_TRUE(WriteIniString("A", key, value, file)) << key;
        EXPECT_EQ(ReadIniString("A", key, "", file), value) << key;
    }
    EXPECT_EQ(ReadIniString("A", "k", "", file), "one\rtwo");
    EXPECT_EQ(ReadIniString("A", "end", "", file), "a\r");
    // Both writes put back what the key already reads as, so the file must still be the same
    // bytes, the untouched quoted line included.
    EXPECT_EQ(ReadFile("cr.ini"), before);
}

// Quotes are added when a reader would otherwise trim a blank or tab at either end or take off a
// pair of quotes that belongs to the value. The reader removes exactly one pair, so the value
// "both" with its own quotes is stored with two. A lone quote forms no pair and needs nothing.
TEST_F(IniRegistryHelperTest, ValuesAReaderWouldTrimOrUnquoteAreWrittenQuoted) {
    const std::string file = Path("quotes.ini");
    struct Case {
        std::string Value;
        std::string Line;
    };
    const std::vector<Case> cases = {
        {"plain", "k=plain"},           {"inner \"quotes\" stay", "k=inner \"quotes\" stay"},
        {"  lead", "k=\"  lead\""},     {"trail\t", "k=\"trail\t\""},
        {"2\"  ", "k=\"2\"  \""},       {"\"both\"", "k=\"\"both\"\""},
        {"'single'", "k=\"'single'\""}, {"\"", "k=\""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteIniString("A", "k", c.Value, file)) << c.Value;
        EXPECT_EQ(ReadFile("quotes.ini"), "[A]\r\n" + c.Line + "\r\n") << c.Value;
        EXPECT_EQ(ReadIniString("A", "k", "", file), c.Value) << c.Value;
        // What is read is written back to the same line.
        ASSERT_TRUE(WriteIniString("A", "k", ReadIniString("A", "k", "", file), file)) << c.Value;
        // Reading and writing back must not add another pair of quotes each time.
        EXPECT_EQ(ReadFile("quotes.ini"), "[A]\r\n" + c.Line + "\r\n") << c.Value;
    }
}

// The write compares with the value as a reader sees it and not with the raw line. So 'quoted' in
// single quotes already counts as the value quoted, and the line keeps its own quotes and blanks.
TEST_F(IniRegistryHelperTest, AKeyThatAlreadyReadsAsTheValueKeepsItsLine) {
    WriteFile("kept.ini", "[A]\r\nk='quoted'\r\nb=  \"  padded \"\r\n");
    const std::string file = Path("kept.ini");
    const std::string before = ReadFile("kept.ini");
    EXPECT_TRUE(WriteIniString("A", "k", "quoted", file));
    EXPECT_TRUE(WriteIniString("A", "b", "  padded ", file));
    EXPECT_EQ(ReadFile("kept.ini"), before);
}

TEST_F(IniRegistryHelperTest, WriteCreatesAMissingFileButNeverItsFolder) {
    EXPECT_TRUE(WriteIniString("General", "Name", "Alpha", Path("new.ini")));
    EXPECT_TRUE(WriteIniString("General", "Count", "2", Path("new.ini")));
    EXPECT_TRUE(WriteIniString("Other", "Key", "", Path("new.ini")));
    EXPECT_EQ(ReadFile("new.ini"), "[General]\r\nName=Alpha\r\nCount=2\r\n[Other]\r\nKey=\r\n");

    // The folder must exist beforehand; the failed write leaves no part of the path behind.
    EXPECT_FALSE(WriteIniString("General", "Name", "Alpha", Path("no such folder/new.ini")));
    EXPECT_FALSE(Exists(Path("no such folder")));
}

TEST_F(IniRegistryHelperTest, NamesThatCouldNotBeReadBackAreRefused) {
    WriteFile("names.ini", "[A]\r\nk=1\r\n");
    // Names that would read as something else once in the file: "a=b" would split at its first
    // "=", ";key" would be a comment and "[key]" a header, while the "]" in "A]B" would end the
    // section name early.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"A", ""}, {"A", "a=b"}, {"A", ";key"}, {"A", "[key]"}, {"A", "line\nbreak"}, {"", "k"}, {"A]B", "k"},
    };
    for (const auto& [section, key] : refused) {
        EXPECT_FALSE(WriteIniString(section, key, "v", Path("names.ini"))) << "[" << section << "] " << key;
    }
    EXPECT_FALSE(WriteIniSection("", "k=1", Path("names.ini")));
    // A refusal comes before anything is written, so the file is still the same.
    EXPECT_EQ(ReadFile("names.ini"), "[A]\r\nk=1\r\n");
}

TEST_F(IniRegistryHelperTest, EveryReadSeesTheFileAsItIsNow) {
    ASSERT_TRUE(WriteIniString("General", "ReloadNeeded", "0", Path("shared.ini")));
    EXPECT_EQ(ReadIniInt("General", "ReloadNeeded", -1, Path("shared.ini")), 0);
    // Changed without the store's knowledge, as another program would do it. The next read must
    // give 1, so the value read a moment ago may not be kept for later reads.
    WriteFile("shared.ini", "[General]\r\nReloadNeeded=1\r\n");
    EXPECT_EQ(ReadIniInt("General", "ReloadNeeded", -1, Path("shared.ini")), 1);
}

TEST_F(IniRegistryHelperTest, BatchWorksOnALoadedCopyAndWritesOnceOnCommit) {
    WriteFile("batch.ini", "; keep me\r\n[General]\r\nName=Old\r\n");
    const std::string file = Path("batch.ini");
    // The content alone would not reveal a rewrite with the same bytes, so the inode number is
    // compared as well.
    const ino_t before = InodeOf(file);
    {
        IniBatch batch(file);
        EXPECT_TRUE(WriteIniString("General", "Name", "New", file));
        // Each section is added and removed again inside the batch, 800 edits that must leave no
        // trace in the committed file and not touch the disk once.
        for (int i = 1; i <= 400; ++i) {
            EXPECT_TRUE(WriteIniString("CartGroup" + std::to_string(i), "Name", "G", file));
            EXPECT_TRUE(DeleteIniSection("CartGroup" + std::to_string(i), file));
        }
        EXPECT_TRUE(WriteIniString("CartGroup5", "Mute", "-1", file));
        // Reads see the batch's copy, also through a "\" spelling of the path.
        EXPECT_EQ(ReadIniString("General", "Name", "", Replace(file, "/", "\\")), "New");
        EXPECT_EQ(ReadIniInt("CartGroup5", "Mute", 0, file), -1);
        // Nothing reached the disk, and a change made outside is not seen during the batch.
        EXPECT_EQ(ReadFile("batch.ini"), "; keep me\r\n[General]\r\nName=Old\r\n");
        EXPECT_EQ(InodeOf(file), before);
        WriteFile("batch.ini", "[General]\r\nName=Outside\r\n");
        EXPECT_EQ(ReadIniString("General", "Name", "", file), "New");
        // The commit writes the batch's whole copy, so the outside change made in between is
        // overwritten, and the comment that existed when the batch was opened comes back.
        EXPECT_TRUE(batch.Commit());
    }
    EXPECT_EQ(ReadFile("batch.ini"), "; keep me\r\n[General]\r\nName=New\r\n[CartGroup5]\r\nMute=-1\r\n");
    // After the commit the batch is over: reads see the disk again.
    WriteFile("batch.ini", "[General]\r\nName=Later\r\n");
    EXPECT_EQ(ReadIniString("General", "Name", "", file), "Later");
}

// Neither edit changes the loaded copy: the first writes the value already there, the second
// deletes a missing key. The commit therefore reports success without writing, which shows in the
// outside change surviving; a write would have put "Old" back.
TEST_F(IniRegistryHelperTest, BatchWithoutChangesDoesNotWrite) {
    WriteFile("batch.ini", "[General]\r\nName=Old\r\n");
    const std::string file = Path("batch.ini");
    IniBatch batch(file);
    EXPECT_TRUE(WriteIniString("General", "Name", "Old", file));
    EXPECT_TRUE(DeleteIniKey("General", "Missing", file));
    WriteFile("batch.ini", "[General]\r\nName=Outside\r\n");
    EXPECT_TRUE(batch.Commit());
    EXPECT_EQ(ReadFile("batch.ini"), "[General]\r\nName=Outside\r\n");
}

TEST_F(IniRegistryHelperTest, BatchEndedWithoutCommitDiscardsItsWrites) {
    WriteFile("batch.ini", "[General]\r\nName=Old\r\n");
    const std::string file = Path("batch.ini");
    {
        IniBatch batch(file);
        // The write reports success although it only reached the batch's copy. What counts is the
        // commit, which does not come here.
        EXPECT_TRUE(WriteIniString("General", "Name", "New", file));
    }
    EXPECT_EQ(ReadFile("batch.ini"), "[General]\r\nName=Old\r\n");
    EXPECT_EQ(ReadIniString("General", "Name", "", file), "Old");
    // Another file is never part of the batch.
    IniBatch batch(file);
    EXPECT_TRUE(WriteIniString("General", "Name", "Direct", Path("other.ini")));
    // The batch on batch.ini is still open at this point, yet the write to the other file is
    // already on the disk.
    EXPECT_EQ(ReadFile("other.ini"), "[General]\r\nName=Direct\r\n");
}

// Only the outermost batch on a file decides. The commit of an inner one writes nothing by itself,
// an inner one left without a commit takes nothing back, and if the outer one ends without a
// commit the inner edits are lost too, committed or not.
TEST_F(IniRegistryHelperTest, InnerBatchJoinsTheOuterOne) {
    WriteFile("batch.ini", "[A]\r\nk=0\r\n");
    const std::string file = Path("batch.ini");
    {
        IniBatch outer(file);
        {
            // Opened under the backslash spelling of the path and still the same file, so it joins
            // the outer batch and does not load a second copy.
            IniBatch inner(Replace(file, "/", "\\"));
            EXPECT_TRUE(WriteIniString("A", "k", "1", file));
            EXPECT_TRUE(inner.Commit());
            EXPECT_EQ(ReadFile("batch.ini"), "[A]\r\nk=0\r\n");
        }
        {
            IniBatch inner(file);
            EXPECT_TRUE(WriteIniString("A", "j", "2", file));
        }
        // The inner batch ended without a commit, but its key stays in the copy the outer batch
        // holds.
        EXPECT_EQ(ReadIniString("A", "j", "", file), "2");
        EXPECT_TRUE(outer.Commit());
    }
    EXPECT_EQ(ReadFile("batch.ini"), "[A]\r\nk=1\r\nj=2\r\n");

    {
        IniBatch outer(file);
        IniBatch inner(file);
        EXPECT_TRUE(WriteIniString("A", "k", "lost", file));
        // Succeeds, yet promises nothing about the disk: the outer batch goes out of scope without
        // a commit, so "lost" does not reach the file.
        EXPECT_TRUE(inner.Commit());
    }
    EXPECT_EQ(ReadFile("batch.ini"), "[A]\r\nk=1\r\nj=2\r\n");
}

TEST_F(IniRegistryHelperTest, ResetForTestsDropsOpenBatches) {
    WriteFile("batch.ini", "[A]\r\nk=0\r\n");
    const std::string file = Path("batch.ini");
    IniBatch batch(file);
    EXPECT_TRUE(WriteIniString("A", "k", "1", file));
    // The reset takes the open batch away while its object is still in scope. From here on reads
    // and writes go to the disk, and the object's later end must not disturb that.
    IniRegistryHelper::ResetForTests();
    EXPECT_EQ(ReadIniString("A", "k", "", file), "0");
    EXPECT_TRUE(WriteIniString("A", "k", "2", file));
    EXPECT_EQ(ReadFile("batch.ini"), "[A]\r\nk=2\r\n");
}

TEST_F(IniRegistryHelperTest, FailedWriteReturnsFalseAndKeepsTheOldFile) {
    WriteFile("locked/settings.ini", "[General]\r\nName=Old\r\n");
    const std::string folder = Path("locked");
    const std::string file = Path("locked/settings.ini");
    FileHelper::FailWritesForTests(file);
    EXPECT_FALSE(WriteIniString("General", "Name", "New", file));
    // The reason, for the caller's message.
    EXPECT_EQ(IniRegistryHelper::LastFileProblem(), "Cannot write \"" + file + "\": No space left on device");
    {
        IniBatch batch(file);
        // Succeeds because only the copy in memory changes; the failing disk does not show before
        // the commit below.
        EXPECT_TRUE(WriteIniString("General", "Name", "Batch", file));
        EXPECT_FALSE(batch.Commit());
    }
    // Switched off before the checks, so the failure does not reach the tests that follow.
    FileHelper::FailWritesForTests("");
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{"settings.ini"});
    EXPECT_EQ(ReadFile("locked/settings.ini"), "[General]\r\nName=Old\r\n");
}

TEST_F(IniRegistryHelperTest, AFileThatCannotBeWrittenOrReadSaysWhy) {
    const std::string missing = Path("missing/settings.ini");
    EXPECT_FALSE(WriteIniString("General", "Name", "New", missing));
    EXPECT_EQ(IniRegistryHelper::LastFileProblem(),
              "Cannot write \"" + missing + "\": its folder does not exist");
    // A folder where the file should be.
    const std::string folder = Path("taken.ini");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    EXPECT_FALSE(WriteIniString("General", "Name", "New", folder));
    // Only the system's part of the message is checked, and the whole message is printed if it is
    // missing.
    EXPECT_NE(IniRegistryHelper::LastFileProblem().find("Is a directory"), std::string::npos)
        << IniRegistryHelper::LastFileProblem();
}

// A FIFO where the settings file stands (as a file on a share that stopped answering stands
// there): every read gives the defaults at once, and a write or a batch is refused, naming the
// file, rather than wait for a writer that never comes or put a file in the place of what it
// could not read.
TEST_F(IniRegistryHelperTest, ASettingsFileThatIsAFifoIsNeverWaitedOnNorReplaced) {
    const std::string file = Path("Settings.ini");
    FifoInPlace fifo(file, Root());
    std::string whyNot;
    ASSERT_TRUE(fifo.Made(whyNot)) << whyNot;
    const std::string problem =
        "Cannot open \"" + file + "\": it is not a regular file (a FIFO, a device or a socket)";
    // The calls run under a guard that notices when one of them blocks, as opening a FIFO does
    // while nobody has its other end open.
    EXPECT_TRUE(fifo.EndsWithoutWaiting([&] {
        EXPECT_EQ(ReadIniString("General", "Name", "default", file), "default");
        EXPECT_EQ(ReadIniSection("General", file), "");
        EXPECT_FALSE(WriteIniString("General", "Name", "New", file));
        EXPECT_EQ(LastFileProblem(), problem);
        IniBatch batch(file);
        EXPECT_EQ(ReadIniString("General", "Name", "default", file), "default");
        // Refused although nothing was changed in the batch: the file could not be read when the
        // batch was opened, and committing would mean answering for content nobody saw.
        EXPECT_FALSE(batch.Commit());
    })) << "it waited on the FIFO";
    // The FIFO itself must still stand there; a write that replaced it by a rename would have put
    // a regular file in its place.
    EXPECT_TRUE(FileHelper::HoldsNoRegularFile(file));
}

// ---- Registry store ----

TEST_F(IniRegistryHelperTest, RegistryStoresTypedValuesInOneFilePerHive) {
    EXPECT_FALSE(Exists(Path("Registry")));
    // Reading from a store that does not exist yet gives the default and must not create its
    // folder, as the next line checks.
    EXPECT_EQ(ReadRegistryDword(Hive::LocalMachine, "SOFTWARE\\Tarnwell", "DebugMode", 0), 0);
    EXPECT_FALSE(Exists(Path("Registry")));

    EXPECT_TRUE(WriteRegistryDword(Hive::LocalMachine, "SOFTWARE\\Tarnwell", "DebugMode", 10));
    // The key is spelled with another case and a forward slash but belongs to the section made
    // above, which keeps its first spelling. The type stands in front of the value, "dword:" or
    // "sz:", so a text that looks like a number stays a text.
    EXPECT_TRUE(WriteRegistryString(Hive::LocalMachine, "software/tarnwell", "DebugPath", "C:\\Logs\\"));
    EXPECT_TRUE(WriteRegistryString(Hive::CurrentUser, "Software\\Tarnwell\\Lumora v3\\Tools", "LastProfile",
                                    "Studio 2"));
    EXPECT_EQ(ReadFile("Registry/HKEY_LOCAL_MACHINE.ini"),
              "[SOFTWARE\\Tarnwell]\r\nDebugMode=dword:10\r\nDebugPath=sz:C:\\Logs\\\r\n");
    EXPECT_EQ(ReadFile("Registry/HKEY_CURRENT_USER.ini"),
              "[Software\\Tarnwell\\Lumora v3\\Tools]\r\nLastProfile=sz:Studio 2\r\n");

    // A key path is brought to one form before the lookup: slashes turn into backslashes, and
    // leading, doubled and closing separators fall away.
    EXPECT_EQ(ReadRegistryDword(Hive::LocalMachine, "/Software//TARNWELL/", "debugmode", 0), 10);
    EXPECT_EQ(ReadRegistryString(Hive::LocalMachine, "SOFTWARE\\Tarnwell", "DebugPath", ""), "C:\\Logs\\");
    // The same key and value name exist in the other hive only, so the default comes back.
    EXPECT_EQ(ReadRegistryString(Hive::CurrentUser, "SOFTWARE\\Tarnwell", "DebugPath", "none"), "none");
    EXPECT_TRUE(RegistryValueExists(Hive::LocalMachine, "SOFTWARE\\Tarnwell", "DebugMode"));
    EXPECT_FALSE(RegistryValueExists(Hive::LocalMachine, "SOFTWARE\\Tarnwell", "Other"));
}

TEST_F(IniRegistryHelperTest, RegistryTypesMeetAsDocumented) {
    const std::string key = "SOFTWARE\\Tarnwell\\AudioSettings\\Profiles\\P\\Players";
    EXPECT_EQ(ReadRegistryDword(Hive::LocalMachine, key, "NumberPlayers", -1), -1);
    EXPECT_EQ(ReadRegistryString(Hive::LocalMachine, key, "NumberPlayers", "dflt"), "dflt");

    ASSERT_TRUE(WriteRegistryDword(Hive::LocalMachine, key, "NumberPlayers", 5));
    ASSERT_TRUE(WriteRegistryDword(Hive::LocalMachine, key, "Negative", -1));
    ASSERT_TRUE(WriteRegistryString(Hive::LocalMachine, key, "Text", "12"));
    EXPECT_EQ(ReadRegistryString(Hive::LocalMachine, key, "NumberPlayers", ""), "5");
    EXPECT_EQ(ReadRegistryDword(Hive::LocalMachine, key, "Negative", 0), -1);
    // A number read as text is shown unsigned: -1 has all 32 bits set, which is 4294967295. Read
    // as a number it is -1 again.
    EXPECT_EQ(ReadRegistryString(Hive::LocalMachine, key, "Negative", ""), "4294967295");
    // No conversion the other way: the value is a text, so reading it as a number gives the
    // default 7 and not 12.
    EXPECT_EQ(ReadRegistryDword(Hive::LocalMachine, key, "Text", 7), 7);

    // A value rewritten with the other type takes the new type.
    ASSERT_TRUE(WriteRegistryString(Hive::LocalMachine, key, "NumberPlayers", "five"));
    EXPECT_EQ(ReadRegistryDword(Hive::LocalMachine, key, "NumberPlayers", 0), 0);
    EXPECT_EQ(ReadRegistryString(Hive::LocalMachine, key, "NumberPlayers", ""), "five");

    EXPECT_TRUE(DeleteRegistryValue(Hive::LocalMachine, key, "numberplayers"));
    EXPECT_FALSE(RegistryValueExists(Hive::LocalMachine, key, "NumberPlayers"));
    // The value is gone since the delete above, under another case of its name, and deleting it
    // again still succeeds.
    EXPECT_TRUE(DeleteRegistryValue(Hive::LocalMachine, key, "NumberPlayers"));
    EXPECT_EQ(ReadRegistryDword(Hive::LocalMachine, key, "Negative", 0), -1);
}

TEST_F(IniRegistryHelperTest, AwkwardStringsAndNamesRoundTrip) {
    // Texts that would break the line format if stored as they are: line breaks, a NUL, outer
    // blanks, quotes, header and comment marks, "%" codes and texts that look like a type prefix.
    // The NUL row gives its length because a literal would end at the NUL.
    const std::vector<std::string> awkward = {
        "",
        " leading",
        "trailing ",
        "   ",
        "\"quoted\"",
        "'single'",
        "a=b",
        ";semicolon",
        "[section]",
        "100%",
        "%41 stays",
        "line1\r\nline2\n",
        "tab\there\t",
        "caf\xe9 \x80\xff",
        "\x01\x7f",
        "@",
        std::string("nul\0inside", 10),
        "dword:12",
        "sz:x",
    };
    const std::string key = "Software\\Tarnwell\\Lumora Network v4";
    for (std::size_t i = 0; i < awkward.size(); ++i) {
        const std::string name = "Value" + std::to_string(i);
        ASSERT_TRUE(WriteRegistryString(Hive::CurrentUser, key, name, awkward[i]));
        // The same text now serves as the name of a value, where "=" or a leading ";" would matter
        // more than in the value itself.
        ASSERT_TRUE(WriteRegistryString(Hive::CurrentUser, key + "\\Names", awkward[i], name));
    }
    for (std::size_t i = 0; i < awkward.size(); ++i) {
        const std::string name = "Value" + std::to_string(i);
        EXPECT_EQ(ReadRegistryString(Hive::CurrentUser, key, name, "<missing>"), awkward[i]) << name;
        EXPECT_EQ(ReadRegistryString(Hive::CurrentUser, key + "\\Names", awkward[i], "<missing>"), name)
            << name;
    }
    // Each value stays one line of its section.
    EXPECT_EQ(ReadIniSectionPairs(key, Path("Registry/HKEY_CURRENT_USER.ini")).size(), awkward.size());
    EXPECT_EQ(ReadIniSectionPairs(key + "\\Names", Path("Registry/HKEY_CURRENT_USER.ini")).size(),
              awkward.size());
}

TEST_F(IniRegistryHelperTest, DeleteRegistryKeyRemovesTheKeyAndEverythingBelow) {
    const std::string base = "SOFTWARE\\Tarnwell\\Hardware\\Profiles\\";
    ASSERT_TRUE(WriteRegistryDword(Hive::LocalMachine, base + "Studio", "Cards", 2));
    ASSERT_TRUE(WriteRegistryDword(Hive::LocalMachine, base + "Studio\\Card1", "Type", 1));
    ASSERT_TRUE(WriteRegistryDword(Hive::LocalMachine, base + "Studio\\Card1\\Line3", "Port", 3));
    ASSERT_TRUE(WriteRegistryDword(Hive::LocalMachine, base + "studio\\Card2", "Type", 4));
    // Begins with the same letters but is not below "Studio". The match has to end at a separator,
    // or this key would be deleted too.
    ASSERT_TRUE(WriteRegistryDword(Hive::LocalMachine, base + "Studio2", "Cards", 9));
    ASSERT_TRUE(WriteRegistryDword(Hive::CurrentUser, base + "Studio", "Cards", 6));

    // Given in capitals: the key and the keys below it are found in whatever case they were
    // written, "studio\\Card2" among them.
    EXPECT_TRUE(DeleteRegistryKey(Hive::LocalMachine, base + "STUDIO"));
    EXPECT_EQ(ReadRegistryDword(Hive::LocalMachine, base + "Studio", "Cards", -1), -1);
    EXPECT_EQ(ReadRegistryDword(Hive::LocalMachine, base + "Studio\\Card1", "Type", -1), -1);
    EXPECT_EQ(ReadRegistryDword(Hive::LocalMachine, base + "Studio\\Card1\\Line3", "Port", -1), -1);
    EXPECT_EQ(ReadRegistryDword(Hive::LocalMachine, base + "Studio\\Card2", "Type", -1), -1);
    EXPECT_TRUE(RegistrySubKeys(Hive::LocalMachine, base + "Studio").empty());
    EXPECT_EQ(ReadRegistryDword(Hive::LocalMachine, base + "Studio2", "Cards", -1), 9);
    EXPECT_EQ(ReadRegistryDword(Hive::CurrentUser, base + "Studio", "Cards", -1), 6);

    EXPECT_TRUE(DeleteRegistryKey(Hive::LocalMachine, base + "Never written"));
    EXPECT_FALSE(DeleteRegistryKey(Hive::LocalMachine, ""));
    // The refused call must not have deleted anything either, so the neighbouring key still has
    // its value.
    EXPECT_EQ(ReadRegistryDword(Hive::LocalMachine, base + "Studio2", "Cards", -1), 9);
}

// Children are listed in the order they first appear, each once and in its first spelling. "Two"
// was never written itself and exists only through the key below it, yet it counts as a child,
// while "RootX" only shares the first letters with "Root".
TEST_F(IniRegistryHelperTest, RegistrySubKeysListsDirectChildrenOnce) {
    ASSERT_TRUE(WriteRegistryString(Hive::LocalMachine, "Root\\One", "v", "1"));
    ASSERT_TRUE(WriteRegistryString(Hive::LocalMachine, "ROOT\\one\\Deep", "v", "1"));
    ASSERT_TRUE(WriteRegistryString(Hive::LocalMachine, "Root\\Two\\Deep", "v", "1"));
    ASSERT_TRUE(WriteRegistryString(Hive::LocalMachine, "Root\\Studio [1] 100%", "v", "1"));
    ASSERT_TRUE(WriteRegistryString(Hive::LocalMachine, "RootX\\Y", "v", "1"));
    ASSERT_TRUE(WriteRegistryString(Hive::LocalMachine, "Other", "v", "1"));

    EXPECT_EQ(RegistrySubKeys(Hive::LocalMachine, "root"),
              (std::vector<std::string>{"One", "Two", "Studio [1] 100%"}));
    EXPECT_EQ(RegistrySubKeys(Hive::LocalMachine, "Root/Two"), (std::vector<std::string>{"Deep"}));
    EXPECT_EQ(RegistrySubKeys(Hive::LocalMachine, ""), (std::vector<std::string>{"Root", "RootX", "Other"}));
    EXPECT_TRUE(RegistrySubKeys(Hive::LocalMachine, "Root\\One\\Deep").empty());
    EXPECT_TRUE(RegistrySubKeys(Hive::CurrentUser, "Root").empty());
    // Brackets could not stand in a section name as they are, so the name is stored in another
    // form and must still be found in another case.
    EXPECT_EQ(ReadRegistryString(Hive::LocalMachine, "root\\studio [1] 100%", "V", ""), "1");
}

// Names come back as they were given, also one holding "=" and "%". Values of a key below, such as
// "Below" under "Deep", are not listed, and a key that has only keys below it has no names.
TEST_F(IniRegistryHelperTest, RegistryValueNamesListsTheKeysOwnValues) {
    ASSERT_TRUE(WriteRegistryString(Hive::LocalMachine, "Root\\One", "Name", "a"));
    ASSERT_TRUE(WriteRegistryDword(Hive::LocalMachine, "ROOT\\one", "Count = 5%", 5));
    ASSERT_TRUE(WriteRegistryString(Hive::LocalMachine, "Root\\One", "", "default"));
    ASSERT_TRUE(WriteRegistryString(Hive::LocalMachine, "Root\\One\\Deep", "Below", "b"));
    EXPECT_EQ(RegistryValueNames(Hive::LocalMachine, "root/one"),
              (std::vector<std::string>{"Name", "Count = 5%", ""}));
    EXPECT_TRUE(RegistryValueNames(Hive::LocalMachine, "Root").empty());
    EXPECT_TRUE(RegistryValueNames(Hive::CurrentUser, "Root\\One").empty());
    EXPECT_TRUE(RegistryValueNames(Hive::LocalMachine, "").empty());
}

// Edits gathered on one thread touch nothing until they are made, and are made on another as
// the store would have made them: every other line kept, a key equal to its default removed,
// the file replaced whole (another file, the old one untouched until then) and only where an
// edit changed it.
TEST_F(IniRegistryHelperTest, GatheredEditsAreMadeLaterOnAnotherThreadAsTheStoreMakesThem) {
    WriteFile("gather.ini", "; keep me\r\n[General]\r\nName=Old\r\nGone=1\r\n");
    const std::string file = Path("gather.ini");
    // Taken before the edits to show two things later: gathering leaves this file alone, and
    // applying replaces it by another one.
    const ino_t before = InodeOf(file);
    IniEdits edits;
    {
        IniGathering gathering(file);
        {
            // A batch opened meanwhile (as a writer of several keys opens one) joins it.
            IniBatch batch(file);
            std::string key = "Name";
            EXPECT_TRUE(WriteIniString("General", key, "New", file));
            // The gathered edit must hold its own copy of the name; if it referred to this
            // variable, the later apply would write a key with the wrong name.
            key = "overwritten after the call";
            EXPECT_TRUE(DeleteIniKey("General", "Gone", Replace(file, "/", "\\")));
            EXPECT_TRUE(WriteIniString("Network", "Port", "8500", file));
            // Reports success without writing: the batch hands its edits to the gathering, which
            // alone decides when they are made.
            EXPECT_TRUE(batch.Commit());
        }
        // Names that could not be read back are refused then, as a direct write refuses them.
        EXPECT_FALSE(WriteIniString("General", "[Bad", "x", file));
        // Nothing reached the disk; reads see the file as it is there.
        EXPECT_EQ(ReadIniString("General", "Name", "", file), "Old");
        EXPECT_EQ(InodeOf(file), before);
        edits = gathering.Take();
    }
    EXPECT_EQ(edits.File(), file);
    EXPECT_FALSE(edits.Empty());
    // Written beside: another thread, none of the store's state.
    std::string problem = "not run";
    bool applied = false;
    // Joined at once, so the thread is done before its result and its message are looked at.
    std::thread([&] { applied = edits.Apply(problem); }).join();
    EXPECT_TRUE(applied) << problem;
    EXPECT_EQ(problem, "");
    EXPECT_EQ(ReadFile("gather.ini"), "; keep me\r\n[General]\r\nName=New\r\n[Network]\r\nPort=8500\r\n");
    // The new file was made while the old one still existed, so the two cannot share an inode
    // number.
    EXPECT_NE(InodeOf(file), before);

    // Edits that change nothing leave the file as it is.
    const ino_t written = InodeOf(file);
    // The same edits a second time find each value already in place and the deleted key already
    // gone. That counts as success, and the file is not replaced.
    EXPECT_TRUE(edits.Apply(problem));
    EXPECT_EQ(InodeOf(file), written);
    // Once the gathering is over, writes reach the disk again.
    EXPECT_TRUE(WriteIniString("General", "Name", "Direct", file));
    EXPECT_EQ(ReadIniString("General", "Name", "", file), "Direct");
}

// A gathered write that cannot be made names the file and the reason and leaves the old file
// whole, with no temporary file beside it; a missing file is made, its missing folder never.
TEST_F(IniRegistryHelperTest, GatheredEditsThatCannotBeMadeSayWhyAndKeepTheOldFile) {
    WriteFile("locked/settings.ini", "[General]\r\nName=Old\r\n");
    const std::string file = Path("locked/settings.ini");
    IniEdits edits;
    {
        IniGathering gathering(file);
        // True although the disk will refuse it later: at this point the edit is only noted, so
        // the failure can show up in Apply alone.
        EXPECT_TRUE(WriteIniString("General", "Name", "New", file));
        edits = gathering.Take();
    }
    FileHelper::FailWritesForTests(file);
    std::string problem;
    EXPECT_FALSE(edits.Apply(problem));
    FileHelper::FailWritesForTests("");
    EXPECT_EQ(problem, "Cannot write \"" + file + "\": No space left on device");
    EXPECT_EQ(ReadFile("locked/settings.ini"), "[General]\r\nName=Old\r\n");
    EXPECT_EQ(
        QDir(QString::fromStdString(Path("locked"))).entryList(QDir::Files | QDir::Hidden | QDir::System),
        QStringList{"settings.ini"});

    const std::string missingFolder = Path("missing/settings.ini");
    const std::string missingFile = Path("locked/new.ini");
    for (const std::string& target : {missingFolder, missingFile}) {
        IniGathering gathering(target);
        EXPECT_TRUE(WriteIniString("General", "Name", "New", target));
        // The result is not checked here, as one of the two targets must fail and the other
        // succeed. What counts is the state on the disk after the loop.
        gathering.Take().Apply(problem);
    }
    EXPECT_FALSE(Exists(missingFolder));
    EXPECT_EQ(ReadFile("locked/new.ini"), "[General]\r\nName=New\r\n");
}

// A write made here while a write beside is under way lands between the beside write's read of
// the file and its replacing it: the beside write would put back what it read. The edits made
// meanwhile are kept and made again after it, so the file ends with both, the later last.
TEST_F(IniRegistryHelperTest, EditsMadeWhileAWriteBesideIsUnderWayAreMadeAgainAfterIt) {
    WriteFile("settings.ini", "[General]\r\nNumberSplits=4\r\n[Network]\r\nMasterMode=0\r\n");
    const std::string file = Path("settings.ini");
    IniEdits beside;
    {
        IniGathering gathering(file);
        EXPECT_TRUE(WriteIniString("General", "NumberSplits", "12", file));
        // Writes the value the file already has. It matters later, when a peer's "2" for this key
        // is overwritten by the old content and has to be made again.
        EXPECT_TRUE(WriteIniString("Network", "MasterMode", "0", file));
        beside = gathering.Take();
    }
    // Has to exist before Apply starts, because it keeps the edits made to this file from now
    // until it is destroyed.
    auto underWay = std::make_unique<IniWriteBeside>(file);
    // Between the beside write's read and its temporary file, a peer's command writes a key
    // directly and through a batch; a batch left without its commit wrote nothing.
    bool met = false;
    // Runs inside the beside write, after it has read the file and before it creates its temporary
    // one, which is the moment when a direct write is lost.
    FileHelper::SetStepHookForTests([&](std::string_view step, const std::string&) {
        if (step == "create" && !met) {
            // Set before the writes below, since those create temporary files of their own and so
            // come through this hook again; without the flag they would start the same writes over
            // and over.
            met = true;
            EXPECT_TRUE(WriteIniString("Network", "MasterMode", "2", file));
            {
                IniBatch batch(file);
                EXPECT_TRUE(WriteIniString("Network", "SlaveConnectionPort", "8700", file));
                EXPECT_TRUE(batch.Commit());
            }
            IniBatch dropped(file);
            EXPECT_TRUE(WriteIniString("Network", "Dropped", "1", file));
        }
        return 0;
    });
    std::string problem;
    EXPECT_TRUE(beside.Apply(problem)) << problem;
    // Removed here, so that the later writes of this test run without it and it does not outlive
    // the local variables it refers to.
    FileHelper::SetStepHookForTests(nullptr);
    ASSERT_TRUE(met);
    // The beside write put back what it had read.
    EXPECT_EQ(ReadIniString("Network", "MasterMode", "", file), "0");
    // Holds the direct write and the committed batch in the order they were made. The edit of the
    // batch that ended without a commit is not among them, so "Dropped" does not show up in the
    // file.
    IniEdits later = underWay->Later();
    // Ended before the kept edits are applied; from here on no edits are gathered for this file.
    underWay.reset();
    EXPECT_TRUE(later.Apply(problem)) << problem;
    EXPECT_EQ(ReadFile("settings.ini"),
              "[General]\r\nNumberSplits=12\r\n[Network]\r\nMasterMode=2\r\nSlaveConnectionPort=8700\r\n");
    // Once it is over, nothing more is kept.
    EXPECT_TRUE(WriteIniString("Network", "MasterMode", "1", file));
    // These edits were taken before the write above and do not include it, so applying them again
    // turns the 1 back into 2.
    EXPECT_TRUE(later.Apply(problem));
    EXPECT_EQ(ReadIniString("Network", "MasterMode", "", file), "2");
}

// Documents read beside the playout thread stand for their files while taken in: reads, a
// batch and the registry find them there without reading the disk. A file written through the
// store since its read was asked for is read from the disk, and a write ends a document's use.
TEST_F(IniRegistryHelperTest, DocumentsReadBesideStandForTheirFilesWhileTakenIn) {
    WriteFile("split1.ini", "[General]\r\nSplitName=Read beside\r\n");
    WriteFile("split2.ini", "[General]\r\nSplitName=Before\r\n");
    const std::string key = "SOFTWARE\\Tarnwell\\Audio";
    ASSERT_TRUE(WriteRegistryDword(Hive::LocalMachine, key, "NumberPlayers", 5));
    // Asking and reading are two steps: the asking is done here, on the store's thread, which lets
    // the store tell later whether it wrote the file since. The reading needs nothing but its own
    // entry and can run elsewhere.
    std::vector<IniRead> reads = {AskRead(Path("split1.ini")), AskRead(Path("split2.ini")),
                                  AskRead(HiveFilePath(Hive::LocalMachine)), AskRead(Path("none.ini"))};
    // The thread fills the entries through a reference and is joined before they are used, so
    // nothing else touches them meanwhile.
    std::thread([&] {
        for (IniRead& read : reads) {
            ReadBeside(read);
        }
    }).join();
    // After the reads: one file changed outside the store (as by hand), one written by it.
    WriteFile("split1.ini", "[General]\r\nSplitName=Changed by hand\r\n");
    // Written through the store after the read was asked for, so the document read before is out
    // of date, and the lookup below has to go to the disk.
    ASSERT_TRUE(WriteIniString("General", "SplitName", "Written", Path("split2.ini")));
    ASSERT_TRUE(WriteRegistryDword(Hive::CurrentUser, key, "Other", 1));
    {
        IniReadsTakenIn takenIn(reads);
        // The disk already says "Changed by hand", so this answer can only come from the document.
        EXPECT_EQ(ReadIniString("General", "SplitName", "", Path("split1.ini")), "Read beside");
        EXPECT_EQ(ReadIniString("General", "SplitName", "", Path("split2.ini")), "Written");
        EXPECT_EQ(ReadRegistryDword(Hive::LocalMachine, key, "NumberPlayers", 0), 5);
        // A file that was missing when it was read is simply one without keys, and the default
        // comes back.
        EXPECT_EQ(ReadIniString("General", "SplitName", "default", Path("none.ini")), "default");
        {
            IniBatch batch(Path("split1.ini"));
            EXPECT_EQ(ReadIniString("General", "SplitName", "", Path("split1.ini")), "Read beside");
        }
        // A write starts from the document, and after it the file is read from the disk.
        ASSERT_TRUE(WriteIniString("General", "Extra", "1", Path("split1.ini")));
        // The change made by hand is gone, because the write started from the document and
        // replaced the whole file with it.
        EXPECT_EQ(ReadFile("split1.ini"), "[General]\r\nSplitName=Read beside\r\nExtra=1\r\n");
        WriteFile("split1.ini", "[General]\r\nSplitName=After the write\r\n");
        // The write ended the use of the document, so this later change on the disk is seen
        // although the documents are still taken in.
        EXPECT_EQ(ReadIniString("General", "SplitName", "", Path("split1.ini")), "After the write");
    }
    // Over: the disk again.
    WriteFile("split1.ini", "[General]\r\nSplitName=Later\r\n");
    EXPECT_EQ(ReadIniString("General", "SplitName", "", Path("split1.ini")), "Later");
}

// Writes made beside the playout thread (a split group's position as its items play, what a stop
// saves): nothing here waits for a disk that holds them, every read, batch and edit here sees
// what was written, and the file gets exactly what a write in place would have put in it.
TEST_F(IniRegistryHelperTest, WritesMadeBesideStandForTheirFilesUntilTheDiskTakesThem) {
    const std::string before = "[General]\r\nReloadNeeded=0\r\n";
    WriteFile("groups.ini", before);
    // A control copy: it gets the same writes in place, and at the end both files must hold the
    // same bytes.
    WriteFile("direct.ini", before);
    // Reads the bytes on the disk straight through FileHelper, to show what is stored while the
    // writer is held.
    const auto onDisk = [this](const std::string& relative) {
        std::string text;
        FileHelper::ReadWholeFile(Path(relative), text);
        return text;
    };
    const std::string key = "Software\\Tarnwell\\Lumora";
    // Writes the key of the first group twice, 3 and then 4, so the order of the writes matters:
    // the later value has to win in memory as well as on the disk.
    const auto writeBoth = [&](const std::string& file) {
        EXPECT_TRUE(WriteIniString("CartGroup1", "LastItemPlayed", "3", Path(file)));
        EXPECT_TRUE(WriteIniString("CartGroup2", "LastItemPlayed", "5", Path(file)));
        EXPECT_TRUE(WriteIniString("CartGroup1", "LastItemPlayed", "4", Path(file)));
    };
    writeBoth("direct.ini");
    // From here the writer takes writes but carries none out, which stands for a disk that does
    // not answer.
    BackgroundWriter::HoldAllForTests(true);
    {
        const IniWritesBeside beside;
        writeBoth("groups.ini");
        EXPECT_TRUE(WriteRegistryDword(Hive::CurrentUser, key, "Left", 12));
    }
    // Three writes to the INI file and one to the registry. The two writes to the same key count
    // separately.
    EXPECT_EQ(SettingsWritesUnwritten(), 4);
    EXPECT_EQ(onDisk("groups.ini"), before);
    EXPECT_EQ(ReadIniString("CartGroup1", "LastItemPlayed", "", Path("groups.ini")), "4");
    EXPECT_EQ(ReadIniString("CartGroup2", "LastItemPlayed", "", Path("groups.ini")), "5");
    EXPECT_EQ(ReadRegistryDword(Hive::CurrentUser, key, "Left", 0), 12);
    {
        IniBatch batch(Path("groups.ini"));
        // A batch opened now has to start from the pending content; loaded from the disk, it would
        // not know this group and its commit would drop it.
        EXPECT_EQ(ReadIniString("CartGroup2", "LastItemPlayed", "", Path("groups.ini")), "5");
    }
    // A read asked beside the playout thread while the write is under way reads the old file: the
    // document written stands instead.
    IniRead read = AskRead(Path("groups.ini"));
    // Reads the old file, since the writer is still held. What it brings back must not win over
    // the newer document the store has.
    std::thread([&read] { ReadBeside(read); }).join();
    {
        const IniReadsTakenIn takenIn({read});
        EXPECT_EQ(ReadIniString("CartGroup1", "LastItemPlayed", "", Path("groups.ini")), "4");
    }

    // Lets the held writes go to the disk, after which the count of unwritten ones has to fall to
    // 0.
    BackgroundWriter::HoldAllForTests(false);
    EXPECT_EQ(ReadFile("groups.ini"), ReadFile("direct.ini"));
    EXPECT_EQ(SettingsWritesUnwritten(), 0);
    // Outside the scope a write is made in place again.
    ASSERT_TRUE(WriteIniString("General", "ReloadNeeded", "1", Path("groups.ini")));
    // The first 27 bytes are the header line with 11 and the ReloadNeeded line with 16, line ends
    // included; the groups written before follow after them.
    EXPECT_EQ(onDisk("groups.ini").substr(0, 27), "[General]\r\nReloadNeeded=1\r\n");

    // From a stop on, every write is made beside.
    BackgroundWriter::HoldAllForTests(true);
    // No IniWritesBeside is in scope here, so the write below stays off the disk only because the
    // stop has begun.
    BackgroundWriter::BeginStop();
    const std::string stored = onDisk("groups.ini");
    EXPECT_TRUE(WriteIniString("General", "ReloadNeeded", "0", Path("groups.ini")));
    EXPECT_EQ(onDisk("groups.ini"), stored);
    EXPECT_EQ(ReadIniString("General", "ReloadNeeded", "", Path("groups.ini")), "0");
    // Released at the end, so the last write is not left waiting when the test is over.
    BackgroundWriter::HoldAllForTests(false);
}

// Works as a batch on the file of one hive: reads see the new value at once, the file keeps its
// old bytes until the commit, and an end without a commit drops the edit.
TEST_F(IniRegistryHelperTest, RegistryBatchHoldsTheHiveUntilCommitAndLeavesTheOtherHive) {
    const std::string key = "SOFTWARE\\Tarnwell\\Hardware\\Studio2\\Card1";
    ASSERT_TRUE(WriteRegistryDword(Hive::LocalMachine, key, "Type", 1));
    const std::string stored = ReadFile("Registry/HKEY_LOCAL_MACHINE.ini");
    {
        RegistryBatch batch(Hive::LocalMachine);
        EXPECT_TRUE(WriteRegistryDword(Hive::LocalMachine, key, "Type", 3));
        EXPECT_EQ(ReadRegistryDword(Hive::LocalMachine, key, "Type", 0), 3);
        EXPECT_EQ(ReadFile("Registry/HKEY_LOCAL_MACHINE.ini"), stored);
        // The other hive is no part of the batch.
        EXPECT_TRUE(WriteRegistryString(Hive::CurrentUser, "Software\\Tarnwell", "LastProfile", "P"));
        // Already on the disk while the batch on the other hive is still open, since each hive has
        // a file of its own.
        EXPECT_EQ(ReadFile("Registry/HKEY_CURRENT_USER.ini"), "[Software\\Tarnwell]\r\nLastProfile=sz:P\r\n");
    }
    // Ended without a commit: nothing written.
    EXPECT_EQ(ReadRegistryDword(Hive::LocalMachine, key, "Type", 0), 1);
    {
        RegistryBatch batch(Hive::LocalMachine);
        EXPECT_TRUE(WriteRegistryDword(Hive::LocalMachine, key, "Type", 3));
        EXPECT_TRUE(batch.Commit());
    }
    EXPECT_EQ(ReadFile("Registry/HKEY_LOCAL_MACHINE.ini"),
              "[SOFTWARE\\Tarnwell\\Hardware\\Studio2\\Card1]\r\nType=dword:3\r\n");
}

} // namespace
