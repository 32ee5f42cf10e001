// The program's main window: the MDI area, the docked strips, the menus and the re-colouring.
#include "mainwindow/ui/frmMain.h"

#include "controls/ControlUnits.h"
#include "controls/uClockStrip.h"
#include "controls/uHoverButton.h"
#include "controls/uPanel.h"
#include "controls/uTabStrip.h"
#include "mainwindow/cApplicationController.h"
#include "mainwindow/cMainWindow.h"
#include "mainwindow/cMenuCommands.h"
#include "mainwindow/ui/frmAbout.h"
#include "platform/AppInfo.h"
#include "platform/Clock.h"
#include "platform/IniRegistryHelper.h"
#include "platform/NestedEventLoops.h"
#include "platform/TextCodec.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using IniRegistryHelper::Hive;

// The keyed panels of the status bar, left to right.
constexpr const char* kNetMaster = "netmaster";
constexpr const char* kNetSlaves = "netslaves";
constexpr const char* kLogging = "logging";

// The separators stand from y 60 to y 780 of the clock strip.
constexpr int32_t kSeparatorTop = 60;
constexpr int32_t kSeparatorBottom = 780;

QFont FontOf(const std::string& windowsName, double points, bool bold) {
    QFont font(ControlUnits::FontFamily(windowsName));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// A picture box takes its back colour as a filled background.
void SetBoxColour(QWidget& box, int32_t colour) {
    QPalette palette = box.palette();
    palette.setColor(QPalette::Window, ControlUnits::ToQColor(colour));
    box.setPalette(palette);
    box.setAutoFillBackground(true);
}

QWidget* NewBox(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setAutoFillBackground(true);
    return box;
}

} // namespace

// The order matters. clsRenderer_FactorsChanged and LayoutClient touch widgets made by the panel,
// scroll button and clock builders, so both run after them. The event filter and the View pointers
// are also set once those widgets exist, because a resize or a call from the rules would reach
// them directly.
frmMain::frmMain(cMainWindow& mainWindow) : m_mainWindow(mainWindow) {
    setWindowTitle(TextCodec::ToQString(AppInfo::Title()));
    m_client = new QWidget;
    setCentralWidget(m_client);
    m_mdi = new QMdiArea(m_client);
    BuildMenus();
    BuildCartGroupPanel();
    BuildLogScrollButtons();
    BuildClockSweep();
    // The strip of mini players: designed in, but nothing shows it.
    m_picPlayers = NewBox(m_client);
    m_picPlayers->hide();
    m_client->installEventFilter(this);

    m_mainWindow.StatusBar.View = this;
    m_mainWindow.Pages.View = this;
    m_mainWindow.FactorsChanged = [this] { clsRenderer_FactorsChanged(); };
    clsRenderer_FactorsChanged();
    LayoutClient();
}

frmMain::~frmMain() {
    // The rules outlive the window: they must not call into it any more.
    if (m_mainWindow.StatusBar.View == this) {
        m_mainWindow.StatusBar.View = nullptr;
    }
    if (m_mainWindow.Pages.View == this) {
        m_mainWindow.Pages.View = nullptr;
    }
    m_mainWindow.FactorsChanged = nullptr;
    m_mainWindow.ShowBreakMenu = nullptr;
    SetMenuCommands(nullptr);
    // The measure installed by picCartGroups_Resize captures this window, so it must not stay
    // behind in Pages.
    m_mainWindow.Pages.SetButtonTextMeasure(nullptr, 0);
    // Qt deletes the child widgets after this body has run. Cutting the strip's signals now keeps
    // a change of current tab during that tear-down from calling into Pages.
    m_tbsCartGroups->disconnect();
}

// ---- Building ----

void frmMain::BuildMenus() {
    m_menus = std::make_unique<cMainMenus>(*menuBar(), *this);
    // EditLogBreak is read when the hook is called, so the caller must have filled it in by then.
    m_mainWindow.ShowBreakMenu = [this] { m_menus->PopupEditLog(m_mainWindow.EditLogBreak); };
}

