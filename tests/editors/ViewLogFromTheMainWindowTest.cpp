// The advert-log viewer as the main window opens it: View > View Log's item of a split and a
// split window's future-log panel (which asks the main window for its split's log) show that
// split's log of the next day from midnight in the one viewer, owned by the main window.
#include "mainwindow/MainWindowTest.h"

#include "editors/cEditorsServices.h"
#include "editors/frmAdLogViewer.h"
#include "mainwindow/cMenuCommands.h"
#include "mainwindow/ui/cMainMenus.h"
#include "mainwindow/ui/frmMain.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QTreeWidget>

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

class ViewLogFromTheMainWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        MainWindowServices = &Main;
        Window = std::make_unique<frmMain>(Main);
        Window->resize(1280, 800);
        Window->show();
        Menu.Editors = &Editors;
        Window->SetMenuCommands(&Menu);
        QApplication::processEvents();
    }
    void TearDown() override {
        Window.reset();
        MainWindowServices = nullptr;
        QLocale::setDefault(QLocale::c());
        MainWindowTest::TearDown();
    }

    static std::vector<std::string> Carts(const frmAdLogViewer& viewer) {
        std::vector<std::string> carts;
        for (int row = 0; row < viewer.lViewLog->topLevelItemCount(); ++row) {
            carts.push_back(viewer.lViewLog->topLevelItem(row)->text(1).toStdString());
        }
        return carts;
    }

    cEditorsServices Editors;
    cMenuCommands Menu;
    std::unique_ptr<frmMain> Window;
};

TEST_F(ViewLogFromTheMainWindowTest, TheMenuAndTheFutureLogPanelShowTheSplitsLogOfTheNextDay) {
    ConfigureSplits(2);
    WriteLog(1, kDay, Line(36000, "99"));
    WriteLog(1, kDay + 1, Line(0, "101") + Line(0, "102") + "\r\n" + Line(180, "103"));
    WriteLog(2, kDay + 1, Line(3600, "201"));
    LoadProfile();
    // The split items as the start-up's settings application names them.
    for (int16_t n = 1; n <= 2; ++n) {
        Window->SetSplitMenuItems(n, cMenuCommands::SplitMenuCaption(n, Splits->Split(n)->SplitName));
    }

    QAction* item = Window->Menus().ViewLogSplitItem(1);
    ASSERT_NE(item, nullptr);
    emit Window->Menus().ViewLogMenu().aboutToShow();
    ASSERT_TRUE(item->isEnabled());
    EXPECT_EQ(item->text(), "&1 : Split 1");
    item->trigger();

    frmAdLogViewer* viewer = Editors.AdLogViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->parentWidget(), Window.get());
    EXPECT_THAT(viewer->windowTitle().toStdString(),
                StartsWith("View Advert Log : Tuesday, 15 December 2026"));
    EXPECT_THAT(Carts(*viewer), ElementsAre("101", "102", "", "103"));
    EXPECT_EQ(viewer->lViewLog->currentItem(), viewer->lViewLog->topLevelItem(0));
    EXPECT_EQ(viewer->txtStarthour->text(), "0");
    EXPECT_EQ(viewer->ShownSplit(), Splits->Split(1));

    // Split 2's window asks for its log as its future-log panel is clicked.
    MainWindowServices->ViewLogSplit(2);
    EXPECT_EQ(Editors.AdLogViewer(), viewer);
    EXPECT_THAT(Carts(*viewer), ElementsAre("201"));
    EXPECT_EQ(viewer->ShownSplit(), Splits->Split(2));
}

// The viewer of split 4 stays open while the number of splits is lowered to three, which
// releases split 4: View then says so and reads nothing of it (under the sanitizers a read of
// the released split fails the test). A reload that keeps the split leaves the viewer working.
TEST_F(ViewLogFromTheMainWindowTest, AViewerOutlivingItsSplitSaysSoAndReadsNothingOfIt) {
    ConfigureSplits(4);
    WriteLog(4, kDay + 1, Line(3600, "401"));
    WriteLog(3, kDay + 1, Line(3600, "301"));
    LoadProfile();
    Menu.mnuViewLogSplit_Click(4);
    frmAdLogViewer* viewer = Editors.AdLogViewer();
    ASSERT_NE(viewer, nullptr);
    ASSERT_THAT(Carts(*viewer), ElementsAre("401"));

    // The settings are applied again with the split kept: the viewer goes on with it.
    ASSERT_TRUE(Splits->LoadProfile(kProfile, Settings));
    viewer->cmdView_Click();
    EXPECT_THAT(Carts(*viewer), ElementsAre("401"));
    EXPECT_EQ(viewer->ShownSplit(), Splits->Split(4));

    Settings->SetNumberSplits(3);
    ASSERT_TRUE(Splits->LoadProfile(kProfile, Settings));
    ASSERT_EQ(Splits->Split(4), nullptr);
    Messages.Messages.clear();
    viewer->cmdView_Click();
    EXPECT_EQ(viewer->ShownSplit(), nullptr);
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].Text, frmAdLogViewer::SplitGoneMessage(4));
    EXPECT_THAT(Carts(*viewer), ElementsAre("401")) << "the rows shown stay until another log is chosen";

    // Another split's log is shown in the same viewer as before.
    Menu.mnuViewLogSplit_Click(3);
    EXPECT_EQ(Editors.AdLogViewer(), viewer);
    EXPECT_THAT(Carts(*viewer), ElementsAre("301"));
    EXPECT_EQ(viewer->ShownSplit(), Splits->Split(3));
}

} // namespace
