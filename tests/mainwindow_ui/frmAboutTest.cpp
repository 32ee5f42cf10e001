// The about box on screen: its caption and version line, the links it opens when clicked,
// the system-information button with and without a program named in the registry, and OK.
#include "mainwindow/ui/frmAbout.h"

#include "controls/uHoverButton.h"
#include "platform/AppInfo.h"
#include "platform/IniRegistryHelper.h"
#include "support/TestDataRoot.h"

#include <QApplication>
#include <QMouseEvent>

#include <gmock/gmock.h>

#include <memory>

namespace {

using ::testing::ElementsAre;

// Each test gets its own box with its two ways out replaced by recorders: a test clicks, then
// compares what the lists hold.
class frmAboutTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        About = std::make_unique<frmAbout>(nullptr);
        // Nothing leaves the test: links and programs are noted, not opened.
        About->Box().OpenLink = [this](const std::string& url) { Opened.push_back(url); };
        // Returning true reports the start as a success, so a test that sets a program follows the
        // path without a message.
        About->Box().StartProgram = [this](const std::string& program) {
            Started.push_back(program);
            return true;
        };
        // The box must be on screen and its pending events handled first, because the tests read
        // geometry and visibility.
        About->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        // The recorders write to this fixture's lists, so the box goes while they still exist.
        // Members die in reverse order, which would otherwise destroy the lists before it.
        About.reset();
        PlatformTest::TearDown();
    }

    static void Click(QWidget& widget) {
        const QPointF at(widget.rect().center());
        const QPointF global(widget.mapToGlobal(at));
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // sendEvent delivers at once and takes no ownership, so an event on the stack is enough.
        // The release names no held buttons, as Qt gives the state after the event.
        QApplication::sendEvent(&widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(&widget, &release);
        QApplication::processEvents();
    }

    std::unique_ptr<frmAbout> About;
    std::vector<std::string> Opened;
    std::vector<std::string> Started;
};

TEST_F(frmAboutTest, ShowsTheProductAndTheVersionLineWithTheBuildDate) {
    const std::string version = "Version " + std::to_string(AppInfo::VersionMajor()) + "." +
                                std::to_string(AppInfo::VersionMinor()) + "." +
                                std::to_string(AppInfo::VersionRevision());
    EXPECT_EQ(About->windowTitle(), "About Lumora Network ZE");
    EXPECT_EQ(About->ProductNameLabel().text(), "Lumora Network ZE");
    EXPECT_EQ(About->VersionLabel().text().toStdString(),
              version + " (Build Date: " + AppInfo::BuildDateText() + ")");
    // An empty date would still pass the comparison above, as both sides would read "(Build Date:
    // )".
    EXPECT_FALSE(AppInfo::BuildDateText().empty());
    EXPECT_FALSE(About->CopyrightLabel().text().isEmpty());
    // Wider than designed, so that the support address in this font keeps clear of the edge.
    EXPECT_EQ(About->size(), QSize(About->Px(6300), About->Px(5430)));
    // right() is the last column inside the label: with a width of 420 and a margin of 16 it may
    // be 404, leaving columns 405 to 419 free.
    EXPECT_LE(About->SupportWebLabel().geometry().right(), About->width() - About->Px(240));
    EXPECT_LE(About->OKButton().geometry().right(), About->width() - About->Px(120));
    EXPECT_EQ(About->OKButton().Caption(), "OK");

    // The links are blue and underlined and open the browser and the mail client.
    EXPECT_EQ(About->SupportWebLabel().palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_TRUE(About->SupportEmailLabel().font().underline());
    Click(About->SupportWebLabel());
    Click(About->SupportEmailLabel());
    // ElementsAre checks order and count too, so a click that opened its link twice would fail.
    EXPECT_THAT(Opened,
                ElementsAre(AppInfo::SupportWebAddress(), "mailto:" + AppInfo::SupportEmailAddress() +
                                                              "?subject=Lumora Network ZE " +
                                                              About->VersionLabel().text().toStdString()));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(frmAboutTest, SystemInformationGivesTheMessageWithoutAProgramAndStartsOneThatIsSet) {
    About->SysInfoButton().click();
    EXPECT_TRUE(Started.empty());
    // ASSERT stops the test here, since indexing an empty list below would be undefined.
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].Text, "System Information Is Unavailable At This Time");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The value is written after the box was built and clicked once, so the next click passes only
    // if the registry is looked up again then.
    ASSERT_TRUE(IniRegistryHelper::WriteRegistryString(IniRegistryHelper::Hive::LocalMachine,
                                                       "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH",
                                                       "/usr/bin/hardinfo"));
    About->SysInfoButton().click();
    EXPECT_THAT(Started, ElementsAre("/usr/bin/hardinfo"));
    // The count still includes the first click's message, so 1 means the second click added none.
    EXPECT_EQ(Messages.Messages.size(), 1u);

    // OK closes the box as accepted.
    About->OKButton().click();
    EXPECT_FALSE(About->isVisible());
    EXPECT_EQ(About->result(), QDialog::Accepted);
}

} // namespace
