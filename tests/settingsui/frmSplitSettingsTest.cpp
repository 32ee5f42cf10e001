// The split settings dialog on the offscreen platform: the content-server fields, the offset
// field, folder browsing through the dialog's folder chooser, the player check on its tab, and
// the dialog shown through the settings service.
#include "settingsui/frmSplitSettings.h"

#include "audio/AudioSettings.h"
#include "foundation/FoundationGlobals.h"
#include "platform/FileHelper.h"
#include "platform/NestedEventLoops.h"
#include "settingsui/SplitSettingsForm.h"
#include "settingsui/cSettingsDialogs.h"
#include "split/cSplit.h"
#include "support/ModalDialogWatchdog.h"
#include "support/TestDataRoot.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>

#include <memory>

namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

// Each test prepares a split and its players, opens the real dialog on them, drives its widgets by
// name and checks what comes back. There are two ways in. Open() loads the dialog directly, and
// the test then commits the form to the split itself. ShowSplitSettings runs the dialog modally
// and blocks, so the steps meant for it are queued on a timer before the call. Messages raised on
// the way are collected by the backend that SetUp installs and TearDown takes away again.
class frmSplitSettingsTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        FoundationGlobals::ResetForTests();
        MessageService::SetBackend(&Messages);
        FileHelper::CreateFolderPath(Path("In"));
        FileHelper::CreateFolderPath(Path("Work"));
        Split.SplitName = "North";
        Split.LogSourceDirectoryRaw = Path("In");
        Split.LogDestinationDirectoryRaw = Path("Work");
        // Not 1 on purpose: the first test expects 1 after the commit, which shows only if the
        // split started with another port.
        Split.KVTControlPort = 4;
        // Five is the least the dialog's OK accepts, so the player check stays out of the way
        // unless a test lowers it.
        Audio.SetNumberPlayers(5);
    }
    void TearDown() override {
        // The dialog goes first, while the globals, the message backend and the platform set up
        // for it still stand.
        Dialog.reset();
        FoundationGlobals::ResetForTests();
        MessageService::SetBackend(nullptr);
        PlatformTest::TearDown();
    }

    // Tests that need other values in Split or Audio set them before this call, since Load takes
    // them here. The events are processed so that showing is complete before a test touches a
    // widget.
    frmSplitSettings& Open() {
        Dialog = std::make_unique<frmSplitSettings>();
        Dialog->Load(Split, &Audio);
        Dialog->show();
        QApplication::processEvents();
        return *Dialog;
    }
    // Gives null both for an unknown name and for a widget of another type. EXPECT records the
    // failure but does not stop the test, as ASSERT cannot be used in a function that returns a
    // value.
    template <typename T> T* Get(const char* name) const {
        auto* widget = qobject_cast<T*>(Dialog->Field(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    cSplit Split;
    AudioSettings Audio;
    std::unique_ptr<frmSplitSettings> Dialog;
};

TEST_F(frmSplitSettingsTest, WithoutAServerNameTheContentServerFieldsWaitDisabled) {
    Open();
    EXPECT_EQ(Dialog->windowTitle(), "Split Settings : Split 0");
    EXPECT_FALSE(Get<QCheckBox>("chkUseKVT")->isChecked());
    EXPECT_EQ(Get<QLineEdit>("txtKVTServer")->text(), "localhost");
    EXPECT_FALSE(Get<QLineEdit>("txtKVTServer")->isEnabled());
    EXPECT_EQ(Get<QComboBox>("comboKVTPort")->currentText(), "Port 1");
    Dialog->cmdOK_Click();
    ASSERT_FALSE(Dialog->Cancelled);
    // OK on a directly opened dialog leaves the split to the test: the form is committed by hand.
    // The "localhost" shown in the disabled box is not stored, the name stays empty.
    Dialog->CurrentForm().Commit(Split);
    EXPECT_EQ(Split.KVTServerName, "");
    EXPECT_EQ(Split.KVTControlPort, 1);
}

TEST_F(frmSplitSettingsTest, TheOffsetFieldShowsItsSignAndEmptiesForZero) {
    Split.AudioHDOffset = -25;
    Open();
    auto* offset = Get<QLineEdit>("txtHDOffset");
    EXPECT_TRUE(Get<QCheckBox>("chkHDRefOffset")->isChecked());
    EXPECT_EQ(offset->text(), "-25");
    for (const auto& [typed, shown] : std::vector<std::pair<QString, QString>>{{"12", "+12"}, {"0", ""}}) {
        offset->setText(typed);
        // setText raises no focus event, so the loss of focus that follows typing is sent straight
        // to the box.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(offset, &out);
        EXPECT_EQ(offset->text(), shown) << typed.toStdString();
    }
    // The box is already empty from the "0" case and is now switched off too; the commit turns
    // that into 0 in place of the -25 the split came with.
    Get<QCheckBox>("chkHDRefOffset")->setChecked(false);
    EXPECT_FALSE(offset->isEnabled());
    Dialog->cmdOK_Click();
    Dialog->CurrentForm().Commit(Split);
    EXPECT_EQ(Split.AudioHDOffset, 0);
}

TEST_F(frmSplitSettingsTest, FoldersAreChosenThroughTheFolderChooser) {
    Open();
    std::vector<std::string> asked;
    Dialog->ChooseFolder = [&asked](const std::string& title, const std::string& start) {
        asked.push_back(title + "|" + start);
        // The request is recorded before the size is read, so the first call sees 1 and answers
        // with a folder. The second sees 2 and returns an empty path, which stands for a cancelled
        // chooser.
        return asked.size() == 1 ? std::string("/srv/logs/in") : std::string();
    };
    Get<QPushButton>("cmdBrowseSource")->click();
    Get<QPushButton>("cmdBrowseDest")->click();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], "Select Directory to copy Log files from|" + Path("In"));
    EXPECT_EQ(Get<QLineEdit>("txtSourceDirectory")->text().toStdString(), "/srv/logs/in");
    EXPECT_EQ(Get<QLineEdit>("txtDestinationDirectory")->text().toStdString(), Path("Work")); // cancelled
}

