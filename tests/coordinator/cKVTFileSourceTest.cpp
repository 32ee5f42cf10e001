/*
 * Checks how a key/value text file becomes a list of items under the definitions of a profile, and
 * when the file is read at all. A test writes a profile, loads it with ReadFromConfigFile, writes
 * the source text with a chosen file time, runs CheckSource and compares the titles and the trace
 * lines. The one source object of the fixture carries its definitions, its item list and the last
 * seen file time from step to step. A profile must therefore be loaded again after it is
 * rewritten, and a second check of an unchanged file needs preview mode or a zeroed date.
 */
#include "coordinator/cKVTFileSource.h"

#include "foundation/FoundationState.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"

#include "support/TestDataRoot.h"
#include "support/TraceLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The fields of one item line "T=title;A=artist;Y=type;R=reference;L=length;S=status;" on
// the given line of the source (0: whatever line the text is).
std::string ItemSection(const std::string& name, int32_t line, bool withStatus = true) {
    std::string section = "[" + name + "]\r\n";
    const std::vector<std::pair<std::string, std::string>> fields = {{"Title", "T="},  {"Artist", "A="},
                                                                     {"Type", "Y="},   {"HDReference", "R="},
                                                                     {"Length", "L="}, {"Status", "S="}};
    for (const auto& [field, prefix] : fields) {
        if (field == "Status" && !withStatus) {
            continue;
        }
        if (line > 0) {
            section += field + ".LineNumber=" + std::to_string(line) + "\r\n";
        }
        // A value runs from its prefix to the next semicolon, so "T=One;" yields "One" and a test
        // value must not contain a semicolon itself.
        section += field + ".Prefix=" + prefix + "\r\n" + field + ".Suffix=;\r\n";
    }
    return section;
}

// ItemLine("One") gives "T=One;A=One Artist;Y=Music;R=REFOne;L=3:25;S=P;". Artist and reference
// are built from the title, so a check can tell which line a field came from. No line end is
// added; callers append it, because a final line end changes the number of items in line mode.
std::string ItemLine(const std::string& title, const std::string& status = "P",
                     const std::string& length = "3:25") {
    return "T=" + title + ";A=" + title + " Artist;Y=Music;R=REF" + title + ";L=" + length + ";S=" + status +
           ";";
}

} // namespace

// Holds one source whose location already points at nowplaying.txt, so a test has to supply just
// the profile and the text. Loading a profile that names no location leaves this one in place.
class cKVTFileSourceTest : public PlatformTest {
protected:
    void SetUp() override {
        // The global state is reset before the base set-up and again after the base tear-down, so
        // that one test's globals do not reach the next.
        FoundationState::ResetForTests();
        PlatformTest::SetUp();
        // Set before a test touches the source, since many checks compare the trace lines it
        // writes.
        GeneralHelper::SetDebugLevel(5);
        Source.SourceLocation = Path("nowplaying.txt");
    }
    void TearDown() override {
        PlatformTest::TearDown();
        FoundationState::ResetForTests();
    }

    std::string Profile() const { return Path("serial.sp4"); }
    // This replaces the file on disk only; the source keeps its earlier definitions until
    // ReadFromConfigFile is called.
    void WriteProfile(const std::string& text) { WriteFile("serial.sp4", text); }

    // Writes the source file and sets its time to a point fixed for the test plus the seconds,
    // so checks compare the times the test chose and never when the file was written.
    void WriteSource(const std::string& text, int32_t seconds) {
        WriteFile("nowplaying.txt", text);
        // The time must be set after the write, because writing stamps the file with the present
        // time and would overwrite the chosen one.
        std::filesystem::last_write_time(Path("nowplaying.txt"), m_base + std::chrono::seconds(seconds));
    }

    std::vector<std::string> Titles() const {
        std::vector<std::string> titles;
        const ItemListPtr& items = Source.LogItems();
        // Item positions count from 1. A null item shows as "<null>", so it cannot be mistaken for
        // a real item with an empty title.
        for (int32_t position = 1; position <= items->Count(); ++position) {
            const LogItemPtr item = items->Item(position);
            titles.push_back(item ? item->Title() : "<null>");
        }
        return titles;
    }

