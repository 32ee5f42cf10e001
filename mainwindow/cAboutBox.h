// The about box's rules without a widget: its caption and texts, the mail and web links it
// opens, and starting the system-information program named in the registry.
#pragma once

#include "platform/IniRegistryHelper.h"

#include <functional>
#include <string>
#include <vector>

class cAboutBox {
public:
    // Opens a link (a web address or a "mailto:" text) with the desktop's handler.
    std::function<void(const std::string& url)> OpenLink;
    // Starts a program on its own; False when it could not be started.
    std::function<bool(const std::string& program)> StartProgram;
    // Shows or clears the hourglass while a link or a program is started.
    std::function<void(bool busy)> SetBusy;

    static std::string Caption();
    // "Version " + major.minor.revision, with " (Build Date: " + the date + ")" when the
    // build's date is known.
    static std::string VersionText(const std::string& buildDate);
    std::string VersionLabel() const { return VersionText(BuildDate); }

    // The build date shown; the program's own unless a test sets another.
    std::string BuildDate;
    std::string SupportWeb;
    std::string SupportEmail;

    cAboutBox();

    // The mail client with the product and the whole version line as the subject.
    void lblSupportEmail_Click();
    void lblSupportWeb_Click();
    std::string MailLink() const;

    // Starts the system-information program the registry names, or says it is unavailable.
    void StartSysInfo();

    // A registry string (or a number's decimal text) of at most 1023 characters, a closing
    // NUL dropped; False, with KeyVal empty, when the value is missing or longer.
    static bool GetKeyValue(IniRegistryHelper::Hive KeyRoot, const std::string& KeyName, const std::string& SubKeyRef,
                            std::string& KeyVal);

    static constexpr const char* SysInfoUnavailable = "System Information Is Unavailable At This Time";
};
