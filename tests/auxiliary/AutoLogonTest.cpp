// The automatic logon window against temporary GDM and LightDM files: when it is worth
// showing, what it loads, what OK writes, and a write that is not allowed.
#include "auxiliary/AutoLogonStore.h"
#include "auxiliary/frmAutoLogon.h"
#include "platform/FileHelper.h"
#include "platform/IniRegistryHelper.h"
#include "support/TestDataRoot.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>

namespace {

class AutoLogonTest : public PlatformTest {
protected:
    AutoLogonStore Gdm() { return AutoLogonStore(Path("gdm3/daemon.conf"), Path("lightdm/lightdm.conf")); }
    AutoLogonStore LightDm() {
        return AutoLogonStore(Path("none/daemon.conf"), Path("lightdm/lightdm.conf"));
    }
};

TEST_F(AutoLogonTest, ShouldDisplayWhenAutomaticLogonIsOffAndTheReminderIsNotTurnedOff) {
    struct Case {
        std::string GdmText; // "" for no GDM file
        int32_t NoReminder;
        bool Expected;
    };
    const std::vector<Case> cases = {
        {"[daemon]\n", 0, true},
        {"[daemon]\nAutomaticLoginEnable=false\n", 0, true},
        {"[daemon]\nAutomaticLoginEnable=false\n", 1, false},
        {"[daemon]\nAutomaticLoginEnable=True\nAutomaticLogin=radio\n", 0, false},
        {"", 0, false}, // no display manager that could do it
    };
    for (const Case& c : cases) {
        QFile::remove(QString::fromStdString(Path("gdm3/daemon.conf")));
        if (!c.GdmText.empty()) {
            WriteFile("gdm3/daemon.conf", c.GdmText);
        }
        AutoLogonStore::SetNoReminder(c.NoReminder == 1);
        EXPECT_EQ(Gdm().ShouldDisplay(), c.Expected) << c.GdmText << " reminder " << c.NoReminder;
    }
}

TEST_F(AutoLogonTest, TheWindowLoadsTheStoredStateAndOkWritesGdmKeepingTheOtherLines) {
    WriteFile("gdm3/daemon.conf", "# GDM configuration\n[daemon]\nWaylandEnable=false\n\n[security]\n");
    frmAutoLogon window(Gdm());
    EXPECT_FALSE(window.chkAutomaticLogon()->isChecked());
    EXPECT_FALSE(window.txtUsername()->isEnabled());
    EXPECT_FALSE(window.chkShowAgain()->isChecked());

    window.chkAutomaticLogon()->click();
    EXPECT_TRUE(window.txtUsername()->isEnabled());
    window.txtUsername()->setText("  studio  ");
    window.cmdOk_Click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    const std::string file = Path("gdm3/daemon.conf");
    EXPECT_EQ(IniRegistryHelper::ReadIniString("daemon", "AutomaticLoginEnable", "", file), "true");
    EXPECT_EQ(IniRegistryHelper::ReadIniString("daemon", "AutomaticLogin", "", file), "studio");
    EXPECT_EQ(IniRegistryHelper::ReadIniString("daemon", "WaylandEnable", "", file), "false");
    EXPECT_NE(ReadFile("gdm3/daemon.conf").find("# GDM configuration"), std::string::npos);

    frmAutoLogon again(Gdm());
    EXPECT_TRUE(again.chkAutomaticLogon()->isChecked());
    EXPECT_EQ(again.txtUsername()->text(), "studio");
    // Clearing the tick turns it off and keeps the account.
    again.chkAutomaticLogon()->click();
    again.cmdOk_Click();
    EXPECT_EQ(IniRegistryHelper::ReadIniString("daemon", "AutomaticLoginEnable", "", file), "false");
    EXPECT_EQ(IniRegistryHelper::ReadIniString("daemon", "AutomaticLogin", "", file), "studio");
}

TEST_F(AutoLogonTest, LightDmKeepsTheAccountWhileAutomaticLogonIsOff) {
    WriteFile("lightdm/lightdm.conf", "[Seat:*]\ngreeter-session=example\n");
    AutoLogonStore store = LightDm();
    std::string error;
    ASSERT_TRUE(store.Write(true, "studio", error)) << error;
    EXPECT_TRUE(store.Enabled());
    ASSERT_TRUE(store.Write(false, "studio", error)) << error;
    EXPECT_FALSE(store.Enabled());
    EXPECT_EQ(store.UserName(), "studio");
    EXPECT_EQ(IniRegistryHelper::ReadIniString("Seat:*", "greeter-session", "", Path("lightdm/lightdm.conf")),
              "example");
}

TEST_F(AutoLogonTest, TheReminderBoxIsStoredAtOnceEvenWhenTheWindowIsThenClosed) {
    WriteFile("gdm3/daemon.conf", "[daemon]\n");
    {
        frmAutoLogon window(Gdm());
        window.chkShowAgain()->click();
        window.reject();
    }
    EXPECT_EQ(AutoLogonStore::NoReminder(), 1);
    EXPECT_FALSE(Gdm().ShouldDisplay());
    EXPECT_EQ(ReadFile("gdm3/daemon.conf"), "[daemon]\n");
}

TEST_F(AutoLogonTest, AWriteThatFailsIsReportedAndChangesNothing) {
    const std::string text = "[daemon]\nAutomaticLoginEnable=false\n";
    WriteFile("gdm3/daemon.conf", text);
    FileHelper::FailWritesForTests("daemon.conf");
    frmAutoLogon window(Gdm());
    window.chkAutomaticLogon()->click();
    window.txtUsername()->setText("studio");
    window.cmdOk_Click();
    FileHelper::FailWritesForTests("");
    EXPECT_NE(window.result(), QDialog::Accepted);
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_NE(Messages.Messages[0].Text.find("There was a problem setting up automatic logon"),
              std::string::npos);
    EXPECT_NE(Messages.Messages[0].Text.find(Path("gdm3/daemon.conf") + " could not be written"),
              std::string::npos);
    EXPECT_EQ(ReadFile("gdm3/daemon.conf"), text);
}

} // namespace
