// The split-group editor's working copy: node texts and greying, the stretch fields, the
// commit and what it writes, and another program's change while the editor is open.
#include "SplitGroupsFixture.h"

#include "audio/Player.h"
#include "editors/SplitGroupEditorModel.h"
#include "platform/IniRegistryHelper.h"

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

class SplitGroupEditorModelTest : public SplitGroupsFixture {
protected:
    SplitGroupEditorModel& Editor() {
        if (m_editor == nullptr) {
            m_editor = std::make_unique<SplitGroupEditorModel>(*Splits, *Settings);
            m_editor->Load();
        }
        return *m_editor;
    }
    std::string Ini(int16_t split, const std::string& section, const std::string& key) {
        return IniRegistryHelper::ReadIniString(
            section, key, "<none>",
            Path(std::string(kFolder) + (split == 0 ? std::string("CartGroups.ini")
                                                    : "SplitCartGroups" + std::to_string(split) + ".ini")));
    }

    std::unique_ptr<SplitGroupEditorModel> m_editor;
};

TEST_F(SplitGroupEditorModelTest, NodeTextsShowTheNumberAndNameOrNoTitle) {
    DefineGroup(5, "Jingles");
    NameRange(2, "");
    Load(2);
    SplitGroupEditorModel& editor = Editor();
    EXPECT_EQ(editor.GroupNodeText(5), "(5) Jingles");
    editor.SetGroupName(5, "");
    EXPECT_EQ(editor.GroupNodeText(5), "(5) <No Title>");
    EXPECT_EQ(editor.Group(5).GroupName, "");
    editor.SetGroupName(5, "  Promos ");
    EXPECT_EQ(editor.Group(5).GroupName, "Promos");

    // A range stored without a name loads empty; one emptied in the editor reads "<No Title>".
    EXPECT_EQ(editor.RangeName(2), "");
    EXPECT_EQ(editor.RangeName(1), "Groups 1 to 20");
    editor.SetRangeName(1, "   ");
    EXPECT_EQ(editor.RangeName(1), "");
    EXPECT_EQ(editor.RangeNodeText(1), "<No Title>");
}

TEST_F(SplitGroupEditorModelTest, AGroupIsGreyedWhileNoSplitHasACartForIt) {
    GiveCarts(2, 7, {"100"});
    Load(3);
    SplitGroupEditorModel& editor = Editor();
    EXPECT_FALSE(editor.GroupGreyed(7));
    EXPECT_TRUE(editor.GroupGreyed(8));
    editor.Carts(3, 8).push_back("200");
    EXPECT_FALSE(editor.GroupGreyed(8));
    editor.Carts(3, 8).clear();
    editor.Carts(2, 7).clear();
    EXPECT_TRUE(editor.GroupGreyed(8));
    EXPECT_TRUE(editor.GroupGreyed(7));
}

TEST_F(SplitGroupEditorModelTest, StretchFieldsFollowTheSettingAndTheStoredLength) {
    using Field = SplitGroupEditorModel::StretchField;
    DefineGroup(1, "Zero", 0);
    DefineGroup(2, "Twelve and a half", 12500);
    DefineGroup(3, "Twenty-five", 25000);
    Settings->TimeStretchCartGroups = true;
    Load(1);
    SplitGroupEditorModel& editor = Editor();
    // CheckEnabled, Ticked, BoxEnabled, LabelEnabled, BoxText
    EXPECT_EQ(editor.StretchFieldFor(1), (Field{true, false, false, true, "10"}));
    EXPECT_EQ(editor.StretchFieldFor(2), (Field{true, true, true, true, "12.5"}));

    const struct {
        bool Ticked;
        std::string Box;
        float Length;
    } edits[] = {{true, "10", 10.0f}, {false, "10", 0.0f}, {true, "", 0.0f}, {true, "7", 7.0f}};
    for (const auto& e : edits) {
        editor.SetRequiredLength(1, e.Ticked, e.Box);
        EXPECT_EQ(editor.Group(1).RequiredLength, e.Length) << e.Ticked << " '" << e.Box << "'";
    }
    EXPECT_EQ(SplitGroupEditorModel::PlainNumberText(""), "0");
    EXPECT_EQ(SplitGroupEditorModel::PlainNumberText("0012"), "12");

    // With stretching off the box shows "10", unticked and disabled, and the stored length
    // is neither shown nor lost.
    Settings->TimeStretchCartGroups = false;
    EXPECT_EQ(editor.StretchFieldFor(3), (Field{false, false, false, false, "10"}));
    editor.Commit();
    EXPECT_EQ(LiveGroup(3).RequiredLength, 25.0f);
    EXPECT_EQ(Ini(0, "CartGroup3", "RequiredLengthms"), "25000");
}

