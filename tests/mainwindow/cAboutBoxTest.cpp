// The about box's version line, links and the system-information program.
#include "mainwindow/cAboutBox.h"

#include "support/TestDataRoot.h"

#include "platform/AppInfo.h"
#include "platform/IniRegistryHelper.h"

#include <gtest/gtest.h>

using IniRegistryHelper::Hive;

namespace {

// Runs the about box with its three outward calls replaced by recorders, so a test sees which
// programs and links it asks for, and when it turns the busy pointer on and off, without launching
// anything. The callbacks capture the fixture and append to its vectors in call order. Messages
// the box shows are checked through the base fixture's own record.
class AboutBoxTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // The attempt is recorded before the result is returned, so a refused start still appears
        // in Started. StartSucceeds is read at each call, which lets a test change it midway.
        About.StartProgram = [this](const std::string& program) {
            Started.push_back(program);
            return StartSucceeds;
        };
        About.OpenLink = [this](const std::string& url) { Opened.push_back(url); };
        About.SetBusy = [this](bool busy) { Busy.push_back(busy); };
    }

    cAboutBox About;
    std::vector<std::string> Started;
    std::vector<std::string> Opened;
    std::vector<bool> Busy;
    bool StartSucceeds = true;
};

} // namespace

TEST_F(AboutBoxTest, VersionLineWithAndWithoutTheBuildDate) {
    // Built from AppInfo rather than written out, so a new version number does not break the test.
    const std::string version = "Version " + std::to_string(AppInfo::VersionMajor()) + "." +
                                std::to_string(AppInfo::VersionMinor()) + "." +
                                std::to_string(AppInfo::VersionRevision());
    EXPECT_EQ(cAboutBox::VersionText(""), version);
    EXPECT_EQ(cAboutBox::VersionText("14/12/2026 10:00"), version + " (Build Date: 14/12/2026 10:00)");
    EXPECT_FALSE(AppInfo::BuildDateText().empty());
    EXPECT_EQ(cAboutBox::Caption(), "About Lumora Network ZE");

    // With no build date the mail subject must end in the bare version text.
    About.BuildDate = "";
    About.lblSupportEmail_Click();
    ASSERT_EQ(Opened.size(), 1u);
    EXPECT_EQ(Opened[0],
              "mailto:" + AppInfo::SupportEmailAddress() + "?subject=Lumora Network ZE " + version);
    About.lblSupportWeb_Click();
    EXPECT_EQ(Opened.back(), AppInfo::SupportWebAddress());
    // Each click sets busy and clears it again, so two clicks leave two true/false pairs.
    EXPECT_EQ(Busy, (std::vector<bool>{true, false, true, false}));
}

TEST_F(AboutBoxTest, SystemInformationComesFromTheRegistryOrIsUnavailable) {
    // Neither value: the message, and the pointer back to normal.
    About.StartSysInfo();
    EXPECT_TRUE(Started.empty());
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].Text, "System Information Is Unavailable At This Time");
    EXPECT_EQ(Messages.Messages[0].IconKind, MessageService::Icon::None);
    EXPECT_EQ(Busy.back(), false);

    // The folder value without the program in it: the same message.
    ASSERT_TRUE(IniRegistryHelper::WriteRegistryString(
        Hive::LocalMachine, "SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO", Path("msinfo")));
    About.StartSysInfo();
    EXPECT_TRUE(Started.empty());
    EXPECT_EQ(Messages.Messages.size(), 2u);

    // An empty file is enough, because the start itself is faked.
    WriteFile("msinfo/MSINFO32.EXE", "");
    About.StartSysInfo();
    ASSERT_EQ(Started.size(), 1u);
    EXPECT_EQ(Started[0], Path("msinfo") + "/MSINFO32.EXE");
    // Still two messages: a start that succeeds shows none.
    EXPECT_EQ(Messages.Messages.size(), 2u);

    // The program's own path wins; a start that fails gives the message.
    ASSERT_TRUE(IniRegistryHelper::WriteRegistryString(
        Hive::LocalMachine, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", "/usr/bin/sysinfo-tool"));
    StartSucceeds = false;
    About.StartSysInfo();
    EXPECT_EQ(Started.back(), "/usr/bin/sysinfo-tool");
    EXPECT_EQ(Messages.Messages.size(), 3u);
}

TEST_F(AboutBoxTest, KeyValuesFitTheirBuffer) {
    // Starts non-empty so that the check below proves a failed lookup clears the caller's string.
    std::string value = "x";
    EXPECT_FALSE(cAboutBox::GetKeyValue(Hive::LocalMachine, "SOFTWARE\\Test", "Missing", value));
    EXPECT_EQ(value, "");

    // 1023 characters is the longest text accepted; at 1024 the lookup fails and gives an empty
    // string, not a shortened one.
    IniRegistryHelper::WriteRegistryString(Hive::LocalMachine, "SOFTWARE\\Test", "Fits",
                                           std::string(1023, 'a'));
    EXPECT_TRUE(cAboutBox::GetKeyValue(Hive::LocalMachine, "SOFTWARE\\Test", "Fits", value));
    EXPECT_EQ(value.size(), 1023u);
    IniRegistryHelper::WriteRegistryString(Hive::LocalMachine, "SOFTWARE\\Test", "TooLong",
                                           std::string(1024, 'a'));
    EXPECT_FALSE(cAboutBox::GetKeyValue(Hive::LocalMachine, "SOFTWARE\\Test", "TooLong", value));
    EXPECT_EQ(value, "");

    // A numeric registry value comes back as decimal text.
    IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, "SOFTWARE\\Test", "Number", 42);
    EXPECT_TRUE(cAboutBox::GetKeyValue(Hive::LocalMachine, "SOFTWARE\\Test", "Number", value));
    EXPECT_EQ(value, "42");
}
