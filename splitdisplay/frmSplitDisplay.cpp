// The split window: its widgets, their layout, key preview and the close rule.
#include "splitdisplay/frmSplitDisplay.h"

#include "controls/ControlUnits.h"
#include "controls/VirtualKeys.h"
#include "controls/uPanel.h"
#include "coordinator/LumoraNet4ZE_FN.h"
#include "foundation/FoundationGlobals.h"
#include "platform/MessageService.h"
#include "platform/TextCodec.h"
#include "split/cSplit.h"
#include "splitdisplay/LogView.h"
#include "splitdisplay/SplitWindowLayout.h"
#include "splitdisplay/uCGPlayer.h"
#include "splitdisplay/uLogPlayer.h"

#include <QApplication>
#include <QChildEvent>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QStatusBar>

namespace {

constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kGrooveDark = 0x404040;
constexpr int16_t kGroupTiles = 4;

// A plain child widget shows its parent through unless it fills its own background, so the palette
// entry alone would not be seen without the auto-fill.
void Colour(QWidget& widget, int32_t colour) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, ControlUnits::ToQColor(colour));
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

} // namespace

frmSplitDisplay::frmSplitDisplay(int16_t splitNumber, QMdiArea* area, int32_t remotePortBase,
                                 int32_t kvtPortBase)
    : QWidget(nullptr) {
    setWindowTitle(QString("Split %1").arg(splitNumber));
    Colour(*this, kWhite);
    QFont font = ControlUnits::MakeFont("Tahoma", 8);
    font.setPointSizeF(8.25);
    setFont(font);
    setFocusPolicy(Qt::StrongFocus);
    // The logic comes before the log view, which takes a reference to it. The widget pointers are
    // still null here and m_panels is empty, so the view's methods cannot be used until the rest
    // of the constructor has run.
    m_controller = std::make_unique<SplitDisplayController>(*this, remotePortBase, kvtPortBase);
    ShortcutKey = [](int16_t KeyCode, int16_t Shift) {
        return LumoraNet4ZE_FN::ProcessShortcutKey(KeyCode, Shift, "", true);
    };

    m_pnlSplitName = new uPanel(this);
    m_pnlSplitName->SetCaptionText(windowTitle());
    m_picLog = new LogView(*m_controller, this);
    m_picPlayers = new QWidget(this);
    Colour(*m_picPlayers, kWhite);
    QFont playersFont = ControlUnits::MakeFont("Arial", 8);
    playersFont.setPointSizeF(8.25);
    m_picPlayers->setFont(playersFont);
    // The filter tells the window when the tile area is resized, which lays out the tiles, and
    // when a child is added to it, which extends the key preview to that child.
    m_picPlayers->installEventFilter(this);
    m_ctlLogPlayer = new uLogPlayer(m_picPlayers);
    // One tile has to exist before the first UpdateMinimumSize: TileArrangements reads the front
    // of m_ctlCGPlayer without asking whether there is one.
    LoadGroupPlayers(1);
    m_lineBottomdark = new QWidget(this);
    Colour(*m_lineBottomdark, kGrooveDark);
    m_lineBottomLight = new QWidget(this);
    Colour(*m_lineBottomLight, kWhite);
    BuildStatusBar();
    // The log view, the log player and the first tile are all measured for this, so it stands
    // after they are built.
    UpdateMinimumSize(ToPixels(StatusBarHeight));

    m_timer.setInterval(SplitDisplayController::TimerIntervalMs);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
        // The scope object lives until Tick has returned, so all that a tick does runs within it.
        const MessageService::UnattendedScope unattended;
        m_controller->Tick();
    });
    // This reaches the widgets built so far, at every depth; those that come later are caught by
    // ChildAdded in eventFilter.
    PreviewKeysOf(*this);

    if (area != nullptr) {
        m_host = new QMdiSubWindow(nullptr, Qt::FramelessWindowHint);
        // Closing the host in Form_Unload must leave it and this window in existence; the
        // destructor deletes them.
        m_host->setAttribute(Qt::WA_DeleteOnClose, false);
        m_host->setWidget(this);
        // Once more, now that m_host is set: the call before it could give the minimum to this
        // window only.
        UpdateMinimumSize(ToPixels(StatusBarHeight));
        area->addSubWindow(m_host);
        m_host->hide();
        QObject::connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
            // The area also signals null when no window is active, and it signals for the other
            // splits' windows.
            if (window != nullptr && window == m_host) {
                Form_Activate();
            }
        });
    }
}

