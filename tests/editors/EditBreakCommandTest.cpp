// "Edit this Break" as the program runs it: the main window's command opens the break editor
// through the editors' services on the break of the current day at the clicked time, and OK
// in the modal editor rewrites the logs and tells the master "LOG EDITED".
#include "support/CoordinatorTest.h"

#include "editors/cEditorsServices.h"
#include "editors/frmBreakEdit.h"
#include "mainwindow/cMenuCommands.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gmock/gmock.h>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

class EditBreakCommandTest : public CoordinatorTest {
protected:
    void SetUp() override {
        CoordinatorTest::SetUp();
        ConfigureSplits(2);
        AddCart("100", "Advert", 5.0);
        AddCart("77", "Known Cart", 12.0);
        WriteLog(1, kDay, Line(32400, "100") + Line(36000, "100", "Ten"), 100);
        WriteLog(2, kDay, Line(32400, "100") + Line(36000, "101", "Ten Two"), 100);
        LoadProfile();
        Menu.Editors = &Editors;
    }

    cEditorsServices Editors;
    cMenuCommands Menu;
};

TEST_F(EditBreakCommandTest, TheCommandOpensTheEditorOnThatBreakAndOkTellsTheMaster) {
    std::string caption;
    std::vector<int> rows;
    bool closedByOk = false;
    Editors.BreakEditorLoaded = [&](frmBreakEdit& dialog) {
        caption = dialog.windowTitle().toStdString();
        for (const auto& column : dialog.Columns) {
            rows.push_back(column.lvwSplit->topLevelItemCount());
        }
        // Acts from inside the editor's modal loop, as the operator would.
        QTimer::singleShot(0, &dialog, [&dialog, &closedByOk] {
            dialog.Columns[1].txtAddHDRef->setText(QStringLiteral("77"));
            dialog.cmdAddHD_Click(2);
            dialog.cmdOK->click();
            closedByOk = !dialog.isVisible();
            if (!closedByOk) {
                dialog.reject();
            }
        });
    };
    Menu.EditLogTag = 36000;
    Menu.mnuEditBreak_Click();

    EXPECT_EQ(caption, "Edit Log : 2026-12-14 10:00:00");
    EXPECT_THAT(rows, ElementsAre(1, 1));
    EXPECT_TRUE(closedByOk);
    EXPECT_THAT(Network.Calls, Contains("ToMaster LOG EDITED"));
    const ItemListPtr saved = SplitAt(2).GetBreak(SplitAt(2).GetBreakIndexByTime(36000), 0, true);
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->Count(), 2);
    EXPECT_EQ(saved->Item(2)->HDReference(), "77");
}

TEST_F(EditBreakCommandTest, WhileTheLogPlaysTheEditorDoesNotOpen) {
    bool opened = false;
    Editors.BreakEditorLoaded = [&opened](frmBreakEdit& dialog) {
        opened = true;
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.reject(); });
    };
    Coordinator().SetLogRunning(true);
    Menu.EditLogTag = 36000;
    Menu.mnuEditBreak_Click();
    EXPECT_FALSE(opened);
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].Text, "You cannot edit a break while the Log is playing");
}

} // namespace
