// Day serials, local time and UTC across daylight-saving changes, parsing, texts and waits.
#include "platform/DateTimeHelper.h"
#include "platform/Clock.h"

#include "support/TestDataRoot.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QMetaObject>
#include <QTimeZone>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace DateTimeHelper;

// Fixed instants of the test zone (Europe/London), in day serials.
constexpr int32_t Day20261214 = 46370; // winter, a Monday
constexpr int32_t Day20260701 = 46204; // summer
// At 01:00 GMT the London clock jumps to 02:00 BST, so 01:00:00 to 01:59:59 local time never
// occurs on this day. The autumn day below has those same local times twice, an hour apart in UTC.
constexpr int32_t Day20260329 = 46110; // clocks go forward at 01:00 GMT
constexpr int32_t Day20261025 = 46320; // clocks go back at 01:00 GMT (02:00 BST)

// Seconds from midnight. The sum is made in whole numbers and converted once, so the float is
// exact for any time of a day. Nothing is range-checked, and some tables negate the result to
// reach into the day before.
float Hms(int32_t hour, int32_t minute, int32_t second) {
    return static_cast<float>(hour * 3600 + minute * 60 + second);
}

// The day must match exactly, while the seconds may differ by the four float steps EXPECT_FLOAT_EQ
// allows, about 0.03 s late in the day. A time just before midnight therefore never passes for 0
// seconds of the next day. The checks don't stop the test, so the rest of a table still runs, and
// the text tells which row failed.
void ExpectSD(const SDate& actual, int32_t day, float seconds, const std::string& what) {
    EXPECT_EQ(actual.Day, day) << what;
    EXPECT_FLOAT_EQ(actual.Seconds, seconds) << what;
}

// Adds nothing to PlatformTest, but the tests lean on the state it leaves: London as the zone and
// the manual clock at its start time. A test that needs another moment sets the clock itself
// before it converts anything.
class DateTimeHelperTest : public PlatformTest {};

// Serial 0 is 30 December 1899, and weekdays run from 1 for Sunday to 7 for Saturday.
TEST_F(DateTimeHelperTest, DaySerialsOfKnownDatesBothWays) {
    struct Case {
        int32_t year, month, day, serial, weekday;
    };
    // 28 February 1900 is 60 and 1 March is 61, so a calendar that gave 1900 a 29 February would
    // be one day off from there on. 2000 is the opposite case, a century year that does have the
    // day.
    const std::vector<Case> cases = {
        {1899, 12, 30, 0, 7},    {1899, 12, 31, 1, 1},       {1900, 1, 1, 2, 2},
        {1900, 2, 28, 60, 4},    {1900, 3, 1, 61, 5}, // 1900 was no leap year
        {2000, 2, 29, 36585, 3}, {2026, 12, 14, 46370, 2},   {2026, 3, 29, 46110, 1},
        {2100, 3, 1, 73110, 2},  {9999, 12, 31, 2958465, 6},
    };
    for (const Case& c : cases) {
        const std::string what =
            std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day);
        EXPECT_EQ(DayFromYMD(c.year, c.month, c.day), c.serial) << what;
        int32_t year = 0;
        int32_t month = 0;
        int32_t day = 0;
        YMDFromDay(c.serial, year, month, day);
        EXPECT_EQ(year, c.year) << what;
        EXPECT_EQ(month, c.month) << what;
        EXPECT_EQ(day, c.day) << what;
        EXPECT_EQ(WeekdayOfDay(c.serial), c.weekday) << what;
    }
    // Serials below 0 must also give a weekday from 1 to 7: the day before Saturday's 7 is 6.
    EXPECT_EQ(WeekdayOfDay(-1), 6); // Friday 29 December 1899
}

// Walks from serial 0 to 1 January 2200 and compares each date with the one before it, so a
// skipped or doubled day shows up at the serial where it happens. The assertions stop at the first
// break, since the days after it would mostly repeat the same failure.
TEST_F(DateTimeHelperTest, EveryDayOfThreeCenturiesFollowsTheDayBefore) {
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    YMDFromDay(0, year, month, day);
    for (int32_t serial = 1; serial <= DayFromYMD(2200, 1, 1); ++serial) {
        int32_t nextYear = 0;
        int32_t nextMonth = 0;
        int32_t nextDay = 0;
        YMDFromDay(serial, nextYear, nextMonth, nextDay);
        const bool sameMonth = nextYear == year && nextMonth == month && nextDay == day + 1;
        const bool newMonth = nextDay == 1 && ((nextYear == year && nextMonth == month + 1) ||
                                               (nextYear == year + 1 && nextMonth == 1 && month == 12));
        ASSERT_TRUE(sameMonth || newMonth) << "serial " << serial;
        // The way back is checked on the same day, so the two conversions can't drift apart
        // between the known dates of the test above.
        ASSERT_EQ(DayFromYMD(nextYear, nextMonth, nextDay), serial);
        year = nextYear;
        month = nextMonth;
        day = nextDay;
    }
}