TEST_F(SplitGroupEditorModelTest, EditsStayInTheWorkingCopyUntilCommitted) {
    DefineGroup(4, "News");
    GiveCarts(1, 4, {"100", "101"});
    Load(2);
    const std::vector<std::string> files = GroupFiles();
    SplitGroupEditorModel& editor = Editor();
    editor.SetGroupName(4, "Weather");
    editor.SetMute(4, true);
    editor.Carts(1, 4).push_back("00102");
    editor.Carts(2, 4).push_back("300");
    EXPECT_EQ(LiveGroup(4).GroupName, "News");
    EXPECT_THAT(LiveCarts(1, 4), ElementsAre("100", "101"));
    EXPECT_THAT(LiveCarts(2, 4), IsEmpty());
    EXPECT_EQ(GroupFiles(), files);
}

TEST_F(SplitGroupEditorModelTest,
       CommitHandsEveryGroupBackThenWritesEveryFileThenNamesUnnamedGroupsInMemory) {
    DefineGroup(4, "News");
    DefineGroup(6, "Kept");
    GiveCarts(1, 4, {"100", "101", "102"}, 3);
    GiveCarts(2, 4, {"200"}, 1);
    GiveCarts(2, 6, {"600"});
    AddCart("00777", "Traffic Bed", 30);
    Load(2);
    SplitGroupEditorModel& editor = Editor();
    editor.SetGroupName(4, "Weather");
    editor.SetMute(4, true);
    editor.SetSelectionMode(4, true);
    editor.SetRangeName(1, "Morning");
    editor.Carts(1, 4) = {"101", "00102"};
    editor.Carts(2, 9).push_back("00777"); // group 9 has no name
    editor.Commit();

    EXPECT_EQ(LiveGroup(4).GroupName, "Weather");
    EXPECT_EQ(LiveGroup(4).Mute, -1);
    EXPECT_EQ(LiveGroup(4).SelectionMode, 1);
    EXPECT_EQ(Splits->CartGroups()->CartGroupRangeName(1), "Morning");
    EXPECT_THAT(LiveCarts(1, 4), ElementsAre("101", "00102"));
    // The rotation keeps its place where the list still reaches it.
    EXPECT_EQ(SplitAt(1).CartGroupSplit(4)->LastItemPlayed, 2);
    EXPECT_EQ(SplitAt(2).CartGroupSplit(4)->LastItemPlayed, 1);
    EXPECT_THAT(LiveCarts(2, 6), ElementsAre("600"));

    // Every file, each with "ReloadNeeded" 0 and the carts as typed.
    EXPECT_EQ(Ini(0, "General", "ReloadNeeded"), "0");
    EXPECT_EQ(Ini(1, "General", "ReloadNeeded"), "0");
    EXPECT_EQ(Ini(2, "General", "ReloadNeeded"), "0");
    EXPECT_EQ(Ini(0, "CartGroup4", "Name"), "Weather");
    EXPECT_EQ(Ini(0, "CartGroup4", "SelectionMode"), "1");
    EXPECT_EQ(Ini(0, "CartGroupRanges", "Name1"), "Morning");
    EXPECT_EQ(Ini(1, "CartGroup4", "HDReference2"), "00102");
    EXPECT_EQ(Ini(1, "CartGroup4", "HDReference3"), "<none>");
    EXPECT_EQ(Ini(2, "CartGroup9", "HDReference1"), "00777");
    EXPECT_EQ(Ini(2, "CartGroup6", "HDReference1"), "600");
    // The unnamed group takes its first cart's title after the writes: in memory only.
    EXPECT_EQ(LiveGroup(9).GroupName, "Traffic Bed");
    EXPECT_EQ(Ini(0, "CartGroup9", "Name"), "<none>");
}

