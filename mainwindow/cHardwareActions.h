// The main window as the hardware layer's callback: the action an input line carries runs
// when the line changes: playing the current break or a split group, stopping all output,
// switching play logging or the serial command filter, choosing the network master, or
// setting the computer's clock.
#pragma once

#include "hardware/IHardware3Callback.h"

#include <cstdint>
#include <string>

class cMainWindow;
class cNetworkControl;
class cSettings;
class cSplits;
class IMainWindowNetwork;

class cHardwareActions : public IHardware3Callback {
public:
    // The action codes a line may carry, as the hardware settings dialog offers them.
    static constexpr int32_t ActionAdverts = 5;         // parameter 1: play the current break
    static constexpr int32_t ActionSetTime = 6;         // offset; 0 on activate, else on clear
    static constexpr int32_t ActionCommand = 112;       // nothing here
    static constexpr int32_t ActionMiscellaneous = 144; // 2 play logging, 3 serial command filter
    static constexpr int32_t ActionLumoraMaster = 148;  // the station playout becomes the master
    static constexpr int32_t ActionSelectMaster = 149;  // the master named by StringData(1)
    static constexpr int32_t ActionSelectMasterBCD = 150;
    static constexpr int32_t ActionStatusItem = 151; // driven by the coordinator, nothing here
    static constexpr int32_t ActionPlayGroup = 257;
    static constexpr int32_t ActionKillAllAudio = 272;

    // Everything stays owned by the main window. The coordinator may be null and is set again
    // with SetSplits; the program clears it before it releases the coordinator, since the
    // hardware poll still runs then.
    cHardwareActions(cSettings& settings, cNetworkControl& networkControl, cSplits* splits,
                     cMainWindow& mainWindow, IMainWindowNetwork& network);

    void SetSplits(cSplits* splits) { m_splits = splits; }

    // ---- IHardware3Callback ----

    // Runs the action of the line of Cards(CardNumber) on the edge its State shows; card and
    // line numbers outside 1..3 and 1..100 are ignored.
    void ProcessHardware(int16_t CardNumber, int16_t LineNumber) override;
    // Analogue levels are not used; every line is set as asked.
    void ProcessAnalogueLine(int16_t, int16_t) override {}
    void PreSetHardware(int16_t, int16_t, int32_t&, bool&) override {}
    void PostSetHardware(int16_t, int16_t, int32_t) override {}

private:
    void PlayCurrentBreak();
    void PlayGroup(int32_t GroupNumber);
    void Miscellaneous(int32_t Item, bool On);
    void StationPlayoutAsMaster();
    void SelectMaster(const std::string& Name);
    void SetTime(int32_t Offset);

    cSettings& m_settings;
    cNetworkControl& m_networkControl;
    cSplits* m_splits;
    cMainWindow& m_mainWindow;
    IMainWindowNetwork& m_network;
    // The user is told once that the clock cannot be set; every refusal is traced.
    bool m_clockRefusalReported = false;
};
