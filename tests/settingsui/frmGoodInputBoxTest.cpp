// The input box on the offscreen platform: its three ways of cancelling in every mode, each
// mode's answer, OK with an empty field, a default longer than the limit, the trimmed prompt
// and title, the modeless wait, the icon, the background and the owner shown again.
#include "settingsui/frmGoodInputBox.h"

#include "controls/ControlUnits.h"
#include "platform/MessageService.h"

#include <QApplication>
#include <QComboBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Sends key presses straight to the widget, so the text takes the path of real typing, where the
// length limit acts, and needs no keyboard focus.
void Type(QWidget* widget, const QString& text) {
    for (const QChar character : text) {
        // The key code is 0 because the line edit inserts the event's text and doesn't need the
        // key.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(widget, &press);
    }
}

// Runs the box's entry point with the action done to the box once it is up.
bool Ask(const std::function<void(frmGoodInputBox&)>& act, std::string& result, int32_t maxLength = 0,
         const std::string& defaultText = "6969") {
    // GoodInputBox doesn't return until the box is closed, so the action is queued first and runs
    // inside the box's event loop. A failed assertion there leaves only the lambda.
    QTimer::singleShot(0, [act] {
        auto* box = dynamic_cast<frmGoodInputBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        act(*box);
    });
    // The return value says whether the box was cancelled: true for cancelled, false for OK.
    return modGoodInputBox::GoodInputBox("  Port?\n(Default is 6969)  ", "  Select Port ", defaultText,
                                         maxLength, result);
}

TEST(frmGoodInputBoxTest, EveryWayOfCancellingGivesTrueAndAnEmptyResult) {
    const std::vector<std::pair<const char*, std::function<void(frmGoodInputBox&)>>> ways = {
        {"Cancel", [](frmGoodInputBox& box) { box.findChild<QPushButton*>("cmdCancel")->click(); }},
        {"Escape",
         [](frmGoodInputBox& box) {
             // Sent to the box itself, so the key must be handled by the dialog whichever control
             // has the focus.
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&box, &escape);
         }},
        {"close box", [](frmGoodInputBox& box) { box.close(); }},
    };
    for (const auto& [name, act] : ways) {
        // A leftover value shows that cancelling really empties the result and doesn't merely
        // leave it alone.
        std::string result = "stale";
        EXPECT_TRUE(Ask(act, result)) << name;
        EXPECT_EQ(result, "") << name;
    }
}

TEST(frmGoodInputBoxTest, OkGivesFalseWithTheTextAsTyped) {
    std::string result = "stale";
    EXPECT_FALSE(Ask(
        [](frmGoodInputBox& box) {
            // Empties the default first. OK on an empty field gives the same empty text as
            // cancelling, so only the return value tells the two apart.
            box.Text()->clear();
            box.cmdOk_Click();
        },
        result));
    EXPECT_EQ(result, "");
    EXPECT_FALSE(Ask(
        [](frmGoodInputBox& box) {
            // The outer spaces must survive: prompt and title are trimmed, the answer is not.
            box.Text()->setText(" 7000 ");
            box.findChild<QPushButton*>("cmdOk")->click();
        },
        result));
    EXPECT_EQ(result, " 7000 ");
}

TEST(frmGoodInputBoxTest, ALongDefaultStaysWholeAndTypingWaitsUntilItIsShorter) {
    frmGoodInputBox box;
    // The default has seven characters and the limit is five.
    box.Prepare("  Port?\n(Default is 6969)  ", "  Select Port ", "1234567", 5, "");
    EXPECT_EQ(box.windowTitle(), "Select Port");
    EXPECT_EQ(box.Prompt()->text(), "Port?\n(Default is 6969)");
    QLineEdit* text = box.Text();
    EXPECT_EQ(text->text(), "1234567");
    // Typing replaces selected text, so the selection is removed and the cursor put at the end to
    // make the next key a true addition.
    text->deselect();
    text->end(false);
    Type(text, "8");
    EXPECT_EQ(text->text(), "1234567");
    // Three characters leave room for two more: 4 and 5 are taken and 6 is refused.
    text->setText("123");
    text->end(false);
    Type(text, "456");
    EXPECT_EQ(text->text(), "12345");

    frmGoodInputBox unlimited;
    // A limit of 0 means no limit, so a hundred characters stay whole.
    unlimited.Prepare("", "", "", 0, "");
    unlimited.Text()->setText(QString(100, 'x'));
    EXPECT_EQ(unlimited.Text()->text().size(), 100);
}

using Mode = frmGoodInputBox::Mode;

// A box shown in the mode with four entries; the sorted list gets them out of order.
std::unique_ptr<frmGoodInputBox> BoxIn(Mode mode) {
    auto box = std::make_unique<frmGoodInputBox>();
    // The texts are prepared first, then the mode is chosen with its entries, and only then is the
    // box shown.
    box->Prepare("Choose", "Title", "typed", 0, "");
    const std::vector<std::string> entries =
        mode == Mode::SortedList ? std::vector<std::string>{"delta", "Bravo", "alpha", "Charlie"}
                                 : std::vector<std::string>{"alpha", "Bravo", "Charlie", "delta"};
    box->ShowChoices(mode, entries);
    // Shown without a waiting loop, so the test can work on the box directly and read its state
    // after it has closed.
    box->show();
    QApplication::processEvents();
    return box;
}

