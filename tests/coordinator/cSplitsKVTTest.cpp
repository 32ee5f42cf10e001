// The system's now-playing list: taken from the master's line, written as the list text,
// read from the source file while the master is a serial controller, and passed on to the
// split windows' content servers.
#include "CoordinatorTest.h"

#include "coordinator/cKVTFileSource.h"

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The client state in which a window controls its content server. The tests set 2, 3 or 0 for
// windows that do not.
constexpr int32_t kControlling = 4;

// The fixed length gives every item the same fields, so items in a test differ only in title and
// reference.
LogItemPtr MakeItem(const std::string& title, const std::string& reference) {
    auto item = std::make_shared<LogItem>();
    item->SetTitle(title);
    item->SetHDReference(reference);
    item->SetAudioLength(30.5f);
    return item;
}

// The fixture adds a source file to the coordinator's network settings. A test can feed the
// now-playing list through the master's line or through that file, and then read the list back and
// see which windows were told.
class cSplitsKVTTest : public CoordinatorTest {
protected:
    void SetUp() override {
        CoordinatorTest::SetUp();
        NetworkControl->FileSource = &FileSource;
    }

    // Splits 1..count with empty logs, loaded.
    void Profile(int16_t count) {
        ConfigureSplits(count);
        LoadProfile();
    }

    // Positions run from 1 to Count inclusive. An empty position shows as "<null>" instead of
    // being skipped, so a gap in the list cannot go unnoticed.
    std::vector<std::string> Titles(const ItemListPtr& items) const {
        std::vector<std::string> titles;
        for (int32_t position = 1; position <= items->Count(); ++position) {
            const LogItemPtr item = items->Item(position);
            titles.push_back(item ? item->Title() : "<null>");
        }
        return titles;
    }
    std::vector<std::string> CurrentTitles() { return Titles(Coordinator().GetCurrentKVTItems()); }

    // A source file cut one title per line, its time fixed for the test plus the seconds.
    void WriteSource(const std::string& text, int32_t seconds) {
        WriteFile("nowplaying.txt", text);
        // The time is set by hand because two writes in one test may otherwise get the same time,
        // and the change would not be noticed. Different seconds make a changed file, whatever the
        // speed of the run.
        std::filesystem::last_write_time(Path("nowplaying.txt"), m_base + std::chrono::seconds(seconds));
    }
    void UseSourceFile() {
        // This configuration makes each line of the source file the title of one item, so
        // "Now\r\nNext" gives two items.
        WriteFile("serial.sp4", "[KVTItem.Current]\r\nTitle.Start=1\r\n");
        ASSERT_TRUE(FileSource.ReadFromConfigFile(Path("serial.sp4")));
        FileSource.SourceLocation = Path("nowplaying.txt");
        NetworkControl->Mode = 3;
    }

    // Kept as a member so that tests can compare the coordinator's list with the source's own list
    // and set or read its last modified time.
    cKVTFileSource FileSource;

private:
    const std::filesystem::file_time_type m_base =
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
};

TEST_F(cSplitsKVTTest, TheMastersLineReplacesTheListAndReachesTheControllingWindows) {
    Profile(3);
    Displays[1].ClientState = kControlling;
    Displays[2].ClientState = 2;
    Displays[3].ClientState = kControlling;
    // Any value other than 0 will do, so that the reset expected at the end can be seen.
    FileSource.SourceLastModified = 46000.5;
    Coordinator().GetCurrentKVTItems()->Add(MakeItem("Old", "1"));

    const std::string a = MakeItem("Song A", "100")->ToText(0);
    const std::string b = MakeItem("Song B", "200")->ToText(0);
    EXPECT_TRUE(Coordinator().SetCurrentKVTItems("CURRENTITEMS," + a + ",not an item," + b));

    // The command word and the text no item reads are dropped; the order is kept.
    EXPECT_THAT(CurrentTitles(), ElementsAre("Song A", "Song B"));
    // Comparing the full texts shows that reference and length came through as well as the title.
    EXPECT_EQ(Coordinator().GetCurrentKVTItems()->Item(1)->ToText(0), a);
    EXPECT_EQ(Coordinator().GetCurrentKVTItems()->Item(2)->ToText(0), b);
    EXPECT_THAT(Displays[1].Calls, ElementsAre("SendCurrentInfoToKVT"));
    EXPECT_THAT(Displays[2].Calls, IsEmpty());
    EXPECT_THAT(Displays[3].Calls, ElementsAre("SendCurrentInfoToKVT"));
    // The next check of the source file reads it whatever its time.
    EXPECT_EQ(FileSource.SourceLastModified, 0);
}

