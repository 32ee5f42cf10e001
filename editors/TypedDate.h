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

} // namespace TypedDate
