// cSplits: how long a break is across the splits (shortest and longest of one break and of
// every break in a date-time range, also as the logBreaksRange document) and the break with
// the most items at a time of day.
#include "coordinator/cSplits.h"

#include "coordinator/cSplitsShared.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/TextCodec.h"
#include "playout/MediaLibrary.h"
#include "split/LogFileAccess.h"
#include "split/cSplit.h"

#include <cstdio>

using namespace cSplitsShared;

namespace {

constexpr float kLastSecondOfDay = 86399.99f;

// One split's break of a range: its date-time and its length.
struct SplitBreakLength {
    double BreakDate = 0;
    float Length = 0;
};

// The breaks of the open day with a time in from..to.
void CollectOpenDay(cSplit& split, int32_t day, float from, float to, std::vector<SplitBreakLength>& breaks) {
    float time = from;
    for (;;) {
        if (split.GetFirstBreakIndexByTime(time) == 0 || time > to) {
            return;
        }
        const double date = DateTimeHelper::SDToDate(DateTimeHelper::MakeSD(day, time));
        breaks.push_back({date, split.GetBreakLength(time)});
        time += 0.01f;
    }
}

// The breaks of a day the split does not have open, read from that day's log file: the
// working copy when it exists (even empty, as the import left it), else the scheduler's file.
void CollectFromFile(cSplit& split, int32_t day, float from, float to,
                     std::vector<SplitBreakLength>& breaks) {
    const std::string path = split.GetLogFileToRead(day);
    if (!(FileHelper::FileLength(path) > 0)) {
        return;
    }
    std::FILE* file = LogFileAccess::OpenForReading(path);
    if (file == nullptr) {
        return;
    }
    float first = from;
    double position = split.GetFirstBreakFromFileNo(file, first);
    // The reader moves to each position itself, so the end of the file shows as a position
    // past its end (no break, no next position) rather than through the end-of-file flag.
    while (position != 0) {
        double next = 0;
        const ItemListPtr items = split.ReadBreakFromFile(day, file, position, next, true);
        // A reader that does not move on would read the same break for ever.
        if (!(next > position)) {
            break;
        }
        position = next;
        if (items == nullptr || items->Item(1) == nullptr) {
            continue; // a break holding only lines of other chains
        }
        const float time = items->Item(1)->BreakTime();
        if (time > to) {
            break;
        }
        breaks.push_back({DateTimeHelper::SDToDate(DateTimeHelper::MakeSD(day, time)),
                          LumoraNet4ZE_FN::GetBreakListLength(items)});
    }
    std::fclose(file);
}

} // namespace

bool cSplits::GetBreakLengths(SDate& sdBreak, float& ShortestLength, float& LongestLength,
                              float& PriorityLength) {
    Trace("Start GetBreakLengths:" + DateTimeHelper::FormatSD(sdBreak, 2), 1);
    if (!m_profileLoaded) {
        Trace("Exit : No Splits Profile loaded", 2);
        return false;
    }
    if (sdBreak.Day <= 0) {
        Trace("Exit : Invalid Date", 2);
        return false;
    }
    ShortestLength = 0;
    LongestLength = 0;
    PriorityLength = -1;
    // The shortest is the least over every split, a split without the break counting 0, so
    // the answer neither depends on the order of the splits nor disagrees with the range query.
    for (int16_t index = 1; index <= m_numberSplits; ++index) {
        cSplit* split = Split(index);
        float length = 0;
        if (split != nullptr) {
            if (split->GetCurrentBreakDate().Day == sdBreak.Day) {
                float time = sdBreak.Seconds;
                length = split->GetBreakLength(time);
            } else {
                length = split->GetBreakLengthFromFile(sdBreak);
            }
        }
        if (length > LongestLength) {
            LongestLength = length;
        }
        if (index == 1 || length < ShortestLength) {
            ShortestLength = length;
        }
    }
    Trace("Finish GetBreakLengths", 2);
    return true;
}

std::vector<BreakLengthRangeEntry> cSplits::GetBreakLengthsOfDates(std::vector<SDate>& Dates) {
    std::vector<BreakLengthRangeEntry> lengths(Dates.size(), BreakLengthRangeEntry{0, 0, 0, -1});
    std::vector<int32_t> days;
    days.reserve(Dates.size());
    for (const SDate& date : Dates) {
        days.push_back(date.Day);
    }
    // The days no split has a log for are known from one look at each split's folders.
    const std::vector<bool> withBreaks = DaysWithBreaks(days);
    const MediaLibrary::Batch lookups(MediaDatabase.get());
    for (int16_t index = 1; index <= m_numberSplits; ++index) {
        if (cSplit* split = Split(index)) {
            split->BeginFileLengthsBatch();
        }
    }
    for (std::size_t n = 0; n < Dates.size(); ++n) {
        if (withBreaks[n]) {
            BreakLengthRangeEntry& entry = lengths[n];
            GetBreakLengths(Dates[n], entry.ShortestLength, entry.LongestLength, entry.PriorityLength);
        }
    }
    for (int16_t index = 1; index <= m_numberSplits; ++index) {
        if (cSplit* split = Split(index)) {
            split->EndFileLengthsBatch();
        }
    }
    return lengths;
}

std::vector<bool> cSplits::DaysWithBreaks(const std::vector<int32_t>& Days) {
    std::vector<bool> found(Days.size(), false);
    if (!m_profileLoaded) {
        return found;
    }
    for (int16_t index = 1; index <= m_numberSplits; ++index) {
        const cSplit* split = Split(index);
        if (split == nullptr) {
            continue;
        }
        const std::vector<bool> withFile = split->DaysWithLogFile(Days);
        for (std::size_t n = 0; n < Days.size(); ++n) {
            found[n] = found[n] || withFile[n] || split->GetCurrentBreakDate().Day == Days[n];
        }
    }
    return found;
}