// Near the end of a day neighbouring floats are 1/128 s apart, so 86399.9999 seconds becomes 86400
// once stored as a float. The last check asks that this is carried into the next day, which keeps
// Seconds below 86400.
TEST_F(DateTimeHelperTest, PlatformDateValuesAndRecords) {
    struct Case {
        PlatformDate date;
        int32_t day;
        float seconds;
    };
    const std::vector<Case> cases = {
        {0.0, 0, 0.0f},
        {46370.5, Day20261214, 43200.0f},
        {46370.0 + 37230.25 / 86400.0, Day20261214, 37230.25f},
        // Before day 0 the time of day still counts forward from the whole part.
        {-1.25, -1, 21600.0f},
    };
    for (const Case& c : cases) {
        ExpectSD(DateToSD(c.date), c.day, c.seconds, std::to_string(c.date));
        // The way back has to treat negative days alike: day -1 with 21600 seconds is -1.25, where
        // simply adding the quarter day would give -0.75. The tolerance of 1e-9 day is about 0.09
        // ms.
        EXPECT_NEAR(SDToDate(MakeSD(c.day, c.seconds)), c.date, 1e-9) << c.date;
    }
    // A fraction a hair below the next day is the next midnight, never 86400 seconds.
    ExpectSD(DateToSD(46370.0 + 86399.9999 / 86400.0), Day20261214 + 1, 0.0f, "just before midnight");
}

TEST_F(DateTimeHelperTest, MillisecondsSince1970) {
    // 25569 is the serial of 1 January 1970, so half a day later is 43,200,000 ms.
    EXPECT_DOUBLE_EQ(UtcMsToDate(0), 25569.0);
    EXPECT_EQ(DateToUtcMs(25569.5), 43200000);
    // A date value of this size has steps of under a microsecond, so the milliseconds survive, but
    // the product can land a hair below 123. Cutting the fraction off instead of rounding could
    // lose a millisecond.
    EXPECT_EQ(DateToUtcMs(UtcMsToDate(1782903600123)), 1782903600123);
    EXPECT_EQ(DateToUtcMs(UtcMsToDate(-2209161600000)), -2209161600000); // day 0
}

TEST_F(DateTimeHelperTest, LocalToUtcAcrossDaylightSaving) {
    // Before the autumn change: its repeated hour is read in its first pass.
    SetNowLocal(2026, 7, 1, 12, 0, 0);
    struct Case {
        const char* what;
        int32_t localDay;
        float localSeconds;
        int32_t utcDay;
        float utcSeconds;
    };
    // A local time inside the gap is read with the offset in force before the change: 01:30 on 29
    // March becomes 01:30 UTC, the instant the clocks show as 02:30 BST. In the overlap 01:30 is
    // read as BST, 00:30 UTC, while 02:00 is past the repeat and already GMT.
    const std::vector<Case> cases = {
        {"winter", Day20261214, Hms(10, 0, 0), Day20261214, Hms(10, 0, 0)},
        {"summer", Day20260701, Hms(12, 0, 0), Day20260701, Hms(11, 0, 0)},
        {"summer after midnight", Day20260701, Hms(0, 30, 0), Day20260701 - 1, Hms(23, 30, 0)},
        {"before the gap", Day20260329, Hms(0, 59, 59), Day20260329, Hms(0, 59, 59)},
        {"gap start", Day20260329, Hms(1, 0, 0), Day20260329, Hms(1, 0, 0)},
        {"in the gap", Day20260329, Hms(1, 30, 0), Day20260329, Hms(1, 30, 0)},
        {"after the gap", Day20260329, Hms(2, 0, 0), Day20260329, Hms(1, 0, 0)},
        {"before the overlap", Day20261025, Hms(0, 59, 0), Day20261025 - 1, Hms(23, 59, 0)},
        {"overlap start", Day20261025, Hms(1, 0, 0), Day20261025, Hms(0, 0, 0)},
        {"in the overlap", Day20261025, Hms(1, 30, 0), Day20261025, Hms(0, 30, 0)},
        {"after the overlap", Day20261025, Hms(2, 0, 0), Day20261025, Hms(2, 0, 0)},
    };
    for (const Case& c : cases) {
        ExpectSD(LocalToUTC(MakeSD(c.localDay, c.localSeconds)), c.utcDay, c.utcSeconds, c.what);
        // The date-value form must agree with the record form in every row, including where the
        // UTC day is the one before, as with 00:30 BST on 1 July.
        const PlatformDate local = SDToDate(MakeSD(c.localDay, c.localSeconds));
        const SDate utc = DateToSD(LocalToUTCDate(local));
        ExpectSD(utc, c.utcDay, c.utcSeconds, std::string(c.what) + " (date value)");
    }
}

