// Offscreen tests of the hardware settings dialog: the card tabs as loaded, the reference
// controls each card type enables, the cells of the line rows, Escape over an open editor, a
// list choice in the grid, and what a scroll hides.
#include "RecordingHardwareSettingsLayer.h"

#include "controls/ControlUnits.h"
#include "hardwaresettings/ActionCatalogue.h"
#include "hardwaresettings/GridTexts.h"
#include "hardwaresettings/frmHardwareSettings3.h"
#include "support/TestDataRoot.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace {

// Drives the dialog offscreen over a recording layer, so that what the user does and what reaches
// the cards can be checked apart. A test stores cards in Layer, calls Open, which loads them
// through Model into the dialog, then works the grid and its editors and looks at the cells, at
// Model's working cards and at Layer's cards in force. Cards are stored before Open, because from
// then on the dialog edits working copies. The helpers take rows counted from 1, as the lines are,
// and columns counted from 0, as the grid's are.
class frmHardwareSettings3Test : public PlatformTest {
protected:
    // Writes straight into the layer's cards, so no SetCard call is recorded. Even lines become
    // inputs (1) and odd lines outputs (2). Only type, reference and line types are set: actions
    // and descriptions a test gave earlier stay, and a line type of its own must be set after this
    // call, not before.
    void StoreCard(int16_t number, int32_t type, int32_t reference) {
        HardwareCard& card = Layer.Cards(static_cast<std::size_t>(number));
        card.Type = type;
        card.Reference = reference;
        for (int16_t m = 1; m <= 100; ++m) {
            card.Lines(m).Type = m % 2 == 0 ? 1 : 2;
        }
    }
    // The dialog loaded and shown as the main window opens it, without its modal loop.
    void Open() {
        // The switches decide which actions are offered. The network one is on here, which the
        // tests that choose "LumNet:Play Group" (action 257) rely on. Loops call Open again on the
        // same dialog after hiding it, and each call loads the stored cards afresh, dropping edits
        // that were never applied.
        Dialog.Load();
        Model.SetEnableLumoraSettings(false);
        Model.SetEnableLumoraNetworkSettings(true);
        Dialog.show();
        Dialog.activateWindow();
        QApplication::processEvents();
    }
    // Moves the current cell in code and then calls the handler for a mouse release directly, so
    // an editor opens without any mouse event. Use Click or Drag where the events themselves
    // matter.
    void Select(int16_t card, int row, int column) {
        QTableWidget* grid = Dialog.gridUsage(card);
        grid->setCurrentCell(row - 1, column);
        Dialog.GridMouseUp(card);
        QApplication::processEvents();
    }
    // A right-button click on the cell, as the mouse gives it.
    void Click(int16_t card, int row, int column) {
        // The events go to the viewport, since a scroll area takes its mouse input there and
        // visualRect answers in viewport coordinates.
        QTableWidget* grid = Dialog.gridUsage(card);
        const QPoint at = grid->visualRect(grid->model()->index(row - 1, column)).center();
        const QPointF local(at);
        const QPointF global(grid->viewport()->mapToGlobal(at));
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &press);
        // Qt reports the buttons still held after the event, so the release carries NoButton where
        // the press carried the right button.
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::RightButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &release);
        QApplication::processEvents();
    }
    QPoint CellCentre(int16_t card, int row, int column) const {
        QTableWidget* grid = Dialog.gridUsage(card);
        return grid->visualRect(grid->model()->index(row - 1, column)).center();
    }
    // Where the cell's top left corner stands on the card's page, as the editors are placed.
    QPoint CellOnPage(int16_t card, int row, int column) const {
        // The editors are children of the card's page, not of the grid, so the cell's corner is
        // mapped from the viewport to the list's parent. The result can be compared directly with
        // an editor's pos() or geometry().
        QTableWidget* grid = Dialog.gridUsage(card);
        const QRect cell = grid->visualRect(grid->model()->index(row - 1, column));
        return grid->viewport()->mapTo(Dialog.comboOptions(card)->parentWidget(), cell.topLeft());
    }
    // A left-button drag in one column from one row to another, through every row between.
    void Drag(int16_t card, int column, int fromRow, int toRow) {
        QWidget* viewport = Dialog.gridUsage(card)->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, CellCentre(card, fromRow, column));
        // From 3 to 6 the moves go to rows 4, 5 and 6; from 6 to 3 they go to 5, 4 and 3. With
        // equal rows the step is -1 and the loop ends before its first move, which leaves a plain
        // click.
        const int step = toRow > fromRow ? 1 : -1;
        for (int row = fromRow + step; row != toRow + step; row += step) {
            QTest::mouseMove(viewport, CellCentre(card, row, column));
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, CellCentre(card, toRow, column));
        QApplication::processEvents();
    }
    // Picks an entry by its text as a user's choice. Setting the current index in code doesn't
    // emit activated, so the signal is emitted by hand; the list's own current index is not moved
    // by that. A text that isn't in the list fails the test, but the assertion returns from this
    // helper only and the caller goes on.
    void ChooseInList(int16_t card, const char* text) {
        QComboBox* list = Dialog.comboOptions(card);
        list->hidePopup();
        const int index = list->findText(text);
        ASSERT_GE(index, 0) << text;
        emit list->activated(index);
    }
    void PressEscape() {
        // The key goes where the keyboard focus is, as a real one would, and falls back to the
        // dialog when nothing has it. A key press that a child widget ignores is passed up to its
        // parents, which is how Escape on the grid can reach the dialog.
        QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &Dialog;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QApplication::processEvents();
    }

    // The order of these three matters: Model works on Layer and Dialog on Model, so each must be
    // built after, and destroyed before, the one it uses. The empty braces give this dialog no
    // command names.
    RecordingHardwareSettingsLayer Layer;
    HardwareSettingsModel Model{Layer, "Studio A"};
    frmHardwareSettings3 Dialog{Model, {}};
};

