// The split windows as the application controller opens, moves and closes them. The window
// folder that holds the split window implements both; tests use fakes.
#pragma once

#include <cstdint>
#include <memory>

class cSplit;
class ISplitDisplayServices;
class ISplitWindowControls;

// One split's window, an MDI child. Destroying it unloads the window.
class ISplitWindow {
public:
    virtual ~ISplitWindow() = default;

    // Binds the window to its split and applies the split's settings to it.
    virtual void SetSplit(cSplit* NewSplit) = 0;
    // Redraws the log view, from the current break when JumpToCurrentBreak.
    virtual void UpdateLogDisplay(bool JumpToCurrentBreak) = 0;
    // While held the log view is not drawn; ending the hold draws it once where a draw was
    // asked for meanwhile (from the current break where one asked for that).
    virtual void HoldLogView(bool Held) = 0;
    // Position and size in twips within the main window's tiling area.
    virtual void Move(int32_t Left, int32_t Top, int32_t Width, int32_t Height) = 0;
    virtual void Show() = 0;
    // The window as the lower folders and the main window's buttons reach it; null where the
    // window offers no such part.
    virtual ISplitDisplayServices* Services() = 0;
    virtual ISplitWindowControls* Controls() = 0;
};

class ISplitWindowFactory {
public:
    virtual ~ISplitWindowFactory() = default;
    // A new window for the split number, loaded but not shown.
    virtual std::unique_ptr<ISplitWindow> CreateSplitWindow(int16_t SplitNumber) = 0;
};
