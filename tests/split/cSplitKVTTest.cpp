// A split's own now-playing list: its advert, break placeholder or split group in the current
// place, by the four now-playing settings, followed by the network's next items.
#include "SplitTest.h"

#include "foundation/cCartGroup.h"
#include "foundation/cCartGroups.h"
#include "platform/Clock.h"

#include "support/fakes/FakeSplitsServices.h"

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

constexpr float kBreakTime = 36000;

LogItemPtr NetworkItem(const std::string& title) {
    auto item = std::make_shared<LogItem>();
    item->SetTitle(title);
    return item;
}

class cSplitKVTTest : public SplitTest {
protected:
    void SetUp() override {
        SplitTest::SetUp();
        m_groups.ReadCartGroupInfo();
        m_groups.CartGroup(7)->GroupName = "Jingles";
        m_services.Groups = &m_groups;
        m_services.KVTItems = std::make_shared<ItemList>();
        for (const char* title : {"Net now", "Net next 1", "Net next 2"}) {
            m_services.KVTItems->Add(NetworkItem(title));
        }
        Options = static_cast<FakeNetworkControl*>(Settings->NetworkControl.get());
        SetOptions(false, false, false, false);

        m_split = std::make_unique<cSplit>();
        Configure(*m_split);
        AddCart("6", "Advert Six", 8000 * 20);
        AddCart("7", "Advert Seven", 8000 * 10);
        AddCart("701", "Jingle One", 8000 * 5, "Artist1=Band\r\nArtist2=Guest\r\nArtist3=Choir\r\n");
        m_split->CartGroupSplit(7)->HDReferences = {"701"};
    }

    void TearDown() override {
        m_split.reset();
        SplitTest::TearDown();
    }

    void SetOptions(bool adverts, bool breaks, bool selected, bool groups) {
        Options->ShowAdvertsNow = adverts;
        Options->ShowSplitBreaksNow = breaks;
        Options->ShowSelectedSplitBreaksNow = selected;
        Options->ShowGroupsNow = groups;
    }

    // The day's break at 10:00 of the lines given, made current.
    void CueLines(const std::string& lines) {
        WriteFile("work/AD250314.log", lines);
        ASSERT_TRUE(m_split->OpenLogFileByDate(kDay));
        ASSERT_TRUE(m_split->BreakCueSD(SDate{kDay, kBreakTime}, true, false));
    }
    // The day's break at 10:00 of carts 6 and 7, the first titled as given, made current.
    void CueBreak(const std::string& firstTitle = "First") {
        CueLines(Line(kBreakTime, "6", firstTitle) + Line(kBreakTime, "7", "Second"));
    }
    void PlayLines(const std::string& lines) {
        CueLines(lines);
        ASSERT_TRUE(m_split->BreakPlay(false));
        ASSERT_EQ(m_split->LogStatus(), 5);
        ASSERT_EQ(m_split->CurrentAdvert, 1);
    }
    void PlayBreak(const std::string& firstTitle = "First") {
        CueBreak(firstTitle);
        ASSERT_TRUE(m_split->BreakPlay(false));
        ASSERT_EQ(m_split->LogStatus(), 5);
        ASSERT_EQ(m_split->CurrentAdvert, 1);
    }
    // Group 7 playing in split-group player 1 (engine player 2).
    PlayerPtr PlayGroup() {
        EXPECT_EQ(m_split->CartGroupPlay(7, 0), 1);
        const PlayerPtr player = PlayerOf(*m_split, 2);
        EXPECT_EQ(player->Status(), PlayerStatus::Playing);
        EXPECT_EQ(player->Tag(), "GRP:7");
        return player;
    }
    void Advance(double seconds) {
        Clock::Advance(seconds);
        m_split->Players()->Tick();
    }

    static std::vector<std::string> Titles(const ItemListPtr& items) {
        std::vector<std::string> titles;
        for (int32_t position = 1; position <= items->Count(); ++position) {
            const LogItemPtr item = items->Item(position);
            titles.push_back(item ? item->Title() : "<null>");
        }
        return titles;
    }
    std::vector<std::string> Merged() { return Titles(m_split->GetCurrentKVTItems()); }

    FakeNetworkControl* Options = nullptr;
    cCartGroups m_groups;
    FakeSplitsServices m_services;
    std::unique_ptr<cSplit> m_split;
};