const std::vector<Mode> kModes = {Mode::Text,       Mode::Combo,     Mode::List,
                                  Mode::SortedList, Mode::MultiList, Mode::MultiListNonSel};

TEST(frmGoodInputBoxTest, EachModeShowsOnlyItsControlAndAnswersOk) {
    // This list, the expected answers and the controls in the loop share the index k, so their
    // order must stay the same.
    const std::vector<std::pair<Mode, std::function<void(frmGoodInputBox&)>>> answers = {
        {Mode::Text, [](frmGoodInputBox& box) { box.Text()->setText(" 7000 "); }},
        {Mode::Combo, [](frmGoodInputBox& box) { box.comboCombo()->setEditText("typed in"); }},
        {Mode::List, [](frmGoodInputBox& box) { box.comboList()->setCurrentIndex(2); }},
        {Mode::SortedList, [](frmGoodInputBox& box) { box.comboSortedList()->setCurrentIndex(2); }},
        {Mode::MultiList,
         [](frmGoodInputBox& box) {
             // Rows count from zero and the answer from one: rows 0, 2 and 3 give 1,3,4.
             for (int row : {0, 2, 3}) {
                 box.listMulti()->item(row)->setCheckState(Qt::Checked);
             }
         }},
        {Mode::MultiListNonSel, [](frmGoodInputBox& box) { box.listMultiNonSel()->setCurrentRow(2); }},
    };
    // The two drop-down lists answer with the entry's text, the two multi lists with numbers.
    // Index 2 of the sorted list is Charlie only after sorting; in the order given it would be
    // alpha.
    const std::vector<std::string> expected = {" 7000 ", "typed in", "Charlie", "Charlie", "1,3,4", "3"};
    for (std::size_t k = 0; k < answers.size(); ++k) {
        SCOPED_TRACE(k);
        const auto box = BoxIn(answers[k].first);
        EXPECT_EQ(box->CurrentMode(), answers[k].first);
        const std::vector<QWidget*> controls = {box->Text(),      box->comboCombo(),
                                                box->comboList(), box->comboSortedList(),
                                                box->listMulti(), box->listMultiNonSel()};
        for (std::size_t c = 0; c < controls.size(); ++c) {
            // Visible exactly when it is the control of the mode, so this also catches a second
            // control left showing.
            EXPECT_EQ(controls[c]->isVisible(), c == k) << c;
        }
        answers[k].second(*box);
        box->findChild<QPushButton*>("cmdOk")->click();
        EXPECT_FALSE(box->Cancelled());
        EXPECT_FALSE(box->isVisible());
        // The answer can still be read after the box is hidden.
        EXPECT_EQ(box->Answer(), expected[k]);
    }
}

TEST(frmGoodInputBoxTest, TheSortedListIsInTextOrderAndNothingTickedAnswersEmpty) {
    const auto sorted = BoxIn(Mode::SortedList);
    QStringList texts;
    for (int i = 0; i < sorted->comboSortedList()->count(); ++i) {
        texts << sorted->comboSortedList()->itemText(i);
    }
    // The order ignores case. By character codes Bravo and Charlie would come before alpha.
    EXPECT_EQ(texts, QStringList({"alpha", "Bravo", "Charlie", "delta"}));

    const auto multi = BoxIn(Mode::MultiList);
    // With no box ticked OK is still accepted, so an empty answer here doesn't mean cancelled. The
    // numbered choice in the next test behaves differently.
    multi->findChild<QPushButton*>("cmdOk")->click();
    EXPECT_FALSE(multi->Cancelled());
    EXPECT_EQ(multi->Answer(), "");
}

// A numbered choice needs a chosen entry: OK without one warns and stays open; a double click
// on an entry is OK.
TEST(frmGoodInputBoxTest, ANumberedChoiceNeedsAnEntryAndADoubleClickConfirms) {
    MessageService::RecordingBackend messages;
    // The warning goes to the recorder, so no message box waits for a user. The recorder is local,
    // so the backend is cleared before the test ends.
    MessageService::SetBackend(&messages);
    const auto box = BoxIn(Mode::MultiListNonSel);
    box->findChild<QPushButton*>("cmdOk")->click();
    ASSERT_EQ(messages.Messages.size(), 1u);
    EXPECT_EQ(messages.Messages[0].Text, "You must select an item before clicking 'OK'");
    EXPECT_TRUE(box->isVisible());
    // A box counts as cancelled until an OK is accepted, and the refused OK leaves that as it was.
    EXPECT_TRUE(box->Cancelled());

    QListWidget* list = box->listMultiNonSel();
    list->setCurrentRow(1);
    // The signal is raised by hand in place of a mouse double click. Row 1 is the current one, so
    // the answer is 2.
    emit list->itemDoubleClicked(list->item(1));
    EXPECT_FALSE(box->isVisible());
    EXPECT_FALSE(box->Cancelled());
    EXPECT_EQ(box->Answer(), "2");
    MessageService::SetBackend(nullptr);
}