TEST_F(DateTimeHelperTest, OnlyTheTimesTheClocksSkipDoNotExist) {
    // The gap includes its first second, 01:00:00, and ends before 02:00:00. The repeated hour
    // counts as existing although it is ambiguous, so this check can't be used to find it.
    const struct {
        const char* what;
        int32_t day;
        float seconds;
        bool exists;
    } cases[] = {
        {"winter", Day20261214, Hms(10, 0, 0), true},
        {"before the gap", Day20260329, Hms(0, 59, 59), true},
        {"gap start", Day20260329, Hms(1, 0, 0), false},
        {"in the gap", Day20260329, Hms(1, 30, 21), false},
        {"the gap's last second", Day20260329, Hms(1, 59, 59), false},
        {"after the gap", Day20260329, Hms(2, 0, 0), true},
        {"overlap start", Day20261025, Hms(1, 0, 0), true},
        {"in the overlap", Day20261025, Hms(1, 30, 0), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LocalTimeExists(MakeSD(c.day, c.seconds)), c.exists) << c.what;
    }
}

TEST_F(DateTimeHelperTest, ATimeOfTheRepeatedHourIsReadInThePassNowIsIn) {
    // 25 October 2026: 01:00-01:59 BST (00:00-00:59 UTC), then 01:00-01:59 GMT again.
    struct Case {
        const char* what;
        // Now, in seconds from midnight UTC of the day.
        float nowUtc;
        float local;
        float utc;
    };
    // What decides is whether now is before or after 01:00 UTC, not whether the local time lies
    // ahead of now or behind it. 01:30 is 00:30 UTC at any moment before the change and 01:30 UTC
    // from then on. The last two rows lie outside the repeated hour and have one reading whatever
    // now is: 00:30 BST is 23:30 UTC of the day before, hence the 3600 taken off.
    const std::vector<Case> cases = {
        {"an hour before the change", -Hms(1, 0, 0), Hms(1, 30, 0), Hms(0, 30, 0)},
        {"first pass, the time ahead", Hms(0, 10, 0), Hms(1, 30, 0), Hms(0, 30, 0)},
        {"first pass, the time passed", Hms(0, 40, 0), Hms(1, 30, 0), Hms(0, 30, 0)},
        {"first pass's last second", Hms(0, 59, 59), Hms(1, 0, 0), Hms(0, 0, 0)},
        {"second pass, the time ahead", Hms(1, 10, 0), Hms(1, 30, 0), Hms(1, 30, 0)},
        {"second pass, the time passed", Hms(1, 40, 0), Hms(1, 30, 0), Hms(1, 30, 0)},
        {"second pass's first second", Hms(1, 0, 0), Hms(1, 59, 59), Hms(1, 59, 59)},
        {"after the second pass", Hms(3, 0, 0), Hms(1, 30, 0), Hms(1, 30, 0)},
        {"the hour before it, in the second pass", Hms(1, 10, 0), Hms(0, 30, 0), Hms(0, 30, 0) - 3600},
        {"the hour after it, in the first pass", Hms(0, 10, 0), Hms(2, 30, 0), Hms(2, 30, 0)},
    };
    for (const Case& c : cases) {
        // 1792886400000 is midnight UTC of 25 October 2026, when London's clocks show 01:00 BST.
        // The clock must be set before the conversions below, because their result depends on it.
        Clock::SetManual(1792886400000 + static_cast<int64_t>(c.nowUtc) * 1000);
        const SDate local = MakeSD(Day20261025, c.local);
        // The expected value can be negative: -1800 seconds carries to 84600 seconds of 24
        // October.
        const SDate utc = AddSeconds(MakeSD(Day20261025, 0), c.utc);
        ExpectSD(LocalToUTC(local), utc.Day, utc.Seconds, c.what);
        const SDate viaDate = DateToSD(LocalToUTCDate(SDToDate(local)));
        ExpectSD(viaDate, utc.Day, utc.Seconds, std::string(c.what) + " (date value)");
        // SecondsSince must choose the same pass as LocalToUTC. With now at 01:40 UTC, local 01:30
        // was 600 seconds ago; with now at 00:10 UTC it is still 1200 seconds ahead, so the result
        // is -1200.
        const double since = static_cast<double>(Clock::NowUtcMs() - DateToUtcMs(SDToDate(utc))) / 1000.0;
        EXPECT_DOUBLE_EQ(SecondsSince(local), since) << c.what;
        // A network time with its zone names one instant: read in its own pass, it is that instant.
        if (c.nowUtc >= 0 && c.nowUtc < Hms(2, 0, 0) && utc.Day == Day20261025 &&
            static_cast<int32_t>(utc.Seconds / 3600) == static_cast<int32_t>(c.nowUtc / 3600)) {
            // UTCToLocal loses which pass an instant was in, and LocalToUTC restores it from the
            // clock. That only works while the instant and now are in the same pass, so the
            // condition leaves the other rows out.
            ExpectSD(LocalToUTC(UTCToLocal(utc)), utc.Day, utc.Seconds,
                     std::string(c.what) + " (round trip)");
        }
    }
}

