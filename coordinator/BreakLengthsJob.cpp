// The break lengths of many dates or of a range of days, in slices of the playout thread's time.
#include "coordinator/BreakLengthsJob.h"

#include "coordinator/cSplitsShared.h"
#include "foundation/FoundationGlobals.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "playout/MediaLibrary.h"
#include "split/LogFileAccess.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <numeric>

using namespace cSplitsShared;

namespace {

constexpr float kLastSecondOfDay = 86399.99f;

using SteadyClock = std::chrono::steady_clock;

// A file's size and change time, to tell whether it changed between two steps; -1 when it
// cannot be read.
struct FileStamp {
    int64_t Size = -1;
    int64_t Modified = 0;
};

FileStamp StampOf(const std::string& path) {
    std::error_code error;
    const std::filesystem::path file(path);
    const auto size = std::filesystem::file_size(file, error);
    if (error) {
        return {};
    }
    const auto modified = std::filesystem::last_write_time(file, error);
    if (error) {
        return {};
    }
    return {static_cast<int64_t>(size), static_cast<int64_t>(modified.time_since_epoch().count())};
}

} // namespace

BreakLengthsJob::BreakLengthsJob(cSplits& splits, Kind kind) : m_splits(splits), m_kind(kind) {}

BreakLengthsJob::~BreakLengthsJob() = default;

std::unique_ptr<BreakLengthsJob> BreakLengthsJob::OfDates(cSplits& splits, std::vector<SDate> dates) {
    std::unique_ptr<BreakLengthsJob> job(new BreakLengthsJob(splits, Kind::Dates));
    job->m_result = std::make_shared<BreakLengthRange>(dates.size(), BreakLengthRangeEntry{0, 0, 0, -1});
    job->m_withBreaks.assign(dates.size(), false);
    job->m_order.resize(dates.size());
    std::iota(job->m_order.begin(), job->m_order.end(), std::size_t{0});
    std::stable_sort(job->m_order.begin(), job->m_order.end(), [&dates](std::size_t a, std::size_t b) {
        return dates[a].Day != dates[b].Day ? dates[a].Day < dates[b].Day
                                            : dates[a].Seconds < dates[b].Seconds;
    });
    job->m_dates = std::move(dates);
    job->m_numberSplits = splits.NumberSplits();
    // Without a profile no split has a log: every date keeps 0, 0 and -1.
    job->m_phase = splits.ProfileLoaded() && !job->m_dates.empty() ? Phase::Days : Phase::Done;
    return job;
}

std::unique_ptr<BreakLengthsJob> BreakLengthsJob::OfRange(cSplits& splits, const SDate& start,
                                                          const SDate& end) {
    std::unique_ptr<BreakLengthsJob> job(new BreakLengthsJob(splits, Kind::Range));
    job->m_start = start;
    job->m_end = end;
    Trace("Start GetBreakLengthsRange:" + DateTimeHelper::FormatSD(start, 2) + " to " +
              DateTimeHelper::FormatSD(end, 2),
          1);
    if (!splits.ProfileLoaded()) {
        Trace("Exit : No Splits Profile loaded", 2);
        return job;
    }
    if (splits.NumberSplits() <= 0) {
        Trace("Exit as No Splits Loaded", 2);
        return job;
    }
    if (start.Day < 1 || end.Day < start.Day) {
        Trace("Exit as not valid date range", 2);
        return job;
    }
    job->m_numberSplits = splits.NumberSplits();
    job->m_splitBreaks.resize(static_cast<std::size_t>(job->m_numberSplits));
    job->m_day = start.Day;
    job->m_phase = Phase::Collect;
    return job;
}

bool BreakLengthsJob::Done() const {
    return m_phase == Phase::Done;
}

void BreakLengthsJob::RunToEnd() {
    while (!Step(std::chrono::hours(1))) {
    }
}

bool BreakLengthsJob::Step(std::chrono::nanoseconds budget) {
    if (m_phase == Phase::Done) {
        return true;
    }
    const SteadyClock::time_point deadline = SteadyClock::now() + budget;
    // The library's lookups answer from one look at the folder for this step only: between
    // steps an import may change it, and the playout must see that at once.
    const MediaLibrary::Batch lookups(MediaDatabase.get());
    do {
        switch (m_phase) {
        case Phase::Days:
            StepDays();
            break;
        case Phase::Lengths:
            StepLengths();
            break;
        case Phase::Collect:
            StepCollect(deadline);
            break;
        case Phase::Merge:
            StepMerge();
            break;
        case Phase::Finish:
            StepFinish();
            break;
        case Phase::Done:
            break;
        }
    } while (m_phase != Phase::Done && SteadyClock::now() < deadline);
    return m_phase == Phase::Done;
}