    // The trace texts written so far, without time, figures and indent.
    std::vector<std::string> TraceTexts() const { return TraceLines::AllTextsIn(Path("Windows/DebugFiles")); }
    // Looks for a whole line anywhere in the trace of this test so far, so it cannot tell which of
    // several checks wrote it.
    bool Traced(const std::string& text) const {
        const std::vector<std::string> texts = TraceTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    cKVTFileSource Source;

private:
    // Taken once per test object, so two writes with the same seconds get the same file time. Two
    // days back keeps the small offsets in the past and well apart from the time of writing.
    const std::filesystem::file_time_type m_base =
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
};

TEST_F(cKVTFileSourceTest, EveryLineIsOneItemCutByTheFirstDefinition) {
    WriteProfile("[KVTItem.Current]\r\nTitle.Start=1\r\nTitle.Suffix=|\r\n");
    ASSERT_TRUE(Source.ReadFromConfigFile(Profile()));
    WriteSource("First|x\r\nSecond|y\r\n", 0);

    EXPECT_TRUE(Source.CheckSource(false));
    // The third item comes from the empty text after the last line end.
    EXPECT_EQ(Titles(), (std::vector<std::string>{"First", "Second", ""}));

    // The whole trace is compared, so loading the profile must add no line of its own. Line mode
    // counts from 0: Max=2 means three pieces of text.
    const std::vector<std::string> expected = {
        "Start CheckSource PreviewMode=False",
        "SourceLocation=" + Path("nowplaying.txt"),
        "Reading FileDateTime of " + Path("nowplaying.txt"),
        "LastModified=" + DateTimeHelper::FormatDate(Source.SourceLastModified, 0),
        "Min=0 Max=2",
        "Process item 0",
        "Process item 1",
        "Process item 2",
        "Finished CheckSource",
    };
    EXPECT_EQ(TraceTexts(), expected);
}

TEST_F(cKVTFileSourceTest, LineEndsOfEveryKindSeparateItems) {
    WriteProfile("[KVTItem.Current]\r\nTitle.Start=1\r\n");
    Source.ReadFromConfigFile(Profile());
    // The pair "\r\n" counts as one separator; taken as two it would put an empty item between "c"
    // and "d". Nothing follows "d", so there is no empty last item.
    WriteSource("a\nb\rc\r\nd", 0);
    EXPECT_TRUE(Source.CheckSource(false));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST_F(cKVTFileSourceTest, AnEmptyFileGivesOneItemFromABlank) {
    WriteProfile("[KVTItem.Current]\r\nTitle.Start=1\r\n");
    Source.ReadFromConfigFile(Profile());
    WriteSource("", 0);
    EXPECT_TRUE(Source.CheckSource(false));
    EXPECT_EQ(Titles(), (std::vector<std::string>{""}));
    EXPECT_TRUE(Traced("Min=0 Max=0"));
}

TEST_F(cKVTFileSourceTest, ALengthNoItemCanHoldIsLeftOut) {
    WriteProfile("[KVTSourceSettings]\r\nLinePerItem=1\r\n" + ItemSection("KVTItem.Current", 0));
    ASSERT_TRUE(Source.ReadFromConfigFile(Profile()));
    // 99999 minutes is beyond what an item's length may hold; 16666:40 is exactly the most.
    WriteSource(ItemLine("Huge", "P", "99999:99") + "\r\n" + ItemLine("Most", "P", "16666:40") + "\r\n", 0);
    ASSERT_TRUE(Source.CheckSource(false));
    ASSERT_EQ(Titles(), (std::vector<std::string>{"Huge", "Most", ""}));
    // 99999:99 would be 99999 * 60 + 99 = 6000039 seconds. The item itself stays in the list, with
    // both lengths at zero.
    EXPECT_FLOAT_EQ(Source.LogItems()->Item(1)->AudioLength(), 0.0f);
    EXPECT_FLOAT_EQ(Source.LogItems()->Item(1)->LogLength(), 0.0f);
    // 16666 * 60 + 40 = 1000000 seconds, which is still accepted.
    EXPECT_FLOAT_EQ(Source.LogItems()->Item(2)->AudioLength(), 1000000.0f);
}

TEST_F(cKVTFileSourceTest, EachDefinitionCutsOneItemFromTheWholeFile) {
    WriteProfile("[KVTSourceSettings]\r\nLinePerItem=0\r\n" + ItemSection("KVTItem.Current", 1) +
                 ItemSection("KVTItem.Next01", 2) + ItemSection("KVTItem.Next02", 3));
    ASSERT_TRUE(Source.ReadFromConfigFile(Profile()));
    WriteSource(ItemLine("One") + "\r\n" + ItemLine("Two", "P", "1:02:03") + "\r\n" +
                    ItemLine("Three", "P", "") + "\r\n",
                0);

    EXPECT_TRUE(Source.CheckSource(false));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"One", "Two", "Three"}));
    // Here the numbers count definitions from 1: Current, Next01, Next02. The empty text after the
    // last line end gives no item, unlike in line mode.
    EXPECT_TRUE(Traced("Min=1 Max=3"));

    const LogItemPtr first = Source.LogItems()->Item(1);
    EXPECT_EQ(first->Artist(1), "One Artist");
    // The Type field lands in extra text 2 and not in the item type, which is checked below to be
    // still 0.
    EXPECT_EQ(first->ExtraText(2), "Music");
    EXPECT_EQ(first->HDReference(), "REFOne");
    // "3:25" is padded to "00003:25": three minutes and 25 seconds.
    EXPECT_FLOAT_EQ(first->AudioLength(), 205.0f);
    EXPECT_FLOAT_EQ(first->LogLength(), 205.0f);
    // 1:02:03 is 3600 + 120 + 3 = 3723 seconds.
    EXPECT_FLOAT_EQ(Source.LogItems()->Item(2)->AudioLength(), 3723.0f);
    // An empty length leaves both lengths as a new item has them.
    EXPECT_FLOAT_EQ(Source.LogItems()->Item(3)->AudioLength(), 0.0f);
    EXPECT_FLOAT_EQ(Source.LogItems()->Item(3)->LogLength(), 0.0f);
    // Everything else keeps a new item's values.
    EXPECT_EQ(first->ItemType(), 0);
    EXPECT_EQ(first->StartSD().Day, 0);
}