frmSplitDisplay::~frmSplitDisplay() {
    // If the program has unloaded the window already, this returns at once. The children are
    // deleted by hand below because m_controller, as a member, would otherwise be destroyed before
    // the QWidget base deletes them.
    Form_Unload();
    // The widgets reach the logic while they go, so they go before it does.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Only direct children are listed, since each takes its own children with it; a list of
        // all depths would hold pointers already deleted.
        delete child;
    }
    if (m_host != nullptr) {
        // Out of the host first, or the host would delete this window a second time.
        setParent(nullptr);
        delete m_host.data();
    }
}

void frmSplitDisplay::BuildStatusBar() {
    m_statusBar = new QStatusBar(this);
    m_statusBar->setSizeGripEnabled(false);
    // The panels are placed by the window's layout, not the bar's, so that the panels laid
    // over them always find them where the layout put them.
    const auto addPanel = [this](const char* key, const QString& text, const QString& tip) {
        auto* label = new QLabel(text, m_statusBar);
        // A panel can be blank (no remote connected, no check running): its tip says what it is for.
        label->setToolTip(tip);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setAutoFillBackground(true);
        // A QLabel has no click signal, so the click is picked up as a mouse release in
        // eventFilter, which finds the key by the label.
        label->installEventFilter(this);
        m_panels[key] = label;
    };
    const QString kvtTip = "The link to the split's on-air content server (KVT)";
    const QString futureTip = "The check of the split's log for the next day; click to view that log";
    addPanel(PanelKVTControl, "Not controlling KVT", kvtTip);
    addPanel(PanelStatus, "", futureTip);
    addPanel(PanelRemoteStatus, "", "The remote controls connected to this split; click to list them");

    // This panel and the future-log one lie over the first two labels and are what the user sees
    // and clicks there. The labels beneath still carry the same texts, because the widths are
    // measured from them.
    m_pnlKVTStatus = new uPanel(this);
    m_pnlKVTStatus->SetSunken(true);
    m_pnlKVTStatus->SetCaption("Not controlling KVT");
    m_pnlKVTStatus->setToolTip(kvtTip);
    m_pnlKVTStatus->Clicked = [this] { m_controller->RemoteServer().PanelClick(PanelKVTControl); };
    m_pnlFutureLogStatus = new uPanel(this);
    m_pnlFutureLogStatus->SetSunken(true);
    m_pnlFutureLogStatus->setToolTip(futureTip);
    m_pnlFutureLogStatus->Clicked = [this] { m_controller->pnlFutureLogStatus_Click(); };
    m_progressBar = new QProgressBar(this);
    m_progressBar->setRange(0, 100);
    m_progressBar->setTextVisible(false);
    m_progressBar->hide();
}

// The tiles only grow in number and are never unloaded. With one tile loaded, a count of 3 adds
// tiles 2 and 3, both hidden; a count of 1 then changes nothing.
void frmSplitDisplay::LoadGroupPlayers(int16_t count) {
    while (static_cast<int16_t>(m_ctlCGPlayer.size()) < count) {
        auto* tile = new uCGPlayer(m_picPlayers);
        m_ctlCGPlayer.push_back(tile);
        // The tile's own children exist by now, so the preview takes them in together with the
        // tile.
        PreviewKeysOf(*tile);
        if (m_ctlCGPlayer.size() > 1) {
            // A loaded tile starts hidden, as a control array's new member does.
            tile->hide();
        }
    }
}