TEST(frmGoodInputBoxTest, EveryWayOfCancellingInEveryModeLeavesItCancelledWithoutAnAnswer) {
    const std::vector<std::pair<const char*, std::function<void(frmGoodInputBox&)>>> ways = {
        {"Cancel", [](frmGoodInputBox& box) { box.findChild<QPushButton*>("cmdCancel")->click(); }},
        {"Escape",
         [](frmGoodInputBox& box) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&box, &escape);
         }},
        {"close box", [](frmGoodInputBox& box) { box.close(); }},
    };
    // Six modes times three ways, with a fresh box each time because a closed one has already
    // settled its state.
    for (const Mode mode : kModes) {
        for (const auto& [name, act] : ways) {
            SCOPED_TRACE(std::string(name) + " in mode " + std::to_string(static_cast<int>(mode)));
            const auto box = BoxIn(mode);
            // Something chosen first: cancelling gives it up.
            box->comboList()->setCurrentIndex(1);
            // Set in each mode, although the control is visible only in its own. There a real
            // choice must be dropped.
            box->listMultiNonSel()->setCurrentRow(1);
            act(*box);
            EXPECT_FALSE(box->isVisible());
            EXPECT_TRUE(box->Cancelled());
            EXPECT_EQ(box->Answer(), "");
        }
    }
}

// The modeless way waits, running the program's events, until the box has gone; the icon, the
// background and the owner shown again come with it.
TEST(frmGoodInputBoxTest, TheModelessWayWaitsUntilTheBoxHasGoneAndShowsTheOwnerAgain) {
    // The owner has not been shown, so finding it visible afterwards proves that the call did it.
    QWidget owner;
    QPixmap ownerPixmap(16, 16);
    ownerPixmap.fill(Qt::red);
    owner.setWindowIcon(QIcon(ownerPixmap));
    QPixmap ownPixmap(16, 16);
    ownPixmap.fill(Qt::blue);
    const QIcon ownIcon(ownPixmap);
    // Copied while the box is up, since it is gone once the call returns. Modal starts as true and
    // Waiting as false, so the checks of the first call fail if the box was not looked at.
    struct Seen {
        bool Waiting = false;
        qint64 Icon = 0;
        QColor Back;
        bool Modal = true;
    };
    const auto askModeless = [&owner](Seen& seen, const QIcon* icon, bool cancel, std::string& result) {
        // Stays false until GoodInputBox comes back, so Waiting is true only if the box was seen
        // from inside the call.
        bool returned = false;
        QTimer::singleShot(0, [&] {
            // A modeless box is not the active modal widget, so it is looked up as a child of its
            // owner.
            frmGoodInputBox* box = owner.findChild<frmGoodInputBox*>();
            ASSERT_NE(box, nullptr);
            seen.Waiting = !returned && box->isVisible();
            // Copies of an icon share their cache key, so comparing keys shows which icon was used
            // without comparing pixels.
            seen.Icon = box->windowIcon().cacheKey();
            seen.Back = box->palette().color(QPalette::Window);
            seen.Modal = box->isModal();
            box->Text()->setText("answer");
            box->findChild<QPushButton*>(cancel ? "cmdCancel" : "cmdOk")->click();
        });
        const bool cancelled = modGoodInputBox::GoodInputBox("Prompt", "Title", "", 0, result, &owner, "",
                                                             false, 0x00336699, icon);
        returned = true;
        return cancelled;
    };
    Seen seen;
    std::string result = "stale";
    // Without an icon of its own the box takes the owner's.
    EXPECT_FALSE(askModeless(seen, nullptr, false, result));
    EXPECT_EQ(result, "answer");
    EXPECT_TRUE(seen.Waiting);
    EXPECT_FALSE(seen.Modal);
    EXPECT_EQ(seen.Icon, owner.windowIcon().cacheKey());
    EXPECT_EQ(seen.Back, ControlUnits::ToQColor(0x00336699));
    EXPECT_TRUE(owner.isVisible());

    // Hidden again, so that the second call has to show the owner once more, this time after a
    // cancel.
    owner.hide();
    EXPECT_TRUE(askModeless(seen, &ownIcon, true, result));
    EXPECT_EQ(result, "");
    EXPECT_TRUE(seen.Waiting);
    // An icon that is passed in wins over the owner's.
    EXPECT_EQ(seen.Icon, ownIcon.cacheKey());
    EXPECT_TRUE(owner.isVisible());
    // The box has been removed from its owner, not just hidden, so repeated calls don't pile up
    // boxes.
    EXPECT_EQ(owner.findChild<frmGoodInputBox*>(), nullptr);
}

} // namespace