TEST_F(cKVTFileSourceTest, TheNextSectionsEndAtTheFirstMissingNumber) {
    WriteSource(ItemLine("One") + "\r\n" + ItemLine("Two") + "\r\n" + ItemLine("Three") + "\r\n", 0);

    WriteProfile("[KVTSourceSettings]\r\nLinePerItem=0\r\n" + ItemSection("KVTItem.Current", 1) +
                 ItemSection("KVTItem.Next01", 2));
    Source.ReadFromConfigFile(Profile());
    // Preview mode is needed from the second profile on, because the source file is written once
    // and its time no longer changes.
    Source.CheckSource(true);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"One", "Two"}));

    // Next01 is missing, so the search stops there and the existing Next02 is never used.
    WriteProfile("[KVTSourceSettings]\r\nLinePerItem=0\r\n" + ItemSection("KVTItem.Current", 1) +
                 ItemSection("KVTItem.Next02", 3));
    Source.ReadFromConfigFile(Profile());
    Source.CheckSource(true);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"One"}));

    // A profile that says nothing of the item mode cuts one item per line.
    WriteProfile(ItemSection("KVTItem.Current", 0) + ItemSection("KVTItem.Next01", 2));
    // The earlier profile had set LinePerItem=0, so this also shows that a load puts the mode back
    // to its default. In line mode Current cuts every line and Next01 adds nothing.
    Source.ReadFromConfigFile(Profile());
    Source.CheckSource(true);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"One", "Two", "Three", ""}));
}