TEST_F(frmHardwareSettings3Test, ADisabledAndAnRs232CardAsLoaded) {
    StoreCard(1, 0, 0);
    StoreCard(2, 3, 4);
    Open();
    EXPECT_EQ(Dialog.windowTitle(), "Hardware Settings");
    EXPECT_EQ(Dialog.tbsSettings()->tabText(2), "Hardware Card 3");

    EXPECT_EQ(Dialog.comboCardType(1)->currentText(), "Disabled");
    EXPECT_FALSE(Dialog.lblReferenceDesc(1)->isEnabled());
    EXPECT_FALSE(Dialog.txtReference(1)->isEnabled());
    EXPECT_FALSE(Dialog.comboCommPort(1)->isEnabled());
    EXPECT_FALSE(Dialog.gridUsage(1)->isEnabled());
    EXPECT_EQ(Dialog.gridUsage(1)->rowCount(), 0);

    EXPECT_EQ(Dialog.lblReferenceDesc(2)->text(), "Not Used");
    EXPECT_TRUE(Dialog.comboCommPort(2)->isEnabled());
    // The COM list counts its entries from 0 and the ports from 1: reference 4 is the entry "4" at
    // index 3.
    EXPECT_EQ(Dialog.comboCommPort(2)->currentText(), "4");
    QTableWidget* grid = Dialog.gridUsage(2);
    ASSERT_EQ(grid->rowCount(), 8);
    EXPECT_EQ(grid->item(1, 1)->text(), "Input");
    EXPECT_EQ(grid->item(2, 1)->text(), "Output");
    EXPECT_EQ(grid->horizontalHeaderItem(4)->text(), "Built-in Action");
    EXPECT_EQ(grid->columnWidth(7), 0);
    // "Output" fits its column in this font; the description gives up what the others took, so
    // that the columns fit beside a vertical scroll bar and the grid never scrolls sideways.
    EXPECT_GE(grid->columnWidth(1), grid->fontMetrics().horizontalAdvance("Output") + 6);
    // The width of a vertical scroll bar is set aside whether or not one is showing, and the frame
    // is taken off on both sides, so the sum holds for short and long cards alike.
    int columns = 0;
    for (int column = 0; column < grid->columnCount(); ++column) {
        columns += grid->columnWidth(column);
    }
    EXPECT_LE(columns + grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent),
              grid->width() - 2 * grid->frameWidth());
    // The division is between integers, so the description must be narrower than 185 pixels.
    EXPECT_LT(grid->columnWidth(3), 2780 / 15);

    // Choosing the type recounts: a joystick shows its default four inputs.
    Dialog.comboCardType(2)->setCurrentIndex(4);
    EXPECT_EQ(Dialog.lblReferenceDesc(2)->text(), "Joystick Number");
    EXPECT_EQ(grid->rowCount(), 4);
}

