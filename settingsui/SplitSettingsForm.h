// The split settings dialog without its widgets: the fields of one split as the user edits
// them, the player list and sample file name it shows, the corrections of the offset field, the
// checks of OK (asking to create missing log folders) and the copy back into the split.
#pragma once

#include "platform/MessageService.h"

#include <cstdint>
#include <functional>
#include <string>

class AudioSettings;
class cSplit;

class SplitSettingsForm {
public:
    static constexpr int32_t TabGeneral = 0;
    static constexpr int32_t TabAudio = 1;
    static constexpr int32_t TabKVT = 2;
    static constexpr int32_t NumberKVTPorts = 20;
    // A split plays its log and four split groups: fewer players cannot run it.
    static constexpr int32_t MinimumPlayers = 5;

    // What OK came to: every check passed, a check failed with its box shown, or the user
    // chose Cancel in a folder question, which ends OK quietly.
    enum class Outcome { Passed, Refused, Stopped };

    bool LogFeatureOn = true;
    int16_t SplitNumber = 0;
    std::string SplitName;
    std::string TXChainCode;
    std::string SourceDirectory;
    std::string DestinationDirectory;
    std::string Prefix;
    std::string Suffix;
    std::string Format;
    std::string FileExtension;
    std::string ReconcileExtension;
    bool HDOffset = false;
    std::string HDOffsetText;
    bool UseKVT = false;
    std::string KVTServer = "localhost";
    int32_t KVTPortIndex = 0; // 0 = "Port 1"

    static std::string Caption(int16_t splitNumber);
    static std::string KVTPortEntry(int32_t index);
    // "Log Player: " and "CG Player n : " lines with each player's assignment, each ending in
    // CR LF; without audio settings (a split set up for the first time) NoPlayersYet.
    static std::string PlayerList(const AudioSettings* settings);
    // Why a split set up for the first time has no players to list or assign, and what to do.
    static constexpr const char* NoPlayersYet =
        "This split has no players yet: they are made from its audio settings when these settings "
        "are confirmed with OK. Open the split's settings again to assign them.";
    // The name the split would give its log file of the day, or "The details are invalid".
    std::string SampleFilename(int32_t day) const;
    // The offset field after it is left: "+12", "-25", or empty for 0.
    static std::string CorrectOffset(const std::string& text);

    void Load(const cSplit& split);
    // The checks of OK in their order, each failure shown through the message service with the
    // tab switched first by showTab. numberPlayers is the split's allocated players.
    Outcome Validate(int32_t numberPlayers, const std::function<void(int32_t)>& showTab) const;
    void Commit(cSplit& split) const;
};
