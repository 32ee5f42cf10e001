// The settings profiles: the folders in the profiles folder, and the choice of one.
#include "playout/ProfileLibrary.h"

#include "platform/GeneralHelper.h"

#include "platform/FileHelper.h"
#include "playout/MediaLibrary.h"
#include "platform/MessageService.h"

#include <algorithm>

namespace {} // namespace

std::string ProfileLibrary::ProfilesFolder() {
    return FileHelper::JoinPath(FileHelper::SpecialFolder(35), "Quillmarsh/Profiles");
}

std::vector<std::string> ProfileLibrary::Profiles() const {
    std::vector<std::string> profiles;
    for (const std::string& name : FileHelper::ListFolders(ProfilesFolder())) {
        if (MediaLibrary::IsPlainName(name)) {
            profiles.push_back(name);
        }
    }
    return profiles;
}

std::string ProfileLibrary::ChooseProfile(const std::string&) const {
    MessageService::Choice choice;
    choice.Title = "Choose Profile";
    choice.Prompt = "Select the settings profile to use:";
    // The suggestion comes from the registry; a name that is no plain folder name would
    // put the profile folder elsewhere, so it is not offered. A folder of that name in
    // other letter case is the same profile, offered in its folder's spelling.
    const std::vector<std::string> profiles = Profiles();
    std::string suggested = MediaLibrary::IsPlainName(m_suggested) ? m_suggested : std::string();
    if (std::find(profiles.begin(), profiles.end(), suggested) == profiles.end()) {
        for (const std::string& name : profiles) {
            if (GeneralHelper::SameTextNoCase(name, suggested)) {
                suggested = name;
                break;
            }
        }
    }
    if (!suggested.empty()) {
        choice.Items.push_back(suggested);
    }
    for (const std::string& name : profiles) {
        if (name != suggested) {
            choice.Items.push_back(name);
        }
    }
    if (choice.Items.empty()) {
        return "";
    }
    const int32_t chosen = MessageService::Choose(choice);
    if (chosen < 0 || chosen >= static_cast<int32_t>(choice.Items.size())) {
        return "";
    }
    return choice.Items[static_cast<std::size_t>(chosen)];
}