// Each text an action this program offers shows in the action and parameter columns whole
// ("LumNet:Play Adverts" in Info 1); the grid widens for them, the description keeps its room,
// and a text longer than a column grows to is whole in its cell's tooltip.
TEST_F(frmHardwareSettings3Test, TheActionAndParameterColumnsShowTheirTextsWhole) {
    const std::string longName = "A command with a name far too long for any column of the grid";
    // A second dialog over the same Model, this one with two command names. The fixture's Dialog
    // is never loaded or shown in this test and serves only as the measure for the description
    // column further down.
    frmHardwareSettings3 dialog{Model, {"Fire", longName}};
    StoreCard(1, 3, 1);
    HardwareLine& adverts = Layer.Cards(1).Lines(1);
    adverts.Action = 5;
    adverts.ActionData(1) = 1;
    HardwareLine& command = Layer.Cards(1).Lines(2);
    // The command's name is kept as text in StringData, where the other actions hold numbers in
    // ActionData.
    command.Action = ActionCatalogue::Command;
    command.StringData(1) = longName;
    dialog.Load();
    Model.SetEnableLumoraSettings(false);
    Model.SetEnableLumoraNetworkSettings(true);
    dialog.show();
    QApplication::processEvents();

    QTableWidget* grid = dialog.gridUsage(1);
    const QFontMetrics cells(grid->font());
    // The switches match those set on Model above. No command names are passed, so the long name
    // is not among the texts that must fit their column; it is checked through its tooltip
    // instead.
    const GridColumnTexts offered = GridTexts::OfferedTexts(ActionSwitches{false, true}, {});
    const std::pair<int, const std::vector<std::string>*> columns[] = {
        {GridColumns::BuiltInAction, &offered.BuiltInAction},
        {GridColumns::Info1, &offered.Info1},
        {GridColumns::Info2, &offered.Info2}};
    for (const auto& [column, texts] : columns) {
        for (const std::string& text : *texts) {
            EXPECT_GE(grid->columnWidth(column), cells.horizontalAdvance(QString::fromStdString(text)) + 6)
                << CellClick::Captions[column] << ": " << text;
        }
    }
    EXPECT_EQ(grid->item(0, GridColumns::Info1)->text(), "LumNet:Play Adverts");
    EXPECT_EQ(grid->item(0, GridColumns::Info1)->toolTip(), "");
    EXPECT_EQ(grid->item(1, GridColumns::Info1)->toolTip().toStdString(), longName);
    // The description keeps what the design leaves it beside the narrow columns, and every
    // column still fits beside a vertical scroll bar.
    EXPECT_EQ(grid->columnWidth(GridColumns::Description),
              Dialog.gridUsage(1)->columnWidth(GridColumns::Description));
    int widths = 0;
    for (int column = 0; column < grid->columnCount(); ++column) {
        widths += grid->columnWidth(column);
    }
    EXPECT_LE(widths + grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent),
              grid->width() - 2 * grid->frameWidth());
    EXPECT_GE(dialog.width(), grid->width());
}

TEST_F(frmHardwareSettings3Test, TheAddressBoxAndTheComListAreEnabledByCardType) {
    // One device, number 0, matches the reference stored for the DAQNavi entry in the table below,
    // so its list has something to select.
    Layer.DeviceNames = {{0, "PCI-1750,BID#0"}};
    struct Type {
        const char* Name;
        int32_t Code;
        int32_t Reference;   // as stored, where the card is loaded with this type
        const char* Caption; // nullptr: not checked (a disabled card keeps the one it had)
        bool CaptionOn;
        bool AddressOn;
        bool ComOn;
        bool DeviceList; // the device list stands in place of both
        bool GridOn;
    };
    // The order of the entries is the order of the card-type list, because the loop below uses the
    // index as the list position. The codes don't follow it: position 3 is code 6 and position 4
    // is code 5.
    const Type types[] = {
        {"Disabled", 0, 0, nullptr, false, false, false, false, false},
        {"RS232", 3, 2, "Not Used", false, false, true, false, true},
        {"Advantech", 4, 1, "Device Number (Hex)", true, true, false, false, true},
        {"DAQNavi", 6, 0, nullptr, false, false, false, true, true},
        {"Joystick", 5, 0, "Joystick Number", false, true, false, false, true},
    };
    const QColor on = ControlUnits::ToQColor(ControlUnits::SystemWindow);
    const QColor off = ControlUnits::ToQColor(ControlUnits::SystemButtonFace);
    // Card 2, so that a tab showing another card's controls shows card 1's disabled ones.
    const auto expect = [&](const Type& type) {
        QLineEdit* address = Dialog.txtReference(2);
        QComboBox* com = Dialog.comboCommPort(2);
        EXPECT_EQ(Dialog.comboCardName(2)->isVisible(), type.DeviceList);
        EXPECT_EQ(address->isVisible(), !type.DeviceList);
        EXPECT_EQ(com->isVisible(), !type.DeviceList);
        EXPECT_EQ(Dialog.gridUsage(2)->isEnabled(), type.GridOn);
        // With the device list in place, the address box and the COM list have just been checked
        // as hidden, so their enabling and colours are not looked at.
        if (type.DeviceList) {
            return;
        }
        EXPECT_EQ(address->isEnabled(), type.AddressOn) << "address box";
        EXPECT_EQ(address->palette().color(QPalette::Base), type.AddressOn ? on : off) << "address box";
        EXPECT_EQ(com->isEnabled(), type.ComOn) << "COM list";
        EXPECT_EQ(com->palette().color(QPalette::Base), type.ComOn ? on : off) << "COM list";
        EXPECT_EQ(Dialog.lblCommPortDesc(2)->isEnabled(), type.ComOn) << "COM caption";
        EXPECT_EQ(Dialog.lblReferenceDesc(2)->isEnabled(), type.CaptionOn) << "address caption";
        if (type.Caption != nullptr) {
            EXPECT_EQ(Dialog.lblReferenceDesc(2)->text().toStdString(), type.Caption);
        }
    };
    // Each type as loaded, and as chosen over each of the others.
    for (int to = 0; to < 5; ++to) {
        // Five types over five starting types make 25 passes: the five where both are equal check
        // the card as loaded, the other twenty check a change of type. Every pass stores and loads
        // the card again, so nothing carries over from the type chosen before.
        for (int from = 0; from < 5; ++from) {
            SCOPED_TRACE(std::string(types[to].Name) + (from == to ? " as loaded" : " chosen over ") +
                         (from == to ? "" : types[from].Name));
            StoreCard(2, types[from].Code, types[from].Reference);
            Open();
            // Card 2's page has to be the one shown, since isVisible is false for a widget whose
            // parent page is hidden, whatever the widget's own state.
            Dialog.tbsSettings()->setCurrentIndex(1);
            QApplication::processEvents();
            if (from != to) {
                Dialog.comboCardType(2)->setCurrentIndex(to);
            }
            // Guards the table itself: if an entry's place differed from the list's, the checks
            // that follow would judge the wrong type.
            ASSERT_EQ(Dialog.comboCardType(2)->currentData().toInt(), types[to].Code);
            expect(types[to]);
            Dialog.hide();
        }
    }
    // Covers all 25 passes at once. The text after << is evaluated only when the check fails, so
    // front() is never called on an empty list.
    EXPECT_TRUE(Messages.Messages.empty()) << Messages.Messages.front().Text;
}