// A stamp is taken to lie in the past, so of two possible readings the later one that is not after
// now counts. At 01:00:30 UTC the stamp 01:59:59 would be almost an hour ahead if read in the
// second pass, so it belongs to the first, 00:59:59 UTC, 31 seconds ago. SecondsSince would read
// it in the pass now is in and give -3569.
TEST_F(DateTimeHelperTest, AStampOfTheClockIsReadAsItsLatestPassedInstant) {
    // 25 October 2026, now in seconds from midnight UTC, a local stamp, the seconds since it.
    const struct {
        const char* what;
        float nowUtc;
        float stamp;
        double since;
    } cases[] = {
        {"first pass, a stamp of it", Hms(0, 30, 0), Hms(1, 20, 0), 600},
        {"second pass, a stamp of the first pass's end", Hms(1, 0, 30), Hms(1, 59, 59), 31},
        {"second pass, a stamp of it", Hms(1, 0, 30), Hms(1, 0, 10), 20},
        {"after the second pass", Hms(2, 0, 10), Hms(1, 59, 50), 20},
        {"before the repeated hour", Hms(0, 30, 0), Hms(0, 59, 0), 1860},
    };
    for (const auto& c : cases) {
        Clock::SetManual(1792886400000 + static_cast<int64_t>(c.nowUtc) * 1000);
        EXPECT_DOUBLE_EQ(SecondsSinceStamp(MakeSD(Day20261025, c.stamp)), c.since) << c.what;
    }
    // Away from the changes it is SecondsSince.
    SetNowLocal(2026, 12, 14, 10, 0, 0);
    EXPECT_DOUBLE_EQ(SecondsSinceStamp(MakeSD(Day20261214, Hms(9, 59, 0))), 60.0);
}

TEST_F(DateTimeHelperTest, UtcToLocalAcrossDaylightSaving) {
    struct Case {
        const char* what;
        int32_t utcDay;
        float utcSeconds;
        int32_t localDay;
        float localSeconds;
    };
    // This direction is never ambiguous and doesn't need the clock: one UTC instant has one local
    // time. Both passes of the overlap end at 01:30, which is where the information is lost that
    // the way back has to guess.
    const std::vector<Case> cases = {
        {"winter", Day20261214, Hms(10, 0, 0), Day20261214, Hms(10, 0, 0)},
        {"summer into the next day", Day20260701, Hms(23, 30, 0), Day20260701 + 1, Hms(0, 30, 0)},
        {"last GMT second", Day20260329, Hms(0, 59, 59), Day20260329, Hms(0, 59, 59)},
        {"first BST second", Day20260329, Hms(1, 0, 0), Day20260329, Hms(2, 0, 0)},
        {"first overlap pass", Day20261025, Hms(0, 30, 0), Day20261025, Hms(1, 30, 0)},
        {"second overlap pass", Day20261025, Hms(1, 30, 0), Day20261025, Hms(1, 30, 0)},
    };
    for (const Case& c : cases) {
        ExpectSD(UTCToLocal(MakeSD(c.utcDay, c.utcSeconds)), c.localDay, c.localSeconds, c.what);
        const SDate local = DateToSD(UTCToLocalDate(SDToDate(MakeSD(c.utcDay, c.utcSeconds))));
        ExpectSD(local, c.localDay, c.localSeconds, std::string(c.what) + " (date value)");
        // FileTimeToSD takes a UTC date value and gives local time. Despite its name the result
        // goes through DateToSD like the other date values.
        const SDate fileTime = DateToSD(FileTimeToSD(SDToDate(MakeSD(c.utcDay, c.utcSeconds))));
        ExpectSD(fileTime, c.localDay, c.localSeconds, std::string(c.what) + " (file time)");
    }
}

