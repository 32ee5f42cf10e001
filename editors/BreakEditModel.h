// The break editor's rules without its widgets: the column geometry in twips, the break loaded
// from every split, the per-split lists with their add, remove and move commands and the
// button-state rule, the time-stretch setting and its validation, and the save into every
// split's log.
#pragma once

#include "editors/IBreakEditSplits.h"
#include "platform/SDate.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class BreakEditModel {
public:
    static constexpr int16_t MostSplits = 12;
    // What the length box shows with no digit typed: the mask "##:##" with "_" as prompt.
    static constexpr const char* LengthPrompt = "__:__";
    static constexpr const char* InvalidLengthWarning =
        "You must enter a valid length to Time Stretch the Break to";
    // The cart box takes at most this many digits.
    static constexpr int32_t CartDigits = 5;

    // ---- Geometry, in twips ----

    // The left edges of one column's controls on the scrolled area (their tops and heights are
    // the design template's).
    struct ColumnPlaces {
        int32_t NameLeft = 0;
        int32_t CartBoxLeft = 0;
        int32_t CartBoxWidth = 0;
        int32_t BrowseLeft = 0;
        int32_t AddLeft = 0;
        int32_t ListLeft = 0;
        int32_t ListWidth = 0;
        // The remove, up and down buttons.
        int32_t ButtonsLeft = 0;
    };
    struct Layout {
        std::vector<ColumnPlaces> Columns; // [0] is split 1
        int32_t DescriptionWidth = 0;      // the list's "DESC" column
        int32_t SplitsWidth = 0;           // the area that carries the columns
        bool ViewportBorder = false;
        int32_t ViewportWidth = 0; // outer width
        bool ScrollBarVisible = false;
        int32_t ScrollMaximum = 0;
        int32_t ScrollLargeChange = 0;
        int32_t ScrollSmallChange = 0;
        int32_t ScrollBarWidth = 0;
        int32_t InfoTabWidth = 0;
        int32_t BreaksTabWidth = 0;
        int32_t DialogInnerWidth = 0;
        int32_t CancelLeft = 0;
        int32_t OkLeft = 0;
    };
    // Design places of the template column and the fixed controls.
    static constexpr int32_t CartBoxTop = 360;
    static constexpr int32_t CartBoxHeight = 375;
    static constexpr int32_t ButtonSize = 375;
    static constexpr int32_t NameTop = 60;
    static constexpr int32_t NameWidth = 2355;
    static constexpr int32_t NameHeight = 255;
    static constexpr int32_t ListTop = 780;
    static constexpr int32_t ListHeight = 3360;
    static constexpr int32_t UpTop = 1260;
    static constexpr int32_t DownTop = 1680;
    static constexpr int32_t ViewportLeft = 120;
    static constexpr int32_t ViewportTop = 120;
    static constexpr int32_t ViewportHeight = 4575;
    static constexpr int32_t SplitsHeight = 4200;
    static constexpr int32_t ScrollBarTop = 4230;
    static constexpr int32_t ScrollBarHeight = 285;
    static constexpr int32_t TabsLeft = 120;
    static constexpr int32_t InfoTop = 180;
    static constexpr int32_t InfoHeight = 1395;
    static constexpr int32_t BreaksTop = 1680;
    static constexpr int32_t BreaksHeight = 4815;
    static constexpr int32_t DialogHeight = 7065;
    static constexpr int32_t CommandTop = 6600;
    static constexpr int32_t CommandWidth = 1275;
    static constexpr int32_t CommandHeight = 375;
    // The list's columns "HDREF", "DESC", "DUR" (hidden) and "LENGTH".
    static constexpr std::array<int32_t, 4> ListColumnWidths = {550, 1350, 0, 500};

    // The layout for NumberSplits columns (1..12); BorderWidth is what a single border adds to
    // the viewport's width (outer minus inner). DescriptionWidth, when wider than designed (a
    // font that needs more room), widens each column's list and cart box by as much and moves
    // everything after them on.
    static Layout LayoutFor(int16_t NumberSplits, int32_t BorderWidth,
                            int32_t DescriptionWidth = ListColumnWidths[1]);

    // ---- The break ----

    struct Column {
        std::string Name;
        // A split that has another day's log loaded than the edited one: shown, not edited,
        // not saved. Note says which log it holds.
        bool ReadOnly = false;
        std::string Note;
        // The editable copy of the split's break, without its time-stretch item.
        ItemListPtr Items;
        // The selected row, 1-based; 0 none.
        int32_t Selected = 0;
        // The split's log holds the break at the edited time (as loaded, then as saved).
        bool HasBreak = false;
        // The log the column was loaded from (the split's BreaksStamp then, or after the
        // editor's own change of it), and what the break loaded is apart from its time.
        uint64_t Stamp = 0;
        BreakReferences::Set References;
    };
    struct ButtonStates {
        bool Remove = false;
        bool Up = false;
        bool Down = false;
    };
    struct SaveOutcome {
        // Nothing was touched: the length was refused (Message says why).
        bool Refused = false;
        // The splits whose log could not be saved; the dialog stays open with the edits.
        std::vector<int16_t> Failed;
        std::string Message;
        // Some split's log was saved and the master told "LOG EDITED".
        bool Saved = false;
        // The dialog may close.
        bool Close = false;
        // The scheduler delivered a new log of a split (or its log was read again) while the
        // editor stood: nothing was written into it, Message says so, and the edits are given
        // up. The break where the logs now hold it, to be loaded again; Day 0 where they hold
        // it no more (the editor closes).
        bool LogReplaced = false;
        SDate ReloadAt{0, -1.0f};
    };
    static constexpr const char* LogReplacedWarning =
        "The scheduler delivered a new log while the break editor stood open, so your edits were not saved.";

    explicit BreakEditModel(IBreakEditSplits& splits);

    // Loads every split's break at exactly the date's time of day from the log it has loaded.
    void LoadBreak(const SDate& date);
    const SDate& EditBreakDate() const { return m_editBreakDate; }
    int16_t NumberSplits() const { return static_cast<int16_t>(m_columns.size()); }
    // "Edit Log : " + the date-time.
    std::string Caption() const;
    // The day in the user's locale's long date form; the time of day "hh:mm:ss".
    std::string BreakDateText() const;
    std::string BreakTimeText() const;

    // Split 1..NumberSplits.
    const Column& ColumnOf(int16_t Split) const;
    // The four texts of a row: cart, title, audio length as a number, audio length as length
    // text.
    static std::array<std::string, 4> RowTexts(const LogItem& item);

    // ---- Time stretch ----
    // The check box can be changed only with log breaks time-stretched; the length box is
    // editable only while the box is also checked.
    bool CheckEnabled() const;
    bool Checked() const { return m_checked; }
    void SetChecked(bool checked) { m_checked = checked; }
    bool LengthEnabled() const { return m_checked && CheckEnabled(); }
    // The length box as shown, "mm:ss" with "_" in a position not typed.
    const std::string& LengthText() const { return m_lengthText; }
    void SetLengthText(const std::string& text) { m_lengthText = text; }
    // Seconds as the length box shows them; lengths beyond its two digits of minutes show as
    // "99:59".
    static std::string LengthBoxText(double seconds);

    // ---- Editing one column ----
    // A cart box text the box may hold: digits only, at most CartDigits of them.
    static bool CartTextAcceptable(const std::string& text);
    // Appends the cart typed (as typed) with what the media library knows of it; False (and
    // nothing added) for a text that is not a cart number above 0.
    bool AddCart(int16_t Split, const std::string& CartText);
    void Select(int16_t Split, int32_t Row);
    // Removes the selected item; CartText gets its cart number without leading zeros so that
    // it can be added again. False without a selected row.
    bool RemoveSelected(int16_t Split, std::string& CartText);
    // Moves the selected item one place; False (nothing moved) at the end it cannot pass.
    bool MoveUp(int16_t Split);
    bool MoveDown(int16_t Split);
    // The remove, up and down buttons for row k (1-based, 0 none) of n rows.
    static ButtonStates ButtonRule(int32_t k, int32_t n);
    ButtonStates ButtonsOf(int16_t Split) const;

    // ---- OK ----
    SaveOutcome Save();
    // Where the break loaded stands in the logs now open: found by each split that held it, by
    // what it is, where the scheduler left it; the time loaded where no split held it; Day 0
    // where the logs hold it no more.
    SDate BreakNow() const;

private:
    Column* Editable(int16_t Split);
    // A split whose column may be saved has had its log replaced since the column was loaded;
    // a split no longer set up is not one (its save fails and is named).
    bool LogReplacedUnder(int16_t Split) const;
    // Fills the outcome of a save refused because a log was replaced: where the break stands
    // now, and what the operator is told (Saved names the splits saved before).
    void RefuseOverNewerLog(SaveOutcome& outcome, const std::vector<int16_t>& Saved) const;
    LogItemPtr NewItem(const std::string& reference) const;

    IBreakEditSplits& m_splits;
    SDate m_editBreakDate{0, 0.0f};
    std::vector<Column> m_columns;
    bool m_checked = false;
    std::string m_lengthText = LengthPrompt;
};