TEST_F(frmHardwareSettings3Test, EachRowShowsItsOwnLineInEveryColumn) {
    struct Row {
        int16_t Type;
        bool ActiveLow;
        int32_t Action;
        int32_t First;
        int32_t Second;
        const char* Description;
        // "Line" to "Info 4".
        std::array<const char*, GridColumns::Count> Cells;
    };
    // Inputs and outputs each both active-low and not, and every text in a row its own.
    const Row rows[] = {
        {1,
         true,
         3,
         2,
         240,
         "",
         {"1", "Input", "Y", "Preview Mode Player 2", "Player Control", "Cart Player 2", "Preview Mode", "",
          ""}},
        {2,
         false,
         64,
         2,
         1234,
         "Studio door",
         {"2", "Output", "", "Studio door", "Cart Control", "Cue Cart", "Cart: 1234", "", ""}},
        {1,
         false,
         6,
         -30,
         5,
         "Clock",
         {"3", "Input", "", "Clock", "Set Time", "offset: -30", "Set on Clear", "", ""}},
        {2,
         true,
         7,
         0,
         2,
         "",
         {"4", "Output", "Y", "Record LevelTrigger", "Recorder Control", "", "Record LevelTrigger", "", ""}},
        {2,
         false,
         257,
         12,
         0,
         "",
         {"5", "Output", "", "LumNet:Play Group 12", "LumNet:Play Group", "Group : 12", "", "", ""}},
    };
    StoreCard(1, 3, 1);
    for (int16_t m = 1; m <= 5; ++m) {
        const Row& row = rows[m - 1];
        HardwareLine& line = Layer.Cards(1).Lines(m);
        line.Type = row.Type;
        line.ActiveLow = row.ActiveLow;
        line.Action = row.Action;
        line.ActionData(1) = row.First;
        line.ActionData(2) = row.Second;
        line.Description = row.Description;
    }
    Open();
    QTableWidget* grid = Dialog.gridUsage(1);
    ASSERT_NE(grid, nullptr);
    // Compares a whole row, so a text that lands in a neighbouring column fails twice, once where
    // it is missing and once where it is too much. A cell that doesn't exist ends the lambda, not
    // the test.
    const auto expectRow = [&](int m, const std::array<const char*, GridColumns::Count>& cells) {
        for (int column = 0; column < GridColumns::Count; ++column) {
            const QTableWidgetItem* cell = grid->item(m - 1, column);
            ASSERT_NE(cell, nullptr) << "line " << m << ", column \"" << CellClick::Captions[column]
                                     << "\" has no cell";
            EXPECT_EQ(cell->text().toStdString(), cells[static_cast<std::size_t>(column)])
                << "line " << m << ", column \"" << CellClick::Captions[column] << '"';
        }
    };
    for (int m = 1; m <= 5; ++m) {
        expectRow(m, rows[m - 1].Cells);
    }

    // A click on a line's "L" cell flips that line alone, and the cell shows it at once.
    std::array<const char*, GridColumns::Count> flipped = rows[1].Cells;
    flipped[GridColumns::ActiveLow] = "Y";
    for (const bool activeLow : {true, false}) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                          CellCentre(1, 2, GridColumns::ActiveLow));
        QApplication::processEvents();
        EXPECT_EQ(Model.WorkingCard(1).Lines(2).ActiveLow, activeLow);
        expectRow(2, activeLow ? flipped : rows[1].Cells);
        expectRow(1, rows[0].Cells);
        expectRow(3, rows[2].Cells);
    }
}

