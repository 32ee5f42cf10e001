// An audio-settings profile: how many players there are, which output each plays to and
// at what volume.
#include "audio/AudioSettings.h"

#include "audio/AlsaAudioSink.h"
#include "platform/GeneralHelper.h"
#include "platform/IniRegistryHelper.h"
#include "platform/MessageService.h"

#include <charconv>
#include <vector>

namespace {

using IniRegistryHelper::Hive;

// Keeps one profile's player count, outputs and volumes in memory and moves them to and from
// registry values. LoadProfile goes back to the built-in defaults and lays the stored values over
// them, and the getters fill in for players that have no entry. ShowPlayerAssignment turns the
// outputs into one line of text, reads the edited line back and stores it through SaveProfile. The
// NumberPlayers value doubles as the sign that a profile exists.
std::string WholeText(int32_t value) {
    char buffer[16];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

// Limits before narrowing, so a large stored number such as 70000 becomes 100 instead of wrapping
// in 16 bits.
int16_t Percent(int32_t value) {
    return static_cast<int16_t>(GeneralHelper::ClampLong(value, 0, 100));
}

// Strips spaces and tabs at both ends only; a blank inside a device name or file path stays. Text
// of nothing but blanks gives "".
std::string Trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The fallback of -1 marks a missing value, so a profile stored with 0 players still counts as
// stored.
bool IsStored(const std::string& name) {
    return IniRegistryHelper::ReadRegistryDword(Hive::LocalMachine, AudioSettings::ProfileKey(name),
                                                "NumberPlayers", -1) >= 0;
}

} // namespace

AudioSettings::AudioSettings() = default;

std::string AudioSettings::ProfileKey(const std::string& name) {
    return std::string(ProfilesKey) + "\\" + name + "\\Players";
}

bool AudioSettings::LoadProfile(const std::string& name, int32_t minimumPlayers, int32_t maximumPlayers) {
    // The trace level is not part of a profile, so it is carried over the reset to defaults that
    // follows.
    const int32_t debugMode = m_debugMode;
    *this = AudioSettings();
    m_debugMode = debugMode;
    m_profileName = name;
    m_maximumPlayers = maximumPlayers;
    // A slash or backslash in the name would make ProfileKey point at another level of the
    // registry tree, so such a name is never looked up.
    const bool usable = !name.empty() && name.find_first_of("\\/") == std::string::npos;
    const bool stored = usable && IsStored(name);
    std::string source;
    if (stored) {
        source = name;
    } else if (IsStored(DefaultProfile)) {
        // Only the values come from the default profile. m_profileName keeps the name asked for,
        // so a later save writes under that name and leaves the default profile alone.
        source = DefaultProfile;
    }
    if (!source.empty()) {
        const std::string key = ProfileKey(source);
        m_numberPlayers = IniRegistryHelper::ReadRegistryDword(Hive::LocalMachine, key, "NumberPlayers", 0);
        m_sharedOutputs = IniRegistryHelper::ReadRegistryDword(Hive::LocalMachine, key, "SharedOutputs", 0);
        m_logVolume =
            Percent(IniRegistryHelper::ReadRegistryDword(Hive::LocalMachine, key, "LogVolume", 100));
        m_groupPlayerVolume =
            Percent(IniRegistryHelper::ReadRegistryDword(Hive::LocalMachine, key, "GroupPlayerVolume", 100));
    }
    // Limited before the players are read, so the loop below never goes past maximumPlayers. The
    // limits also apply to the built-in single player when no profile was found.
    m_numberPlayers = GeneralHelper::ClampLong(m_numberPlayers, minimumPlayers, maximumPlayers);
    if (!source.empty()) {
        const std::string key = ProfileKey(source);
        for (int32_t player = 1; player <= m_numberPlayers; ++player) {
            const std::string prefix = "Player" + WholeText(player);
            const std::string output =
                IniRegistryHelper::ReadRegistryString(Hive::LocalMachine, key, prefix + "Output", "");
            // A missing or empty output gets no entry, and PlayerOutput then answers with the
            // default output.
            if (!output.empty()) {
                m_outputs[player] = output;
            }
            m_volumes[player] = Percent(
                IniRegistryHelper::ReadRegistryDword(Hive::LocalMachine, key, prefix + "Volume", 100));
        }
    }
    // True only for the named profile itself; values taken from the default profile still give
    // false.
    return stored;
}

std::string AudioSettings::PlayerOutput(int32_t player) const {
    auto found = m_outputs.find(player);
    return found == m_outputs.end() ? std::string(DefaultOutput) : found->second;
}

void AudioSettings::SetPlayerOutput(int32_t player, const std::string& output) {
    if (player >= 1) {
        m_outputs[player] = output;
    }
}

int16_t AudioSettings::PlayerVolume(int32_t player) const {
    auto found = m_volumes.find(player);
    return found == m_volumes.end() ? int16_t{100} : found->second;
}

void AudioSettings::SetPlayerVolume(int32_t player, int16_t volume) {
    if (player >= 1) {
        m_volumes[player] = Percent(volume);
    }
}

std::string AudioSettings::PlayerAssignmentText(int32_t player) const {
    if (player < 1 || player > m_numberPlayers) {
        return "";
    }
    return PlayerOutput(player) + " (" + WholeText(PlayerVolume(player)) + "%)";
}

// Deletes the profile's key and writes it anew from memory. The first failure stops the writing,
// and NumberPlayers is then not written.
bool AudioSettings::SaveProfile() const {
    if (m_profileName.empty() || m_profileName.find_first_of("\\/") != std::string::npos) {
        return false;
    }
    const std::string key = ProfileKey(m_profileName);
    // Players beyond the new number would come back if the number grew again.
    bool saved = IniRegistryHelper::DeleteRegistryKey(Hive::LocalMachine, key);
    // Outputs and volumes are read through the getters, so a player without an entry is stored
    // with the default output and 100.
    for (int32_t player = 1; saved && player <= m_numberPlayers; ++player) {
        const std::string prefix = "Player" + WholeText(player);
        saved = IniRegistryHelper::WriteRegistryString(Hive::LocalMachine, key, prefix + "Output",
                                                       PlayerOutput(player)) &&
                IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, key, prefix + "Volume",
                                                      PlayerVolume(player));
    }
    // The number of players goes last: a profile counts as stored once it is there.
    return saved &&
           IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, key, "SharedOutputs", m_sharedOutputs) &&
           IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, key, "LogVolume", m_logVolume) &&
           IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, key, "GroupPlayerVolume",
                                                 m_groupPlayerVolume) &&
           IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, key, "NumberPlayers", m_numberPlayers);
}