TEST_F(SplitGroupEditorModelTest, AReloadWhileOpenOrAPendingRequestIsAnOutsideChange) {
    GiveCarts(1, 3, {"100"});
    Load(2);
    SplitGroupEditorModel& editor = Editor();
    EXPECT_FALSE(editor.ChangedOutside());

    // Requested but not yet carried out by the main loop.
    ChangeOutside(2, 3, "555");
    EXPECT_FALSE(editor.ReloadedSinceLoad());
    EXPECT_TRUE(editor.ReloadRequested());

    // Carried out by the main loop: the live lists were replaced.
    ASSERT_TRUE(SplitAt(2).CheckForCGUpdates());
    EXPECT_TRUE(editor.ReloadedSinceLoad());
    EXPECT_FALSE(editor.ReloadRequested());

    editor.Carts(1, 3).push_back("999");
    editor.ReloadFromFiles();
    EXPECT_FALSE(editor.ChangedOutside());
    EXPECT_THAT(editor.Carts(1, 3), ElementsAre("100"));
    EXPECT_THAT(editor.Carts(2, 3), ElementsAre("555"));
}

TEST_F(SplitGroupEditorModelTest, ReloadingFromFilesCarriesOutAPendingRequest) {
    Load(2);
    SplitGroupEditorModel& editor = Editor();
    ChangeOutside(1, 12, "00042");
    editor.ReloadFromFiles();
    EXPECT_THAT(LiveCarts(1, 12), ElementsAre("00042"));
    EXPECT_THAT(editor.Carts(1, 12), ElementsAre("00042"));
    EXPECT_EQ(Ini(1, "General", "ReloadNeeded"), "0");
    EXPECT_FALSE(editor.ChangedOutside());
}

// OK in the editor, opened before a group began to play, while it plays: the group plays on
// with its player, and its rotation stays where the play moved it, so the next play takes the
// next cart rather than air the same one again.
TEST_F(SplitGroupEditorModelTest, ACommitWhileAGroupPlaysLeavesItsPlayerAndItsRotationAsTheyRun) {
    DefineGroup(4, "News");
    AddCart("100", "One", 20);
    AddCart("101", "Two", 20);
    GiveCarts(1, 4, {"100", "101"});
    Load(1);
    SplitGroupEditorModel& editor = Editor();
    ASSERT_TRUE(Splits->CartGroupPlay(4, 0));
    const int16_t player = SplitAt(1).IsCartGroupActiveInPlayer(4);
    ASSERT_GT(player, 0);
    Play(2);
    ASSERT_EQ(SplitAt(1).CGStatus(player), PlayerStatus::Playing);
    const int16_t played = SplitAt(1).CartGroupSplit(4)->LastItemPlayed;
    ASSERT_EQ(played, 1);

    ASSERT_TRUE(editor.Commit().Saved());

    EXPECT_EQ(SplitAt(1).CGStatus(player), PlayerStatus::Playing);
    EXPECT_EQ(SplitAt(1).CartGroupSplit(4)->LastItemPlayed, played);
    EXPECT_EQ(Ini(1, "CartGroup4", "LastItemPlayed"), "1");
    Play(2);
    EXPECT_EQ(SplitAt(1).CGStatus(player), PlayerStatus::Playing);
}

} // namespace
