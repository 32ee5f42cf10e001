// The date and time picker's rules without its widgets.
#include "editors/DatePickerRules.h"

#include "editors/TypedDate.h"
#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/TextCodec.h"

#include <QDate>
#include <QLocale>
#include <QStringList>

#include <cmath>

namespace DatePickerRules {

// Turns field bits, a start time and typed texts into the picker's layout, its field texts and the
// date it answers with, keeping no state between calls. StartFrom fills the fields, StepField and
// LimitField hold them in range while they are edited, and Answer puts day, hour and minute
// together again. FieldValue does the number reading for all of these texts. Answer does not limit
// the hour, so HoursAcceptable has to pass first for the result to stay within its day.
const char* const HoursWarning = "You must enter a time from 0 to 23";

namespace {

QDate DayToQDate(int32_t day) {
    int32_t year = 0, month = 0, dayOfMonth = 0;
    DateTimeHelper::YMDFromDay(day, year, month, dayOfMonth);
    return QDate(year, month, dayOfMonth);
}

} // namespace

Layout LayoutFor(int32_t displayFields) {
    Layout layout;
    layout.TimePanelVisible = (displayFields & FieldHours) != 0;
    // Both bits are needed: 6 gives editable minutes, while 4 alone leaves even the panel hidden.
    layout.MinutesEditable = (displayFields & (FieldHours | FieldMinutes)) == (FieldHours | FieldMinutes);
    if (layout.TimePanelVisible) {
        layout.InnerWidth = TimePanelLeft + TimePanelWidth + 180;
    } else {
        layout.InnerWidth = MonthWidth + 2 * MonthLeft;
    }
    // Widths build outward and the buttons are then placed back from the right edge. Without the
    // time panel: inner 4095, outer 4455, client 4695, Cancel at 3240 and OK at 1905.
    layout.OuterWidth = layout.InnerWidth + 360;
    layout.ClientWidth = layout.OuterWidth + 2 * OuterLeft;
    layout.CancelLeft = layout.ClientWidth - 240 - ButtonWidth;
    layout.OkLeft = layout.CancelLeft - 120 - ButtonWidth;
    return layout;
}

int32_t FieldValue(const std::string& text) {
    int32_t value = 0;
    for (const char character : text) {
        if (character < '0' || character > '9') {
            break;
        }
        // Tested before multiplying, so the largest product is 999999989 and the value cannot
        // overflow; further digits hold it at 999999999.
        if (value < 99999999) {
            value = value * 10 + (character - '0');
        } else {
            value = 999999999;
        }
    }
    return value;
}

std::string TwoDigits(int32_t value) {
    return GeneralHelper::PadLeft(GeneralHelper::LongToText(value), value < 0 ? 3 : 2, '0');
}

std::string StepField(const std::string& text, int32_t step, int32_t high) {
    // With high 59, "59" stepped by 1 stays "59", and an empty field stepped by 1 becomes "01".
    return TwoDigits(GeneralHelper::ClampLong(FieldValue(text) + step, 0, high));
}

std::string LimitField(const std::string& text, int32_t high) {
    return TwoDigits(GeneralHelper::ClampLong(FieldValue(text), 0, high));
}

int32_t BarValueForHours(const std::string& text) {
    return GeneralHelper::ClampLong(FieldValue(text), 0, 23);
}

bool HoursAcceptable(const std::string& hoursText) {
    // Empty text reads as 0 and so passes as midnight.
    const int32_t hours = FieldValue(hoursText);
    return hours >= 0 && hours <= 23;
}

StartFields StartFrom(const SDate& start, const SDate& now) {
    StartFields fields;
    if (start.Day > 0) {
        fields.Day = start.Day;
        // Whole seconds by the platform's rounding, so 27930.5 s is 27930 and never reads as
        // the next minute's start.
        const double seconds = std::nearbyint(static_cast<double>(start.Seconds));
        // A time of day only: anything beyond a few days is no start time at all.
        const int64_t whole = std::fabs(seconds) < 1e6 ? static_cast<int64_t>(seconds) : 0;
        // 27930 gives "07" and "45"; the 30 seconds left over have no field and are dropped.
        fields.Hours = TwoDigits(static_cast<int32_t>(whole / 3600));
        fields.Minutes = TwoDigits(static_cast<int32_t>((whole % 3600) / 60));
    } else {
        fields.Day = now.Day;
        // The current time is floored, not rounded, so 3599.9 still shows 00:59 and not an hour
        // that has yet to begin.
        const int32_t whole = static_cast<int32_t>(std::floor(now.Seconds));
        fields.Hours = TwoDigits(whole / 3600);
        fields.Minutes = TwoDigits((whole % 3600) / 60);
    }
    return fields;
}

SDate Answer(int32_t day, const std::string& hoursText, const std::string& minutesText,
             int32_t displayFields) {
    SDate answer{day, 0.0f};
    // Without the hour bit the texts are ignored, even if the minute bit is set, and the answer is
    // the day's midnight.
    if ((displayFields & FieldHours) == 0) {
        return answer;
    }
    double seconds = FieldValue(hoursText) * 3600.0;
    if ((displayFields & FieldMinutes) != 0) {
        // "23" and "75" give 82800 + 3540 = 86340, the last minute of the day.
        seconds += GeneralHelper::ClampLong(FieldValue(minutesText), 0, 59) * 60.0;
    }
    answer.Seconds = static_cast<float>(seconds);
    return answer;
}

SDate Cancelled() {
    // Day 0 marks the absence of a date, as it does for the start given to StartFrom.
    return SDate{0, 0.0f};
}

std::string DateText(int32_t day) {
    return DateTimeHelper::FormatDayMonthYear(day);
}

std::string DayName(int32_t day) {
    return TextCodec::FromQString(QLocale().toString(DayToQDate(day), QStringLiteral("ddd")));
}

TypedDate::Reading ReadDateText(const std::string& text) {
    const QLocale locale;
    // Numbers alone ("16/12/26", "2026-12-16") are read by their numbers; other texts by the
    // picker's own form first, then the locale's own short and long forms.
    return TypedDate::ReadTyped(text, {QStringLiteral("dd MMM yyyy"), QStringLiteral("d MMM yyyy"),
                                       QStringLiteral("d MMMM yyyy"), locale.dateFormat(QLocale::ShortFormat),
                                       locale.dateFormat(QLocale::LongFormat)});
}

bool ParseDateText(const std::string& text, int32_t& day) {
    // Folds every outcome other than a single day into false; a caller that has to tell them apart
    // uses ReadDateText.
    const TypedDate::Reading reading = ReadDateText(text);
    if (reading.What != TypedDate::Reading::Outcome::Day) {
        return false;
    }
    day = reading.Day;
    return true;
}

} // namespace DatePickerRules
