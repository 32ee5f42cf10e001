// The open dialog on screen: what logic code set reaches Qt's file dialog, and its answer
// comes back (offscreen; the test answers the dialog itself).
#include "auxiliary/CommonDialog.h"

#include "support/TestDataRoot.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <functional>

namespace {

class CommonDialogTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        CommonDialogTesting::ResetForTests();
    }
    void TearDown() override {
        CommonDialogTesting::ResetForTests();
        PlatformTest::TearDown();
    }

    // Shows the dialog; once it is up, the answer is given to it. Should the answer not close
    // it, the dialog is cancelled after a long while, so the test fails instead of hanging.
    bool ShowAndAnswer(const std::function<void(QFileDialog&)>& answer) {
        QTimer timer;
        timer.setInterval(10);
        int32_t ticks = 0;
        QFileDialog* answered = nullptr;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QFileDialog*>(widget);
                if (dialog == nullptr || !dialog->isVisible()) {
                    continue;
                }
                if (answered != dialog) {
                    answered = dialog;
                    Seen = {dialog->windowTitle(), dialog->directory().path(), dialog->nameFilters(),
                            dialog->selectedNameFilter(), dialog->defaultSuffix()};
                    answer(*dialog);
                } else if (++ticks > 3000) {
                    ADD_FAILURE() << "the dialog stayed open after its answer";
                    static_cast<QDialog*>(dialog)->done(QDialog::Rejected);
                }
            }
        });
        timer.start();
        return Selector().ShowOpen();
    }

    struct Shown {
        QString Title;
        QString Folder;
        QStringList Filters;
        QString Filter;
        QString Suffix;
    } Seen;
};

TEST_F(CommonDialogTest, TheQtDialogShowsWhatWasSetAndGivesTheChosenFile) {
    WriteFile("In/take.wav", "RIFF");
    CommonDialog& dialog = Selector();
    dialog.InitialDir = Path("In");
    dialog.Filter = "Audio (*.ogg;*.wav)|*.ogg;*.wav|All files (*.*)|*.*";
    dialog.FilterIndex = 2;
    dialog.DialogTitle = "Select the file";
    dialog.Flags = CommonDialog::kFileMustExist | CommonDialog::kHideReadOnly;
    dialog.DefaultExt = "WAV";
    dialog.CancelError = true;

    // The name is typed, as a user would: the dialog lists its folder in the background, so
    // a file picked from the list may not be there yet.
    ASSERT_TRUE(ShowAndAnswer([](QFileDialog& shown) {
        auto* typed = shown.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(typed, nullptr);
        typed->setText("take.wav");
        static_cast<QDialog&>(shown).done(QDialog::Accepted); // the Open button, less its checks
    }));
    EXPECT_EQ(dialog.FileName, Path("In/take.wav"));
    EXPECT_EQ(Seen.Title, "Select the file");
    EXPECT_EQ(Seen.Folder.toStdString(), Path("In"));
    EXPECT_EQ(Seen.Filters, (QStringList{"Audio (*.ogg;*.wav) (*.ogg *.wav)", "All files (*.*) (*.*)"}));
    EXPECT_EQ(Seen.Filter, "All files (*.*) (*.*)");
    EXPECT_EQ(Seen.Suffix, "WAV");

    // Cancelled: an error when the caller asked for one, else a choice of no file.
    EXPECT_FALSE(
        ShowAndAnswer([](QFileDialog& shown) { static_cast<QDialog&>(shown).done(QDialog::Rejected); }));
    dialog.CancelError = false;
    EXPECT_TRUE(
        ShowAndAnswer([](QFileDialog& shown) { static_cast<QDialog&>(shown).done(QDialog::Rejected); }));
    EXPECT_EQ(dialog.FileName, "");
}

} // namespace
