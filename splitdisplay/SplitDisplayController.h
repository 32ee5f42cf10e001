// The logic of one split's window: binding its split and applying the split's settings (the
// tiles, the cue timer, the content-server link, the remote-control listener), the check that
// the coming days' log files exist, the one-second cue timer, the split's events and the
// window's activation and unloading. The window owns it, drives it and is driven through
// ISplitDisplayView; lower layers reach it as ISplitDisplayServices.
#pragma once

#include "foundation/ISplitDisplayServices.h"
#include "platform/uComm3.h"
#include "split/cSplit.h"
#include "splitdisplay/KVTLink.h"
#include "splitdisplay/LogViewModel.h"
#include "splitdisplay/MediaDrop.h"
#include "splitdisplay/RemoteCommands.h"
#include "splitdisplay/RemoteControlServer.h"
#include "splitdisplay/RemoteFeeds.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ILogView;
class ISplitDisplayView;

class SplitDisplayController : public ISplitDisplayServices, public cSplitEvents {
public:
    static constexpr int32_t DefaultRemotePortBase = 6950;
    // How often the window's timer calls Tick while it is enabled.
    static constexpr int32_t TimerIntervalMs = 1000;

    explicit SplitDisplayController(ISplitDisplayView& view, int32_t remotePortBase = DefaultRemotePortBase,
                                    int32_t kvtPortBase = KVTLink::DefaultPortBase);
    ~SplitDisplayController() override;
    SplitDisplayController(const SplitDisplayController&) = delete;
    SplitDisplayController& operator=(const SplitDisplayController&) = delete;

    // Time of day in seconds of the first break row the log view shows; -1 not set. The
    // main window reads it to scroll every window together.
    float DisplayBreakTime = -1;
    // The last error met while restarting the remote listener; "" when there was none.
    std::string LastNetworkError;
    // Sends the current log items to the remotes (destination 0: all of them); the remote
    // feeds' sender unless replaced.
    std::function<void(int32_t destination)> SendCurrentLogItemInformation;

    // Binds the split (its events come here from now on) and applies its settings.
    void SetSplit(cSplit* newSplit);
    // Applies the bound split's settings to the window. While a log break runs, or while the
    // split's log player is locked, playing or paused or its log is being copied, nothing is
    // changed, except that a listener TCP control no longer allows is closed at once.
    void UpdateSettings();
    // The timer's tick: cues the current break into a closed log player when the settings
    // ask for it. Nothing while the timer is off.
    void Tick();
    // Whether the window's timer runs (every TimerIntervalMs).
    bool TimerEnabled() const { return m_timerEnabled; }
    // The window became the active one: a listener error is shown in "remotestatus".
    void Activate();
    // The program closes the window: listener and link closed, split unbound, timer stopped.
    void Unload();
    // A click on the future-log panel: the main window opens the split's log of the next day.
    void pnlFutureLogStatus_Click();

    cSplit* Split() const { return m_split; }
    const PlayersPtr& EventPlayers() const { return m_players; }
    // The split's remote-control listener (6950 + the split's number); the remote-control
    // server takes its connection events.
    uComm3& RemoteListener() { return m_remote; }
    KVTLink& Link() { return m_link; }
    // The remote-control server on that listener, and the feeds it pushes.
    RemoteControlServer& RemoteServer() { return *m_server; }
    RemoteFeeds& Feeds() { return *m_feeds; }
    // The interpreter of the remotes' commands.
    RemoteCommands& Commands() { return *m_commands; }

    // ---- ISplitDisplayServices ----
    void UpdateLogDisplay(bool jumpToCurrentBreak) override;
    bool CheckForFutureLogFiles() override;
    bool SendCurrentInfoToKVT() override { return m_link.SendCurrentInfoToKVT(); }
    int32_t KVTClientState() const override { return m_link.State(); }
    void KVTClientSendMessage(const std::string& message) override { m_link.Send(message); }

