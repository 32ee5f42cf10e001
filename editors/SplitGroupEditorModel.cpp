// The split-group editor's working copy and its commit.
#include "editors/SplitGroupEditorModel.h"

#include "coordinator/cSplits.h"
#include "foundation/cCartGroups.h"
#include "foundation/cSettings.h"
#include "foundation/twGeneral.h"
#include "platform/GeneralHelper.h"
#include "platform/IniRegistryHelper.h"
#include "split/AdvertLog_FN.h"
#include "split/cCartGroupSplit.h"
#include "split/cSplit.h"

#include <algorithm>

namespace {

// Keeps an editable copy of the range names, the groups and each split's cart lists apart from the
// live objects in m_splits. Load fills the copy and records read stamps, and the getters and
// setters then work on the copy alone, taking numbers from 1 and storing at index number - 1.
// ReloadedSinceLoad compares fresh stamps with the recorded ones, while ReloadRequested looks at
// flags in the files. Commit pushes the copy into the live objects file by file and puts back
// those whose file fails. kNoGroup is what Group refers to for a number outside the range.
const cCartGroup kNoGroup;

} // namespace

SplitGroupEditorModel::SplitGroupEditorModel(cSplits& splits, const cSettings& settings)
    : m_splits(splits), m_settings(settings) {}

// Every slot is overwritten, including those of splits the profile does not have, so a second Load
// leaves nothing of the earlier edits behind.
void SplitGroupEditorModel::Load() {
    // Clamped because the count bounds indexes into m_carts: a profile reporting 14 splits is
    // edited as 12.
    m_numberSplits = std::clamp<int16_t>(m_splits.NumberSplits(), 0, MaxSplits);
    m_loadedFrom = CurrentStamps();
    cCartGroups* definitions = m_splits.CartGroups();
    for (int16_t r = 1; r <= NumberRanges; ++r) {
        m_rangeNames[r - 1] = definitions != nullptr ? definitions->CartGroupRangeName(r) : std::string();
    }
    for (int16_t g = 1; g <= NumberGroups; ++g) {
        const auto live = definitions != nullptr ? definitions->CartGroup(g) : nullptr;
        m_groups[g - 1] = live != nullptr ? *live : cCartGroup{};
        for (int16_t s = 1; s <= MaxSplits; ++s) {
            std::vector<std::string>& carts = m_carts[s - 1][g - 1];
            carts.clear();
            // Above m_numberSplits no split is looked up, so those lists simply stay empty.
            cSplit* split = s <= m_numberSplits ? m_splits.Split(s) : nullptr;
            const cCartGroupSplit* rotation = split != nullptr ? split->CartGroupSplit(g) : nullptr;
            if (rotation != nullptr) {
                carts = rotation->HDReferences;
            }
        }
    }
}

std::string SplitGroupEditorModel::SplitName(int16_t s) const {
    const cSplit* split = s >= 1 && s <= m_numberSplits ? m_splits.Split(s) : nullptr;
    return split != nullptr ? split->SplitName : std::string();
}

std::string SplitGroupEditorModel::RangeName(int16_t r) const {
    return r >= 1 && r <= NumberRanges ? m_rangeNames[r - 1] : std::string();
}

void SplitGroupEditorModel::SetRangeName(int16_t r, const std::string& typed) {
    if (r >= 1 && r <= NumberRanges) {
        m_rangeNames[r - 1] = twGeneral::TrimBlanks(typed);
    }
}

// A range outside 1..20 also reads "<No Title>", since RangeName gives an empty name for it.
std::string SplitGroupEditorModel::RangeNodeText(int16_t r) const {
    const std::string name = RangeName(r);
    return name.empty() ? "<No Title>" : name;
}

const cCartGroup& SplitGroupEditorModel::Group(int16_t g) const {
    return ValidGroup(g) ? m_groups[g - 1] : kNoGroup;
}

