// The break editor's rules: the column geometry, the break loaded from every split, the
// editing commands and the button states, and the save sequence against a spy of the splits.
#include "BreakEditSpy.h"

#include "editors/BreakEditModel.h"

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr int32_t kEditDay = 46370;
constexpr float kTenOClock = 36000;

// ---- Geometry ----

TEST(BreakEditLayoutTest, OneSplitGetsOneWideColumn) {
    const BreakEditModel::Layout layout = BreakEditModel::LayoutFor(1, 30);
    ASSERT_EQ(layout.Columns.size(), 1u);
    const BreakEditModel::ColumnPlaces& only = layout.Columns[0];
    EXPECT_EQ(only.AddLeft, 5160);
    EXPECT_EQ(only.BrowseLeft, 4725);
    EXPECT_EQ(only.ButtonsLeft, 5160);
    EXPECT_EQ(only.CartBoxWidth, 4605);
    EXPECT_EQ(only.ListWidth, 5040);
    EXPECT_EQ(layout.DescriptionWidth, 3675);
    EXPECT_FALSE(layout.ScrollBarVisible);
}

// A font that needs a wider description widens every column by as much, and moves what
// follows each column on.
TEST(BreakEditLayoutTest, AWiderDescriptionWidensEveryColumn) {
    const BreakEditModel::Layout design = BreakEditModel::LayoutFor(4, 30);
    const BreakEditModel::Layout wider = BreakEditModel::LayoutFor(4, 30, 1350 + 450);
    EXPECT_EQ(wider.DescriptionWidth, 1800);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(wider.Columns[i].ListWidth, design.Columns[i].ListWidth + 450);
        EXPECT_EQ(wider.Columns[i].CartBoxWidth, design.Columns[i].CartBoxWidth + 450);
        EXPECT_EQ(wider.Columns[i].CartBoxLeft,
                  design.Columns[i].CartBoxLeft + static_cast<int32_t>(i) * 450);
        EXPECT_EQ(wider.Columns[i].AddLeft, design.Columns[i].AddLeft + static_cast<int32_t>(i + 1) * 450);
    }
    EXPECT_EQ(wider.ViewportWidth, design.ViewportWidth + 4 * 450);
    EXPECT_EQ(wider.DialogInnerWidth, design.DialogInnerWidth + 4 * 450);
    // One split's one wide column gives its description all the room it has.
    EXPECT_EQ(BreakEditModel::LayoutFor(1, 30, 1800).DescriptionWidth,
              BreakEditModel::LayoutFor(1, 30, 1800).Columns[0].ListWidth - 90 - 225 - 550 - 500);
}

TEST(BreakEditLayoutTest, UpToFourSplitsShowWholeAndFiveOrMoreScroll) {
    for (int16_t n = 2; n <= 12; ++n) {
        const BreakEditModel::Layout layout = BreakEditModel::LayoutFor(n, 30);
        ASSERT_EQ(layout.Columns.size(), static_cast<std::size_t>(n));
        // Column 2 starts at 3075 and each further one 3045 on.
        for (int16_t i = 2; i <= n; ++i) {
            const auto& column = layout.Columns[static_cast<std::size_t>(i - 1)];
            EXPECT_EQ(column.CartBoxLeft, 3075 + 3045 * (i - 2)) << n << " " << i;
            EXPECT_EQ(column.ListLeft, column.CartBoxLeft);
            EXPECT_EQ(column.NameLeft, column.CartBoxLeft + 60);
            EXPECT_EQ(column.AddLeft, column.CartBoxLeft + 2055 + 60 + 375 + 60);
            EXPECT_EQ(column.ButtonsLeft, column.AddLeft);
        }
        EXPECT_EQ(layout.SplitsWidth, layout.Columns.back().AddLeft + 375) << n;
        EXPECT_EQ(layout.DescriptionWidth, 1350);
        if (n <= 4) {
            EXPECT_EQ(layout.ViewportWidth, n * 3075) << n;
            EXPECT_FALSE(layout.ViewportBorder);
            EXPECT_FALSE(layout.ScrollBarVisible);
        } else {
            // Three and a half columns: column 4's list starts at 9165 and half of it shows.
            const int32_t inner = 9165 + 1238;
            EXPECT_TRUE(layout.ViewportBorder);
            EXPECT_EQ(layout.ViewportWidth, inner + 30) << n;
            EXPECT_TRUE(layout.ScrollBarVisible);
            EXPECT_EQ(layout.ScrollBarWidth, inner);
            EXPECT_EQ(layout.ScrollMaximum, layout.SplitsWidth - inner) << n;
            EXPECT_EQ(layout.ScrollLargeChange, 2955);
            EXPECT_EQ(layout.ScrollSmallChange, 296);
        }
        EXPECT_EQ(layout.InfoTabWidth, 120 + layout.ViewportWidth + 120);
        EXPECT_EQ(layout.DialogInnerWidth, 120 + layout.BreaksTabWidth + 120);
        EXPECT_EQ(layout.CancelLeft, layout.DialogInnerWidth - 240 - 1275);
        EXPECT_EQ(layout.OkLeft, layout.CancelLeft - 120 - 1275);
    }
}

