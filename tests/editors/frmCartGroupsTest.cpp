// The split-group editor on the offscreen platform: what it opens on, the cart boxes and
// Enter, the fields bound to the selected group, the scrolling strip, the ways of closing it
// and another program's change found at OK.
#include "SplitGroupsFixture.h"

#include "controls/ControlUnits.h"
#include "controls/uHoverButton.h"
#include "editors/cEditorsServices.h"
#include "editors/frmCartGroups.h"
#include "platform/FileHelper.h"
#include "platform/TextCodec.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>

#include <gmock/gmock.h>

#include <functional>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Drives the split-group editor through its own widgets and compares three places after each step:
// the dialog's working copy behind Model(), the live lists of the splits, and the stored group
// files. A test seeds groups and carts, calls Load with the number of splits and then Open, as the
// dialog is built from what Load prepared. Edits have to reach the working copy at once, while the
// live lists and the files change only through OK. A derived fixture makes the write of one file
// fail and checks that memory and disk still agree. The last test goes in through the editor
// service and plays the group it has just filled.
class frmCartGroupsTest : public SplitGroupsFixture {
protected:
    // The dialog is built from *Splits and *Settings, so it has to be destroyed before the base
    // fixture takes those down.
    void TearDown() override {
        m_dialog.reset();
        SplitGroupsFixture::TearDown();
    }

    // The returned reference lasts until the next Open, which replaces the dialog, or until
    // TearDown. Showing and activating the window and then running the event queue gives the
    // dialog the keyboard focus, without which Type and Press would find no focused widget to send
    // to.
    frmCartGroups& Open() {
        m_dialog = std::make_unique<frmCartGroups>(*Splits, *Settings);
        m_dialog->show();
        m_dialog->activateWindow();
        QCoreApplication::processEvents();
        return *m_dialog;
    }

    static void Focus(QWidget* widget) {
        widget->setFocus();
        QCoreApplication::processEvents();
    }
    // Keys as typed into the focused box, each character its own key press.
    static void Type(const QString& text) {
        // The key code is 0 and the character travels as the event's text, which is what a line
        // edit inserts. Sending the characters singly lets the box refuse one and still take the
        // next. The focused widget is looked up again for each, so a key that moved the focus
        // would redirect the rest.
        for (const QChar character : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
            QApplication::sendEvent(QApplication::focusWidget(), &press);
        }
    }
    // Sends a bare key code with no text, for keys such as Return and Escape, then runs the queue
    // so that whatever the key set off has finished before the caller checks it.
    static void Press(int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &press);
        QCoreApplication::processEvents();
    }
    // Gives the rows as displayed, which is the plain number for a cart such as "100" that no
    // AddCart call described. A described cart also shows its title, so tests with such carts look
    // at the row text in part or read Model() instead.
    static QStringList Rows(const QListWidget* list) {
        QStringList rows;
        for (int i = 0; i < list->count(); ++i) {
            rows << list->item(i)->text();
        }
        return rows;
    }
    // A group counts as greyed when its node has the palette's disabled text colour. The tests
    // expect that colour while no split has a cart for the group, and expect it to go as soon as
    // one split has.
    bool Greyed(int16_t group) const {
        return m_dialog->GroupNode(group)->foreground(0).color() ==
               m_dialog->treeGroups()->palette().color(QPalette::Disabled, QPalette::Text);
    }

    std::unique_ptr<frmCartGroups> m_dialog;
};