void SplitGroupEditorModel::SetGroupName(int16_t g, const std::string& typed) {
    if (ValidGroup(g)) {
        m_groups[g - 1].GroupName = twGeneral::TrimBlanks(typed);
    }
}

void SplitGroupEditorModel::SetSelectionMode(int16_t g, bool random) {
    if (ValidGroup(g)) {
        m_groups[g - 1].SelectionMode = random ? 1 : 0;
    }
}

void SplitGroupEditorModel::SetMute(int16_t g, bool mute) {
    if (ValidGroup(g)) {
        // A muted group is stored as -1, not 1.
        m_groups[g - 1].Mute = mute ? int16_t{-1} : int16_t{0};
    }
}

std::string SplitGroupEditorModel::GroupNodeText(int16_t g) const {
    const std::string& name = Group(g).GroupName;
    return "(" + GeneralHelper::LongToText(g) + ") " + (name.empty() ? std::string("<No Title>") : name);
}

// Only the splits counted at Load matter, and the working lists are read, so removing a group's
// last cart greys it before any commit. A group outside 1..400 has no carts anywhere and counts as
// greyed.
bool SplitGroupEditorModel::GroupGreyed(int16_t g) const {
    for (int16_t s = 1; s <= m_numberSplits; ++s) {
        if (!Carts(s, g).empty()) {
            return false;
        }
    }
    return true;
}

// The tick is not stored anywhere: it follows from a length above 0 while the setting is on. With
// the setting on and a length of 0, the check box is enabled but unticked, and the box is disabled
// showing "10", which is display text and not the group's length.
SplitGroupEditorModel::StretchField SplitGroupEditorModel::StretchFieldFor(int16_t g) const {
    StretchField field;
    const float length = Group(g).RequiredLength;
    field.CheckEnabled = m_settings.TimeStretchCartGroups;
    field.LabelEnabled = m_settings.TimeStretchCartGroups;
    field.Ticked = m_settings.TimeStretchCartGroups && length > 0;
    // A length stored while stretching is off is neither shown nor changed.
    field.BoxText = field.Ticked ? GeneralHelper::SingleToText(length) : "10";
    field.BoxEnabled = field.Ticked;
    return field;
}

// Unticking stores 0 and so drops the earlier length. A ticked box whose text yields 0 comes back
// unticked from StretchFieldFor.
void SplitGroupEditorModel::SetRequiredLength(int16_t g, bool ticked, const std::string& boxText) {
    if (ValidGroup(g)) {
        m_groups[g - 1].RequiredLength =
            ticked ? static_cast<float>(AdvertLog_FN::LeadingNumber(boxText)) : 0.0f;
    }
}

// Uses the same conversion as SetRequiredLength, narrowing to float included, so the box shows the
// number that was stored.
std::string SplitGroupEditorModel::PlainNumberText(const std::string& boxText) {
    return GeneralHelper::SingleToText(static_cast<float>(AdvertLog_FN::LeadingNumber(boxText)));
}

std::vector<std::string>& SplitGroupEditorModel::Carts(int16_t s, int16_t g) {
    if (s < 1 || s > MaxSplits || !ValidGroup(g)) {
        // Cleared on every such call, so whatever a caller wrote through an earlier out-of-range
        // reference is gone and does not turn up under another number.
        m_outside.clear();
        return m_outside;
    }
    return m_carts[s - 1][g - 1];
}

const std::vector<std::string>& SplitGroupEditorModel::Carts(int16_t s, int16_t g) const {
    static const std::vector<std::string> none;
    if (s < 1 || s > MaxSplits || !ValidGroup(g)) {
        return none;
    }
    return m_carts[s - 1][g - 1];
}