// What the current place shows for each combination of the settings, while the split plays a
// break and a split group at once.
TEST_F(cSplitKVTTest, ThePlayingBreakTakesTheCurrentPlaceAsTheSettingsSay) {
    struct Case {
        bool Adverts, Breaks, Selected, Groups;
        const char* FirstTitle;
        std::vector<std::string> Expected;
    };
    const std::vector<Case> cases = {
        {false, false, false, false, "First", {"Net now", "Net next 1", "Net next 2"}},
        {true, false, false, false, "First", {"First", "Net next 1", "Net next 2"}},
        {true, true, false, false, "First", {"First", "Advert Break", "Net next 1", "Net next 2"}},
        {false, true, false, false, "First", {"Advert Break", "Net next 1", "Net next 2"}},
        // Selected mode: a break that does not allow the opt-out shows nothing of its own,
        // nor the network's current item, nor the group.
        {false, true, true, true, "First", {"Net next 1", "Net next 2"}},
        {false, true, true, false, "**ALLOWOPTOUT**", {"Advert Break", "Net next 1", "Net next 2"}},
        {true, true, true, false, "First", {"First", "Net next 1", "Net next 2"}},
        // The title makes cart 6 the opt-out placeholder, which does not play: cart 7 is on air.
        {true, true, true, true, "**ALLOWOPTOUT**", {"Second", "Advert Break", "Net next 1", "Net next 2"}},
        // Selected mode means nothing without the break setting.
        {false, false, true, false, "First", {"Net now", "Net next 1", "Net next 2"}},
        // The advert comes before the group.
        {true, false, false, true, "First", {"First", "Net next 1", "Net next 2"}},
        {false, false, false, true, "First", {"Jingles", "Net next 1", "Net next 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.FirstTitle) + " adverts " + std::to_string(c.Adverts) + " breaks " +
                     std::to_string(c.Breaks) + " selected " + std::to_string(c.Selected) + " groups " +
                     std::to_string(c.Groups));
        m_split = std::make_unique<cSplit>();
        Configure(*m_split);
        m_split->CartGroupSplit(7)->HDReferences = {"701"};
        PlayBreak(c.FirstTitle);
        PlayGroup();
        SetOptions(c.Adverts, c.Breaks, c.Selected, c.Groups);
        EXPECT_THAT(Merged(), ElementsAreArray(c.Expected));
    }
}

TEST_F(cSplitKVTTest, TheAdvertIsTheBreaksOwnItemAndFollowsThePlay) {
    SetOptions(true, false, false, false);
    PlayBreak();
    ItemListPtr merged = m_split->GetCurrentKVTItems();
    EXPECT_EQ(merged->Item(1), m_split->CurrentBreak()->Item(1));
    // The network's items are the coordinator's objects, not copies.
    EXPECT_EQ(merged->Item(2), m_services.KVTItems->Item(2));
    EXPECT_EQ(merged->Item(3), m_services.KVTItems->Item(3));

    Advance(21);
    ASSERT_EQ(m_split->CurrentAdvert, 2);
    EXPECT_THAT(Merged(), ElementsAre("Second", "Net next 1", "Net next 2"));

    // Asking changes nothing: not the coordinator's list, not the split.
    EXPECT_EQ(m_services.KVTItems->Count(), 3);
    EXPECT_EQ(m_split->CurrentAdvert, 2);
    EXPECT_NE(m_split->GetCurrentKVTItems(), m_split->GetCurrentKVTItems());
}

// The player's list leaves the break's markers out: the advert is the one on air, wherever
// the opt-out placeholder and the stretch item stand.
TEST_F(cSplitKVTTest, TheAdvertIsTheOneOnAirPastTheBreaksMarkers) {
    SetOptions(true, false, false, false);
    PlayLines(Line(kBreakTime, "77", "**ALLOWOPTOUT**") + Line(kBreakTime, "6", "First") +
              Line(kBreakTime, "TSTRETCH", "Stretch", "", 30) + Line(kBreakTime, "7", "Second"));
    ASSERT_EQ(m_split->CurrentBreak()->Count(), 4);
    EXPECT_THAT(Merged(), ElementsAre("First", "Net next 1", "Net next 2"));
    Advance(21);
    ASSERT_EQ(m_split->CurrentAdvert, 2);
    EXPECT_THAT(Merged(), ElementsAre("Second", "Net next 1", "Net next 2"));
    // Past the list's end nothing of the break's is the advert.
    m_split->CurrentAdvert = 3;
    EXPECT_THAT(Merged(), ElementsAre("Net now", "Net next 1", "Net next 2"));
}

TEST_F(cSplitKVTTest, ThePlaceholderCoversTheWholeBreak) {
    SetOptions(false, true, false, false);
    // The break is stretched, so that its played length differs from its recorded one: the
    // log asks for 60 s of the 30 s recorded, held to 10 % longer.
    m_settings->TimeStretchLogItems = true;
    m_settings->TimeStretchAdjustMS = 0;
    m_settings->TimeStretchMaxPercentage = 10;
    PlayBreak();
    ASSERT_NEAR(m_split->CurrentBreak()->TotalLength(false), 30.0f, 0.01f);
    const LogItemPtr placeholder = m_split->GetCurrentKVTItems()->Item(1);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->Title(), "Advert Break");
    EXPECT_EQ(placeholder->ItemType(), 4);
    EXPECT_EQ(placeholder->ItemSubType(), 2);
    EXPECT_EQ(placeholder->PresetA(), 50);
    EXPECT_EQ(placeholder->LogDate(), kDay);
    EXPECT_EQ(placeholder->BreakTime(), kBreakTime);
    const SDate start = m_split->CurrentBreak()->Item(1)->StartSD();
    EXPECT_EQ(placeholder->StartSD().Day, start.Day);
    EXPECT_EQ(placeholder->StartSD().Seconds, start.Seconds);
    EXPECT_FLOAT_EQ(placeholder->AudioLength(), m_split->CurrentBreak()->TotalLength(true));
    EXPECT_NEAR(placeholder->AudioLength(), 33.0f, 0.01f);
    EXPECT_EQ(placeholder->HDItem(), nullptr);
}

