// The main window's playout buttons (Play, Re-Cue, Dump, Dump All Groups) and the scrolling
// of every split window's log view by one break. A button tells the network first, then acts
// here with CommReference 0, then gives split window 1 the focus.
#pragma once

#include "mainwindow/ISplitWindowControls.h"

class cPlayoutButtons {
public:
    explicit cPlayoutButtons(const SplitWindowList& splitWindows);

    // "LOG PLAY " + the current break, then the break played here. Without a current break
    // nothing is sent or played.
    void cmdPlayBreak_Click();
    // "LOG RECUE", then the current break re-cued here.
    void cmdReCueBreak_Click();
    // "LOG DUMP " + the current break, then the break dumped here and the next one cued.
    // Without a current break nothing is sent or dumped.
    void cmdDumpBreak_Click();
    // "CG DUMPALL", then every split group dumped here.
    void cmdDumpGroups_Click();

    // Every split window shows the break before (Up) or after (Down) the earliest break any
    // split window with log items shows; nothing when there is none.
    void ScrollDisplayUp();
    void ScrollDisplayDown();
    // Every split window's log view back at its current break.
    void ScrollToCurrent();

private:
    // The earliest break time shown by the windows of splits with log items; -1 for none.
    float EarliestDisplayedBreakTime() const;
    void DisplayBreakInAllWindows(float BreakTime);
    void FocusFirstSplitWindow();

    const SplitWindowList& m_splitWindows;
};