TEST_F(cKVTFileSourceTest, ACuedFirstItemLeavesTheCurrentPlaceEmpty) {
    WriteProfile(ItemSection("KVTItem.Current", 0));
    Source.ReadFromConfigFile(Profile());
    // The status " c " counts as cued despite the blanks and the lower case. An empty item is put
    // in front, which moves "One" from place 1 to place 2.
    WriteSource(ItemLine("One", " c ") + "\r\n" + ItemLine("Two", "C"), 0);

    EXPECT_TRUE(Source.CheckSource(false));
    // Only the first item's status counts.
    EXPECT_EQ(Titles(), (std::vector<std::string>{"", "One", "Two"}));
    const LogItemPtr empty = Source.LogItems()->Item(1);
    ASSERT_NE(empty, nullptr);
    // The empty place holds a real item equal to a newly made one, not a null pointer.
    EXPECT_EQ(empty->ToText(0), LogItem().ToText(0));

    // A status field without settings never makes the current place empty.
    WriteProfile("[KVTItem.Current]\r\nTitle.Prefix=T=\r\nTitle.Suffix=;\r\n");
    Source.ReadFromConfigFile(Profile());
    EXPECT_TRUE(Source.CheckSource(true));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"One", "Two"}));
}

TEST_F(cKVTFileSourceTest, AnUnchangedFileIsNotReadAgainUnlessPreviewed) {
    WriteProfile("[KVTItem.Current]\r\nTitle.Start=1\r\n");
    Source.ReadFromConfigFile(Profile());
    WriteSource("Old", 0);
    ASSERT_TRUE(Source.CheckSource(false));
    const PlatformDate seen = Source.SourceLastModified;
    EXPECT_GT(seen, 0);
    // Kept to compare the object itself at the end: code holding this pointer sees later contents
    // without asking for the list again.
    const ItemListPtr list = Source.LogItems();

    // The same time: nothing is read, even though the contents differ.
    WriteSource("New", 0);
    EXPECT_FALSE(Source.CheckSource(false));
    EXPECT_TRUE(Traced("Exit CheckSource as file has not changed"));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Old"}));

    EXPECT_TRUE(Source.CheckSource(true));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"New"}));
    // Preview skips the comparison of times, and the recorded time still matches because the file
    // was written with the same offset.
    EXPECT_EQ(Source.SourceLastModified, seen);
    EXPECT_TRUE(Traced("Start CheckSource PreviewMode=True"));

    // The zero date makes the next check read the file again.
    WriteSource("Again", 0);
    Source.SourceLastModified = 0;
    EXPECT_TRUE(Source.CheckSource(false));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Again"}));

    WriteSource("Later", 5);
    EXPECT_TRUE(Source.CheckSource(false));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Later"}));
    EXPECT_NE(Source.SourceLastModified, seen);
    // One list object throughout, refilled in place.
    EXPECT_EQ(Source.LogItems(), list);
}

TEST_F(cKVTFileSourceTest, ALocationThatCannotBeReadLeavesTheItemsAsTheyWere) {
    WriteProfile("[KVTItem.Current]\r\nTitle.Start=1\r\n");
    Source.ReadFromConfigFile(Profile());
    WriteSource("Kept", 0);
    ASSERT_TRUE(Source.CheckSource(false));

    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "Exit CheckSource as no SourceLocation"},
        {Path("missing.txt"), "Exit CheckSource as file not found"},
        {"relative/name.txt", "Exit CheckSource as file not found"},
        {"http://example.invalid/now.html", "Exit CheckSource as file not found"},
        {"\\\\server\\share\\now.txt", "Exit CheckSource as file not found"},
        {"C:\\Playout\\now.txt", "Exit CheckSource as file not found"},
        {Path(""), "Exit CheckSource as file not found"},
    };
    for (const auto& [location, trace] : cases) {
        SCOPED_TRACE(location);
        Source.SourceLocation = location;
        // With a zero date the unchanged-file exit cannot apply, so the false result must come
        // from the location.
        Source.SourceLastModified = 0;
        EXPECT_FALSE(Source.CheckSource(false));
        EXPECT_EQ(TraceTexts().back(), trace);
        EXPECT_EQ(Titles(), (std::vector<std::string>{"Kept"}));
    }
}

