// Our support-file generator: a zip file holding support.txt (tag, title, reason), an INI
// export of the machine store's keys with their secrets removed, and the added files under
// logs/, splits/ and playout/. It saves the file where the user chooses and sends it over
// FTPS to the address of the [Support] settings; with no address configured it has nowhere
// to send and the user saves the file.
#pragma once

#include "auxiliary/ISupportFileGenerator.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class SupportFileGenerator : public ISupportFileGenerator {
public:
    struct PersonalDetails {
        std::string Name;
        std::string EMail;
    };
    // Where the user store keeps the personal details.
    static constexpr const char* kDetailsKey = "SOFTWARE\\Tarnwell\\Lumora Network\\Support";
    // Above this many bytes the user is asked before the file is sent.
    static constexpr int64_t kLargeFileBytes = 10 * 1024 * 1024;

    SupportFileGenerator();
    ~SupportFileGenerator() override;

    // Shows the personal-details dialog on the details; True when confirmed.
    std::function<bool(PersonalDetails& details, uint32_t backColour)> EditDetails;
    // Asks where to save the file, suggesting a name; "" when the user cancelled.
    std::function<std::string(const std::string& suggestedName)> AskSaveFileName;
    // Lets pending window events run while a download or upload waits.
    std::function<void()> DoEvents;

    static PersonalDetails StoredDetails();
    // The upload settings: [Support] of the profile's Settings.ini.
    struct UploadSettings {
        std::string Address;
        std::string User;
        std::string PasswordFile;
        std::string CertificateAuthorityFile;
    };
    static UploadSettings ReadUploadSettings();
    // The INI text of the key and every key below it, each value whose name speaks of a
    // password, secret, key or token shown as "(removed)".
    static std::string ExportRegistryKey(IniRegistryHelper::Hive hive, const std::string& key,
                                         const std::string& lineBreak);

    void SetEvents(ISupportFileGeneratorEvents* Events) override { m_events = Events; }
    void SetLineBreak(const std::string& LineBreak) override { m_lineBreak = LineBreak; }
    void SetCfgFileSection(const std::string& Section) override { m_section = Section; }
    void Initialise() override;
    void Begin() override;
    void SetSupportTag(const std::string& Tag) override { m_tag = Tag; }
    void SetTitle(const std::string& Title) override { m_title = Title; }
    void SetReason(const std::string& Reason) override { m_reason = Reason; }
    void AddRegistryKey(IniRegistryHelper::Hive Hive, const std::string& Key) override;
    void AddFile(const std::string& FileName) override;
    int32_t Create(bool Flag) override;
    bool EditPersonalDetails(bool Flag, uint32_t BackColour) override;
    std::string SupportFileName() override { return m_zipPath; }
    int32_t Upload(const std::string& FileName, const std::string& StationName) override;
    void Save() override;
    void Finish() override;

private:
    int32_t Fail(const std::string& description);
    std::string EntryName(const std::string& file);

    ISupportFileGeneratorEvents* m_events = nullptr;
    std::string m_lineBreak = "\r\n";
    std::string m_section;
    std::string m_tag;
    std::string m_title;
    std::string m_reason;
    std::vector<std::pair<IniRegistryHelper::Hive, std::string>> m_keys;
    std::vector<std::string> m_files;
    std::vector<std::string> m_entryNames;
    // The made file lives in a folder of its own until the make finishes.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::string m_zipPath;
};