// ---- The break ----

class BreakEditModelTest : public ::testing::Test {
protected:
    // Split 1 holds breaks at 10:00:00 (two carts) and 11:00; split 2 one at 10:00:00 that
    // ends with a time-stretch item; split 3 only one at 10:30.
    void SetUp() override {
        Spy.Add("North", kEditDay).Breaks = {
            Spy.Break({Spy.Item(kTenOClock, "100", "Alpha", 30), Spy.Item(kTenOClock, "0200", "Beta", 20)}),
            Spy.Break({Spy.Item(39600, "300", "Gamma", 10)})};
        Spy.Add("South", kEditDay).Breaks = {Spy.Break(
            {Spy.Item(kTenOClock, "400", "Delta", 40), Spy.Item(kTenOClock, "TSTRETCH", "", 0, 75)})};
        Spy.Add("East", kEditDay).Breaks = {Spy.Break({Spy.Item(37800, "500", "Eps", 15)})};
        Spy.AddMedia("77", "Known Cart", 12.5);
    }

    std::vector<std::string> Carts(int16_t split) const {
        std::vector<std::string> carts;
        const ItemListPtr& items = Model.ColumnOf(split).Items;
        for (int32_t k = 1; k <= items->Count(); ++k) {
            carts.push_back(items->Item(k)->HDReference());
        }
        return carts;
    }

    BreakEditSpy Spy;
    BreakEditModel Model{Spy};
};

TEST_F(BreakEditModelTest, OnlyABreakAtExactlyTheTimeIsLoadedAndTheStretchGoesToTheLengthBox) {
    Model.LoadBreak(SDate{kEditDay, kTenOClock});
    EXPECT_EQ(Model.NumberSplits(), 3);
    EXPECT_EQ(Model.ColumnOf(1).Name, "North");
    EXPECT_THAT(Carts(1), ElementsAre("100", "0200"));
    EXPECT_THAT(Carts(2), ElementsAre("400"));
    // East's next break is later than the time asked for.
    EXPECT_THAT(Carts(3), IsEmpty());
    EXPECT_FALSE(Model.ColumnOf(3).HasBreak);
    EXPECT_TRUE(Model.Checked());
    EXPECT_EQ(Model.LengthText(), "01:15");
    EXPECT_EQ(Model.Caption(), "Edit Log : 2026-12-14 10:00:00");
    EXPECT_EQ(Model.BreakTimeText(), "10:00:00");

    // One second later no split has a break; the length box keeps its prompt.
    Model.LoadBreak(SDate{kEditDay, kTenOClock + 1});
    for (int16_t i = 1; i <= 3; ++i) {
        EXPECT_THAT(Carts(i), IsEmpty()) << i;
    }
    EXPECT_FALSE(Model.Checked());
    EXPECT_EQ(Model.LengthText(), "__:__");
}

TEST_F(BreakEditModelTest, WithoutAStretchTheLengthBoxShowsTheFirstSplitsTotalLength) {
    Spy.SplitList[1].Breaks[0]->Remove(2);
    Spy.Stretch = false;
    Model.LoadBreak(SDate{kEditDay, kTenOClock});
    EXPECT_FALSE(Model.Checked());
    EXPECT_EQ(Model.LengthText(), "00:50");
    EXPECT_FALSE(Model.CheckEnabled());
    EXPECT_FALSE(Model.LengthEnabled());
}