uCGPlayer* frmSplitDisplay::GroupPlayer(int16_t tile) const {
    // Tiles are numbered from 1 and stored from 0, so tile 1 is element 0; zero and negative
    // numbers give null as well.
    return tile >= 1 && tile <= GroupPlayersLoaded() ? m_ctlCGPlayer[static_cast<std::size_t>(tile - 1)]
                                                     : nullptr;
}

int32_t frmSplitDisplay::ToTwips(double pixels) const {
    // A twip is 1/1440 inch, so at 96 dpi a pixel is 15 twips and the status bar's 330 twips are
    // 22 pixels. Should the screen report no resolution, 96 dpi is assumed.
    return ControlUnits::PixelsToTwips(pixels, logicalDpiX() > 0 ? logicalDpiX() : 96.0);
}

int32_t frmSplitDisplay::ToPixels(double twips) const {
    return ControlUnits::TwipsToPixels(twips, logicalDpiX() > 0 ? logicalDpiX() : 96.0);
}

void frmSplitDisplay::Place(QWidget& widget, int32_t left, int32_t top, int32_t width, int32_t height) const {
    // A layout in too small a window can yield a negative width or height, which becomes zero; a
    // negative left or top is passed on as it is.
    widget.setGeometry(ToPixels(left), ToPixels(top), std::max(0, ToPixels(width)),
                       std::max(0, ToPixels(height)));
}

void frmSplitDisplay::Place(QWidget& widget, const SplitWindowLayout::TwipsRect& place) const {
    Place(widget, place.Left, place.Top, place.Width, place.Height);
}

// ---- Lifecycle ----

void frmSplitDisplay::Form_Activate() {
    // Setting the interval of a running QTimer starts its wait afresh, so the next tick comes a
    // full interval after the activation. A stopped timer stays stopped.
    m_timer.setInterval(SplitDisplayController::TimerIntervalMs);
    m_controller->Activate();
}

void frmSplitDisplay::Form_Unload() {
    if (m_unloaded) {
        return;
    }
    // Set before the close below, since closeEvent refuses as long as it is false. It also makes a
    // second call, such as the destructor's, do nothing.
    m_unloaded = true;
    m_timer.stop();
    // Called on the tile itself rather than through SetLogPlayerSplit, which would show the tile
    // again. The tile lets go of the split before the logic unloads.
    m_ctlLogPlayer->SetSplit(nullptr);
    m_controller->Unload();
    if (m_host != nullptr) {
        // QMdiSubWindow closes its inner widget first, so this reaches closeEvent here too.
        m_host->close();
    } else {
        close();
    }
}

void frmSplitDisplay::closeEvent(QCloseEvent* event) {
    // A split window lives as long as its split is configured: only the program closes it.
    if (!m_unloaded) {
        // For a hosted window the refusal also keeps the host open, as a QMdiSubWindow ignores its
        // own close when its widget does.
        event->ignore();
        return;
    }
    event->accept();
}

void frmSplitDisplay::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A window on its own is activated as a top-level window; a hosted one by its area.
    if (event->type() == QEvent::ActivationChange && m_host == nullptr && isActiveWindow()) {
        Form_Activate();
    }
}

// ---- ISplitWindow ----

void frmSplitDisplay::SetSplit(cSplit* NewSplit) {
    // With no split the window keeps its last title, while the logic is still told of the null.
    if (NewSplit != nullptr) {
        setWindowTitle(TextCodec::ToQString(NewSplit->SplitName));
    }
    m_controller->SetSplit(NewSplit);
}

void frmSplitDisplay::UpdateLogDisplay(bool JumpToCurrentBreak) {
    m_controller->UpdateLogDisplay(JumpToCurrentBreak);
}

void frmSplitDisplay::HoldLogView(bool Held) {
    m_controller->HoldLogView(Held);
}

