// Typed dates: the forms in turn, and two-digit years in the century nearest today.
#include "editors/TypedDate.h"

#include "platform/DateTimeHelper.h"
#include "platform/TextCodec.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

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
        const int32_t thisYear = ThisYear();
        int32_t year = thisYear - thisYear % 100 + match.captured().toInt();
        if (year > thisYear + 49) {
            year -= 100;
        } else if (year < thisYear - 50) {
            year += 100;
        }
        QString text = typed;
        return text.replace(match.capturedStart(), match.capturedLength(), QString::number(year));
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

} // namespace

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