TEST_F(BreakEditModelTest, ASplitOnAnotherDaysLogIsShownReadOnlyAndNeverSaved) {
    Spy.SplitList[1].Day = kEditDay + 1;
    Spy.SplitList[2].Day = 0;
    Model.LoadBreak(SDate{kEditDay, kTenOClock});
    EXPECT_TRUE(Model.ColumnOf(2).ReadOnly);
    EXPECT_EQ(Model.ColumnOf(2).Note, "Holds the log of 15 Dec 2026");
    EXPECT_EQ(Model.ColumnOf(3).Note, "No log loaded");
    EXPECT_THAT(Carts(2), IsEmpty());
    EXPECT_FALSE(Model.AddCart(2, "77"));
    Model.Select(2, 1);
    EXPECT_FALSE(Model.ButtonsOf(2).Remove);

    ASSERT_TRUE(Model.Save().Close);
    EXPECT_THAT(Spy.Journal, ElementsAre("Save 1 36000 100,0200", "LOG EDITED"));
}

// ---- Adding and removing ----

TEST_F(BreakEditModelTest, OnlyACartNumberAboveZeroOfDigitsIsAdded) {
    Model.LoadBreak(SDate{kEditDay, kTenOClock});
    for (const char* text : {"", "0", "00000", "12|34", "12\r\n", "1.5", "123456", " 12"}) {
        EXPECT_FALSE(Model.AddCart(3, text)) << text;
    }
    EXPECT_THAT(Carts(3), IsEmpty());

    ASSERT_TRUE(Model.AddCart(3, "0012"));
    ASSERT_TRUE(Model.AddCart(3, "77"));
    EXPECT_THAT(Carts(3), ElementsAre("0012", "77"));
    const LogItemPtr unknown = Model.ColumnOf(3).Items->Item(1);
    const LogItemPtr known = Model.ColumnOf(3).Items->Item(2);
    EXPECT_EQ(unknown->Title(), "");
    EXPECT_EQ(unknown->AudioLength(), 0);
    EXPECT_EQ(unknown->HDItem(), nullptr);
    EXPECT_THAT(BreakEditModel::RowTexts(*unknown), ElementsAre("0012", "", "0", "0:00"));
    EXPECT_EQ(known->Title(), "Known Cart");
    EXPECT_EQ(known->LogLength(), known->AudioLength());
    EXPECT_THAT(BreakEditModel::RowTexts(*known), ElementsAre("77", "Known Cart", "12.5", "0:13"));
    // Every item made here carries the break's day and time and the values a log line gives.
    EXPECT_EQ(known->BreakTime(), kTenOClock);
    EXPECT_EQ(known->LogDate(), kEditDay);
    EXPECT_EQ(known->ItemKind(), 4);
    EXPECT_EQ(known->SubKind(), 2);
    EXPECT_EQ(known->EngineFieldA(), 50);
    EXPECT_EQ(known->EngineFieldB(), 50);
    EXPECT_EQ(known->FilePosition(), 0);

    // Removing "0012" gives the box 12 to add again; the row after it is selected.
    Model.Select(3, 1);
    std::string cart;
    ASSERT_TRUE(Model.RemoveSelected(3, cart));
    EXPECT_EQ(cart, "12");
    EXPECT_THAT(Carts(3), ElementsAre("77"));
    EXPECT_EQ(Model.ColumnOf(3).Selected, 1);
    ASSERT_TRUE(Model.RemoveSelected(3, cart));
    EXPECT_EQ(Model.ColumnOf(3).Selected, 0);
    EXPECT_FALSE(Model.RemoveSelected(3, cart));
}

TEST_F(BreakEditModelTest, RemovingTheLastRowSelectsTheNewLastRow) {
    Model.LoadBreak(SDate{kEditDay, kTenOClock});
    Model.Select(1, 2);
    std::string cart;
    ASSERT_TRUE(Model.RemoveSelected(1, cart));
    EXPECT_EQ(cart, "200");
    EXPECT_EQ(Model.ColumnOf(1).Selected, 1);
}

// ---- Moving and the buttons ----

TEST(BreakEditButtonRuleTest, RemoveWithARowDownBeforeTheLastUpAfterTheFirst) {
    const struct {
        int32_t k, n;
        bool remove, up, down;
    } cases[] = {
        {0, 3, false, false, false}, {1, 1, true, false, false}, {1, 3, true, false, true},
        {2, 3, true, true, true},    {3, 3, true, true, false},  {4, 3, false, false, false},
    };
    for (const auto& c : cases) {
        const BreakEditModel::ButtonStates states = BreakEditModel::ButtonRule(c.k, c.n);
        EXPECT_EQ(states.Remove, c.remove) << c.k << " of " << c.n;
        EXPECT_EQ(states.Up, c.up) << c.k << " of " << c.n;
        EXPECT_EQ(states.Down, c.down) << c.k << " of " << c.n;
    }
}