TEST_F(frmHardwareSettings3Test, ChoosingDAQNaviFillsTheDeviceListOfEveryCard) {
    Layer.DeviceNames = {{0, "PCI-1750,BID#0"}, {1, "PCI-1751,BID#1"}};
    // Device 1 has its own count, 48 lines, while device 0 falls back to the type's 32. The
    // different row counts show that choosing another device counts again.
    Layer.DeviceCounts[{6, 1}] = {48, 24, 24, true};
    Open();
    Dialog.comboCardType(2)->setCurrentIndex(3);
    // This test doesn't bring card 2's page to the front, and isVisible depends on the parents
    // too. isHidden answers for the widget alone.
    EXPECT_FALSE(Dialog.comboCardName(2)->isHidden());
    EXPECT_TRUE(Dialog.txtReference(2)->isHidden());
    for (int16_t k = 1; k <= 3; ++k) {
        EXPECT_EQ(Dialog.comboCardName(k)->count(), 2) << k;
        EXPECT_EQ(Dialog.comboCardName(k)->currentIndex(), 0) << k;
    }
    EXPECT_EQ(Dialog.gridUsage(2)->rowCount(), 32);
    Dialog.comboCardName(2)->setCurrentIndex(1);
    EXPECT_EQ(Dialog.gridUsage(2)->rowCount(), 48);
}

TEST_F(frmHardwareSettings3Test, OkClosesOnlyAfterACompleteApply) {
    StoreCard(3, 3, 0); // a serial controller without its COM port
    Open();
    // The card that stops the Apply is card 3, on tab index 2. Showing tab index 1 meanwhile is
    // what lets the test see that the message doesn't switch tabs.
    Dialog.tbsSettings()->setCurrentIndex(1);
    Dialog.cmdOK()->click();
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].Text, "You must specify a Serial Port to connect to");
    EXPECT_TRUE(Dialog.isVisible());
    EXPECT_EQ(Dialog.tbsSettings()->currentIndex(), 1) << "the dialog stays on the tab shown";

    // Entry 1 is COM port 2, the reference expected in the layer's card once OK has applied it.
    Dialog.comboCommPort(3)->setCurrentIndex(1);
    Dialog.cmdOK()->click();
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_EQ(Dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Layer.Cards(3).Reference, 2);
}

TEST_F(frmHardwareSettings3Test, EscapeFirstHidesTheOpenEditorThenCancels) {
    StoreCard(1, 3, 1);
    Open();
    Click(1, 2, 3);
    QLineEdit* box = Dialog.txtDescription(1);
    ASSERT_TRUE(box->isVisible());
    box->setFocus();
    QApplication::processEvents();
    PressEscape();
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(Dialog.isVisible());

    // With the box closed and the focus on the grid, the same key now means Cancel.
    Dialog.gridUsage(1)->setFocus();
    PressEscape();
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_EQ(Dialog.result(), QDialog::Rejected);
    // rfind with position 0 matches only at the very start, so this asks whether the last recorded
    // call begins with "Write". The test for an empty list comes first because back() needs at
    // least one call.
    EXPECT_TRUE(Layer.Calls.empty() || Layer.Calls.back().rfind("Write", 0) != 0);
}

TEST_F(frmHardwareSettings3Test, EscapeOverTheParameterBoxOrTheActionListHidesItAndKeepsTheDialog) {
    const struct {
        const char* name;
        int column;
    } editors[] = {{"parameter box", GridColumns::Info1}, {"action list", GridColumns::BuiltInAction}};
    for (const auto& c : editors) {
        SCOPED_TRACE(c.name);
        StoreCard(1, 3, 1);
        Layer.Cards(1).Lines(2).Action = 6; // a parameter of its own in Info 1
        Layer.Cards(1).Lines(2).ActionData(1) = 5;
        Open();
        Click(1, 2, c.column);
        // The casts are needed because the two branches have different pointer types, and the
        // conditional operator finds no common one by itself.
        QWidget* editor = c.column == GridColumns::Info1 ? static_cast<QWidget*>(Dialog.txtInfo(1))
                                                         : static_cast<QWidget*>(Dialog.comboOptions(1));
        ASSERT_TRUE(editor->isVisible());
        if (c.column == GridColumns::BuiltInAction) {
            Dialog.comboOptions(1)->hidePopup();
        }
        // The key lands on the editor itself (the list's drop-down, closed, no longer takes it).
        QTest::keyClick(editor, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(editor->isVisible());
        EXPECT_TRUE(Dialog.isVisible()) << "the first Escape only closes the editor";
        // Closing an editor with Escape must leave the line's action and its parameter as they
        // were loaded.
        EXPECT_EQ(Model.WorkingCard(1).Lines(2).Action, 6);
        EXPECT_EQ(Model.WorkingCard(1).Lines(2).ActionData(1), 5);
        Dialog.hide();
    }
}

TEST_F(frmHardwareSettings3Test, AGroupChosenInTheGridUpdatesTheRowAndItsDefault) {
    StoreCard(1, 3, 1);
    Layer.Cards(1).Lines(3).Type = 1;
    Layer.Cards(1).Lines(3).Action = 257;
    Layer.Cards(1).Lines(3).ActionData(1) = 7;
    Open();
    Select(1, 3, 5);
    QComboBox* list = Dialog.comboOptions(1);
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->count(), 400);
    EXPECT_EQ(list->currentText(), "Group : 7");
    list->hidePopup();

    // The entries count from 0 and the groups from 1: entry 11 is "Group : 12". The line has no
    // description of its own, so the description column shows the action's text and must follow
    // the new group.
    emit list->activated(11);
    EXPECT_FALSE(list->isVisible());
    QTableWidget* grid = Dialog.gridUsage(1);
    EXPECT_EQ(grid->item(2, 5)->text(), "Group : 12");
    EXPECT_EQ(grid->item(2, 3)->text(), "LumNet:Play Group 12");
    EXPECT_EQ(Model.WorkingCard(1).Lines(3).ActionData(1), 12);
    EXPECT_EQ(Layer.Cards(1).Lines(3).ActionData(1), 7) << "the cards in force wait for Apply";
}

