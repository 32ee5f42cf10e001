// The split-group panel: which page a request shows and how the tabs read, that a page goes
// to the network once and after the buttons are redrawn, the tab strip's own clicks under the
// page guard, the range picture, the button and range-panel captions, and the group buttons.
#include "MainWindowTest.h"

#include "foundation/cCartGroups.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class cCartGroupPagesTest : public MainWindowTest {
protected:
    // Range n is named "Range n" unless the test names it.
    void NameRange(int16_t range, const std::string& name) { m_rangeOverrides[range] = name; }
    void DefineGroup(int16_t group, const std::string& name) {
        m_definitions += "[CartGroup" + std::to_string(group) + "]\r\nName=" + name + "\r\n";
    }
    void GiveCarts(int16_t split, int16_t group, const std::vector<std::string>& carts) {
        std::string& text = m_splitGroups[split];
        text += "[CartGroup" + std::to_string(group) + "]\r\n";
        for (std::size_t k = 0; k < carts.size(); ++k) {
            text += "HDReference" + std::to_string(k + 1) + "=" + carts[k] + "\r\n";
        }
    }
    // Writes the group files, loads a profile of that many splits with their windows open,
    // and builds the panel as the settings application does.
    void Load(int16_t splits) {
        ConfigureSplits(splits);
        std::string ranges = "[CartGroupRanges]\r\n";
        for (int16_t range = 1; range <= 20; ++range) {
            const auto named = m_rangeOverrides.find(range);
            ranges += "Name" + std::to_string(range) + "=" +
                      (named != m_rangeOverrides.end() ? named->second : "Range " + std::to_string(range)) +
                      "\r\n";
        }
        WriteFile("Profiles/Studio/Lumora Network v4.5/CartGroups.ini",
                  "[General]\r\n" + ranges + m_definitions);
        for (const auto& [split, text] : m_splitGroups) {
            WriteFile("Profiles/Studio/Lumora Network v4.5/SplitCartGroups" + std::to_string(split) + ".ini",
                      "[General]\r\nReloadNeeded=0\r\n" + text);
        }
        LoadProfile(0);
        OpenWindows(splits);
        Main.Pages.UpdateCartGroupTabs();
        Journal.clear();
    }

    // Clears a group's name, as the split-group editor may, and redraws the buttons.
    void ForgetName(int16_t group) {
        Coordinator().CartGroups()->CartGroup(group)->GroupName.clear();
        Main.Pages.UpdateCartGroupDisplay();
    }

    std::map<int16_t, std::string> m_rangeOverrides;
    std::string m_definitions;
    std::map<int16_t, std::string> m_splitGroups;
};