void frmSplitDisplay::Move(int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
    // A hosted window fills its host, so the host is what has to move. The arguments are twips, as
    // in the rest of the interface.
    QWidget& target = m_host != nullptr ? static_cast<QWidget&>(*m_host) : *this;
    target.setGeometry(ToPixels(Left), ToPixels(Top), ToPixels(Width), ToPixels(Height));
}

void frmSplitDisplay::Show() {
    if (m_host != nullptr) {
        // The constructor hid the host explicitly, so showing this window alone would leave it out
        // of sight.
        m_host->show();
    }
    show();
}

void frmSplitDisplay::SendCurrentDisplayInformation(int32_t Destination, bool ForceSend) {
    m_controller->Feeds().SendCurrentDisplayInformation(Destination, ForceSend);
}

void frmSplitDisplay::SetFocus() {
    if (m_host != nullptr && m_host->mdiArea() != nullptr) {
        // When this changes the active window, the area's signal leads to Form_Activate. The host
        // has no area once it has been taken out of it.
        m_host->mdiArea()->setActiveSubWindow(m_host);
    }
    setFocus(Qt::OtherFocusReason);
}

// ---- ISplitDisplayView ----

void frmSplitDisplay::ShowSplitName(const std::string& name) {
    m_pnlSplitName->SetCaption(name);
}

void frmSplitDisplay::SetPanelText(const std::string& panel, const std::string& text) {
    const auto found = m_panels.find(panel);
    if (found == m_panels.end()) {
        return;
    }
    // The links and checks say their state again and again (the content server's link at
    // every attempt to reconnect): what does not change moves and draws nothing.
    const QString shown = TextCodec::ToQString(text);
    if (found->second->text() == shown) {
        return;
    }
    // The label gets the text first, because LayOutStatusBar measures the labels; the panel lying
    // over it then shows the same text. A key without a label was turned away above.
    found->second->setText(shown);
    if (panel == PanelKVTControl) {
        m_pnlKVTStatus->SetCaption(text);
    } else if (panel == PanelStatus) {
        m_pnlFutureLogStatus->SetCaption(text);
    }
    // The panels' widths follow their texts; nothing else of the window does.
    LayOutStatusBar();
}

void frmSplitDisplay::SetPanelColour(const std::string& panel, int32_t colour) {
    // For the two covered labels only the panel on top is coloured, as it is the one seen. The
    // remote panel has nothing over it, so its label takes the colour; an unknown key does
    // nothing.
    if (panel == PanelKVTControl) {
        m_pnlKVTStatus->SetBackColour(colour);
    } else if (panel == PanelStatus) {
        m_pnlFutureLogStatus->SetBackColour(colour);
    } else if (const auto found = m_panels.find(panel); found != m_panels.end()) {
        Colour(*found->second, colour);
    }
}

void frmSplitDisplay::ShowImportProgress(bool visible) {
    if (visible) {
        // Back to zero, or a second import would open with the last one's percentage.
        m_progressBar->setValue(0);
        m_progressBar->show();
        m_progressBar->raise();
    } else {
        m_progressBar->hide();
    }
}

void frmSplitDisplay::SetImportProgress(int16_t percent) {
    // QProgressBar ignores a value outside its range, so anything but 0 to 100 leaves the bar as
    // it was.
    m_progressBar->setValue(percent);
}

void frmSplitDisplay::ShowLogParts(bool visible) {
    m_picLog->setVisible(visible);
    m_ctlLogPlayer->setVisible(visible);
    m_pnlFutureLogStatus->setVisible(visible);
    m_lineBottomdark->setVisible(visible);
    m_lineBottomLight->setVisible(visible);
    // The layout goes by LogFeature, not by whether these parts are visible.
    LayOutWindow();
}

void frmSplitDisplay::SetLogPlayerSplit(cSplit* split) {
    m_ctlLogPlayer->SetSplit(split);
    // The tile is shown even when the split is null; hiding it is left to ShowLogParts.
    m_ctlLogPlayer->show();
}

