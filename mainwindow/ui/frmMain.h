// The program's main window: the MDI area that holds the split windows, the docked strips
// around it (the split-group panel at the left, the log scroll panels at the right, the clock
// strip with the playout buttons and the status bar at the foot), the menus, and the colour
// renderers' re-colouring. Its widgets only bind to the rules of cMainWindow; closing it asks
// the application controller's quit question and runs the shut-down.
#pragma once

#include "mainwindow/ICartGroupPanelView.h"
#include "mainwindow/IMainWindowShell.h"
#include "mainwindow/IStatusBarView.h"
#include "mainwindow/cCartGroupPages.h"
#include "mainwindow/ui/cMainMenus.h"

#include <QAction>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QTabBar>
#include <QTimer>

#include <array>
#include <map>
#include <memory>
#include <string>

class cApplicationController;
class cMainWindow;
class cMenuCommands;
class uClockStrip;
class uHoverButton;
class uPanel;

class frmMain : public QMainWindow,
                public IMainWindowShell,
                public IStatusBarView,
                public ICartGroupPanelView {
public:
    // Sizes of the fixed strips and their contents, in twips.
    static constexpr int32_t CartGroupsWidth = 2475;
    static constexpr int32_t LogScrollButtonsWidth = 450;
    static constexpr int32_t ClockSweepHeight = 1170;
    static constexpr int32_t PlayersHeight = 1110;
    static constexpr int32_t CartGroupTabHeight = 375;
    static constexpr int32_t LogButtonSize = 615;
    static constexpr int32_t LogButtonGap = 60;
    static constexpr int32_t DumpGroupsWidth = 1500;
    static constexpr int32_t ScrollPanelWidth = 435;
    static constexpr int32_t ScrollPanelHeight = 975;
    static constexpr int32_t StatusHeight = 330;
    static constexpr int32_t StatusSlavesWidth = 2700;
    static constexpr int32_t StatusLoggingWidth = 1500;

    explicit frmMain(cMainWindow& mainWindow);
    ~frmMain() override;

    QMdiArea& MdiArea() { return *m_mdi; }
    void SetController(cApplicationController* controller) { m_controller = controller; }
    // The menu handlers the items call; without them no item acts. The window plugs its own
    // parts into them: the panel, the split items' captions, the about box and its unload.
    void SetMenuCommands(cMenuCommands* commands);
    // Closes the window as the program does (no question), for the signals that end it.
    void CloseByProgram();

    // ---- The colour renderers ----
    // Re-colours the panels and buttons that take the default renderer's colour; raised by
    // the renderer's FactorsChanged and called once after the controls exist.
    void clsRenderer_FactorsChanged();

    // ---- Layout handlers ----
    void ctlClockSweep_Resize();
    void picClockSweep_Resize();
    void picLogScrollButtons_Resize();
    void picCartGroups_Resize();

    // ---- The parts, for the tests and the screenshot ----
    QWidget& CartGroupsStrip() const { return *m_picCartGroups; }
    QTabBar& CartGroupTabs() const { return *m_tbsCartGroups; }
    uHoverButton& CartGroupButton(int16_t Index) const {
        return *m_hovCartGroup.at(static_cast<std::size_t>(Index));
    }
    uPanel& CartGroupRangePicture() const { return *m_picCartGroupRanges; }
    uPanel& CartGroupRangePanel(int16_t Index) const {
        return *m_pnlCartGroupRange.at(static_cast<std::size_t>(Index));
    }
    QWidget& LogScrollStrip() const { return *m_picLogScrollButtons; }
    uPanel& LogUpPanel() const { return *m_cmdLogUp; }
    uPanel& LogDownPanel() const { return *m_cmdLogDown; }
    QWidget& ClockSweepStrip() const { return *m_picClockSweep; }
    uClockStrip& ClockStrip() const { return *m_ctlClockSweep; }
    uHoverButton& DumpGroupsButton() const { return *m_cmdDumpGroups; }
    QWidget& LogControls() const { return *m_picLogControls; }
    uHoverButton& PlayBreakButton() const { return *m_cmdPlayBreak; }
    uHoverButton& ReCueBreakButton() const { return *m_cmdReCueBreak; }
    uHoverButton& DumpBreakButton() const { return *m_cmdDumpBreak; }
    QWidget& SeparatorDark() const { return *m_lineDark; }
    QWidget& SeparatorLight() const { return *m_lineLight; }
    QWidget& StatusStrip() const { return *m_statusMain; }
    uPanel& StatusPanel(const std::string& PanelKey) const;
    uPanel& MasterStatusPanel() const { return *m_pnlMasterStatus; }
    QAction& DisplayCartGroupsAction() const { return *m_menus->Item("mnuDisplayCartGroups"); }
    cMainMenus& Menus() const { return *m_menus; }
    // Twips to the window's pixels and back.
    int32_t Px(double twips) const;
    int32_t Twips(double pixels) const;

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
    bool ModalWindowOpen() const override;
    void EndEventLoops() override;

    // ---- IStatusBarView ----
    void SetMasterCaption(const std::string& Caption) override;
    void SetMasterColour(uint32_t Colour) override;
    void SetPanelText(const std::string& PanelKey, const std::string& Text) override;
    void SetPanelTip(const std::string& PanelKey, const std::string& Tip) override;

    // ---- ICartGroupPanelView ----
    void SetTabCaption(int16_t Tab, const std::string& Caption) override;
    void SelectTab(int16_t Tab) override;
    void SetCartGroupButton(int16_t Index, const std::string& Caption, bool Enabled) override;
    void SetCartGroupButtonHighlighted(int16_t Index, bool Highlighted) override;
    void SetRangePanelCaption(int16_t Index, const std::string& Caption) override;
    void ShowRangePicture(bool Visible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildMenus();
    void BuildCartGroupPanel();
    void BuildLogScrollButtons();
    void BuildClockSweep();
    // Places the docked strips and the MDI area in the client area.
    void LayoutClient();
    void LayoutStatusBar();
    void SetGeometryTwips(QWidget& widget, int32_t left, int32_t top, int32_t width, int32_t height) const;
    void ShowCartGroupPanel(bool Visible);
    // Shows the tabs' captions broken into lines so that they stand whole along a strip that
    // many pixels long; the width in pixels the tabs then need.
    int32_t WrapCartGroupTabs(int32_t length);
    void StartScrollPress(int16_t Direction);
    void EndScrollPress(int16_t Direction);

    cMainWindow& m_mainWindow;
    cApplicationController* m_controller = nullptr;
    cMenuCommands* m_commands = nullptr;
    bool m_closingByProgram = false;
    bool m_splitGroupsFeature = true;
    bool m_cartGroupsDisplayed = false;

    QWidget* m_client = nullptr;
    QMdiArea* m_mdi = nullptr;

    QWidget* m_picCartGroups = nullptr;
    QTabBar* m_tbsCartGroups = nullptr;
    // The tabs' captions whole; the strip shows them broken into lines to fit its length.
    std::array<std::string, cCartGroupPages::NumberTabs> m_tabCaptions;
    std::array<uHoverButton*, 21> m_hovCartGroup{};
    uPanel* m_picCartGroupRanges = nullptr;
    std::array<uPanel*, 21> m_pnlCartGroupRange{};

    QWidget* m_picLogScrollButtons = nullptr;
    uPanel* m_cmdLogUp = nullptr;
    uPanel* m_cmdLogDown = nullptr;
    QTimer m_scrollTimer;
    // The window has had a normal (not maximised) size: restored from the last run, or seen
    // on screen. Until then its normal geometry is not worth saving.
    bool m_normalSizeKnown = false;

    QWidget* m_picClockSweep = nullptr;
    uClockStrip* m_ctlClockSweep = nullptr;
    uHoverButton* m_cmdDumpGroups = nullptr;
    QWidget* m_lineDark = nullptr;
    QWidget* m_lineLight = nullptr;
    QWidget* m_picLogControls = nullptr;
    uHoverButton* m_cmdPlayBreak = nullptr;
    uHoverButton* m_cmdReCueBreak = nullptr;
    uHoverButton* m_cmdDumpBreak = nullptr;
    QWidget* m_statusMain = nullptr;
    std::map<std::string, uPanel*> m_statusPanels;
    uPanel* m_pnlMasterStatus = nullptr;
    QWidget* m_picPlayers = nullptr;

    std::unique_ptr<cMainMenus> m_menus;
};