void frmMain::BuildCartGroupPanel() {
    m_picCartGroups = NewBox(m_client);
    m_picCartGroups->hide();

    m_tbsCartGroups = new uTabStrip(m_picCartGroups);
    // The East shape stands the tabs along the right side with rotated text, so the strip's height
    // is its length and its width the tabs' thickness; WrapCartGroupTabs relies on that.
    m_tbsCartGroups->setShape(QTabBar::RoundedEast);
    m_tbsCartGroups->setExpanding(true);
    m_tbsCartGroups->setUsesScrollButtons(false);
    // Captions are broken into lines to fit (WrapCartGroupTabs), and cut only where even
    // that leaves them too long.
    m_tbsCartGroups->setElideMode(Qt::ElideNone);
    m_tbsCartGroups->setFont(FontOf("Tahoma", 8.25, false));
    for (int16_t tab = 0; tab < cCartGroupPages::NumberTabs; ++tab) {
        // Tabs start blank: SetTabCaption keeps the captions in m_tabCaptions, and
        // WrapCartGroupTabs writes them to the strip once they are broken into lines.
        m_tbsCartGroups->addTab(QString());
    }
    m_tbsCartGroups->setCurrentIndex(0);
    // Adding the first tab already raises currentChanged, so the connection is made only now and
    // filling the strip does not count as a click on a tab.
    QObject::connect(m_tbsCartGroups, &QTabBar::currentChanged, this,
                     [this](int tab) { m_mainWindow.Pages.tbsCartGroups_Click(static_cast<int16_t>(tab)); });
    m_tbsCartGroups->installEventFilter(this);

    const QFont buttonFont = FontOf("Tahoma", 8.25, false);
    for (int16_t i = 1; i <= cCartGroupPages::NumberButtons; ++i) {
        auto* button = new uHoverButton(m_picCartGroups);
        button->setFont(buttonFont);
        button->setEnabled(false);
        // i is captured by value, so each button keeps its own number, counted from 1; slot 0 is
        // not filled.
        QObject::connect(button, &QAbstractButton::clicked, this,
                         [this, i] { m_mainWindow.Pages.hovCartGroup_Click(i); });
        m_hovCartGroup[static_cast<std::size_t>(i)] = button;
    }

    using Renderer = IMainWindowServices::Renderer;
    m_picCartGroupRanges = new uPanel(m_picCartGroups);
    m_picCartGroupRanges->SetBackColour(m_mainWindow.RendererBackColour(Renderer::Green));
    m_picCartGroupRanges->hide();
    const QFont rangeFont = FontOf("Arial", 9.75, true);
    for (int16_t i = 1; i <= cCartGroupPages::NumberRanges; ++i) {
        auto* panel = new uPanel(m_picCartGroupRanges);
        panel->setFont(rangeFont);
        panel->SetBackColour(m_mainWindow.RendererBackColour(Renderer::Green));
        panel->Clicked = [this, i] { m_mainWindow.Pages.pnlCartGroupRange_Click(i); };
        m_pnlCartGroupRange[static_cast<std::size_t>(i)] = panel;
    }
}

void frmMain::BuildLogScrollButtons() {
    m_picLogScrollButtons = NewBox(m_client);
    const QFont font = FontOf("Arial", 12, true);
    m_cmdLogUp = new uPanel(m_picLogScrollButtons);
    m_cmdLogDown = new uPanel(m_picLogScrollButtons);
    const std::array<std::pair<uPanel*, int16_t>, 2> panels{
        {{m_cmdLogUp, cLogScrollRepeat::Up}, {m_cmdLogDown, cLogScrollRepeat::Down}}};
    for (const auto& entry : panels) {
        uPanel* panel = entry.first;
        const int16_t direction = entry.second;
        panel->setFont(font);
        panel->SetCaptionText(direction == cLogScrollRepeat::Up ? QString(QChar(0x25B2))
                                                                : QString(QChar(0x25BC)));
        // Each tip names the key that does the same from a split window.
        panel->setToolTip(direction == cLogScrollRepeat::Up ? "Scroll the logs up one break (Ctrl+Up)"
                                                            : "Scroll the logs down one break (Ctrl+Down)");
        const auto panelDirection = static_cast<cLogScrollRepeat::Direction>(direction);
        panel->Pressed = [this, direction] { StartScrollPress(direction); };
        panel->Released = [this, direction] { EndScrollPress(direction); };
        panel->Clicked = [this, panelDirection] { m_mainWindow.ScrollRepeat.Click(panelDirection); };
    }
    // The repeat runs on the program's clock; this timer only looks at it while a panel is held.
    m_scrollTimer.setInterval(20);
    QObject::connect(&m_scrollTimer, &QTimer::timeout, this, [this] {
        m_mainWindow.ScrollRepeat.Tick(Clock::NowUtcMs());
        if (!m_mainWindow.ScrollRepeat.TimerEnabled()) {
            m_scrollTimer.stop();
        }
    });
}

