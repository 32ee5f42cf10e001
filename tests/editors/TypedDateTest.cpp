// Dates typed into a date box: each locale's own short form, a two-digit year in the century
// nearest today, and the same form with the year written out.
#include "editors/TypedDate.h"

#include "platform/DateTimeHelper.h"
#include "support/TestDataRoot.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <vector>

namespace {

class TypedDateTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        SetNowLocal(2026, 12, 14, 10, 0, 0);
    }
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        PlatformTest::TearDown();
    }
};

TEST_F(TypedDateTest, AShortFormsTwoDigitYearIsReadInTheCenturyNearestToday) {
    const struct {
        QLocale::Language Language;
        QLocale::Territory Territory;
        const char* Text;
        int32_t Year, Month, Day; // 0: refused
    } cases[] = {
        // en_US: "M/d/yy".
        {QLocale::English, QLocale::UnitedStates, "12/16/26", 2026, 12, 16},
        {QLocale::English, QLocale::UnitedStates, "12/16/2026", 2026, 12, 16},
        {QLocale::English, QLocale::UnitedStates, " 1/5/27 ", 2027, 1, 5},
        {QLocale::English, QLocale::UnitedStates, "1/5/75", 2075, 1, 5},
        {QLocale::English, QLocale::UnitedStates, "1/5/76", 1976, 1, 5},
        {QLocale::English, QLocale::UnitedStates, "7/4/1926", 1926, 7, 4},
        // 2000 is a leap year, though 1900 was not.
        {QLocale::English, QLocale::UnitedStates, "2/29/00", 2000, 2, 29},
        {QLocale::English, QLocale::UnitedStates, "2/29/01", 0, 0, 0},
        {QLocale::English, QLocale::UnitedStates, "16/12/26", 0, 0, 0},
        {QLocale::English, QLocale::UnitedStates, "12/16/126", 0, 0, 0},
        // de_DE: "dd.MM.yy".
        {QLocale::German, QLocale::Germany, "16.12.26", 2026, 12, 16},
        {QLocale::German, QLocale::Germany, "16.12.2026", 2026, 12, 16},
        // en_GB writes the year out already: two digits are no year there.
        {QLocale::English, QLocale::UnitedKingdom, "16/12/2026", 2026, 12, 16},
        {QLocale::English, QLocale::UnitedKingdom, "16/12/26", 0, 0, 0},
    };
    for (const auto& c : cases) {
        const QLocale locale(c.Language, c.Territory);
        SCOPED_TRACE(locale.name().toStdString() + " \"" + c.Text + "\"");
        QLocale::setDefault(locale);
        int32_t day = -1;
        const bool read = TypedDate::Read(c.Text, {locale.dateFormat(QLocale::ShortFormat)}, day);
        EXPECT_EQ(read, c.Year != 0);
        EXPECT_EQ(day, c.Year != 0 ? DateTimeHelper::DayFromYMD(c.Year, c.Month, c.Day) : -1);
    }
}

TEST_F(TypedDateTest, TheFirstFormThatTakesTheTextWinsAndQuotedLettersAreNoField) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    int32_t day = 0;
    ASSERT_TRUE(TypedDate::Read("3/4/26", {QStringLiteral("d/M/yy"), QStringLiteral("M/d/yy")}, day));
    EXPECT_EQ(day, DateTimeHelper::DayFromYMD(2026, 4, 3));
    ASSERT_TRUE(TypedDate::Read("day 5 of 3, 26", {QStringLiteral("'day' d 'of' M, yy")}, day));
    EXPECT_EQ(day, DateTimeHelper::DayFromYMD(2026, 3, 5));
    day = 7;
    EXPECT_FALSE(TypedDate::Read("", {QStringLiteral("M/d/yy")}, day));
    EXPECT_FALSE(TypedDate::Read("3/4", {QStringLiteral("M/d/yy")}, day));
    EXPECT_EQ(day, 7);
}