// Absent definitions or splits get stamp 0, so one appearing or vanishing can show as a difference
// too. The number of splits is kept unclamped, unlike m_numberSplits, so a change from 13 to 14 is
// still noticed.
SplitGroupEditorModel::Stamps SplitGroupEditorModel::CurrentStamps() const {
    Stamps stamps;
    const cCartGroups* definitions = m_splits.CartGroups();
    stamps.Definitions = definitions != nullptr ? definitions->ReadStamp() : 0;
    stamps.NumberSplits = m_splits.NumberSplits();
    for (int16_t s = 1; s <= MaxSplits; ++s) {
        const cSplit* split = s <= stamps.NumberSplits ? m_splits.Split(s) : nullptr;
        stamps.Splits[s - 1] = split != nullptr ? split->CartGroupsReadStamp() : 0;
    }
    return stamps;
}

bool SplitGroupEditorModel::ReloadedSinceLoad() const {
    return !(CurrentStamps() == m_loadedFrom);
}

bool SplitGroupEditorModel::ReloadRequested() const {
    // An object without a file name cannot have a request pending, so no read is tried for it.
    const auto requested = [](const std::string& file) {
        return !file.empty() && IniRegistryHelper::ReadIniInt("General", "ReloadNeeded", 0, file) != 0;
    };
    const cCartGroups* definitions = m_splits.CartGroups();
    if (definitions != nullptr && requested(definitions->FileName())) {
        return true;
    }
    for (int16_t s = 1; s <= m_splits.NumberSplits(); ++s) {
        const cSplit* split = m_splits.Split(s);
        if (split != nullptr && requested(split->CartGroupsFileName())) {
            return true;
        }
    }
    return false;
}

void SplitGroupEditorModel::ReloadFromFiles() {
    bool reloaded = false;
    if (cCartGroups* definitions = m_splits.CartGroups(); definitions != nullptr) {
        reloaded = definitions->CheckForCGUpdates();
    }
    for (int16_t s = 1; s <= m_splits.NumberSplits(); ++s) {
        // The check runs for each split even after one has reloaded; stopping at the first would
        // leave the others' requests pending.
        if (cSplit* split = m_splits.Split(s); split != nullptr && split->CheckForCGUpdates()) {
            reloaded = true;
        }
    }
    if (reloaded) {
        // Must come before Load, so that names given here are part of the new working copy.
        m_splits.CheckCartGroupNames();
    }
    Load();
}

// The lists go into the live split first because WriteCartGroups writes from there; the old ones
// are kept until the write has succeeded.
bool SplitGroupEditorModel::CommitSplit(int16_t s, std::string& problem) {
    cSplit* split = m_splits.Split(s);
    if (split == nullptr) {
        return true;
    }
    struct Before {
        std::vector<std::string> HDReferences;
        int16_t LastItemPlayed = 0;
    };
    std::vector<Before> before(NumberGroups);
    for (int16_t g = 1; g <= NumberGroups; ++g) {
        cCartGroupSplit* rotation = split->CartGroupSplit(g);
        if (rotation == nullptr) {
            continue;
        }
        before[g - 1] = {rotation->HDReferences, rotation->LastItemPlayed};
        rotation->HDReferences = m_carts[s - 1][g - 1];
        // The rotation goes on from where it stood; a list now shorter than that place
        // ends it at its last cart, so the next in-order play wraps to the first.
        const auto count = static_cast<int16_t>(std::min<std::size_t>(rotation->HDReferences.size(), 32767));
        // With place 5, a list cut to 3 carts gives 3, while one grown to 8 leaves it at 5. The
        // count is capped at 32767 so that it fits the 16-bit place.
        rotation->LastItemPlayed = std::min(rotation->LastItemPlayed, count);
    }
    if (split->WriteCartGroups(false)) {
        return true;
    }
    problem = split->CartGroupsFileName().empty()
                  ? "Split " + GeneralHelper::LongToText(s) + " has no split-group file to write"
                  : IniRegistryHelper::LastFileProblem();
    // Groups without a rotation were skipped when saving and are skipped here, so their blank
    // entries in before are not used.
    for (int16_t g = 1; g <= NumberGroups; ++g) {
        if (cCartGroupSplit* rotation = split->CartGroupSplit(g); rotation != nullptr) {
            rotation->HDReferences = std::move(before[g - 1].HDReferences);
            rotation->LastItemPlayed = before[g - 1].LastItemPlayed;
        }
    }
    return false;
}

