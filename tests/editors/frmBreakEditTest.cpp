// The break editor on screen: Enter in a cart box adds its cart and leaves the dialog open,
// Enter elsewhere is OK; the cart box takes digits only, typed or pasted; removing and moving
// through the buttons; the columns and the scroll bar for the number of splits; "Browse"
// through the media browser when there is one; the length warning on OK.
#include "BreakEditSpy.h"

#include "controls/ControlUnits.h"
#include "controls/uHoverButton.h"
#include "editors/frmBreakEdit.h"
#include "mainwindow/IAuxiliaryServices.h"
#include "support/TestDataRoot.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;

// This is the count of days that the window title shows as 2026-12-14, so a change here must be
// carried into the title expected further down.
constexpr int32_t kFormDay = 46370;
// Times are seconds since midnight: 10 * 3600 = 36000, the same number that the journal lines
// print after the split's number.
constexpr float kFormTenOClock = 36000;

// Stands in for the media browser: it notes what it was asked and returns Answer at once, without
// any window. Answer starts out empty, which the dialog takes as no cart chosen.
class FakeMediaBrowser : public IAuxiliaryServices {
public:
    std::vector<std::string> Asked;
    std::string Answer;
    std::string BrowseForCart(const std::string& InitialHDRef, bool ShowModal) override {
        // The reference and the mode are joined into one string, so a single comparison such as "5
        // modeless" checks both.
        Asked.push_back(InitialHDRef + (ShowModal ? " modal" : " modeless"));
        return Answer;
    }
    void ShowSupportFile() override {}
};

class frmBreakEditTest : public PlatformTest {
protected:
    // Splits with one break each at 10:00: split n holds carts "n01" and "n02".
    void Splits(int16_t count) {
        // Counting from 1 keeps the split's name and its cart numbers in step: split 2 gets "201"
        // and "202". Splits from an earlier call are not cleared here, so a test that builds twice
        // has to empty Spy.SplitList itself.
        for (int16_t n = 1; n <= count; ++n) {
            const std::string first = std::to_string(n) + "01";
            const std::string second = std::to_string(n) + "02";
            Spy.Add("Split " + std::to_string(n), kFormDay).Breaks = {
                Spy.Break({Spy.Item(kFormTenOClock, first, "First", 30),
                           Spy.Item(kFormTenOClock, second, "Second", 20)})};
        }
    }
    // The dialog works on the fixture's Spy, so splits must be set up before this call, and the
    // returned dialog has to go before Spy does.
    std::unique_ptr<frmBreakEdit> Open(IAuxiliaryServices* browser = nullptr) {
        auto dialog = std::make_unique<frmBreakEdit>(Spy);
        dialog->Auxiliary = browser;
        dialog->LoadBreak(SDate{kFormDay, kFormTenOClock});
        dialog->show();
        // Qt gives keyboard focus to a widget only in the active window, and the tests for Enter
        // and Delete depend on hasFocus and on focus changes.
        QApplication::setActiveWindow(dialog.get());
        return dialog;
    }
    // Sends press and release straight to the widget, without the window system. A key the widget
    // ignores still passes up to its parents, which is how Return in a list reaches the dialog.
    // The text matters for typing, since a line edit inserts the event's text and not its key
    // code.
    static void Key(QWidget* widget, int key, const QString& text = QString()) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(widget, &release);
    }
    // Reads the first column from top to bottom. That column holds the cart numbers, so the result
    // gives both content and order.
    static std::vector<std::string> Rows(const QTreeWidget* list) {
        std::vector<std::string> rows;
        for (int r = 0; r < list->topLevelItemCount(); ++r) {
            rows.push_back(list->topLevelItem(r)->text(0).toStdString());
        }
        return rows;
    }

    // Holds the splits the dialog edits and the Journal of what was saved. It belongs to the
    // fixture, so each test starts with a fresh one.
    BreakEditSpy Spy;
};

