// The split-group editor's rules without its widgets: the private working copy of the range
// names, the 400 group definitions and every split's cart lists, taken when the editor opens;
// the texts and colours of the tree's nodes; the stretch fields; and the commit that hands the
// working copy to the live objects and writes every split-group file.
#pragma once

#include "foundation/cCartGroup.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class cSettings;
class cSplits;

class SplitGroupEditorModel {
public:
    static constexpr int16_t NumberGroups = 400;
    static constexpr int16_t NumberRanges = 20;
    static constexpr int16_t GroupsPerRange = 20;
    static constexpr int16_t MaxSplits = 12;

    // The stretch fields of a group as the group frame shows them.
    struct StretchField {
        bool CheckEnabled = false;
        bool Ticked = false;
        bool BoxEnabled = false;
        bool LabelEnabled = false;
        std::string BoxText;
        bool operator==(const StretchField&) const = default;
    };

    SplitGroupEditorModel(cSplits& splits, const cSettings& settings);

    // Takes the working copy from the live objects; the live lists are not touched until
    // Commit. Also what a reload after an outside change does.
    void Load();

    int16_t NumberSplits() const { return m_numberSplits; }
    std::string SplitName(int16_t s) const;

    static int16_t RangeOfGroup(int16_t g) { return static_cast<int16_t>((g - 1) / GroupsPerRange + 1); }
    static int16_t FirstGroupOfRange(int16_t r) { return static_cast<int16_t>(GroupsPerRange * (r - 1) + 1); }

    // ---- Ranges ----
    // The name as stored in the working copy; empty outside 1..20.
    std::string RangeName(int16_t r) const;
    // Stores the typed name without its surrounding blanks; ignored outside 1..20.
    void SetRangeName(int16_t r, const std::string& typed);
    // The node's text once the name has been edited: "<No Title>" for an empty name.
    std::string RangeNodeText(int16_t r) const;

    // ---- Groups (each setter ignores a group outside 1..400) ----
    const cCartGroup& Group(int16_t g) const;
    void SetGroupName(int16_t g, const std::string& typed);
    void SetSelectionMode(int16_t g, bool random);
    void SetMute(int16_t g, bool mute);
    // "(" + number + ") " + the name, or "<No Title>" for an empty name.
    std::string GroupNodeText(int16_t g) const;
    // A group whose node is greyed: no split 1..NumberSplits has a cart for it.
    bool GroupGreyed(int16_t g) const;

    // ---- Stretch ----
    StretchField StretchFieldFor(int16_t g) const;
    // The stretch box's Change: its value when ticked, else 0.
    void SetRequiredLength(int16_t g, bool ticked, const std::string& boxText);
    // What the stretch box shows once it loses the focus: its numeric value written plainly.
    static std::string PlainNumberText(const std::string& boxText);

    // ---- Carts ----
    // The working list of group g on split s; the one list kept for numbers outside range.
    std::vector<std::string>& Carts(int16_t s, int16_t g);
    const std::vector<std::string>& Carts(int16_t s, int16_t g) const;

    // ---- Outside changes and commit ----
    // True when the definitions or a split's lists were read again from their files since
    // Load (another program changed them and the main loop reloaded them), or the profile now
    // has another number of splits.
    bool ReloadedSinceLoad() const;
    // True when another program has asked for a reload in CartGroups.ini or a split's
    // SplitCartGroups<N>.ini that the main loop has not yet carried out.
    bool ReloadRequested() const;
    // Either of the two: confirming now would overwrite another program's change.
    bool ChangedOutside() const { return ReloadedSinceLoad() || ReloadRequested(); }
    // Carries out any reload another program asked for, names the unnamed groups that have
    // carts as the main loop does after a reload, and takes the working copy afresh: the
    // edits are lost.
    void ReloadFromFiles();
    // What a commit saved and what it could not.
    struct CommitOutcome {
        // "<file>: <reason>" for each file that could not be written, in the order written.
        std::vector<std::string> Failed;
        // The names of the splits whose lists were saved, and whether the definitions were.
        std::vector<std::string> SavedSplits;
        bool DefinitionsSaved = false;
        // The warning to show when anything failed; empty when everything was saved.
        std::string Message;
        bool Saved() const { return Failed.empty(); }
    };
    // Hands the working copy to the live objects and writes them: each split's lists and then
    // its SplitCartGroups<N>.ini, then the ranges and groups and CartGroups.ini (each file
    // with "ReloadNeeded" "0"); then names the unnamed groups that have carts, in memory
    // only. A file that cannot be written gets its live objects back as they were, so that
    // what runs (and what the master reads) is what the files hold; the working copy keeps
    // the edits for another try.
    CommitOutcome Commit();

private:
    // A pair stored at Load: which reads the working copy was taken from.
    struct Stamps {
        uint64_t Definitions = 0;
        std::array<uint64_t, MaxSplits> Splits{};
        int16_t NumberSplits = 0;
        bool operator==(const Stamps&) const = default;
    };
    Stamps CurrentStamps() const;
    // One split's lists handed over and written; false (the lists as they were) on failure.
    bool CommitSplit(int16_t s, std::string& problem);
    // The ranges and groups handed over and written; false (all as they were) on failure.
    bool CommitDefinitions(std::string& problem);
    bool ValidGroup(int16_t g) const { return g >= 1 && g <= NumberGroups; }

    cSplits& m_splits;
    const cSettings& m_settings;
    int16_t m_numberSplits = 0;
    std::array<std::string, NumberRanges> m_rangeNames;
    std::array<cCartGroup, NumberGroups> m_groups;
    std::array<std::array<std::vector<std::string>, NumberGroups>, MaxSplits> m_carts;
    std::vector<std::string> m_outside;
    Stamps m_loadedFrom;
};
