// The hardware manager window offscreen over the real manager and a simulated card: the list
// rows and colours, ticks that switch lines, the refresh only in the normal state, the tray
// icon's actions and the window that hides instead of closing (minimised where no tray exists).
#include "hardware/HardwareTest.h"

#include "hardware/cHardwareManager3.h"
#include "hardware/ui/cHardwareManagerLayout.h"
#include "hardware/ui/frmHardwareManager3.h"
#include "support/fakes/RecordingHardwareCallback.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The window runs over a real manager whose card 1 is simulated, so a tick or a pass goes through
// the same calls as in use, and Callback records the switching. Tests normally start with
// MakeWindow, then change line states or act on the window and look at the list. Row counts from 0
// with the card's own row first, so the lines of card 1 stand in rows 1 to 32.
class frmHardwareManager3Test : public HardwareTest {
protected:
    void SetUp() override {
        HardwareTest::SetUp();
        HardwareManager = &Manager;
        HardwareCallback = &Callback;
        // Card 1: 16 inputs, then 16 outputs; cards 2 and 3 not in use.
        SimulateCards(Card(1, "InputChannels=16\r\nOutputChannels=16\r\n"));
        HardwareCard& card = Cards(1);
        card.Type = Hardware3_FN::CardTypeAdvantech;
        card.Reference = 1;
        // The loop below depends on NumberOfLines and NumberOfInputs, so the counts must be worked
        // out from the card's type and reference first.
        Hardware3_FN::GetNumberHardwareLines(card, true);
        for (int16_t m = 1; m <= card.NumberOfLines; ++m) {
            card.Lines(m).Type = m <= card.NumberOfInputs ? 1 : 2;
        }
        card.Lines(17).Description = "On air light";
        // An action other than 0 is what makes the "Assigned" column say "Yes" for this line; the
        // other lines keep none.
        card.Lines(17).Action = 151;
    }
    void TearDown() override {
        // The window was built on a reference to Manager, so it goes before the manager's devices
        // are unloaded.
        Window.reset();
        // Both pointers lead to members of this fixture, which is destroyed after each test.
        // Clearing them keeps them from pointing at dead objects.
        HardwareCallback = nullptr;
        HardwareManager = nullptr;
        Manager.UnloadDevices();
        HardwareTest::TearDown();
    }
    void MakeWindow(bool trayAvailable) {
        // The window exists before the settings are loaded, and Load comes last. The tray test
        // goes through the same three steps by hand because it acts on the window between them.
        Window = std::make_unique<frmHardwareManager3>(Manager, trayAvailable);
        Manager.LoadSettings(true);
        Window->Load();
    }
    QTreeWidgetItem* Row(int index) const { return Window->lvwHardware()->topLevelItem(index); }
    // The row of a line, by its HardwareNo.
    QTreeWidgetItem* LineRow(int16_t hardwareNo) const { return Row(Manager.CardListBase(1) + hardwareNo - 2); }

    // Window is declared after the manager and therefore destroyed before it, even if TearDown did
    // not reset it.
    cHardwareManager3 Manager;
    RecordingHardwareCallback Callback;
    std::unique_ptr<frmHardwareManager3> Window;
};

