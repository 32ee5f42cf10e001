// The break lengths of many dates or of a range of days, worked out in slices: a question over a
// year of logs takes seconds in all, and the program must go on playing while it is answered.
// Each Step works for about the time it is given and stops at the next point where nothing of
// the splits is held: between two breaks of a log file, two dates of a split, or two merged
// entries. Between steps the splits may change (a log imported, a day opened); each split's
// day is read as it is when the step reaches it, a file that changed under a half-read day is
// read again from its start, and a split removed meanwhile counts as one without breaks.
#pragma once

#include "coordinator/cSplits.h"
#include "platform/SDate.h"
#include "split/cSplit.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BreakLengthsJob {
public:
    // cSplits::GetBreakLengthsOfDates: one entry per date, in the order given.
    static std::unique_ptr<BreakLengthsJob> OfDates(cSplits& splits, std::vector<SDate> dates);
    // cSplits::GetBreakLengthsRange: one entry per distinct break date-time; a null result
    // when the range cannot be answered (no profile, no split, an empty or reversed range).
    static std::unique_ptr<BreakLengthsJob> OfRange(cSplits& splits, const SDate& start, const SDate& end);
    ~BreakLengthsJob();
    BreakLengthsJob(const BreakLengthsJob&) = delete;
    BreakLengthsJob& operator=(const BreakLengthsJob&) = delete;

    // Works until the budget is spent or the answer is complete; True once it is.
    bool Step(std::chrono::nanoseconds budget);
    void RunToEnd();
    bool Done() const;
    // The answer once Done.
    const BreakLengthRangePtr& Result() const { return m_result; }

private:
    enum class Kind { Dates, Range };
    enum class Phase { Days, Lengths, Collect, Merge, Finish, Done };
    // One split's breaks of a range, in time order.
    struct SplitBreak {
        double BreakDate = 0;
        float Length = 0;
    };
    // Where the reading of one day's log file stopped, to go on from there.
    struct FilePlace {
        std::string Path;
        int64_t Size = -1;
        int64_t Modified = 0;
        double Position = 0; // 0: the day not begun
        std::size_t BreaksBefore = 0;
    };

    BreakLengthsJob(cSplits& splits, Kind kind);
    void StepDays();
    void StepLengths();
    void StepCollect(std::chrono::steady_clock::time_point deadline);
    bool CollectOpenDay(cSplit& split, int32_t day, float from, float to);
    bool CollectFromFile(cSplit& split, int32_t day, float from, float to,
                         std::chrono::steady_clock::time_point deadline);
    void StepMerge();
    void StepFinish();
    void NextSplit();

    cSplits& m_splits;
    Kind m_kind;
    Phase m_phase = Phase::Done;
    BreakLengthRangePtr m_result;
    int16_t m_split = 1;
    int16_t m_numberSplits = 0;
    // Dates: the dates asked, in the order visited (by date-time, so each split meets a day's
    // dates one after another), whether a split has a log for each, and the one being worked on.
    std::vector<SDate> m_dates;
    std::vector<std::size_t> m_order;
    std::vector<bool> m_withBreaks;
    std::size_t m_next = 0;
    cSplit::FileLengthsCache m_cache;
    // Range: its bounds, each split's breaks, the day being read and where its file stopped.
    SDate m_start;
    SDate m_end;
    std::vector<std::vector<SplitBreak>> m_splitBreaks;
    std::vector<bool> m_withFile;
    int32_t m_day = 0;
    FilePlace m_place;
    // The open day: the time from which its next break is looked for; -1 before its first.
    float m_openTime = -1;
    std::vector<std::size_t> m_cursors;
};