TEST_F(frmHardwareSettings3Test, ADraggedSelectionIsNumberedFromTheRowTheDragStartedAt) {
    const struct {
        int from;
        int to;
    } drags[] = {{3, 6}, {6, 3}};
    // Dragging down numbers rows 3, 4, 5, 6 as groups 1 to 4; dragging up gives row 6 group 1 and
    // row 3 group 4. Nothing is applied, so the second pass loads the lines without the groups the
    // first one set.
    for (const auto& drag : drags) {
        SCOPED_TRACE(std::to_string(drag.from) + " to " + std::to_string(drag.to));
        StoreCard(1, 3, 1);
        // StoreCard alternates inputs and outputs, so the dragged rows are all made inputs to give
        // the selection one type.
        for (int16_t m = 3; m <= 6; ++m) {
            Layer.Cards(1).Lines(m).Type = 1;
        }
        Open();
        Drag(1, GridColumns::BuiltInAction, drag.from, drag.to);
        QComboBox* list = Dialog.comboOptions(1);
        ASSERT_TRUE(list->isVisible());
        EXPECT_EQ(list->geometry().topLeft(), CellOnPage(1, drag.from, GridColumns::BuiltInAction))
            << "the list opens over the cell the drag started from";
        ChooseInList(1, "LumNet:Play Group");
        const int step = drag.to > drag.from ? 1 : -1;
        int group = 1;
        for (int row = drag.from; row != drag.to + step; row += step, ++group) {
            EXPECT_EQ(Model.WorkingCard(1).Lines(static_cast<int16_t>(row)).Action, 257) << row;
            EXPECT_EQ(Model.WorkingCard(1).Lines(static_cast<int16_t>(row)).ActionData(1), group) << row;
        }
        Dialog.hide();
    }
}

TEST_F(frmHardwareSettings3Test, ASelectionMadeWithShiftAndArrowsIsNumberedFromWhereItStarted) {
    StoreCard(1, 3, 1);
    for (int16_t m = 3; m <= 6; ++m) {
        Layer.Cards(1).Lines(m).Type = 1;
    }
    Open();
    QTableWidget* grid = Dialog.gridUsage(1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      CellCentre(1, 3, GridColumns::BuiltInAction));
    QApplication::processEvents();
    ASSERT_TRUE(Dialog.comboOptions(1)->isVisible());
    // The click has opened the list. Its drop-down is closed first, then Escape hides the list
    // itself and returns the focus to the grid, which the arrow keys below need.
    Dialog.comboOptions(1)->hidePopup();
    PressEscape();
    ASSERT_EQ(QApplication::focusWidget(), grid);
    // Three steps from row 3 select rows 3 to 6 and leave the current cell on row 6. The numbering
    // must still begin at row 3, where the selection is anchored.
    for (int press = 0; press < 3; ++press) {
        QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
    }
    ASSERT_EQ(grid->selectedRanges().size(), 1);
    ASSERT_EQ(grid->selectedRanges()[0].rowCount(), 4);
    // The keys release no mouse button, so the handler that acts on a finished selection is called
    // by hand.
    Dialog.GridMouseUp(1);
    ASSERT_TRUE(Dialog.comboOptions(1)->isVisible());
    EXPECT_EQ(Dialog.comboOptions(1)->geometry().topLeft(), CellOnPage(1, 3, GridColumns::BuiltInAction));
    ChooseInList(1, "LumNet:Play Group");
    for (int16_t m = 3; m <= 6; ++m) {
        EXPECT_EQ(Model.WorkingCard(1).Lines(m).ActionData(1), m - 2) << m;
    }
}