    // ---- The split's events ----
    void CurrentBreakChanged() override;
    void CurrentBreakItemChanged() override;
    void UpdateDisplay(bool& JumpToCurrentBreak) override;
    void ImportingLogFileStart() override;
    void ImportingLogFileProgress(int16_t& Progress) override;
    void ImportingLogFileFinish() override;
    void SettingsChanged() override;
    // A window that outlives its split lets go of it, its players and its remotes.
    void SplitReleasing() override;

    // ---- The log view ----
    // The log view widget the log is drawn into; null (a window without one) draws nothing.
    void SetLogView(ILogView* logView) { m_logView = logView; }
    ILogView* LogView() const { return m_logView; }
    // The rows of the last full redraw; entry 0 is never drawn. Empty before the first one.
    std::vector<DisplayRow> DisplayRows;
    // The split's BreaksStamp and log day when DisplayRows were drawn: a log taken in since
    // (the views are drawn again one a turn after it) leaves their break indices another log's.
    // The first drawing from another log shows the break the split stands on, unless a time to
    // show was asked for (DisplayBreak).
    uint64_t DisplayRowsStamp = 0;
    int32_t DisplayRowsDay = 0;
    // Expires when the controller goes: what runs after a nested loop opened from it (the break
    // menu, the break editor in it) tells whether the controller still stands.
    std::weak_ptr<const void> Lifetime() const { return m_lifetime; }
    // Shows the log from the break at that time of day; a negative time is only stored.
    void DisplayBreak(float NewBreakTime);
    // While held, the log view is not drawn: a settings apply changes every split's settings,
    // players and breaks in turn, and each change drawn into every view would hold the playout
    // thread for the sum of the draws. Ending the hold draws it once, from the current break
    // where a draw held meanwhile asked for it.
    void HoldLogView(bool held);
    // The first index of DisplayRows whose row spans y (twips), edges included; 0 for none.
    int16_t GetDisplayRowAtY(int32_t Y) const;
    // A mouse button pressed on the log view at y (twips): the right button on a row of a
    // break this split has highlights it and pops up the main window's break menu for it.
    static constexpr int32_t RightButton = 2;
    void picLog_MouseDown(int32_t Button, int32_t Y);
    // The menu key or Shift+F10 in the window: the break menu of the first row of a break this
    // split has, highlighted as a right click highlights it.
    void BreakMenuKey();
    // Media items dragged over and dropped on the log view.
    MediaDrop Drop{*this};

private:
    // Draws the split's log into the log view (the view's own steps of UpdateLogDisplay).
    void DrawLog(bool jumpToCurrentBreak);
    // UpdateLogDisplay as asked, without the jump a log taken in since the last drawing makes.
    void Redraw(bool jumpToCurrentBreak);
    // Highlights the display row, pops up the break menu of its break, and redraws.
    void PopupBreakMenuOfRow(int16_t r);
    ILogView* m_logView = nullptr;
    bool m_logViewHeld = false;
    // A draw was asked for while held, and whether it was to jump to the current break.
    bool m_drawHeld = false;
    bool m_jumpHeld = false;

    bool TCPControlAllowed() const;
    void SetTimerEnabled(bool enabled);
    void RestartRemoteListener();
    // The split's players whose events reach the remote feeds (null: none).
    void BindPlayers(const PlayersPtr& players);

    ISplitDisplayView& m_view;
    const int32_t m_remotePortBase;
    cSplit* m_split = nullptr;
    PlayersPtr m_players;
    bool m_timerEnabled = false;
    uComm3 m_remote;
    KVTLink m_link;
    // ---- The remote-control server and its feeds (after the listener they use) ----
    std::unique_ptr<RemoteControlServer> m_server;
    std::unique_ptr<RemoteFeeds> m_feeds;
    std::unique_ptr<RemoteCommands> m_commands;
    int32_t m_playerHandler = 0;
    std::shared_ptr<const int> m_lifetime = std::make_shared<const int>(0);
};
