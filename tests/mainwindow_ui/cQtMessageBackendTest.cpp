// The program's message backend on the offscreen platform: notices stand without holding
// anyone, each down and to the right of the one before, those beyond the bound share one box
// that grows in place and closes them all, every box stands whole on the screen, and a box the
// operator closes lets its causes be shown again.
#include "app/cQtMessageBackend.h"

#include "coordinator/CoordinatorTest.h"

#include "controls/MessageBoxFit.h"
#include "controls/NoticeBox.h"
#include "controls/NoticePlacement.h"
#include "platform/BackgroundWriter.h"
#include "platform/MessageService.h"
#include "support/ResourceLimits.h"
#include "support/TestDataRoot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using MessageService::Icon;

class cQtMessageBackendTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        Backend = std::make_unique<cQtMessageBackend>();
        MessageService::SetBackend(Backend.get());
    }
    void TearDown() override {
        MessageService::ResetForTests();
        Backend.reset();
        PlatformTest::TearDown();
    }

    static std::vector<NoticeBox*> NoticeBoxes() {
        QApplication::processEvents();
        std::vector<NoticeBox*> boxes;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = dynamic_cast<NoticeBox*>(widget); box != nullptr && box->isVisible()) {
                boxes.push_back(box);
            }
        }
        return boxes;
    }
    static NoticeBox* BoxSaying(const std::string& text) {
        NoticeBox* found = nullptr;
        for (NoticeBox* box : NoticeBoxes()) {
            if (box->Text().contains(QString::fromStdString(text))) {
                EXPECT_EQ(found, nullptr) << text << " stands in two boxes";
                found = box;
            }
        }
        return found;
    }

    std::unique_ptr<cQtMessageBackend> Backend;
};

TEST_F(cQtMessageBackendTest, BeyondTheBoundNoticesShareOneBoxThatGrowsInPlace) {
    const std::size_t offered = MessageService::MostStandingNotices + 3;
    testing::internal::CaptureStderr();
    for (std::size_t n = 0; n < offered; ++n) {
        EXPECT_TRUE(MessageService::Notice("Problem " + std::to_string(n) + ".", Icon::Exclamation,
                                           "cause " + std::to_string(n)));
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(NoticeBoxes().size(), MessageService::MostStandingNotices + 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    NoticeBox* summary = BoxSaying("3 further messages");
    ASSERT_NE(summary, nullptr);
    for (std::size_t n = MessageService::MostStandingNotices; n < offered; ++n) {
        EXPECT_EQ(BoxSaying("Problem " + std::to_string(n) + "."), summary) << n;
    }
    EXPECT_EQ(summary->Icon(), QMessageBox::Warning);

    // A notice of its own closed lets its cause show again in a box of its own.
    NoticeBox* first = BoxSaying("Problem 0.");
    ASSERT_NE(first, nullptr);
    first->OkButton().click();
    EXPECT_EQ(BoxSaying("Problem 0."), nullptr);
    EXPECT_EQ(NoticeBoxes().size(), MessageService::MostStandingNotices);
    EXPECT_TRUE(MessageService::Notice("Problem 0 again.", Icon::Exclamation, "cause 0"));
    NoticeBox* own = BoxSaying("Problem 0 again.");
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, summary);

    // The summary says that closing it closes every message on screen, and the operator's OK does
    // that: every box goes, and each cause shows again when raised again, in a box of its own.
    EXPECT_TRUE(summary->Text().endsWith("Closing this message closes every message on screen."))
        << summary->Text().toStdString();
    summary->OkButton().click();
    EXPECT_TRUE(NoticeBoxes().empty());
    EXPECT_FALSE(MessageService::NoticeStanding("cause 1"));
    EXPECT_FALSE(MessageService::NoticeStanding("cause 11"));
    EXPECT_TRUE(MessageService::Notice("Problem 11 again.", Icon::Information, "cause 11"));
    ASSERT_EQ(NoticeBoxes().size(), 1u);
    EXPECT_FALSE(NoticeBoxes().front()->Text().contains("further"))
        << NoticeBoxes().front()->Text().toStdString();
}

// However many long notices a failing disk raises, the summary stands whole on the screen,
// the lines it lists whole, each path on one line.
TEST_F(cQtMessageBackendTest, TheSummaryOfManyLongNoticesFitsTheScreen) {
    const auto problem = [](std::size_t n) {
        return "There was a problem writing the log of split " + std::to_string(n) +
               ", and the error message was:\n\nCannot write \"/home/lumora/Data/Splits/Split" +
               std::to_string(n) + "/Logs/20261216.log\": No space left on device";
    };
    const std::size_t offered = 40;
    testing::internal::CaptureStderr();
    for (std::size_t n = 0; n < offered; ++n) {
        MessageService::Notice(problem(n), Icon::Exclamation, "cause " + std::to_string(n));
    }
    testing::internal::GetCapturedStderr();
    NoticeBox* summary = BoxSaying("further messages");
    ASSERT_NE(summary, nullptr);
    const QRect screen = summary->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(summary->geometry())) << summary->geometry().height();
    // The text as the operator reads it, without the joiners that keep its paths whole.
    const std::string text = MessageBoxFit::AsWritten(summary->TextLabel().text()).toStdString();
    const std::size_t newest = offered - 1;
    EXPECT_NE(text.find("split " + std::to_string(newest) +
                        ", and the error message was:\nCannot write \"/home/"
                        "lumora/Data/Splits/Split" +
                        std::to_string(newest) + "/Logs/20261216.log\": No space left"),
              std::string::npos)
        << text;
}

