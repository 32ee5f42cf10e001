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

class IMainWindowNetwork;

class cMainWindow : public IMainWindowServices {
public:
    cMainWindow();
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
};