void BreakLengthsJob::NextSplit() {
    ++m_split;
    m_next = 0;
    m_cache = {};
    m_withFile.clear();
    m_day = m_start.Day;
    m_place = {};
    m_openTime = -1;
}

// Dates: which days any split has a log for, a split a step (one look at its folders).
void BreakLengthsJob::StepDays() {
    if (m_split > m_numberSplits) {
        m_phase = Phase::Lengths;
        m_split = 1;
        m_next = 0;
        return;
    }
    if (const cSplit* split = m_splits.Split(m_split)) {
        // Each day once, however many dates it has (the dates are visited in day order).
        std::vector<int32_t> days;
        for (const std::size_t n : m_order) {
            if (days.empty() || days.back() != m_dates[n].Day) {
                days.push_back(m_dates[n].Day);
            }
        }
        const std::vector<bool> withFile = split->DaysWithLogFile(days);
        const int32_t open = split->GetCurrentBreakDate().Day;
        std::size_t day = 0;
        for (const std::size_t n : m_order) {
            while (days[day] != m_dates[n].Day) {
                ++day;
            }
            m_withBreaks[n] = m_withBreaks[n] || withFile[day] || open == days[day];
        }
    }
    ++m_split;
}

// Dates: one split's length of one date. The shortest is the least over every split, a split
// without the break counting 0; the longest the most.
void BreakLengthsJob::StepLengths() {
    if (m_split > m_numberSplits) {
        m_phase = Phase::Finish;
        m_next = 0;
        return;
    }
    if (m_next >= m_order.size()) {
        NextSplit();
        return;
    }
    const std::size_t n = m_order[m_next++];
    SDate date = m_dates[n];
    if (!m_withBreaks[n] || date.Day <= 0) {
        return;
    }
    cSplit* split = m_splits.Split(m_split);
    const float length = split != nullptr ? split->GetBreakLengthOfDate(date, &m_cache) : 0;
    BreakLengthRangeEntry& entry = (*m_result)[n];
    if (length > entry.LongestLength) {
        entry.LongestLength = length;
    }
    if (m_split == 1 || length < entry.ShortestLength) {
        entry.ShortestLength = length;
    }
}

// Range: one split's breaks of one day, or as many of a day's log as the step has time for.
void BreakLengthsJob::StepCollect(SteadyClock::time_point deadline) {
    if (m_split > m_numberSplits) {
        m_phase = Phase::Merge;
        m_cursors.assign(m_splitBreaks.size(), 0);
        m_result = std::make_shared<BreakLengthRange>();
        return;
    }
    cSplit* split = m_splits.Split(m_split);
    if (split == nullptr || m_day > m_end.Day) {
        NextSplit();
        return;
    }
    if (m_withFile.empty()) {
        std::vector<int32_t> days;
        for (int32_t day = m_start.Day; day <= m_end.Day; ++day) {
            days.push_back(day);
        }
        m_withFile = split->DaysWithLogFile(days);
        return;
    }
    const int32_t day = m_day;
    const float from = day == m_start.Day ? m_start.Seconds : 0.0f;
    const float to = day == m_end.Day ? m_end.Seconds : kLastSecondOfDay;
    bool dayDone = true;
    if (split->GetCurrentBreakDate().Day == day) {
        dayDone = CollectOpenDay(*split, day, from, to);
    } else if (m_withFile[static_cast<std::size_t>(day - m_start.Day)]) {
        dayDone = CollectFromFile(*split, day, from, to, deadline);
    }
    if (dayDone) {
        m_place = {};
        m_openTime = -1;
        ++m_day;
    }
}

// One break of the open day with a time in from..to (a break's length looks up each of its
// carts); True when there is none left.
bool BreakLengthsJob::CollectOpenDay(cSplit& split, int32_t day, float from, float to) {
    float time = m_openTime < 0 ? from : m_openTime;
    if (split.GetFirstBreakIndexByTime(time) == 0 || time > to) {
        return true;
    }
    const double date = DateTimeHelper::SDToDate(DateTimeHelper::MakeSD(day, time));
    m_splitBreaks[static_cast<std::size_t>(m_split - 1)].push_back({date, split.GetBreakLength(time)});
    m_openTime = time + 0.01f;
    return false;
}