// An empty list is news too: the content servers must drop what they show. The command word with
// nothing after it and a wholly empty line both clear the list and are passed on.
TEST_F(cSplitsKVTTest, AnEmptyListIsStillPassedOn) {
    Profile(2);
    Displays[2].ClientState = kControlling;
    Coordinator().GetCurrentKVTItems()->Add(MakeItem("Old", "1"));

    EXPECT_TRUE(Coordinator().SetCurrentKVTItems("CURRENTITEMS,"));
    EXPECT_EQ(Coordinator().GetCurrentKVTItems()->Count(), 0);
    EXPECT_THAT(Displays[1].Calls, IsEmpty());
    EXPECT_THAT(Displays[2].Calls, ElementsAre("SendCurrentInfoToKVT"));

    Coordinator().GetCurrentKVTItems()->Add(MakeItem("Old", "1"));
    EXPECT_TRUE(Coordinator().SetCurrentKVTItems(""));
    EXPECT_EQ(Coordinator().GetCurrentKVTItems()->Count(), 0);
    // The records are not cleared in between, so the two entries are one for each update.
    EXPECT_THAT(Displays[2].Calls, ElementsAre("SendCurrentInfoToKVT", "SendCurrentInfoToKVT"));
}

// The line carries 50 items more than a list can hold. The surplus is dropped, the call still
// succeeds, and the trace notes the cut.
TEST_F(cSplitsKVTTest, APeersListIsCutAtTheLargestListSize) {
    Profile(1);
    std::string line = "CURRENTITEMS";
    for (int32_t n = 0; n < ItemList::MaxItems + 50; ++n) {
        line += ",Title=x";
    }
    EXPECT_TRUE(Coordinator().SetCurrentKVTItems(line));
    EXPECT_EQ(Coordinator().GetCurrentKVTItems()->Count(), ItemList::MaxItems);
    EXPECT_TRUE(Traced("SetCurrentKVTItems: the list was cut at 32767 items"));
}

TEST_F(cSplitsKVTTest, TheListTextJoinsItemTextsAndAddsTheMediaPairs) {
    const ItemListPtr& list = Coordinator().GetCurrentKVTItems();
    EXPECT_EQ(Coordinator().GetCurrentKVTItemsSerialisation(), "");

    const LogItemPtr plain = MakeItem("Plain", "100");
    list->Add(plain);
    // One item: its text alone.
    EXPECT_EQ(Coordinator().GetCurrentKVTItemsSerialisation(), plain->ToText(0));

    const LogItemPtr withMedia = MakeItem("Media", "200");
    auto media = std::make_shared<HDItem>();
    media->SetFileLength(60);
    media->SetIntroEnd(12.5f);
    media->SetEndType(2);
    withMedia->SetHDItem(media);
    list->Add(withMedia);
    EXPECT_EQ(Coordinator().GetCurrentKVTItemsSerialisation(),
              plain->ToText(0) + "," + withMedia->ToText(0) + " HDInEn=12.5 HDEnType=2");

    // An empty position contributes nothing.
    list->Clear();
    list->Add(plain);
    list->Add(nullptr);
    list->Add(plain);
    // The null between the two items must not leave a doubled comma.
    EXPECT_EQ(Coordinator().GetCurrentKVTItemsSerialisation(), plain->ToText(0) + "," + plain->ToText(0));

    // A media item without an intro writes 0.
    media->SetIntroEnd(0);
    media->SetEndType(0);
    list->Clear();
    list->Add(withMedia);
    EXPECT_EQ(Coordinator().GetCurrentKVTItemsSerialisation(), withMedia->ToText(0) + " HDInEn=0 HDEnType=0");
}

TEST_F(cSplitsKVTTest, TheListTextReadsBackIntoTheSameItems) {
    Profile(1);
    const ItemListPtr& list = Coordinator().GetCurrentKVTItems();
    auto media = std::make_shared<HDItem>();
    media->SetIntroEnd(3.25f);
    // The comma in the title is the hard part, since commas also separate the items. The item text
    // has to encode it, or the title would be cut in two on the way back.
    const LogItemPtr first = MakeItem("Title, with comma & blanks", "100");
    first->SetHDItem(media);
    list->Add(first);
    list->Add(MakeItem("Second", "200"));
    const std::string text = Coordinator().GetCurrentKVTItemsSerialisation();

    // Taken before the update, because the update empties and refills the list.
    const std::string second = list->Item(2)->ToText(0);

    EXPECT_TRUE(Coordinator().SetCurrentKVTItems("CURRENTITEMS," + text));
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->Item(1)->Title(), "Title, with comma & blanks");
    // The media item is looked up afresh by its reference, never taken from the pairs.
    EXPECT_EQ(list->Item(1)->HDItem(), nullptr);
    EXPECT_EQ(list->Item(2)->ToText(0), second);
}

