// Qt's keys as virtual-key codes and Shift bits, as the shortcut tables read them.
#include "controls/VirtualKeys.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace VirtualKeys;

TEST(VirtualKeysTest, KeysBecomeTheirVirtualKeyCodes) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        int16_t code;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers pad = Qt::KeypadModifier;
    const Case cases[] = {
        {Qt::Key_A, none, 65},
        {Qt::Key_Q, none, 81},
        {Qt::Key_Z, none, 90},
        {Qt::Key_0, none, 48},
        {Qt::Key_9, none, 57},
        {Qt::Key_0, pad, 96},
        {Qt::Key_9, pad, 105},
        {Qt::Key_Asterisk, pad, 106},
        {Qt::Key_Plus, pad, 107},
        {Qt::Key_Minus, pad, 109},
        {Qt::Key_Period, pad, 110},
        {Qt::Key_Slash, pad, 111},
        // Characters typed with Shift give the key they are on.
        {Qt::Key_Exclam, none, 49},
        {Qt::Key_At, none, 50},
        {Qt::Key_ParenRight, none, 48},
        {Qt::Key_Plus, none, 187},
        {Qt::Key_Underscore, none, 189},
        {Qt::Key_Question, none, 191},
        {Qt::Key_Backspace, none, 8},
        {Qt::Key_Tab, none, 9},
        {Qt::Key_Return, none, 13},
        {Qt::Key_Enter, pad, 13},
        {Qt::Key_Pause, none, 19},
        {Qt::Key_Escape, none, 27},
        {Qt::Key_Space, none, 32},
        {Qt::Key_PageUp, none, 33},
        {Qt::Key_End, none, 35},
        {Qt::Key_Home, none, 36},
        {Qt::Key_Left, none, 37},
        {Qt::Key_Up, none, 38},
        {Qt::Key_Down, none, 40},
        {Qt::Key_Home, pad, 36},
        {Qt::Key_Delete, none, 46},
        {Qt::Key_F1, none, 112},
        {Qt::Key_F12, none, 123},
        {Qt::Key_Control, none, 17},
        {Qt::Key_Semicolon, none, 186},
        {Qt::Key_Apostrophe, none, 222},
        {Qt::Key_unknown, none, 0},
        {Qt::Key_VolumeUp, none, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FromQtKey(c.key, c.modifiers), c.code) << std::hex << c.key;
    }
}

TEST(VirtualKeysTest, ModifiersBecomeShiftBits) {
    EXPECT_EQ(ShiftBits(Qt::NoModifier), 0);
    EXPECT_EQ(ShiftBits(Qt::ShiftModifier), 1);
    EXPECT_EQ(ShiftBits(Qt::ControlModifier), 2);
    EXPECT_EQ(ShiftBits(Qt::AltModifier), 4);
    EXPECT_EQ(ShiftBits(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier), 7);
    // Neither the number pad nor the Windows key is a Shift bit.
    EXPECT_EQ(ShiftBits(Qt::KeypadModifier | Qt::MetaModifier), 0);

    const QKeyEvent press(QEvent::KeyPress, Qt::Key_5, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(KeyCode(press), 101);
    EXPECT_EQ(Shift(press), 2);
}

TEST(VirtualKeysTest, PauseHeldWithModifiersIsPauseEvenWhenXReportsBreak) {
    // X11 turns Ctrl+Pause into the Break keysym, which Qt reports as key 0; Dump and Dump All
    // Groups hang on those keys.
    constexpr quint32 xkPause = 0xff13;
    constexpr quint32 xkBreak = 0xff6b;
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 keysym;
        int16_t code;
        int16_t shift;
    };
    const Case cases[] = {
        {0, Qt::ControlModifier, xkBreak, 19, 2},
        {0, Qt::ControlModifier | Qt::AltModifier, xkBreak, 19, 6},
        {0, Qt::NoModifier, xkPause, 19, 0},
        {Qt::Key_Pause, Qt::ControlModifier | Qt::AltModifier, xkPause, 19, 6},
        {Qt::Key_Pause, Qt::ShiftModifier, 0, 19, 1},
        // A key Qt does not know stays unknown unless X says it is Pause or Break.
        {0, Qt::ControlModifier, 0xff14, 0, 2},
    };
    for (const Case& c : cases) {
        const QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, 0, c.keysym, 0);
        EXPECT_EQ(KeyCode(press), c.code) << std::hex << c.keysym;
        EXPECT_EQ(Shift(press), c.shift) << std::hex << c.keysym;
    }
}
