// Dates typed into a date box: each locale's own short form, a two-digit year in the century
// nearest today, and the same form with the year written out.
#include "editors/TypedDate.h"

#include "platform/DateTimeHelper.h"
#include "support/TestDataRoot.h"

#include <gtest/gtest.h>

#include <QLocale>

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

} // namespace
