// The record of one play: what a player played, when, for how long and where.
#include "playout/PlayLogRecord.h"

#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"

#include <charconv>

namespace {

// "yyyy-mm-dd" of a day serial; "" for no day.
std::string DayText(int32_t day) {
    // Checked before the conversion, so a record whose StartDay was left at 0 gives an empty
    // column instead of a made-up date.
    if (day <= 0) {
        return "";
    }
    int32_t year = 0;
    int32_t month = 0;
    int32_t dayOfMonth = 0;
    DateTimeHelper::YMDFromDay(day, year, month, dayOfMonth);
    // Fixed widths keep the parts aligned: year 2024, month 3, day 7 give "2024-03-07".
    return GeneralHelper::PadLeft(GeneralHelper::LongToText(year), 4, '0') + "-" +
           GeneralHelper::PadLeft(GeneralHelper::LongToText(month), 2, '0') + "-" +
           GeneralHelper::PadLeft(GeneralHelper::LongToText(dayOfMonth), 2, '0');
}

} // namespace

std::vector<std::string> PlayLogRecord::FieldNames() {
    // These names and the values of FieldTexts are matched by position alone. A column added,
    // removed or moved here needs the same change there, or the values land under the wrong names.
    return {"RecordType", "Kind",        "Origin",    "SourceId",     "StationId", "MachineName",
            "UserName",   "StartDate",   "StartTime", "Duration",     "Reference", "Title",
            "Category",   "Description", "Number",    "HardwareState"};
}

std::vector<std::string> PlayLogRecord::FieldTexts() const {
    // Gives a value for every name even when there is nothing to tell: without a media item,
    // Reference and Title are empty texts rather than left out, so later columns keep their
    // places.
    return {GeneralHelper::LongToText(RecordType),
            GeneralHelper::LongToText(Kind),
            GeneralHelper::LongToText(Origin),
            GeneralHelper::LongToText(SourceId),
            GeneralHelper::LongToText(StationId),
            MachineName,
            UserName,
            DayText(StartDay),
            GeneralHelper::SingleToText(StartTime),
            GeneralHelper::SingleToText(Duration),
            HDItem ? HDItem->Reference() : std::string(),
            HDItem ? HDItem->Title() : std::string(),
            Category,
            Description,
            GeneralHelper::LongToText(Number),
            HardwareState};
}