// The short forms an operator types: three numbers are read the same under C (the demo's
// C.UTF-8), en_US and en_GB wherever only one order of day and month gives a day; where both
// do, the locale's order decides, and under C, which has none, the text is ambiguous. Under C
// a first number of two digits may be the year too, and where that gives another day the text
// is as ambiguous.
TEST_F(TypedDateTest, ThreeNumbersAreReadAlikeUnderEveryLocaleAndAnOrderNoneGivesIsSaid) {
    using Outcome = TypedDate::Reading::Outcome;
    const QLocale plain = QLocale::c();
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale gb(QLocale::English, QLocale::UnitedKingdom);
    const QLocale de(QLocale::German, QLocale::Germany);
    const QLocale jp(QLocale::Japanese, QLocale::Japan); // "yyyy/MM/dd"
    struct Date {
        int32_t Year, Month, Day;
    };
    const struct {
        const char* Text;
        std::vector<QLocale> Locales;
        Outcome What;
        Date First;       // the day read; ambiguous: day first
        Date Second = {}; // ambiguous: month first
        Date Third = {};  // ambiguous: the first number the year
    } cases[] = {
        {"12/17/26", {plain, us, gb}, Outcome::Day, {2026, 12, 17}},
        {"16/12/26", {us, gb, de}, Outcome::Day, {2026, 12, 16}},
        {" 12/17/2026 ", {plain, us, gb}, Outcome::Day, {2026, 12, 17}},
        {"16-12-2026", {plain, us, gb}, Outcome::Day, {2026, 12, 16}},
        {"16.12.26", {us, gb, de}, Outcome::Day, {2026, 12, 16}},
        {"2026-12-17", {plain, us, gb, de, jp}, Outcome::Day, {2026, 12, 17}},
        {"2026/12/17", {plain, us, gb, jp}, Outcome::Day, {2026, 12, 17}},
        {"2026/1/5", {plain, us, gb}, Outcome::Day, {2026, 1, 5}},
        // Both orders give a day: the locale's order, and under C neither.
        {"05/06/26", {us}, Outcome::Day, {2026, 5, 6}},
        {"05/06/26", {gb}, Outcome::Day, {2026, 6, 5}},
        {"05.06.26", {de}, Outcome::Day, {2026, 6, 5}},
        {"05/06/26", {plain}, Outcome::Ambiguous, {2026, 6, 5}, {2026, 5, 6}, {2005, 6, 26}},
        {"1/2/2027", {plain}, Outcome::Ambiguous, {2027, 2, 1}, {2027, 1, 2}},
        // The same day either way round is no question.
        {"05/05/26", {us, gb}, Outcome::Day, {2026, 5, 5}},
        {"12/12/12", {plain, us, gb}, Outcome::Day, {2012, 12, 12}},
        // Under C a two-digit first number may be the year: only where that gives no other
        // day is the text a day. It alone never gives one: "31/02/26" is a slip, not 2031.
        {"26-12-16", {plain}, Outcome::Ambiguous, {2016, 12, 26}, {}, {2026, 12, 16}},
        {"16/12/26", {plain}, Outcome::Ambiguous, {2026, 12, 16}, {}, {2016, 12, 26}},
        {"16.12.26", {plain}, Outcome::Ambiguous, {2026, 12, 16}, {}, {2016, 12, 26}},
        {"05/05/26", {plain}, Outcome::Ambiguous, {2026, 5, 5}, {}, {2005, 5, 26}},
        {"05/06/05", {plain}, Outcome::Ambiguous, {2005, 6, 5}, {2005, 5, 6}},
        {"26-12-2016", {plain, us, gb}, Outcome::Day, {2016, 12, 26}},
        {"26-12-16", {us, gb, de}, Outcome::Day, {2016, 12, 26}},
        {"12-31-26", {plain, us, gb}, Outcome::Day, {2026, 12, 31}},
        {"45-12-16", {plain, us, gb}, Outcome::Unreadable, {}},
        // A two-digit year in the century nearest today, as a locale's own two-digit form.
        {"13/1/75", {plain, us, gb}, Outcome::Day, {2075, 1, 13}},
        {"13/1/76", {plain, us, gb}, Outcome::Day, {1976, 1, 13}},
        {"2/29/00", {plain, us, gb}, Outcome::Day, {2000, 2, 29}},
        // Where the year comes first, two leading digits may be the year: that is not assumed.
        {"26/12/16", {jp}, Outcome::Unreadable, {}},
        {"16/12/2026", {jp}, Outcome::Day, {2026, 12, 16}},
        {"05/06/2026", {jp}, Outcome::Ambiguous, {2026, 6, 5}, {2026, 5, 6}},
        // Nothing else is taken for a day.
        {"31/02/26", {plain, us, gb}, Outcome::Unreadable, {}},
        {"13/13/26", {plain, us, gb}, Outcome::Unreadable, {}},
        {"2/29/01", {plain, us, gb}, Outcome::Unreadable, {}},
        {"12/17", {plain, us, gb}, Outcome::Unreadable, {}},
        {"12/17/6", {plain, us, gb}, Outcome::Unreadable, {}},
        {"12/17/126", {plain, us, gb}, Outcome::Unreadable, {}},
        {"12/17-26", {plain, us, gb}, Outcome::Unreadable, {}},
        {"26-12-170", {plain, us, gb}, Outcome::Unreadable, {}},
        {"1/1/1899", {plain, us, gb}, Outcome::Unreadable, {}},
        {"soon", {plain, us, gb}, Outcome::Unreadable, {}},
        {"  ", {plain, us, gb}, Outcome::Empty, {}},
    };
    const auto dayOf = [](const Date& date) {
        return date.Year != 0 ? DateTimeHelper::DayFromYMD(date.Year, date.Month, date.Day) : 0;
    };
    for (const auto& tried : cases) {
        for (const QLocale& locale : tried.Locales) {
            SCOPED_TRACE(locale.name().toStdString() + " \"" + tried.Text + "\"");
            QLocale::setDefault(locale);
            const TypedDate::Reading reading =
                TypedDate::ReadTyped(tried.Text, {locale.dateFormat(QLocale::ShortFormat)});
            EXPECT_EQ(reading.What, tried.What);
            EXPECT_EQ(reading.Day, dayOf(tried.First));
            EXPECT_EQ(reading.Other, dayOf(tried.Second));
            EXPECT_EQ(reading.YearFirst, dayOf(tried.Third));
        }
    }
}