TEST_F(DateTimeHelperTest, RoundTripsAroundBothChanges) {
    // With now in January the autumn change is still ahead, so the repeated hour is read in its
    // first pass throughout the test.
    SetNowLocal(2026, 1, 1, 12, 0, 0);
    for (const int32_t changeDay : {Day20260329, Day20261025}) {
        for (int32_t step = -8 * 4; step <= 8 * 4; ++step) {
            // Quarter-hour steps over eight hours on both sides of 01:00 UTC, the moment of both
            // changes. The extra 30 seconds keep every sample off the exact moment of change,
            // which the tables above cover.
            const SDate utc = AddSeconds(MakeSD(changeDay, Hms(1, 0, 0)), step * 900.0 + 30.0);
            // An instant comes back to itself, except in the second pass of the repeated hour,
            // whose local time is read as the first pass.
            const bool secondPass =
                utc.Day == Day20261025 && utc.Seconds >= Hms(1, 0, 0) && utc.Seconds < Hms(2, 0, 0);
            // 01:30:30 UTC in the second pass shows as 01:30:30 local and is read back as 00:30:30
            // UTC, one hour earlier.
            const SDate instant = secondPass ? AddSeconds(utc, -3600.0) : utc;
            const SDate back = LocalToUTC(UTCToLocal(utc));
            ExpectSD(back, instant.Day, instant.Seconds, "instant " + FormatSD(utc, 2));

            // A local time comes back to itself unless it does not exist, when it moves on an hour.
            const SDate local = utc;
            const bool inGap =
                local.Day == Day20260329 && local.Seconds >= Hms(1, 0, 0) && local.Seconds < Hms(2, 0, 0);
            // The same numbers are now taken as local time. 01:15:30 in the spring gap is read as
            // GMT, and at that instant the clocks show 02:15:30.
            const SDate expected = inGap ? AddSeconds(local, 3600.0) : local;
            const SDate again = UTCToLocal(LocalToUTC(local));
            ExpectSD(again, expected.Day, expected.Seconds, "local " + FormatSD(local, 2));
        }
    }
}

TEST_F(DateTimeHelperTest, NamedTimeZoneAndBackToTheSystemZone) {
    ASSERT_TRUE(SetTimeZone("America/New_York"));
    ExpectSD(LocalToUTC(MakeSD(Day20261214, Hms(10, 0, 0))), Day20261214, Hms(15, 0, 0), "New York");
    // An unknown name is refused and the zone in use stays: 10:00 is still 15:00 UTC, New York's
    // winter time, and not London's 10:00.
    EXPECT_FALSE(SetTimeZone("Nowhere/Atlantis"));
    ExpectSD(LocalToUTC(MakeSD(Day20261214, Hms(10, 0, 0))), Day20261214, Hms(15, 0, 0), "unchanged");
    UseSystemTimeZone();
    ExpectSD(LocalToUTC(MakeSD(Day20260701, Hms(12, 0, 0))), Day20260701, Hms(11, 0, 0), "London");
    ASSERT_TRUE(SetTimeZone("Asia/Tokyo"));
    ResetForTests();
    // Noon in Tokyo would be 03:00 UTC, so 11:00 shows that the reset drops a zone set by name.
    ExpectSD(LocalToUTC(MakeSD(Day20260701, Hms(12, 0, 0))), Day20260701, Hms(11, 0, 0), "after reset");
}