TEST_F(frmSplitSettingsTest, TooFewPlayersAreRefusedOnTheAudioTab) {
    // One below the least number allowed; the list then holds four line breaks, one for each
    // player.
    Audio.SetNumberPlayers(4);
    Open();
    EXPECT_EQ(Get<QLabel>("lblPlayers")->text().count("\r\n"), 4);
    Dialog->cmdOK_Click();
    EXPECT_TRUE(Dialog->isVisible());
    EXPECT_EQ(Dialog->Tabs()->currentIndex(), 1);
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].Text, "You must allocate at least 5 Players for a Lumora Network Split");
}

// What each filtered box lets through of what is typed: the content server's name no blank,
// the offset digits and its sign.
TEST_F(frmSplitSettingsTest, TypedKeysReachOnlyTheBoxesThatTakeThem) {
    Open();
    // Both boxes are disabled until their check box is ticked, and a disabled widget takes no
    // keys.
    Get<QCheckBox>("chkUseKVT")->setChecked(true);
    Get<QCheckBox>("chkHDRefOffset")->setChecked(true);
    // From " kvt- h1o2st " the server box drops the three blanks and keeps the rest, while the
    // offset box keeps only "-", "1" and "2".
    const std::vector<std::pair<const char*, const char*>> cases = {{"txtKVTServer", "kvt-h1o2st"},
                                                                    {"txtHDOffset", "-12"}};
    for (const auto& [name, expected] : cases) {
        auto* edit = Get<QLineEdit>(name);
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(edit->isEnabled()) << name;
        edit->clear();
        for (const QChar character : QString(" kvt- h1o2st ")) {
            // One event for each character, with key code 0, so the character is carried by the
            // event's text alone. setText would go round the key handling under test.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
            QApplication::sendEvent(edit, &press);
        }
        EXPECT_EQ(edit->text(), expected) << name;
    }
}

// A split set up for the first time has no players yet: the list and the button say why and
// what to do instead of showing nothing and doing nothing.
TEST_F(frmSplitSettingsTest, ASplitWithoutPlayersYetSaysWhyItHasNoneToAssign) {
    Dialog = std::make_unique<frmSplitSettings>();
    // Open() always passes the fixture's players, so the dialog is built here by hand with null in
    // their place.
    Dialog->Load(Split, nullptr);
    Dialog->show();
    QApplication::processEvents();
    EXPECT_EQ(Get<QLabel>("lblPlayers")->text().toStdString(), SplitSettingsForm::NoPlayersYet);
    // Without this, an empty text would satisfy the label check above.
    EXPECT_NE(SplitSettingsForm::NoPlayersYet, std::string());
    Get<QPushButton>("cmdAdvAudioSettings")->click();
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].Text, SplitSettingsForm::NoPlayersYet);
    EXPECT_TRUE(Dialog->isVisible());
}

TEST_F(frmSplitSettingsTest, TheServiceStoresOnlyAConfirmedDialog) {
    cSettingsDialogs dialogs;
    const auto press = [](const char* button) {
        // ShowSplitSettings returns only when the dialog has closed, so the press is queued first
        // and runs inside the dialog's own loop. Each timer fires once, hence one press before
        // each call.
        QTimer::singleShot(0, [button] {
            auto* dialog = dynamic_cast<frmSplitSettings*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            // The blanks around the name are there to be trimmed: the split is expected to hold
            // "South".
            qobject_cast<QLineEdit*>(dialog->Field("txtSplitName"))->setText("  South ");
            qobject_cast<QPushButton*>(dialog->Field(button))->click();
        });
    };
    int32_t saves = 0;
    const auto save = [&saves](std::string&) {
        ++saves;
        return true;
    };
    press("cmdCancel");
    EXPECT_FALSE(dialogs.ShowSplitSettings(Split, save));
    EXPECT_EQ(Split.SplitName, "North");
    EXPECT_EQ(saves, 0);
    press("cmdOK");
    EXPECT_TRUE(dialogs.ShowSplitSettings(Split, save));
    EXPECT_EQ(Split.SplitName, "South");
    EXPECT_EQ(saves, 1);
}