void frmMain::BuildClockSweep() {
    m_picClockSweep = NewBox(m_client);
    m_ctlClockSweep = new uClockStrip(m_picClockSweep);
    m_ctlClockSweep->SetCaptionFont(FontOf("Arial", 12, true));
    m_ctlClockSweep->SetSubtitleFont(FontOf("Arial", 8.25, false));
    m_ctlClockSweep->SetTimeFont(FontOf("Arial", 24, true));
    m_ctlClockSweep->SetDropWidth(167);
    // ctlClockSweep_Resize places the button, lines and box created further down, so the clock
    // must not be sized before they exist; this class sizes it in picClockSweep_Resize.
    m_ctlClockSweep->Resized = [this] { ctlClockSweep_Resize(); };

    m_cmdDumpGroups = new uHoverButton(m_picClockSweep);
    m_cmdDumpGroups->setFont(FontOf("Tahoma", 8.25, false));
    m_cmdDumpGroups->SetCaption("Dump All Groups");
    m_cmdDumpGroups->setToolTip("Dump all Playing Groups (Ctrl+Alt+Pause)");
    QObject::connect(m_cmdDumpGroups, &QAbstractButton::clicked, this,
                     [this] { m_mainWindow.PlayoutButtons.cmdDumpGroups_Click(); });

    m_lineDark = new QWidget(m_picClockSweep);
    SetBoxColour(*m_lineDark, ControlUnits::System3DShadow);
    m_lineLight = new QWidget(m_picClockSweep);
    SetBoxColour(*m_lineLight, ControlUnits::System3DHighlight);

    m_picLogControls = NewBox(m_picClockSweep);
    // Three buttons and the two gaps between them. The size is set once here; ctlClockSweep_Resize
    // moves the box and keeps it.
    SetGeometryTwips(*m_picLogControls, 0, 0, 3 * LogButtonSize + 2 * LogButtonGap, LogButtonSize);
    struct LogButton {
        uHoverButton** Button;
        const char* Tip;
        QStyle::StandardPixmap Picture;
        void (cPlayoutButtons::*Click)();
    };
    const std::array<LogButton, 3> buttons{{
        {&m_cmdPlayBreak, "Play Break (Ctrl+Space)", QStyle::SP_MediaPlay,
         &cPlayoutButtons::cmdPlayBreak_Click},
        {&m_cmdReCueBreak, "Re-Cue Break (Ctrl+Backspace)", QStyle::SP_MediaSkipBackward,
         &cPlayoutButtons::cmdReCueBreak_Click},
        {&m_cmdDumpBreak, "Dump Current Break (Ctrl+Pause)", QStyle::SP_MediaStop,
         &cPlayoutButtons::cmdDumpBreak_Click},
    }};
    int32_t left = 0;
    for (const LogButton& entry : buttons) {
        auto* button = new uHoverButton(m_picLogControls);
        button->setToolTip(entry.Tip);
        button->SetPicture(style()->standardIcon(entry.Picture));
        SetGeometryTwips(*button, left, 0, LogButtonSize, LogButtonSize);
        // Copied out of the table because the table is gone when this method returns, while the
        // connection lives on.
        const auto click = entry.Click;
        QObject::connect(button, &QAbstractButton::clicked, this,
                         [this, click] { (m_mainWindow.PlayoutButtons.*click)(); });
        *entry.Button = button;
        // For size s and gap g the buttons start at 0, s + g and 2s + 2g, so the last one ends at
        // 3s + 2g, the width of the box.
        left += LogButtonSize + LogButtonGap;
    }

    m_statusMain = new QWidget(m_picClockSweep);
    for (const char* key : {kNetMaster, kNetSlaves, kLogging}) {
        auto* panel = new uPanel(m_statusMain);
        panel->SetSunken(true);
        panel->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        const std::string panelKey = key;
        panel->Clicked = [this, panelKey] { m_mainWindow.StatusBar.statusMain_PanelClick(panelKey); };
        m_statusPanels[key] = panel;
    }
    m_statusPanels[kLogging]->SetCaptionText("Logging OFF!");
    // Its parent is the clock strip and not m_statusMain, so that it can lie over the "netmaster"
    // panel; a click on it therefore sends the key of the panel it covers.
    m_pnlMasterStatus = new uPanel(m_picClockSweep);
    m_pnlMasterStatus->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pnlMasterStatus->Clicked = [this] { m_mainWindow.StatusBar.statusMain_PanelClick(kNetMaster); };
    m_pnlMasterStatus->raise();
}

// Swaps the commands the window works with; null unbinds them. The old commands lose their hooks
// first, then the new ones receive them and are passed on to the menus.
void frmMain::SetMenuCommands(cMenuCommands* commands) {
    if (m_commands != nullptr) {
        // The commands may outlive the window: nothing of it stays plugged in.
        m_commands->ShowCartGroupPanel = nullptr;
        m_commands->SetSplitMenuCaptions = nullptr;
        m_commands->UpdateCartGroupTabs = nullptr;
        m_commands->LoadSettings = nullptr;
        m_commands->ShowAbout = nullptr;
        m_commands->UnloadMainWindow = nullptr;
    }
    m_commands = commands;
    if (m_commands != nullptr) {
        // The window's state wins over the value the new commands bring. It must be set before
        // m_menus->SetCommands below, which copies it to the check mark.
        m_commands->DisplayCartGroupsChecked = m_cartGroupsDisplayed;
        m_commands->ShowCartGroupPanel = [this](bool visible) { ShowCartGroupPanel(visible); };
        m_commands->SetSplitMenuCaptions = [this](int16_t Index, const std::string& Caption) {
            SetSplitMenuItems(Index, Caption);
        };
        m_commands->UpdateCartGroupTabs = [this] { UpdateCartGroupTabs(); };
        m_commands->LoadSettings = [this] {
            if (m_controller != nullptr) {
                m_controller->LoadSettings();
            }
        };
        m_commands->ShowAbout = [this] {
            frmAbout about(this);
            const NestedEventLoops::Scope nested;
            about.exec();
        };
        m_commands->UnloadMainWindow = [this] { CloseByProgram(); };
    }
    // A split window's future-log panel opens the same viewer as the View menu's item.
    m_mainWindow.ViewLogSplitCommand = [this](int16_t index) {
        if (m_commands != nullptr) {
            m_commands->mnuViewLogSplit_Click(index);
        }
    };
    m_menus->SetCommands(m_commands);
}

