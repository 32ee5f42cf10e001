// The station a broadcast day runs in: the application settings of the day, hardware card 1
// with the status, marker and "Group Active" lines, the play log, the audio profile on the
// null output, recording stand-ins for the network manager, the main window and the split
// windows, and the coordinator as the program-wide Splits. The benchmarks run the day in it;
// the tests set up the same pieces through their own fixture and these helpers.
#pragma once

#include "coordinator/cSplits.h"
#include "foundation/cSettings.h"
#include "hardware/Hardware3Services.h"
#include "platform/MessageService.h"
#include "playout/Playout.h"
#include "platform/ProgressService.h"
#include "support/fakes/FakeMainWindowServices.h"
#include "support/fakes/FakeNetworkServices.h"
#include "support/fakes/FakeSplitDisplayServices.h"
#include "support/fakes/RecordingHardwareCallback.h"
#include "support/scenario/BroadcastDay.h"

#include <memory>
#include <string>

namespace Scenario {

// Card 1 lines besides the marker and group lines.
constexpr int16_t kAudioRunEndedLine = 2;
constexpr int16_t kAudioRunningLine = 3;
constexpr int16_t kBreakRunningLine = 4;
constexpr int16_t kSourceLine = 5;

// The profile's name and, below the data root, its tool data folder and the play log's folder.
constexpr const char* kProfileName = "Studio";
constexpr const char* kToolDataFolder = "Profiles/Studio/Lumora Network v4.5";
constexpr const char* kPlayLogFolder = "PlayLogs";

// Twelve splits; reconcile files kept, split-group plays included; breaks stretched to the
// length their log asks for (within 10 %); the network source line muted while a break plays.
void ApplyDaySettings(cSettings& settings);
// Card 1 as a serial controller whose outputs carry the status items (action 151, line n for
// item n), the network source line, the marker line and "Group Active" of each group.
void ConfigureDayLines();
// The audio profile every split starts from: five players on the output (the null output
// unless a benchmark wants the sound rendered and mixed).
void StoreAudioProfile(const std::string& output);
void StoreNullAudioProfile();
// A playout object whose play log writes its daily files into the folder.
std::shared_ptr<Playout> MakeDayPlayout(const std::string& playLogFolder);
// Opens the day's logs on every split and stands each split on its first break, as the
// main window does when it applies the settings.
void OpenDay(cSplits& splits, int32_t day);

class DayStation {
public:
    // The data root ($LUMORA_HOME, already set) receives the day's files on Load.
    explicit DayStation(const std::string& root);
    ~DayStation();
    DayStation(const DayStation&) = delete;
    DayStation& operator=(const DayStation&) = delete;

    // Writes the day, loads the profile into a new coordinator and opens the day. False,
    // with the reason, when any of it failed.
    bool Load(const BroadcastDay& day, std::string& error);
    // The output every player plays on, set before Load.
    std::string PlayersOutput = "null";
    cSplits& Coordinator() { return *m_splits; }

    FakeNetworkServices Network;
    FakeMainWindowServices MainWindow;
    FakeSplitDisplayServices Displays[13];
    RecordingHardwareCallback HardwareCalls;
    MessageService::RecordingBackend Messages;
    ProgressService::RecordingBackend Progress;

private:
    std::string m_root;
    std::unique_ptr<cSettings> m_settings;
    Hardware3Services m_hardware;
    std::unique_ptr<cSplits> m_splits;
};

} // namespace Scenario
