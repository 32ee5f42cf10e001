// LumoraNet4ZE_FN: the shared playout shortcut keys, the network layer's start and stop trace
// steps and the remote-command hook.
#include "coordinator/LumoraNet4ZE_FN.h"

#include "coordinator/cBreakAccount.h"
#include "coordinator/cSplits.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/INetworkServices.h"
#include "foundation/twGeneral.h"

namespace LumoraNet4ZE_FN {

namespace {

// Virtual-key codes.
constexpr int16_t KeyBackspace = 8;
constexpr int16_t KeyPause = 19;
constexpr int16_t KeyEscape = 27;
constexpr int16_t KeySpace = 32;
constexpr int16_t KeyHome = 36;
constexpr int16_t KeyUp = 38;
constexpr int16_t KeyDown = 40;
constexpr int16_t Key0 = 48;
constexpr int16_t Key1 = 49;
constexpr int16_t Key9 = 57;
constexpr int16_t KeyQ = 81;
constexpr int16_t KeyNumpad0 = 96;
constexpr int16_t KeyNumpad9 = 105;

// Also the step between group pages: Alt with a digit shows a page starting at a multiple of 20,
// and ClickGroupButton reaches buttons 1 to 20.
constexpr int16_t kButtonsOnPage = 20;
constexpr int16_t kConsumed = 0;

// Without splits this gives a default SDate, so the play and dump commands still go out to the
// slaves, carrying that date.
SDate CurrentBreakDate() {
    return Splits != nullptr ? Splits->GetCurrentBreakDate() : SDate{};
}

// Digit 1..9 gives button 1..9 and 0 gives button 10; Shift moves to buttons 11..20.
void ClickGroupButton(int16_t digit, bool shift) {
    // Digit 0 with Shift becomes 10, then 20, the last button of a page.
    int16_t button = digit == 0 ? 10 : digit;
    if (shift) {
        button = static_cast<int16_t>(button + 10);
    }
    if (MainWindowServices != nullptr) {
        MainWindowServices->hovCartGroup_Click(button);
    }
}

} // namespace

bool InitialiseLumoraNetwork() {
    twGeneral::DebugLog("Started InitialiseLumoraNetwork", 5, 1);
    twGeneral::DebugLog("Finish OK", 5, 2);
    return true;
}

void TerminateLumoraNetwork() {
    twGeneral::DebugLog("Starting TerminateLumoraNetwork", 5, 1);
    twGeneral::DebugLog("Finish TerminateLumoraNetwork", 5, 2);
}

// The key tests run in order and each matching block returns, so at most one shortcut acts per key
// press. Splits, NetworkServices and MainWindowServices are each checked on their own: where one
// is null, its part is skipped and the key is still consumed or passed on as usual.
int16_t ProcessShortcutKey(int16_t KeyCode, int16_t Shift, const std::string& /*MediaReference*/,
                           bool /*FromPlayoutWindow*/) {
    // A bit test, so Ctrl may come with other modifiers: 6 (Ctrl and Alt) goes on, 5 (Shift and
    // Alt) leaves here.
    if ((Shift & CtrlMask) == 0) {
        return KeyCode;
    }
    const bool shift = (Shift & ShiftMask) != 0;
    const bool alt = (Shift & AltMask) != 0;

    // Each playout command goes to the slaves before the local action, even when the local
    // action then refuses, so that the slaves act in step.
    if (KeyCode == KeyEscape) {
        if (alt) {
            if (NetworkServices != nullptr) {
                NetworkServices->SendKill();
            }
            if (Splits != nullptr) {
                // The Command must be a named local that outlives the call. Its constructor has
                // the account record the current break and whether it is on air, and its
                // destructor compares that with the state afterwards, to note what the operator's
                // command stopped or passed over.
                const cBreakAccount::Command command(Splits, cAiredBreaks::By::Operator);
                Splits->KillAllOutput(0);
            }
        }
        // Escape is handed back even after a kill, so the window can still act on it.
        return KeyCode;
    }
    if (KeyCode == KeySpace || KeyCode == KeyQ) {
        // Read once, so that the slaves and the local play name the same break.
        const SDate current = CurrentBreakDate();
        if (NetworkServices != nullptr) {
            NetworkServices->SendBreakPlay(current);
        }
        if (Splits != nullptr) {
            const cBreakAccount::Command command(Splits, cAiredBreaks::By::Operator);
            Splits->BreakPlay(current, 0);
        }
        return kConsumed;
    }
    if (KeyCode == KeyBackspace) {
        // With Alt held nothing is re-cued, yet the key is still consumed.
        if (!alt) {
            if (NetworkServices != nullptr) {
                NetworkServices->SendBreakReCue();
            }
            if (Splits != nullptr) {
                const cBreakAccount::Command command(Splits, cAiredBreaks::By::Operator);
                Splits->BreakReCueCurrent(0);
            }
        }
        return kConsumed;
    }
    if (KeyCode == KeyPause) {
        if (alt) {
            if (NetworkServices != nullptr) {
                NetworkServices->SendCGDumpAll();
            }
            if (Splits != nullptr) {
                Splits->CartGroupDumpAll(0);
            }
        } else {
            if (NetworkServices != nullptr) {
                // The date is read before the local dump, which may change the current break.
                NetworkServices->SendBreakDump(CurrentBreakDate());
            }
            if (Splits != nullptr) {
                // The account ignores a dump reported outside a command; inside one, it leaves the
                // break out in the operator's name.
                const cBreakAccount::Command command(Splits, cAiredBreaks::By::Operator);
                Splits->BreakDump(true, 0);
            }
        }
        return kConsumed;
    }
    // Alt makes no difference on the numeric pad: code 96 gives digit 0 and so button 10, or 20
    // with Shift.
    if (KeyCode >= KeyNumpad0 && KeyCode <= KeyNumpad9) {
        ClickGroupButton(static_cast<int16_t>(KeyCode - KeyNumpad0), shift);
        return kConsumed;
    }
    if (KeyCode >= Key1 && KeyCode <= Key9) {
        const auto digit = static_cast<int16_t>(KeyCode - Key0);
        if (alt) {
            if (MainWindowServices != nullptr) {
                // The base counts the buttons before the page: digit 1 gives 0, digit 3 gives 40,
                // digit 9 gives 160.
                MainWindowServices->SetDisplayCartGroupRangeBase(
                    static_cast<int16_t>((digit - 1) * kButtonsOnPage), true);
            }
        } else {
            ClickGroupButton(digit, shift);
        }
        return kConsumed;
    }
    // Kept apart from 1 to 9 because the page formula would give -20 for 0; with Alt it toggles
    // the range display instead, and the key is passed on.
    if (KeyCode == Key0) {
        if (alt) {
            if (MainWindowServices != nullptr) {
                MainWindowServices->ToggleCartGroupRangeDisplay();
            }
            return KeyCode;
        }
        ClickGroupButton(0, shift);
        return kConsumed;
    }
    // Scrolling concerns this machine's display only: nothing is sent to the slaves, and the key
    // code is still returned.
    if (MainWindowServices != nullptr) {
        if (KeyCode == KeyUp) {
            MainWindowServices->ScrollDisplayUp();
        } else if (KeyCode == KeyDown) {
            MainWindowServices->ScrollDisplayDown();
        } else if (KeyCode == KeyHome) {
            MainWindowServices->ScrollToCurrent();
        }
    }
    return KeyCode;
}

bool ProcessRemoteCommand(const std::string& /*Source*/, const std::string& /*Command*/) {
    return false;
}

} // namespace LumoraNet4ZE_FN