bool SplitGroupEditorModel::CommitDefinitions(std::string& problem) {
    cCartGroups* definitions = m_splits.CartGroups();
    if (definitions == nullptr) {
        return true;
    }
    std::array<std::string, NumberRanges> rangesBefore;
    std::vector<cCartGroup> groupsBefore(NumberGroups);
    for (int16_t r = 1; r <= NumberRanges; ++r) {
        rangesBefore[r - 1] = definitions->CartGroupRangeName(r);
        definitions->SetCartGroupRangeName(r, m_rangeNames[r - 1]);
    }
    for (int16_t g = 1; g <= NumberGroups; ++g) {
        // The group's contents are assigned into the existing live object, which itself stays in
        // place, and the same holds for the way back below.
        if (const auto live = definitions->CartGroup(g); live != nullptr) {
            groupsBefore[g - 1] = *live;
            *live = m_groups[g - 1];
        }
    }
    if (definitions->WriteCartGroupInfo(false)) {
        return true;
    }
    problem = definitions->FileName().empty() ? "There is no split-group file to write"
                                              : IniRegistryHelper::LastFileProblem();
    for (int16_t r = 1; r <= NumberRanges; ++r) {
        definitions->SetCartGroupRangeName(r, rangesBefore[r - 1]);
    }
    for (int16_t g = 1; g <= NumberGroups; ++g) {
        if (const auto live = definitions->CartGroup(g); live != nullptr) {
            *live = groupsBefore[g - 1];
        }
    }
    return false;
}

SplitGroupEditorModel::CommitOutcome SplitGroupEditorModel::Commit() {
    CommitOutcome outcome;
    // The live objects are looked up again here: a reload while the editor was open has
    // replaced the ones there were at Load.
    const int16_t splits = std::min<int16_t>(m_numberSplits, m_splits.NumberSplits());
    // Bounded by the smaller of the two counts: with 3 splits at Load and 5 now, only 1 to 3 have
    // a working copy to save. A failure does not stop the loop, so the remaining files are still
    // tried.
    for (int16_t s = 1; s <= splits; ++s) {
        std::string problem;
        if (CommitSplit(s, problem)) {
            outcome.SavedSplits.push_back(SplitName(s));
        } else {
            outcome.Failed.push_back(problem);
        }
    }
    std::string problem;
    outcome.DefinitionsSaved = CommitDefinitions(problem);
    if (!outcome.DefinitionsSaved) {
        outcome.Failed.push_back(problem);
    }
    for (const std::string& failed : outcome.Failed) {
        twGeneral::DebugLog("Split Groups: not saved: " + failed, 5, 0);
    }
    // Runs after the writes and even when some failed, since the files that did succeed have
    // already changed the live lists.
    m_splits.CheckCartGroupNames();
    if (!outcome.Failed.empty()) {
        std::string message = "The split groups could not be saved:";
        for (const std::string& failed : outcome.Failed) {
            message += "\n" + failed;
        }
        // If only split 2 of three fails, this becomes the names of splits 1 and 3 followed by
        // "the group names and settings", separated by commas.
        std::string saved;
        for (const std::string& name : outcome.SavedSplits) {
            saved += (saved.empty() ? "" : ", ") + name;
        }
        if (outcome.DefinitionsSaved) {
            saved += (saved.empty() ? "" : ", ") + std::string("the group names and settings");
        }
        message += saved.empty() ? "\n\nNothing was saved." : "\n\nSaved: " + saved + ".";
        message += "\nThe edits are kept so that you can try again or cancel them.";
        outcome.Message = message;
    }
    return outcome;
}