TEST_F(frmHardwareSettings3Test, ADragOverTheTypeColumnTogglesEveryRowAsTheFirstRowToggles) {
    StoreCard(1, 3, 1);
    Layer.Cards(1).Lines(3).Type = 1;
    for (int16_t m = 4; m <= 7; ++m) {
        Layer.Cards(1).Lines(m).Type = 2;
    }
    Open();
    Drag(1, GridColumns::Type, 3, 7);
    for (int16_t m = 3; m <= 7; ++m) {
        EXPECT_EQ(Model.WorkingCard(1).Lines(m).Type, 2) << m;
        EXPECT_EQ(Dialog.gridUsage(1)->item(m - 1, GridColumns::Type)->text(), "Output") << m;
    }
}

TEST_F(frmHardwareSettings3Test, TheDescriptionBoxShowsAndKeepsALongDescriptionWhole) {
    StoreCard(1, 3, 1);
    Layer.Cards(1).Lines(2).Description = "Player 1 Cued/Paused/Extro flashing";
    Open();
    QTest::mouseClick(Dialog.gridUsage(1)->viewport(), Qt::LeftButton, Qt::NoModifier,
                      CellCentre(1, 2, GridColumns::Description));
    QApplication::processEvents();
    QLineEdit* box = Dialog.txtDescription(1);
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->text().toStdString(), "Player 1 Cued/Paused/Extro flashing");
    EXPECT_EQ(box->selectedText().toStdString(), "Player 1 Cued/Paused")
        << "the first 20 characters are selected";
    box->setFocus();
    // End drops the selection and puts the cursor last. Without it the typed letter would replace
    // the 20 selected characters instead of being added after "flashing".
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_S);
    // The working line and the cell both have the new text while the box is still open, so each
    // keystroke is stored at once.
    EXPECT_EQ(Model.WorkingCard(1).Lines(2).Description, "Player 1 Cued/Paused/Extro flashings");
    EXPECT_EQ(Dialog.gridUsage(1)->item(1, GridColumns::Description)->text().toStdString(),
              "Player 1 Cued/Paused/Extro flashings");
}

TEST_F(frmHardwareSettings3Test, AScrollHidesTheListAndTheDescriptionBoxButNotTheParameterBox) {
    StoreCard(1, 4, 1);
    // Replaces the type's usual 32 lines with 100, more rows than the grid can show, so that the
    // scroll bar has somewhere to go.
    Layer.DeviceCounts[{4, 1}] = {100, 50, 50, true};
    for (int16_t m = 1; m <= 100; ++m) {
        Layer.Cards(1).Lines(m).Action = 6;
    }
    Open();
    QTableWidget* grid = Dialog.gridUsage(1);
    ASSERT_EQ(grid->rowCount(), 100);
    // Goes from 0 to 5, or from any other place back to 0. The value therefore changes on each
    // call, which it must, as a scroll bar set to the value it has reports nothing.
    const auto scroll = [&] {
        QScrollBar* bar = grid->verticalScrollBar();
        bar->setValue(bar->value() == 0 ? 5 : 0);
        QApplication::processEvents();
    };

    Select(1, 2, 4);
    ASSERT_TRUE(Dialog.comboOptions(1)->isVisible());
    Dialog.comboOptions(1)->hidePopup();
    scroll();
    EXPECT_FALSE(Dialog.comboOptions(1)->isVisible());

    Select(1, 2, 3);
    ASSERT_TRUE(Dialog.txtDescription(1)->isVisible());
    scroll();
    EXPECT_FALSE(Dialog.txtDescription(1)->isVisible());

    Select(1, 2, 5);
    QLineEdit* info = Dialog.txtInfo(1);
    ASSERT_TRUE(info->isVisible());
    EXPECT_EQ(info->text(), "0");
    // The box must not only stay visible but stay in place: it doesn't follow its row when the
    // grid moves beneath it.
    const QRect where = info->geometry();
    scroll();
    EXPECT_TRUE(info->isVisible());
    EXPECT_EQ(info->geometry(), where);
}

