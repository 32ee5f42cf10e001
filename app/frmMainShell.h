// The program's main window until the real frmMain exists: an MDI window with the split
// windows, the menus of the windows that exist (the others' items are disabled) and a status
// bar with the master, slave and logging panels. It hands its life to the application
// controller: closing it asks the quit question and runs the shut-down.
#pragma once

#include "mainwindow/IMainWindowShell.h"
#include "mainwindow/IStatusBarView.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>

#include <array>
#include <functional>
#include <map>

class cApplicationController;
class cMainWindow;

class frmMainShell : public QMainWindow, public IMainWindowShell, public IStatusBarView {
public:
    explicit frmMainShell(cMainWindow& mainWindow);

    QMdiArea& MdiArea() { return *m_mdi; }
    void SetController(cApplicationController* controller) { m_controller = controller; }
    // Closes the window as the program does (no question), for the signals that end it.
    void CloseByProgram();

    // ---- IMainWindowShell ----
    int32_t ScreenWidthPixels() const override;
    void RestoreFormPosition(const std::string& registryKey) override;
    void SaveFormPosition(const std::string& registryKey) override;
    void HoldMinimumSize(int32_t widthPixels, int32_t heightPixels) override;
    void ShowWindow() override;
    bool IsMinimised() const override;
    int32_t InnerWidthTwips() const override;
    int32_t InnerHeightTwips() const override;
    void HideSettingsMenu() override;
    void SetSplitMenuItems(int16_t Index, const std::string& Caption) override;
    void RemoveSplitMenuItems(int16_t Index) override;
    void SetCartGroupsDisplayed(bool Displayed) override;
    void SetLogFeatureVisible(bool Visible) override;
    void SetSplitGroupsFeatureVisible(bool Visible) override;
    void SetFeatureSeparatorVisible(bool Visible) override;
    void UpdateCartGroupTabs() override;
    void UpdateLoggingCaption() override;
    void UpdateNetMasterCaption() override;
    void CloseOtherWindows() override;

    // ---- IStatusBarView ----
    void SetMasterCaption(const std::string& Caption) override;
    void SetMasterColour(uint32_t Colour) override;
    void SetPanelText(const std::string& PanelKey, const std::string& Text) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QLabel* Panel(const std::string& key);

    cMainWindow& m_mainWindow;
    cApplicationController* m_controller = nullptr;
    QMdiArea* m_mdi = nullptr;
    QMenu* m_settingsMenu = nullptr;
    QMenu* m_viewLogMenu = nullptr;
    QMenu* m_splitSettingsMenu = nullptr;
    QAction* m_settingsMenuAction = nullptr;
    QAction* m_displayCartGroups = nullptr;
    QAction* m_cartGroupSettings = nullptr;
    QAction* m_jump = nullptr;
    QAction* m_viewLogAction = nullptr;
    std::array<QAction*, 13> m_viewLogItems{};
    std::array<QAction*, 13> m_splitSettingsItems{};
    QLabel* m_master = nullptr;
    std::map<std::string, QLabel*> m_panels;
    bool m_closingByProgram = false;
};
