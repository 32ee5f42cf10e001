// The support-file window and the zip progress window on the offscreen platform.
#include "auxiliary/frmSupportFile.h"
#include "auxiliary/frmZipStatus.h"

#include "RecordingGenerator.h"
#include "controls/uHoverButton.h"
#include "foundation/Tools45_Common.h"
#include "support/TestDataRoot.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The keys pass through the widget's own key handling, so its input rules apply; setting the text
// directly would bypass them. sendEvent returns only after the event is handled, so the result can
// be checked at once.
void Type(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

void PressEscape(QWidget* widget) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

class frmSupportFileTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // The clock is fixed at 14 December 2026, which makes "yesterday" and "today" in the date
        // pickers known days.
        SetNowLocal(2026, 12, 14, 10, 0, 0);
    }
    RecordingGenerator Generator;
};

TEST_F(frmSupportFileTest, OpensReadyWithYesterdayToToday) {
    frmSupportFile window(Generator);
    window.show();
    EXPECT_EQ(window.windowTitle(), "Create Support File");
    EXPECT_EQ(window.txtReason->toPlainText(), "<Enter the reason you are sending this file to Quillmarsh>");
    EXPECT_TRUE(window.chkAppLogFiles->isChecked());
    EXPECT_EQ(window.dtpAdLogsStartDate->date(), QDate(2026, 12, 13));
    EXPECT_EQ(window.dtpAdLogsEndDate->date(), QDate(2026, 12, 14));
    EXPECT_TRUE(window.dtpAdLogsStartDate->isEnabled());
    EXPECT_TRUE(window.lblAdLogsEndDateDesc->isEnabled());
    EXPECT_FALSE(window.pnlStatus->isVisible());
    EXPECT_TRUE(window.cmdMakeFile->isDefault());

    // The box starts checked, so one click clears it, and the dates with their labels must go grey
    // together.
    window.chkAppLogFiles->click();
    EXPECT_FALSE(window.dtpAdLogsStartDate->isEnabled());
    EXPECT_FALSE(window.dtpAdLogsEndDate->isEnabled());
    EXPECT_FALSE(window.lblAdLogsStartDateDesc->isEnabled());

    // Only digits reach the support ID.
    Type(window.txtSupportID, "1a2-3");
    EXPECT_EQ(window.txtSupportID->text(), "123");
}