void frmSplitDisplay::SetGroupPlayer(int16_t tile, const PlayerPtr& player, bool visible) {
    if (tile < 1) {
        return;
    }
    const int16_t loaded = GroupPlayersLoaded();
    // Setting tile 3 when only tile 1 is loaded also loads tile 2, which stays hidden and gets no
    // player here.
    LoadGroupPlayers(tile);
    uCGPlayer& target = *GroupPlayer(tile);
    target.SetPlayer(player);
    target.setVisible(visible);
    // The layout counts loaded tiles, not visible ones, so showing or hiding a tile that is
    // already loaded moves nothing.
    if (GroupPlayersLoaded() != loaded) {
        LayOutTiles();
    }
}

void frmSplitDisplay::EnableTimer(bool enabled) {
    if (enabled) {
        // Starting a running QTimer restarts its wait, so repeated calls put the next tick off.
        m_timer.start();
    } else {
        m_timer.stop();
    }
}

void frmSplitDisplay::RedrawLog(bool /*jumpToCurrentBreak*/) {
    // The log view holds its new picture already; the caption strip may have a new date.
    m_picLog->update();
}

// ---- Layout ----

bool frmSplitDisplay::Minimised() const {
    // A hosted window can be minimised by its host or along with the main window, which window()
    // returns. While it is, the layouts return early and leave every widget in its place.
    if (m_host != nullptr && m_host->isMinimized()) {
        return true;
    }
    const QWidget* top = window();
    return isMinimized() || (top != nullptr && top->isMinimized());
}

void frmSplitDisplay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOutWindow();
}

void frmSplitDisplay::LayOutWindow() {
    if (Minimised()) {
        return;
    }
    using namespace SplitWindowLayout;
    // The status bar goes first: the panels laid over it take its panels' places.
    WindowSizes sizes = PlaceStatusBar();
    // PlaceStatusBar fills in the window's size and the bar's part; the tile arrangements and the
    // log's least height are added here, before the layout is asked for.
    sizes.Arrangements = TileArrangements();
    sizes.LeastLogHeight = LeastLogHeight();
    UpdateMinimumSize(ToPixels(StatusBarHeight));
    const std::optional<WindowPlaces> places = SplitWindowLayout::LayOutWindow(sizes);
    if (!places) {
        return;
    }
    const bool rearranged = places->Arrangement != m_arrangement;
    // Stored before the tile area is placed, because its resize leads through eventFilter to
    // LayOutTiles, which reads the log player's height from here.
    m_arrangement = places->Arrangement;
    PlaceOverStatusBar(*places);
    Place(*m_pnlSplitName, places->SplitName);
    const QSize playersBefore = m_picPlayers->size();
    Place(*m_picPlayers, places->Players);
    // A new arrangement of an area that kept its size: its resize does not lay the tiles out.
    if (rearranged && m_picPlayers->size() == playersBefore) {
        LayOutTiles();
    }
    if (places->LogPlaced) {
        // Each groove line is a thin filled widget: 15 twips high, one pixel at 96 dpi, and as
        // wide as the distance from X1 to X2.
        Place(*m_lineBottomdark, places->GrooveDark.X1, places->GrooveDark.Y1,
              places->GrooveDark.X2 - places->GrooveDark.X1, 15);
        Place(*m_lineBottomLight, places->GrooveLight.X1, places->GrooveLight.Y1,
              places->GrooveLight.X2 - places->GrooveLight.X1, 15);
        Place(*m_picLog, places->Log);
        // Comes after the log view has its new size, so that the log is made up for the room it
        // now has.
        m_controller->UpdateLogDisplay(false);
    }
}

