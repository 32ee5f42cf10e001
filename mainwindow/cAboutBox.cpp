// The about box's texts, links and the system-information program.
#include "mainwindow/cAboutBox.h"

#include "platform/AppInfo.h"
#include "platform/FileHelper.h"
#include "platform/MessageService.h"

// Supplies the about box's texts and carries out its clicks. The constructor takes the build date
// and support addresses from AppInfo, and the link and version texts are built from these fields.
// Links, programs and the hourglass go through callbacks, each tested before use because calling
// an empty std::function throws.
cAboutBox::cAboutBox()
    : BuildDate(AppInfo::BuildDateText()), SupportWeb(AppInfo::SupportWebAddress()),
      SupportEmail(AppInfo::SupportEmailAddress()) {}

std::string cAboutBox::Caption() {
    return "About " + AppInfo::ProductName();
}

std::string cAboutBox::VersionText(const std::string& buildDate) {
    std::string text = "Version " + std::to_string(AppInfo::VersionMajor()) + "." +
                       std::to_string(AppInfo::VersionMinor()) + "." + std::to_string(AppInfo::VersionRevision());
    if (!buildDate.empty()) {
        text += " (Build Date: " + buildDate + ")";
    }
    return text;
}

std::string cAboutBox::MailLink() const {
    return "mailto:" + SupportEmail + "?subject=" + AppInfo::ProductName() + " " + VersionLabel();
}

void cAboutBox::lblSupportEmail_Click() {
    if (SetBusy) {
        SetBusy(true);
    }
    if (OpenLink) {
        OpenLink(MailLink());
    }
    if (SetBusy) {
        SetBusy(false);
    }
}

void cAboutBox::lblSupportWeb_Click() {
    if (SetBusy) {
        SetBusy(true);
    }
    if (OpenLink) {
        OpenLink(SupportWeb);
    }
    if (SetBusy) {
        SetBusy(false);
    }
}

void cAboutBox::StartSysInfo() {
    using IniRegistryHelper::Hive;
    if (SetBusy) {
        SetBusy(true);
    }
    bool started = false;
    std::string path;
    // The first value found decides: if its program fails to start, the second location is not
    // tried.
    if (GetKeyValue(Hive::LocalMachine, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", path)) {
        started = StartProgram && StartProgram(path);
    } else if (GetKeyValue(Hive::LocalMachine, "SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO", path)) {
        // This value names a folder, unlike the one above, so the program's name is added and the
        // file checked before starting it.
        const std::string program = path + "/MSINFO32.EXE";
        started = FileHelper::FileExists(program) && StartProgram && StartProgram(program);
    }
    // The hourglass is cleared before the message, so that it does not stay on while the box waits
    // for its answer.
    if (SetBusy) {
        SetBusy(false);
    }
    if (!started) {
        MessageService::Show(SysInfoUnavailable, MessageService::Buttons::OK, MessageService::Icon::None);
    }
}

bool cAboutBox::GetKeyValue(IniRegistryHelper::Hive KeyRoot, const std::string& KeyName,
                            const std::string& SubKeyRef, std::string& KeyVal) {
    // Emptied first, so both failure returns below leave no old text behind.
    KeyVal.clear();
    // Tells a missing value from an empty one: an empty value that exists succeeds with an empty
    // KeyVal.
    if (!IniRegistryHelper::RegistryValueExists(KeyRoot, KeyName, SubKeyRef)) {
        return false;
    }
    std::string value = IniRegistryHelper::ReadRegistryString(KeyRoot, KeyName, SubKeyRef, "");
    if (!value.empty() && value.back() == '\0') {
        value.pop_back();
    }
    // The value and its closing NUL must fit the 1024-character buffer it is read into.
    if (value.size() + 1 > 1024) {
        // 1023 characters pass (1023 + 1 = 1024); 1024 are refused, not cut short.
        return false;
    }
    KeyVal = value;
    return true;
}
