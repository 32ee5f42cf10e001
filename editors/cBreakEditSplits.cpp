// The break editor's view of the running program.
#include "editors/cBreakEditSplits.h"

#include "coordinator/cSplits.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/cSettings.h"
#include "playout/MediaLibrary.h"
#include "split/cSplit.h"

// Carries each request of the break editor over to the split with the given number, or to the
// settings or the media library. The split is looked up afresh through SplitAt on every call, so
// no pointer to one is kept between calls. Where the lookup gives none, a query answers with a
// fallback such as 0, an empty value, null or -1, and a change does nothing. The other
// program-wide references are tested for null before use in the same way.
cSplit* cBreakEditSplits::SplitAt(int16_t Split) {
    return Splits != nullptr ? Splits->Split(Split) : nullptr;
}

int16_t cBreakEditSplits::NumberSplits() const {
    return Splits != nullptr ? Splits->NumberSplits() : 0;
}

bool cBreakEditSplits::TimeStretchLogItems() const {
    return Settings != nullptr && Settings->TimeStretchLogItems;
}

std::string cBreakEditSplits::SplitName(int16_t Split) const {
    const cSplit* split = SplitAt(Split);
    return split != nullptr ? split->SplitName : std::string();
}

// Day 0 means that no split was found.
int32_t cBreakEditSplits::LoadedLogDay(int16_t Split) const {
    const cSplit* split = SplitAt(Split);
    return split != nullptr ? split->GetCurrentBreakDate().Day : 0;
}

// Without a split the index is 0 and EarliestTime keeps what the caller put there.
int16_t cBreakEditSplits::GetFirstBreakIndexByTime(int16_t Split, float& EarliestTime) const {
    const cSplit* split = SplitAt(Split);
    return split != nullptr ? split->GetFirstBreakIndexByTime(EarliestTime) : 0;
}

ItemListPtr cBreakEditSplits::GetBreakCopy(int16_t Split, int16_t Index) {
    cSplit* split = SplitAt(Split);
    return split != nullptr ? split->GetBreak(Index, -1, false) : nullptr;
}

int16_t cBreakEditSplits::GetBreakIndexByTime(int16_t Split, float BreakTime) const {
    const cSplit* split = SplitAt(Split);
    return split != nullptr ? split->GetBreakIndexByTime(BreakTime) : 0;
}

void cBreakEditSplits::AddBreak(int16_t Split, const ItemListPtr& LogItems) {
    if (cSplit* split = SplitAt(Split)) {
        split->AddBreak(LogItems);
    }
}

void cBreakEditSplits::RemoveBreak(int16_t Split, const ItemListPtr& LogItems) {
    if (cSplit* split = SplitAt(Split)) {
        split->RemoveBreak(LogItems);
    }
}

// False covers a missing split as well as a save the split itself turned down; SaveProblem has a
// text for either case.
bool cBreakEditSplits::SaveBreakIntoLog(int16_t Split, float BreakTime, const ItemListPtr& BreakItems) {
    cSplit* split = SplitAt(Split);
    return split != nullptr && split->SaveBreakIntoLog(BreakTime, BreakItems);
}

// Without a split the stamp stays 0, so comparing two such answers shows no change.
uint64_t cBreakEditSplits::BreaksStamp(int16_t Split) const {
    const cSplit* split = SplitAt(Split);
    return split != nullptr ? split->BreaksStamp() : 0;
}

BreakReferences::Set cBreakEditSplits::GetBreakReferences(int16_t Split, int16_t Index) const {
    const cSplit* split = SplitAt(Split);
    return split != nullptr ? split->GetBreakReferences(Index) : BreakReferences::Set{};
}

int16_t cBreakEditSplits::FindBreakLike(int16_t Split, float BreakTime,
                                        const BreakReferences::Set& References) const {
    const cSplit* split = SplitAt(Split);
    return split != nullptr ? split->FindBreakLike(BreakTime, References) : 0;
}

// Without a split the time is -1, which a caller can tell from a break at time 0, unlike the 0 the
// index lookups fall back to.
float cBreakEditSplits::GetBreakTime(int16_t Split, int16_t Index) const {
    const cSplit* split = SplitAt(Split);
    return split != nullptr ? split->GetBreakTime(Index) : -1.0f;
}

// The fallback starts in lower case and has no full stop, so it reads as a clause inside a
// caller's longer sentence.
std::string cBreakEditSplits::SaveProblem(int16_t Split) const {
    const cSplit* split = SplitAt(Split);
    return split != nullptr ? split->LastSaveProblem() : "it is not set up";
}

void cBreakEditSplits::NotifyMasterBreaksChanged() {
    if (Splits != nullptr) {
        Splits->NotifyMasterBreaksChanged(0);
    }
}

HDItemPtr cBreakEditSplits::LookUpCart(const std::string& Reference) const {
    return MediaDatabase != nullptr ? MediaDatabase->GetItem(Reference, 3, 0) : nullptr;
}
