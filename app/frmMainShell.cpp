// The program's main window until the real frmMain exists.
#include "app/frmMainShell.h"

#include "mainwindow/cApplicationController.h"
#include "mainwindow/cMainWindow.h"
#include "platform/AppInfo.h"
#include "platform/IniRegistryHelper.h"
#include "platform/MessageService.h"
#include "platform/TextCodec.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QWindowStateChangeEvent>

namespace {

using IniRegistryHelper::Hive;

// Twips are 1440 to the inch, so 15 to a pixel at 96 dots per inch. The factor is fixed and does
// not follow the screen's real density: a viewport 800 pixels wide is reported as 12000 twips.
constexpr int32_t kTwipsPerPixel = 15;

// Colours arrive as &HBBGGRR, red in the low byte.
QString StyleOfColour(uint32_t colour) {
    // For example 0xFF8000 gives rgb(0, 128, 255). Bits above the lowest 24 are ignored.
    return QString("background-color: rgb(%1, %2, %3);")
        .arg(colour & 0xFF)
        .arg((colour >> 8) & 0xFF)
        .arg((colour >> 16) & 0xFF);
}

} // namespace

frmMainShell::frmMainShell(cMainWindow& mainWindow) : m_mainWindow(mainWindow) {
    setWindowTitle(TextCodec::ToQString(AppInfo::Title()));
    m_mdi = new QMdiArea;
    setCentralWidget(m_mdi);

    QMenu* file = menuBar()->addMenu("&File");
    QAction* exit = file->addAction("E&xit");
    // A true answer from the query means the close is refused. Once the user has agreed, the
    // window closes in program mode, so that closeEvent does not put the query in user mode a
    // second time. Without a controller the item does nothing.
    QObject::connect(exit, &QAction::triggered, [this] {
        if (m_controller != nullptr &&
            !m_controller->MDIForm_QueryUnload(cApplicationController::UnloadModeUser)) {
            CloseByProgram();
        }
    });

    // The windows these items open come later; until then the items are there but disabled.
    QMenu* view = menuBar()->addMenu("&View");
    m_jump = view->addAction("&Jump To Date/Time...");
    m_jump->setEnabled(false);
    m_viewLogMenu = view->addMenu("View &Log");
    // A submenu is hidden through its action in the parent menu, so that action is kept for
    // SetLogFeatureVisible.
    m_viewLogAction = m_viewLogMenu->menuAction();

    m_settingsMenu = menuBar()->addMenu("Settin&gs");
    m_settingsMenuAction = m_settingsMenu->menuAction();
    m_settingsMenu->addAction("Lumora (&Network) Settings...")->setEnabled(false);
    m_splitSettingsMenu = m_settingsMenu->addMenu("&Split Settings");
    m_cartGroupSettings = m_settingsMenu->addAction("Split &Groups...");
    m_cartGroupSettings->setEnabled(false);
    m_displayCartGroups = m_settingsMenu->addAction("Display Split &Groups");
    m_displayCartGroups->setCheckable(true);
    m_displayCartGroups->setEnabled(false);

    m_master = new QLabel;
    statusBar()->addWidget(m_master, 1);
    // Registered last, because the view's calls write to m_master, which must exist by then.
    m_mainWindow.StatusBar.View = this;
}

void frmMainShell::CloseByProgram() {
    // Set before close(), which runs closeEvent before it returns; the handler reads the flag
    // there.
    m_closingByProgram = true;
    close();
}

int32_t frmMainShell::ScreenWidthPixels() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry().width() : 0;
}

void frmMainShell::RestoreFormPosition(const std::string& registryKey) {
    // The presence of "Width" stands for a whole saved position; without it the window starts
    // maximised.
    if (!IniRegistryHelper::RegistryValueExists(Hive::CurrentUser, registryKey, "Width")) {
        setWindowState(Qt::WindowMaximized);
        return;
    }
    const auto value = [&](const char* name, int32_t fallback) {
        return IniRegistryHelper::ReadRegistryDword(Hive::CurrentUser, registryKey, name, fallback);
    };
    // The rectangle is set even when the window is maximised next, so that un-maximising returns
    // to it.
    setGeometry(value("Left", 0), value("Top", 0), value("Width", 1000), value("Height", 650));
    if (value("Maximised", 1) != 0) {
        setWindowState(Qt::WindowMaximized);
    }
}

void frmMainShell::SaveFormPosition(const std::string& registryKey) {
    // While the window is maximised this is still its un-maximised rectangle, so the full-screen
    // size never overwrites the saved one.
    const QRect area = normalGeometry();
    IniRegistryHelper::WriteRegistryDword(Hive::CurrentUser, registryKey, "Left", area.x());
    IniRegistryHelper::WriteRegistryDword(Hive::CurrentUser, registryKey, "Top", area.y());
    IniRegistryHelper::WriteRegistryDword(Hive::CurrentUser, registryKey, "Width", area.width());
    IniRegistryHelper::WriteRegistryDword(Hive::CurrentUser, registryKey, "Height", area.height());
    IniRegistryHelper::WriteRegistryDword(Hive::CurrentUser, registryKey, "Maximised", isMaximized() ? 1 : 0);
}

void frmMainShell::HoldMinimumSize(int32_t widthPixels, int32_t heightPixels) {
    setMinimumSize(widthPixels, heightPixels);
}

void frmMainShell::ShowWindow() {
    show();
}