TEST_F(frmCartGroupsTest, OpensOnGroupOneWithRangeOneExpandedAndEveryRangeNodeBold) {
    // Group 1 gets a name, and a cart in split 2 alone. That single cart is enough to keep its
    // node from being greyed, while group 2, with neither, is greyed and shows the placeholder
    // title.
    DefineGroup(1, "Jingles");
    NameRange(3, "");
    GiveCarts(2, 1, {"100"});
    Load(2);
    frmCartGroups& dialog = Open();
    EXPECT_EQ(dialog.windowTitle(), "Split Groups");

    QTreeWidget* tree = dialog.treeGroups();
    ASSERT_EQ(tree->topLevelItemCount(), 20);
    for (int r = 0; r < 20; ++r) {
        const QTreeWidgetItem* range = tree->topLevelItem(r);
        EXPECT_TRUE(range->font(0).bold()) << r;
        EXPECT_EQ(range->isExpanded(), r == 0) << r;
        EXPECT_EQ(range->childCount(), 20);
        // The loop counts from 0 but the keys count from 1, so the range named by NameRange(3, "")
        // has the key "r3" and stands at top-level index 2.
        EXPECT_EQ(range->data(0, frmCartGroups::KeyRole).toString(), QString("r%1").arg(r + 1));
    }
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Groups 1 to 20");
    EXPECT_EQ(tree->topLevelItem(2)->text(0), "") << "a stored empty name shows as stored";
    EXPECT_EQ(tree->currentItem(), dialog.GroupNode(1));
    EXPECT_EQ(dialog.GroupNode(1)->text(0), "(1) Jingles");
    EXPECT_EQ(dialog.GroupNode(2)->text(0), "(2) <No Title>");
    EXPECT_FALSE(Greyed(1));
    EXPECT_TRUE(Greyed(2));

    EXPECT_TRUE(dialog.fraCartGroup()->isVisible());
    EXPECT_FALSE(dialog.fraCartGroupRange()->isVisible());
    EXPECT_EQ(dialog.SelectedGroup(), 1);
    EXPECT_EQ(dialog.txtGroupName()->text(), "Jingles");
    EXPECT_EQ(dialog.lblSplitName(1)->text(), "Split 1");
    EXPECT_EQ(dialog.lblSplitName(2)->text(), "Split 2");
    EXPECT_THAT(Rows(dialog.listHDItems(2)), ElementsAre("100"));
    EXPECT_TRUE(dialog.cmdOK()->isDefault());

    // A range node shows the range frame instead.
    tree->setCurrentItem(dialog.RangeNode(1));
    EXPECT_TRUE(dialog.fraCartGroupRange()->isVisible());
    EXPECT_FALSE(dialog.fraCartGroup()->isVisible());
    // SelectedGroup answers 0 while a range node is current, so 0 stands for no group and real
    // groups start at 1.
    EXPECT_EQ(dialog.SelectedGroup(), 0);
    EXPECT_EQ(dialog.txtRangeName()->text(), "Groups 1 to 20");
    // Emptying the name in the box gives the placeholder title, unlike an empty name that was
    // loaded, which the check on range 3 above expects to stay empty.
    dialog.txtRangeName()->setText("");
    EXPECT_EQ(dialog.RangeNode(1)->text(0), "<No Title>");
}

