// The date and time picker's rules without its widgets: the layout by the fields asked for,
// the start values, the hour and minute field arithmetic, the date texts and the answer.
#pragma once

#include "editors/TypedDate.h"
#include "platform/SDate.h"

#include <cstdint>
#include <string>

namespace DatePickerRules {

// DisplayFields bits: the date (always shown), the time panel with the hour, and the minute.
constexpr int32_t FieldDate = 1;
constexpr int32_t FieldHours = 2;
constexpr int32_t FieldMinutes = 4;

// Design places and sizes in twips that the layout is computed from.
constexpr int32_t MonthLeft = 120;
constexpr int32_t MonthWidth = 3855;
constexpr int32_t TimePanelLeft = 4260;
constexpr int32_t TimePanelWidth = 4155;
constexpr int32_t OuterLeft = 120;
constexpr int32_t ButtonWidth = 1215;

struct Layout {
    bool TimePanelVisible = false;
    // The minute field is editable and its buttons shown (bits 2 and 4 together).
    bool MinutesEditable = false;
    int32_t InnerWidth = 0;  // pnlInner
    int32_t OuterWidth = 0;  // pnlOuter
    int32_t ClientWidth = 0; // the form inside its border
    int32_t OkLeft = 0;
    int32_t CancelLeft = 0;
};

Layout LayoutFor(int32_t displayFields);

// The number formed by the text's leading digits; an empty text, or one that starts with no
// digit, is 0. A run too long for a number stops growing at 999999999.
int32_t FieldValue(const std::string& text);
// Two digits, with a leading zero below 10.
std::string TwoDigits(int32_t value);
// The field's value moved by step and held within 0..high, in two digits: the spin buttons
// stop at the ends rather than wrap.
std::string StepField(const std::string& text, int32_t step, int32_t high);
// The field's value held within 0..high, in two digits, as leaving the field writes it.
std::string LimitField(const std::string& text, int32_t high);
// The hour bar's position for the hour field's text.
int32_t BarValueForHours(const std::string& text);

// The hours that OK accepts; anything else gets the warning and keeps the picker open.
bool HoursAcceptable(const std::string& hoursText);
extern const char* const HoursWarning;

struct StartFields {
    int32_t Day = 0;
    std::string Hours;
    std::string Minutes;
};
// The fields a call starts with: the start's day and time of day (seconds rounded to whole
// ones, halves to even), or now when the start has no day.
StartFields StartFrom(const SDate& start, const SDate& now);

// The answer of a confirmed picker: the chosen day, and with the time panel the hours (and,
// with the minute bit, the minutes) as seconds. Minutes above 59 count as 59, so the
// answer always lies within its day.
SDate Answer(int32_t day, const std::string& hoursText, const std::string& minutesText,
             int32_t displayFields);
// The answer of a cancelled picker.
SDate Cancelled();

// "dd mmm yyyy" and the short day name ("ddd") in the user's locale.
std::string DateText(int32_t day);
std::string DayName(int32_t day);
// What the date field says: the picker's own "dd mmm yyyy" always, the locale's own forms,
// and three numbers by TypedDate's rule; a text that gives no single day says which it is.
TypedDate::Reading ReadDateText(const std::string& text);
// The day of a date text that gives one; False for any other text, day unchanged.
bool ParseDateText(const std::string& text, int32_t& day);

} // namespace DatePickerRules
