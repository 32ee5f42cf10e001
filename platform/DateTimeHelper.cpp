// Operations on SDate records and platform date values, local time through the time zone.
#include "platform/DateTimeHelper.h"

#include "platform/Clock.h"
#include "platform/NestedEventLoops.h"
#include "platform/TextCodec.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QLocale>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <thread>

namespace DateTimeHelper {
namespace {

constexpr int64_t MsPerDay = 86400000;
constexpr int64_t SecondsPerDay = 86400;
// Day serial of 1 January 1970, the epoch of the clock and of the time zone data.
constexpr int64_t EpochDaySerial = 25569;

// The zone a test named, if any; otherwise the system's zone, looked up once and kept
// until the zone is reset.
std::optional<QTimeZone> g_namedZone;
std::optional<QTimeZone> g_systemZone;
// Counts the zones used: the offsets kept of one are not taken for another's.
std::atomic<uint64_t> g_zoneInUse{1};

const QTimeZone& Zone() {
    if (g_namedZone) {
        return *g_namedZone;
    }
    if (!g_systemZone) {
        g_systemZone = QTimeZone::systemTimeZone();
    }
    return *g_systemZone;
}

int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// An offset of the zone and the instants it holds for: from FromMs up to, not including, ToMs.
struct OffsetSpan {
    int64_t FromMs = 0;
    int64_t ToMs = 0;
    int64_t Offset = 0;
};

// The offset the zone gives an instant (a whole second), with the span between the zone's
// changes around it. Where the change before it cannot be told to lead to this offset (the
// instant is a change itself, or the zone knows none before it), the span starts at the instant.
OffsetSpan SpanOfOffset(int64_t utcSecondMs) {
    constexpr int64_t Earliest = std::numeric_limits<int64_t>::min();
    constexpr int64_t Latest = std::numeric_limits<int64_t>::max();
    const QTimeZone& zone = Zone();
    if (!zone.isValid()) {
        return {Earliest, Latest, 0};
    }
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(utcSecondMs, Qt::UTC);
    OffsetSpan span{utcSecondMs, utcSecondMs + 1000, zone.offsetFromUtc(at)};
    if (!zone.hasTransitions()) {
        return {Earliest, Latest, span.Offset};
    }
    const QTimeZone::OffsetData before = zone.previousTransition(at);
    if (before.atUtc.isValid() && before.offsetFromUtc == span.Offset) {
        span.FromMs = before.atUtc.toMSecsSinceEpoch();
    }
    const QTimeZone::OffsetData after = zone.nextTransition(at);
    span.ToMs = after.atUtc.isValid() ? after.atUtc.toMSecsSinceEpoch() : Latest;
    return span;
}

// Offset of local time from UTC, in seconds, at an instant given in milliseconds since 1970.
// Asking the zone costs several microseconds and allocates, and a question of the account of the
// day's breaks asks it for every break it looks at: the offset changes only where the zone
// changes, so each thread keeps the spans it asked about last and answers from them.
int64_t OffsetAt(int64_t utcMs) {
    constexpr std::size_t Kept = 4;
    thread_local std::array<OffsetSpan, Kept> spans{};
    thread_local std::size_t used = 0;
    thread_local std::size_t next = 0;
    thread_local uint64_t zoneOfSpans = 0;
    const uint64_t zone = g_zoneInUse.load(std::memory_order_acquire);
    if (zoneOfSpans != zone) {
        zoneOfSpans = zone;
        used = 0;
        next = 0;
    }
    const int64_t utcSecondMs = FloorDiv(utcMs, 1000) * 1000;
    for (std::size_t n = 0; n < used; ++n) {
        if (spans[n].FromMs <= utcSecondMs && utcSecondMs < spans[n].ToMs) {
            return spans[n].Offset;
        }
    }
    const OffsetSpan span = SpanOfOffset(utcSecondMs);
    spans[next] = span;
    next = (next + 1) % Kept;
    used = std::min(used + 1, Kept);
    return span.Offset;
}

// Times below are "serial milliseconds": milliseconds since 30 December 1899 00:00, read
// either as a local wall-clock time or as UTC. Whole milliseconds keep conversions exact
// where the float seconds of a record would drift.
int64_t SerialMsToUtcMs(int64_t serialMs) {
    return serialMs - EpochDaySerial * MsPerDay;
}
int64_t UtcMsToSerialMs(int64_t utcMs) {
    return utcMs + EpochDaySerial * MsPerDay;
}

int64_t UtcToLocalMs(int64_t utcSerialMs) {
    const int64_t utcMs = SerialMsToUtcMs(utcSerialMs);
    return utcSerialMs + OffsetAt(utcMs) * 1000;
}

// The instant of a wall-clock time, as milliseconds since 1970; none when the time lies in a
// gap. Qt's own resolution of gaps and overlaps has changed between releases, so the rule is
// kept here: every offset valid within a day of the wall-clock time is tried, and those that
// map back to the same wall-clock time are its instants.
//
// A time the clocks pass twice (they go back) is read in the pass now is in: as its first
// instant until the clocks have gone back, as its second from then on. A log's break of the
// repeated hour is thus due in the first pass while that runs, and in the second pass it is
// due at its time there, never an hour late; a network time with its zone, turned into such a
// local time, comes back as the instant it named whenever it names one of now's pass.
// Both instants of a wall-clock time (the same one twice where the clocks pass it once); none
// in a gap.
void WallClockInstants(int64_t wallMs, std::optional<int64_t>& earlier, std::optional<int64_t>& later) {
    for (const int64_t offset : {OffsetAt(wallMs - MsPerDay), OffsetAt(wallMs + MsPerDay)}) {
        const int64_t candidate = wallMs - offset * 1000;
        if (OffsetAt(candidate) != offset) {
            continue;
        }
        if (!earlier || candidate < *earlier) {
            earlier = candidate;
        }
        if (!later || candidate > *later) {
            later = candidate;
        }
    }
}

std::optional<int64_t> WallClockInstant(int64_t wallMs) {
    std::optional<int64_t> earlier;
    std::optional<int64_t> later;
    WallClockInstants(wallMs, earlier, later);
    if (!earlier || *earlier == *later) {
        return earlier;
    }
    const int64_t now = Clock::NowUtcMs();
    const bool clocksWentBack = now >= *later || (now > *earlier && OffsetAt(now) == OffsetAt(*later));
    return clocksWentBack ? later : earlier;
}

// A time in a gap is read with the offset before the change, which moves it forward by the
// length of the gap.
int64_t LocalToUtcMs(int64_t localSerialMs) {
    const int64_t wallMs = SerialMsToUtcMs(localSerialMs);
    const std::optional<int64_t> instant = WallClockInstant(wallMs);
    return UtcMsToSerialMs(instant ? *instant : wallMs - OffsetAt(wallMs - MsPerDay) * 1000);
}

// A record built from serial milliseconds; the float seconds never reach 86400, since a
// value that rounds up to it belongs to the next day.
SDate SerialMsToSD(int64_t serialMs) {
    int64_t day = FloorDiv(serialMs, MsPerDay);
    float seconds = static_cast<float>(static_cast<double>(serialMs - day * MsPerDay) / 1000.0);
    if (seconds >= static_cast<float>(SecondsPerDay)) {
        ++day;
        seconds = 0.0f;
    }
    return SDate{static_cast<int32_t>(day), seconds};
}

int64_t SDToSerialMs(const SDate& date) {
    return static_cast<int64_t>(date.Day) * MsPerDay +
           std::llround(static_cast<double>(date.Seconds) * 1000.0);
}

// A platform date value keeps the day in the whole part and the time of day in the
// fraction; before day 0 the whole part is negative while the time still counts forward
// (-1.25 is 29 December 1899 06:00).
int64_t DateToSerialMs(PlatformDate date) {
    if (!std::isfinite(date)) {
        return 0;
    }
    const double whole = std::trunc(date);
    const double fraction = std::fabs(date - whole);
    return static_cast<int64_t>(whole) * MsPerDay + std::llround(fraction * static_cast<double>(MsPerDay));
}

PlatformDate SerialMsToDate(int64_t serialMs) {
    const int64_t day = FloorDiv(serialMs, MsPerDay);
    const double fraction = static_cast<double>(serialMs - day * MsPerDay) / static_cast<double>(MsPerDay);
    return day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
}

// Proleptic Gregorian calendar, counted from 1 January 1970.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
    year -= month <= 2 ? 1 : 0;
    const int64_t era = FloorDiv(year, 400);
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(int64_t days, int32_t& year, int32_t& month, int32_t& day) {
    days += 719468;
    const int64_t era = FloorDiv(days, 146097);
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    day = static_cast<int32_t>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = static_cast<int32_t>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    year = static_cast<int32_t>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

bool IsLeapYear(int32_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32_t DaysInMonth(int32_t year, int32_t month) {
    static constexpr int32_t Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : Days[month - 1];
}

std::string FormatSerialMs(int64_t serialMs) {
    const int64_t day = FloorDiv(serialMs, MsPerDay);
    const int64_t second = (serialMs - day * MsPerDay) / 1000;
    int32_t year = 0;
    int32_t month = 0;
    int32_t dayOfMonth = 0;
    CivilFromDays(day - EpochDaySerial, year, month, dayOfMonth);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, dayOfMonth,
                  static_cast<int>(second / 3600), static_cast<int>(second / 60 % 60),
                  static_cast<int>(second % 60));
    return text;
}

// Reads a fixed run of decimal digits; false when any character is not a digit.
bool ReadDigits(const std::string& text, std::size_t start, std::size_t count, int32_t& value) {
    value = 0;
    for (std::size_t i = start; i < start + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    return true;
}

SDate NoDate() {
    return SDate{0, -1.0f};
}

// The serial milliseconds of "YYYY-MM-DDTHH:MM:SS", optionally followed by "Z" (then utc is
// set); none for a text that is no such date or one before day 1.
std::optional<int64_t> ReadDateText(const std::string& text, bool& utc) {
    utc = text.size() == 20 && text[19] == 'Z';
    if (text.size() != 19 && !utc) {
        return std::nullopt;
    }
    if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    if (!ReadDigits(text, 0, 4, year) || !ReadDigits(text, 5, 2, month) || !ReadDigits(text, 8, 2, day) ||
        !ReadDigits(text, 11, 2, hour) || !ReadDigits(text, 14, 2, minute) ||
        !ReadDigits(text, 17, 2, second)) {
        return std::nullopt;
    }
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 59) {
        return std::nullopt;
    }
    const int32_t serial = DayFromYMD(year, month, day);
    if (serial < 1) {
        return std::nullopt;
    }
    return static_cast<int64_t>(serial) * MsPerDay + (hour * 3600 + minute * 60 + second) * 1000;
}

} // namespace

SDate NowSD(bool utc) {
    const int64_t utcSerialMs = UtcMsToSerialMs(Clock::NowUtcMs());
    return SerialMsToSD(utc ? utcSerialMs : UtcToLocalMs(utcSerialMs));
}

PlatformDate Now() {
    return SerialMsToDate(UtcToLocalMs(UtcMsToSerialMs(Clock::NowUtcMs())));
}

SDate MakeSD(int32_t day, float seconds) {
    return SDate{day, seconds};
}

// Measured between instants, so a daylight-saving change in between counts as the time
// that really passed.
double SecondsSince(const SDate& date) {
    const int64_t thenUtcMs = SerialMsToUtcMs(LocalToUtcMs(SDToSerialMs(date)));
    return static_cast<double>(Clock::NowUtcMs() - thenUtcMs) / 1000.0;
}

// A moment taken from the clock cannot lie ahead: of a time the clocks passed twice, the
// latest instant that is not after now.
double SecondsSinceStamp(const SDate& stamp) {
    const int64_t wallMs = SerialMsToUtcMs(SDToSerialMs(stamp));
    std::optional<int64_t> earlier;
    std::optional<int64_t> later;
    WallClockInstants(wallMs, earlier, later);
    if (!earlier) {
        return SecondsSince(stamp);
    }
    const int64_t now = Clock::NowUtcMs();
    const int64_t instant = *later <= now ? *later : *earlier;
    return static_cast<double>(now - instant) / 1000.0;
}

bool IsEqualSD(const SDate& a, const SDate& b) {
    return a.Day == b.Day && a.Seconds == b.Seconds;
}

bool IsEarlier(const SDate& a, const SDate& b) {
    if (a.Day != b.Day) {
        return a.Day < b.Day;
    }
    return a.Seconds < b.Seconds;
}

SDate AddSeconds(const SDate& date, double seconds) {
    const double total = static_cast<double>(date.Seconds) + seconds;
    const double days = std::floor(total / static_cast<double>(SecondsPerDay));
    int32_t day = date.Day + static_cast<int32_t>(days);
    float rest = static_cast<float>(total - days * static_cast<double>(SecondsPerDay));
    if (rest >= static_cast<float>(SecondsPerDay)) {
        ++day;
        rest = 0.0f;
    } else if (rest < 0.0f) {
        rest = 0.0f;
    }
    return SDate{day, rest};
}

// Every code gives the same text: only trace lines show it.
std::string FormatSD(const SDate& date, int32_t /*code*/) {
    return FormatSerialMs(SDToSerialMs(date));
}

std::string FormatDayMonthYear(int32_t daySerial) {
    int32_t year = 0, month = 0, day = 0;
    YMDFromDay(daySerial, year, month, day);
    return TextCodec::FromQString(QLocale().toString(QDate(year, month, day), QStringLiteral("dd MMM yyyy")));
}

std::string FormatShortDate(int32_t daySerial) {
    int32_t year = 0, month = 0, day = 0;
    YMDFromDay(daySerial, year, month, day);
    return TextCodec::FromQString(QLocale().toString(QDate(year, month, day), QLocale::ShortFormat));
}

std::string FormatDate(PlatformDate date, int32_t /*code*/) {
    return FormatSerialMs(DateToSerialMs(date));
}

// Lengths in whole seconds, the minutes and hours without leading zeros: "m:ss" below an
// hour and "h:mm:ss" from one hour (codes 202 and 203; 202 pads "m:ss" on the left with
// blanks to five characters so that a column of lengths lines up), "h:mm:ss" always (22)
// and "m:ss" always (23, the minutes not wrapped at 60).
static std::string LengthText(double seconds, int32_t code) {
    const long long total = std::llround(seconds);
    char text[64];
    if (code == 22 || ((code == 202 || code == 203) && total >= 3600)) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    } else if (code == 202) {
        std::snprintf(text, sizeof text, "%2lld:%02lld", total / 60, total % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
    }
    return text;
}

// Hours are not wrapped at 24 and minutes of code 3 not at 60, since lengths use these
// forms too. A negative number of seconds is shown as 0. Codes other than 1, 3 and the
// length codes give code 2's form, which also starts with the two-digit hour and "hh:nn".
std::string SecondsToText(double seconds, int32_t code) {
    if (!(seconds > 0.0) || !std::isfinite(seconds)) {
        seconds = 0.0;
    }
    if (code == 22 || code == 23 || code == 202 || code == 203) {
        return LengthText(seconds, code);
    }
    const long long totalMs = std::llround(seconds * 1000.0);
    const long long totalSeconds = totalMs / 1000;
    const long long hundredths = totalMs % 1000 / 10;
    char text[64];
    if (code == 3) {
        std::snprintf(text, sizeof text, "%02lld:%02lld", totalSeconds / 60, totalSeconds % 60);
    } else if (code == 1) {
        std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%02lld", totalSeconds / 3600,
                      totalSeconds / 60 % 60, totalSeconds % 60, hundredths);
    } else {
        std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", totalSeconds / 3600, totalSeconds / 60 % 60,
                      totalSeconds % 60);
    }
    return text;
}