BreakLengthRangePtr cSplits::GetBreakLengthsRange(SDate& sdStart, SDate& sdEnd) {
    Trace("Start GetBreakLengthsRange:" + DateTimeHelper::FormatSD(sdStart, 2) + " to " +
              DateTimeHelper::FormatSD(sdEnd, 2),
          1);
    if (!m_profileLoaded) {
        Trace("Exit : No Splits Profile loaded", 2);
        return nullptr;
    }
    if (m_numberSplits <= 0) {
        Trace("Exit as No Splits Loaded", 2);
        return nullptr;
    }
    if (sdStart.Day < 1 || sdEnd.Day < sdStart.Day) {
        Trace("Exit as not valid date range", 2);
        return nullptr;
    }

    // A year of logs names the same carts thousands of times.
    const MediaLibrary::Batch lookups(MediaDatabase.get());
    std::vector<std::vector<SplitBreakLength>> splitBreaks(static_cast<std::size_t>(m_numberSplits));
    std::vector<int32_t> days;
    for (int32_t day = sdStart.Day; day <= sdEnd.Day; ++day) {
        days.push_back(day);
    }
    for (int16_t index = 1; index <= m_numberSplits; ++index) {
        cSplit* split = Split(index);
        if (split == nullptr) {
            continue;
        }
        std::vector<SplitBreakLength>& breaks = splitBreaks[static_cast<std::size_t>(index - 1)];
        const std::vector<bool> withFile = split->DaysWithLogFile(days);
        for (int32_t day = sdStart.Day; day <= sdEnd.Day; ++day) {
            const float from = day == sdStart.Day ? sdStart.Seconds : 0.0f;
            const float to = day == sdEnd.Day ? sdEnd.Seconds : kLastSecondOfDay;
            if (split->GetCurrentBreakDate().Day == day) {
                CollectOpenDay(*split, day, from, to, breaks);
            } else if (withFile[static_cast<std::size_t>(day - sdStart.Day)]) {
                CollectFromFile(*split, day, from, to, breaks);
            }
        }
    }

    // Each split's list is in time order; the merge walks them side by side, one entry per
    // distinct date-time, a split without that break counting 0 towards the shortest.
    auto result = std::make_shared<BreakLengthRange>();
    std::vector<std::size_t> cursors(splitBreaks.size(), 0);
    for (;;) {
        bool found = false;
        double earliest = 0;
        for (std::size_t split = 0; split < splitBreaks.size(); ++split) {
            if (cursors[split] < splitBreaks[split].size()) {
                const double date = splitBreaks[split][cursors[split]].BreakDate;
                if (!found || date < earliest) {
                    earliest = date;
                    found = true;
                }
            }
        }
        if (!found) {
            break;
        }
        float shortest = -1;
        float longest = 0;
        for (std::size_t split = 0; split < splitBreaks.size(); ++split) {
            if (cursors[split] < splitBreaks[split].size() &&
                splitBreaks[split][cursors[split]].BreakDate == earliest) {
                const float length = splitBreaks[split][cursors[split]].Length;
                if (shortest == -1 || shortest > length) {
                    shortest = length;
                }
                if (length > longest) {
                    longest = length;
                }
                ++cursors[split];
            } else {
                shortest = 0;
            }
        }
        result->push_back({earliest, shortest, longest, longest});
    }
    Trace("Finish GetBreakLengthsRange", 2);
    return result;
}

std::string cSplits::GetBreakLengthsRangeXML(SDate& sdStart, SDate& sdEnd) {
    const BreakLengthRangePtr range = GetBreakLengthsRange(sdStart, sdEnd);
    if (range == nullptr) {
        return {};
    }
    std::string xml = "<logBreaksRange start=\"" + twGeneral::FormatISODateTime(sdStart, true, true) +
                      "\" end=\"" + twGeneral::FormatISODateTime(sdEnd, true, true) + "\">";
    for (const BreakLengthRangeEntry& entry : *range) {
        xml += "<break><itemDate>" +
               twGeneral::FormatISODateTime(DateTimeHelper::DateToSD(entry.BreakDate), true, true) +
               "</itemDate><itemLength>";
        if (entry.ShortestLength >= 0) {
            xml += "<shortest>" + GeneralHelper::SingleToText(entry.ShortestLength) + "</shortest>";
        }
        if (entry.LongestLength >= 0 && entry.LongestLength != entry.ShortestLength) {
            xml += "<longest>" + GeneralHelper::SingleToText(entry.LongestLength) + "</longest>";
        }
        if (entry.PriorityLength >= 0 && entry.PriorityLength != entry.LongestLength) {
            xml += "<priority>" + GeneralHelper::SingleToText(entry.PriorityLength) + "</priority>";
        }
        xml += "</itemLength></break>";
    }
    return xml + "</logBreaksRange>";
}

ItemListPtr cSplits::GetLargestBreak(float& BreakTime) {
    ItemListPtr largest;
    for (int16_t index = 1; index <= m_numberSplits; ++index) {
        cSplit* split = Split(index);
        if (split == nullptr) {
            continue;
        }
        const int16_t breakIndex = split->GetBreakIndexByTime(BreakTime);
        if (breakIndex == 0) {
            continue;
        }
        const ItemListPtr items = split->GetBreak(breakIndex, 0, true);
        if (items == nullptr) {
            continue;
        }
        if (largest == nullptr || items->Count() > largest->Count()) {
            largest = items;
        }
    }
    return largest;
}