void frmMain::CloseByProgram() {
    // Set before close(), which delivers closeEvent before it returns; closeEvent picks the unload
    // mode from this flag.
    m_closingByProgram = true;
    close();
}

// ---- Units ----

int32_t frmMain::Px(double twips) const {
    // The horizontal resolution serves both axes, so heights and widths scale alike.
    return ControlUnits::TwipsToPixels(twips, logicalDpiX());
}

int32_t frmMain::Twips(double pixels) const {
    return ControlUnits::PixelsToTwips(pixels, logicalDpiX());
}

void frmMain::SetGeometryTwips(QWidget& widget, int32_t left, int32_t top, int32_t width,
                               int32_t height) const {
    // Negative sizes, which the layouts below can produce in a very small window, become 0.
    widget.setGeometry(Px(left), Px(top), std::max(0, Px(width)), std::max(0, Px(height)));
}

uPanel& frmMain::StatusPanel(const std::string& PanelKey) const {
    return *m_statusPanels.at(PanelKey);
}

// ---- Colour renderers ----

void frmMain::clsRenderer_FactorsChanged() {
    const int32_t back = m_mainWindow.RendererBackColour(IMainWindowServices::Renderer::Default);
    SetBoxColour(*m_picCartGroups, back);
    m_cmdDumpGroups->SetBackColour(back);
    SetBoxColour(*m_picLogControls, back);
    m_cmdPlayBreak->SetBackColour(back);
    m_cmdDumpBreak->SetBackColour(back);
    m_cmdReCueBreak->SetBackColour(back);
}

// ---- Layout ----

void frmMain::LayoutClient() {
    // A minimised window has no useful size. Its parts keep their places, and changeEvent lays
    // them out again when it comes back.
    if (isMinimized()) {
        return;
    }
    const int32_t width = m_client->width();
    const int32_t height = m_client->height();
    // The bottom strips take the whole width; the side strips stand between the top and them.
    int32_t bottom = height;
    // isVisibleTo asks whether the strip would show if the client area did, so the answer is also
    // right before the window itself is on screen.
    if (m_picPlayers->isVisibleTo(m_client)) {
        const int32_t players = Px(PlayersHeight);
        bottom -= players;
        m_picPlayers->setGeometry(0, bottom, width, players);
    }
    const int32_t clock = Px(ClockSweepHeight);
    bottom -= clock;
    m_picClockSweep->setGeometry(0, bottom, width, clock);
    int32_t left = 0;
    if (m_picCartGroups->isVisibleTo(m_client)) {
        left = Px(CartGroupsWidth);
        m_picCartGroups->setGeometry(0, 0, left, std::max(0, bottom));
    }
    const int32_t scroll = Px(LogScrollButtonsWidth);
    m_picLogScrollButtons->setGeometry(width - scroll, 0, scroll, std::max(0, bottom));
    // The MDI area gets what remains. With a client of 1000 by 700 pixels, a clock strip of 100, a
    // scroll strip of 30 and a left strip of 200, it stands at (200, 0) and measures 770 by 600.
    m_mdi->setGeometry(left, 0, std::max(0, width - scroll - left), std::max(0, bottom));

    // The inner layouts read the sizes of the strips, so they follow once the strips are placed.
    picCartGroups_Resize();
    picLogScrollButtons_Resize();
    picClockSweep_Resize();
}