TEST_F(cSplitKVTTest, ACuedBreakLeavesThePlaceToTheGroupOrTheNetwork) {
    SetOptions(true, true, false, false);
    CueBreak();
    ASSERT_TRUE(m_split->BreakCueCurrentIntoPlayer());
    ASSERT_EQ(m_split->LogStatus(), 11);
    EXPECT_THAT(Merged(), ElementsAre("Net now", "Net next 1", "Net next 2"));

    SetOptions(true, true, false, true);
    PlayGroup();
    EXPECT_THAT(Merged(), ElementsAre("Jingles", "Net next 1", "Net next 2"));
}

TEST_F(cSplitKVTTest, TheGroupItemDescribesWhatTheGroupPlayerPlays) {
    SetOptions(false, false, false, true);
    const PlayerPtr player = PlayGroup();
    const LogItemPtr item = m_split->GetCurrentKVTItems()->Item(1);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Title(), "Jingles");
    EXPECT_EQ(item->ItemType(), 3);
    EXPECT_EQ(item->ItemSubType(), 2);
    EXPECT_EQ(item->HDItem(), player->CurrentHDItem());
    EXPECT_EQ(item->HDReference(), "701");
    EXPECT_EQ(item->Artist(1), "");
    EXPECT_EQ(item->StartSD().Day, player->ItemStartSD().Day);
    EXPECT_EQ(item->StartSD().Seconds, player->ItemStartSD().Seconds);
    EXPECT_NEAR(item->AudioLength(), 5.0f, 0.01f);
    EXPECT_EQ(item->LogLength(), item->AudioLength());

    // A group without a name of its own gives the name it has: empty.
    m_groups.CartGroup(7)->GroupName.clear();
    EXPECT_EQ(m_split->GetCurrentKVTItems()->Item(1)->Title(), "");

    // A tag carrying group 0: the media item's own title and artists.
    player->SetTag("GRP:0");
    const LogItemPtr own = m_split->GetCurrentKVTItems()->Item(1);
    EXPECT_EQ(own->Title(), "Jingle One");
    EXPECT_EQ(own->Artist(1), "Band");
    EXPECT_EQ(own->Artist(2), "Guest");
    EXPECT_EQ(own->Artist(3), "Choir");

    // Once the group has ended, the network's current item is back.
    Advance(6);
    EXPECT_THAT(Merged(), ElementsAre("Net now", "Net next 1", "Net next 2"));
}

TEST_F(cSplitKVTTest, WithoutTheCoordinatorsItemsOnlyTheSplitsOwnRemain) {
    SetOptions(true, false, false, false);
    m_services.KVTItems->Clear();
    EXPECT_THAT(Merged(), IsEmpty());
    PlayBreak();
    EXPECT_THAT(Merged(), ElementsAre("First"));

    m_services.KVTItems = nullptr;
    EXPECT_THAT(Merged(), ElementsAre("First"));
}

TEST_F(cSplitKVTTest, WithoutTheSettingsStoreOnlyTheNetworkIsShown) {
    PlayBreak();
    PlayGroup();
    SetOptions(true, true, false, true);
    Settings = nullptr;
    EXPECT_THAT(Merged(), ElementsAre("Net now", "Net next 1", "Net next 2"));
    Settings = m_settings.get();
}

} // namespace