TEST_F(frmCartGroupsTest, EnterInACartBoxAddsTheCartAsTypedAndKeepsTheFocusThere) {
    Load(3);
    frmCartGroups& dialog = Open();
    QLineEdit* box = dialog.txtAddHDRef(2);
    // The focus alone decides what Enter does. With it in column 2's box, DefaultAddColumn turns
    // to 2 and OK stops being the default button, as otherwise Enter would close the dialog in the
    // middle of entering carts.
    Focus(box);
    ASSERT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(dialog.DefaultAddColumn(), 2);
    EXPECT_FALSE(dialog.cmdOK()->isDefault());

    Type("0a0x123");
    EXPECT_EQ(box->text(), "00123") << "only digits pass";
    EXPECT_TRUE(dialog.cmdAddHD(2)->isEnabled());
    // A number that is only typed is not yet a cart of the group, so the node stays greyed until
    // Return adds it.
    EXPECT_TRUE(Greyed(1));
    Press(Qt::Key_Return);

    EXPECT_TRUE(dialog.isVisible()) << "Enter added the cart instead of pressing OK";
    EXPECT_THAT(Rows(dialog.listHDItems(2)), ElementsAre("00123"));
    EXPECT_THAT(dialog.Model().Carts(2, 1), ElementsAre("00123"));
    // The box is emptied, its add button goes off and the focus stays put, so the next number can
    // be typed straight away.
    EXPECT_EQ(box->text(), "");
    EXPECT_FALSE(dialog.cmdAddHD(2)->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_FALSE(Greyed(1));
    EXPECT_THAT(LiveCarts(2, 1), IsEmpty()) << "the live lists wait for OK";

    // "0" is no cart: nothing is added.
    Type("0");
    Press(Qt::Key_Return);
    EXPECT_THAT(dialog.Model().Carts(2, 1), ElementsAre("00123"));

    // Leaving the box gives Enter back to OK.
    Focus(dialog.txtGroupName());
    EXPECT_EQ(dialog.DefaultAddColumn(), 0);
    EXPECT_TRUE(dialog.cmdOK()->isDefault());
}

TEST_F(frmCartGroupsTest, RemoveAndMoveButtonsFollowTheSelectedRow) {
    AddCart("00123", "Ident", 30);
    // Only 00123 is described by AddCart, so its row shows a title and a further part in brackets,
    // while 5 and 6 show as plain numbers.
    GiveCarts(1, 1, {"00123", "5", "6"});
    Load(1);
    frmCartGroups& dialog = Open();
    QListWidget* list = dialog.listHDItems(1);
    ASSERT_EQ(list->count(), 3);
    EXPECT_THAT(list->item(0)->text().toStdString(), HasSubstr("00123-Ident ("));
    // Three rows are present but none is selected, and all three buttons depend on the selected
    // row rather than on the list having content.
    EXPECT_FALSE(dialog.cmdRemoveHD(1)->isEnabled());
    EXPECT_FALSE(dialog.cmdMoveHDUp(1)->isEnabled());
    EXPECT_FALSE(dialog.cmdMoveHDDown(1)->isEnabled());

    list->setCurrentRow(0);
    EXPECT_TRUE(dialog.cmdRemoveHD(1)->isEnabled());
    EXPECT_FALSE(dialog.cmdMoveHDUp(1)->isEnabled());
    EXPECT_TRUE(dialog.cmdMoveHDDown(1)->isEnabled());
    // The selection moves along with the cart, from row 0 to row 1, so a further click would move
    // the same cart again. The order becomes 5, 00123, 6.
    dialog.cmdMoveHDDown(1)->click();
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_THAT(dialog.Model().Carts(1, 1), ElementsAre("5", "00123", "6"));

    // Removing puts the number back into the add box, where 00123 appears as 123 without its
    // leading zeros. The selection stays at row 1, which now holds 6, and since that is the last
    // row the down button goes off.
    dialog.cmdRemoveHD(1)->click();
    EXPECT_EQ(dialog.txtAddHDRef(1)->text(), "123");
    EXPECT_THAT(Rows(list), ElementsAre("5", "6"));
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_FALSE(dialog.cmdMoveHDDown(1)->isEnabled());
    // The first click removes 6 and the selection has to fall back to row 0, or the second click
    // would have nothing to remove. The second takes 5, so 5 is what the add box holds at the end.
    dialog.cmdRemoveHD(1)->click();
    dialog.cmdRemoveHD(1)->click();
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(dialog.cmdRemoveHD(1)->isEnabled());
    EXPECT_EQ(dialog.txtAddHDRef(1)->text(), "5");
    EXPECT_TRUE(Greyed(1));
}

TEST_F(frmCartGroupsTest, SelectingAnotherGroupShowsItWithoutChangingIt) {
    DefineGroup(1, "A");
    // The 20000 given here comes back as 20 in the box and as 20.0f in the model, a thousandth of
    // the stored figure.
    DefineGroup(2, "B", 20000);
    Settings->TimeStretchCartGroups = true;
    Load(2);
    frmCartGroups& dialog = Open();
    // The spaces around the name are there to be dropped: the model and the tree both end up with
    // "A edited".
    dialog.txtGroupName()->setText("  A edited ");
    dialog.chkMuteSource()->setChecked(true);
    dialog.optPlayRandom()->setChecked(true);
    // Group 1 was given no length of its own, so ticking takes over the 10 that the box already
    // shows, and the model then holds 10.0f for it.
    dialog.chkRequiredLength()->setChecked(true);
    dialog.txtAddHDRef(1)->setText("77");

    // Both groups share one set of widgets, so showing group 2 sets each of them again. The checks
    // on group 2's record make sure that these changes are not taken for edits and written into
    // it, nor group 1's values carried over.
    dialog.treeGroups()->setCurrentItem(dialog.GroupNode(2));
    EXPECT_EQ(dialog.txtGroupName()->text(), "B");
    EXPECT_TRUE(dialog.chkRequiredLength()->isChecked());
    EXPECT_EQ(dialog.txtRequiredLength()->text(), "20");
    EXPECT_TRUE(dialog.optPlayNext()->isChecked());
    EXPECT_FALSE(dialog.chkMuteSource()->isChecked());
    EXPECT_EQ(dialog.txtAddHDRef(1)->text(), "77") << "a typed number stays in its box";
    const cCartGroup& b = dialog.Model().Group(2);
    EXPECT_EQ(b.GroupName, "B");
    EXPECT_EQ(b.Mute, 0);
    EXPECT_EQ(b.SelectionMode, 0);
    EXPECT_EQ(b.RequiredLength, 20.0f);

    const cCartGroup& a = dialog.Model().Group(1);
    EXPECT_EQ(a.GroupName, "A edited");
    // The record keeps a ticked mute as -1 and a clear one as 0. SelectionMode is 1 for random
    // play and 0 for playing in order.
    EXPECT_EQ(a.Mute, -1);
    EXPECT_EQ(a.SelectionMode, 1);
    EXPECT_EQ(a.RequiredLength, 10.0f);
    EXPECT_EQ(dialog.GroupNode(1)->text(0), "(1) A edited");
}

// Each group shown again shows its own mute tick and selection order, whatever the group shown
// between had: every pair, set on group 1, then group 2 shown with the opposite, and back.
TEST_F(frmCartGroupsTest, AGroupShownAgainShowsItsOwnMuteAndSelectionOrder) {
    Load(2);
    frmCartGroups& dialog = Open();
    // All four pairs run in one dialog, so every pass after the first starts from the values the
    // pass before left in both groups, not from fresh ones.
    for (const bool mute : {false, true}) {
        for (const bool random : {false, true}) {
            SCOPED_TRACE(std::string(mute ? "muted" : "not muted") + (random ? ", random" : ", in order"));
            dialog.treeGroups()->setCurrentItem(dialog.GroupNode(1));
            dialog.chkMuteSource()->setChecked(mute);
            (random ? dialog.optPlayRandom() : dialog.optPlayNext())->setChecked(true);
            // Of the two radio buttons the wanted one is checked, since unchecking the active
            // button of an exclusive pair has no effect. Group 2 now gets the opposite of both
            // values, so the widgets hold nothing that would suit group 1.
            dialog.treeGroups()->setCurrentItem(dialog.GroupNode(2));
            dialog.chkMuteSource()->setChecked(!mute);
            (random ? dialog.optPlayNext() : dialog.optPlayRandom())->setChecked(true);
            dialog.treeGroups()->setCurrentItem(dialog.GroupNode(1));
            EXPECT_EQ(dialog.chkMuteSource()->isChecked(), mute);
            EXPECT_EQ(dialog.optPlayRandom()->isChecked(), random);
            EXPECT_EQ(dialog.optPlayNext()->isChecked(), !random);
            // Going back to group 2 once more shows that displaying group 1 did not write group
            // 1's values into it.
            dialog.treeGroups()->setCurrentItem(dialog.GroupNode(2));
            EXPECT_EQ(dialog.chkMuteSource()->isChecked(), !mute);
            EXPECT_EQ(dialog.optPlayRandom()->isChecked(), !random);
        }
    }
}

TEST_F(frmCartGroupsTest, TheStretchBoxFollowsItsTickAndShowsItsPlainValueOnLeaving) {
    Settings->TimeStretchCartGroups = true;
    Load(1);
    frmCartGroups& dialog = Open();
    QCheckBox* tick = dialog.chkRequiredLength();
    QLineEdit* box = dialog.txtRequiredLength();
    EXPECT_FALSE(tick->isChecked());
    EXPECT_FALSE(box->isEnabled());
    // The box offers 10 even while the tick is off and the box is disabled, so ticking has a
    // usable length at once.
    EXPECT_EQ(box->text(), "10");

    tick->setChecked(true);
    EXPECT_TRUE(box->isEnabled());
    EXPECT_EQ(dialog.Model().Group(1).RequiredLength, 10.0f);
    // Unticking sets the group's length to 0.0f but leaves the 10 in the box, so that ticking
    // again brings the same length back.
    tick->setChecked(false);
    EXPECT_EQ(dialog.Model().Group(1).RequiredLength, 0.0f);
    EXPECT_EQ(box->text(), "10");

    tick->setChecked(true);
    // The box needs the focus first, because its text is tidied only when the focus leaves it.
    // Cleared, it gives the model 0.0f at once but stays empty while being edited. Moving to the
    // name field then makes it show "0".
    Focus(box);
    box->clear();
    EXPECT_EQ(dialog.Model().Group(1).RequiredLength, 0.0f);
    Focus(dialog.txtGroupName());
    EXPECT_EQ(box->text(), "0");
}

TEST_F(frmCartGroupsTest, FromFiveSplitsTheScrollBarMovesTheStrip) {
    Load(5);
    frmCartGroups& dialog = Open();
    QScrollBar* bar = dialog.hscrollCartGroups();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->maximum(), dialog.Geometry().ScrollMaximum());
    // A step of one column, as wide as this font needs.
    EXPECT_EQ(bar->pageStep(), dialog.Geometry().ScrollLargeChange());
    EXPECT_EQ(bar->singleStep(), dialog.Geometry().ScrollSmallChange());
    // The bar counts in twips, not pixels. At 96 dots per inch a pixel is 15 twips, so the least
    // column width of 2475 is 165 pixels. A wider font may need more, hence the lower bound
    // instead of an exact figure.
    EXPECT_GE(bar->pageStep(), 2475);
    EXPECT_EQ(dialog.picCartGroups()->x(), 0);
    // Scrolling to the end moves the strip to the left, so its x becomes negative by the bar's
    // value converted to pixels at the dialog's own resolution.
    bar->setValue(bar->maximum());
    EXPECT_EQ(dialog.picCartGroups()->x(),
              -ControlUnits::TwipsToPixels(bar->maximum(), dialog.logicalDpiX()));
    // The last column's add button now stands inside the viewport.
    const QRect add = dialog.cmdAddHD(5)->geometry().translated(dialog.picCartGroups()->pos());
    EXPECT_LE(add.right(), dialog.picCartGroups()->parentWidget()->width());
    EXPECT_GE(add.left(), 0);
}