TEST_F(frmHardwareManager3Test, TheListShowsTheModelsRowsInTheirColours) {
    MakeWindow(false);
    QTreeWidget* list = Window->lvwHardware();
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Tarnwell Hardware Manager v3"));
    ASSERT_EQ(list->columnCount(), 4);
    QTreeWidgetItem* header = list->headerItem();
    EXPECT_EQ(header->text(0), QStringLiteral("Ref"));
    EXPECT_EQ(header->text(1), QStringLiteral("Status"));
    EXPECT_EQ(header->text(2), QStringLiteral("Description"));
    EXPECT_EQ(header->text(3), QStringLiteral("Assigned"));
    ASSERT_EQ(list->topLevelItemCount(), static_cast<int>(Manager.Rows().size()));
    // One row for card 1, 32 for its lines and one for each of the two unused cards.
    ASSERT_EQ(list->topLevelItemCount(), 1 + 32 + 2);

    QTreeWidgetItem* card = Row(0);
    EXPECT_EQ(card->text(0), QStringLiteral("---"));
    EXPECT_EQ(card->text(1), QStringLiteral("(Card 1)"));
    EXPECT_EQ(card->text(2), QStringLiteral("(Advantech Card)"));
    EXPECT_EQ(card->text(3), QStringLiteral("---"));
    // Taken from the window's own palette instead of a fixed value, so the check holds under
    // whatever style the tests run with.
    const QColor grey = Window->palette().color(QPalette::Disabled, QPalette::Text);
    EXPECT_EQ(card->foreground(2).color(), grey);
    // Card 2 follows directly on the 32 lines: row 0 is card 1, rows 1 to 32 are its lines.
    EXPECT_EQ(Row(33)->text(2), QStringLiteral("(Not in use)"));

    QTreeWidgetItem* input = LineRow(1);
    EXPECT_EQ(input->text(0), QStringLiteral("1"));
    // The lines' numbers in the legend's colours, dark enough to read on white.
    EXPECT_EQ(input->foreground(0).color(), QColor(192, 0, 0));
    EXPECT_EQ(input->text(3), QStringLiteral("No"));
    QTreeWidgetItem* output = LineRow(17);
    EXPECT_EQ(output->text(0), QStringLiteral("17"));
    EXPECT_EQ(output->foreground(0).color(), QColor(0, 128, 0));
    EXPECT_EQ(output->text(2), QStringLiteral("On air light"));
    EXPECT_EQ(output->text(3), QStringLiteral("Yes"));
    EXPECT_EQ(output->checkState(0), Qt::Unchecked);

    EXPECT_EQ(Window->lblInput()->text(), QStringLiteral("Red=Input"));
    EXPECT_EQ(Window->lblInput()->palette().color(QPalette::WindowText), QColor(192, 0, 0));
    EXPECT_EQ(Window->lblOutput()->text(), QStringLiteral("Green=Output"));
    EXPECT_EQ(Window->lblOutput()->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    // The legend's halves keep clear of each other; the card's "(Card 1)" shows whole.
    EXPECT_GT(Window->lblOutput()->x(), Window->lblInput()->geometry().right() + 8);
    EXPECT_GE(list->columnWidth(1), list->fontMetrics().horizontalAdvance(QStringLiteral("(Card 1)")) + 6);
}

TEST_F(frmHardwareManager3Test, TickingALineSwitchesItAndACardRowStaysUnticked) {
    MakeWindow(false);
    // Without a tray the window starts minimised, so it is brought to the normal state first. The
    // calls are cleared after that, so that only the ticks below are counted.
    Window->Restore();
    Callback.Calls.clear();

    // Setting the check state from code raises the same change signal as a user's tick. The window
    // has to take the tick back, since a card row has no line to switch.
    Row(0)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(Row(0)->checkState(0), Qt::Unchecked);
    EXPECT_THAT(Callback.Calls, IsEmpty());

    LineRow(17)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(Cards(1).Lines(17).State);
    ASSERT_FALSE(Callback.Calls.empty());
    // The call reads card, line and new state. Only the first one is compared, because switching a
    // line can bring further calls after "Pre".
    EXPECT_EQ(Callback.Calls.front(), "Pre 1,17,1");

    // Without clearing, front() would still be the call from switching the line on.
    Callback.Calls.clear();
    LineRow(17)->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(Cards(1).Lines(17).State);
    ASSERT_FALSE(Callback.Calls.empty());
    EXPECT_EQ(Callback.Calls.front(), "Pre 1,17,0");

    // A tick on an input line runs it as if the input had come on.
    Callback.Calls.clear();
    LineRow(3)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(Callback.Calls.front(), "Pre 1,3,1");
    EXPECT_TRUE(Cards(1).Lines(3).State);
}

TEST_F(frmHardwareManager3Test, ThePollRefreshesTheListOnlyInTheNormalState) {
    MakeWindow(true);
    ASSERT_FALSE(Window->isVisible());
    EXPECT_FALSE(Manager.RefreshListOnPoll());

    // Hidden: a pass leaves the list as it was.
    Cards(1).Lines(17).State = true;
    Cards(1).Lines(18).State = true;
    Cards(1).Lines(18).Flash = true;
    Manager.UpdateHardware(cHardwareManager3::UpdateInputs | cHardwareManager3::UpdateOutputs);
    EXPECT_EQ(LineRow(17)->checkState(0), Qt::Unchecked);

    // Restored, the list is refreshed at once and then at every pass.
    Window->Restore();
    EXPECT_TRUE(Window->isVisible());
    EXPECT_TRUE(Manager.RefreshListOnPoll());
    EXPECT_EQ(LineRow(17)->checkState(0), Qt::Checked);
    EXPECT_EQ(LineRow(17)->text(1), QStringLiteral("On"));
    EXPECT_EQ(LineRow(18)->text(1), QStringLiteral("Flash"));
    Cards(1).Lines(19).State = true;
    Manager.UpdateHardware(cHardwareManager3::UpdateInputs | cHardwareManager3::UpdateOutputs);
    EXPECT_EQ(LineRow(19)->checkState(0), Qt::Checked);

    // Maximised: neither the pass nor anything else refreshes it.
    Window->showMaximized();
    EXPECT_FALSE(Manager.RefreshListOnPoll());
    Cards(1).Lines(20).State = true;
    Manager.UpdateHardware(cHardwareManager3::UpdateInputs | cHardwareManager3::UpdateOutputs);
    EXPECT_EQ(LineRow(20)->checkState(0), Qt::Unchecked);
}

TEST(cHardwareManagerLayoutTest, TrayReasonsMapToTheirActions) {
    using Layout = cHardwareManagerLayout;
    using Reason = Layout::TrayReason;
    using Action = Layout::TrayAction;
    const struct {
        Reason reason;
        bool viewEnabled;
        Action action;
    } cases[] = {
        {Reason::Trigger, true, Action::Restore},      {Reason::DoubleClick, true, Action::Restore},
        {Reason::Context, true, Action::PopupMenu},    {Reason::MiddleClick, true, Action::Nothing},
        {Reason::Unknown, true, Action::Nothing},      {Reason::Trigger, false, Action::Nothing},
        {Reason::Context, false, Action::Nothing},
    };
    // A single and a double click both restore, and with viewing disabled even those reasons that
    // otherwise act lead to nothing. The reason is printed as a number to tell which case failed.
    for (const auto& c : cases) {
        EXPECT_EQ(Layout::ActionFor(c.reason, c.viewEnabled), c.action) << static_cast<int>(c.reason);
    }
}

TEST(cHardwareManagerLayoutTest, TheListAndLabelsKeepTheirMargins) {
    // The arguments are the width, the height and the label height. The label top is 5025-60-195 =
    // 4770, and the list above it is 4770-180 = 4590 high.
    const cHardwareManagerLayout::Places places = cHardwareManagerLayout::LayOut(6390, 5025, 195);
    EXPECT_EQ(places.LabelTop, 5025 - 60 - 195);
    EXPECT_EQ(places.ListWidth, 6150);
    EXPECT_EQ(places.ListHeight, places.LabelTop - 180);
    // The description column takes what the other columns and the allowances leave over, here
    // 3420, so it is the one that changes with the width.
    EXPECT_EQ(places.ColumnWidths[2], 6150 - 90 - 225 - 720 - 795 - 900);
    // The list is 240 narrower than the window, as 6390 gives 6150. A width of 100 would give
    // -140, which is held at 0.
    EXPECT_EQ(cHardwareManagerLayout::LayOut(100, 100, 195).ListWidth, 0);
}

TEST_F(frmHardwareManager3Test, TheTrayIconRestoresOnAClickAndOffersRestoreOnTheRightButton) {
    Window = std::make_unique<frmHardwareManager3>(Manager, true);
    // Before the window has loaded, the icon is not acted upon.
    Window->TrayActivated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(Window->isVisible());

    Manager.LoadSettings(true);
    Window->Load();
    ASSERT_NE(Window->TrayIcon(), nullptr);
    EXPECT_EQ(Window->TrayIcon()->toolTip(), QStringLiteral("Tarnwell Hardware Manager"));
    EXPECT_TRUE(Window->ViewEnabled());
    // With a tray, Load only puts up the icon; the window stays hidden until it is asked for.
    EXPECT_FALSE(Window->isVisible());

    Window->TrayActivated(QSystemTrayIcon::MiddleClick);
    EXPECT_FALSE(Window->isVisible());
    Window->TrayActivated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(Window->isVisible());
    EXPECT_FALSE(Window->isMinimized());

    // The close box sends it back to the tray; a double click brings it back.
    EXPECT_FALSE(Window->close());
    EXPECT_FALSE(Window->isVisible());
    Window->TrayActivated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(Window->isVisible());

    // Escape hides it too; the right button opens the menu with its one item.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key before it returns and without the window needing the focus, so
    // the result can be checked on the next line. It does not take ownership, which allows the
    // event to live on the stack.
    QApplication::sendEvent(Window.get(), &escape);
    EXPECT_FALSE(Window->isVisible());
    Window->TrayActivated(QSystemTrayIcon::Context);
    QMenu* menu = Window->mPopupSys();
    // The menu is open when TrayActivated returns, so it is shown without waiting for a choice. A
    // menu that waited would stop the test here.
    EXPECT_TRUE(menu->isVisible());
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("&Restore"));
    menu->actions()[0]->trigger();
    // trigger() runs the action without a click on the menu, so the menu has to be closed by hand.
    menu->hide();
    EXPECT_TRUE(Window->isVisible());
    EXPECT_FALSE(Window->isMinimized());

    // The program's unload goes ahead and takes the icon away.
    Window->Unload();
    EXPECT_FALSE(Window->isVisible());
    EXPECT_EQ(Window->TrayIcon(), nullptr);
}

TEST_F(frmHardwareManager3Test, WithoutATrayTheWindowIsMinimisedNotHidden) {
    MakeWindow(false);
    EXPECT_EQ(Window->TrayIcon(), nullptr);
    EXPECT_TRUE(Window->isVisible());
    // Load itself minimises the window here, as there is no icon from which a hidden window could
    // be brought back.
    EXPECT_TRUE(Window->isMinimized());

    Window->Restore();
    EXPECT_FALSE(Window->isMinimized());
    EXPECT_FALSE(Window->close());
    // Qt counts a minimised window as visible, so both checks are needed to tell minimised from
    // hidden.
    EXPECT_TRUE(Window->isVisible());
    EXPECT_TRUE(Window->isMinimized());
    EXPECT_FALSE(Manager.RefreshListOnPoll());
}

} // namespace