void frmSplitDisplay::LayOutStatusBar() {
    if (Minimised()) {
        return;
    }
    // The path for a changed panel text: only the bar's part of the sizes is filled in, which is
    // all this layout needs.
    PlaceOverStatusBar(SplitWindowLayout::LayOutStatusBar(PlaceStatusBar()));
}

SplitWindowLayout::WindowSizes frmSplitDisplay::PlaceStatusBar() {
    using namespace SplitWindowLayout;
    WindowSizes sizes;
    sizes.ScaleWidth = ToTwips(width());
    sizes.ScaleHeight = ToTwips(height());
    sizes.LogFeature = LogFeature;
    const int barHeight = ToPixels(StatusBarHeight);
    m_statusBar->setGeometry(0, height() - barHeight, width(), barHeight);
    // Where the texts do not fit side by side in this font, they are drawn narrower.
    StatusPanelWidths panels;
    QFont panelFont = font();
    // Each try sets the font on the labels before StatusPanelNeeds measures them, and on the
    // panels above them so that both draw alike. It starts again from 100 every time, so a shorter
    // text returns to full width. If even the condensed font does not fit, the last try's widths
    // are used.
    for (const int stretch :
         {100, static_cast<int>(QFont::SemiCondensed), static_cast<int>(QFont::Condensed)}) {
        panelFont.setStretch(stretch);
        for (QWidget* panel :
             {static_cast<QWidget*>(m_panels.at(PanelKVTControl)),
              static_cast<QWidget*>(m_panels.at(PanelStatus)),
              static_cast<QWidget*>(m_panels.at(PanelRemoteStatus)), static_cast<QWidget*>(m_pnlKVTStatus),
              static_cast<QWidget*>(m_pnlFutureLogStatus)}) {
            // Setting a font makes a widget update itself, so an unchanged one is left alone.
            if (panel->font() != panelFont) {
                panel->setFont(panelFont);
            }
        }
        if (SplitWindowLayout::LayOutStatusPanels(ToTwips(width()), StatusPanelNeeds(), panels)) {
            break;
        }
    }
    const int kvtWidth = ToPixels(panels.KVT);
    const int remoteWidth = ToPixels(panels.Remote);
    // The middle panel takes what is left in pixels, so rounding leaves no gap: in 800 pixels with
    // 200 for KVT and 150 for the remotes it gets 450, and the remote panel starts at 650. It
    // shrinks to zero when the outer two need it all.
    const int statusWidth = std::max(0, width() - kvtWidth - remoteWidth);
    m_panels.at(PanelKVTControl)->setGeometry(0, 0, kvtWidth, barHeight);
    m_panels.at(PanelStatus)->setGeometry(kvtWidth, 0, statusWidth, barHeight);
    m_panels.at(PanelRemoteStatus)->setGeometry(kvtWidth + statusWidth, 0, remoteWidth, barHeight);
    // Converted back from the pixels really used, not from the measured twips, so that what is
    // laid over the panels matches them.
    sizes.StatusBarHeight = ToTwips(barHeight);
    sizes.KVTPanelLeft = 0;
    sizes.KVTPanelWidth = ToTwips(kvtWidth);
    sizes.StatusPanelLeft = ToTwips(kvtWidth);
    sizes.StatusPanelWidth = ToTwips(statusWidth);
    return sizes;
}

void frmSplitDisplay::PlaceOverStatusBar(const SplitWindowLayout::StatusBarPlaces& places) {
    Place(*m_progressBar, places.ImportProgress);
    Place(*m_pnlKVTStatus, places.KVTStatus);
    Place(*m_pnlFutureLogStatus, places.FutureLogStatus);
    // These are siblings of the status bar, so the stacking order decides what is seen. The
    // progress bar is raised last and lies over both panels while an import shows it.
    m_pnlKVTStatus->raise();
    m_pnlFutureLogStatus->raise();
    m_progressBar->raise();
}

