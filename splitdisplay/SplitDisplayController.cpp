// The split window's logic: settings, future-log check, cue timer, split events, lifecycle.
#include "splitdisplay/SplitDisplayController.h"

#include "coordinator/cSplits.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/INetworkControl.h"
#include "foundation/cSettings.h"
#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "playout/MediaLibrary.h"
#include "splitdisplay/ILogView.h"
#include "splitdisplay/ISplitDisplayView.h"

#include <cmath>

namespace {

constexpr int32_t kStatusRed = 0x0000FF;
constexpr int32_t kStatusGreen = 0x00FF00;
// LogStatus at or below this: no players, or the log player locked, playing or paused.
constexpr int32_t kLogPlayerBusy = 9;
constexpr int32_t kLogPlayerClosed = 18;

} // namespace

SplitDisplayController::SplitDisplayController(ISplitDisplayView& view, int32_t remotePortBase,
                                               int32_t kvtPortBase)
    : m_view(view), m_remotePortBase(remotePortBase), m_link(view, kvtPortBase),
      m_server(std::make_unique<RemoteControlServer>(*this, view)),
      m_feeds(std::make_unique<RemoteFeeds>(*this, *m_server)),
      m_commands(std::make_unique<RemoteCommands>(*this, *m_server, *m_feeds)) {
    m_server->CommandInterpreter = [this](const std::string& line, int32_t source) {
        return m_commands->ProcessRemoteMessage(line, source);
    };
    SendCurrentLogItemInformation = [this](int32_t destination) {
        m_feeds->SendCurrentLogItemInformation(destination);
    };
}

SplitDisplayController::~SplitDisplayController() {
    BindPlayers(nullptr);
    if (m_split != nullptr) {
        m_split->RemoveEventHandler(this);
    }
}

void SplitDisplayController::SetSplit(cSplit* newSplit) {
    if (m_split != newSplit) {
        if (m_split != nullptr) {
            m_split->RemoveEventHandler(this);
        }
        m_split = newSplit;
        if (m_split != nullptr) {
            m_split->AddEventHandler(this);
        }
    }
    m_link.SetSplit(m_split);
    UpdateSettings();
}

bool SplitDisplayController::TCPControlAllowed() const {
    const INetworkControl* network = Settings != nullptr ? Settings->NetworkControl.get() : nullptr;
    return network != nullptr && network->TCPControlAllowed();
}

void SplitDisplayController::UpdateSettings() {
    // Remote control switched off takes effect at once, whatever plays: a closed listener
    // does not disturb the audio, and remotes must not keep a right that was taken away.
    if (!TCPControlAllowed()) {
        m_remote.CloseAll();
        m_server->ForgetConnections();
    }
    if (m_split == nullptr || m_split->SplitNumber() < 1 || (::Splits != nullptr && ::Splits->LogRunning())) {
        return;
    }
    BindPlayers(m_split->Players());
    if (m_split->LogStatus() <= kLogPlayerBusy || m_split->LogCopyInProgress) {
        return;
    }
    m_view.ShowSplitName(m_split->SplitName);
    SetTimerEnabled(LogFeature);
    if (LogFeature) {
        m_view.SetLogPlayerSplit(m_split);
        m_view.ShowLogParts(true);
    } else {
        m_view.ShowLogParts(false);
    }
    for (int16_t tile = 1; tile <= 4; ++tile) {
        m_view.SetGroupPlayer(tile, m_players != nullptr ? m_players->Item(tile + 1) : nullptr,
                              SplitGroupsFeature);
    }
    if (LogFeature) {
        CheckForFutureLogFiles();
    }
    m_link.ConnectToKVT();
    RestartRemoteListener();
}

void SplitDisplayController::RestartRemoteListener() {
    m_remote.DebugLevel = GeneralHelper::DebugLevel();
    const int32_t port = m_remotePortBase + m_split->SplitNumber();
    // A listener already open on the right port stays open: closing it would reset the
    // remotes whose connections are waiting to be accepted (the settings are applied twice
    // while the program starts).
    if (TCPControlAllowed() && m_remote.IsListening() && m_remote.ListeningPort() == port) {
        LastNetworkError.clear();
        m_server->UpdateRemoteStatus();
        return;
    }
    // Stopping the listener keeps the remotes already connected: a restart with control
    // still allowed must not throw them out.
    if (m_remote.IsListening()) {
        m_remote.StopListening();
    }
    m_remote.Port = port;
    std::string error;
    if (TCPControlAllowed() && !m_remote.Listen()) {
        error = m_remote.LastErrorText();
    }
    LastNetworkError = error;
    // The listener raises no status when it opens, so the panel is brought up to date here;
    // a failure is shown when the window is next activated.
    if (error.empty()) {
        m_server->UpdateRemoteStatus();
    }
}

