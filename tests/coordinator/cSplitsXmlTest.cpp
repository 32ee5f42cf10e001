// Tests of the status XML documents the master and the slave connections read.
#include "coordinator/cSplits.h"
#include "split/cItemStatus.h"

#include "CoordinatorTest.h"
#include "foundation/cCartGroups.h"

#include <gtest/gtest.h>

namespace {

// Compares status documents built by the coordinator with exact strings, so element order, spacing
// and escaping are all part of what is checked. A test configures splits and carts, loads the
// profile, changes the state of splits or groups directly or through cue and play calls, then
// reads one section or the whole document. Splits exist after the load, so names, cart lists and
// flags are set after it. The sections combine the splits' answers: the earliest break gives the
// date, the lowest player status gives the mode, and a stage flag appears once all splits hold it.
const std::string kIdleGroupPlayerStatus = "<status><mode>closed</mode><number>0</number></status>";

// Builds the element expected for a player that holds no group: mode closed and group number 0.
// The index is the player's number, counted from 1.
std::string IdleGroupPlayer(int index) {
    return "<cartGroupPlayer index=\"" + std::to_string(index) + "\">" + kIdleGroupPlayerStatus +
           "</cartGroupPlayer>";
}

class cSplitsXmlTest : public CoordinatorTest {
protected:
    // Every range nameless, so a document lists only the ranges a test names.
    void ClearRangeNames() {
        // Range numbers start at 1 and the last one is included. This wipes whatever names are
        // set, so a test must call it before it names its own ranges.
        for (int16_t range = 1; range <= cCartGroups::NumberRanges; ++range) {
            Coordinator().CartGroups()->SetCartGroupRangeName(range, "");
        }
    }
};

// The codes are sparse, so the neighbours of a known one are tried as well: 17 and 19 on either
// side of 18 must give "unknown", as must 0 and a negative code.
TEST(cSplitsPlayerStatusName, EachStatusHasItsWord) {
    const struct {
        int32_t status;
        const char* word;
    } cases[] = {{1, "locked"},  {5, "playing"}, {9, "paused"},   {11, "cued"},    {14, "open"},
                 {18, "closed"}, {0, "unknown"}, {17, "unknown"}, {19, "unknown"}, {-1, "unknown"}};
    for (const auto& c : cases) {
        EXPECT_EQ(LumoraNet4_CommonFN::GetPlayerStatusName(c.status), c.word) << c.status;
    }
}

TEST_F(cSplitsXmlTest, WholeStatusOfThreeSplits) {
    ConfigureSplits(3);
    // The braces of the GUID are written as they stand; the escaping of quotes in this attribute
    // has its own test below.
    Settings->GUID = "{8F1C2B3A-1D2E-4F50-8A6B-7C8D9E0F1A2B}";
    AddCart("G12A", "Twelve A", 12.5);
    AddCart("G12B", "Twelve B", 20);
    LoadProfile();

    // Split names are escaped with XML entities, while group and range names are percent-encoded,
    // so a reader has to decode the two kinds differently. The same ampersand becomes &amp; here
    // and %26 in group 7.
    SplitAt(2).SplitName = "News & <Sport>";
    cCartGroups& groups = *Coordinator().CartGroups();
    groups.CartGroup(3)->GroupName = "Jingles";
    groups.CartGroup(7)->GroupName = "Fish & Chips <Ads>";
    // Group 12 has no name but carts in splits 1 and 2; split 3 has none, so its shortest is 0.
    SplitAt(1).CartGroupSplit(12)->HDReferences = {"G12A"};
    // The group's longest is the larger of 12.5 and 20, so 20. Groups 3 and 7 are listed for their
    // names alone, with both lengths 0.
    SplitAt(2).CartGroupSplit(12)->HDReferences = {"G12B"};
    ClearRangeNames();
    groups.SetCartGroupRangeName(1, "Morning");
    groups.SetCartGroupRangeName(3, "Drive \"Time\"");

    const std::string expected =
        "<splits numberSplits=\"3\" guid=\"{8F1C2B3A-1D2E-4F50-8A6B-7C8D9E0F1A2B}\">"
        "<split index=\"1\"><name>Split 1</name></split>"
        "<split index=\"2\"><name>News &amp; &lt;Sport&gt;</name></split>"
        "<split index=\"3\"><name>Split 3</name></split>"
        "<logPlayer><status><itemDate>1899-12-29T00:00:00Z</itemDate><mode>closed</mode></status></"
        "logPlayer>" +
        IdleGroupPlayer(1) + IdleGroupPlayer(2) + IdleGroupPlayer(3) + IdleGroupPlayer(4) +
        "<cartGroups>"
        "<cartGroup index=\"3\"><name>Jingles</name>"
        "<itemLength><shortest>0</shortest><longest>0</longest></itemLength></cartGroup>"
        "<cartGroup index=\"7\"><name>Fish%20%26%20Chips%20%3CAds%3E</name>"
        "<itemLength><shortest>0</shortest><longest>0</longest></itemLength></cartGroup>"
        "<cartGroup index=\"12\"><name></name>"
        "<itemLength><shortest>0</shortest><longest>20</longest></itemLength></cartGroup>"
        "</cartGroups>"
        "<cartGroupRanges>"
        "<cartGroupRange index=\"1\"><name>Morning</name></cartGroupRange>"
        "<cartGroupRange index=\"3\"><name>Drive%20%22Time%22</name></cartGroupRange>"
        "</cartGroupRanges>"
        "</splits>";
    // One comparison fixes the order of the sections as well: splits, log player, the four group
    // players, groups, ranges.
    EXPECT_EQ(Coordinator().GetStatusXML(), expected);
}

TEST_F(cSplitsXmlTest, GuidAndSplitNamesAreEscapedForXmlAndPlainOnesPassUnchanged) {
    ConfigureSplits(2);
    Settings->GUID = "a\"b'c";
    LoadProfile();
    // The byte E9 is above ASCII and must come through unchanged; the five characters special to
    // XML are the ones replaced.
    SplitAt(1).SplitName = "Caf\xE9 'North' \"1\" & <2>";
    SplitAt(2).SplitName = "South-West 2";

    EXPECT_EQ(
        Coordinator().GetSplitsInfoXML(),
        "<split index=\"1\"><name>Caf\xE9 &apos;North&apos; &quot;1&quot; &amp; &lt;2&gt;</name></split>"
        "<split index=\"2\"><name>South-West 2</name></split>");
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the document begins with this text. The rest of the document is left to the other tests.
    EXPECT_EQ(
        Coordinator().GetStatusXML().rfind("<splits numberSplits=\"2\" guid=\"a&quot;b&apos;c\"><split ", 0),
        0u);
}

// No profile is loaded here, so there are no splits and the result is an empty string, without
// even an enclosing element.
TEST_F(cSplitsXmlTest, WithoutSplitsTheSplitListIsEmpty) {
    EXPECT_EQ(Coordinator().GetSplitsInfoXML(), "");
}

TEST_F(cSplitsXmlTest, GroupPlayerDocumentsByPlayerNumber) {
    ConfigureSplits(2);
    LoadProfile();

    EXPECT_EQ(Coordinator().GetCGPlayerStatusXML(1), IdleGroupPlayer(1));
    EXPECT_EQ(Coordinator().GetCGPlayerStatusXML(4), IdleGroupPlayer(4));
    // Number 0 asks for all four players, joined in order with no enclosing element. Numbers
    // outside 0 to 4 give an empty string.
    EXPECT_EQ(Coordinator().GetCGPlayerStatusXML(0),
              IdleGroupPlayer(1) + IdleGroupPlayer(2) + IdleGroupPlayer(3) + IdleGroupPlayer(4));
    EXPECT_EQ(Coordinator().GetCGPlayerStatusXML(5), "");
    EXPECT_EQ(Coordinator().GetCGPlayerStatusXML(-1), "");
}

TEST_F(cSplitsXmlTest, GroupPlayerCarriesItsGroupModeAndEveryFlagThatHoldsForAllSplits) {
    ConfigureSplits(2);
    AddCart("G5A", "Five A", 20);
    AddCart("G5B", "Five B", 25);
    LoadProfile();
    Coordinator().CartGroups()->CartGroup(5)->GroupName = "Weather";
    SplitAt(1).CartGroupSplit(5)->HDReferences = {"G5A"};
    SplitAt(2).CartGroupSplit(5)->HDReferences = {"G5B"};

    // Player 1 takes the group, so its number changes from 0 to 5 while the other players stay
    // idle.
    ASSERT_TRUE(Coordinator().CartGroupCue(5, 0));
    EXPECT_EQ(Coordinator().GetCGPlayerStatusXML(1),
              "<cartGroupPlayer "
              "index=\"1\"><status><mode>cued</mode><number>5</number></status></cartGroupPlayer>");

    ASSERT_TRUE(Coordinator().CartGroupPlay(5, 0));
    EXPECT_EQ(Coordinator().GetCGPlayerStatusXML(1),
              "<cartGroupPlayer "
              "index=\"1\"><status><mode>playing</mode><number>5</number></status></cartGroupPlayer>");

    // A stage is reported only once every split holds it.
    SplitAt(1).SetCGNearEnd(1, true);
    SplitAt(1).SetCGReachedExtro(1, true);
    SplitAt(1).SetCGAudioCompleted(1, true);
    // Split 1 alone holds the three flags, so the document must be the same as before they were
    // set.
    EXPECT_EQ(Coordinator().GetCGPlayerStatusXML(1),
              "<cartGroupPlayer "
              "index=\"1\"><status><mode>playing</mode><number>5</number></status></cartGroupPlayer>");
    SplitAt(2).SetCGNearEnd(1, true);
    SplitAt(2).SetCGReachedExtro(1, true);
    SplitAt(2).SetCGAudioCompleted(1, true);
    EXPECT_EQ(Coordinator().GetCGPlayerStatusXML(1),
              "<cartGroupPlayer index=\"1\"><status><mode>playing</mode><number>5</number>"
              "<nearEnd>true</nearEnd><reachedExtro>true</reachedExtro><audioCompleted>true</audioCompleted>"
              "</status></cartGroupPlayer>");
    // Flags and group belong to one player: player 2 still gives the idle document.
    EXPECT_EQ(Coordinator().GetCGPlayerStatusXML(2), IdleGroupPlayer(2));
}

TEST_F(cSplitsXmlTest, LogPlayerFollowsTheBreakAcrossSplits) {
    ConfigureSplits(3);
    AddCart("A1", "Short", 15);
    AddCart("B1", "Long", 30);
    AddCart("C1", "Later", 20);
    // Times are seconds from midnight: 36300 is 10 * 3600 + 5 * 60, or 10:05, and 39600 is 11:00.
    WriteLog(1, kDay, Line(36300, "A1"));
    WriteLog(2, kDay, Line(36300, "B1"));
    // Split 3's first break is later, so it takes no part in the 10:05 break.
    WriteLog(3, kDay, Line(39600, "C1"));
    LoadProfile();

    const std::string start = "<logPlayer><status><itemDate>" + DateText(kDay, 10, 5) + "</itemDate>";
    const SDate breakDate = DateTimeHelper::MakeSD(kDay, 36300);
    ASSERT_TRUE(Coordinator().BreakCueSD(breakDate, true, false, 0, false));
    // Splits 1 and 2 now play with status 5 while split 3 stays closed with 18, so the lowest, 5,
    // gives "playing".
    ASSERT_TRUE(Coordinator().BreakPlay(breakDate, 0));
    // Split 3's player is closed; the lowest status wins.
    EXPECT_EQ(Coordinator().GetLogPlayerStatusXML(), start + "<mode>playing</mode></status></logPlayer>");

    // Split 1 is within its last ten seconds, split 2 is not.
    Play(7);
    // After 7 seconds the 15-second cart has 8 left and the 30-second cart has 23, so the near-end
    // flag does not yet hold for both.
    EXPECT_EQ(Coordinator().GetLogPlayerStatusXML(), start + "<mode>playing</mode></status></logPlayer>");

    // Split 1 has finished, split 2 is within its last ten seconds; split 3 never holds it back.
    Play(14);
    // After 21 seconds in all, split 1 is past its 15 and split 2 has 9 left, so near end holds
    // for both. Split 2 is still sounding, which keeps the completed flag out.
    EXPECT_EQ(Coordinator().GetLogPlayerStatusXML(),
              start + "<mode>playing</mode><nearEnd>true</nearEnd></status></logPlayer>");
}

TEST_F(cSplitsXmlTest, LogPlayerWritesEveryFlagThatHoldsForAllSplitsInOrder) {
    ConfigureSplits(2);
    AddCart("A1", "Advert", 30);
    WriteLog(1, kDay, Line(36300, "A1"));
    WriteLog(2, kDay, Line(36000, "A1"));
    LoadProfile();

    // The flags are set by hand with nothing playing. They are written whatever the mode is, which
    // is why they appear beside "closed".
    for (int16_t n = 1; n <= 2; ++n) {
        SplitAt(n).NearEnd = true;
        SplitAt(n).ReachedExtro = true;
        SplitAt(n).AudioCompleted = true;
    }
    // The earliest current break over the splits is the one written.
    EXPECT_EQ(Coordinator().GetLogPlayerStatusXML(),
              "<logPlayer><status><itemDate>" + DateText(kDay, 10, 0) +
                  "</itemDate><mode>closed</mode><nearEnd>true</nearEnd><reachedExtro>true</reachedExtro>"
                  "<audioCompleted>true</audioCompleted></status></logPlayer>");

    // One split without a flag removes that element alone; the flags before and after it stay.
    SplitAt(2).ReachedExtro = false;
    EXPECT_EQ(Coordinator().GetLogPlayerStatusXML(),
              "<logPlayer><status><itemDate>" + DateText(kDay, 10, 0) +
                  "</itemDate><mode>closed</mode><nearEnd>true</nearEnd>"
                  "<audioCompleted>true</audioCompleted></status></logPlayer>");
}

TEST_F(cSplitsXmlTest, LogPlayerOfASplitWithoutPlayersIsUnknown) {
    ConfigureSplits(2);
    LoadProfile();
    // A split without players reports status 0, which is below the 18 of the closed split 1. As
    // the lowest status wins, the whole log player becomes "unknown".
    SplitAt(2).TerminateAudio();

    EXPECT_EQ(Coordinator().GetLogPlayerStatusXML(),
              "<logPlayer><status><itemDate>1899-12-29T00:00:00Z</itemDate><mode>unknown</mode></status>"
              "</logPlayer>");
}

TEST_F(cSplitsXmlTest, NoGroupInUseGivesAnEmptyGroupList) {
    ConfigureSplits(1);
    LoadProfile();

    EXPECT_EQ(Coordinator().GetCGInfoXML(), "<cartGroups></cartGroups>");
}

// With stretching on, the required length of 29.5 replaces both measured lengths. Neither the
// 20-second cart in split 1 nor the empty list in split 2, which would otherwise make the shortest
// 0, has an effect.
TEST_F(cSplitsXmlTest, StretchedGroupGivesItsRequiredLength) {
    ConfigureSplits(2);
    AddCart("G9", "Nine", 20);
    Settings->TimeStretchCartGroups = true;
    LoadProfile();
    cCartGroup& group = *Coordinator().CartGroups()->CartGroup(9);
    group.GroupName = "Promo";
    group.RequiredLength = 29.5f;
    SplitAt(1).CartGroupSplit(9)->HDReferences = {"G9"};

    EXPECT_EQ(
        Coordinator().GetCGInfoXML(),
        "<cartGroups><cartGroup index=\"9\"><name>Promo</name>"
        "<itemLength><shortest>29.5</shortest><longest>29.5</longest></itemLength></cartGroup></cartGroups>");
}

TEST_F(cSplitsXmlTest, RangesListOnlyNamedRangesInOrder) {
    ConfigureSplits(1);
    LoadProfile();
    ClearRangeNames();
    EXPECT_EQ(Coordinator().GetCGRangesInfoXML(), "<cartGroupRanges></cartGroupRanges>");

    // Range 20 is named before range 2 to show that the list follows the range numbers and not the
    // order of naming.
    Coordinator().CartGroups()->SetCartGroupRangeName(20, "Last");
    Coordinator().CartGroups()->SetCartGroupRangeName(2, "News & Travel");
    EXPECT_EQ(Coordinator().GetCGRangesInfoXML(),
              "<cartGroupRanges><cartGroupRange index=\"2\"><name>News%20%26%20Travel</name></cartGroupRange>"
              "<cartGroupRange index=\"20\"><name>Last</name></cartGroupRange></cartGroupRanges>");
}

} // namespace