TEST_F(TypedDateTest, WhatIsWrongWithATextIsSaidInWordsThatFitAndASentenceThatExplains) {
    QLocale::setDefault(QLocale::c());
    const TypedDate::Reading ambiguous = TypedDate::ReadTyped("05/06/26", {});
    EXPECT_EQ(TypedDate::Mark(ambiguous), "Day or month?");
    EXPECT_EQ(TypedDate::Explanation(" 05/06/26", ambiguous),
              "\"05/06/26\" could be 5 June 2026, 6 May 2026 or 26 June 2005: type the month as a name, as 5 "
              "Jun 2026, or the year first, as 2026-06-05.");
    const TypedDate::Reading yearOrDay = TypedDate::ReadTyped("26-12-16", {});
    EXPECT_EQ(TypedDate::Mark(yearOrDay), "Day or year?");
    EXPECT_EQ(
        TypedDate::Explanation("26-12-16", yearOrDay),
        "\"26-12-16\" could be 26 December 2016 or 16 December 2026: type the month as a name, as 26 Dec "
        "2016, or the year first, as 2016-12-26.");
    const TypedDate::Reading unreadable = TypedDate::ReadTyped("12/17", {});
    EXPECT_EQ(TypedDate::Mark(unreadable), "Not a date");
    EXPECT_EQ(TypedDate::Explanation("12/17", unreadable),
              "\"12/17\" is not a date: type the day, the month and the year, as 14 Dec 2026 or 2026-12-14.");
    for (const char* text : {"", "17 Dec 2026"}) {
        const TypedDate::Reading reading =
            TypedDate::ReadTyped(text, {QLocale::c().dateFormat(QLocale::ShortFormat)});
        EXPECT_EQ(TypedDate::Mark(reading), "") << text;
        EXPECT_EQ(TypedDate::Explanation(text, reading), "") << text;
    }
}

} // namespace