// The breaks of a day the split does not have open, read from that day's log file: the
// working copy when it exists (even empty, as the import left it), else the scheduler's file.
// Reads until the deadline and keeps its place; True when the day is read. A file that
// changed since the place was kept is read again from its start.
bool BreakLengthsJob::CollectFromFile(cSplit& split, int32_t day, float from, float to,
                                      SteadyClock::time_point deadline) {
    std::vector<SplitBreak>& breaks = m_splitBreaks[static_cast<std::size_t>(m_split - 1)];
    std::FILE* file = nullptr;
    if (m_place.Position != 0) {
        const FileStamp stamp = StampOf(m_place.Path);
        if (stamp.Size == m_place.Size && stamp.Modified == m_place.Modified) {
            file = LogFileAccess::OpenForReading(m_place.Path);
        }
        if (file == nullptr) {
            breaks.resize(m_place.BreaksBefore);
            m_place = {};
            return false;
        }
    } else {
        const std::string path = split.GetLogFileToRead(day);
        if (!(FileHelper::FileLength(path) > 0)) {
            return true;
        }
        const FileStamp stamp = StampOf(path);
        file = LogFileAccess::OpenForReading(path);
        if (file == nullptr) {
            return true;
        }
        float first = from;
        m_place = {path, stamp.Size, stamp.Modified, split.GetFirstBreakFromFileNo(file, first),
                   breaks.size()};
    }
    // The reader moves to each position itself, so the end of the file shows as a position
    // past its end (no break, no next position) rather than through the end-of-file flag.
    bool dayDone = false;
    for (;;) {
        if (m_place.Position == 0) {
            dayDone = true;
            break;
        }
        double next = 0;
        const ItemListPtr items = split.ReadBreakFromFile(day, file, m_place.Position, next, true);
        // A reader that does not move on would read the same break for ever.
        if (!(next > m_place.Position)) {
            dayDone = true;
            break;
        }
        m_place.Position = next;
        if (items != nullptr && items->Item(1) != nullptr) {
            const float time = items->Item(1)->BreakTime();
            if (time > to) {
                dayDone = true;
                break;
            }
            breaks.push_back({DateTimeHelper::SDToDate(DateTimeHelper::MakeSD(day, time)),
                              LumoraNet4ZE_FN::GetBreakListLength(items)});
        }
        // (a break holding only lines of other chains adds nothing)
        if (SteadyClock::now() >= deadline) {
            break;
        }
    }
    std::fclose(file);
    return dayDone;
}

// Range: each split's list is in time order; the merge walks them side by side, one entry per
// distinct date-time, a split without that break counting 0 towards the shortest.
void BreakLengthsJob::StepMerge() {
    constexpr int kEntriesAStep = 256;
    for (int count = 0; count < kEntriesAStep; ++count) {
        bool found = false;
        double earliest = 0;
        for (std::size_t split = 0; split < m_splitBreaks.size(); ++split) {
            if (m_cursors[split] < m_splitBreaks[split].size()) {
                const double date = m_splitBreaks[split][m_cursors[split]].BreakDate;
                if (!found || date < earliest) {
                    earliest = date;
                    found = true;
                }
            }
        }
        if (!found) {
            m_splitBreaks.clear();
            m_phase = Phase::Finish;
            return;
        }
        float shortest = -1;
        float longest = 0;
        for (std::size_t split = 0; split < m_splitBreaks.size(); ++split) {
            if (m_cursors[split] < m_splitBreaks[split].size() &&
                m_splitBreaks[split][m_cursors[split]].BreakDate == earliest) {
                const float length = m_splitBreaks[split][m_cursors[split]].Length;
                if (shortest == -1 || shortest > length) {
                    shortest = length;
                }
                if (length > longest) {
                    longest = length;
                }
                ++m_cursors[split];
            } else {
                shortest = 0;
            }
        }
        m_result->push_back({earliest, shortest, longest, longest});
    }
}

// The closing trace lines: the range's, or each answered date's as one question of it gives.
void BreakLengthsJob::StepFinish() {
    if (m_kind == Kind::Range) {
        Trace("Finish GetBreakLengthsRange", 2);
        m_phase = Phase::Done;
        return;
    }
    constexpr std::size_t kDatesAStep = 256;
    const std::size_t last = std::min(m_dates.size(), m_next + kDatesAStep);
    for (; m_next < last; ++m_next) {
        if (m_withBreaks[m_next]) {
            Trace("Start GetBreakLengths:" + DateTimeHelper::FormatSD(m_dates[m_next], 2), 1);
            Trace(m_dates[m_next].Day > 0 ? "Finish GetBreakLengths" : "Exit : Invalid Date", 2);
        }
    }
    if (m_next >= m_dates.size()) {
        m_phase = Phase::Done;
    }
}