// Local time is the zone's own at every instant, whatever was asked before it: around every
// change from 2010 to 2030 of zones that change by an hour or by half an hour, that stopped
// changing, that moved across the date line, and that never change, each change asked from the
// instants before it on and from the change itself on, and right after another zone was in use.
TEST_F(DateTimeHelperTest, LocalTimeIsTheZonesOwnAroundEveryChangeWhateverWasAskedBefore) {
    const QDateTime from(QDate(2010, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime to(QDate(2031, 1, 1), QTime(0, 0), Qt::UTC);
    // The expected time comes from Qt's own offset for the instant, in seconds, so the test holds
    // no table of zone rules. It checks that the helper agrees with Qt, not that Qt's zone data is
    // right.
    const auto expectZonesOwn = [](const QTimeZone& zone, int64_t utcMs, const std::string& what) {
        const int64_t offset = zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC));
        const SDate expected = DateToSD(UtcMsToDate(utcMs + offset * 1000));
        ExpectSD(UTCToLocal(DateToSD(UtcMsToDate(utcMs))), expected.Day, expected.Seconds, what);
    };
    // The first order starts a day before the change and crosses it going forward; the second
    // starts at the change and steps back and forth over it. An offset kept from the previous
    // question beyond the time it holds for would fail in one of them.
    const std::vector<std::vector<int64_t>> orders = {{-86400, -3600, -1, 0, 1, 3600},
                                                      {0, -1, 1, -3600, 3600, -86400}};
    for (const char* id : {"Europe/London", "Australia/Lord_Howe", "America/Sao_Paulo", "Pacific/Apia",
                           "Asia/Kolkata", "UTC"}) {
        const QTimeZone zone(id);
        int32_t changes = 0;
        for (const std::vector<int64_t>& order : orders) {
            // Setting the zone again starts the second order afresh instead of from where the
            // first one ended.
            ASSERT_TRUE(SetTimeZone(id)) << id;
            // The count covers one order only; without this London would reach 84.
            changes = 0;
            for (const QTimeZone::OffsetData& change : zone.transitions(from, to)) {
                const int64_t at = change.atUtc.toMSecsSinceEpoch();
                for (const int64_t seconds : order) {
                    expectZonesOwn(zone, at + seconds * 1000,
                                   std::string(id) + " " + change.atUtc.toString(Qt::ISODate).toStdString() +
                                       " " + std::to_string(seconds) + " s");
                }
                ++changes;
            }
        }
        // Between the changes, or in a zone without any: the middle of every month.
        for (QDateTime month = from.addDays(14); month < to; month = month.addMonths(1)) {
            // By now the zone's changes have been asked up to the last one, so the first of these
            // questions jumps back to 15 January 2010. For zones without changes in the range
            // these are the only checks in this loop.
            expectZonesOwn(zone, month.toMSecsSinceEpoch(),
                           std::string(id) + " " + month.toString(Qt::ISODate).toStdString());
        }
        if (std::string(id) == "Europe/London") {
            // Two changes a year over the 21 years from 2010 to 2030. The number also proves that
            // Qt delivered the changes: with an empty list the loop above would pass without
            // checking anything.
            EXPECT_EQ(changes, 42);
        }
    }
    // One instant is asked in four zones in turn: 17:30 in Kolkata, 13:00 in London, 12:00 in UTC
    // and 22:30 on Lord Howe. The instant stays the same, so an offset left over from the zone
    // before would show at once.
    const int64_t summer = QDateTime(QDate(2026, 7, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
    for (const char* id : {"Asia/Kolkata", "Europe/London", "UTC", "Australia/Lord_Howe"}) {
        ASSERT_TRUE(SetTimeZone(id));
        expectZonesOwn(QTimeZone(id), summer, std::string(id) + " after another zone");
    }
}

TEST_F(DateTimeHelperTest, ParsesNetworkDateTexts) {
    struct Case {
        const char* text;
        int32_t day;
        float seconds;
    };
    // A text ending in Z is UTC and is turned into local time; without it the text is local
    // already and is taken as it stands. So 12:00:00 on 1 July stays 12:00 and 12:00:00Z becomes
    // 13:00. The last row is day 1, the earliest day that counts as a date.
    const std::vector<Case> cases = {
        {"2026-12-14T10:20:30", Day20261214, Hms(10, 20, 30)},
        {"2026-12-14T10:20:30Z", Day20261214, Hms(10, 20, 30)},
        {"2026-07-01T12:00:00", Day20260701, Hms(12, 0, 0)},
        {"2026-07-01T12:00:00Z", Day20260701, Hms(13, 0, 0)},
        {"2026-07-01T23:30:00Z", Day20260701 + 1, Hms(0, 30, 0)},
        {"2026-03-29T01:30:00Z", Day20260329, Hms(2, 30, 0)},
        {"2026-10-25T00:30:00Z", Day20261025, Hms(1, 30, 0)},
        {"2026-10-25T01:30:00Z", Day20261025, Hms(1, 30, 0)},
        {"2000-02-29T23:59:59", 36585, Hms(23, 59, 59)},
        {"1899-12-31T00:00:00", 1, 0.0f},
    };
    for (const Case& c : cases) {
        ExpectSD(ParseSD(c.text), c.day, c.seconds, c.text);
    }
}

TEST_F(DateTimeHelperTest, TextsThatAreNoDateGiveNoBreak) {
    // The rows cover wrong lengths and endings, wrong separators, characters that are no digits
    // and numbers out of range. A leading + or space is among them because common number readers
    // accept both. 30 December 1899 is well formed but is day 0, which is kept for "no date".
    const std::vector<std::string> texts = {
        "",
        "2026-12-14",
        "2026-12-14 10:20:30",
        "2026-12-14T10:20",
        "2026-12-14T10:20:30ZZ",
        "2026-12-14T10:20:30X",
        "2026-12-14T10:20:30.5",
        " 2026-12-14T10:20:30",
        "2026-12-14T10:20:3a",
        "+026-12-14T10:20:30",
        "2026/12/14T10:20:30",
        "2026-13-01T00:00:00",
        "2026-00-01T00:00:00",
        "2026-12-32T00:00:00",
        "2026-12-00T00:00:00",
        "2026-02-29T00:00:00",
        "2026-04-31T00:00:00",
        "2026-12-14T24:00:00",
        "2026-12-14T10:60:00",
        "2026-12-14T10:00:60",
        "1899-12-30T12:00:00",
        "0000-00-00T00:00:00",
    };
    for (const std::string& text : texts) {
        const SDate date = ParseSD(text);
        // A text that is a date gives day 1 or later, so Day alone tells the two apart, and the -1
        // seconds keep the result distinct from midnight of day 0.
        EXPECT_LE(date.Day, 0) << '"' << text << '"';
        ExpectSD(date, 0, -1.0f, text);
    }
}

TEST_F(DateTimeHelperTest, SecondsToTextCodes) {
    struct Case {
        double seconds;
        int32_t code;
        const char* text;
    };
    // Code 2 drops the fraction and lets the hours run past 24. Code 1 cuts to hundredths, so
    // 3723.456 ends in .45, yet 3723.45 must not slip to .44 although no double holds it exactly.
    // Code 3 has no hours: 3665 seconds is 61:05. Negative input counts as 0.
    const std::vector<Case> cases = {
        {0.0, 2, "00:00:00"},         {37230.0, 2, "10:20:30"},   {37230.9, 2, "10:20:30"},
        {86399.0, 2, "23:59:59"},     {90000.0, 2, "25:00:00"},   {3723.45, 1, "01:02:03.45"},
        {3723.456, 1, "01:02:03.45"}, {1.23, 1, "00:00:01.23"},   {86399.99, 1, "23:59:59.99"},
        {65.0, 3, "01:05"},           {3665.0, 3, "61:05"},       {9.5, 3, "00:09"},
        {-5.0, 2, "00:00:00"},        {-5.0, 1, "00:00:00.00"},   {37230.0, 4, "10:20:30"},
        {37230.0, 14, "10:20:30"},    {37230.0, 202, "10:20:30"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SecondsToText(c.seconds, c.code), c.text) << c.seconds << " code " << c.code;
    }
}

TEST_F(DateTimeHelperTest, LengthCodesRoundToWholeSeconds) {
    struct Case {
        double seconds;
        int32_t code;
        const char* text;
    };
    // Rounding comes before the split into hours and minutes: 3599.6 becomes 3600 and so 1:00:00,
    // never 59:60. Below an hour code 202 pads a single-digit minute with a space and 203 does
    // not. Code 22 shows the hours even when they are 0, and code 23 never does, so 3725 is 62:05.
    const std::vector<Case> cases = {
        {30.0, 202, " 0:30"},    {29.6, 202, " 0:30"},     {28.4, 202, " 0:28"},     {754.0, 202, "12:34"},
        {3599.4, 202, "59:59"},  {3599.6, 202, "1:00:00"}, {3725.0, 202, "1:02:05"}, {-3.0, 202, " 0:00"},
        {30.0, 203, "0:30"},     {754.0, 203, "12:34"},    {3725.0, 203, "1:02:05"}, {30.0, 22, "0:00:30"},
        {3725.0, 22, "1:02:05"}, {30.0, 23, "0:30"},       {3725.0, 23, "62:05"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SecondsToText(c.seconds, c.code), c.text) << c.seconds << " code " << c.code;
    }
}

TEST_F(DateTimeHelperTest, DayMonthYearTakesTheLocalesShortMonthNames) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(FormatDayMonthYear(Day20261214), "14 Dec 2026");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatDayMonthYear(Day20261214), "14 Dez. 2026");
    // The default locale holds for the whole process, so the German one would otherwise outlive
    // this test's body.
    QLocale::setDefault(QLocale::system());
}