TEST_F(frmCartGroupsTest, FourSplitsStandSideBySideWithoutAScrollBar) {
    Load(4);
    frmCartGroups& dialog = Open();
    EXPECT_FALSE(dialog.hscrollCartGroups()->isVisible());
    // With no bar to reach hidden columns, the viewport has to be at least as wide as the whole
    // strip. The two buttons below must still end within the dialog.
    EXPECT_GE(dialog.picCartGroupScroller()->width(), dialog.picCartGroups()->width());
    EXPECT_LE(dialog.cmdOK()->geometry().right(), dialog.width());
    EXPECT_LE(dialog.cmdCancel()->geometry().right(), dialog.width());
}

TEST_F(frmCartGroupsTest, CancelEscapeAndTheCloseBoxWriteNothing) {
    GiveCarts(1, 1, {"100"});
    Load(2);
    // The files and the name are recorded after Load, so the comparison covers only what the
    // dialog does.
    const std::vector<std::string> files = GroupFiles();
    const std::string groupName = LiveGroup(1).GroupName;
    const std::vector<std::pair<std::string, std::function<void(frmCartGroups&)>>> ways = {
        {"Cancel", [](frmCartGroups& dialog) { dialog.cmdCancel()->click(); }},
        {"Escape",
         [](frmCartGroups& dialog) {
             // Escape is sent to a cart box because that is where Enter has a meaning of its own.
             // Escape must still close the dialog from there.
             Focus(dialog.txtAddHDRef(1));
             Press(Qt::Key_Escape);
         }},
        {"close box", [](frmCartGroups& dialog) { dialog.close(); }},
    };
    for (const auto& [name, close] : ways) {
        SCOPED_TRACE(name);
        // Each way gets a new dialog with a changed name and a cart really added to its working
        // copy, so there is something to throw away. The live lists still hold just 100
        // afterwards, which gives the next way the same start.
        frmCartGroups& dialog = Open();
        dialog.txtGroupName()->setText("Changed");
        dialog.txtAddHDRef(1)->setText("55");
        dialog.cmdAddHD(1)->click();
        close(dialog);
        EXPECT_FALSE(dialog.isVisible());
        // Rejected is also the result a QDialog starts with, so the check that the dialog is no
        // longer visible is the one that proves it closed.
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(GroupFiles(), files);
        EXPECT_THAT(LiveCarts(1, 1), ElementsAre("100"));
        EXPECT_EQ(LiveGroup(1).GroupName, groupName);
    }
}

