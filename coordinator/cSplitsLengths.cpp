// cSplits: how long a break is across the splits (shortest and longest of one break and of
// every break in a date-time range, also as the logBreaksRange document) and the break with
// the most items at a time of day.
#include "coordinator/cSplits.h"

#include "coordinator/BreakLengthsJob.h"
#include "coordinator/cSplitsShared.h"
#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"
#include "split/cSplit.h"

using namespace cSplitsShared;

// Works out break lengths over all splits and finds the fullest break at a time of day.
// GetBreakLengths asks each split itself for one break, while the list and range queries create a
// BreakLengthsJob, run it to its end inside the call and return its result. The XML text wraps the
// range query and is joined from a start, one piece per entry and an end, in that order.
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
    // Written only after the checks have passed, so a refused call leaves the caller's values
    // untouched.
    ShortestLength = 0;
    LongestLength = 0;
    PriorityLength = -1;
    // The shortest is the least over every split, a split without the break counting 0, so
    // the answer neither depends on the order of the splits nor disagrees with the range query.
    for (int16_t index = 1; index <= m_numberSplits; ++index) {
        cSplit* split = Split(index);
        const float length = split != nullptr ? split->GetBreakLengthOfDate(sdBreak) : 0;
        if (length > LongestLength) {
            LongestLength = length;
        }
        // The first index sets the value, since a minimum starting from 0 could not rise. Lengths
        // of 30, 45 and a split without an object, which counts as 0, give longest 45 and shortest
        // 0.
        if (index == 1 || length < ShortestLength) {
            ShortestLength = length;
        }
    }
    Trace("Finish GetBreakLengths", 2);
    return true;
}

std::vector<BreakLengthRangeEntry> cSplits::GetBreakLengthsOfDates(std::vector<SDate>& Dates) {
    const std::unique_ptr<BreakLengthsJob> job = BreakLengthsJob::OfDates(*this, Dates);
    // The result is read only after the job has run to its end.
    job->RunToEnd();
    return *job->Result();
}

BreakLengthRangePtr cSplits::GetBreakLengthsRange(SDate& sdStart, SDate& sdEnd) {
    const std::unique_ptr<BreakLengthsJob> job = BreakLengthsJob::OfRange(*this, sdStart, sdEnd);
    job->RunToEnd();
    return job->Result();
}

std::string cSplits::GetBreakLengthsRangeXML(SDate& sdStart, SDate& sdEnd) {
    const BreakLengthRangePtr range = GetBreakLengthsRange(sdStart, sdEnd);
    // No result gives an empty text, whereas a range without entries still gives the start and end
    // tags.
    if (range == nullptr) {
        return {};
    }
    std::string xml = BreakLengthsRangeXMLStart(twGeneral::FormatISODateTime(sdStart, true, true),
                                                twGeneral::FormatISODateTime(sdEnd, true, true));
    for (const BreakLengthRangeEntry& entry : *range) {
        AppendBreakLengthsRangeXMLEntry(xml, entry);
    }
    return xml + BreakLengthsRangeXMLEnd();
}

std::string cSplits::BreakLengthsRangeXMLStart(const std::string& startText, const std::string& endText) {
    return "<logBreaksRange start=\"" + startText + "\" end=\"" + endText + "\">";
}

void cSplits::AppendBreakLengthsRangeXMLEntry(std::string& xml, const BreakLengthRangeEntry& entry) {
    xml += "<break><itemDate>" +
           twGeneral::FormatISODateTime(DateTimeHelper::DateToSD(entry.BreakDate), true, true) +
           "</itemDate><itemLength>";
    if (entry.ShortestLength >= 0) {
        xml += "<shortest>" + GeneralHelper::SingleToText(entry.ShortestLength) + "</shortest>";
    }
    // Left out when it equals the shortest, just as the priority is left out when it equals the
    // longest; negative lengths are not written. An entry of 30, 30 and -1 has only a shortest
    // element, while 20, 45 and 45 has shortest and longest.
    if (entry.LongestLength >= 0 && entry.LongestLength != entry.ShortestLength) {
        xml += "<longest>" + GeneralHelper::SingleToText(entry.LongestLength) + "</longest>";
    }
    if (entry.PriorityLength >= 0 && entry.PriorityLength != entry.LongestLength) {
        xml += "<priority>" + GeneralHelper::SingleToText(entry.PriorityLength) + "</priority>";
    }
    xml += "</itemLength></break>";
}

std::string cSplits::BreakLengthsRangeXMLEnd() {
    return "</logBreaksRange>";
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
        // Compares the number of items, not the playing time. On a tie the lower-numbered split
        // keeps its place, and the result is null if no split has a break at that time.
        if (largest == nullptr || items->Count() > largest->Count()) {
            largest = items;
        }
    }
    return largest;
}