SplitWindowLayout::StatusPanelWidths frmSplitDisplay::StatusPanelNeeds() const {
    // The braces fill the struct by position, so the order of these three must follow its members.
    return {PanelNeeds(PanelKVTControl), PanelNeeds(PanelStatus), PanelNeeds(PanelRemoteStatus)};
}

int32_t frmSplitDisplay::PanelNeeds(const char* key) const {
    // A text is shaped to be measured, which is most of a layout of the bar: what one panel's
    // text needs in one font is measured once, however often the bar is laid out (every split's
    // at each attempt of its content server's link to reconnect).
    const QLabel& label = *m_panels.at(key);
    // Everything the width depends on goes into the key. The text stands last, so a line break
    // within it cannot be mistaken for one of the separators.
    const QString measured = QString::fromLatin1(key) + QChar('\n') + label.font().key() + QChar('\n') +
                             QString::number(logicalDpiX()) + QChar('\n') + label.text();
    if (const auto found = m_panelNeeds.find(measured); found != m_panelNeeds.end()) {
        return found->second;
    }
    // A panel's text keeps clear of its frame: the label's own size, and two pixels each side
    // inside its frame; the panel laid over it three.
    const int text = label.fontMetrics().horizontalAdvance(label.text());
    // A text 100 pixels wide in a one-pixel frame needs 100 + 2 + 4 = 106 inside the label and 100
    // + 6 = 106 in the panel above it; a larger size hint wins. At 96 dpi, 106 pixels are returned
    // as 1590 twips.
    const int32_t needs =
        ToTwips(std::max({label.sizeHint().width(), text + 2 * label.frameWidth() + 2 * 2, text + 2 * 3}));
    // The panels' texts are few (a link's states, a check's outcomes): the measures are kept
    // until there are many.
    if (m_panelNeeds.size() >= kPanelNeedsKept) {
        m_panelNeeds.clear();
    }
    m_panelNeeds.emplace(measured, needs);
    return needs;
}

std::vector<SplitWindowLayout::TileArrangement> frmSplitDisplay::TileArrangements() const {
    SplitWindowLayout::TileNeeds needs;
    needs.ListChrome = m_ctlLogPlayer->ListChromeHeight();
    needs.ListRow = m_ctlLogPlayer->ListRowHeight();
    // The first tile stands for all group tiles; the constructor makes sure that it exists.
    needs.GroupTileLeast = m_ctlCGPlayer.front()->LeastHeight();
    return SplitWindowLayout::TileArrangements(needs, LogFeature, SplitGroupsFeature);
}

int32_t frmSplitDisplay::LeastLogHeight() const {
    return LogViewModel::RowGap + 2 * m_picLog->TextHeight("W") + LogViewModel::RowGap;
}

void frmSplitDisplay::UpdateMinimumSize(int32_t statusBarHeight) {
    SplitWindowLayout::WindowSizes sizes;
    // The height arrives in pixels and is turned back into twips, so the minimum is reckoned with
    // the bar as it is really drawn, after rounding.
    sizes.StatusBarHeight = ToTwips(statusBarHeight);
    sizes.LogFeature = LogFeature;
    sizes.Arrangements = TileArrangements();
    sizes.LeastLogHeight = LeastLogHeight();
    const QSize minimum(ToPixels(SplitWindowLayout::MinimumWidth),
                        ToPixels(SplitWindowLayout::LeastWindowHeight(sizes)));
    // Raising the minimum can resize the window, and a resize runs LayOutWindow, which calls this
    // again. Setting it only when it differs brings that to an end.
    if (minimumSize() != minimum) {
        setMinimumSize(minimum);
    }
    // The host needs the same minimum, as it is the one that Move sizes.
    if (m_host != nullptr && m_host->minimumSize() != minimum) {
        m_host->setMinimumSize(minimum);
    }
}

