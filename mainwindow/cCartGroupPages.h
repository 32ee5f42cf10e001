// The split-group panel of the main window as rules: the page of 20 groups shown on the
// buttons, the six-tab strip with its "More" tab, the button and range-panel captions, the
// page guard against the strip's own clicks, and the group buttons' play.
#pragma once

#include "foundation/twGeneral.h"
#include "mainwindow/ISplitWindowControls.h"

#include <array>
#include <cstdint>
#include <string>

class ICartGroupPanelView;

// Where the panel's controls stand, in twips, inside the tab strip's area.
struct CartGroupPanelLayout {
    struct Box {
        int32_t Left = 0;
        int32_t Top = 0;
        int32_t Width = 0;
        int32_t Height = 0;
    };
    // The range picture, and button i and range panel i (1..20; the panels inside the picture).
    Box RangePicture;
    std::array<Box, 21> Buttons{};
    std::array<Box, 21> RangePanels{};
};
class IMainWindowNetwork;

// The tabs' captions as the strip shows them: each broken at blanks into lines ("\n").
struct TabCaptionLines {
    std::array<std::string, 6> Texts;
    // The most lines any caption takes.
    int16_t Lines = 1;
    // False when even MaxTabLines lines leave the captions longer than the strip.
    bool Fits = false;
};

class cCartGroupPages {
public:
    static constexpr int16_t NumberButtons = 20;
    static constexpr int16_t NumberRanges = 20;
    static constexpr int16_t NumberTabs = 6;
    static constexpr int16_t MoreTab = NumberTabs - 1;
    static constexpr int16_t MaxRangeBase = 380;
    // A tab's caption wraps onto at most this many lines; each line widens the tab strip.
    static constexpr int16_t MaxTabLines = 3;

    explicit cCartGroupPages(const SplitWindowList& splitWindows);

    // Wiring; either may stay null (nothing is shown, nothing sent).
    ICartGroupPanelView* View = nullptr;
    IMainWindowNetwork* Network = nullptr;
    // Measures a caption in the buttons' font, in twips, with the width of a button; while
    // unset the captions are not cut.
    void SetButtonTextMeasure(twGeneral::TextWidthFunction measure, int32_t buttonWidth);

    // ---- The page ----

    int16_t DisplayCartGroupRangeBase() const { return m_rangeBase; }
    // Shows the page of NewBase rounded down to a multiple of 20, redraws the buttons, then
    // with NotifyNetwork sends "DIS CG RG," + the base to every connection, and has every
    // split window resend its page. False, with nothing changed, outside 0..380.
    bool SetDisplayCartGroupRangeBase(int16_t NewBase, bool NotifyNetwork);
    // Rebuilds the tab and range-panel captions from the range names and re-applies the page
    // without telling the network.
    void UpdateCartGroupTabs();
    // Rebuilds the 20 button captions and enabled states of the page.
    void UpdateCartGroupDisplay();

    // ---- The range picture ----

    bool CartGroupRangesVisible() const { return m_rangesVisible; }
    void ToggleCartGroupRangeDisplay();
    void ShowCartGroupRangeDisplay();
    void HideCartGroupRangeDisplay();

    // ---- Input ----

    // Button 1..20 (the split windows' shortcut keys call it too): "CG PLAY" to the network,
    // then the group on every split; nothing while split groups are off.
    void hovCartGroup_Click(int16_t Index);
    // Range panel 1..20: its page, announced, and the range picture hidden.
    void pnlCartGroupRange_Click(int16_t Index);
    // The strip's selection changed to SelectedTab, by the user or by the program.
    void tbsCartGroups_Click(int16_t SelectedTab);
    // A mouse-up at Y on the strip: within the "More" tab, from MoreTop to just above
    // MoreBottom as the strip draws it, it toggles the range picture. The strip sizes its
    // tabs by their captions, so a fixed sixth of its height is not the tab.
    void tbsCartGroups_MouseUp(float Y, float MoreTop, float MoreBottom);
    // The highlight of a played group's button, for groups on the page shown.
    void SetCartGroupButtonHighlighted(int16_t Index, bool Highlighted);

    // The places of the buttons, the range picture and its panels on a tab strip of that
    // size whose tabs take a band TabHeight wide at its right.
    static CartGroupPanelLayout Layout(int32_t StripWidth, int32_t StripHeight, int32_t TabHeight);
    // The captions broken into the fewest lines (at most MaxTabLines) that let all six tabs,
    // each its widest line plus Padding long, stand along a strip of Length; each caption
    // broken where its widest line is narrowest. Measure and the lengths share one unit.
    static TabCaptionLines WrapTabCaptions(const std::array<std::string, NumberTabs>& Captions,
                                           int32_t Length, int32_t Padding,
                                           const twGeneral::TextWidthFunction& Measure);

    // ---- What is shown ----

    int16_t SelectedTab() const { return m_selectedTab; }
    bool PageGuard() const { return m_pageGuard; }
    // Tab 0..5, button and range panel 1..20; empty outside.
    std::string TabCaption(int16_t Tab) const;
    std::string ButtonCaption(int16_t Index) const;
    bool ButtonEnabled(int16_t Index) const;
    std::string RangePanelCaption(int16_t Index) const;

private:
    // The range's name from the coordinator's split-group store; empty without one.
    static std::string RangeName(int16_t Range);
    // The caption of group g on a button: its name, "Group " + g for an unnamed group in use,
    // cut to the button, and its longest length on a second line.
    std::string ButtonCaptionFor(int16_t GroupNo, bool InUse) const;
    void SelectTab(int16_t Tab);
    void SetTabCaption(int16_t Tab, const std::string& Caption);
    void FocusFirstSplitWindow();

    const SplitWindowList& m_splitWindows;
    int16_t m_rangeBase = 0;
    bool m_rangesVisible = false;
    bool m_pageGuard = false;
    int16_t m_selectedTab = 0;
    std::array<std::string, NumberTabs> m_tabCaptions;
    std::array<std::string, NumberButtons + 1> m_buttonCaptions;
    std::array<bool, NumberButtons + 1> m_buttonEnabled{};
    std::array<std::string, NumberRanges + 1> m_rangeCaptions;
    twGeneral::TextWidthFunction m_measure;
    int32_t m_buttonWidth = 0;
};