TEST_F(BreakEditModelTest, MovingKeepsTheSelectionOnTheItemAndStopsAtTheEnds) {
    Model.LoadBreak(SDate{kEditDay, kTenOClock});
    ASSERT_TRUE(Model.AddCart(1, "77"));
    Model.Select(1, 1);
    EXPECT_FALSE(Model.MoveUp(1));
    ASSERT_TRUE(Model.MoveDown(1));
    ASSERT_TRUE(Model.MoveDown(1));
    EXPECT_THAT(Carts(1), ElementsAre("0200", "77", "100"));
    EXPECT_EQ(Model.ColumnOf(1).Selected, 3);
    EXPECT_FALSE(Model.MoveDown(1));
    EXPECT_THAT(Carts(1), ElementsAre("0200", "77", "100"));
    ASSERT_TRUE(Model.MoveUp(1));
    EXPECT_THAT(Carts(1), ElementsAre("0200", "100", "77"));
    EXPECT_EQ(Model.ColumnOf(1).Selected, 2);
}

// ---- Saving ----

TEST_F(BreakEditModelTest, AStretchLengthThatIsNotCompleteOrIsZeroIsRefusedAndNothingSaved) {
    Model.LoadBreak(SDate{kEditDay, kTenOClock});
    for (const char* length : {"__:__", "1_:30", "01:3_", "00:00"}) {
        Model.SetLengthText(length);
        const BreakEditModel::SaveOutcome outcome = Model.Save();
        EXPECT_TRUE(outcome.Refused) << length;
        EXPECT_FALSE(outcome.Close) << length;
        EXPECT_EQ(outcome.Message, "You must enter a valid length to Time Stretch the Break to");
    }
    EXPECT_THAT(Spy.Journal, IsEmpty());
    // Unchecked, the length does not matter.
    Model.SetChecked(false);
    EXPECT_TRUE(Model.Save().Close);
}

TEST_F(BreakEditModelTest, EachSplitGetsItsBreakWithTheStretchLastThenTheMasterIsToldOnce) {
    Model.LoadBreak(SDate{kEditDay, kTenOClock});
    ASSERT_TRUE(Model.AddCart(3, "77"));
    Model.SetLengthText("02:05");
    const BreakEditModel::SaveOutcome outcome = Model.Save();
    EXPECT_TRUE(outcome.Close);
    EXPECT_TRUE(outcome.Saved);
    EXPECT_THAT(Spy.Journal,
                ElementsAre("Save 1 36000 100,0200,TSTRETCH=125", "Save 2 36000 400,TSTRETCH=125",
                            "AddBreak 3 77,TSTRETCH=125", "Save 3 36000 77,TSTRETCH=125", "LOG EDITED"));
    // The columns' own lists never hold the stretch.
    EXPECT_THAT(Carts(1), ElementsAre("100", "0200"));
}

TEST_F(BreakEditModelTest, EmptySplitsGetNoBreakOfTheStretchAloneAndAnEmptiedBreakIsDeleted) {
    Model.LoadBreak(SDate{kEditDay, kTenOClock});
    std::string cart;
    Model.Select(2, 1);
    ASSERT_TRUE(Model.RemoveSelected(2, cart));
    ASSERT_TRUE(Model.Save().Close);
    // Split 2 emptied: its break is saved empty (deleted); split 3 never had one: untouched.
    EXPECT_THAT(Spy.Journal, ElementsAre("Save 1 36000 100,0200,TSTRETCH=75", "Save 2 36000 ", "LOG EDITED"));
}

TEST_F(BreakEditModelTest, UncheckingTheStretchSavesTheBreakWithoutOne) {
    Model.LoadBreak(SDate{kEditDay, kTenOClock});
    Model.SetChecked(false);
    ASSERT_TRUE(Model.Save().Close);
    EXPECT_THAT(Spy.Journal, ElementsAre("Save 1 36000 100,0200", "Save 2 36000 400", "LOG EDITED"));
}