void frmMain::picCartGroups_Resize() {
    if (isMinimized()) {
        return;
    }
    const int32_t stripWidth = Twips(m_picCartGroups->width());
    const int32_t stripHeight = Twips(m_picCartGroups->height());
    // Captions that wrap onto more lines widen the tabs, taking the width from the buttons.
    const int32_t tabHeight =
        std::max(CartGroupTabHeight, Twips(WrapCartGroupTabs(m_picCartGroups->height())));
    const CartGroupPanelLayout layout = cCartGroupPages::Layout(stripWidth, stripHeight, tabHeight);
    // The tabs fill the right edge from top to bottom: a strip 3000 twips wide with tabs 400 thick
    // puts them at 2600.
    SetGeometryTwips(*m_tbsCartGroups, stripWidth - tabHeight, 0, tabHeight, stripHeight);
    const auto place = [this](QWidget& widget, const CartGroupPanelLayout::Box& box) {
        SetGeometryTwips(widget, box.Left, box.Top, box.Width, box.Height);
    };
    place(*m_picCartGroupRanges, layout.RangePicture);
    // One loop places buttons and range panels alike, so it needs as many range panels as buttons.
    for (std::size_t i = 1; i <= cCartGroupPages::NumberButtons; ++i) {
        place(*m_hovCartGroup[i], layout.Buttons[i]);
        place(*m_pnlCartGroupRange[i], layout.RangePanels[i]);
    }
    // Captions are cut to the buttons' width less 360 twips, measured in the buttons' font.
    const QFont font = m_hovCartGroup[1]->font();
    // Handed over again after each layout, because the button width may have changed. The lambda
    // holds its own copy of the font, as it may be called after this method has returned.
    m_mainWindow.Pages.SetButtonTextMeasure(
        [this, font](const std::string& text) {
            return Twips(QFontMetrics(font).horizontalAdvance(TextCodec::ToQString(text)));
        },
        layout.Buttons[1].Width);
}

// Breaks the tab captions to fit a strip of the given length in pixels and returns the resulting
// thickness in pixels. picCartGroups_Resize needs the thickness to divide the width between tabs
// and buttons, so it must call this first.
int32_t frmMain::WrapCartGroupTabs(int32_t length) {
    QTabBar& tabs = *m_tbsCartGroups;
    const QFontMetrics metrics(tabs.font());
    // Keeps the & of an access key from being counted as a character of the caption.
    constexpr int kFlags = Qt::TextShowMnemonic;
    // What the style adds to a caption's length, read from the strip's own length for the
    // captions it shows now.
    int32_t shown = 0;
    for (int tab = 0; tab < tabs.count(); ++tab) {
        shown += metrics.size(kFlags, tabs.tabText(tab)).width();
    }
    // Whatever the strip's length has beyond its captions is shared out per tab: a hint of 300
    // pixels, captions of 180 in sum and 6 tabs give 20 each. Integer division drops a remainder,
    // and a negative difference counts as 0.
    const int32_t padding =
        tabs.count() > 0 ? std::max(0, (tabs.sizeHint().height() - shown) / tabs.count()) : 0;
    // A hidden strip has no length to fit: its captions stay on one line until it is shown.
    if (!m_picCartGroups->isVisibleTo(m_client)) {
        length = std::numeric_limits<int32_t>::max();
    }

    // Works from m_tabCaptions, the captions as SetTabCaption received them, so that a strip that
    // grows longer can go back to fewer lines.
    const TabCaptionLines wrapped =
        cCartGroupPages::WrapTabCaptions(m_tabCaptions, length, padding, [&metrics](const std::string& text) {
            return static_cast<int32_t>(metrics.size(kFlags, TextCodec::ToQString(text)).width());
        });
    tabs.setElideMode(wrapped.Fits ? Qt::ElideNone : Qt::ElideRight);
    for (int tab = 0; tab < tabs.count() && tab < cCartGroupPages::NumberTabs; ++tab) {
        const QString text = TextCodec::ToQString(wrapped.Texts[static_cast<std::size_t>(tab)]);
        if (tabs.tabText(tab) != text) {
            tabs.setTabText(tab, text);
        }
    }
    // The strip's tabs are as thick as their captions' lines.
    return tabs.sizeHint().width();
}

void frmMain::picLogScrollButtons_Resize() {
    const int32_t stripHeight = Twips(m_picLogScrollButtons->height());
    SetGeometryTwips(*m_cmdLogUp, 0, 0, ScrollPanelWidth, ScrollPanelHeight);
    SetGeometryTwips(*m_cmdLogDown, 0, stripHeight - 30 - ScrollPanelHeight, ScrollPanelWidth,
                     ScrollPanelHeight);
}

void frmMain::picClockSweep_Resize() {
    if (isMinimized()) {
        return;
    }
    // Setting the clock's size raises its resize, which places the buttons over it.
    m_ctlClockSweep->setGeometry(m_picClockSweep->rect());
    // Called here as well, because Qt sends no resize event to a clock whose size has not changed,
    // and the buttons may still need placing.
    ctlClockSweep_Resize();
    const int32_t stripHeight = Twips(m_picClockSweep->height());
    // The bar starts at 60 and stays clear of the clock's reserved part: 15000 twips with 3000
    // reserved leave 15000 - 3000 - 840 = 11160. A negative result becomes 0 in SetGeometryTwips.
    const int32_t width = Twips(m_ctlClockSweep->width()) - Twips(m_ctlClockSweep->ReservedWidth()) - 840;
    SetGeometryTwips(*m_statusMain, 60, stripHeight - 60 - StatusHeight, width, StatusHeight);
    LayoutStatusBar();
}

