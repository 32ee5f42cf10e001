// The keys of Qt's key events as the program's shortcut tables know them: Windows
// virtual-key codes and the Shift argument's bits (1 Shift, 2 Ctrl, 4 Alt).
#pragma once

#include <Qt>

#include <cstdint>

class QKeyEvent;

namespace VirtualKeys {

constexpr int16_t ShiftBit = 1;
constexpr int16_t CtrlBit = 2;
constexpr int16_t AltBit = 4;

// The virtual-key code of a Qt key; keys of the number pad (the keypad modifier) give the
// pad's own codes. A character typed with Shift gives the key it is on (US layout: "!" is
// the key of "1"). 0 for a key that has no code.
int16_t FromQtKey(int qtKey, Qt::KeyboardModifiers modifiers);
// The Shift argument's bits of the modifiers held.
int16_t ShiftBits(Qt::KeyboardModifiers modifiers);
// Both of a key press.
int16_t KeyCode(const QKeyEvent& event);
int16_t Shift(const QKeyEvent& event);

} // namespace VirtualKeys