TEST_F(BreakEditModelTest, ASplitThatCannotSaveIsNamedKeepsItsEditsAndLosesTheBreakItWasGiven) {
    Model.LoadBreak(SDate{kEditDay, kTenOClock});
    ASSERT_TRUE(Model.AddCart(3, "77"));
    Spy.SplitList[2].SaveResult = false;
    BreakEditModel::SaveOutcome outcome = Model.Save();
    EXPECT_FALSE(outcome.Close);
    EXPECT_TRUE(outcome.Saved);
    EXPECT_THAT(outcome.Failed, ElementsAre(3));
    EXPECT_THAT(outcome.Message, ::testing::StartsWith("The break could not be saved into the log of East."));
    EXPECT_THAT(Spy.Journal, ElementsAre("Save 1 36000 100,0200,TSTRETCH=75", "Save 2 36000 400,TSTRETCH=75",
                                         "AddBreak 3 77,TSTRETCH=75", "Save 3 36000 77,TSTRETCH=75",
                                         "RemoveBreak 3 77,TSTRETCH=75", "LOG EDITED"));
    EXPECT_THAT(Spy.SplitList[2].Breaks.size(), 1u);
    EXPECT_THAT(Carts(3), ElementsAre("77"));

    // Nothing saved anywhere: the master hears nothing.
    Spy.Journal.clear();
    for (auto& split : Spy.SplitList) {
        split.SaveResult = false;
    }
    outcome = Model.Save();
    EXPECT_FALSE(outcome.Saved);
    EXPECT_THAT(outcome.Failed, ElementsAre(1, 2, 3));
    EXPECT_THAT(outcome.Message,
                ::testing::StartsWith("The break could not be saved into the log of North, South, East."));
    EXPECT_EQ(std::count(Spy.Journal.begin(), Spy.Journal.end(), "LOG EDITED"), 0);
}

// The warning gives each failed split's own cause (a full disk is not a playing log) and names
// the splits already saved, whose break Cancel cannot take back out.
TEST_F(BreakEditModelTest, TheWarningGivesEachSplitsCauseAndNamesTheSavedSplits) {
    Model.LoadBreak(SDate{kEditDay, kTenOClock});
    Spy.SplitList[1].SaveResult = false;
    Spy.SplitList[1].SaveProblem = "the new log could not be written: File too large";
    BreakEditModel::SaveOutcome outcome = Model.Save();
    EXPECT_THAT(outcome.Failed, ElementsAre(2));
    EXPECT_THAT(outcome.Message,
                ::testing::HasSubstr("\nSouth: the new log could not be written: File too large.\n"));
    EXPECT_THAT(outcome.Message, ::testing::Not(::testing::HasSubstr("playing")));
    EXPECT_THAT(
        outcome.Message,
        ::testing::HasSubstr("It was saved into the log of North, and Cancel does not take it out again."));

    Spy.SplitList[0].SaveResult = false;
    Spy.SplitList[0].SaveProblem = "its log is being copied";
    outcome = Model.Save();
    EXPECT_THAT(outcome.Failed, ElementsAre(1, 2));
    EXPECT_THAT(outcome.Message,
                ::testing::HasSubstr("\nNorth: its log is being copied.\nSouth: the new log"));
    EXPECT_THAT(outcome.Message, ::testing::HasSubstr("It was saved into no log."));
}

// ---- A log delivered while the editor stood ----

// North and South hold the break at 10:00 under scheduler references of their own; East none.
// The scheduler delivers a new log while the editor stands with an edit made: OK writes nothing
// into any log, says so, and gives the break where the new logs hold it to be loaded again.
class BreakEditDeliveryTest : public BreakEditModelTest {
protected:
    static ItemListPtr Spot(float time, const std::string& cart, const std::string& reference) {
        return BreakEditSpy::Break({BreakEditSpy::Item(time, cart, "Spot", 30, 0, reference)});
    }
    void SetUp() override {
        BreakEditModelTest::SetUp();
        Spy.SplitList[0].Breaks = {Spot(kTenOClock, "100", "N1"), Spot(39600, "300", "N2")};
        Spy.SplitList[1].Breaks = {Spot(kTenOClock, "400", "S1")};
        Spy.SplitList[2].Breaks = {};
        Model.LoadBreak(SDate{kEditDay, kTenOClock});
        ASSERT_TRUE(Model.AddCart(1, "77"));
        ASSERT_TRUE(Model.AddCart(3, "77"));
    }
};