TEST_F(frmCartGroupsTest, OkWritesEveryFileAndTheLiveLists) {
    // Keys no writer keeps show which files were written again, changed or not.
    m_splitGroups[1] = "[CartGroup5]\r\nHDReference1=50\r\nNote=stale\r\n";
    m_definitions = "[CartGroup6]\r\nName=Six\r\nNote=stale\r\n";
    Load(2);
    frmCartGroups& dialog = Open();
    // Only split 2 is edited. Split 1's file and the definitions are written again all the same,
    // which shows by their stale notes disappearing while cart 50 and the name Six survive.
    // GroupFile(0) is the definitions file and a higher number is that split's file.
    dialog.txtAddHDRef(2)->setText("00123");
    dialog.cmdAddHD(2)->click();
    dialog.cmdOK()->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_THAT(LiveCarts(2, 1), ElementsAre("00123"));
    EXPECT_THAT(GroupFile(2), HasSubstr("HDReference1=00123"));
    EXPECT_THAT(GroupFile(1), HasSubstr("HDReference1=50"));
    EXPECT_THAT(GroupFile(1), Not(HasSubstr("stale")));
    EXPECT_THAT(GroupFile(0), HasSubstr("Name=Six"));
    EXPECT_THAT(GroupFile(0), Not(HasSubstr("stale")));
    EXPECT_THAT(GroupFile(1), HasSubstr("ReloadNeeded=0"));
    EXPECT_THAT(GroupFile(0), HasSubstr("ReloadNeeded=0"));
    EXPECT_THAT(Messages.Messages, IsEmpty());
}

