// Recording fake of the main window's services: each call is noted as one text in order.
#pragma once

#include "foundation/IMainWindowServices.h"

#include <functional>
#include <string>
#include <vector>

class FakeMainWindowServices : public IMainWindowServices {
public:
    std::vector<std::string> Calls;
    int16_t RangeBase = 0; // what DisplayCartGroupRangeBase gives
    bool SetRangeBaseResult = true;
    bool RangesVisible = false; // what CartGroupRangesVisible gives
    // Runs after a page base was taken, as the main window then tells every split window.
    std::function<void()> AfterRangeBaseSet;

    int16_t DisplayCartGroupRangeBase() const override { return RangeBase; }
    void SetCartGroupButtonHighlighted(int16_t index, bool highlighted) override {
        Calls.push_back("SetCartGroupButtonHighlighted " + std::to_string(index) +
                        (highlighted ? " on" : " off"));
    }
    bool SetDisplayCartGroupRangeBase(int16_t newBase, bool notifyNetwork) override {
        Calls.push_back("SetDisplayCartGroupRangeBase " + std::to_string(newBase) +
                        (notifyNetwork ? " notify" : ""));
        if (SetRangeBaseResult) {
            RangeBase = static_cast<int16_t>(newBase - newBase % 20);
            if (AfterRangeBaseSet) {
                AfterRangeBaseSet();
            }
        }
        return SetRangeBaseResult;
    }
    void ToggleCartGroupRangeDisplay() override { Calls.push_back("ToggleCartGroupRangeDisplay"); }
    bool CartGroupRangesVisible() const override { return RangesVisible; }
    void ScrollDisplayUp() override { Calls.push_back("ScrollDisplayUp"); }
    void ScrollDisplayDown() override { Calls.push_back("ScrollDisplayDown"); }
    void ScrollToCurrent() override { Calls.push_back("ScrollToCurrent"); }
    void UpdateLoggingCaption() override { Calls.push_back("UpdateLoggingCaption"); }
    void hovCartGroup_Click(int16_t index) override {
        Calls.push_back("hovCartGroup_Click " + std::to_string(index));
    }
    // Back colour 0x10 + the renderer's number, panel colour 0x1000 + it: distinct and traceable;
    // or the colours these give, where a test needs the real ones.
    std::function<int32_t(Renderer)> BackColours;
    std::function<int32_t(Renderer)> PanelColours;
    int32_t RendererBackColour(Renderer renderer) const override {
        return BackColours ? BackColours(renderer) : 0x10 + static_cast<int32_t>(renderer);
    }
    int32_t RendererPanelColour(Renderer renderer) const override {
        return PanelColours ? PanelColours(renderer) : 0x1000 + static_cast<int32_t>(renderer);
    }
    std::vector<float> BreakMenuSeconds;      // the seconds of every popped-up break menu
    std::vector<MenuBreak> BreakMenus;        // and the whole break it was popped up for
    std::function<void()> WhileBreakMenuOpen; // runs while the menu is "open"
    void PopupBreakMenu(const MenuBreak& Break) override {
        Calls.push_back("PopupBreakMenu");
        BreakMenuSeconds.push_back(Break.Seconds);
        BreakMenus.push_back(Break);
        if (WhileBreakMenuOpen) {
            WhileBreakMenuOpen();
        }
    }
    void ViewLogSplit(int16_t index) override { Calls.push_back("ViewLogSplit " + std::to_string(index)); }
};