int32_t DayFromYMD(int32_t year, int32_t month, int32_t day) {
    return static_cast<int32_t>(DaysFromCivil(year, month, day) + EpochDaySerial);
}

void YMDFromDay(int32_t daySerial, int32_t& year, int32_t& month, int32_t& day) {
    CivilFromDays(static_cast<int64_t>(daySerial) - EpochDaySerial, year, month, day);
}

int32_t WeekdayOfDay(int32_t daySerial) {
    // Day 0 was a Saturday.
    const int64_t shifted = static_cast<int64_t>(daySerial) + 6;
    return static_cast<int32_t>(shifted - FloorDiv(shifted, 7) * 7) + 1;
}

SDate DateToSD(PlatformDate date) {
    return SerialMsToSD(DateToSerialMs(date));
}

PlatformDate SDToDate(const SDate& date) {
    return SerialMsToDate(SDToSerialMs(date));
}

SDate LocalToUTC(const SDate& local) {
    return SerialMsToSD(LocalToUtcMs(SDToSerialMs(local)));
}

bool LocalTimeExists(const SDate& local) {
    return WallClockInstant(SerialMsToUtcMs(SDToSerialMs(local))).has_value();
}

SDate UTCToLocal(const SDate& utc) {
    return SerialMsToSD(UtcToLocalMs(SDToSerialMs(utc)));
}

