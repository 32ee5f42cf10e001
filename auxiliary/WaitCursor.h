// The hourglass pointer while the program works and the user interface does not answer.
#pragma once

// Shown from construction to destruction; nested ones show it once. Nothing without a
// graphical application (headless runs and the tests of plain logic).
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_shown = false;
};