// A file that cannot be written (a full disk) is named with its reason; the dialog stays open
// with the edits, and what runs is what the files hold: the failed file's objects keep their
// old lists, the saved ones their new. With room again, OK saves everything and closes.
class frmCartGroupsFailedSaveTest : public frmCartGroupsTest {
protected:
    // Splits 1 and 2 each get cart 77 added to group 1 ("100" and "200") and the group is
    // renamed from "Old" to "New"; OK is pressed while the file fails.
    frmCartGroups& EditAndConfirmWhileFailing(const std::string& failing) {
        GiveCarts(1, 1, {"100"});
        GiveCarts(2, 1, {"200"});
        DefineGroup(1, "Old");
        Load(2);
        // Both texts are taken after Load and before OK, so a failed write can be shown to have
        // left its file exactly as it was.
        m_splitTwoBefore = GroupFile(2);
        m_definitionsBefore = GroupFile(0);
        frmCartGroups& dialog = Open();
        dialog.txtGroupName()->setText("New");
        for (int16_t s = 1; s <= 2; ++s) {
            dialog.txtAddHDRef(s)->setText("77");
            dialog.cmdAddHD(s)->click();
        }
        FileHelper::FailWritesForTests(failing);
        dialog.cmdOK()->click();
        // The failure is lifted directly after the click, so that the second OK can save.
        FileHelper::FailWritesForTests("");
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.txtGroupName()->text(), "New");
        EXPECT_THAT(Rows(dialog.listHDItems(2)), ElementsAre("200", "77"));
        // Split 1's file can be written in both tests, so its new cart must be live whichever of
        // the other files fails.
        EXPECT_THAT(LiveCarts(1, 1), ElementsAre("100", "77"));
        // A plain if is used because the ASSERT macros return without a value and cannot stand in
        // a function that returns a reference.
        if (Messages.Messages.size() == 1u) {
            // The callers pass the end of a path, and the message quotes the path, so the closing
            // quote follows that text directly.
            EXPECT_THAT(Messages.Messages[0].Text, HasSubstr(failing + "\": No space left on device"));
            EXPECT_THAT(Messages.Messages[0].Text, HasSubstr("Saved: Split 1"));
            EXPECT_EQ(Messages.Messages[0].IconKind, MessageService::Icon::Exclamation);
        } else {
            ADD_FAILURE() << Messages.Messages.size() << " messages";
        }
        return dialog;
    }
    // Expects the state that EditAndConfirmWhileFailing leaves, with one message already recorded.
    // The count must still be 1 after this OK, so the second save has nothing to report. Cart 77
    // follows 200 in split 2, which makes it HDReference2.
    void ConfirmAgainSavesEverything(frmCartGroups& dialog) {
        dialog.cmdOK()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(Messages.Messages.size(), 1u);
        EXPECT_THAT(LiveCarts(2, 1), ElementsAre("200", "77"));
        EXPECT_EQ(LiveGroup(1).GroupName, "New");
        EXPECT_THAT(GroupFile(2), HasSubstr("HDReference2=77"));
        EXPECT_THAT(GroupFile(0), HasSubstr("Name=New"));
    }
    std::string m_splitTwoBefore;
    std::string m_definitionsBefore;
};

