// Qt keys to virtual-key codes and modifier bits.
#include "controls/VirtualKeys.h"

#include <QKeyEvent>

#include <utility>

namespace VirtualKeys {

namespace {

// Keys whose code is not their character.
constexpr std::pair<int, int16_t> kNamedKeys[] = {
    {Qt::Key_Backspace, 8},
    {Qt::Key_Tab, 9},
    {Qt::Key_Backtab, 9},
    {Qt::Key_Clear, 12},
    {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},
    {Qt::Key_Shift, 16},
    {Qt::Key_Control, 17},
    {Qt::Key_Alt, 18},
    {Qt::Key_Pause, 19},
    {Qt::Key_CapsLock, 20},
    {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34},
    {Qt::Key_End, 35},
    {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},
    {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},
    {Qt::Key_Print, 44},
    {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},
    {Qt::Key_Meta, 91},
    {Qt::Key_Menu, 93},
    {Qt::Key_NumLock, 144},
    {Qt::Key_ScrollLock, 145},
    {Qt::Key_Semicolon, 186},
    {Qt::Key_Colon, 186},
    {Qt::Key_Equal, 187},
    {Qt::Key_Plus, 187},
    {Qt::Key_Comma, 188},
    {Qt::Key_Less, 188},
    {Qt::Key_Minus, 189},
    {Qt::Key_Underscore, 189},
    {Qt::Key_Period, 190},
    {Qt::Key_Greater, 190},
    {Qt::Key_Slash, 191},
    {Qt::Key_Question, 191},
    {Qt::Key_QuoteLeft, 192},
    {Qt::Key_AsciiTilde, 192},
    {Qt::Key_BracketLeft, 219},
    {Qt::Key_BraceLeft, 219},
    {Qt::Key_Backslash, 220},
    {Qt::Key_Bar, 220},
    {Qt::Key_BracketRight, 221},
    {Qt::Key_BraceRight, 221},
    {Qt::Key_Apostrophe, 222},
    {Qt::Key_QuoteDbl, 222},
    // The characters over the digits.
    {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
};

// The number pad's own keys.
constexpr std::pair<int, int16_t> kPadKeys[] = {
    {Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 107},  {Qt::Key_Minus, 109},
    {Qt::Key_Period, 110},   {Qt::Key_Comma, 110}, {Qt::Key_Slash, 111},
};

// X11 keysyms of the Pause key. With Ctrl held, X sends Break for it and Qt, which has no key
// for Break, reports key 0: the native keysym is then all that says Pause was pressed.
constexpr quint32 kXKeysymPause = 0xff13;
constexpr quint32 kXKeysymBreak = 0xff6b;
// The same code kNamedKeys gives Qt::Key_Pause, so Pause yields 19 with or without Ctrl held.
constexpr int16_t kVirtualKeyPause = 19;

} // namespace

// Digits, letters and function keys are worked out by arithmetic; the rest are looked up, in the
// pad's table first when the keypad modifier is set. A pad key that table lacks, such as Enter or
// an arrow, falls through to kNamedKeys and gets the main keyboard's code (Enter gives 13).
int16_t FromQtKey(int qtKey, Qt::KeyboardModifiers modifiers) {
    const bool pad = modifiers.testFlag(Qt::KeypadModifier);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
        // Qt's digit keys have their characters' values, so a main-row 5 is returned as 53, while
        // the pad's 5 gives 96 + 5 = 101.
        return static_cast<int16_t>(pad ? 96 + (qtKey - Qt::Key_0) : qtKey);
    }
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
        return static_cast<int16_t>(qtKey);
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
        // The function keys run on from 112 without a gap in both numberings: F5 gives 112 + 4 =
        // 116, F24 gives 135.
        return static_cast<int16_t>(112 + (qtKey - Qt::Key_F1));
    }
    // This search has to come before kNamedKeys, which holds the same signs with other codes: "+"
    // is 107 on the pad but 187 on the main keys, and "*" is 106 against the code of "8".
    if (pad) {
        for (const auto& [key, code] : kPadKeys) {
            if (key == qtKey) {
                return code;
            }
        }
    }
    for (const auto& [key, code] : kNamedKeys) {
        if (key == qtKey) {
            return code;
        }
    }
    // KeyCode takes this 0 as its cue to look at the native keysym.
    return 0;
}

// Each bit is added independently, so Shift with Ctrl gives 1 + 2 = 3. Other modifiers, Meta and
// the keypad one among them, leave no trace in the result.
int16_t ShiftBits(Qt::KeyboardModifiers modifiers) {
    int16_t bits = 0;
    if (modifiers.testFlag(Qt::ShiftModifier)) {
        bits |= ShiftBit;
    }
    if (modifiers.testFlag(Qt::ControlModifier)) {
        bits |= CtrlBit;
    }
    if (modifiers.testFlag(Qt::AltModifier)) {
        bits |= AltBit;
    }
    return bits;
}

int16_t KeyCode(const QKeyEvent& event) {
    const int16_t code = FromQtKey(event.key(), event.modifiers());
    // The keysym is consulted only after the Qt key gave no code, so it cannot override a key the
    // tables know.
    if (code == 0 &&
        (event.nativeVirtualKey() == kXKeysymBreak || event.nativeVirtualKey() == kXKeysymPause)) {
        return kVirtualKeyPause;
    }
    return code;
}

int16_t Shift(const QKeyEvent& event) {
    return ShiftBits(event.modifiers());
}

} // namespace VirtualKeys
