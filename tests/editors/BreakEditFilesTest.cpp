// The break editor saving into real splits: the working logs on disk hold the edited break in
// the log line layout with every other line as it was, the splits read it back, the master is
// told, and a split whose log is playing keeps its log and its collection as they were.
#include "support/CoordinatorTest.h"

#include "editors/BreakEditModel.h"
#include "editors/cBreakEditSplits.h"

#include <gmock/gmock.h>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
}

// The lines of a log that do not stand at the time, in order.
std::vector<std::string> OtherLines(const std::vector<std::string>& lines, float time) {
    std::vector<std::string> others;
    for (const std::string& line : lines) {
        if (line.empty() || AdvertLog_FN::GetLogLineTime(line) != time) {
            others.push_back(line);
        }
    }
    return others;
}

// Cart, title and length of each line at the time, "cart title length".
std::vector<std::string> BreakLines(const std::vector<std::string>& lines, float time) {
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        if (!line.empty() && AdvertLog_FN::GetLogLineTime(line) == time) {
            found.push_back(AdvertLog_FN::GetLogLineCart(line, 0) + " " +
                            twGeneral::TrimBlanks(AdvertLog_FN::GetLogLineTitle(line)) + " " +
                            GeneralHelper::SingleToText(AdvertLog_FN::GetLogLineLength(line)));
        }
    }
    return found;
}

class BreakEditFilesTest : public CoordinatorTest {
protected:
    static constexpr float kTen = 36000;

    // Split 1 has breaks at 9, 10 and 11; split 2 at 9 and 11 only.
    void SetUp() override {
        CoordinatorTest::SetUp();
        Settings->TimeStretchLogItems = true;
        ConfigureSplits(2);
        AddCart("100", "Advert", 5.0);
        AddCart("77", "Known Cart", 12.0);
        WriteLog(1, kDay,
                 Line(32400, "100", "Nine") + Line(kTen, "100", "Ten A", 20) +
                     Line(kTen, "101", "Ten B", 25) + Line(39600, "102", "Eleven"),
                 100);
        WriteLog(2, kDay, Line(32400, "100", "Nine") + Line(39600, "103", "Eleven"), 100);
        LoadProfile();
        m_before[0] = LinesOf(ReadFile(WorkingLog(1, kDay)));
        m_before[1] = LinesOf(ReadFile(WorkingLog(2, kDay)));
    }

    std::vector<std::string> Log(int16_t split) const { return LinesOf(ReadFile(WorkingLog(split, kDay))); }

    cBreakEditSplits Splits_;
    BreakEditModel Model{Splits_};
    std::vector<std::string> m_before[2];
};

TEST_F(BreakEditFilesTest, TheSavedBreakStandsInEachLogAndEveryOtherLineIsAsBefore) {
    Model.LoadBreak(SDate{kDay, kTen});
    ASSERT_EQ(Model.ColumnOf(1).Items->Count(), 2);
    Model.Select(1, 1);
    std::string cart;
    ASSERT_TRUE(Model.RemoveSelected(1, cart));
    ASSERT_TRUE(Model.AddCart(1, "77"));
    // Stored as typed; the library knows the cart only as "77".
    ASSERT_TRUE(Model.AddCart(2, "0077"));
    Model.SetChecked(true);
    Model.SetLengthText("01:30");

    const BreakEditModel::SaveOutcome outcome = Model.Save();
    ASSERT_TRUE(outcome.Close) << outcome.Message;

    EXPECT_THAT(BreakLines(Log(1), kTen), ElementsAre("101 Ten B 25", "77 Known Cart 12", "TSTRETCH  90"));
    EXPECT_THAT(BreakLines(Log(2), kTen), ElementsAre("0077  0", "TSTRETCH  90"));
    for (int16_t split = 1; split <= 2; ++split) {
        EXPECT_EQ(OtherLines(Log(split), kTen), OtherLines(m_before[split - 1], kTen)) << split;
    }
    // Split 2's new break stands between its 9 and 11 o'clock lines.
    std::vector<float> times;
    for (const std::string& line : Log(2)) {
        if (!line.empty()) {
            times.push_back(AdvertLog_FN::GetLogLineTime(line));
        }
    }
    EXPECT_THAT(times, ElementsAre(32400, kTen, kTen, 39600));

    // Each split reads its break back from the file it rewrote.
    for (int16_t split = 1; split <= 2; ++split) {
        const int16_t index = SplitAt(split).GetBreakIndexByTime(kTen);
        ASSERT_GT(index, 0) << split;
        const ItemListPtr items = SplitAt(split).GetBreak(index, 0, true);
        ASSERT_EQ(items->Count(), split == 1 ? 3 : 2);
        EXPECT_EQ(items->Item(items->Count())->HDReference(), "TSTRETCH");
        EXPECT_EQ(items->Item(items->Count())->StretchLength(), 90);
    }
    EXPECT_THAT(Network.Calls, ElementsAre("ToMaster LOG EDITED"));
}

