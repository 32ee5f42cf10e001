// The program's message backend on the offscreen platform: notices stand without holding
// anyone, those beyond the bound share one box that grows in place, and a box the operator
// closes lets its causes be shown again.
#include "app/cQtMessageBackend.h"

#include "controls/MessageBoxFit.h"
#include "platform/MessageService.h"
#include "support/TestDataRoot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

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

    static std::vector<QMessageBox*> NoticeBoxes() {
        QApplication::processEvents();
        std::vector<QMessageBox*> boxes;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) {
                boxes.push_back(box);
            }
        }
        return boxes;
    }
    static QMessageBox* BoxSaying(const std::string& text) {
        QMessageBox* found = nullptr;
        for (QMessageBox* box : NoticeBoxes()) {
            if (box->text().contains(QString::fromStdString(text))) {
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
    QMessageBox* summary = BoxSaying("3 further messages");
    ASSERT_NE(summary, nullptr);
    for (std::size_t n = MessageService::MostStandingNotices; n < offered; ++n) {
        EXPECT_EQ(BoxSaying("Problem " + std::to_string(n) + "."), summary) << n;
    }
    EXPECT_EQ(summary->icon(), QMessageBox::Warning);

    // The operator closes the summary: its causes show again when raised again, in a box that
    // is again the one summary.
    summary->button(QMessageBox::Ok)->click();
    EXPECT_EQ(NoticeBoxes().size(), MessageService::MostStandingNotices);
    EXPECT_EQ(BoxSaying("Problem 11."), nullptr);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(MessageService::Notice("Problem 11 again.", Icon::Information, "cause 11"));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(NoticeBoxes().size(), MessageService::MostStandingNotices + 1);
    QMessageBox* again = BoxSaying("Problem 11 again.");
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->text().contains("1 further message came")) << again->text().toStdString();

    // A notice of its own closed lets its cause show again in a box of its own.
    QMessageBox* first = BoxSaying("Problem 0.");
    ASSERT_NE(first, nullptr);
    first->button(QMessageBox::Ok)->click();
    EXPECT_EQ(BoxSaying("Problem 0."), nullptr);
    EXPECT_TRUE(MessageService::Notice("Problem 0 again.", Icon::Exclamation, "cause 0"));
    QMessageBox* own = BoxSaying("Problem 0 again.");
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, again);
}

// However many long notices a failing disk raises, the summary fits the smallest screen the
// program runs on (1280x720, with room for a title bar and a task bar) and keeps each line it
// lists whole.
TEST_F(cQtMessageBackendTest, TheSummaryOfManyLongNoticesFitsASmallScreen) {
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
    QMessageBox* summary = BoxSaying("further messages");
    ASSERT_NE(summary, nullptr);
    const QSize size = summary->sizeHint();
    EXPECT_LE(size.height(), 600);
    EXPECT_LE(size.width(), 1280);
    // The box keeps paths whole with invisible word joiners; the operator reads the text without.
    const std::string text = summary->text().remove(QChar(MessageBoxFit::WordJoiner)).toStdString();
    const std::size_t newest = offered - 1;
    EXPECT_NE(text.find("split " + std::to_string(newest) +
                        ", and the error message was: Cannot write \"/home/"
                        "lumora/Data/Splits/Split" +
                        std::to_string(newest) + "/Logs/20261216.log\": No space left"),
              std::string::npos)
        << text;
}

} // namespace
