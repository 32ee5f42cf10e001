// The input box on the offscreen platform: its three ways of cancelling, OK with an empty field,
// a default longer than the limit, and the trimmed prompt and title.
#include "settingsui/frmGoodInputBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

void Type(QWidget* widget, const QString& text) {
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(widget, &press);
    }
}

// Runs the box's entry point with the action done to the box once it is up.
bool Ask(const std::function<void(frmGoodInputBox&)>& act, std::string& result, int32_t maxLength = 0,
         const std::string& defaultText = "6969") {
    QTimer::singleShot(0, [act] {
        auto* box = dynamic_cast<frmGoodInputBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        act(*box);
    });
    return modGoodInputBox::GoodInputBox("  Port?\n(Default is 6969)  ", "  Select Port ", defaultText,
                                         maxLength, result);
}

TEST(frmGoodInputBoxTest, EveryWayOfCancellingGivesTrueAndAnEmptyResult) {
    const std::vector<std::pair<const char*, std::function<void(frmGoodInputBox&)>>> ways = {
        {"Cancel", [](frmGoodInputBox& box) { box.findChild<QPushButton*>("cmdCancel")->click(); }},
        {"Escape",
         [](frmGoodInputBox& box) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&box, &escape);
         }},
        {"close box", [](frmGoodInputBox& box) { box.close(); }},
    };
    for (const auto& [name, act] : ways) {
        std::string result = "stale";
        EXPECT_TRUE(Ask(act, result)) << name;
        EXPECT_EQ(result, "") << name;
    }
}

TEST(frmGoodInputBoxTest, OkGivesFalseWithTheTextAsTyped) {
    std::string result = "stale";
    EXPECT_FALSE(Ask(
        [](frmGoodInputBox& box) {
            box.Text()->clear();
            box.cmdOk_Click();
        },
        result));
    EXPECT_EQ(result, "");
    EXPECT_FALSE(Ask(
        [](frmGoodInputBox& box) {
            box.Text()->setText(" 7000 ");
            box.findChild<QPushButton*>("cmdOk")->click();
        },
        result));
    EXPECT_EQ(result, " 7000 ");
}

TEST(frmGoodInputBoxTest, ALongDefaultStaysWholeAndTypingWaitsUntilItIsShorter) {
    frmGoodInputBox box;
    box.Prepare("  Port?\n(Default is 6969)  ", "  Select Port ", "1234567", 5, "");
    EXPECT_EQ(box.windowTitle(), "Select Port");
    EXPECT_EQ(box.Prompt()->text(), "Port?\n(Default is 6969)");
    QLineEdit* text = box.Text();
    EXPECT_EQ(text->text(), "1234567");
    text->deselect();
    text->end(false);
    Type(text, "8");
    EXPECT_EQ(text->text(), "1234567");
    text->setText("123");
    text->end(false);
    Type(text, "456");
    EXPECT_EQ(text->text(), "12345");

    frmGoodInputBox unlimited;
    unlimited.Prepare("", "", "", 0, "");
    unlimited.Text()->setText(QString(100, 'x'));
    EXPECT_EQ(unlimited.Text()->text().size(), 100);
}

} // namespace
