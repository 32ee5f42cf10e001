// The break editor's view of the running program: the coordinator's splits, the application
// settings and the media library, as the program-wide references hold them.
#pragma once

#include "editors/IBreakEditSplits.h"

// Declares the adapter that gives the break editor its splits, settings and carts behind an
// interface, so the editor need not touch the program-wide references itself. It has no data
// members, so one can be made for a single opening of the editor and dropped afterwards, and each
// call sees the program as it is at that moment.
class cSplit;

class cBreakEditSplits : public IBreakEditSplits {
public:
    int16_t NumberSplits() const override;
    bool TimeStretchLogItems() const override;
    std::string SplitName(int16_t Split) const override;
    int32_t LoadedLogDay(int16_t Split) const override;
    int16_t GetFirstBreakIndexByTime(int16_t Split, float& EarliestTime) const override;
    ItemListPtr GetBreakCopy(int16_t Split, int16_t Index) override;
    int16_t GetBreakIndexByTime(int16_t Split, float BreakTime) const override;
    void AddBreak(int16_t Split, const ItemListPtr& LogItems) override;
    void RemoveBreak(int16_t Split, const ItemListPtr& LogItems) override;
    bool SaveBreakIntoLog(int16_t Split, float BreakTime, const ItemListPtr& BreakItems) override;
    uint64_t BreaksStamp(int16_t Split) const override;
    BreakReferences::Set GetBreakReferences(int16_t Split, int16_t Index) const override;
    int16_t FindBreakLike(int16_t Split, float BreakTime,
                          const BreakReferences::Set& References) const override;
    float GetBreakTime(int16_t Split, int16_t Index) const override;
    std::string SaveProblem(int16_t Split) const override;
    void NotifyMasterBreaksChanged() override;
    HDItemPtr LookUpCart(const std::string& Reference) const override;

private:
    // Null when there are no splits, so each caller tests the result first. It is static because
    // it needs only the program-wide reference, and the const methods can call it too.
    static cSplit* SplitAt(int16_t Split);
};
