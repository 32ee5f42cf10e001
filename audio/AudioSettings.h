// An audio-settings profile: how many players there are, which output each plays to and
// at what volume.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class AudioSettings;
using AudioSettingsPtr = std::shared_ptr<AudioSettings>;

// Profiles live in the registry store under HKLM "SOFTWARE\Tarnwell\AudioSettings\Profiles\"
// + name + "\Players": DWORD NumberPlayers, SharedOutputs, LogVolume and GroupPlayerVolume,
// and for each player n the string "Player<n>Output" and the DWORD "Player<n>Volume". An
// output is an ALSA device name, "null" (played and discarded) or "wav:" + a file path.
// A profile that was never stored loads the stored profile "Default", else one player on
// the output "default". Volumes are percentages 0..100.
class AudioSettings {
public:
    static constexpr const char* ProfilesKey = "SOFTWARE\\Tarnwell\\AudioSettings\\Profiles";
    static constexpr const char* DefaultProfile = "Default";
    static constexpr const char* DefaultOutput = "default";

    // A new object holds one player on the output "default" and no profile name.
    AudioSettings();

    // The trace level the engine traces at.
    int32_t DebugMode() const { return m_debugMode; }
    void SetDebugMode(int32_t level) { m_debugMode = level; }

    // Loads the named profile, its number of players limited to minimumPlayers..maximumPlayers.
    // False when the profile was never stored (or the name is empty or holds a "\" or "/"),
    // and then the defaults above are loaded under that name.
    bool LoadProfile(const std::string& name, int32_t minimumPlayers = 0, int32_t maximumPlayers = 12);
    const std::string& ProfileName() const { return m_profileName; }
    // The registry key of a profile's values.
    static std::string ProfileKey(const std::string& name);

    int32_t NumberPlayers() const { return m_numberPlayers; }
    void SetNumberPlayers(int32_t count) { m_numberPlayers = count > 0 ? count : 0; }
    // Player numbers from 1. A player never assigned plays to "default" at 100 %.
    std::string PlayerOutput(int32_t player) const;
    void SetPlayerOutput(int32_t player, const std::string& output);
    int16_t PlayerVolume(int32_t player) const;
    void SetPlayerVolume(int32_t player, int16_t volume);
    // Non-zero when players may share one output device.
    int32_t SharedOutputs() const { return m_sharedOutputs; }
    void SetSharedOutputs(int32_t value) { m_sharedOutputs = value; }
    // The volume a log break and a split group are cued at.
    int16_t LogVolume() const { return m_logVolume; }
    void SetLogVolume(int16_t volume) { m_logVolume = volume; }
    int16_t GroupPlayerVolume() const { return m_groupPlayerVolume; }
    void SetGroupPlayerVolume(int16_t volume) { m_groupPlayerVolume = volume; }

    // "output (volume%)" of a player, "" for a number outside 1..NumberPlayers.
    std::string PlayerAssignmentText(int32_t player) const;
    // Asks for the players' outputs, one per player separated by "|" (ALSA names hold
    // commas), and when confirmed takes them, the number of entries being the new number
    // of players, and stores the profile. True when confirmed and stored. option is 15
    // from every caller and is handed back unchanged.
    bool ShowPlayerAssignment(int32_t& option);

private:
    bool SaveProfile() const;

    int32_t m_debugMode = 0;
    std::string m_profileName;
    int32_t m_maximumPlayers = 12;
    int32_t m_numberPlayers = 1;
    int32_t m_sharedOutputs = 0;
    int16_t m_logVolume = 100;
    int16_t m_groupPlayerVolume = 100;
    std::map<int32_t, std::string> m_outputs;
    std::map<int32_t, int16_t> m_volumes;
};