// Runs when the tile area is resized, when the arrangement changes without a resize, and when a
// tile is loaded. It uses the log player height that LayOutWindow stored last.
void frmSplitDisplay::LayOutTiles() {
    using namespace SplitWindowLayout;
    TileAreaSizes sizes;
    sizes.ScaleWidth = ToTwips(m_picPlayers->width());
    sizes.ScaleHeight = ToTwips(m_picPlayers->height());
    sizes.LogFeature = LogFeature;
    sizes.SplitGroupsFeature = SplitGroupsFeature;
    sizes.LogPlayerHeight = m_arrangement.LogPlayerHeight;
    sizes.GroupTiles = GroupPlayersLoaded();
    const std::optional<TilePlaces> places = SplitWindowLayout::LayOutTiles(sizes);
    if (!places) {
        return;
    }
    if (places->LogPlayer) {
        const TwipsRect& r = *places->LogPlayer;
        Place(*m_ctlLogPlayer, r.Left, r.Top, r.Width, r.Height);
    }
    // Bounded by both lists, so neither a place without a tile nor a tile without a place is
    // touched.
    for (std::size_t i = 0; i < places->GroupPlayers.size() && i < m_ctlCGPlayer.size(); ++i) {
        const TwipsRect& r = places->GroupPlayers[i];
        Place(*m_ctlCGPlayer[i], r.Left, r.Top, r.Width, r.Height);
    }
}

// ---- Events ----

void frmSplitDisplay::PreviewKeysOf(QWidget& widget) {
    // A filter sees only the events of the object it is installed on, hence one on every
    // descendant. Installing it again on the same object does not make it run twice.
    widget.installEventFilter(this);
    for (QWidget* child : widget.findChildren<QWidget*>()) {
        child->installEventFilter(this);
    }
}

bool frmSplitDisplay::IsKeyReceiver(QObject* watched) const {
    // A key goes to the focus widget and then up through its parents; it is taken once,
    // where it arrives first.
    QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && (focus == this || isAncestorOf(focus))) {
        // A key the focused child ignores goes on to its parents, which carry the filter too; they
        // are not the focus widget, so the shortcut is not run again for them.
        return watched == focus;
    }
    // With the focus outside this window, or nowhere, only a key sent to the window itself counts.
    return watched == this;
}

QVariant frmSplitDisplay::inputMethodQuery(Qt::InputMethodQuery query) const {
    if (query == Qt::ImCursorRectangle) {
        const QRect row = m_picLog->HighlightRect();
        if (!row.isNull()) {
            // The row is in the log view's coordinates, while the query is answered in this
            // window's.
            return QRect(m_picLog->mapTo(this, row.topLeft()), row.size());
        }
    }
    return QWidget::inputMethodQuery(query);
}

bool frmSplitDisplay::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        // Calling an empty std::function would throw. With no shortcut table set, the break menu
        // keys below are passed over too.
        if (!ShortcutKey || !IsKeyReceiver(watched)) {
            break;
        }
        const auto& key = static_cast<const QKeyEvent&>(*event);
        const int16_t code = VirtualKeys::KeyCode(key);
        // A code of 0 is not offered to the table. Any result other than 0 only means that the key
        // goes on; its value is not used to change the key.
        if (code != 0 && ShortcutKey(code, VirtualKeys::Shift(key)) == 0) {
            event->accept();
            return true;
        }
        // The context-menu keys of any desktop program open the break menu, wherever in the
        // window the keys are.
        const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
        if ((key.key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
            (key.key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
            event->accept();
            m_controller->BreakMenuKey();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        for (const auto& [key, label] : m_panels) {
            if (watched == label) {
                // The event is not consumed, so the label still gets its release. Any mouse button
                // counts.
                m_controller->RemoteServer().PanelClick(key);
            }
        }
        break;
    case QEvent::ChildAdded:
        // A widget added later is previewed as well.
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) {
            PreviewKeysOf(*child);
        }
        break;
    case QEvent::Resize:
        // Other watched widgets report their resizes as well; only the tile area's size decides
        // where the tiles go.
        if (watched == m_picPlayers) {
            LayOutTiles();
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
