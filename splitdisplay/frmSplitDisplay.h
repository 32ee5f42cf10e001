// The window of one split, hosted frameless in the main window's area: the caption strip,
// the log view, the log player tile and four split-group tiles, the groove above them, and
// the status bar with the content-server, future-log and remote panels and the import's
// progress bar. It shows what its logic (SplitDisplayController) asks through
// ISplitDisplayView, lays itself out by SplitWindowLayout, previews every key for the
// shortcut table, and closes only when the program unloads it.
#pragma once

#include "mainwindow/ISplitWindowControls.h"
#include "mainwindow/ISplitWindowFactory.h"
#include "splitdisplay/ISplitDisplayView.h"
#include "splitdisplay/KVTLink.h"
#include "splitdisplay/SplitDisplayController.h"
#include "splitdisplay/SplitWindowLayout.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class LogView;
class QLabel;
class QMdiArea;
class QProgressBar;
class QStatusBar;
class uCGPlayer;
class uLogPlayer;
class uPanel;

class frmSplitDisplay : public QWidget,
                        public ISplitDisplayView,
                        public ISplitWindow,
                        public ISplitWindowControls {
public:
    // The status bar's height, in twips.
    static constexpr int32_t StatusBarHeight = 330;

    // The window of the split number, in the area as a frameless child; without an area it
    // stands on its own. The ports are those of the split's listener and content server.
    explicit frmSplitDisplay(int16_t splitNumber, QMdiArea* area = nullptr,
                             int32_t remotePortBase = SplitDisplayController::DefaultRemotePortBase,
                             int32_t kvtPortBase = KVTLink::DefaultPortBase);
    // Unloads the window when the program has not yet.
    ~frmSplitDisplay() override;
    frmSplitDisplay(const frmSplitDisplay&) = delete;
    frmSplitDisplay& operator=(const frmSplitDisplay&) = delete;

    SplitDisplayController& Controller() { return *m_controller; }

    // The shortcut table each key pressed in the window goes to first (KeyCode, Shift bits);
    // it returns 0 to consume the key. The display windows' shared table unless replaced.
    std::function<int16_t(int16_t KeyCode, int16_t Shift)> ShortcutKey;

    // The window became the active one.
    void Form_Activate();
    // The program unloads the window: its logic lets go of the split, the listener and the
    // link, and the window closes. A close from the user is refused.
    void Form_Unload();
    bool Unloaded() const { return m_unloaded; }

    // ---- The parts, for the tests and the screenshot ----
    uPanel& SplitNamePanel() const { return *m_pnlSplitName; }
    LogView& Log() const { return *m_picLog; }
    QWidget& PlayersArea() const { return *m_picPlayers; }
    uLogPlayer& LogPlayer() const { return *m_ctlLogPlayer; }
    // Group tile 1..the tiles loaded so far; null beyond.
    uCGPlayer* GroupPlayer(int16_t tile) const;
    int16_t GroupPlayersLoaded() const { return static_cast<int16_t>(m_ctlCGPlayer.size()); }
    QWidget& GrooveDark() const { return *m_lineBottomdark; }
    QWidget& GrooveLight() const { return *m_lineBottomLight; }
    QStatusBar& StatusBar() const { return *m_statusBar; }
    QLabel& StatusPanel(const std::string& key) const { return *m_panels.at(key); }
    uPanel& KVTStatusPanel() const { return *m_pnlKVTStatus; }
    uPanel& FutureLogPanel() const { return *m_pnlFutureLogStatus; }
    QProgressBar& ImportProgressBar() const { return *m_progressBar; }
    // The frameless child of the main window's area; null for a window on its own.
    QMdiSubWindow* Host() const { return m_host; }
    bool TimerRunning() const { return m_timer.isActive(); }
    // Twips of this window's screen and pixels.
    int32_t ToTwips(double pixels) const;
    int32_t ToPixels(double twips) const;

    // ---- ISplitWindow ----
    void SetSplit(cSplit* NewSplit) override;
    void UpdateLogDisplay(bool JumpToCurrentBreak) override;
    void HoldLogView(bool Held) override;
    void Move(int32_t Left, int32_t Top, int32_t Width, int32_t Height) override;
    void Show() override;
    ISplitDisplayServices* Services() override { return m_controller.get(); }
    ISplitWindowControls* Controls() override { return this; }

    // ---- ISplitWindowControls ----
    float DisplayBreakTime() const override { return m_controller->DisplayBreakTime; }
    void DisplayBreak(float NewBreakTime) override { m_controller->DisplayBreak(NewBreakTime); }
    void SendCurrentDisplayInformation(int32_t Destination, bool ForceSend) override;
    void SetFocus() override;

    // ---- ISplitDisplayView ----
    void ShowSplitName(const std::string& name) override;
    void SetPanelText(const std::string& panel, const std::string& text) override;
    void SetPanelColour(const std::string& panel, int32_t colour) override;
    void ShowImportProgress(bool visible) override;
    void SetImportProgress(int16_t percent) override;
    void ShowLogParts(bool visible) override;
    void SetLogPlayerSplit(cSplit* split) override;
    void SetGroupPlayer(int16_t tile, const PlayerPtr& player, bool visible) override;
    void EnableTimer(bool enabled) override;
    void RedrawLog(bool jumpToCurrentBreak) override;

    // The cursor rectangle is the log view's highlighted row while one is: a menu opened
    // from the keys stands under it.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildStatusBar();
    // Loads group tiles until there are that many.
    void LoadGroupPlayers(int16_t count);
    // Every key pressed in the widget and its children is seen here first.
    void PreviewKeysOf(QWidget& widget);
    bool IsKeyReceiver(QObject* watched) const;
    bool Minimised() const;
    // Layout of the window and of its tile area.
    void LayOutWindow();
    // The status bar's panels by their texts and what lies over them; the rest keeps its place.
    void LayOutStatusBar();
    // Places the bar and its panels across the window as their texts need; the window's sizes
    // with the bar's part filled in.
    SplitWindowLayout::WindowSizes PlaceStatusBar();
    void PlaceOverStatusBar(const SplitWindowLayout::StatusBarPlaces& places);
    void LayOutTiles();
    // What each status panel needs to show its text whole in the font it has.
    SplitWindowLayout::StatusPanelWidths StatusPanelNeeds() const;
    int32_t PanelNeeds(const char* key) const;
    // The tile area's arrangements in the fonts the tiles are drawn with, the fullest first.
    std::vector<SplitWindowLayout::TileArrangement> TileArrangements() const;
    // The log view's least height: a row's first two lines.
    int32_t LeastLogHeight() const;
    // The window (and its host) may be as low as its least layout, so that it fits its cell.
    void UpdateMinimumSize(int32_t statusBarHeight);
    void Place(QWidget& widget, int32_t left, int32_t top, int32_t width, int32_t height) const;
    void Place(QWidget& widget, const SplitWindowLayout::TwipsRect& place) const;

    QPointer<QMdiSubWindow> m_host;
    bool m_unloaded = false;
    // The tile area's arrangement the last layout took.
    SplitWindowLayout::TileArrangement m_arrangement;
    QTimer m_timer;

    uPanel* m_pnlSplitName = nullptr;
    LogView* m_picLog = nullptr;
    QWidget* m_picPlayers = nullptr;
    uLogPlayer* m_ctlLogPlayer = nullptr;
    std::vector<uCGPlayer*> m_ctlCGPlayer;
    QWidget* m_lineBottomdark = nullptr;
    QWidget* m_lineBottomLight = nullptr;
    QStatusBar* m_statusBar = nullptr;
    std::map<std::string, QLabel*> m_panels;
    uPanel* m_pnlKVTStatus = nullptr;
    uPanel* m_pnlFutureLogStatus = nullptr;
    QProgressBar* m_progressBar = nullptr;
    // What a panel's text needs, by the panel, its font, the resolution and the text.
    static constexpr std::size_t kPanelNeedsKept = 64;
    mutable std::map<QString, int32_t> m_panelNeeds;

    // Last: it reaches the widgets above while it runs.
    std::unique_ptr<SplitDisplayController> m_controller;
};
