// The playout shortcut keys every window shares (Ctrl with a key plays, re-cues or dumps the
// current break, dumps the split groups, kills all output, fires the split-group buttons,
// chooses the group page and scrolls the split logs), the network layer's start and stop
// trace steps, and the hook for remote commands the split windows do not know. The break
// length and play-record helpers of the same module live with the split engine.
#pragma once

#include <cstdint>
#include <string>

namespace LumoraNet4ZE_FN {

// Bits of the Shift argument of ProcessShortcutKey.
constexpr int16_t ShiftMask = 1;
constexpr int16_t CtrlMask = 2;
constexpr int16_t AltMask = 4;

// Writes the start-up trace steps of the network layer. Always True.
bool InitialiseLumoraNetwork();
// Writes the shut-down trace steps of the network layer.
void TerminateLumoraNetwork();

// A window's key-down: KeyCode is the virtual-key code, Shift the held modifiers (ShiftMask,
// CtrlMask, AltMask). Commands that change playout go to the slaves first and are then carried
// out here as local actions. Returns the key code the window goes on with, 0 when the shortcut
// consumed the key. The media reference and the flag tell which window asks; no key depends
// on them.
int16_t ProcessShortcutKey(int16_t KeyCode, int16_t Shift, const std::string& MediaReference,
                           bool FromPlayoutWindow);

// A remote-control command line the split window's protocol does not handle itself. There are
// no such commands: always False, so that the remote hears that the command failed.
bool ProcessRemoteCommand(const std::string& Source, const std::string& Command);

} // namespace LumoraNet4ZE_FN
