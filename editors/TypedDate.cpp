// Typed dates: the forms in turn, and two-digit years in the century nearest today.
#include "editors/TypedDate.h"

#include "platform/DateTimeHelper.h"
#include "platform/TextCodec.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

#include <optional>
#include <vector>

namespace TypedDate {
namespace {

// One field of a date pattern: its letter, how many times it is repeated and where it stands.
struct Field {
    QChar Letter;
    qsizetype Count = 0;
    qsizetype At = 0;
};

// The day, month and year fields of the pattern, in order; text in quotes is skipped.
std::vector<Field> FieldsOf(const QString& form) {
    std::vector<Field> fields;
    for (qsizetype at = 0; at < form.size();) {
        const QChar letter = form[at];
        if (letter == u'\'') {
            const qsizetype close = form.indexOf(u'\'', at + 1);
            at = close < 0 ? form.size() : close + 1;
            continue;
        }
        qsizetype end = at;
        while (end < form.size() && form[end] == letter) {
            ++end;
        }
        if (letter == u'd' || letter == u'M' || letter == u'y') {
            fields.push_back({letter, end - at, at});
        }
        at = end;
    }
    return fields;
}

// Day and month numbers (one or two letters) and years are typed as numbers; day and month
// names are not.
bool IsNumber(const Field& field) {
    return field.Letter == u'y' || field.Count <= 2;
}

int32_t ThisYear() {
    int32_t year = 0, month = 0, day = 0;
    DateTimeHelper::YMDFromDay(DateTimeHelper::NowSD().Day, year, month, day);
    return year;
}

// The year of a typed year number: one or two digits in the century nearest this year.
int32_t WrittenOutYear(const QString& digits) {
    const int32_t typed = digits.toInt();
    if (digits.size() > 2) {
        return typed;
    }
    const int32_t thisYear = ThisYear();
    int32_t year = thisYear - thisYear % 100 + typed;
    if (year > thisYear + 49) {
        year -= 100;
    } else if (year < thisYear - 50) {
        year += 100;
    }
    return year;
}

// The text with its two-digit year written out in the century nearest this year, when the
// pattern's year has two digits and the text holds a number for each of its number fields;
// an empty text otherwise.
QString WithYearWrittenOut(const QString& typed, const QString& form) {
    std::vector<Field> numbers;
    for (const Field& field : FieldsOf(form)) {
        if (IsNumber(field)) {
            numbers.push_back(field);
        }
    }
    std::vector<QRegularExpressionMatch> typedNumbers;
    QRegularExpressionMatchIterator found = QRegularExpression(QStringLiteral("\\d+")).globalMatch(typed);
    while (found.hasNext()) {
        typedNumbers.push_back(found.next());
    }
    if (typedNumbers.size() != numbers.size()) {
        return {};
    }
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const QRegularExpressionMatch& match = typedNumbers[i];
        if (numbers[i].Letter != u'y' || numbers[i].Count != 2 || match.capturedLength() > 2) {
            continue;
        }
        QString text = typed;
        return text.replace(match.capturedStart(), match.capturedLength(),
                            QString::number(WrittenOutYear(match.captured())));
    }
    return {};
}

// The pattern with a two-digit year ("yy") written out as "yyyy"; any other pattern as it is.
QString WithFullYear(const QString& form) {
    QString full = form;
    const std::vector<Field> fields = FieldsOf(form);
    // From the end, so that the places of the fields before stay as they were.
    for (auto field = fields.rbegin(); field != fields.rend(); ++field) {
        if (field->Letter == u'y' && field->Count == 2) {
            full.replace(field->At, 2, QStringLiteral("yyyy"));
        }
    }
    return full;
}

// The day number of a year, month and day; 0 for no such day or one before day 1.
int32_t DayOf(int32_t year, int32_t month, int32_t dayOfMonth) {
    if (!QDate::isValid(year, month, dayOfMonth)) {
        return 0;
    }
    const int32_t day = DateTimeHelper::DayFromYMD(year, month, dayOfMonth);
    return day >= 1 ? day : 0;
}

// Which of day and month the locale's short date puts first, when it writes both as numbers
// and its year not first; YearFirst when it starts with the year; None when it has no order
// of numbers (C names the month).
enum class Order { DayFirst, MonthFirst, YearFirst, None };

Order LocaleOrder(const QLocale& locale) {
    const Field* dayField = nullptr;
    const Field* monthField = nullptr;
    const Field* yearField = nullptr;
    const std::vector<Field> fields = FieldsOf(locale.dateFormat(QLocale::ShortFormat));
    for (const Field& field : fields) {
        const Field** slot = field.Letter == u'd'   ? &dayField
                             : field.Letter == u'M' ? &monthField
                                                    : &yearField;
        if (*slot == nullptr) {
            *slot = &field;
        }
    }
    if (dayField == nullptr || monthField == nullptr || !IsNumber(*dayField) || !IsNumber(*monthField)) {
        return Order::None;
    }
    if (yearField != nullptr && yearField->At < dayField->At && yearField->At < monthField->At) {
        return Order::YearFirst;
    }
    return dayField->At < monthField->At ? Order::DayFirst : Order::MonthFirst;
}

// A text of three numbers with one separator, or nothing when the text is not one.
std::optional<Reading> ReadNumbers(const QString& typed) {
    static const QRegularExpression numbers(QStringLiteral("^(\\d+)([/.-])(\\d+)\\2(\\d+)$"));
    const QRegularExpressionMatch match = numbers.match(typed);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const QString first = match.captured(1);
    const QString second = match.captured(3);
    const QString third = match.captured(4);
    Reading reading;
    reading.What = Reading::Outcome::Unreadable;
    if (first.size() == 4) {
        if (second.size() <= 2 && third.size() <= 2) {
            reading.Day = DayOf(first.toInt(), second.toInt(), third.toInt());
        }
        if (reading.Day > 0) {
            reading.What = Reading::Outcome::Day;
        }
        return reading;
    }
    if (first.size() > 2 || second.size() > 2 || (third.size() != 2 && third.size() != 4)) {
        return reading;
    }
    const int32_t year = WrittenOutYear(third);
    const int32_t dayFirst = DayOf(year, second.toInt(), first.toInt());
    const int32_t monthFirst = DayOf(year, first.toInt(), second.toInt());
    const Order order = LocaleOrder(QLocale());
    if (order == Order::YearFirst && third.size() == 2) {
        // There "26/12/16" may well mean 2026: which number is the year is not safe to assume.
        return reading;
    }
    int32_t preferred = order == Order::DayFirst ? dayFirst : order == Order::MonthFirst ? monthFirst : 0;
    if (preferred == 0 && (dayFirst == 0 || monthFirst == 0 || dayFirst == monthFirst)) {
        // Only one order gives a day, or both give the same one.
        preferred = dayFirst != 0 ? dayFirst : monthFirst;
    }
    // Without any order of numbers, "26-12-16" may as well be written year first, as many
    // places do with a two-digit year. Only a day the year-last orders also give is a day.
    int32_t yearFirst = 0;
    if (order == Order::None && first.size() == 2 && third.size() == 2) {
        yearFirst = DayOf(WrittenOutYear(first), second.toInt(), third.toInt());
    }
    if (preferred != 0 && (yearFirst == 0 || yearFirst == preferred)) {
        reading.What = Reading::Outcome::Day;
        reading.Day = preferred;
    } else if (dayFirst != 0 || monthFirst != 0) {
        reading.What = Reading::Outcome::Ambiguous;
        reading.Day = dayFirst != 0 ? dayFirst : monthFirst;
        reading.Other = dayFirst != 0 && monthFirst != dayFirst ? monthFirst : 0;
        reading.YearFirst = yearFirst != reading.Day ? yearFirst : 0;
    }
    return reading;
}

QString LongDate(int32_t day) {
    int32_t year = 0, month = 0, dayOfMonth = 0;
    DateTimeHelper::YMDFromDay(day, year, month, dayOfMonth);
    return QLocale().toString(QDate(year, month, dayOfMonth), QStringLiteral("d MMMM yyyy"));
}

QString ShortDate(int32_t day, const QString& form) {
    int32_t year = 0, month = 0, dayOfMonth = 0;
    DateTimeHelper::YMDFromDay(day, year, month, dayOfMonth);
    return QLocale().toString(QDate(year, month, dayOfMonth), form);
}

} // namespace