TEST_F(DateTimeHelperTest, FormatsForTraceLines) {
    // The three quarters of a second are dropped, not rounded up to 31.
    EXPECT_EQ(FormatSD(MakeSD(Day20261214, 37230.75f), 2), "2026-12-14 10:20:30");
    EXPECT_EQ(FormatSD(MakeSD(2, 0.0f), 2), "1900-01-01 00:00:00");
    EXPECT_EQ(FormatDate(46370.5, 2), "2026-12-14 12:00:00");
    // 86399/86400 has no exact double, and adding it to 36585 rounds again. The text must still
    // say 59 and not fall back to 58.
    EXPECT_EQ(FormatDate(36585.0 + 86399.0 / 86400.0, 2), "2000-02-29 23:59:59");
}

TEST_F(DateTimeHelperTest, AddSecondsCarriesAcrossMidnight) {
    struct Case {
        int32_t day;
        float seconds;
        double add;
        int32_t expectedDay;
        float expectedSeconds;
    };
    // The result stays from 0 up to but not including 86400: 86399.5 plus 0.5 is 0 of the next
    // day, and 0 minus 0.5 is 86399.5 of the day before. Steps of several days move the day by as
    // many.
    const std::vector<Case> cases = {
        {Day20261214, 100.5f, 0.25, Day20261214, 100.75f},
        {Day20261214, 86000.0f, 500.0, Day20261214 + 1, 100.0f},
        {Day20261214, 86399.5f, 0.5, Day20261214 + 1, 0.0f},
        {Day20261214, 100.0f, -200.0, Day20261214 - 1, 86300.0f},
        {Day20261214, 0.0f, -0.5, Day20261214 - 1, 86399.5f},
        {Day20261214, 0.0f, 2 * 86400.0 + 1.0, Day20261214 + 2, 1.0f},
        {Day20261214, 43200.0f, -3 * 86400.0, Day20261214 - 3, 43200.0f},
    };
    for (const Case& c : cases) {
        ExpectSD(AddSeconds(MakeSD(c.day, c.seconds), c.add), c.expectedDay, c.expectedSeconds,
                 std::to_string(c.seconds) + " + " + std::to_string(c.add));
    }
}

