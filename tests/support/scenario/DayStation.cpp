// The station a broadcast day runs in.
#include "support/scenario/DayStation.h"

#include "foundation/FoundationGlobals.h"
#include "foundation/FoundationState.h"
#include "foundation/PlayLogFile.h"
#include "hardware/Hardware3_FN.h"
#include "platform/IniRegistryHelper.h"
#include "playout/MediaLibrary.h"
#include "split/cSplit.h"
#include "support/fakes/FakeNetworkControl.h"

namespace Scenario {

namespace {

// Sets up the program-wide state a simulated broadcast day needs and takes it down again. The
// constructor resets the shared state and attaches the message and progress recorders; Load then
// writes the day's files, fills the globals and, last, builds the coordinator, loads the profile
// and opens the logs. The globals are raw pointers into objects the station owns, so two stations
// cannot live side by side: constructing the second resets the state the first relies on.
void ConfigureLine(int16_t line, int32_t action, int32_t firstParameter) {
    HardwareLine& record = Cards(1).Lines(line);
    record.Type = Hardware3_FN::LineTypeOutput;
    record.Action = action;
    record.ActionData(1) = firstParameter;
    record.ActionData(2) = 0;
    record.ActionData(3) = 0;
    record.ActionData(4) = 0;
}

} // namespace

void ApplyDaySettings(cSettings& settings) {
    settings.SetNumberSplits(BroadcastDay::kSplits);
    settings.GenerateLogFiles = true;
    settings.LogCartGroupPlays = true;
    settings.TimeStretchLogItems = true;
    settings.TimeStretchMaxPercentage = 10;
    settings.SourceLine = kSourceLine;
    settings.SourceMuteDuringLogPlay = true;
}

void ConfigureDayLines() {
    Cards(1).Type = Hardware3_FN::CardTypeSerial;
    Cards(1).NumberOfLines = 30;
    Cards(1).NumberOfOutputs = 30;
    // Heartbeat, "Audio Run Ended", "Audio Running", "Break Running".
    for (int16_t item = 1; item <= kBreakRunningLine; ++item) {
        ConfigureLine(item, 151, item);
    }
    ConfigureLine(kSourceLine, 0, 0);
    ConfigureLine(BroadcastDay::kMarkerLine, 0, 0);
    for (int16_t group = 1; group <= BroadcastDay::kGroups; ++group) {
        // ConfigureLine overwrites the whole record, so the group lines must not overlap the
        // status, source and marker lines set above, and the highest one has to fit the 30 lines
        // declared for the card.
        ConfigureLine(static_cast<int16_t>(BroadcastDay::kGroupLineBase + group), 258, group);
    }
}

void StoreNullAudioProfile() {
    StoreAudioProfile("null");
}

void StoreAudioProfile(const std::string& output) {
    using IniRegistryHelper::Hive;
    const std::string key = "SOFTWARE\\Tarnwell\\AudioSettings\\Profiles\\Default\\Players";
    // Value names are numbered from 1, Player1Output to Player5Output, and the loop bound must
    // match the NumberPlayers value written below.
    for (int32_t n = 1; n <= 5; ++n) {
        const std::string player = "Player" + std::to_string(n);
        IniRegistryHelper::WriteRegistryString(Hive::LocalMachine, key, player + "Output", output);
        IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, key, player + "Volume", 100);
    }
    IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, key, "NumberPlayers", 5);
}

std::shared_ptr<Playout> MakeDayPlayout(const std::string& playLogFolder) {
    auto playout = std::make_shared<Playout>();
    playout->PlayLog()->SetWriter(std::make_shared<PlayLogFile>(playLogFolder));
    return playout;
}

void OpenDay(cSplits& splits, int32_t day) {
    splits.OpenLogFileByDate(day);
    for (int16_t n = 1; n <= splits.NumberSplits(); ++n) {
        cSplit* split = splits.Split(n);
        // A split may be missing or have no log items for the day; it is skipped because it has no
        // first break to cue.
        if (split != nullptr && split->HasLogItems()) {
            split->BreakCueSD(split->GetCurrentBreakDate(), true, false);
        }
    }
}

DayStation::DayStation(const std::string& root) : m_root(root) {
    FoundationState::ResetForTests();
    Hardware3_FN::ResetForTests();
    MessageService::SetBackend(&Messages);
    ProgressService::SetBackend(&Progress);
}

DayStation::~DayStation() {
    // The global goes first so that nothing reaches a dying coordinator through it. The
    // coordinator goes before the settings because it was loaded with a pointer to them.
    Splits = nullptr;
    m_splits.reset();
    // The reference to the pointer makes the assignment clear the global array itself, not a copy
    // of each entry.
    for (auto*& display : SplitDisplays) {
        display = nullptr;
    }
    Settings = nullptr;
    m_settings.reset();
    Hardware3_FN::ResetForTests();
    // The recorders are members and outlive this body only briefly, so the services must drop
    // their pointers here.
    MessageService::SetBackend(nullptr);
    ProgressService::SetBackend(nullptr);
    FoundationState::ResetForTests();
}

bool DayStation::Load(const BroadcastDay& day, std::string& error) {
    ProfileName = kProfileName;
    ToolDataFolder = m_root + "/" + kToolDataFolder;
    if (!day.Write(m_root, ToolDataFolder, error)) {
        return false;
    }
    MediaDatabase = std::make_shared<MediaLibrary>(m_root + "/Media");
    PlayoutSystem = MakeDayPlayout(m_root + "/" + kPlayLogFolder);
    // PlayersOutput is read once, here, before the coordinator exists; changing it after Load has
    // no effect on the stored profile.
    StoreAudioProfile(PlayersOutput);

    m_settings = std::make_unique<cSettings>(std::make_unique<FakeNetworkControl>());
    Settings = m_settings.get();
    ApplyDaySettings(*m_settings);
    NetworkServices = &Network;
    MainWindowServices = &MainWindow;
    HardwareServices = &m_hardware;
    HardwareCallback = &HardwareCalls;
    ConfigureDayLines();
    for (int16_t n = 1; n <= BroadcastDay::kSplits; ++n) {
        // Splits count from 1, so Displays has 13 entries for twelve splits and entry 0 stays
        // unused.
        SplitDisplays[n] = &Displays[n];
    }

    m_splits = std::make_unique<cSplits>();
    Splits = m_splits.get();
    if (!m_splits->LoadProfile(kProfileName, Settings)) {
        error = "the coordinator could not load the profile";
        return false;
    }
    OpenDay(*m_splits, day.Day());
    return true;
}

} // namespace Scenario