TEST_F(cSplitsKVTTest, CommandsGoOnlyToTheContentServersThisSystemControls) {
    Profile(3);
    // At this point no window has the controlling state, so the command goes nowhere and is not
    // even traced.
    Coordinator().SendToKVT("SET TITLE,x");
    for (int16_t n = 1; n <= 3; ++n) {
        EXPECT_THAT(Displays[n].Calls, IsEmpty());
    }
    EXPECT_THAT(NewTraceTexts(), IsEmpty());

    Displays[1].ClientState = kControlling;
    Displays[2].ClientState = 3;
    Displays[3].ClientState = kControlling;
    Coordinator().SendToKVT("SET TITLE,x");
    EXPECT_THAT(Displays[1].Calls, ElementsAre("KVTSend SET TITLE,x"));
    EXPECT_THAT(Displays[2].Calls, IsEmpty());
    EXPECT_THAT(Displays[3].Calls, ElementsAre("KVTSend SET TITLE,x"));
    EXPECT_THAT(NewTraceTexts(), ElementsAre("Split 1-KVTSEND:SET TITLE,x", "Split 3-KVTSEND:SET TITLE,x"));
}

// Unlike a command sent with SendToKVT, this request does not look at the client state: window 3
// is asked with state 0. A split without a window is passed over, and the splits after it still
// get their turn.
TEST_F(cSplitsKVTTest, EveryWindowIsAskedToSendItsSplitsList) {
    Profile(3);
    SplitDisplays[2] = nullptr;
    Displays[3].ClientState = 0;
    Coordinator().SendCurrentInfoToKVT();
    EXPECT_THAT(Displays[1].Calls, ElementsAre("SendCurrentInfoToKVT"));
    EXPECT_THAT(Displays[2].Calls, IsEmpty());
    EXPECT_THAT(Displays[3].Calls, ElementsAre("SendCurrentInfoToKVT"));
    EXPECT_THAT(NewTraceTexts(), ElementsAre("Splits.SendCurrentInfoToKVT"));
}

TEST_F(cSplitsKVTTest, AChangedSourceFileBecomesTheListWhileTheMasterIsASerialController) {
    Profile(2);
    UseSourceFile();
    WriteSource("Now\r\nNext", 0);

    Coordinator().CheckKVTSource();
    // The coordinator holds the source's own list.
    EXPECT_EQ(Coordinator().GetCurrentKVTItems(), FileSource.LogItems());
    EXPECT_THAT(CurrentTitles(), ElementsAre("Now", "Next"));
    EXPECT_THAT(Displays[1].Calls, ElementsAre("SendCurrentInfoToKVT"));
    EXPECT_THAT(Displays[2].Calls, ElementsAre("SendCurrentInfoToKVT"));

    // Unchanged: nothing is sent.
    ClearRecords();
    Coordinator().CheckKVTSource();
    EXPECT_THAT(Displays[1].Calls, IsEmpty());

    // A missing file leaves the list and the content servers alone.
    FileSource.SourceLocation = Path("gone.txt");
    Coordinator().CheckKVTSource();
    EXPECT_THAT(CurrentTitles(), ElementsAre("Now", "Next"));
    EXPECT_THAT(Displays[1].Calls, IsEmpty());

    // A master update refills the shared list in place.
    Coordinator().SetCurrentKVTItems("CURRENTITEMS," + MakeItem("From master", "1")->ToText(0));
    EXPECT_THAT(Titles(FileSource.LogItems()), ElementsAre("From master"));
}

// The check needs a serial master, a location and a source. Each is taken away in turn while the
// others are in place, so every condition is shown to stop the read by itself, without a trace.
TEST_F(cSplitsKVTTest, TheSourceFileIsReadOnlyWithASerialMasterAndALocation) {
    Profile(1);
    UseSourceFile();
    WriteSource("Now", 0);

    NetworkControl->Mode = 2;
    Coordinator().CheckKVTSource();
    EXPECT_EQ(Coordinator().GetCurrentKVTItems()->Count(), 0);
    EXPECT_THAT(Displays[1].Calls, IsEmpty());

    NetworkControl->Mode = 3;
    FileSource.SourceLocation.clear();
    Coordinator().CheckKVTSource();
    EXPECT_EQ(Coordinator().GetCurrentKVTItems()->Count(), 0);

    FileSource.SourceLocation = Path("nowplaying.txt");
    NetworkControl->FileSource = nullptr;
    Coordinator().CheckKVTSource();
    EXPECT_EQ(Coordinator().GetCurrentKVTItems()->Count(), 0);
    EXPECT_THAT(NewTraceTexts(), IsEmpty());
}

