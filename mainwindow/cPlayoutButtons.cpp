// The main window's playout buttons and the log scrolling of all split windows.
#include "mainwindow/cPlayoutButtons.h"

#include "coordinator/cBreakAccount.h"
#include "coordinator/cSplits.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/INetworkServices.h"
#include "foundation/ISplitDisplayServices.h"
#include "foundation/cSettings.h"
#include "foundation/twGeneral.h"
#include "split/cSplit.h"

#include <iterator>

namespace {

// The scroll searches step this far past the break shown, so that it is not found again.
constexpr float kScrollStep = 0.01f;

// Zero while there are no settings, so that loops from 1 to this number make no pass.
int16_t NumberSplits() {
    return Settings != nullptr ? Settings->NumberSplits() : 0;
}

} // namespace

// Keeps a reference, not a copy: the list must outlive this object, and a window put in or taken
// out later counts from the next call on.
cPlayoutButtons::cPlayoutButtons(const SplitWindowList& splitWindows) : m_splitWindows(splitWindows) {}

// ---- Playout buttons ----

void cPlayoutButtons::cmdPlayBreak_Click() {
    if (Splits == nullptr) {
        return;
    }
    // The no-break value would reach the slaves as a day-0 date, which each of them reads as
    // "play your own current break": with nothing current here, nothing is started anywhere.
    const SDate current = Splits->GetCurrentBreakDate();
    if (current.Day <= 0) {
        twGeneral::DebugLog("cmdPlayBreak_Click : No current break, nothing sent or played", 5, 0);
        FocusFirstSplitWindow();
        return;
    }
    if (NetworkServices != nullptr) {
        NetworkServices->SendBreakPlay(current);
    }
    // Stays in scope until the handler returns, so the play and the focus change both run while it
    // exists.
    const cBreakAccount::Command command(Splits, cAiredBreaks::By::Operator);
    Splits->BreakPlay(Splits->GetCurrentBreakDate(), 0);
    FocusFirstSplitWindow();
}

void cPlayoutButtons::cmdReCueBreak_Click() {
    if (Splits == nullptr) {
        return;
    }
    if (NetworkServices != nullptr) {
        NetworkServices->SendBreakReCue();
    }
    const cBreakAccount::Command command(Splits, cAiredBreaks::By::Operator);
    Splits->BreakReCueCurrent(0);
    FocusFirstSplitWindow();
}

void cPlayoutButtons::cmdDumpBreak_Click() {
    if (Splits == nullptr) {
        return;
    }
    // As for Play: a day-0 date would make every slave dump its own current break.
    const SDate current = Splits->GetCurrentBreakDate();
    // Tested ahead of both the send and the local dump, so that the slaves and this machine either
    // both get the command or both do not.
    if (current.Day <= 0) {
        twGeneral::DebugLog("cmdDumpBreak_Click : No current break, nothing sent or dumped", 5, 0);
        FocusFirstSplitWindow();
        return;
    }
    if (NetworkServices != nullptr) {
        NetworkServices->SendBreakDump(current);
    }
    const cBreakAccount::Command command(Splits, cAiredBreaks::By::Operator);
    Splits->BreakDump(true, 0);
    FocusFirstSplitWindow();
}

void cPlayoutButtons::cmdDumpGroups_Click() {
    if (Splits == nullptr) {
        return;
    }
    if (NetworkServices != nullptr) {
        NetworkServices->SendCGDumpAll();
    }
    Splits->CartGroupDumpAll(0);
    FocusFirstSplitWindow();
}

// ---- Scrolling ----

void cPlayoutButtons::ScrollDisplayUp() {
    // Below 0 means that no counted window shows a break, and the scroll ends. With 36000 shown,
    // the search starts at about 35999.99, so the break at 36000 itself is passed over.
    const float shown = EarliestDisplayedBreakTime();
    if (shown < 0 || Splits == nullptr) {
        return;
    }
    DisplayBreakInAllWindows(Splits->GetLastBreakTimeByTime(shown - kScrollStep));
}

void cPlayoutButtons::ScrollDisplayDown() {
    const float shown = EarliestDisplayedBreakTime();
    if (shown < 0 || Splits == nullptr) {
        return;
    }
    // A search result below 0 is dropped by DisplayBreakInAllWindows, which leaves the windows
    // where they are.
    DisplayBreakInAllWindows(Splits->GetFirstBreakTimeByTime(shown + kScrollStep));
}

void cPlayoutButtons::ScrollToCurrent() {
    // Splits count from 1 and use the same index in the array; the second bound keeps n inside it
    // when the settings give more splits than it has places.
    for (int16_t n = 1; n <= NumberSplits() && n < static_cast<int16_t>(std::size(SplitDisplays)); ++n) {
        if (SplitDisplays[n] != nullptr) {
            SplitDisplays[n]->UpdateLogDisplay(true);
        }
    }
}

float cPlayoutButtons::EarliestDisplayedBreakTime() const {
    float earliest = -1;
    if (Splits == nullptr) {
        return earliest;
    }
    for (int16_t n = 1; n <= NumberSplits() && n < static_cast<int16_t>(m_splitWindows.size()); ++n) {
        const cSplit* split = Splits->Split(n);
        // A split without log items has no break to scroll from, so its window must not decide the
        // earliest time.
        if (split == nullptr || !split->HasLogItems() || m_splitWindows[n] == nullptr) {
            continue;
        }
        const float shown = m_splitWindows[n]->DisplayBreakTime();
        // -1 marks that nothing has been found yet, so the first time is taken whatever it is.
        // Windows at 3600, 1800 and 7200 give 1800.
        if (earliest == -1 || shown < earliest) {
            earliest = shown;
        }
    }
    return earliest;
}

// Sends one time to every window, including those of splits without log items that the search left
// out, so the windows line up again after being scrolled apart.
void cPlayoutButtons::DisplayBreakInAllWindows(float BreakTime) {
    if (BreakTime < 0) {
        return;
    }
    for (int16_t n = 1; n <= NumberSplits() && n < static_cast<int16_t>(m_splitWindows.size()); ++n) {
        if (m_splitWindows[n] != nullptr) {
            m_splitWindows[n]->DisplayBreak(BreakTime);
        }
    }
}

void cPlayoutButtons::FocusFirstSplitWindow() {
    if (m_splitWindows[1] != nullptr) {
        m_splitWindows[1]->SetFocus();
    }
}