// A stop ends every loop, the dialog's among them, without its OK or Cancel: nothing is stored,
// and the caller takes it as cancelled (it would otherwise apply the split's settings again in
// the middle of the shut-down).
TEST_F(frmSplitSettingsTest, ADialogWhoseLoopAStopEndedConfirmsNothing) {
    cSettingsDialogs dialogs;
    int32_t saves = 0;
    const auto save = [&saves](std::string&) {
        ++saves;
        return true;
    };
    QTimer::singleShot(0, [] {
        auto* dialog = dynamic_cast<frmSplitSettings*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // The edit makes a wrong store visible: the split would then read "South" instead of
        // "North".
        qobject_cast<QLineEdit*>(dialog->Field("txtSplitName"))->setText("South");
        NestedEventLoops::EndAll();
    });
    EXPECT_FALSE(dialogs.ShowSplitSettings(Split, save));
    EXPECT_EQ(Split.SplitName, "North");
    EXPECT_EQ(saves, 0);
}

// OK whose save fails: the problem is shown, the dialog stays open with the edits, and the
// split keeps the values the save put back; Cancel then leaves it so.
TEST_F(frmSplitSettingsTest, ASaveThatFailsKeepsTheDialogOpenWithTheEdits) {
    cSettingsDialogs dialogs;
    const auto save = [this](std::string& problem) {
        // The save puts the old name back itself, then reports the failure through its text and
        // its false result.
        Split.SplitName = "North";
        problem =
            "The settings of split 1 could not be saved:\nCannot write \"Split1.ini\": No space left on "
            "device";
        return false;
    };
    bool stillOpen = false;
    std::string shownName;
    // One callback does it all: the click on OK returns with the dialog still open, its state is
    // copied to the locals, and Cancel ends the loop. Without that Cancel the call below would not
    // return by itself.
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<frmSplitSettings*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        qobject_cast<QLineEdit*>(dialog->Field("txtSplitName"))->setText("South");
        qobject_cast<QPushButton*>(dialog->Field("cmdOK"))->click();
        stillOpen = dialog->isVisible();
        shownName = qobject_cast<QLineEdit*>(dialog->Field("txtSplitName"))->text().toStdString();
        qobject_cast<QPushButton*>(dialog->Field("cmdCancel"))->click();
    });
    EXPECT_FALSE(dialogs.ShowSplitSettings(Split, save));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(shownName, "South");
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_THAT(Messages.Messages[0].Text, HasSubstr("No space left on device"));
    EXPECT_EQ(Messages.Messages[0].IconKind, MessageService::Icon::Exclamation);
    EXPECT_EQ(Split.SplitName, "North");
}

// A dialog driven from a timer whose OK is refused would keep the test in the dialog's own
// loop for ever: the watchdog closes it after its bound and fails naming it and its message.
TEST_F(frmSplitSettingsTest, ADialogLeftOpenByARefusedOKIsClosedAndNamed) {
    cSettingsDialogs dialogs;
    // The bound is shortened to keep the test quick. It outlives the test, so the previous value
    // is kept and restored.
    const auto previous = ModalDialogWatchdog::SetBound(std::chrono::milliseconds(300));
    QTimer::singleShot(0, [] {
        auto* dialog = dynamic_cast<frmSplitSettings*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // A name of blanks alone counts as none, so OK is refused, and nothing else here closes
        // the dialog.
        qobject_cast<QLineEdit*>(dialog->Field("txtSplitName"))->setText("  ");
        qobject_cast<QPushButton*>(dialog->Field("cmdOK"))->click();
    });
    // Starts as true so that the false expected below can only come from the call.
    bool stored = true;
    ::testing::TestPartResultArray failures;
    {
        // While this reporter lives, failures on this thread go into the array instead of failing
        // the test. The block ends it before the checks below, which must count as usual.
        const ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        stored = dialogs.ShowSplitSettings(Split, [](std::string&) { return true; });
    }
    // Restored ahead of the ASSERT, which may leave the test early.
    ModalDialogWatchdog::SetBound(previous);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_THAT(failures.GetTestPartResult(0).message(),
                AllOf(HasSubstr("The modal dialog frmSplitSettings"), HasSubstr("Split Settings"),
                      HasSubstr("\"You must give this split a name\"")));
    EXPECT_FALSE(stored);
    EXPECT_EQ(Split.SplitName, "North");
    // The closed dialog must not stay behind as the active modal widget, which later timer
    // callbacks look up.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