// The file has not changed since it was read, so by its time alone it would be skipped and the
// master's list would stay. The update sets the remembered time to 0, and the next check reads the
// file again.
TEST_F(cSplitsKVTTest, AMasterUpdateMakesTheNextCheckReadTheUnchangedFile) {
    Profile(1);
    UseSourceFile();
    WriteSource("From file", 0);
    Coordinator().CheckKVTSource();
    ASSERT_THAT(CurrentTitles(), ElementsAre("From file"));

    NetworkControl->Mode = 2;
    // Kept to show below that the second read fills the same list object.
    const ItemListPtr list = Coordinator().GetCurrentKVTItems();
    Coordinator().SetCurrentKVTItems("CURRENTITEMS," + MakeItem("From master", "1")->ToText(0));
    EXPECT_EQ(FileSource.SourceLastModified, 0);

    NetworkControl->Mode = 3;
    ClearRecords();
    Coordinator().CheckKVTSource();
    EXPECT_THAT(CurrentTitles(), ElementsAre("From file"));
    EXPECT_EQ(Coordinator().GetCurrentKVTItems(), list);
    EXPECT_THAT(Displays[1].Calls, ElementsAre("SendCurrentInfoToKVT"));
}

TEST_F(cSplitsKVTTest, TheFileIsLeftAloneWhileAnySplitPlays) {
    ConfigureSplits(2);
    AddCart("100", "Advert", 2.0);
    // Only split 2 has a break, at 10:00 with a 2 second advert. Split 1 stays silent throughout,
    // so one playing split is enough to hold the file back.
    WriteLog(2, kDay, Line(10 * 3600, "100"), 100);
    LoadProfile();
    UseSourceFile();
    WriteSource("Before", 0);
    Coordinator().CheckKVTSource();
    ASSERT_THAT(CurrentTitles(), ElementsAre("Before"));

    ASSERT_TRUE(Coordinator().BreakPlay(SDate{kDay, 10 * 3600}, 0));
    ASSERT_TRUE(SplitAt(2).IsAudioRunning());
    // Ten seconds later than the first version, so the file counts as changed and only the running
    // audio can keep it from being read.
    WriteSource("Changed", 10);
    ClearRecords();
    Coordinator().CheckKVTSource();
    EXPECT_THAT(CurrentTitles(), ElementsAre("Before"));
    EXPECT_FALSE(Traced("Start CheckSource PreviewMode=False"));

    // Three seconds outlast the advert. The change was only put off, and the next check picks it
    // up.
    Play(3);
    ASSERT_FALSE(SplitAt(2).IsAudioRunning());
    ClearRecords();
    Coordinator().CheckKVTSource();
    EXPECT_THAT(CurrentTitles(), ElementsAre("Changed"));
    EXPECT_THAT(Displays[1].Calls, ElementsAre("SendCurrentInfoToKVT"));
}

TEST_F(cSplitsKVTTest, TheSourceIsTheOneOfTheSettingsTheCoordinatorWasLoadedWith) {
    ConfigureSplits(1);
    UseSourceFile();
    WriteSource("Now", 0);

    // Not loaded yet: the coordinator holds its own placeholder store, which has no network
    // settings, so the program-wide store's source is neither read nor reset.
    Coordinator().CheckKVTSource();
    EXPECT_EQ(Coordinator().GetCurrentKVTItems()->Count(), 0);
    EXPECT_FALSE(Traced("Start CheckSource PreviewMode=False"));
    // A marker value: if the update below reached this source, it would be set to 0.
    FileSource.SourceLastModified = 5;
    Coordinator().SetCurrentKVTItems("CURRENTITEMS,");
    EXPECT_EQ(FileSource.SourceLastModified, 5);

    // From here on the coordinator uses the settings it was loaded with, so the same two calls now
    // read the source and reset its time.
    LoadProfile();
    Coordinator().CheckKVTSource();
    EXPECT_THAT(CurrentTitles(), ElementsAre("Now"));
    Coordinator().SetCurrentKVTItems("CURRENTITEMS,");
    EXPECT_EQ(FileSource.SourceLastModified, 0);
}

} // namespace