TEST_F(DateTimeHelperTest, ComparesDayFirstThenSecondsExactly) {
    struct Case {
        SDate a, b;
        bool earlier, equal;
    };
    const float justAbove100 = 100.0078125f; // the next float after 100 at this scale
    // The day outranks the seconds, so 80000 seconds of one day is earlier than 10 of the next.
    // Within a day there is no tolerance: 1/128 s apart is earlier, not equal. The last rows use
    // the value ParseSD gives for no date, which sorts before day 1 and equals itself.
    const std::vector<Case> cases = {
        {{Day20261214, 80000.0f}, {Day20261214 + 1, 10.0f}, true, false},
        {{Day20261214 + 1, 10.0f}, {Day20261214, 80000.0f}, false, false},
        {{Day20261214, 100.0f}, {Day20261214, justAbove100}, true, false},
        {{Day20261214, justAbove100}, {Day20261214, 100.0f}, false, false},
        {{Day20261214, 100.0f}, {Day20261214, 100.0f}, false, true},
        {{0, -1.0f}, {1, 0.0f}, true, false},
        {{0, -1.0f}, {0, -1.0f}, false, true},
    };
    for (const Case& c : cases) {
        const std::string what = FormatSD(c.a, 2) + " vs " + FormatSD(c.b, 2);
        EXPECT_EQ(IsEarlier(c.a, c.b), c.earlier) << what;
        EXPECT_EQ(IsEqualSD(c.a, c.b), c.equal) << what;
    }
}

TEST_F(DateTimeHelperTest, NowComesFromTheManualClock) {
    // The fixture starts the clock at 14 December 2026 10:00 local (GMT).
    ExpectSD(NowSD(), Day20261214, Hms(10, 0, 0), "fixture start");
    // In December London is on GMT, so local time and UTC agree here; the July instant below is
    // the one that tells them apart.
    ExpectSD(NowSD(true), Day20261214, Hms(10, 0, 0), "fixture start, UTC");
    EXPECT_NEAR(Now(), 46370.0 + 10.0 / 24.0, 1e-9);

    Clock::SetManual(1782903600000 + 250); // 2026-07-01 11:00:00.25 UTC
    ExpectSD(NowSD(), Day20260701, Hms(12, 0, 0) + 0.25f, "summer, local");
    ExpectSD(NowSD(true), Day20260701, Hms(11, 0, 0) + 0.25f, "summer, UTC");
    EXPECT_NEAR(Now(), 46204.0 + (12 * 3600 + 0.25) / 86400.0, 1e-9);
}

TEST_F(DateTimeHelperTest, SecondsSinceCountsRealTimeAcrossTheChange) {
    // Both checks count from the fixture's 10:00, and a time still ahead gives a negative number.
    EXPECT_DOUBLE_EQ(SecondsSince(MakeSD(Day20261214, Hms(9, 43, 20))), 1000.0);
    EXPECT_DOUBLE_EQ(SecondsSince(MakeSD(Day20261214, Hms(10, 0, 30))), -30.0);
    // 00:30 GMT to 03:00 BST is two and a half hours less the hour the clocks skipped.
    SetNowLocal(2026, 3, 29, 3, 0, 0.0);
    EXPECT_DOUBLE_EQ(SecondsSince(MakeSD(Day20260329, Hms(0, 30, 0))), 5400.0);
}

TEST_F(DateTimeHelperTest, WaitOnTheManualClockMovesItAndHandlesEvents) {
    bool handled = false;
    // A queued call runs only when the event loop gets a turn, so handled can become true only if
    // the wait itself processes events.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&handled] { handled = true; }, Qt::QueuedConnection);
    WaitSeconds(2.5);
    EXPECT_TRUE(handled);
    ExpectSD(NowSD(), Day20261214, Hms(10, 0, 2) + 0.5f, "after the wait");
    // On the manual clock the wait moves the time instead of spending it, so a whole day costs the
    // test next to nothing.
    WaitSeconds(86400.0);
    ExpectSD(NowSD(), Day20261214 + 1, Hms(10, 0, 2) + 0.5f, "a day later");
}

TEST_F(DateTimeHelperTest, ZeroWaitOnTheSystemClockOnlyHandlesEvents) {
    // Leaves the fixture's manual clock, so the wait takes its system-clock path. Zero seconds
    // keeps the test quick and shows that even an empty wait gives posted events a turn.
    Clock::UseSystem();
    bool handled = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&handled] { handled = true; }, Qt::QueuedConnection);
    WaitSeconds(0.0);
    EXPECT_TRUE(handled);
}

} // namespace

// The fixture is still found out here, because names from an unnamed namespace are visible in the
// rest of their file. The layout comes from the locale: the British form has a four-digit year and
// the German one two digits.
TEST_F(DateTimeHelperTest, ShortDateFollowsTheLocale) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(DateTimeHelper::FormatShortDate(46370), "14/12/2026");
    EXPECT_EQ(DateTimeHelper::FormatShortDate(2), "01/01/1900");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(DateTimeHelper::FormatShortDate(46370), "14.12.26");
    QLocale::setDefault(QLocale::system());
}
