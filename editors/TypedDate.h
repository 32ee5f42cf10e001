// Dates as a user types them into a date box: the forms tried in turn, and a locale form with
// a two-digit year read in the century nearest today (Qt alone reads it as 19yy).
#pragma once

#include <QStringList>

#include <cstdint>
#include <string>

namespace TypedDate {

// The day number of the text (blanks around it ignored) in the first of the forms (Qt date
// patterns, read in the default locale) that takes it; False, day unchanged, when none does.
// A form whose year has two digits takes a four-digit year too, and reads two digits in the
// century that puts the year within 50 years of today's: in 2026 "26" is 2026, "80" 1980.
bool Read(const std::string& text, const QStringList& forms, int32_t& day);

// What a typed date box says.
struct Reading {
    enum class Outcome {
        Empty,      // nothing typed but blanks
        Day,        // one day: Day
        Ambiguous,  // more than one day: Day (day first), Other or YearFirst
        Unreadable, // no day this program can read
    };
    Outcome What = Outcome::Empty;
    int32_t Day = 0;
    // Ambiguous: the day with the month first, 0 where that gives no other day.
    int32_t Other = 0;
    // Ambiguous: the day with the first number as the year, 0 where that gives no other day.
    int32_t YearFirst = 0;
};

// A text of three numbers ("16/12/26", "12-17-2026", "2026.12.16") is read by its numbers, the
// same under every locale: a first number of four digits is the year, then the month and the
// day; otherwise the last is the year (two digits as Read takes them, or four) and the first
// two are the day and the month in the order the locale's short date puts them, or the other
// way round where only that order gives a day. Where the locale has no such order (C, or its
// year comes first) and both orders give different days, the text is ambiguous; where the
// year comes first, a last number of two digits is not taken for the year at all. Where the
// locale has no order of numbers at all (C), a first number of two digits may be the year as
// well ("26-12-16" is 16 December 2026 written year first): where that too gives another day,
// the text is ambiguous, though it alone never makes a text a day. Any other text is read by
// the forms, as Read does. A day before 31 December 1899, which no day number counts, is
// unreadable.
Reading ReadTyped(const std::string& text, const QStringList& forms);

// The short word shown beside the box for a text that gives no single day ("Not a date",
// "Day or month?", "Day or year?"); empty for a day or an empty box.
std::string Mark(const Reading& reading);
// The sentence that says why, for its tooltip and for a refusal; empty where Mark is.
std::string Explanation(const std::string& text, const Reading& reading);
extern const char* const UnreadableMark;
extern const char* const AmbiguousMark;
extern const char* const DayOrYearMark;

} // namespace TypedDate
