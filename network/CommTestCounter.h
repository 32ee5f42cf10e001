// The count of the test window: how many test commands the serial master sent since the
// window was last opened. The window only shows Shown and CountText and presses OK.
#pragma once

#include <functional>
#include <string>

class CommTestCounter {
public:
    // Opens the window when it is closed (loading it starts the count at "0"), then adds one.
    void TestCommandReceived();
    // "OK": the window closes, so the next test command counts from 1 again.
    void Close();
    // The window is to show Shown and CountText anew; raised by both operations above.
    std::function<void()> Changed;
    bool Shown() const { return m_shown; }
    // The counter label's text.
    const std::string& CountText() const { return m_countText; }

private:
    bool m_shown = false;
    std::string m_countText = "0";
};
