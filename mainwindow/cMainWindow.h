// The main window's logic that frmMain binds its widgets to: the split-group pages, the
// playout buttons with the log scrolling and its auto-repeat, and the status bar. It is the
// main window the lower folders call through IMainWindowServices.
#pragma once

#include "foundation/IMainWindowServices.h"
#include "mainwindow/ISplitWindowControls.h"
#include "mainwindow/cCartGroupPages.h"
#include "mainwindow/cLogScrollRepeat.h"
#include "mainwindow/cPlayoutButtons.h"
#include "mainwindow/cStatusBarTexts.h"

#include <functional>

class IMainWindowNetwork;

class cMainWindow : public IMainWindowServices {
public:
    cMainWindow();
    ~cMainWindow() override;
    cMainWindow(const cMainWindow&) = delete;
    cMainWindow& operator=(const cMainWindow&) = delete;

    // The network manager as the pages and the status bar use it; null leaves both silent.
    void SetNetwork(IMainWindowNetwork* network);

    // The split windows, filled as they open; index 0 unused.
    SplitWindowList SplitWindows{};

    cCartGroupPages Pages{SplitWindows};
    cPlayoutButtons PlayoutButtons{SplitWindows};
    cLogScrollRepeat ScrollRepeat;
    cStatusBarTexts StatusBar;

    // ---- The split-group panel, for the automation's reload of edited groups ----
    void UpdateCartGroupTabs() { Pages.UpdateCartGroupTabs(); }
    void UpdateCartGroupDisplay() { Pages.UpdateCartGroupDisplay(); }

    // ---- The status bar, for the network links and the settings ----
    void UpdateNetMasterCaption() { StatusBar.UpdateNetMasterCaption(); }
    void UpdateLoggingCaption() override { StatusBar.UpdateLoggingCaption(); }

    // ---- IMainWindowServices ----
    int16_t DisplayCartGroupRangeBase() const override { return Pages.DisplayCartGroupRangeBase(); }
    void SetCartGroupButtonHighlighted(int16_t index, bool highlighted) override;
    bool SetDisplayCartGroupRangeBase(int16_t newBase, bool notifyNetwork) override;
    void ToggleCartGroupRangeDisplay() override { Pages.ToggleCartGroupRangeDisplay(); }
    bool CartGroupRangesVisible() const override { return Pages.CartGroupRangesVisible(); }
    void ScrollDisplayUp() override { PlayoutButtons.ScrollDisplayUp(); }
    void ScrollDisplayDown() override { PlayoutButtons.ScrollDisplayDown(); }
    void ScrollToCurrent() override { PlayoutButtons.ScrollToCurrent(); }
    void hovCartGroup_Click(int16_t index) override { Pages.hovCartGroup_Click(index); }

    // ---- The colour renderers ----
    // Base colours of the renderers; the back colour is the base, the panel colour its
    // darker shade (GeneralHelper::ShadeColour).
    static constexpr int32_t DefaultRendererBase = 0xE0E0E0;
    static constexpr int32_t RedRendererBase = 0x1010FF;
    static constexpr int32_t GreenRendererBase = 0x10FF10;
    static constexpr int32_t AdvertRendererBase = 0xC0FFFF;
    int32_t RendererBackColour(Renderer renderer) const override;
    int32_t RendererPanelColour(Renderer renderer) const override;
    // The shared colour scheme: the default renderer's base. A change raises FactorsChanged,
    // so the windows re-colour at once; the other three renderers keep their bases.
    void SetDefaultRendererBase(int32_t base);
    int32_t DefaultRendererBaseColour() const { return m_defaultRendererBase; }
    std::function<void()> FactorsChanged;

    // ---- The popup break menu ----
    // The break the menu's "Set This Break to play next" and "Edit this Break" act on; its
    // Seconds -1 before the menu was first popped up.
    MenuBreak EditLogBreak;
    // Shows the menu and returns when it has closed; set by the window, nothing until then.
    std::function<void()> ShowBreakMenu;
    void PopupBreakMenu(const MenuBreak& Break) override;

    // ---- The View menu's log viewer ----
    // Opens split index's log of the next day; set by the window, nothing until then.
    std::function<void(int16_t index)> ViewLogSplitCommand;
    void ViewLogSplit(int16_t index) override {
        if (ViewLogSplitCommand) {
            ViewLogSplitCommand(index);
        }
    }

private:
    int32_t RendererBase(Renderer renderer) const;

    int32_t m_defaultRendererBase = DefaultRendererBase;
};