TEST_F(cCartGroupPagesTest, PageRequestsShowTheirPageTabAndButtonsOrChangeNothing) {
    // Carts without a title: the loaded groups are named by their numbers.
    AddCart("900", "", 0);
    for (int16_t group : {41, 81, 101, 361, 380, 381, 400}) {
        GiveCarts(1, group, {"900"});
    }
    Load(2);

    struct Case {
        int16_t request;
        bool accepted;
        int16_t base;
        int16_t tab;
        std::string lastTab;
        std::string firstButton; // the caption of button 1 (group base + 1)
    };
    const std::vector<Case> cases = {
        {379, true, 360, 5, "Range 19 (More)", "Group 361"},
        {380, true, 380, 5, "Range 20 (More)", "Group 381"},
        {381, false, 40, 2, "More", "Group 41"},
        {-1, false, 40, 2, "More", "Group 41"},
        {80, true, 80, 4, "More", "Group 81"},
        {100, true, 100, 5, "Range 6 (More)", "Group 101"},
        {45, true, 40, 2, "More", "Group 41"},
        {0, true, 0, 0, "More", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("request " + std::to_string(c.request));
        ASSERT_TRUE(Main.SetDisplayCartGroupRangeBase(40, false));
        Journal.clear();

        EXPECT_EQ(Main.SetDisplayCartGroupRangeBase(c.request, true), c.accepted);

        EXPECT_EQ(Main.DisplayCartGroupRangeBase(), c.base);
        EXPECT_EQ(Main.Pages.SelectedTab(), c.tab);
        EXPECT_EQ(Panel.Selected, c.tab);
        EXPECT_EQ(Main.Pages.TabCaption(5), c.lastTab);
        EXPECT_EQ(Main.Pages.ButtonCaption(1), c.firstButton);
        if (!c.accepted) {
            EXPECT_THAT(Journal, IsEmpty());
            continue;
        }
        // Announced once, after the last button was redrawn; each window resends its page.
        const std::string announce = "Net DIS CG RG," + std::to_string(c.base) + " to 0 logged";
        EXPECT_THAT(Journaled("Net "), ElementsAre(announce));
        const std::vector<std::string> buttons = Journaled("Button ");
        ASSERT_EQ(buttons.size(), 20u);
        EXPECT_GT(IndexOf(announce), IndexOf(buttons.back()));
        EXPECT_THAT(Journaled("Window"), ElementsAre("Window1 SendCurrentDisplayInformation 0",
                                                     "Window2 SendCurrentDisplayInformation 0"));
    }
    EXPECT_EQ(Main.Pages.ButtonCaption(20), "");
    ASSERT_TRUE(Main.SetDisplayCartGroupRangeBase(380, false));
    EXPECT_EQ(Main.Pages.ButtonCaption(20), "Group 400");
    EXPECT_TRUE(Main.Pages.ButtonEnabled(20));
}

TEST_F(cCartGroupPagesTest, APageFromTheNetworkIsNotSentBackButTheWindowsStillResendIt) {
    Load(2);

    ASSERT_TRUE(Main.SetDisplayCartGroupRangeBase(60, false));

    EXPECT_THAT(Journaled("Net "), IsEmpty());
    EXPECT_THAT(Journaled("Window"), ElementsAre("Window1 SendCurrentDisplayInformation 0",
                                                 "Window2 SendCurrentDisplayInformation 0"));
}

TEST_F(cCartGroupPagesTest, APageFromTheNetworkWhileTheRangesAreShownClosesThemWithoutAnsweringBack) {
    Load(1);
    ASSERT_TRUE(Main.SetDisplayCartGroupRangeBase(60, false));
    Main.Pages.ShowCartGroupRangeDisplay();
    Journal.clear();

    ASSERT_TRUE(Main.SetDisplayCartGroupRangeBase(20, false));

    EXPECT_FALSE(Main.CartGroupRangesVisible());
    EXPECT_EQ(Main.DisplayCartGroupRangeBase(), 20);
    EXPECT_EQ(Panel.Selected, 1);
    EXPECT_THAT(Journaled("Net "), IsEmpty());
}

TEST_F(cCartGroupPagesTest, TabClicksChoosePagesButTheMoreTabOnlyOpensTheRangesOnItsMouseUp) {
    Load(1);

    // The user picks tab 3: page 60, announced once, the focus back on split window 1.
    Panel.SelectTab(3);
    EXPECT_EQ(Main.DisplayCartGroupRangeBase(), 60);
    EXPECT_THAT(Journaled("Net "), ElementsAre("Net DIS CG RG,60 to 0 logged"));
    EXPECT_EQ(Journal.back(), "Window1 SetFocus");

    // The "More" tab: no page, nothing sent.
    Journal.clear();
    Panel.SelectTab(5);
    EXPECT_EQ(Main.DisplayCartGroupRangeBase(), 60);
    EXPECT_THAT(Journaled("Net "), IsEmpty());
    EXPECT_FALSE(Main.CartGroupRangesVisible());

    // A mouse-up above the "More" tab does nothing; on it, it opens and then closes the ranges.
    Main.Pages.tbsCartGroups_MouseUp(4999, 5000, 6000);
    EXPECT_FALSE(Main.CartGroupRangesVisible());
    Main.Pages.tbsCartGroups_MouseUp(5000, 5000, 6000);
    EXPECT_TRUE(Main.CartGroupRangesVisible());
    Journal.clear();
    Main.Pages.tbsCartGroups_MouseUp(5999, 5000, 6000);
    EXPECT_FALSE(Main.CartGroupRangesVisible());
    // Closing reselects the page's own tab, which the strip's click must not announce.
    EXPECT_EQ(Panel.Selected, 3);
    EXPECT_THAT(Journaled("Net "), IsEmpty());
    EXPECT_EQ(Main.DisplayCartGroupRangeBase(), 60);
}

TEST_F(cCartGroupPagesTest, ARangePanelClickShowsItsPageOnceAndClosesTheRanges) {
    Load(1);
    Main.Pages.ShowCartGroupRangeDisplay();
    ASSERT_TRUE(Main.CartGroupRangesVisible());
    EXPECT_EQ(Panel.Selected, 5);
    Journal.clear();

    Main.Pages.pnlCartGroupRange_Click(8);

    EXPECT_EQ(Main.DisplayCartGroupRangeBase(), 140);
    EXPECT_FALSE(Main.CartGroupRangesVisible());
    EXPECT_EQ(Main.Pages.TabCaption(5), "Range 8 (More)");
    EXPECT_EQ(Panel.Selected, 5);
    EXPECT_THAT(Journaled("Net "), ElementsAre("Net DIS CG RG,140 to 0 logged"));
    EXPECT_THAT(Journaled("ShowRanges"), IsEmpty());
}

TEST_F(cCartGroupPagesTest, ButtonCaptionsNameTheGroupOrItsNumberAndAddTheLongestLength) {
    AddCart("1001", "Jingle", 20);
    AddCart("1002", "Bed", 75);
    DefineGroup(2, "Named Without Items");
    DefineGroup(3, "Weather");
    DefineGroup(5, "Morning Show Jingles");
    GiveCarts(1, 1, {"1001"});
    GiveCarts(2, 3, {"1002"});
    GiveCarts(2, 5, {"1001"});
    NameRange(1, "News & Sport");
    Load(2);
    // 100 twips a character on 1560-twip buttons: 12 characters fit.
    Main.Pages.SetButtonTextMeasure(
        [](const std::string& text) { return static_cast<int32_t>(text.size()) * 100; }, 1560);
    Journal.clear();
    // Loading named group 1 after its cart; an unnamed group in use shows its number.
    ASSERT_EQ(Main.Pages.ButtonCaption(1), "Jingle \r\n0:20");
    ForgetName(1);

    struct Case {
        int16_t button;
        std::string caption;
        bool enabled;
    };
    for (const Case& c : std::vector<Case>{
             {1, "Group 1 \r\n0:20", true},
             {2, "Named", false},
             {3, "Weather \r\n1:15", true},
             {4, "", false},
             {5, "Morning Show \r\n0:20", true},
         }) {
        SCOPED_TRACE("button " + std::to_string(c.button));
        EXPECT_EQ(Main.Pages.ButtonCaption(c.button), c.caption);
        EXPECT_EQ(Main.Pages.ButtonEnabled(c.button), c.enabled);
    }
    EXPECT_THAT(Journaled("Button 3 "), ElementsAre("Button 3 on Weather \r\n1:15"));

    // The "&" stays on the tab and goes from the range panel.
    EXPECT_EQ(Main.Pages.TabCaption(0), "News & Sport");
    EXPECT_EQ(Main.Pages.RangePanelCaption(1), "News  Sport");
    EXPECT_EQ(Main.Pages.RangePanelCaption(20), "Range 20");
}

TEST_F(cCartGroupPagesTest, AGroupButtonSendsThePlayFirstThenPlaysTheGroupHereAndFocusesSplitOne) {
    AddCart("1001", "Jingle", 20);
    GiveCarts(1, 47, {"1001"});
    Load(1);
    MainWindowServices = &Main;
    ASSERT_TRUE(Main.SetDisplayCartGroupRangeBase(40, false));
    Journal.clear();

    Main.hovCartGroup_Click(7);

    EXPECT_EQ(Journal.front(), "Net CG PLAY 47");
    EXPECT_EQ(Journal.back(), "Window1 SetFocus");
    // The coordinator's play lit the button of group 47 while it started.
    EXPECT_THAT(Journaled("Highlight"), ElementsAre("Highlight 7 on", "Highlight 7 off"));
    EXPECT_EQ(Coordinator().GetCartGroupInPlayer(1), 47);
}

TEST_F(cCartGroupPagesTest, WithoutSplitGroupsAGroupButtonDoesNothing) {
    AddCart("1001", "Jingle", 20);
    GiveCarts(1, 7, {"1001"});
    Load(1);
    SplitGroupsFeature = false;

    Main.hovCartGroup_Click(7);

    EXPECT_THAT(Journal, IsEmpty());
    EXPECT_EQ(Coordinator().GetCartGroupInPlayer(1), 0);
}

} // namespace