TEST_F(BreakEditDeliveryTest, ASaveOverALogDeliveredSinceWritesNothingAndGivesTheBreakAsDelivered) {
    const struct {
        const char* Name;
        // North's delivered breaks; South's log stays as it was, or the break is gone from it.
        std::vector<ItemListPtr> North;
        bool SouthRemoved;
        float ReloadAt; // -1: the break is gone
    } cases[] = {
        {"moved earlier",
         {Spot(kTenOClock - 10, "100", "N1"), Spot(39600, "300", "N2")},
         false,
         kTenOClock - 10},
        {"moved later, another break at its time",
         {Spot(kTenOClock, "101", "N9"), Spot(kTenOClock + 40, "100", "N1"), Spot(39600, "300", "N2")},
         false,
         kTenOClock + 40},
        {"other adverts at its time",
         {Spot(kTenOClock, "101", "N9"), Spot(39600, "300", "N2")},
         false,
         kTenOClock},
        // Gone from North alone, South's still shows it.
        {"removed from one split", {Spot(39600, "300", "N2")}, false, kTenOClock},
        {"removed", {Spot(39600, "300", "N2")}, true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Spy = BreakEditSpy{};
        SetUp();
        Spy.Journal.clear();
        Spy.Deliver(1, c.North);
        if (c.SouthRemoved) {
            Spy.Deliver(2, {});
        }
        const BreakEditModel::SaveOutcome outcome = Model.Save();
        EXPECT_TRUE(outcome.LogReplaced);
        EXPECT_FALSE(outcome.Saved);
        EXPECT_THAT(Spy.Journal, IsEmpty());
        EXPECT_THAT(outcome.Message, ::testing::StartsWith(BreakEditModel::LogReplacedWarning));
        if (c.ReloadAt < 0) {
            EXPECT_EQ(outcome.ReloadAt.Day, 0);
            EXPECT_TRUE(outcome.Close);
            EXPECT_THAT(outcome.Message,
                        ::testing::EndsWith("\nThe break is no longer in the log, so the editor closes."));
        } else {
            EXPECT_EQ(outcome.ReloadAt.Day, kEditDay);
            EXPECT_EQ(outcome.ReloadAt.Seconds, c.ReloadAt);
            EXPECT_FALSE(outcome.Close);
            EXPECT_THAT(outcome.Message,
                        ::testing::EndsWith("\nThe break is shown now as delivered: make your edits again."));
        }
        EXPECT_EQ(Model.BreakNow().Seconds, c.ReloadAt < 0 ? -1.0f : c.ReloadAt);
    }
}

// South's log replaced is enough: the save goes to every split or to none. Loaded again, the
// editor knows the new logs and saves into them.
TEST_F(BreakEditDeliveryTest, AnySplitsNewLogRefusesTheWholeSaveAndTheBreakLoadedAgainSaves) {
    Spy.Journal.clear();
    Spy.Deliver(2, {Spot(kTenOClock, "401", "S1")});
    const BreakEditModel::SaveOutcome refused = Model.Save();
    EXPECT_TRUE(refused.LogReplaced);
    EXPECT_THAT(Spy.Journal, IsEmpty());
    ASSERT_EQ(refused.ReloadAt.Seconds, kTenOClock);

    Model.LoadBreak(refused.ReloadAt);
    EXPECT_THAT(Carts(2), ElementsAre("401"));
    ASSERT_TRUE(Model.AddCart(2, "77"));
    const BreakEditModel::SaveOutcome saved = Model.Save();
    EXPECT_FALSE(saved.LogReplaced);
    EXPECT_TRUE(saved.Close);
    EXPECT_THAT(Spy.Journal, ElementsAre("Save 1 36000 100", "Save 2 36000 401,77", "LOG EDITED"));
}

// A box a save shows (a log that could not be renamed) runs a loop in which a delivery may be
// taken in: the splits after it are not written, and the operator learns which were.
TEST_F(BreakEditDeliveryTest, ALogDeliveredDuringTheSaveStopsItAtThatSplit) {
    Spy.Journal.clear();
    Spy.WhileSaving = [this](int16_t split) {
        if (split == 1) {
            Spy.Deliver(2, {Spot(kTenOClock - 20, "400", "S1")});
        }
    };
    const BreakEditModel::SaveOutcome outcome = Model.Save();
    EXPECT_TRUE(outcome.LogReplaced);
    EXPECT_TRUE(outcome.Saved);
    EXPECT_THAT(Spy.Journal, ElementsAre("Save 1 36000 100,77", "LOG EDITED"));
    EXPECT_THAT(outcome.Message,
                ::testing::HasSubstr("\nThey were saved into the log of North before it came.\n"));
    // North's own save is no delivery: the break stands at 10:00 there.
    EXPECT_EQ(outcome.ReloadAt.Seconds, kTenOClock);
}

} // namespace