TEST_F(BreakEditFilesTest, ASplitWhoseLogPlaysKeepsItsLogAndLosesTheAddedBreakWhileTheOthersAreSaved) {
    Model.LoadBreak(SDate{kDay, kTen});
    ASSERT_TRUE(Model.AddCart(1, "77"));
    ASSERT_TRUE(Model.AddCart(2, "77"));
    // Split 2's log began to play after the editor opened.
    ASSERT_TRUE(SplitAt(2).BreakCueSD(SDate{kDay, 32400}, true, false));
    ASSERT_TRUE(SplitAt(2).BreakPlay(false));
    const int32_t breaks = SplitAt(2).BreakCount();

    const BreakEditModel::SaveOutcome outcome = Model.Save();
    EXPECT_FALSE(outcome.Close);
    EXPECT_THAT(outcome.Failed, ElementsAre(2));
    EXPECT_THAT(outcome.Message, ::testing::HasSubstr("\nSplit 2: its log is playing.\n"));
    EXPECT_THAT(outcome.Message, ::testing::HasSubstr("saved into the log of Split 1,"));

    EXPECT_EQ(Log(2), m_before[1]);
    EXPECT_EQ(SplitAt(2).BreakCount(), breaks);
    EXPECT_EQ(SplitAt(2).GetBreakIndexByTime(kTen), 0);
    EXPECT_THAT(BreakLines(Log(1), kTen), ElementsAre("100 Ten A 20", "101 Ten B 25", "77 Known Cart 12"));
    EXPECT_THAT(Network.Calls, Contains("ToMaster LOG EDITED"));
    EXPECT_THAT(Model.ColumnOf(2).Items->Count(), 1);
}

// The number of splits lowered while the editor is open releases split 2: the editor holds no
// split of its own, so its save reaches split 1 and names split 2 as not saved, reading
// nothing of the released split (the sanitizer build reads a use after free).
TEST_F(BreakEditFilesTest, ASplitReleasedWhileTheEditorIsOpenIsNamedAndNotTouched) {
    Model.LoadBreak(SDate{kDay, kTen});
    ASSERT_TRUE(Model.AddCart(1, "77"));
    ASSERT_TRUE(Model.AddCart(2, "77"));
    Settings->SetNumberSplits(1);
    ASSERT_TRUE(Coordinator().LoadProfile(kProfile, Settings));
    ASSERT_EQ(Coordinator().Split(2), nullptr);

    const BreakEditModel::SaveOutcome outcome = Model.Save();
    EXPECT_THAT(outcome.Failed, ElementsAre(2));
    EXPECT_THAT(outcome.Message, ::testing::HasSubstr("\nSplit 2: it is not set up.\n"));
    EXPECT_THAT(BreakLines(Log(1), kTen), ElementsAre("100 Ten A 20", "101 Ten B 25", "77 Known Cart 12"));
    EXPECT_EQ(Log(2), m_before[1]);
}

TEST_F(BreakEditFilesTest, ASavedBreakRedrawsEverySplitsLogViewAndKeepsTheSchedulersReferences) {
    ClearRecords();
    Model.LoadBreak(SDate{kDay, kTen});
    ASSERT_TRUE(Model.AddCart(1, "77"));
    const BreakEditModel::SaveOutcome outcome = Model.Save();
    ASSERT_TRUE(outcome.Close) << outcome.Message;

    // Only split 1's log changed, yet both views draw their rows again, in line.
    for (int16_t split = 1; split <= 2; ++split) {
        EXPECT_THAT(Displays[split].Calls, Contains("UpdateLogDisplay 1")) << split;
    }
    // The save writes the break with its numbers, which pad the references on disk; they read
    // back as the scheduler wrote them, and the cart added has none.
    EXPECT_NE(ReadFile(WorkingLog(1, kDay)).find("|REF" + std::string(32, ' ') + "|1"), std::string::npos);
    const ItemListPtr items = SplitAt(1).GetBreak(SplitAt(1).GetBreakIndexByTime(kTen), 0, true);
    ASSERT_EQ(items->Count(), 3);
    EXPECT_EQ(items->Item(1)->SchedulerReference(), "REF");
    EXPECT_EQ(items->Item(2)->SchedulerReference(), "REF");
    EXPECT_EQ(items->Item(3)->SchedulerReference(), "");
}