void frmMain::LayoutStatusBar() {
    const int32_t width = Twips(m_statusMain->width());
    const int32_t height = Twips(m_statusMain->height());
    constexpr int32_t kGap = 30;
    // The logging panel is as wide as its words on one line ("Logging FAILED! 12 records held"
    // must be read whole), at least its design width; the master panel gives way, down to the
    // slaves panel's width.
    uPanel& loggingPanel = *m_statusPanels[kLogging];
    // The text is measured in pixels, so the 180 twips of room are converted to pixels before the
    // sum goes back to twips.
    const int32_t words =
        Twips(QFontMetrics(loggingPanel.font()).horizontalAdvance(loggingPanel.Caption()) + Px(180));
    const int32_t slaves = StatusSlavesWidth;
    // Say the bar is 9000 wide, the slaves panel 1500 and the design width 1800. Words of 2500
    // give logging 2500 and master 9000 - 2500 - 1500 - 60 = 4940. Words of 7000 are held to 9000
    // - 3000 - 60 = 5940, which leaves the master 1500.
    const int32_t logging =
        std::max(StatusLoggingWidth, std::min(words, std::max(0, width - 2 * slaves - 2 * kGap)));
    const int32_t master = std::max(0, width - logging - slaves - 2 * kGap);
    SetGeometryTwips(*m_statusPanels[kNetMaster], 0, 0, master, height);
    SetGeometryTwips(*m_statusPanels[kNetSlaves], master + kGap, 0, slaves, height);
    SetGeometryTwips(*m_statusPanels[kLogging], master + slaves + 2 * kGap, 0, logging, height);

    // The master panel is laid over the "netmaster" panel, inside its top edge.
    const QRect netMaster = m_statusPanels[kNetMaster]->geometry();
    // netMaster is measured within m_statusMain, while this panel's parent is the clock strip, so
    // the bar's own position is added. The height loses the same 30 twips that the top moves down,
    // which keeps the bottom edges level.
    m_pnlMasterStatus->setGeometry(m_statusMain->x() + netMaster.x(), m_statusMain->y() + Px(30),
                                   netMaster.width(), std::max(0, m_statusMain->height() - Px(30)));
    m_pnlMasterStatus->raise();
}

void frmMain::ctlClockSweep_Resize() {
    SetGeometryTwips(*m_cmdDumpGroups, 60, 60, DumpGroupsWidth, LogButtonSize);
    const QSize controls = m_picLogControls->size();
    // Without the split groups the log buttons take the place of "Dump All Groups", which
    // SetSplitGroupsFeatureVisible hides. The lines are not moved in this case.
    if (!m_splitGroupsFeature) {
        m_picLogControls->setGeometry(Px(60), Px(60), controls.width(), controls.height());
        return;
    }
    // Right of the split-group panel when it is shown, else right of "Dump All Groups".
    const int32_t dark = m_cartGroupsDisplayed ? CartGroupsWidth : 60 + DumpGroupsWidth + 60;
    // With a dump button 1200 wide and the panel hidden, the dark line stands at 60 + 1200 + 60 =
    // 1320, the light one at 1335 and the buttons at 1395.
    const int32_t light = dark + 15;
    SetGeometryTwips(*m_lineDark, dark, kSeparatorTop, 15, kSeparatorBottom - kSeparatorTop);
    SetGeometryTwips(*m_lineLight, light, kSeparatorTop, 15, kSeparatorBottom - kSeparatorTop);
    m_picLogControls->setGeometry(Px(light + 60), Px(60), controls.width(), controls.height());
}

// ---- Showing and hiding parts ----

void frmMain::ShowCartGroupPanel(bool Visible) {
    SetCartGroupsDisplayed(Visible);
    ctlClockSweep_Resize();
    if (m_controller != nullptr && m_controller->Running()) {
        m_controller->MDIForm_Resize();
    }
}

void frmMain::SetCartGroupsDisplayed(bool Displayed) {
    m_cartGroupsDisplayed = Displayed;
    if (m_commands != nullptr) {
        // The state is held three times, in the window, in the commands and as the menu's check
        // mark, and this method sets them together.
        m_commands->DisplayCartGroupsChecked = Displayed;
    }
    m_menus->SetDisplayCartGroupsChecked(Displayed);
    // Comes before LayoutClient, which asks whether the strip is visible to decide where the MDI
    // area begins.
    m_picCartGroups->setVisible(Displayed);
    LayoutClient();
}

void frmMain::SetLogFeatureVisible(bool Visible) {
    m_menus->SetLogFeature(Visible);
    m_picLogControls->setVisible(Visible);
}

void frmMain::SetSplitGroupsFeatureVisible(bool Visible) {
    m_splitGroupsFeature = Visible;
    m_menus->SetSplitGroupsFeature(Visible);
    m_cmdDumpGroups->setVisible(Visible);
    ctlClockSweep_Resize();
}

void frmMain::SetFeatureSeparatorVisible(bool Visible) {
    m_lineDark->setVisible(Visible);
    m_lineLight->setVisible(Visible);
}

// ---- The log scroll panels ----