TEST_F(frmBreakEditTest, EnterInACartBoxAddsItsCartAndOnlyElsewhereConfirmsTheDialog) {
    Splits(2);
    const auto dialog = Open();
    const frmBreakEdit::SplitColumn& second = dialog->Columns[1];
    second.txtAddHDRef->setFocus();
    // Lets the pending focus events run, because the default state of OK depends on which widget
    // has the focus.
    QApplication::processEvents();
    ASSERT_TRUE(second.txtAddHDRef->hasFocus());
    // While a cart box has the focus, OK must not be the default button, or Enter would close the
    // dialog instead of adding the cart.
    EXPECT_FALSE(dialog->cmdOK->isDefault());
    // The full stop is refused, so three keys leave "77". The character doubles as the key code
    // because Qt's codes for digits and the full stop equal their ASCII values.
    for (const char* typed : {"7", ".", "7"}) {
        Key(second.txtAddHDRef, typed[0], QString::fromLatin1(typed));
    }
    EXPECT_EQ(second.txtAddHDRef->text(), QStringLiteral("77"));
    EXPECT_TRUE(second.cmdAddHD->isEnabled());
    Key(second.txtAddHDRef, Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_THAT(Rows(second.lvwSplit), ElementsAre("201", "202", "77"));
    EXPECT_EQ(second.txtAddHDRef->text(), QString());
    EXPECT_FALSE(second.cmdAddHD->isEnabled());
    // Adding a cart changes the dialog's own copy of the break; the journal stays empty until OK.
    EXPECT_TRUE(Spy.Journal.empty());

    second.lvwSplit->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(dialog->cmdOK->isDefault());
    // The list leaves Return unhandled, so it travels up to the dialog, which presses its default
    // button, by now OK again.
    Key(second.lvwSplit, Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The untouched first split is saved as well, and the edit is announced once, after both
    // saves.
    EXPECT_THAT(Spy.Journal, ElementsAre("Save 1 36000 101,102", "Save 2 36000 201,202,77", "LOG EDITED"));
}

TEST_F(frmBreakEditTest, APasteOfAnythingButDigitsNeverReachesTheCartBox) {
    Splits(1);
    const auto dialog = Open();
    QLineEdit* box = dialog->Columns[0].txtAddHDRef;
    for (const char* pasted : {"12|34", "12\r\n34", "1.5", "123456"}) {
        box->clear();
        // insert() applies the box's validator and length limit as a paste does, whereas setText()
        // would skip the validator.
        box->insert(QString::fromLatin1(pasted));
        // Two outcomes are allowed: the text is refused whole, or "123456" is cut to five digits.
        // A cleaned-up "1234" from "12|34" would fail, as it would be a cart nobody asked for.
        EXPECT_TRUE(box->text().isEmpty() || box->text() == QStringLiteral("12345")) << pasted;
        EXPECT_FALSE(box->text().contains(QLatin1Char('|')) || box->text().contains(QLatin1Char('\n')))
            << pasted;
    }
}

TEST_F(frmBreakEditTest, TheButtonsFollowTheSelectionAndRemovingGivesTheCartBack) {
    Spy.Add("Only", kFormDay).Breaks = {
        Spy.Break({Spy.Item(kFormTenOClock, "0012", "A", 30), Spy.Item(kFormTenOClock, "34", "B", 20),
                   Spy.Item(kFormTenOClock, "56", "C", 10)})};
    const auto dialog = Open();
    const frmBreakEdit::SplitColumn& column = dialog->Columns[0];
    // Loading a break selects no row, so there is nothing to remove yet.
    EXPECT_FALSE(column.cmdRemoveHD->isEnabled());
    column.lvwSplit->setCurrentItem(column.lvwSplit->topLevelItem(0));
    EXPECT_TRUE(column.cmdRemoveHD->isEnabled());
    EXPECT_FALSE(column.cmdMoveHDUp->isEnabled());
    EXPECT_TRUE(column.cmdMoveHDDown->isEnabled());
    column.cmdMoveHDDown->click();
    EXPECT_THAT(Rows(column.lvwSplit), ElementsAre("34", "0012", "56"));
    // The selection moves along with the cart. It now stands in the middle row, where both
    // directions are open.
    EXPECT_TRUE(column.cmdMoveHDUp->isEnabled());
    column.cmdRemoveHD->click();
    EXPECT_THAT(Rows(column.lvwSplit), ElementsAre("34", "56"));
    // The removed cart returns to the box as a number, so "0012" comes back as "12".
    EXPECT_EQ(column.txtAddHDRef->text(), QStringLiteral("12"));
    // The row now at the removed one's place is selected: the last one.
    EXPECT_FALSE(column.cmdMoveHDDown->isEnabled());
    EXPECT_TRUE(column.cmdMoveHDUp->isEnabled());
    // Cart "56" is 10 seconds long, shown as minutes and seconds.
    EXPECT_EQ(column.lvwSplit->topLevelItem(1)->text(3), QStringLiteral("0:10"));
    EXPECT_TRUE(column.lvwSplit->isColumnHidden(2));
}

TEST_F(frmBreakEditTest, DeleteInASplitsListRemovesItsSelectedRowAsTheRemoveButtonDoes) {
    Splits(2);
    const auto dialog = Open();
    const frmBreakEdit::SplitColumn& second = dialog->Columns[1];
    second.lvwSplit->setFocus();
    QApplication::processEvents();
    // Nothing selected: nothing goes, and the dialog stays.
    second.lvwSplit->setCurrentItem(nullptr);
    // Current row and selection are separate in Qt, and a list that receives the focus may make a
    // row current by itself, so both are cleared.
    second.lvwSplit->clearSelection();
    Key(second.lvwSplit, Qt::Key_Delete);
    EXPECT_THAT(Rows(second.lvwSplit), ElementsAre("201", "202"));

    second.lvwSplit->setCurrentItem(second.lvwSplit->topLevelItem(0));
    Key(second.lvwSplit, Qt::Key_Delete);
    EXPECT_THAT(Rows(second.lvwSplit), ElementsAre("202"));
    EXPECT_EQ(second.txtAddHDRef->text(), QStringLiteral("201")) << "the cart comes back to its box";
    EXPECT_THAT(Rows(dialog->Columns[0].lvwSplit), ElementsAre("101", "102"))
        << "only the split with the keys";
    EXPECT_TRUE(second.lvwSplit->hasFocus());
    // No row is picked by hand here: the first removal must have selected "202" and left the focus
    // in the list, so that Delete can be pressed repeatedly.
    Key(second.lvwSplit, Qt::Key_Delete);
    EXPECT_TRUE(Rows(second.lvwSplit).empty());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(Spy.Journal.empty()) << "nothing is saved before OK";
}

TEST_F(frmBreakEditTest, FiveSplitsScrollByOneColumnAndFourShowWhole) {
    // Four and five lie on either side of the limit: four columns fit, the fifth brings up the
    // scroll bar.
    for (const int16_t count : {4, 5}) {
        Spy.SplitList.clear();
        Splits(count);
        const auto dialog = Open();
        ASSERT_EQ(dialog->Columns.size(), static_cast<std::size_t>(count));
        EXPECT_EQ(dialog->Columns[4 - 1].lblSplitName->text(), QStringLiteral("Split 4"));
        if (count == 4) {
            EXPECT_TRUE(dialog->hscrSplits->isHidden());
            // Sizes are compared in twips, so the least width for four columns is 4 * 3075 = 12300
            // whatever the pixel size.
            EXPECT_GE(dialog->Twips(dialog->picSplitsScroller->width()), 4 * 3075);
            EXPECT_GE(dialog->picSplitsScroller->width(), dialog->picSplits->width());
            continue;
        }
        ASSERT_FALSE(dialog->hscrSplits->isHidden());
        // A step of one column, as wide as this font needs: from one column's cart box to the
        // next one's, less the room before the first.
        const int32_t column =
            dialog->Twips(dialog->Columns[1].txtAddHDRef->x() - dialog->Columns[0].txtAddHDRef->x()) - 60;
        EXPECT_GE(dialog->hscrSplits->pageStep(), 2955);
        // The tolerance of 15 twips is one pixel at 96 dots per inch, enough for rounding between
        // the units.
        EXPECT_NEAR(dialog->hscrSplits->pageStep(), column, 15);
        const int before = dialog->picSplits->x();
        dialog->hscrSplits->triggerAction(QAbstractSlider::SliderPageStepAdd);
        // Scrolling right moves picSplits to the left inside its scroller, so its x falls and the
        // old value less the new one is the distance.
        EXPECT_NEAR(dialog->Twips(before - dialog->picSplits->x()), dialog->hscrSplits->pageStep(), 15);
        // The bar shows whole inside its tab.
        const QWidget* page = dialog->picSplitsScroller->parentWidget();
        EXPECT_LE(dialog->picSplitsScroller->geometry().bottom(), page->height());
        // The last column can be scrolled fully into view.
        dialog->hscrSplits->setValue(dialog->hscrSplits->maximum());
        const QWidget* lastAdd = dialog->Columns.back().cmdAddHD;
        // The button's position is relative to picSplits; adding the x of picSplits, negative once
        // scrolled, turns it into the scroller's coordinates.
        EXPECT_LE(dialog->picSplits->x() + lastAdd->x() + lastAdd->width(),
                  dialog->picSplitsScroller->width());
    }
}

TEST_F(frmBreakEditTest, BrowseIsThereOnlyWithAMediaBrowserAndAddsTheChosenCart) {
    Splits(1);
    // This dialog has no browser and is destroyed at the end of the statement, before the next one
    // opens.
    EXPECT_FALSE(Open()->Columns[0].cmdBrowse->isEnabled());

    // Declared before the dialog that keeps a pointer to it, so it is destroyed after that dialog.
    FakeMediaBrowser browser;
    const auto dialog = Open(&browser);
    const frmBreakEdit::SplitColumn& column = dialog->Columns[0];
    ASSERT_TRUE(column.cmdBrowse->isEnabled());
    column.txtAddHDRef->setText(QStringLiteral("5"));
    column.cmdBrowse->click();
    // The cart in the box is handed over as the starting reference. With the empty answer no row
    // is added and the "5" stays in the box.
    EXPECT_THAT(browser.Asked, ElementsAre("5 modeless"));
    EXPECT_THAT(Rows(column.lvwSplit), ElementsAre("101", "102"));
    EXPECT_EQ(column.txtAddHDRef->text(), QStringLiteral("5"));

    browser.Answer = "88";
    column.cmdBrowse->click();
    EXPECT_THAT(Rows(column.lvwSplit), ElementsAre("101", "102", "88"));
    // A reference that is not a cart number is not taken.
    browser.Answer = "12|34";
    column.cmdBrowse->click();
    EXPECT_THAT(Rows(column.lvwSplit), ElementsAre("101", "102", "88"));
}

// A split whose log cannot be written: the warning gives its cause and the split saved, and the
// window stays open with the edits, so OK can try again.
TEST_F(frmBreakEditTest, ASplitWhoseLogCannotBeWrittenWarnsAndTheWindowKeepsTheEdits) {
    Splits(2);
    // Just the second split fails, so the first is already saved when the warning appears, and the
    // one message has to report both.
    Spy.SplitList[1].SaveResult = false;
    Spy.SplitList[1].SaveProblem = "the new log could not be written: File too large";
    const auto dialog = Open();
    const frmBreakEdit::SplitColumn& second = dialog->Columns[1];
    second.txtAddHDRef->setText(QStringLiteral("77"));
    second.cmdAddHD->click();
    dialog->cmdOK->click();
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_THAT(Messages.Messages[0].Text,
                ::testing::HasSubstr("Split 2: the new log could not be written: File too large."));
    EXPECT_THAT(Messages.Messages[0].Text, ::testing::HasSubstr("saved into the log of Split 1,"));
    EXPECT_EQ(Messages.Messages[0].IconKind, MessageService::Icon::Exclamation);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_THAT(Rows(second.lvwSplit), ElementsAre("201", "202", "77"));

    Spy.SplitList[1].SaveResult = true;
    dialog->cmdOK->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // Contains is used because the journal may also hold entries from the first, partly successful
    // OK.
    EXPECT_THAT(Spy.Journal, ::testing::Contains("Save 2 36000 201,202,77"));
}

// The scheduler delivers a new log while the editor stands: OK writes nothing, the box says so,
// and the window shows the break as delivered (moved ten seconds earlier, with the delivered
// carts), or closes where the log no longer holds it.
TEST_F(frmBreakEditTest, OkAfterADeliveryWritesNothingSaysSoAndShowsTheBreakAsDelivered) {
    // Builds a break of one spot. The loaded and the delivered spot differ in time and cart but
    // share the reference "S1", and the window still shows the delivered one as its break.
    const auto spot = [](float time, const std::string& cart, const std::string& reference) {
        return BreakEditSpy::Break({BreakEditSpy::Item(time, cart, "Spot", 30, 0, reference)});
    };
    for (const bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "removed" : "moved");
        // Both rounds share one fixture, so splits, journal and messages start afresh. The dialog
        // of the round before is already gone, as it lives inside the loop body.
        Spy = BreakEditSpy{};
        Messages.Messages.clear();
        Spy.Add("Split 1", kFormDay).Breaks = {spot(kFormTenOClock, "101", "S1")};
        const auto dialog = Open();
        dialog->Columns[0].txtAddHDRef->setText(QStringLiteral("77"));
        dialog->Columns[0].cmdAddHD->click();
        if (removed) {
            // An empty delivery leaves the log without the break, which is the case where the
            // window closes.
            Spy.Deliver(1, {});
        } else {
            // 36000 - 10 = 35990 seconds, shown as 09:59:50 in the title and label and written as
            // 35990 in the journal.
            Spy.Deliver(1, {spot(kFormTenOClock - 10, "105", "S1")});
        }
        dialog->cmdOK->click();
        EXPECT_THAT(Spy.Journal, ::testing::IsEmpty());
        ASSERT_EQ(Messages.Messages.size(), 1u);
        EXPECT_TRUE(Messages.Messages[0].Modal);
        EXPECT_THAT(Messages.Messages[0].Text, ::testing::StartsWith(BreakEditModel::LogReplacedWarning));
        // Even when the window closes by itself the result is not Accepted, so a caller cannot
        // take it for a saved edit.
        EXPECT_NE(dialog->result(), QDialog::Accepted);
        if (removed) {
            EXPECT_FALSE(dialog->isVisible());
            continue;
        }
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Edit Log : 2026-12-14 09:59:50"));
        EXPECT_EQ(dialog->lblBreakTime->text(), QStringLiteral("09:59:50"));
        // The added "77" is dropped together with the old "101"; edits are not merged into the
        // delivered break.
        EXPECT_THAT(Rows(dialog->Columns[0].lvwSplit), ElementsAre("105"));
        // OK now saves into the log delivered.
        dialog->cmdOK->click();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_THAT(Spy.Journal, ElementsAre("Save 1 35990 105", "LOG EDITED"));
    }
}

TEST_F(frmBreakEditTest, OkWithAnIncompleteStretchLengthWarnsAndStaysOpen) {
    Splits(1);
    // The stretch is an item of the break itself. Its 75 seconds are loaded into the length box as
    // 01:15, and the check box is ticked.
    Spy.SplitList[0].Breaks[0]->Add(Spy.Item(kFormTenOClock, "TSTRETCH", "", 0, 75));
    const auto dialog = Open();
    EXPECT_TRUE(dialog->chkBreakLength->isChecked());
    EXPECT_TRUE(dialog->mskBreakLength->isEnabled());
    EXPECT_EQ(dialog->mskBreakLength->displayText(), QStringLiteral("01:15"));
    // One digit does not fill the masked minutes and seconds, so OK stops before saving anything.
    dialog->mskBreakLength->setText(QStringLiteral("1"));
    dialog->cmdOK->click();
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].Text, "You must enter a valid length to Time Stretch the Break to");
    EXPECT_EQ(Messages.Messages[0].IconKind, MessageService::Icon::Exclamation);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(Spy.Journal.empty());

    // Unchecked, the box is disabled and the break is saved without a stretch.
    dialog->chkBreakLength->setChecked(false);
    EXPECT_FALSE(dialog->mskBreakLength->isEnabled());
    dialog->cmdOK->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The stretch item is left out of the saved carts, and the unfinished length no longer holds
    // up OK.
    EXPECT_THAT(Spy.Journal, ElementsAre("Save 1 36000 101,102", "LOG EDITED"));
}

} // namespace
