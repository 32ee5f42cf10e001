// What the break editor reads and changes of the splits, the media library and the master,
// so that its rules are tested against a spy as well as against the real splits.
#pragma once

#include "playout/HDItem.h"
#include "playout/ItemList.h"
#include "foundation/BreakReferences.h"

#include <cstdint>
#include <string>

class IBreakEditSplits {
public:
    virtual ~IBreakEditSplits() = default;

    // The splits of the profile, 1..NumberSplits; the time-stretch setting of log breaks.
    virtual int16_t NumberSplits() const = 0;
    virtual bool TimeStretchLogItems() const = 0;
    virtual std::string SplitName(int16_t Split) const = 0;
    // The day of the log the split has loaded; 0 when it has none.
    virtual int32_t LoadedLogDay(int16_t Split) const = 0;

    // cSplit.GetFirstBreakIndexByTime: the first break at or after the time, whose time it
    // writes back; 0 when none.
    virtual int16_t GetFirstBreakIndexByTime(int16_t Split, float& EarliestTime) const = 0;
    // A copy of the break with its media items read afresh (cSplit.GetBreak(index, -1, False)).
    virtual ItemListPtr GetBreakCopy(int16_t Split, int16_t Index) = 0;
    virtual int16_t GetBreakIndexByTime(int16_t Split, float BreakTime) const = 0;
    virtual void AddBreak(int16_t Split, const ItemListPtr& LogItems) = 0;
    virtual void RemoveBreak(int16_t Split, const ItemListPtr& LogItems) = 0;
    virtual bool SaveBreakIntoLog(int16_t Split, float BreakTime, const ItemListPtr& BreakItems) = 0;
    // cSplit.BreaksStamp: another value than the one read when the break was loaded means
    // that the split's log has been replaced since (a delivery taken in, a read, an open) or a
    // break added to it or taken out. 0 for a split that is not set up.
    virtual uint64_t BreaksStamp(int16_t Split) const = 0;
    // cSplit.GetBreakReferences: what the break at the index is, apart from its time.
    virtual BreakReferences::Set GetBreakReferences(int16_t Split, int16_t Index) const = 0;
    // cSplit.FindBreakLike: the index of the break of the log now open that is the break known
    // at that time with those references; 0 where the log no longer holds it.
    virtual int16_t FindBreakLike(int16_t Split, float BreakTime,
                                  const BreakReferences::Set& References) const = 0;
    // cSplit.GetBreakTime: the time of day of the break at the index; -1 outside the log.
    virtual float GetBreakTime(int16_t Split, int16_t Index) const = 0;
    // Why the split's last failed save failed, as the end of a sentence that names the split.
    virtual std::string SaveProblem(int16_t Split) const = 0;
    // "LOG EDITED" to the network master.
    virtual void NotifyMasterBreaksChanged() = 0;

    // The media item of a cart reference, null when the library does not know it.
    virtual HDItemPtr LookUpCart(const std::string& Reference) const = 0;
};