void frmMain::StartScrollPress(int16_t Direction) {
    // ScrollRepeat has to know of the press before the timer starts, since the timer stops itself
    // when the repeat is not enabled.
    m_mainWindow.ScrollRepeat.MouseDown(static_cast<cLogScrollRepeat::Direction>(Direction));
    m_scrollTimer.start();
}

void frmMain::EndScrollPress(int16_t Direction) {
    m_mainWindow.ScrollRepeat.MouseUp(static_cast<cLogScrollRepeat::Direction>(Direction));
    m_scrollTimer.stop();
}

// ---- IMainWindowShell ----

int32_t frmMain::ScreenWidthPixels() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry().width() : 0;
}

void frmMain::RestoreFormPosition(const std::string& registryKey) {
    // A stored "Width" is the sign that a position was saved, as SaveFormPosition writes it only
    // with a real normal size. Without it the window opens maximised and m_normalSizeKnown is left
    // alone.
    if (!IniRegistryHelper::RegistryValueExists(Hive::CurrentUser, registryKey, "Width")) {
        setWindowState(Qt::WindowMaximized);
        return;
    }
    const auto value = [&](const char* name, int32_t fallback) {
        return IniRegistryHelper::ReadRegistryDword(Hive::CurrentUser, registryKey, name, fallback);
    };
    // Set before maximising, so that un-maximising returns the window to this place.
    setGeometry(value("Left", 0), value("Top", 0), value("Width", 1000), value("Height", 650));
    m_normalSizeKnown = true;
    if (value("Maximised", 1) != 0) {
        setWindowState(Qt::WindowMaximized);
    }
}

void frmMain::SaveFormPosition(const std::string& registryKey) {
    // A window maximised from the start was never in its normal state, so Qt's normal size
    // for it is a placeholder (its default, or -1 on some window managers): whatever was saved
    // before is kept, and with nothing saved the next start maximises again.
    const QRect area = normalGeometry();
    if (m_normalSizeKnown && area.width() > 0 && area.height() > 0) {
        IniRegistryHelper::WriteRegistryDword(Hive::CurrentUser, registryKey, "Left", area.x());
        IniRegistryHelper::WriteRegistryDword(Hive::CurrentUser, registryKey, "Top", area.y());
        IniRegistryHelper::WriteRegistryDword(Hive::CurrentUser, registryKey, "Width", area.width());
        IniRegistryHelper::WriteRegistryDword(Hive::CurrentUser, registryKey, "Height", area.height());
    }
    IniRegistryHelper::WriteRegistryDword(Hive::CurrentUser, registryKey, "Maximised", isMaximized() ? 1 : 0);
}

void frmMain::HoldMinimumSize(int32_t widthPixels, int32_t heightPixels) {
    setMinimumSize(widthPixels, heightPixels);
}

void frmMain::ShowWindow() {
    show();
}

bool frmMain::IsMinimised() const {
    return isMinimized();
}

int32_t frmMain::InnerWidthTwips() const {
    return Twips(m_mdi->viewport()->width());
}

int32_t frmMain::InnerHeightTwips() const {
    return Twips(m_mdi->viewport()->height());
}

void frmMain::HideSettingsMenu() {
    m_menus->HideSettings();
}

void frmMain::SetSplitMenuItems(int16_t Index, const std::string& Caption) {
    m_menus->SetSplitItems(Index, Caption);
}

void frmMain::RemoveSplitMenuItems(int16_t Index) {
    m_menus->RemoveSplitItems(Index);
}

void frmMain::UpdateCartGroupTabs() {
    m_mainWindow.Pages.UpdateCartGroupTabs();
}

void frmMain::UpdateLoggingCaption() {
    m_mainWindow.UpdateLoggingCaption();
}

void frmMain::UpdateNetMasterCaption() {
    m_mainWindow.UpdateNetMasterCaption();
}

void frmMain::CloseOtherWindows() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != this && window->isVisible()) {
            window->close();
        }
    }
}

void frmMain::EndEventLoops() {
    NestedEventLoops::EndAll();
}

bool frmMain::ModalWindowOpen() const {
    // An open menu is a pop-up and not a modal widget, so both have to be asked.
    return QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr;
}

// ---- IStatusBarView ----

void frmMain::SetMasterCaption(const std::string& Caption) {
    m_pnlMasterStatus->SetCaption(Caption);
}

void frmMain::SetMasterColour(uint32_t Colour) {
    m_pnlMasterStatus->SetBackColour(static_cast<int32_t>(Colour));
}

void frmMain::SetPanelText(const std::string& PanelKey, const std::string& Text) {
    const auto panel = m_statusPanels.find(PanelKey);
    if (panel != m_statusPanels.end()) {
        panel->second->SetCaption(Text);
        // Only the logging panel's width depends on its words, so other texts need no new layout.
        if (PanelKey == kLogging) {
            LayoutStatusBar();
        }
    }
}

