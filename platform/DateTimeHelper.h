// Operations on SDate records and platform date values: now, make, compare, format,
// parse, local time and UTC, and waits that keep the user interface running.
#pragma once

#include "platform/SDate.h"

#include <cstdint>
#include <optional>
#include <string>

namespace DateTimeHelper {

// Now as an SDate, local time (utc True: in UTC).
SDate NowSD(bool utc = false);
// Now as a platform date value, local time.
PlatformDate Now();
SDate MakeSD(int32_t day, float seconds);
// Seconds from the record (local time) to now; negative when it lies ahead.
double SecondsSince(const SDate& date);
// Seconds from a moment taken from the clock earlier (NowSD kept as a stamp) to now. Of a time
// the clocks passed twice it takes the latest instant not after now, so a stamp of the first
// pass still counts as just past in the second, where SecondsSince would read it an hour ahead.
double SecondsSinceStamp(const SDate& stamp);

bool IsEqualSD(const SDate& a, const SDate& b);
// True when a is earlier than b: day first, then seconds, exactly.
bool IsEarlier(const SDate& a, const SDate& b);
// The record moved by seconds, carried into the day number across midnight.
SDate AddSeconds(const SDate& date, double seconds);

// Readable date-time text for trace lines; code 2 "yyyy-mm-dd hh:nn:ss".
std::string FormatSD(const SDate& date, int32_t code);
std::string FormatDate(PlatformDate date, int32_t code);

// The day in the short date form of the user's locale (Qt's default locale, which a test
// may pin), as the system's date lists show it; in the system code page.
std::string FormatShortDate(int32_t daySerial);

// The day as "dd mmm yyyy" with the short month names of the user's locale (Qt's default
// locale), as window captions show a log's day; in the system code page.
std::string FormatDayMonthYear(int32_t daySerial);

// Time text of a number of seconds. Code 1 "HH:MM:SS.hh", code 2 "HH:MM:SS",
// code 3 "MM:SS" (24-hour, two digits each). The lengths of lists, rounded to whole
// seconds: 202 "m:ss" padded on the left with blanks to five characters, and "h:mm:ss" from
// one hour; 203 the same without the padding; 22 "h:mm:ss"; 23 "m:ss".
std::string SecondsToText(double seconds, int32_t code);

// Calendar helpers on day serials.
int32_t DayFromYMD(int32_t year, int32_t month, int32_t day);
void YMDFromDay(int32_t daySerial, int32_t& year, int32_t& month, int32_t& day);
// 1 Sunday .. 7 Saturday, as the platform's weekday function counts.
int32_t WeekdayOfDay(int32_t daySerial);

SDate DateToSD(PlatformDate date);
PlatformDate SDToDate(const SDate& date);

// Local time to UTC and back, through the system time zone. A local time in a
// daylight-saving gap is shifted forward by the gap. One the clocks pass twice (they go back)
// is taken in the pass now is in: the earlier instant until the clocks have gone back, the
// later one from then on; SecondsSince reads it the same way.
SDate LocalToUTC(const SDate& local);
SDate UTCToLocal(const SDate& utc);
// False for a local time the clocks skip when they go forward (a time in the gap), which
// LocalToUTC and SecondsSince read as the time after the gap.
bool LocalTimeExists(const SDate& local);
PlatformDate LocalToUTCDate(PlatformDate local);
PlatformDate UTCToLocalDate(PlatformDate utc);
// A file time (UTC platform date value, as FileHelper::FileTime gives it) as local time.
PlatformDate FileTimeToSD(PlatformDate fileTimeUtc);

// Milliseconds since 1970 UTC and platform date values in UTC.
PlatformDate UtcMsToDate(int64_t utcMs);
int64_t DateToUtcMs(PlatformDate utcDate);

// "YYYY-MM-DDTHH:MM:SS", local time; with a trailing "Z" the text is UTC and is
// converted to local time. A text that is no such date gives a day of 0 or less.
SDate ParseSD(const std::string& text);
// Whether the text is the protocol's zero date in ParseSD's form: 1899-12-30 (day 0), or
// 1899-12-29 as a sender east of UTC writes day 0 in UTC, at any time. It means "no date",
// where any other text ParseSD cannot read is a date that cannot be read.
bool IsZeroDateText(const std::string& text);
// The instant a text with its zone ("YYYY-MM-DDTHH:MM:SSZ") names, in milliseconds since 1970;
// none for a local time or a text that is no date. In the hour the clocks repeat, ParseSD's
// local time names two instants, of which LocalToUTC gives back the one of now's pass: what
// must name the instant a peer named keeps this one.
std::optional<int64_t> ParseUtcMs(const std::string& text);

// Waits while the user interface keeps handling events. On the manual clock the
// clock is moved on by the seconds instead and pending events are handled once.
void WaitSeconds(double seconds);

// Sets the computer's clock from a time signal: the signal marks the instant that lies
// offset seconds past a whole hour of local time, so the clock is put on the whole hour
// nearest to now - offset, plus offset (a correction of at most half an hour either way).
// On the manual clock the manual clock moves; otherwise the system clock is set, which
// needs the CAP_SYS_TIME capability. 0 when set, else the errno of the refusal (EPERM when
// the process may not set the clock).
int SetTime(int16_t offset);

// The time zone used for local time: the system's, unless a test names one (IANA id).
// False, with the zone left as it was, when the id names no known zone.
bool SetTimeZone(const std::string& ianaId);
void UseSystemTimeZone();

// Back to the system time zone (tests only).
void ResetForTests();

} // namespace DateTimeHelper