PlatformDate LocalToUTCDate(PlatformDate local) {
    return SerialMsToDate(LocalToUtcMs(DateToSerialMs(local)));
}

PlatformDate UTCToLocalDate(PlatformDate utc) {
    return SerialMsToDate(UtcToLocalMs(DateToSerialMs(utc)));
}

PlatformDate FileTimeToSD(PlatformDate fileTimeUtc) {
    return UTCToLocalDate(fileTimeUtc);
}

PlatformDate UtcMsToDate(int64_t utcMs) {
    return SerialMsToDate(UtcMsToSerialMs(utcMs));
}

int64_t DateToUtcMs(PlatformDate utcDate) {
    return SerialMsToUtcMs(DateToSerialMs(utcDate));
}

SDate ParseSD(const std::string& text) {
    bool utc = false;
    const std::optional<int64_t> serialMs = ReadDateText(text, utc);
    if (!serialMs) {
        return NoDate();
    }
    return SerialMsToSD(utc ? UtcToLocalMs(*serialMs) : *serialMs);
}

std::optional<int64_t> ParseUtcMs(const std::string& text) {
    bool utc = false;
    const std::optional<int64_t> serialMs = ReadDateText(text, utc);
    if (!serialMs || !utc) {
        return std::nullopt;
    }
    return SerialMsToUtcMs(*serialMs);
}