// Eleven notices at once stand down and to the right of each other, each whole on the screen,
// none over another's title; a closed one's place serves the next.
TEST_F(cQtMessageBackendTest, NoticesCascadeSoThatEachTitleStaysInSight) {
    testing::internal::CaptureStderr();
    for (std::size_t n = 0; n <= MessageService::MostStandingNotices; ++n) {
        MessageService::Notice("Problem " + std::to_string(n) + ".", Icon::Exclamation,
                               "cause " + std::to_string(n));
    }
    testing::internal::GetCapturedStderr();
    std::vector<QRect> frames;
    for (std::size_t n = 0; n < MessageService::MostStandingNotices; ++n) {
        NoticeBox* box = BoxSaying("Problem " + std::to_string(n) + ".");
        ASSERT_NE(box, nullptr) << n;
        const QRect screen = box->screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(box->geometry())) << n;
        frames.push_back(box->geometry());
    }
    for (std::size_t earlier = 0; earlier < frames.size(); ++earlier) {
        // The box's own top rows, under the title bar a window manager adds above them.
        const QRect top(frames[earlier].topLeft(), QSize(frames[earlier].width(), 2));
        for (std::size_t later = earlier + 1; later < frames.size(); ++later) {
            EXPECT_FALSE(frames[later].contains(top.translated(0, -NoticePlacement::FrameHeight)))
                << later << " over " << earlier;
            EXPECT_GE(frames[later].top() - frames[earlier].top(), NoticePlacement::Step)
                << later << " under " << earlier;
        }
    }
    NoticeBox* third = BoxSaying("Problem 2.");
    ASSERT_NE(third, nullptr);
    const QPoint freed = third->pos();
    third->OkButton().click();
    EXPECT_TRUE(MessageService::Notice("Problem again.", Icon::Exclamation, "again"));
    NoticeBox* again = BoxSaying("Problem again.");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->pos(), freed);
}

// The notice of a log that cannot be written stands above the main window (its transient parent,
// not the window manager's group of the program's windows, behind which a click on the main
// window would put it), whether it came before the main window was made or after; when the
// writes go on it says so in its place, in the same box.
TEST_F(cQtMessageBackendTest, ANoticeOfAFailingLogStandsAboveTheMainWindowAndSaysInPlaceWhenItRecovers) {
    // One that came during the start, before the main window.
    ASSERT_TRUE(MessageService::Notice("A problem at the start.", Icon::Exclamation, "start"));
    NoticeBox* early = BoxSaying("A problem at the start.");
    ASSERT_NE(early, nullptr);
    QWidget main;
    main.setWindowTitle("main window");
    main.resize(800, 600);
    main.show();
    Backend->SetMainWindow(&main);
    QApplication::processEvents();
    ASSERT_EQ(BoxSaying("A problem at the start."), early);
    EXPECT_TRUE(early->isVisible());
    ASSERT_NE(early->windowHandle(), nullptr);
    EXPECT_EQ(early->windowHandle()->transientParent(), main.windowHandle());

    testing::internal::CaptureStderr();
    auto full = std::make_shared<std::atomic<bool>>(true);
    BackgroundWriter writer("application log", {}, "application log");
    writer.Queue("log.txt", 4, [full] {
        errno = ENOSPC;
        return !*full;
    });
    BackgroundWriter::SettleAllForTests();
    NoticeBox* box =
        BoxSaying("The application log could not be written to 'log.txt': No space left on device");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->windowHandle(), nullptr);
    EXPECT_EQ(box->windowHandle()->transientParent(), main.windowHandle());
    EXPECT_EQ(box->Icon(), QMessageBox::Warning);
    // The operator works in the main window: the notice stands.
    main.activateWindow();
    QApplication::processEvents();
    EXPECT_TRUE(box->isVisible());

    *full = false;
    writer.RetryNow();
    BackgroundWriter::SettleAllForTests();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(BoxSaying("The application log is written again: nothing was lost"), box);
    EXPECT_EQ(box->Text(), "The application log is written again: nothing was lost");
    EXPECT_EQ(box->Icon(), QMessageBox::Information);
    EXPECT_EQ(NoticeBoxes().size(), 2u);
}