namespace {

TEST(CartGroupPanelLayoutTest, ButtonsShareTheStripsHeightBesideTheTabsAndThePanelsLieOverThem) {
    // A strip 3000 wide and 8130 high with tabs 360 high: buttons 2520 x 400.5, rounded to 400.
    const CartGroupPanelLayout layout = cCartGroupPages::Layout(3000, 8130, 360);

    EXPECT_EQ(layout.RangePicture.Left, 60);
    EXPECT_EQ(layout.RangePicture.Top, 60);
    EXPECT_EQ(layout.RangePicture.Width, 2520);
    EXPECT_EQ(layout.RangePicture.Height, 8010);
    EXPECT_EQ(layout.Buttons[1].Left, 30);
    EXPECT_EQ(layout.Buttons[1].Top, 30);
    EXPECT_EQ(layout.Buttons[1].Width, 2520);
    EXPECT_EQ(layout.Buttons[1].Height, 400);
    EXPECT_EQ(layout.Buttons[20].Top, 30 + 400 * 19);
    EXPECT_EQ(layout.RangePanels[1].Top, 0);
    EXPECT_EQ(layout.RangePanels[20].Top, 400 * 19);
    EXPECT_EQ(layout.RangePanels[20].Height, 370);
}

TEST(CartGroupPanelLayoutTest, TabCaptionsTakeTheFewestLinesThatLetAllSixStandWhole) {
    // Ten units a character; each tab adds 20 to its widest line.
    const twGeneral::TextWidthFunction measure = [](const std::string& text) {
        return static_cast<int32_t>(text.size()) * 10;
    };
    const std::array<std::string, cCartGroupPages::NumberTabs> captions = {
        "Groups 1 to 20",  "Groups 21 to 40",  "Groups 41 to 60",
        "Groups 61 to 80", "Groups 81 to 100", "More"};
    struct Case {
        int32_t Length;
        int16_t Lines;
        bool Fits;
        std::string Fifth;
    };
    // One line needs 140 + 150 * 3 + 160 + 40 + 6 * 20 = 910; two lines ("1 to 20", "21 to 40"
    // ..., "Groups 81") 70 + 80 * 3 + 90 + 40 + 120 = 560; three lines ("Groups" widest) 460.
    const Case cases[] = {
        {910, 1, true, "Groups 81 to 100"},    {909, 2, true, "Groups 81\nto 100"},
        {560, 2, true, "Groups 81\nto 100"},   {559, 3, true, "Groups\n81 to\n100"},
        {100, 3, false, "Groups\n81 to\n100"},
    };
    for (const Case& c : cases) {
        const TabCaptionLines wrapped = cCartGroupPages::WrapTabCaptions(captions, c.Length, 20, measure);
        EXPECT_EQ(wrapped.Lines, c.Lines) << c.Length;
        EXPECT_EQ(wrapped.Fits, c.Fits) << c.Length;
        EXPECT_EQ(wrapped.Texts[4], c.Fifth) << c.Length;
        // A single word is never broken, and every caption keeps all its words in order.
        EXPECT_EQ(wrapped.Texts[5], "More");
        for (std::size_t tab = 0; tab < captions.size(); ++tab) {
            std::string joined = wrapped.Texts[tab];
            std::replace(joined.begin(), joined.end(), '\n', ' ');
            EXPECT_EQ(joined, captions[tab]) << c.Length;
        }
    }
}

} // namespace

TEST_F(cCartGroupPagesTest, CaptionsAreCutAgainWhenTheButtonsGetTheirWidth) {
    AddCart("1001", "Jingle", 20);
    DefineGroup(5, "Morning Show Jingles");
    GiveCarts(1, 5, {"1001"});
    Load(1);
    // 100 twips a character: 12 characters fit a 1560-twip button, 22 a 2560-twip one.
    const auto measure = [](const std::string& text) { return static_cast<int32_t>(text.size()) * 100; };
    Main.Pages.SetButtonTextMeasure(measure, 1560);
    EXPECT_EQ(Main.Pages.ButtonCaption(5), "Morning Show \r\n0:20");
    Main.Pages.SetButtonTextMeasure(measure, 2560);
    EXPECT_EQ(Main.Pages.ButtonCaption(5), "Morning Show Jingles \r\n0:20");
    EXPECT_THAT(Journaled("Net "), IsEmpty());
}