TEST_F(BreakEditFilesTest, NothingSavedTellsTheMasterNothing) {
    Model.LoadBreak(SDate{kDay, kTen});
    ASSERT_TRUE(Model.AddCart(2, "77"));
    Model.Select(1, 1);
    std::string cart;
    ASSERT_TRUE(Model.RemoveSelected(1, cart));
    SplitAt(1).LogCopyInProgress = true;
    SplitAt(2).LogCopyInProgress = true;
    const BreakEditModel::SaveOutcome outcome = Model.Save();
    SplitAt(1).LogCopyInProgress = false;
    SplitAt(2).LogCopyInProgress = false;
    EXPECT_THAT(outcome.Failed, ElementsAre(1, 2));
    EXPECT_THAT(outcome.Message,
                ::testing::HasSubstr("\nSplit 1: its log is being copied.\nSplit 2: its log is being"));
    EXPECT_THAT(Network.Calls, Not(Contains("ToMaster LOG EDITED")));
    EXPECT_EQ(Log(1), m_before[0]);
    EXPECT_EQ(Log(2), m_before[1]);
}

// The scheduler delivers both logs again while the editor stands: the 10:00 break moved ten
// seconds earlier under its own references. OK writes nothing (before, the old break went back
// beside the moved one and both aired), tells the master nothing, and the break loaded again is
// the delivered one, whose save then lands in the delivered logs.
TEST_F(BreakEditFilesTest, ASaveAfterADeliveryMovedTheBreakWritesNothingAndTheBreakLoadedAgainSaves) {
    const auto spot = [](float time, const std::string& cart, const std::string& reference) {
        return AdvertLog_FN::MakeLogLineAtTime(time, "", cart, "Spot " + cart, reference, 20, false, "", 0) +
               "\r\n";
    };
    const auto logOf = [&](int16_t split, float tenAt) {
        const std::string n = std::to_string(split);
        return spot(32400, "100", "NINE" + n) + "\r\n" + spot(tenAt, "101", "TEN" + n) + "\r\n" +
               spot(39600, "102", "ELEVEN" + n);
    };
    // The scheduler's references from now on, each file newer than the working copy before.
    for (int16_t split = 1; split <= 2; ++split) {
        Touch(WorkingLog(split, kDay), -80);
        WriteLog(split, kDay, logOf(split, kTen), 60);
    }
    ASSERT_TRUE(CheckLogFiles());
    ASSERT_FALSE(SplitAt(1).GetBreakReferences(SplitAt(1).GetBreakIndexByTime(kTen)).empty());
    for (int16_t split = 1; split <= 2; ++split) {
        Touch(WorkingLog(split, kDay), -50);
    }
    Model.LoadBreak(SDate{kDay, kTen});
    ASSERT_TRUE(Model.AddCart(1, "77"));
    ClearRecords();

    for (int16_t split = 1; split <= 2; ++split) {
        WriteLog(split, kDay, logOf(split, kTen - 10), 0);
    }
    ASSERT_TRUE(CheckLogFiles());
    ASSERT_EQ(SplitAt(1).GetBreakIndexByTime(kTen), 0);
    const std::vector<std::string> delivered[2] = {Log(1), Log(2)};
    ClearRecords();

    const BreakEditModel::SaveOutcome outcome = Model.Save();
    EXPECT_TRUE(outcome.LogReplaced);
    EXPECT_EQ(Log(1), delivered[0]);
    EXPECT_EQ(Log(2), delivered[1]);
    EXPECT_EQ(SplitAt(1).GetBreakIndexByTime(kTen), 0);
    EXPECT_THAT(Network.Calls, Not(Contains("ToMaster LOG EDITED")));
    ASSERT_EQ(outcome.ReloadAt.Day, kDay);
    ASSERT_EQ(outcome.ReloadAt.Seconds, kTen - 10);

    Model.LoadBreak(outcome.ReloadAt);
    ASSERT_TRUE(Model.AddCart(1, "77"));
    ASSERT_TRUE(Model.Save().Close);
    EXPECT_THAT(BreakLines(Log(1), kTen - 10), ElementsAre("101 Spot 101 20", "77 Known Cart 12"));
    EXPECT_THAT(BreakLines(Log(1), kTen), IsEmpty());
    EXPECT_THAT(Network.Calls, Contains("ToMaster LOG EDITED"));
}

} // namespace
