// What a split needs of the coordinator that owns it: whether a break play runs, the
// latched progress reports of breaks and split groups, the shared split-group definitions
// and the clearing of a dumped group's notifications. The coordinator implements it and
// sets SplitsServices when it is made; a split without it reads "no break play runs",
// reports nothing and sees no split-group definitions.
#pragma once

#include "platform/SDate.h"
#include "playout/ItemList.h"

#include <cstdint>

class cAiredBreaks;
class cCartGroups;

class ISplitsServices {
public:
    virtual ~ISplitsServices() = default;

    virtual bool LogRunning() const = 0;
    virtual void NotifyBreakNearEnd(int16_t SplitNumber, float Seconds) = 0;
    virtual void NotifyBreakReachedExtro(int16_t SplitNumber) = 0;
    virtual void NotifyBreakAudioCompleted(int16_t SplitNumber) = 0;
    virtual void NotifyCartGroupNearEnd(int16_t SplitNumber, int16_t Player, float Seconds) = 0;
    virtual void NotifyCartGroupReachedExtro(int16_t SplitNumber, int16_t Player) = 0;
    virtual void NotifyCartGroupAudioCompleted(int16_t SplitNumber, int16_t Player) = 0;
    virtual void ClearGroupNotifications(int16_t SplitNumber, int16_t Player) = 0;
    // The split-group definitions shared by all splits; null before a profile is loaded.
    virtual cCartGroups* CartGroups() = 0;
    // The coordinator's now-playing list (item 1 on air now, then the next items); the
    // object itself, not a copy. Null where there is none.
    virtual ItemListPtr CurrentKVTItems() = 0;
    // Where a split returns to after its settings dialog when it stood on no break: the
    // splits' current break date, else the first break at or after start over all splits.
    // Day 0 where there is none.
    virtual SDate GetCurrentBreakDate() const { return SDate{}; }
    virtual SDate GetFirstBreak(const SDate& /*start*/) const { return SDate{0, 0.0f}; }
    // The split's log was rewritten with a break changed (an edit saved, items dropped on a
    // break). Each log view draws its rows to the height of the largest break over all
    // splits, so every split's view is drawn again, not only this split's.
    virtual void LogBreaksChanged(int16_t /*SplitNumber*/) {}
    // The split took in a delivered log read beside the playout thread: the log views and the
    // master are told once the take-ins of that turn are over.
    virtual void LogDelivered(int16_t /*SplitNumber*/) {}
    // The note of what the splits aired of their breaks, which each split adds to as its log
    // player plays; null where none is kept.
    virtual cAiredBreaks* AiredBreaks() { return nullptr; }
    // A delivered log (or settings that read the split's log again) is about to replace the
    // split's breaks, and has replaced them: the account of the day's breaks follows what the
    // scheduler changed, and gives the break the split stands on next (StoodOn where it has none
    // to give). Without a coordinator the split stays on the break it stood on.
    virtual void LogChanging(int16_t /*SplitNumber*/) {}
    virtual SDate BreakAfterLogChange(int16_t /*SplitNumber*/, const SDate& StoodOn) { return StoodOn; }
};

// Set by the coordinator for its lifetime; null otherwise.
extern ISplitsServices* SplitsServices;