TEST_F(cKVTFileSourceTest, ReadsAnAbsolutePathWrittenWithBackslashes) {
    WriteProfile("[KVTItem.Current]\r\nTitle.Start=1\r\n");
    Source.ReadFromConfigFile(Profile());
    WriteSource("Slashed", 0);
    std::string location = Path("nowplaying.txt");
    // Every slash is replaced, the leading one included, so the source has to turn the path back
    // before it can open the file.
    std::replace(location.begin(), location.end(), '/', '\\');
    Source.SourceLocation = location;
    EXPECT_TRUE(Source.CheckSource(false));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Slashed"}));
}

TEST_F(cKVTFileSourceTest, AMissingOrEmptyProfileChangesNothing) {
    WriteProfile("[KVTSourceSettings]\r\nLinePerItem=0\r\n" + ItemSection("KVTItem.Current", 1) +
                 ItemSection("KVTItem.Next01", 2));
    ASSERT_TRUE(Source.ReadFromConfigFile(Profile()));
    WriteFile("empty.sp4", "");
    EXPECT_FALSE(Source.ReadFromConfigFile(Path("empty.sp4")));
    EXPECT_FALSE(Source.ReadFromConfigFile(Path("missing.sp4")));
    EXPECT_FALSE(Source.ReadFromConfigFile(""));

    // The two titles show that the failed loads kept both the definitions and the whole-file mode;
    // line mode would have added a third, empty title.
    WriteSource(ItemLine("One") + "\r\n" + ItemLine("Two") + "\r\n", 0);
    EXPECT_TRUE(Source.CheckSource(false));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"One", "Two"}));
}

TEST_F(cKVTFileSourceTest, AnotherProfileBringsOnlyItsOwnDefinitions) {
    WriteProfile("[KVTSourceSettings]\r\nLinePerItem=0\r\n" + ItemSection("KVTItem.Current", 1) +
                 ItemSection("KVTItem.Next01", 2) + ItemSection("KVTItem.Next02", 3));
    Source.ReadFromConfigFile(Profile());
    // This profile has one definition and no line number, so it cuts from the start of the whole
    // text: "T=One;A=..." gives "T=One". A single title also shows that Next01 and Next02 are
    // gone.
    WriteProfile(
        "[KVTSourceSettings]\r\nLinePerItem=0\r\n[KVTItem.Current]\r\nTitle.Start=1\r\nTitle.Length=5\r\n");
    Source.ReadFromConfigFile(Profile());

    WriteSource(ItemLine("One") + "\r\n" + ItemLine("Two") + "\r\n" + ItemLine("Three") + "\r\n", 0);
    EXPECT_TRUE(Source.CheckSource(false));
    // No prefix of the earlier profile is left: the title is the first five characters.
    EXPECT_EQ(Titles(), (std::vector<std::string>{"T=One"}));
}

TEST_F(cKVTFileSourceTest, AListLongerThanAnItemListHoldsIsCut) {
    WriteProfile("[KVTItem.Current]\r\nTitle.Start=1\r\n");
    Source.ReadFromConfigFile(Profile());
    std::string text;
    // The text has 100 lines more than the list can take. A full list is no failure: the check
    // returns true, keeps the first MaxItems items and still traces its normal end.
    for (int32_t line = 0; line < ItemList::MaxItems + 100; ++line) {
        text += "x\n";
    }
    WriteSource(text, 0);
    EXPECT_TRUE(Source.CheckSource(false));
    EXPECT_EQ(Source.LogItems()->Count(), ItemList::MaxItems);
    EXPECT_TRUE(
        Traced("CheckSource: the item list is full at 32767 items; the rest of the file is left out"));
    EXPECT_EQ(TraceTexts().back(), "Finished CheckSource");
}