void SplitDisplayController::BindPlayers(const PlayersPtr& players) {
    if (players == m_players) {
        return;
    }
    if (m_players != nullptr && m_playerHandler != 0) {
        m_players->RemovePlayerEventHandler(m_playerHandler);
    }
    m_playerHandler = 0;
    m_players = players;
    if (m_players != nullptr) {
        m_playerHandler = m_players->AddPlayerEventHandler([this](PlayerEventArgs& args) {
            m_feeds->PlayerEvent(args.PlayerReference, args.EventReference, args.sValue1);
        });
    }
}

bool SplitDisplayController::CheckForFutureLogFiles() {
    if (!LogFeature || m_split == nullptr || m_split->LogStatus() <= kLogPlayerBusy ||
        m_split->LogCopyInProgress) {
        return false;
    }
    twGeneral::DebugLog("CheckForFutureLogFiles", -1, 0);
    // Logs that wait in the scheduler's folder are no use while the working folder cannot
    // take them: the panel says so rather than that all are there (the log view says why).
    if (!m_split->LogCopyProblem().empty()) {
        m_view.SetPanelText(ISplitDisplayView::PanelStatus, "Log not copied");
        m_view.SetPanelColour(ISplitDisplayView::PanelStatus, kStatusRed);
        return true;
    }
    const SDate now = DateTimeHelper::NowSD();
    const int32_t hour = static_cast<int32_t>(std::floor(now.Seconds / 3600.0));
    const int32_t days = Settings != nullptr ? Settings->GetLogWarningDaysForDate(now.Day, hour) : 0;
    if (days <= 0) {
        m_view.SetPanelText(ISplitDisplayView::PanelStatus, "Not checking logs");
        m_view.SetPanelColour(ISplitDisplayView::PanelStatus, kStatusGreen);
        return false;
    }
    const auto exists = [](const std::string& path) {
        return !path.empty() && FileHelper::FileLength(path) >= 0;
    };
    std::string missing;
    for (int32_t day = 1; day <= days; ++day) {
        const int32_t logDate = now.Day + day;
        if (exists(m_split->GetDestLogFileName(logDate, false)) ||
            exists(m_split->GetSourceLogFileName(logDate, false))) {
            continue;
        }
        if (!missing.empty()) {
            missing += ", ";
        }
        missing += DateTimeHelper::FormatShortDate(logDate);
    }
    if (missing.empty()) {
        m_view.SetPanelText(ISplitDisplayView::PanelStatus, "All Logs available");
        m_view.SetPanelColour(ISplitDisplayView::PanelStatus, kStatusGreen);
    } else {
        m_view.SetPanelText(ISplitDisplayView::PanelStatus,
                            "No logs for : " + twGeneral::TrimBlanks(missing));
        m_view.SetPanelColour(ISplitDisplayView::PanelStatus, kStatusRed);
    }
    return true;
}

void SplitDisplayController::SetTimerEnabled(bool enabled) {
    if (m_timerEnabled != enabled) {
        m_timerEnabled = enabled;
        m_view.EnableTimer(enabled);
    }
}

void SplitDisplayController::Tick() {
    if (!m_timerEnabled || m_split == nullptr || Settings == nullptr || !Settings->CueLogItemsImmediately) {
        return;
    }
    const ItemListPtr& current = m_split->CurrentBreak();
    if (current != nullptr && current->Count() >= 1 && m_split->LogStatus() == kLogPlayerClosed) {
        m_split->BreakCueCurrentIntoPlayer();
    }
}

void SplitDisplayController::Activate() {
    if (!LastNetworkError.empty()) {
        m_view.SetPanelText(ISplitDisplayView::PanelRemoteStatus, " NetError: " + LastNetworkError);
    }
}

void SplitDisplayController::Unload() {
    m_remote.CloseAll();
    m_server->ForgetConnections();
    BindPlayers(nullptr);
    if (m_split != nullptr) {
        m_split->RemoveEventHandler(this);
    }
    m_split = nullptr;
    m_link.SetSplit(nullptr);
    SetTimerEnabled(false);
    m_link.Disconnect();
}

void SplitDisplayController::SplitReleasing() {
    Unload();
}

void SplitDisplayController::pnlFutureLogStatus_Click() {
    if (m_split != nullptr && MainWindowServices != nullptr) {
        MainWindowServices->ViewLogSplit(m_split->SplitNumber());
    }
}

