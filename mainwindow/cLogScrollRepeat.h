// The auto-repeat of the main window's two log scroll panels: a click scrolls one break; a
// held panel scrolls after 0.5 s and then every 0.1 s, and the click that ends such a press
// adds no step. Driven by the program's timer through Tick, and by tests with the manual clock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class cLogScrollRepeat {
public:
    enum Direction : int16_t { Up = 0, Down = 1 };

    static constexpr int32_t FirstInterval = 500;
    static constexpr int32_t RepeatInterval = 100;

    // One scroll step each way; unset, a step does nothing.
    std::function<void()> ScrollUp;
    std::function<void()> ScrollDown;

    // The panel is pressed: the timer starts with its first interval, from now.
    void MouseDown(Direction Panel);
    // The panel is released: the timer stops and the panel's done mark is cleared.
    void MouseUp(Direction Panel);
    // The panel's click: one step, unless the press it ends has already scrolled. The panel
    // may raise its click before or after its release; either way the mark is seen.
    void Click(Direction Panel);
    // One timer event: the later interval, and one step in the timer's direction.
    void TimerScroll_Timer();
    // Raises the timer events that are due at now (milliseconds on the program's clock).
    void Tick(int64_t NowMs);

    bool TimerEnabled() const { return m_timerEnabled; }
    int32_t TimerInterval() const { return m_interval; }
    // "0" up, "1" down.
    const std::string& TimerTag() const { return m_timerTag; }
    // "DONE" once the timer has scrolled during the panel's press; empty otherwise.
    const std::string& PanelTag(Direction Panel) const { return m_panelTag[Panel]; }

private:
    void Step(Direction Panel);

    bool m_timerEnabled = false;
    int32_t m_interval = FirstInterval;
    int64_t m_dueMs = 0;
    std::string m_timerTag;
    std::string m_panelTag[2];
    // The press that the last release ended had scrolled; its click, arriving after the
    // release, adds nothing.
    bool m_releasedAfterRepeat[2] = {false, false};
};