TEST_F(frmCartGroupsFailedSaveTest, ASplitsFileThatCannotBeWrittenKeepsItsOldListsInMemory) {
    frmCartGroups& dialog = EditAndConfirmWhileFailing("SplitCartGroups2.ini");
    EXPECT_THAT(LiveCarts(2, 1), ElementsAre("200"));
    EXPECT_EQ(GroupFile(2), m_splitTwoBefore);
    // The definitions are saved although split 2's file failed, so one failure does not stop the
    // other files from being written.
    EXPECT_EQ(LiveGroup(1).GroupName, "New");
    ConfirmAgainSavesEverything(dialog);
}

TEST_F(frmCartGroupsFailedSaveTest, TheDefinitionsFileThatCannotBeWrittenKeepsTheOldGroupsInMemory) {
    frmCartGroups& dialog = EditAndConfirmWhileFailing("/CartGroups.ini");
    EXPECT_THAT(LiveCarts(2, 1), ElementsAre("200", "77"));
    // The helper only records a failure when the message is absent and then goes on, so at() is
    // used: it throws where a plain index would read past the end.
    EXPECT_THAT(Messages.Messages.at(0).Text, HasSubstr("Saved: Split 1, Split 2."));
    // The edit box already says New, but the live group keeps Old to match the file that was not
    // written.
    EXPECT_EQ(LiveGroup(1).GroupName, "Old");
    EXPECT_EQ(GroupFile(0), m_definitionsBefore);
    ConfirmAgainSavesEverything(dialog);
}