void SplitDisplayController::HoldLogView(bool held) {
    m_logViewHeld = held;
    if (held || !m_drawHeld) {
        return;
    }
    m_drawHeld = false;
    const bool jump = m_jumpHeld;
    m_jumpHeld = false;
    UpdateLogDisplay(jump);
}

void SplitDisplayController::UpdateLogDisplay(bool jumpToCurrentBreak) {
    if (m_logViewHeld) {
        m_drawHeld = true;
        m_jumpHeld = m_jumpHeld || jumpToCurrentBreak;
        return;
    }
    // A view drawn first from a log taken in since it last drew (the views are drawn one a turn
    // after a delivery) shows the break the split stands on: the time it stood at is the
    // replaced log's, where the delivered log may have moved or added a break before it.
    if (m_split != nullptr && DisplayRowsStamp != 0 && m_split->BreaksStamp() != DisplayRowsStamp) {
        jumpToCurrentBreak = true;
    }
    Redraw(jumpToCurrentBreak);
}

void SplitDisplayController::Redraw(bool jumpToCurrentBreak) {
    DrawLog(jumpToCurrentBreak);
    if (m_split == nullptr) {
        return;
    }
    m_view.RedrawLog(jumpToCurrentBreak);
}

void SplitDisplayController::CurrentBreakChanged() {
    if (m_split == nullptr || m_split->SetBreakInProgress) {
        return;
    }
    if (SendCurrentLogItemInformation) {
        SendCurrentLogItemInformation(0);
    }
}

void SplitDisplayController::CurrentBreakItemChanged() {
    SendCurrentInfoToKVT();
}

void SplitDisplayController::UpdateDisplay(bool& JumpToCurrentBreak) {
    // The split stands on another break (a cue, a play, a clear): a command moves every split at
    // once, and the coordinator draws the views one a turn after it.
    const int16_t number = m_split != nullptr ? m_split->SplitNumber() : 0;
    if (::Splits != nullptr && number >= 1 && number <= ::Splits->NumberSplits() &&
        SplitDisplays[number] == this) {
        ::Splits->DrawLogViewLater(number, JumpToCurrentBreak);
        return;
    }
    UpdateLogDisplay(JumpToCurrentBreak);
}

void SplitDisplayController::ImportingLogFileStart() {
    m_view.ShowImportProgress(true);
}

void SplitDisplayController::ImportingLogFileProgress(int16_t& Progress) {
    m_view.SetImportProgress(Progress);
}

void SplitDisplayController::ImportingLogFileFinish() {
    m_view.ShowImportProgress(false);
    // A copy that failed, or one that worked after a failure, changes what the log status says.
    CheckForFutureLogFiles();
}

void SplitDisplayController::SettingsChanged() {
    if (DisplayBreakTime == -1 && ::Splits != nullptr) {
        DisplayBreakTime = ::Splits->GetCurrentBreakDate().Seconds;
    }
    UpdateSettings();
}

// ---- The log view ----