TEST_F(frmHardwareSettings3Test, TheKeysOfAnyTableOpenTheCurrentCellsEditor) {
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{"F2", Qt::Key_F2, Qt::NoModifier},
                {"Enter", Qt::Key_Return, Qt::NoModifier},
                {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
                {"Space", Qt::Key_Space, Qt::NoModifier},
                {"Alt+Down", Qt::Key_Down, Qt::AltModifier},
                {"F4", Qt::Key_F4, Qt::NoModifier}};
    for (const auto& c : keys) {
        SCOPED_TRACE(c.name);
        StoreCard(1, 3, 1);
        Layer.Cards(1).Lines(2).Action = 6; // a number of its own in Info 1
        Layer.Cards(1).Lines(2).ActionData(1) = 5;
        Layer.Cards(1).Lines(2).Description = "Studio door";
        Open();
        // A widget has the keyboard focus only inside the active window, and the hasFocus checks
        // below depend on it.
        QApplication::setActiveWindow(&Dialog);
        QTableWidget* grid = Dialog.gridUsage(1);
        grid->setFocus();
        const struct {
            int column;
            QWidget* editor;
        } cells[] = {{GridColumns::BuiltInAction, Dialog.comboOptions(1)},
                     {GridColumns::Description, Dialog.txtDescription(1)},
                     {GridColumns::Info1, Dialog.txtInfo(1)}};
        for (const auto& cell : cells) {
            SCOPED_TRACE(cell.column);
            grid->setCurrentCell(1, cell.column);
            QTest::keyClick(grid, c.key, c.modifiers);
            QApplication::processEvents();
            EXPECT_TRUE(cell.editor->isVisible());
            EXPECT_EQ(cell.editor->pos(), CellOnPage(1, 2, cell.column)) << "over the current cell";
            // Called for all three editors, though only the action list has a drop-down. An open
            // one would take the Escape that is meant for the editor.
            Dialog.comboOptions(1)->hidePopup();
            QTest::keyClick(cell.editor, Qt::Key_Escape);
            QApplication::processEvents();
            EXPECT_FALSE(cell.editor->isVisible());
            EXPECT_TRUE(grid->hasFocus()) << "Escape gives the keys back to the grid";
        }
        // Space on the type column flips the line, as a click does.
        grid->setCurrentCell(2, GridColumns::Type);
        const int32_t before = Model.WorkingCard(1).Lines(3).Type;
        QTest::keyClick(grid, c.key, c.modifiers);
        QApplication::processEvents();
        EXPECT_NE(Model.WorkingCard(1).Lines(3).Type, before);
        // A dialog presses its default button for an Enter that reaches it, so the grid has to
        // keep Return and keypad Enter to itself.
        EXPECT_TRUE(Dialog.isVisible()) << "no key of the grid applies or closes the dialog";
        Dialog.hide();
    }
}

// The arrows go on moving between cells, and a key with a modifier other than the one its
// table gives it opens nothing nor flips a line.
TEST_F(frmHardwareSettings3Test, KeysThatMoveOrCarryAnotherModifierOpenNoEditor) {
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int row; // the current row after it, from row 1
    } keys[] = {{"Down", Qt::Key_Down, Qt::NoModifier, 2},
                {"Shift+Space", Qt::Key_Space, Qt::ShiftModifier, 1},
                {"Ctrl+F2", Qt::Key_F2, Qt::ControlModifier, 1},
                {"Alt+Return", Qt::Key_Return, Qt::AltModifier, 1}};
    StoreCard(1, 3, 1);
    Open();
    QApplication::setActiveWindow(&Dialog);
    QTableWidget* grid = Dialog.gridUsage(1);
    grid->setFocus();
    for (const auto& c : keys) {
        SCOPED_TRACE(c.name);
        // Every key starts again from row 1, since Down has moved the current cell on. The
        // description column shows whether a box opens, the type column below whether a line
        // flips.
        grid->setCurrentCell(1, GridColumns::Description);
        QTest::keyClick(grid, c.key, c.modifiers);
        QApplication::processEvents();
        EXPECT_FALSE(Dialog.txtDescription(1)->isVisible());
        EXPECT_EQ(grid->currentRow(), c.row);
        grid->setCurrentCell(1, GridColumns::Type);
        const int32_t before = Model.WorkingCard(1).Lines(2).Type;
        QTest::keyClick(grid, c.key, c.modifiers);
        QApplication::processEvents();
        EXPECT_EQ(Model.WorkingCard(1).Lines(2).Type, before);
        EXPECT_TRUE(Dialog.isVisible());
    }
}

TEST_F(frmHardwareSettings3Test, AnActionChosenWithTheKeysIsSetAndTheKeysStayOnTheGrid) {
    StoreCard(1, 3, 1);
    Open();
    QApplication::setActiveWindow(&Dialog);
    QTableWidget* grid = Dialog.gridUsage(1);
    grid->setFocus();
    grid->setCurrentCell(1, GridColumns::BuiltInAction);
    QTest::keyClick(grid, Qt::Key_Down, Qt::AltModifier);
    QApplication::processEvents();
    QComboBox* list = Dialog.comboOptions(1);
    ASSERT_TRUE(list->isVisible());
    ASSERT_TRUE(list->view()->isVisible()) << "Alt+Down drops the list down";
    ASSERT_GT(list->count(), 2);
    // The last entry is taken, and its text and action code are read before the choice, so the
    // checks afterwards don't depend on what the list holds once it has closed.
    const int chosen = list->count() - 1;
    const QString text = list->itemText(chosen);
    const int32_t action = list->itemData(chosen).toInt();
    // The line must not have this action yet, or the check at the end would pass without anything
    // being set.
    ASSERT_NE(Model.WorkingCard(1).Lines(2).Action, action);
    // This only moves the highlight in the drop-down. Return on the view then makes the choice
    // through the list's own key handling, the path that ChooseInList skips by emitting the signal
    // itself.
    list->view()->setCurrentIndex(list->model()->index(chosen, 0));
    QTest::keyClick(list->view(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(grid->item(1, GridColumns::BuiltInAction)->text(), text);
    EXPECT_EQ(Model.WorkingCard(1).Lines(2).Action, action);
    EXPECT_TRUE(grid->hasFocus());
}

} // namespace