void frmMain::SetPanelTip(const std::string& PanelKey, const std::string& Tip) {
    const auto panel = m_statusPanels.find(PanelKey);
    if (panel != m_statusPanels.end()) {
        panel->second->setToolTip(TextCodec::ToQString(Tip));
    }
}

// ---- ICartGroupPanelView ----

void frmMain::SetTabCaption(int16_t Tab, const std::string& Caption) {
    // A tab out of range or an unchanged caption does nothing, which saves the layout below. The
    // caption is not written to the strip here; WrapCartGroupTabs does that in its wrapped form.
    if (Tab >= 0 && Tab < cCartGroupPages::NumberTabs &&
        m_tabCaptions[static_cast<std::size_t>(Tab)] != Caption) {
        m_tabCaptions[static_cast<std::size_t>(Tab)] = Caption;
        // A caption of another length may need other line breaks and another strip width.
        picCartGroups_Resize();
    }
}

void frmMain::SelectTab(int16_t Tab) {
    if (Tab >= 0 && Tab < m_tbsCartGroups->count()) {
        // When the tab changes, currentChanged fires and Pages.tbsCartGroups_Click runs before
        // this returns; choosing the current tab again raises nothing.
        m_tbsCartGroups->setCurrentIndex(Tab);
    }
}

void frmMain::SetCartGroupButton(int16_t Index, const std::string& Caption, bool Enabled) {
    if (Index < 1 || Index > cCartGroupPages::NumberButtons) {
        return;
    }
    uHoverButton& button = *m_hovCartGroup[static_cast<std::size_t>(Index)];
    button.SetCaption(Caption);
    button.setEnabled(Enabled);
}

void frmMain::SetCartGroupButtonHighlighted(int16_t Index, bool Highlighted) {
    if (Index >= 1 && Index <= cCartGroupPages::NumberButtons) {
        m_hovCartGroup[static_cast<std::size_t>(Index)]->SetHighlighted(Highlighted);
    }
}

void frmMain::SetRangePanelCaption(int16_t Index, const std::string& Caption) {
    if (Index >= 1 && Index <= cCartGroupPages::NumberRanges) {
        m_pnlCartGroupRange[static_cast<std::size_t>(Index)]->SetCaption(Caption);
    }
}

void frmMain::ShowRangePicture(bool Visible) {
    m_picCartGroupRanges->setVisible(Visible);
    if (Visible) {
        // The buttons are siblings of this box, so it has to be raised to stand in front of them.
        m_picCartGroupRanges->raise();
    }
}

// ---- Events ----

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    // The client area can change size without the window doing so, for instance when the menu
    // bar's height changes.
    if (watched == m_client && event->type() == QEvent::Resize) {
        LayoutClient();
    } else if (watched == m_tbsCartGroups && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The release point and the edges of this tab are both relative to the strip, and the
        // three heights go over in twips, so Pages can compare them directly.
        const QRect more = m_tbsCartGroups->tabRect(cCartGroupPages::MoreTab);
        m_mainWindow.Pages.tbsCartGroups_MouseUp(static_cast<float>(Twips(mouse->position().y())),
                                                 static_cast<float>(Twips(more.top())),
                                                 static_cast<float>(Twips(more.top() + more.height())));
    }
    // Neither event is used up: the client area and the tab strip still handle it themselves.
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::closeEvent(QCloseEvent* event) {
    // Without a controller, or once the shut-down is done, nothing is left to ask and the window
    // closes.
    if (m_controller == nullptr || m_controller->ShutDown()) {
        event->accept();
        return;
    }
    // The stop is on its way: the window stays until the shut-down has stored its place.
    if (m_controller->StopPending()) {
        event->ignore();
        return;
    }
    const int16_t mode = m_closingByProgram ? cApplicationController::UnloadModeProgram
                                            : cApplicationController::UnloadModeUser;
    // Cleared before the question, so that after a refusal (MDIForm_QueryUnload returns true) the
    // next close by the user is reported as the user's.
    m_closingByProgram = false;
    if (m_controller->MDIForm_QueryUnload(mode)) {
        event->ignore();
        return;
    }
    m_controller->MDIForm_Unload();
    if (m_controller->StopPending()) {
        // Asked for below a nested loop: every loop ends, and the program's main runs the
        // shut-down once control is back at its top.
        event->ignore();
        return;
    }
    event->accept();
    QCoreApplication::quit();
}

void frmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // A visible window that is neither minimised, maximised nor full screen is showing its normal
    // size, so SaveFormPosition may store it from now on.
    if (isVisible() &&
        (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) == 0) {
        m_normalSizeKnown = true;
    }
    LayoutClient();
    if (m_controller != nullptr && m_controller->Running()) {
        m_controller->MDIForm_Resize();
    }
}

void frmMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        // Catches up on layouts that were skipped while the window was minimised.
        LayoutClient();
        if (m_controller != nullptr && m_controller->Running()) {
            m_controller->MDIForm_Resize();
        }
    }
}
