// Offscreen tests of the hardware settings dialog: the card tabs as loaded, Escape over an open
// editor, a list choice in the grid, and what a scroll hides.
#include "RecordingHardwareSettingsLayer.h"

#include "hardwaresettings/frmHardwareSettings3.h"
#include "support/TestDataRoot.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

class frmHardwareSettings3Test : public PlatformTest {
protected:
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
        Dialog.Load();
        Model.SetEnableLumoraSettings(false);
        Model.SetEnableLumoraNetworkSettings(true);
        Dialog.show();
        Dialog.activateWindow();
        QApplication::processEvents();
    }
    void Select(int16_t card, int row, int column) {
        QTableWidget* grid = Dialog.gridUsage(card);
        grid->setCurrentCell(row - 1, column);
        Dialog.GridMouseUp(card);
        QApplication::processEvents();
    }
    // A right-button click on the cell, as the mouse gives it.
    void Click(int16_t card, int row, int column) {
        QTableWidget* grid = Dialog.gridUsage(card);
        const QPoint at = grid->visualRect(grid->model()->index(row - 1, column)).center();
        const QPointF local(at);
        const QPointF global(grid->viewport()->mapToGlobal(at));
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::RightButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &release);
        QApplication::processEvents();
    }
    void PressEscape() {
        QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &Dialog;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QApplication::processEvents();
    }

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
    int columns = 0;
    for (int column = 0; column < grid->columnCount(); ++column) {
        columns += grid->columnWidth(column);
    }
    EXPECT_LE(columns + grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent),
              grid->width() - 2 * grid->frameWidth());
    EXPECT_LT(grid->columnWidth(3), 2780 / 15);

    // Choosing the type recounts: a joystick shows its default four inputs.
    Dialog.comboCardType(2)->setCurrentIndex(4);
    EXPECT_EQ(Dialog.lblReferenceDesc(2)->text(), "Joystick Number");
    EXPECT_EQ(grid->rowCount(), 4);
}

TEST_F(frmHardwareSettings3Test, ChoosingDAQNaviFillsTheDeviceListOfEveryCard) {
    Layer.DeviceNames = {{0, "PCI-1750,BID#0"}, {1, "PCI-1751,BID#1"}};
    Layer.DeviceCounts[{6, 1}] = {48, 24, 24, true};
    Open();
    Dialog.comboCardType(2)->setCurrentIndex(3);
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
    Dialog.tbsSettings()->setCurrentIndex(1);
    Dialog.cmdOK()->click();
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].Text, "You must specify a Serial Port to connect to");
    EXPECT_TRUE(Dialog.isVisible());
    EXPECT_EQ(Dialog.tbsSettings()->currentIndex(), 1) << "the dialog stays on the tab shown";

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

    Dialog.gridUsage(1)->setFocus();
    PressEscape();
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_EQ(Dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(Layer.Calls.empty() || Layer.Calls.back().rfind("Write", 0) != 0);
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

    emit list->activated(11);
    EXPECT_FALSE(list->isVisible());
    QTableWidget* grid = Dialog.gridUsage(1);
    EXPECT_EQ(grid->item(2, 5)->text(), "Group : 12");
    EXPECT_EQ(grid->item(2, 3)->text(), "LumNet:Play Group 12");
    EXPECT_EQ(Model.WorkingCard(1).Lines(3).ActionData(1), 12);
    EXPECT_EQ(Layer.Cards(1).Lines(3).ActionData(1), 7) << "the cards in force wait for Apply";
}

TEST_F(frmHardwareSettings3Test, AScrollHidesTheListAndTheDescriptionBoxButNotTheParameterBox) {
    StoreCard(1, 4, 1);
    Layer.DeviceCounts[{4, 1}] = {100, 50, 50, true};
    for (int16_t m = 1; m <= 100; ++m) {
        Layer.Cards(1).Lines(m).Action = 6;
    }
    Open();
    QTableWidget* grid = Dialog.gridUsage(1);
    ASSERT_EQ(grid->rowCount(), 100);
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
    const QRect where = info->geometry();
    scroll();
    EXPECT_TRUE(info->isVisible());
    EXPECT_EQ(info->geometry(), where);
}

} // namespace