const char* const UnreadableMark = "Not a date";
const char* const AmbiguousMark = "Day or month?";
const char* const DayOrYearMark = "Day or year?";

Reading ReadTyped(const std::string& text, const QStringList& forms) {
    const QString typed = TextCodec::ToQString(text).trimmed();
    Reading reading;
    if (typed.isEmpty()) {
        return reading;
    }
    if (const std::optional<Reading> numbers = ReadNumbers(typed)) {
        return *numbers;
    }
    int32_t day = 0;
    if (Read(text, forms, day) && day >= 1) {
        reading.What = Reading::Outcome::Day;
        reading.Day = day;
    } else {
        reading.What = Reading::Outcome::Unreadable;
    }
    return reading;
}

std::string Mark(const Reading& reading) {
    switch (reading.What) {
    case Reading::Outcome::Unreadable:
        return UnreadableMark;
    case Reading::Outcome::Ambiguous:
        // Which number is the day, beside which the text names another day.
        return reading.Other != 0 ? AmbiguousMark : DayOrYearMark;
    default:
        return {};
    }
}

std::string Explanation(const std::string& text, const Reading& reading) {
    const QString typed = QStringLiteral("\"") + TextCodec::ToQString(text).trimmed() + QStringLiteral("\"");
    if (reading.What == Reading::Outcome::Ambiguous) {
        QStringList days{LongDate(reading.Day)};
        for (const int32_t other : {reading.Other, reading.YearFirst}) {
            if (other != 0) {
                days.append(LongDate(other));
            }
        }
        const QString last = days.takeLast();
        return TextCodec::FromQString(
            typed + QStringLiteral(" could be ") + days.join(QStringLiteral(", ")) + QStringLiteral(" or ") +
            last + QStringLiteral(": type the month as a name, as ") +
            ShortDate(reading.Day, QStringLiteral("d MMM yyyy")) +
            QStringLiteral(", or the year first, as ") +
            ShortDate(reading.Day, QStringLiteral("yyyy-MM-dd")) + QStringLiteral("."));
    }
    if (reading.What == Reading::Outcome::Unreadable) {
        const int32_t today = DateTimeHelper::NowSD().Day;
        return TextCodec::FromQString(typed +
                                      QStringLiteral(" is not a date: type the day, the month and the "
                                                     "year, as ") +
                                      ShortDate(today, QStringLiteral("d MMM yyyy")) +
                                      QStringLiteral(" or ") +
                                      ShortDate(today, QStringLiteral("yyyy-MM-dd")) + QStringLiteral("."));
    }
    return {};
}

bool Read(const std::string& text, const QStringList& forms, int32_t& day) {
    const QString typed = TextCodec::ToQString(text).trimmed();
    if (typed.isEmpty()) {
        return false;
    }
    const QLocale locale;
    for (const QString& form : forms) {
        const QString full = WithFullYear(form);
        QDate date = locale.toDate(typed, full);
        if (!date.isValid() && full != form) {
            const QString written = WithYearWrittenOut(typed, form);
            if (!written.isEmpty()) {
                date = locale.toDate(written, full);
            }
        }
        if (date.isValid()) {
            day = DateTimeHelper::DayFromYMD(date.year(), date.month(), date.day());
            return true;
        }
    }
    return false;
}

} // namespace TypedDate