TEST_F(frmCartGroupsTest, AnOutsideChangeIsFoundAtOkAndTheUserChoosesToOverwriteIt) {
    Load(2);
    frmCartGroups& dialog = Open();
    dialog.txtAddHDRef(1)->setText("11");
    dialog.cmdAddHD(1)->click();
    ChangeOutside(2, 1, "222");
    // The reload has already been carried out here, so split 2's live list holds 222 and the
    // request is used up. OK must still notice that the groups differ from those the dialog opened
    // on.
    ASSERT_TRUE(SplitAt(2).CheckForCGUpdates()) << "the main loop's reload";

    Messages.ShowAnswers = {MessageService::Yes};
    dialog.cmdOK()->click();
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_THAT(Messages.Messages[0].Text, HasSubstr("changed by another program"));
    // No is the default answer, so a bare Enter at the question does not overwrite the other
    // program's change.
    EXPECT_EQ(Messages.Messages[0].DefaultButton, MessageService::No);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_THAT(LiveCarts(1, 1), ElementsAre("11"));
    EXPECT_THAT(LiveCarts(2, 1), IsEmpty());
    EXPECT_THAT(GroupFile(2), Not(HasSubstr("222")));
}

TEST_F(frmCartGroupsTest, AnOutsideChangeIsFoundAtOkAndTheUserChoosesToReloadIt) {
    Load(2);
    frmCartGroups& dialog = Open();
    dialog.txtAddHDRef(1)->setText("11");
    dialog.cmdAddHD(1)->click();
    // Requested by the other program, not yet carried out by the main loop.
    ChangeOutside(2, 1, "222");

    Messages.ShowAnswers = {MessageService::No};
    dialog.cmdOK()->click();
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_TRUE(dialog.isVisible()) << "the editor stays open on the reloaded groups";
    EXPECT_THAT(Rows(dialog.listHDItems(2)), ElementsAre("222"));
    // Reloading gives up the user's own unsaved cart 11 as well, not only the edits to the split
    // that was changed outside.
    EXPECT_THAT(Rows(dialog.listHDItems(1)), IsEmpty());
    EXPECT_THAT(LiveCarts(2, 1), ElementsAre("222"));
    EXPECT_THAT(GroupFile(2), HasSubstr("HDReference1=222"));
    // Group 1 now has its only cart, 222, in split 2, and that keeps it from being greyed.
    EXPECT_FALSE(Greyed(1));

    // Nothing more has changed: OK now writes without asking.
    dialog.cmdOK()->click();
    // The messages add up over the test, so a count still at 1 means that this second OK asked
    // nothing.
    EXPECT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_THAT(LiveCarts(2, 1), ElementsAre("222"));
}

// The menu's way in: the editor opens modally, a group is given carts and confirmed, and the
// group then plays on every split that has carts for it.
TEST_F(frmCartGroupsTest, AGroupAddedThroughTheMenusEditorPlaysOnEverySplitWithCarts) {
    AddCart("00501", "Promo A", 30);
    AddCart("00502", "Promo B", 30);
    Load(3);
    // The timer is set before the editor is called because that call returns only once the dialog
    // is closed. It fires inside the dialog's own event loop, finds the dialog as the active modal
    // widget and confirms it from there.
    QTimer::singleShot(0, [] {
        auto* dialog = dynamic_cast<frmCartGroups*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->treeGroups()->setCurrentItem(dialog->GroupNode(7));
        dialog->txtGroupName()->setText("Promos");
        // Split 2 is left without a cart on purpose. After playing group 7 it has to report 0,
        // while splits 1 and 3 report more than 0.
        for (const auto& [split, cart] : {std::pair{1, "00501"}, std::pair{3, "00502"}}) {
            dialog->txtAddHDRef(static_cast<int16_t>(split))->setText(cart);
            dialog->cmdAddHD(static_cast<int16_t>(split))->click();
        }
        dialog->cmdOK()->click();
    });
    cEditorsServices editors;
    editors.ShowCartGroupsEditor();

    EXPECT_EQ(LiveGroup(7).GroupName, "Promos");
    ASSERT_TRUE(Coordinator().CartGroupPlay(7, 0));
    EXPECT_GT(SplitAt(1).IsCartGroupActiveInPlayer(7), 0);
    EXPECT_EQ(SplitAt(2).IsCartGroupActiveInPlayer(7), 0);
    EXPECT_GT(SplitAt(3).IsCartGroupActiveInPlayer(7), 0);
}

} // namespace