// A notice taller than the screen (the breaks a twelve-split station missed, a line each)
// stands whole on the screen, its text scrolling, every line of it kept.
TEST_F(cQtMessageBackendTest, ANoticeTallerThanTheScreenScrollsItsText) {
    std::string text = "80 breaks of today before this start did not air whole:";
    for (int n = 0; n < 80; ++n) {
        text += "\n0" + std::to_string(n % 10) + ":" + std::to_string(10 + n) +
                " did not air: split 1: items 1-3 of 3; split 2: items 1-3 of 3";
    }
    EXPECT_TRUE(MessageService::Notice(text, Icon::Exclamation, "breaks"));
    NoticeBox* box = BoxSaying("80 breaks");
    ASSERT_NE(box, nullptr);
    const QRect screen = box->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(box->geometry())) << box->geometry().height();
    // With a window manager's title bar above it too.
    EXPECT_LE(box->height() + NoticePlacement::FrameHeight, screen.height());
    QScrollBar* bar = box->TextArea().verticalScrollBar();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(MessageBoxFit::AsWritten(box->TextLabel().text()).toStdString(), text);
    // Each line of the text starts a line of the box: 81 lines or more as laid out.
    EXPECT_GE(box->TextLabel().heightForWidth(box->TextLabel().width()),
              81 * box->TextLabel().fontMetrics().lineSpacing());
}

// A split whose working folder's name holds blanks cannot make the temporary file a save of a
// break is written into: the box the operator sees names the folder inside closed quotes, word
// for word as the report was written, the folder with its quotes kept whole on one line.
class BreakSaveBoxTest : public CoordinatorTest {
protected:
    void SetUp() override {
        CoordinatorTest::SetUp();
        Backend = std::make_unique<cQtMessageBackend>();
        MessageService::SetBackend(Backend.get());
    }
    void TearDown() override {
        MessageService::ResetForTests();
        Backend.reset();
        CoordinatorTest::TearDown();
    }

    // Runs the action; the first message box it shows is read and answered with OK.
    QString BoxShownBy(const std::function<void()>& action) {
        QString shown;
        QTimer look;
        look.setInterval(10);
        QObject::connect(&look, &QTimer::timeout, [&shown, &look] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                return;
            }
            const auto* label = box->findChild<QLabel*>("qt_msgbox_label");
            shown = label != nullptr ? label->text() : QString();
            look.stop();
            box->done(QMessageBox::Ok);
        });
        look.start();
        action();
        look.stop();
        return shown;
    }

    std::unique_ptr<cQtMessageBackend> Backend;
};

TEST_F(BreakSaveBoxTest, TheBoxOfABreakThatCouldNotBeSavedNamesItsFolderInClosedQuotes) {
    ConfigureSplits(1);
    const std::string folder = Path("Lumora Network/work 1");
    WriteFile("Lumora Network/work 1/.keep", "");
    WriteFile("Profiles/Studio/Lumora Network v4.5/Split1.ini",
              "[General]\r\nSplitName=Split 1\r\n[LogFiles]\r\nSourceDirectory=" + Path("src1") +
                  "\r\nDestinationDirectory=" + folder +
                  "\r\nExtension=log\r\nReconcileExtension=rec\r\nDateFormat=yymmdd\r\nPrefix=AD\r\n");
    AddCart("100", "Advert", 5.0);
    WriteLog(1, kDay, Line(36000, "100"));
    LoadProfile(kDay);
    cSplit& split = SplitAt(1);
    ASSERT_EQ(split.CurrentLogFileName, folder + "/" + LogName(kDay, "log"));
    const ItemListPtr edited = split.GetBreak(1, 0, false);
    ASSERT_NE(edited, nullptr);
    // A box of the same kind shown first: whatever such a box loads once is loaded before
    // descriptors run short.
    const auto ready = [] {
        MessageService::Show("Ready", MessageService::Buttons::OK, Icon::Exclamation, "", 0);
    };
    ASSERT_FALSE(BoxShownBy(ready).isEmpty());
    GeneralHelper::SetDebugLevel(0);

    bool saved = true;
    const QString shown = BoxShownBy([&] {
        // Room for the working log only: the temporary file finds no descriptor free.
        const OpenFileLimit limit(1);
        saved = split.SaveBreakIntoLog(36000, edited);
    });
    EXPECT_FALSE(saved);
    const std::string report = "There was a problem opening a temporary file '" + folder +
                               "' and the error's description was reported as : \n\n\"Too many open files\"";
    EXPECT_EQ(MessageBoxFit::AsWritten(shown).toStdString(), report);
    // The folder, from quote to quote, stands joined on one line.
    EXPECT_TRUE(shown.contains(MessageBoxFit::KeepPathsWhole(QString::fromStdString("'" + folder + "'"))))
        << shown.toStdString();
    EXPECT_TRUE(MessageBoxFit::KeepPathsWhole(QString::fromStdString("'" + folder + "'"))
                    .contains(QChar(MessageBoxFit::NoBreakSpace)));
}

} // namespace