bool frmMainShell::IsMinimised() const {
    return isMinimized();
}

int32_t frmMainShell::InnerWidthTwips() const {
    return m_mdi->viewport()->width() * kTwipsPerPixel;
}

int32_t frmMainShell::InnerHeightTwips() const {
    return m_mdi->viewport()->height() * kTwipsPerPixel;
}

void frmMainShell::HideSettingsMenu() {
    m_settingsMenuAction->setVisible(false);
}

void frmMainShell::SetSplitMenuItems(int16_t Index, const std::string& Caption) {
    // Split numbers index the 13-element arrays directly, so slot 0 stays empty and 12 is the
    // highest that fits.
    if (Index < 1 || Index > 12) {
        return;
    }
    const auto slot = static_cast<std::size_t>(Index);
    const QString caption = TextCodec::ToQString(Caption);
    // Both arrays are filled and emptied together, so this one check covers the two items. Later
    // calls for the same split only change the captions.
    if (m_viewLogItems[slot] == nullptr) {
        // The log viewer and the split settings dialog come later.
        m_viewLogItems[slot] = m_viewLogMenu->addAction(caption);
        m_viewLogItems[slot]->setEnabled(false);
        m_splitSettingsItems[slot] = m_splitSettingsMenu->addAction(caption);
        m_splitSettingsItems[slot]->setEnabled(false);
    }
    m_viewLogItems[slot]->setText(caption);
    m_splitSettingsItems[slot]->setText(caption);
}

void frmMainShell::RemoveSplitMenuItems(int16_t Index) {
    // Starts at 2, unlike SetSplitMenuItems: the items of split 1 are never removed once made.
    if (Index < 2 || Index > 12) {
        return;
    }
    const auto slot = static_cast<std::size_t>(Index);
    // Deleting an action also takes it out of its menu, and deleting a null one does nothing. The
    // slots are then cleared so that SetSplitMenuItems can make the items anew.
    delete m_viewLogItems[slot];
    delete m_splitSettingsItems[slot];
    m_viewLogItems[slot] = nullptr;
    m_splitSettingsItems[slot] = nullptr;
}

void frmMainShell::SetCartGroupsDisplayed(bool Displayed) {
    m_displayCartGroups->setChecked(Displayed);
}

void frmMainShell::SetLogFeatureVisible(bool Visible) {
    m_jump->setVisible(Visible);
    m_viewLogAction->setVisible(Visible);
}

void frmMainShell::SetSplitGroupsFeatureVisible(bool Visible) {
    m_displayCartGroups->setVisible(Visible);
    m_cartGroupSettings->setVisible(Visible);
}

// Does nothing, as the menus built here have no separators.
void frmMainShell::SetFeatureSeparatorVisible(bool) {}

void frmMainShell::UpdateCartGroupTabs() {
    m_mainWindow.Pages.UpdateCartGroupTabs();
}

void frmMainShell::UpdateLoggingCaption() {
    m_mainWindow.UpdateLoggingCaption();
}

void frmMainShell::UpdateNetMasterCaption() {
    m_mainWindow.UpdateNetMasterCaption();
}

void frmMainShell::CloseOtherWindows() {
    // Split windows inside the MDI area are child widgets, not top-level ones, so this loop leaves
    // them open.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != this && window->isVisible()) {
            window->close();
        }
    }
}

void frmMainShell::SetMasterCaption(const std::string& Caption) {
    m_master->setText(TextCodec::ToQString(Caption));
}

void frmMainShell::SetMasterColour(uint32_t Colour) {
    m_master->setStyleSheet(StyleOfColour(Colour));
}

void frmMainShell::SetPanelText(const std::string& PanelKey, const std::string& Text) {
    Panel(PanelKey)->setText(TextCodec::ToQString(Text));
}

QLabel* frmMainShell::Panel(const std::string& key) {
    // A reference into the map: an unknown key inserts a null pointer, and the new label is stored
    // through it. The status bar owns the label, and panels stand in the order their keys were
    // first used.
    QLabel*& panel = m_panels[key];
    if (panel == nullptr) {
        panel = new QLabel;
        statusBar()->addPermanentWidget(panel);
    }
    return panel;
}

void frmMainShell::closeEvent(QCloseEvent* event) {
    // With no controller, or once it has shut down, the window closes without a query and without
    // a second unload.
    if (m_controller == nullptr || m_controller->ShutDown()) {
        event->accept();
        return;
    }
    const int16_t mode = m_closingByProgram ? cApplicationController::UnloadModeProgram
                                            : cApplicationController::UnloadModeUser;
    // Cleared before the query, so that if this close is refused, a later one by the user is not
    // taken for the program's.
    m_closingByProgram = false;
    if (m_controller->MDIForm_QueryUnload(mode)) {
        event->ignore();
        return;
    }
    // The unload runs while the window still exists, before the event loop is told to end.
    m_controller->MDIForm_Unload();
    event->accept();
    QCoreApplication::quit();
}

void frmMainShell::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Qt also sends resize events while the window is being set up and shown; those are not passed
    // on until the controller runs.
    if (m_controller != nullptr && m_controller->Running()) {
        m_controller->MDIForm_Resize();
    }
}

void frmMainShell::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Minimising or restoring may come without a resize event, so state changes are passed on here
    // too.
    if (event->type() == QEvent::WindowStateChange && m_controller != nullptr && m_controller->Running()) {
        m_controller->MDIForm_Resize();
    }
}