TEST_F(frmSupportFileTest, AMakeShowsItsProgressAndCannotBeClosed) {
    frmSupportFile window(Generator);
    window.show();
    window.txtReason->setPlainText("The log did not load");
    Type(window.txtSupportID, "12");
    bool panelShown = false;
    bool makeDisabled = false;
    int progress = -1;
    // This runs inside the click on cmdMakeFile, while the make is under way. What the window
    // shows at that moment is stored in the locals above, as it has changed back by the time the
    // click returns.
    Generator.DuringCreate = [&](ISupportFileGeneratorEvents& events) {
        events.CreateStarted();
        bool cancel = false;
        // The bar takes whole numbers, so 42.4 must show as 42.
        events.CreateProgress(42.4f, cancel);
        panelShown = window.pnlStatus->isVisible() && window.lblStatus->text() == "Creating...";
        progress = window.prgProgress->value();
        makeDisabled = !window.cmdMakeFile->isEnabled() && !window.txtReason->isEnabled();
        // Escape and close are separate ways out, and both must be refused while the make runs,
        // each with its own message.
        PressEscape(&window);
        window.close();
        events.CreateFinished();
    };
    // The answers are given in the order of the messages: Ok for each of the two refusals, then No
    // for the question after the make.
    Messages.ShowAnswers = {MessageService::Ok, MessageService::Ok, MessageService::No};
    window.cmdMakeFile->click();

    EXPECT_TRUE(panelShown);
    EXPECT_EQ(progress, 42);
    EXPECT_TRUE(makeDisabled);
    ASSERT_GE(Messages.Messages.size(), 2u);
    EXPECT_EQ(Messages.Messages[0].Text,
              "You cannot close this window while a support file is being generated/uploaded");
    EXPECT_EQ(Messages.Messages[1].Text, Messages.Messages[0].Text);
    EXPECT_TRUE(window.isVisible());
    // The number typed reaches the generator with "TWL" in front.
    EXPECT_EQ(Generator.From("SupportTag [")[0], "SupportTag [TWL12]");
    // Finish has to come last, after everything else has been asked of the generator.
    EXPECT_EQ(Generator.Calls.back(), "Finish");
    EXPECT_TRUE(window.cmdMakeFile->isEnabled());
    EXPECT_FALSE(window.pnlStatus->isVisible());

    // Idle again, Escape closes.
    PressEscape(&window);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(frmSupportFileTest, StopAsksTheMakeToStop) {
    frmSupportFile window(Generator);
    window.show();
    window.txtReason->setPlainText("The log did not load");
    Type(window.txtSupportID, "12");
    // Declared outside the callback because it is checked after the make has returned.
    bool cancel = false;
    Generator.DuringCreate = [&](ISupportFileGeneratorEvents& events) {
        events.CreateStarted();
        // The click interrupts nothing by itself: it disables the button and changes the text. The
        // generator learns of it through the cancel flag at its next progress event.
        window.cmdStop->click();
        EXPECT_FALSE(window.cmdStop->isEnabled());
        EXPECT_EQ(window.lblStatus->text(), "Stopping...");
        events.CreateProgress(10, cancel);
    };
    Generator.CreateResults = {2};
    window.cmdMakeFile->click();
    EXPECT_TRUE(cancel);
    // Stop has to be usable again afterwards, or a second make in the same window could not be
    // stopped.
    EXPECT_TRUE(window.cmdStop->isEnabled());
}

// The days picked in the window are the days whose logs go into the file: the first, the
// last and those between, none outside, whichever picker was set first.
TEST_F(frmSupportFileTest, TheChosenDatesReachTheMakeAsChosen) {
    ASSERT_TRUE(Tools45_Common::OpenAppLog(Path("AppLogs"), Tools45_Common::AppLogDaily));
    // The logs run from the 5th to the 14th, beyond both ends of each range below, so a day too
    // many on either side would find a file and show up.
    for (int day = 5; day <= 14; ++day) {
        WriteFile("AppLogs/2026-12-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + ".log",
                  "x\r\n");
    }
    const struct {
        QDate Start;
        QDate End;
        bool EndFirst;
        std::vector<int> Days;
    } cases[] = {{QDate(2026, 12, 7), QDate(2026, 12, 9), false, {7, 8, 9}},
                 {QDate(2026, 12, 6), QDate(2026, 12, 11), true, {6, 7, 8, 9, 10, 11}},
                 {QDate(2026, 12, 12), QDate(2026, 12, 12), false, {12}}};
    // Each pass has its own generator and window, so neither recorded calls nor picked dates carry
    // over.
    for (const auto& c : cases) {
        RecordingGenerator generator;
        frmSupportFile window(generator);
        window.show();
        window.txtReason->setPlainText("The log did not load");
        Type(window.txtSupportID, "12");
        // The order matters because the pickers start at the 13th and 14th. In the second case the
        // end becomes the 11th while the start is still the 13th, so for a moment the end lies
        // before the start; neither date may be altered by that.
        if (c.EndFirst) {
            window.dtpAdLogsEndDate->setDate(c.End);
            window.dtpAdLogsStartDate->setDate(c.Start);
        } else {
            window.dtpAdLogsStartDate->setDate(c.Start);
            window.dtpAdLogsEndDate->setDate(c.End);
        }
        Messages.ShowAnswers = {MessageService::No};
        window.cmdMakeFile->click();
        std::vector<std::string> added;
        // The generator records other calls too; only the added files are compared, and their
        // order counts as well.
        for (const std::string& call : generator.Calls) {
            if (call.rfind("AddFile ", 0) == 0) {
                added.push_back(call);
            }
        }
        std::vector<std::string> expected;
        for (const int day : c.Days) {
            expected.push_back("AddFile " + Path("AppLogs") + "/2026-12-" + (day < 10 ? "0" : "") +
                               std::to_string(day) + ".log");
        }
        EXPECT_EQ(added, expected) << c.Start.toString().toStdString() << " to "
                                   << c.End.toString().toStdString();
        window.close();
    }
    // The log opened above is shared by the whole process, so it is reset before another test
    // runs.
    Tools45_Common::ResetForTests();
}

TEST_F(frmSupportFileTest, TheZipProgressWindow) {
    frmZipStatus window;
    window.show();
    EXPECT_EQ(window.windowTitle(), "Zipping - ");
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    const struct {
        int16_t Value;
        int Shown;
    } cases[] = {{-5, 0}, {250, 100}, {37, 37}, {0, 0}, {100, 100}};
    // Values outside 0 to 100 are held at the nearer end: -5 shows 0 and 250 shows 100. Going from
    // 37 to 0 checks that a bar can also move back.
    for (const auto& c : cases) {
        window.MinorProgress(c.Value);
        window.MajorProgress(c.Value);
        EXPECT_EQ(window.prgMinor->value(), c.Shown) << c.Value;
        EXPECT_EQ(window.prgMajor->value(), c.Shown) << c.Value;
    }
    // Escape only records the wish to cancel; the window stays open until it is closed from
    // outside.
    PressEscape(&window);
    EXPECT_TRUE(window.CancelOption);
    EXPECT_TRUE(window.isVisible());
    window.close();
    window.show();
    // Showing the window again clears the flag, so an earlier cancel does not stop the next run.
    EXPECT_FALSE(window.CancelOption);
    window.cmdCancel->click();
    // The second click must leave the flag set and not switch it back.
    window.cmdCancel->click();
    EXPECT_TRUE(window.CancelOption);
    EXPECT_TRUE(window.isVisible());
    window.close();
    window.show();
    EXPECT_FALSE(window.CancelOption);
}

} // namespace
