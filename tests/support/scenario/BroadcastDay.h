// A broadcast day for twelve splits, planned from a seed and written into a data root: the
// profile's split files, a media library of short carts (some missing, some with markers),
// the split-group definitions and each split's source logs of the day and the next day in
// the layouts schedulers deliver. The plan stays readable, so a run can be checked against it.
#pragma once

#include "platform/SDate.h"

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace Scenario {

// How a split's scheduler writes its log files.
enum class LogLayout {
    Standard, // the program's own line layout
    CLayout,  // the older "C" layout: HHMM, four-character carts, lengths as "mm:ss"
    Records,  // the record-coded layout opened by a "LABL START" record
};

struct DayCart {
    std::string Reference;
    std::string Title;
    // Whole seconds of audio; the length the logs give a missing cart.
    int32_t Seconds = 0;
    // Named by the logs, absent from the media library: never played, never reconciled.
    bool Missing = false;
    // Its play switches the marker line on at its start and off at its end.
    bool Markers = false;
};

struct DayBreak {
    int32_t Day = 0;
    // Local seconds after midnight, whole minutes.
    float Seconds = 0;
    // The carts as the log lists them, with the scheduler's reference of each.
    std::vector<std::string> Carts;
    std::vector<std::string> SchedulerRefs;
    // The length the break is stretched to, in whole seconds; 0 when it plays as recorded.
    int32_t StretchTo = 0;
};

class BroadcastDay {
public:
    static constexpr int16_t kSplits = 12;
    static constexpr int16_t kGroups = 3;
    // Card 1 lines: the marker line the marked carts switch, and "Group Active" of group g
    // on line kGroupLineBase + g. Lines 1 to 5 are the coordinator's status lines.
    static constexpr int16_t kMarkerLine = 10;
    static constexpr int16_t kGroupLineBase = 20;
    // The minutes past each hour at which the breaks of every split stand.
    static constexpr int32_t kBreakMinutes[4] = {7, 22, 37, 52};

    // The day (a local day serial) and the next one are planned; the seed decides the carts
    // of every break.
    explicit BroadcastDay(int32_t day, uint32_t seed = 20260714);

    int32_t Day() const { return m_day; }
    const std::vector<DayCart>& Carts() const { return m_carts; }
    // Null for a reference the plan does not know.
    const DayCart* Cart(const std::string& reference) const;
    LogLayout Layout(int16_t split) const;
    // The breaks of the split's log of the day (Day() or the next), in time order.
    const std::vector<DayBreak>& Breaks(int16_t split, int32_t day) const;
    // Null when the split's log of that day has no break at that time.
    const DayBreak* BreakAt(int16_t split, int32_t day, float seconds) const;
    // The times of all breaks over all splits on the day, in order, each once.
    std::vector<float> BreakTimes(int32_t day) const;
    // The carts of the break that can play: those the library has, in order.
    std::vector<std::string> PlayableCarts(const DayBreak& dayBreak) const;
    // The group's carts in the split, in rotation order; empty when the split has none.
    std::vector<std::string> GroupCarts(int16_t split, int16_t group) const;

    // The points of the day that differ from the rest.
    int16_t StretchSplit() const { return 11; }
    SDate StretchBreak() const { return SDate{m_day, 9 * 3600 + 22 * 60}; }
    int16_t ExtraSplit() const { return 12; }
    SDate ExtraBreak() const { return SDate{m_day, 15 * 3600 + 30 * 60}; }
    // A break whose carts are all missing in that split.
    int16_t SilentSplit() const { return 5; }
    SDate SilentBreak() const { return SDate{m_day, 6 * 3600 + 37 * 60}; }
    // The break the master dumps; it holds no marked cart, so no marker line is left on.
    SDate DumpBreak() const { return SDate{m_day, 12 * 3600 + 22 * 60}; }

    // The split's source log of the day in its layout, as the scheduler writes it.
    std::string SourceLog(int16_t split, int32_t day) const;
    // "AD" + yymmdd + "." + extension.
    static std::string LogName(int32_t day, const std::string& extension);

    // Writes everything below the data root: the split files, CartGroups.ini and the
    // split-group files into the tool data folder, the carts into "Media", the source logs
    // into "src<n>" and empty working folders "work<n>". False, with the reason, when a file
    // could not be written.
    bool Write(const std::string& root, const std::string& toolDataFolder, std::string& error) const;

private:
    void PlanCarts();
    void PlanLogs(uint32_t seed);
    DayBreak PlanBreak(std::mt19937& random, int32_t day, float seconds) const;
    std::string StandardLog(int16_t split, int32_t day) const;
    std::string CLayoutLog(int16_t split, int32_t day) const;
    std::string RecordLog(int16_t split, int32_t day) const;

    int32_t m_day;
    std::vector<DayCart> m_carts;
    std::map<std::string, std::size_t> m_cartIndex;
    // By split (index 1..12) and day offset (0, 1).
    std::vector<std::vector<DayBreak>> m_breaks[kSplits + 1];
};

} // namespace Scenario
