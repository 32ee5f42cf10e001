// What the split window's logic asks of its widgets: the caption, the status-bar panels, the
// import progress, which parts of the window show, what the player tiles play, and the log view.
#pragma once

#include "audio/Players.h"

#include <cstdint>
#include <string>

class cSplit;

class ISplitDisplayView {
public:
    // The status-bar panels, by key: the content-server link, the future-log check, the
    // remote-control server.
    static constexpr const char* PanelKVTControl = "kvtcontrol";
    static constexpr const char* PanelStatus = "status";
    static constexpr const char* PanelRemoteStatus = "remotestatus";
    // The system's button-face colour, as a colour value the widgets resolve.
    static constexpr int32_t ButtonFaceColour = static_cast<int32_t>(0x8000000F);

    virtual ~ISplitDisplayView() = default;

    // The caption strip across the top.
    virtual void ShowSplitName(const std::string& name) = 0;
    // The caption and the background colour (&HBBGGRR) of a status-bar panel.
    virtual void SetPanelText(const std::string& panel, const std::string& text) = 0;
    virtual void SetPanelColour(const std::string& panel, int32_t colour) = 0;
    // The log-file import's progress bar over the "status" panel: shown at 0 and in front,
    // or hidden; and its value, 0 to 100.
    virtual void ShowImportProgress(bool visible) = 0;
    virtual void SetImportProgress(int16_t percent) = 0;
    // The log view, the log player tile, the future-log panel and the groove lines.
    virtual void ShowLogParts(bool visible) = 0;
    // The split whose log player the log player tile shows.
    virtual void SetLogPlayerSplit(cSplit* split) = 0;
    // Split-group tile 1..4: the engine player it shows (the split's player tile + 1) and
    // whether it is visible.
    virtual void SetGroupPlayer(int16_t tile, const PlayerPtr& player, bool visible) = 0;
    // Starts or stops the window's timer, which calls SplitDisplayController::Tick every
    // SplitDisplayController::TimerIntervalMs while it runs.
    virtual void EnableTimer(bool enabled) = 0;
    // The log was redrawn from the break it shows, or from the split's current break (the
    // drawing itself goes to the log view, ILogView); the window refreshes around it.
    virtual void RedrawLog(bool jumpToCurrentBreak) = 0;
};
