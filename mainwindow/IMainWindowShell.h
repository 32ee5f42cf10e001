// What the application controller asks of the main window's widget (frmMain): the screen it
// stands on, its stored position, its size limits, the split menus, the parts that the
// optional features show or hide, and the captions the settings change.
#pragma once

#include <cstdint>
#include <string>

class IMainWindowShell {
public:
    virtual ~IMainWindowShell() = default;

    // The width of the primary screen in device-independent pixels.
    virtual int32_t ScreenWidthPixels() const = 0;

    // ---- Position, size and showing ----

    // Restores position, size and state stored under the HKEY_CURRENT_USER key; a missing
    // value leaves the window as designed.
    virtual void RestoreFormPosition(const std::string& registryKey) = 0;
    virtual void SaveFormPosition(const std::string& registryKey) = 0;
    // The window can no longer be made smaller than this, and grows to it when in the normal state.
    virtual void HoldMinimumSize(int32_t widthPixels, int32_t heightPixels) = 0;
    virtual void ShowWindow() = 0;
    virtual bool IsMinimised() const = 0;
    // The area the split windows are tiled in (the client area left by the docked panels), in twips.
    virtual int32_t InnerWidthTwips() const = 0;
    virtual int32_t InnerHeightTwips() const = 0;

    // ---- Menus and feature parts ----

    // "/NOSETTINGS": the whole "Settin&gs" menu is hidden.
    virtual void HideSettingsMenu() = 0;
    // Item Index of "View Log" and of "Split Settings" with the caption, created when missing.
    virtual void SetSplitMenuItems(int16_t Index, const std::string& Caption) = 0;
    // Removes item Index (2..12) of both menus.
    virtual void RemoveSplitMenuItems(int16_t Index) = 0;
    // The check mark of "Display Split &Groups" and the split-group panel.
    virtual void SetCartGroupsDisplayed(bool Displayed) = 0;
    // The log buttons and the log menu items.
    virtual void SetLogFeatureVisible(bool Visible) = 0;
    // The split-group menu items and the "Dump All Groups" button.
    virtual void SetSplitGroupsFeatureVisible(bool Visible) = 0;
    // The separator lines between the log buttons and the group button.
    virtual void SetFeatureSeparatorVisible(bool Visible) = 0;

    // ---- Captions the settings change ----
    virtual void UpdateCartGroupTabs() = 0;
    virtual void UpdateLoggingCaption() = 0;
    virtual void UpdateNetMasterCaption() = 0;

    // Closes every window of the program that is not an MDI child and not the main window
    // itself: dialogs, the splash and the hidden manager windows.
    virtual void CloseOtherWindows() = 0;
    // A modal window (a dialog, a message box) or a pop-up menu is open, with its own loop
    // running beneath the timers.
    virtual bool ModalWindowOpen() const { return false; }
    // Ends every event loop now running, the program's own among them, and keeps a new one
    // from running: the program's main runs the shut-down once control is back at its top.
    virtual void EndEventLoops() {}
};