// Returns false when the user cancels, an entry is refused or the store fails. A refused entry
// leaves the object as it was.
bool AudioSettings::ShowPlayerAssignment(int32_t&) {
    if (m_profileName.empty()) {
        return false;
    }
    std::string text;
    for (int32_t player = 1; player <= m_numberPlayers; ++player) {
        // The current outputs are the text the user starts from, in player order, for example
        // "default | null" for two players.
        text += (player > 1 ? " | " : "") + PlayerOutput(player);
    }
    const std::string title = "Player Assignment - " + m_profileName;
    std::string prompt = "Outputs of players 1 to " + WholeText(m_maximumPlayers) +
                         ", separated by \"|\": an ALSA device name, \"null\" or \"wav:\" and a file path.";
    const std::vector<std::string> devices = AlsaAudioSink::DeviceNames();
    if (devices.empty()) {
        prompt += " No ALSA device was found on this machine.";
    } else {
        prompt += " ALSA devices on this machine:";
        for (std::size_t index = 0; index < devices.size(); ++index) {
            prompt += (index > 0 ? ", " : " ") + devices[index];
        }
        prompt += ".";
    }
    if (!MessageService::Input(title, prompt, text)) {
        return false;
    }
    std::vector<std::string> outputs;
    std::size_t start = 0;
    // Cuts the text at each bar; the piece after the last bar is an entry too. "default | null"
    // gives "default" and "null", while "default|" gives "default" and an empty entry, which is
    // refused below. Empty text gives one empty entry, so this dialog can't set 0 players.
    while (true) {
        const std::size_t bar = text.find('|', start);
        outputs.push_back(
            Trim(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
        if (bar == std::string::npos) {
            break;
        }
        start = bar + 1;
    }
    for (const std::string& output : outputs) {
        if (output.empty()) {
            MessageService::Show("Every player needs an output.", MessageService::Buttons::OK,
                                 MessageService::Icon::Exclamation);
            return false;
        }
    }
    // The limit is the maximumPlayers of the last LoadProfile, or 12 when none was loaded.
    if (static_cast<int32_t>(outputs.size()) > m_maximumPlayers) {
        MessageService::Show("No more than " + WholeText(m_maximumPlayers) + " players can be assigned.",
                             MessageService::Buttons::OK, MessageService::Icon::Exclamation);
        return false;
    }
    // Taken only after all checks have passed. Volumes are left alone: a player keeps the one it
    // had, and a new player without an entry gets 100.
    m_numberPlayers = static_cast<int32_t>(outputs.size());
    for (int32_t player = 1; player <= m_numberPlayers; ++player) {
        // Players count from 1 and the entries from 0. Entries of players above the new number
        // stay in the map, but SaveProfile doesn't write them.
        m_outputs[player] = outputs[static_cast<std::size_t>(player - 1)];
    }
    // The object already holds the new assignment here and keeps it when storing fails.
    if (!SaveProfile()) {
        MessageService::Show("The player assignment could not be stored.", MessageService::Buttons::OK,
                             MessageService::Icon::Exclamation);
        return false;
    }
    return true;
}