namespace {

// Gives the normal cursor back on every way out of a redraw.
class WaitCursor {
public:
    explicit WaitCursor(ILogView& view) : m_view(view) { m_view.ShowWaitCursor(true); }
    ~WaitCursor() { m_view.ShowWaitCursor(false); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    ILogView& m_view;
};

// The renderers' colours, from the main window; fixed ones while it is not there yet.
LogViewModel::Colours RowColours() {
    using R = IMainWindowServices::Renderer;
    if (MainWindowServices == nullptr) {
        return {0xC0FFFF, 0x80AAAA, 0x1010FF, 0x10FF10, 0xE0E0E0};
    }
    return {MainWindowServices->RendererBackColour(R::Advert),
            MainWindowServices->RendererPanelColour(R::Advert),
            MainWindowServices->RendererBackColour(R::Red), MainWindowServices->RendererBackColour(R::Green),
            MainWindowServices->RendererBackColour(R::Default)};
}

} // namespace

void SplitDisplayController::DrawLog(bool jumpToCurrentBreak) {
    if (m_logView == nullptr) {
        return;
    }
    twGeneral::DebugLog("Start UpdateLogDisplay", 5, 1);
    LogPicture picture;
    if (!LogFeature) {
        picture.BackColour =
            MainWindowServices != nullptr
                ? MainWindowServices->RendererBackColour(IMainWindowServices::Renderer::Default)
                : ISplitDisplayView::ButtonFaceColour;
        m_logView->ShowPicture(picture);
        twGeneral::DebugLog("Exit as Log Feature disabled", 10, 2);
        return;
    }
    const LogViewModel::Colours colours = RowColours();
    picture.BackColour = colours.AdvertPanel;
    m_logView->ShowPicture(picture);
    if (Settings == nullptr) {
        twGeneral::DebugLog("Exit as no Settings Object", 5, 2);
        return;
    }
    if (m_split == nullptr) {
        twGeneral::DebugLog("Exit as no Split Object", 5, 2);
        return;
    }
    picture.FontName = "Arial";
    picture.FontSize = Settings->DisplayLogUseLargeFont ? 16 : 12;
    m_logView->SetLogFont(picture.FontName, picture.FontSize);
    if (!m_split->HasLogItems()) {
        twGeneral::DebugLog("Exit as no Log in Split", 5, 2);
        // An empty view says nothing of why: where the log could not be taken into the working
        // folder, the view says so.
        if (!m_split->LogCopyProblem().empty()) {
            LogViewModel(*m_logView, colours).DrawMessage(m_split->LogCopyProblem(), picture);
            m_logView->ShowPicture(picture);
        }
        return;
    }
    const SDate current = m_split->GetCurrentBreakDate();
    if (jumpToCurrentBreak) {
        DisplayBreakTime = current.Seconds;
    }
    m_view.ShowSplitName(current.Day < 1
                             ? m_split->SplitName
                             : m_split->SplitName + " : " + DateTimeHelper::FormatDayMonthYear(current.Day));
    WaitCursor wait(*m_logView);
    // Every row asks the media folder about each item of its break in every split: one look
    // at the folder answers them all, not a look at the disk for each.
    const MediaLibrary::Batch lookups(MediaDatabase.get());
    DisplayRows.assign(1, DisplayRow{});
    DisplayRowsStamp = m_split->BreaksStamp();
    DisplayRowsDay = current.Day;
    if (::Splits != nullptr) {
        LogViewModel(*m_logView, colours)
            .DrawRows(*m_split, *::Splits, *Settings, DisplayBreakTime, picture, DisplayRows);
    }
    m_logView->ShowPicture(picture);
    twGeneral::DebugLog("Finish UpdateLogDisplay", 5, 2);
}

void SplitDisplayController::DisplayBreak(float NewBreakTime) {
    DisplayBreakTime = NewBreakTime;
    if (NewBreakTime >= 0) {
        // The time asked for stands, whatever log was taken in since the last drawing.
        Redraw(false);
    }
}

int16_t SplitDisplayController::GetDisplayRowAtY(int32_t Y) const {
    for (std::size_t r = 0; r < DisplayRows.size(); ++r) {
        if (DisplayRows[r].Top <= Y && Y <= DisplayRows[r].Bottom) {
            return static_cast<int16_t>(r);
        }
    }
    return 0;
}

void SplitDisplayController::picLog_MouseDown(int32_t Button, int32_t Y) {
    if (twGeneral::IsArrayEmpty(DisplayRows)) {
        return;
    }
    const int16_t r = GetDisplayRowAtY(Y);
    if (r < 1 || static_cast<std::size_t>(r) >= DisplayRows.size() ||
        DisplayRows[static_cast<std::size_t>(r)].BreakIndex < 1) {
        return;
    }
    if (Button != RightButton || m_split == nullptr) {
        return;
    }
    PopupBreakMenuOfRow(r);
}

void SplitDisplayController::BreakMenuKey() {
    if (m_split == nullptr) {
        return;
    }
    // The keys have no row to point at: the menu is the first break the view shows.
    for (std::size_t r = 1; r < DisplayRows.size(); ++r) {
        if (DisplayRows[r].BreakIndex >= 1) {
            PopupBreakMenuOfRow(static_cast<int16_t>(r));
            return;
        }
    }
}

void SplitDisplayController::PopupBreakMenuOfRow(int16_t r) {
    const DisplayRow& row = DisplayRows[static_cast<std::size_t>(r)];
    if (m_logView != nullptr) {
        m_logView->ShowHighlight(row.Top, row.Bottom);
    }
    // The break as the row shows it: a log taken in since the row was drawn may hold another
    // break at the row's index, and one taken in while the menu stands may move this one. The
    // menu's items find it by what it is in the log then in force.
    IMainWindowServices::MenuBreak menuBreak;
    menuBreak.SplitNumber = m_split->SplitNumber();
    menuBreak.Day = DisplayRowsDay;
    menuBreak.Seconds = row.Time;
    menuBreak.References = row.References;
    if (MainWindowServices == nullptr) {
        UpdateLogDisplay(false);
        return;
    }
    // The menu, and the break editor an item opens, run loops of their own in which anything
    // may happen: the window is redrawn only where it still stands.
    const std::weak_ptr<const void> standing = Lifetime();
    MainWindowServices->PopupBreakMenu(menuBreak);
    if (standing.expired()) {
        return;
    }
    UpdateLogDisplay(false);
}