bool IsZeroDateText(const std::string& text) {
    const bool utc = text.size() == 20 && text[19] == 'Z';
    if (text.size() != 19 && !utc) {
        return false;
    }
    const std::string date = text.substr(0, 10);
    if ((date != "1899-12-30" && date != "1899-12-29") || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':') {
        return false;
    }
    for (const std::size_t at : {11, 12, 14, 15, 17, 18}) {
        if (text[at] < '0' || text[at] > '9') {
            return false;
        }
    }
    return true;
}

void WaitSeconds(double seconds) {
    const NestedEventLoops::Scope nested;
    if (Clock::IsManual()) {
        Clock::Advance(seconds);
        QCoreApplication::processEvents();
        return;
    }
    const int64_t ms = seconds > 0.0 ? std::llround(seconds * 1000.0) : 0;
    if (QCoreApplication::instance() == nullptr) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    if (ms <= 0) {
        QCoreApplication::processEvents();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(ms), &loop, &QEventLoop::quit);
    loop.exec();
}

int SetTime(int16_t offset) {
    constexpr int64_t MsPerHour = 3600000;
    const int64_t utcMs = Clock::NowUtcMs();
    // In whole milliseconds of the local day, so the clock lands exactly on the signal.
    const int64_t localMs = UtcToLocalMs(UtcMsToSerialMs(utcMs));
    const int64_t msOfDay = localMs - FloorDiv(localMs, MsPerDay) * MsPerDay;
    const int64_t offsetMs = static_cast<int64_t>(offset) * 1000;
    const int64_t hour = FloorDiv(msOfDay - offsetMs + MsPerHour / 2, MsPerHour) * MsPerHour;
    return Clock::SetNow(utcMs + hour + offsetMs - msOfDay);
}

bool SetTimeZone(const std::string& ianaId) {
    QTimeZone zone(QByteArray::fromStdString(ianaId));
    if (!zone.isValid()) {
        return false;
    }
    g_namedZone = zone;
    g_zoneInUse.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

void UseSystemTimeZone() {
    g_namedZone.reset();
    g_systemZone.reset();
    g_zoneInUse.fetch_add(1, std::memory_order_acq_rel);
}

void ResetForTests() {
    UseSystemTimeZone();
}

} // namespace DateTimeHelper
