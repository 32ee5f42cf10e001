// The settings profiles: the folders in the profiles folder, and the choice of one.
#pragma once

#include <string>
#include <vector>

class ProfileLibrary {
public:
    // The common application-data folder + "/Quillmarsh/Profiles".
    static std::string ProfilesFolder();

    // The profile offered first by ChooseProfile, whether or not its folder exists yet
    // (a name that is no plain folder name is not offered).
    const std::string& SuggestProfile() const { return m_suggested; }
    void SetSuggestProfile(const std::string& name) { m_suggested = name; }

    // The profiles: the names of the folders in the profiles folder that are plain
    // folder names, sorted.
    std::vector<std::string> Profiles() const;
    // Offers the suggested profile first and then every other profile (the chooser of the
    // message service) and gives the chosen name; "" when the user cancelled or there is
    // nothing to offer. registryKey names where the profiles' own settings are kept; the
    // profiles themselves are the folders, so it takes no part in the choice.
    std::string ChooseProfile(const std::string& registryKey) const;

private:
    std::string m_suggested;
};
