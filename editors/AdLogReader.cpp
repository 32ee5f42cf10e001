// The advert-log viewer's rules: file choice, caption, rows and the date and hour box texts.
#include "editors/AdLogReader.h"

#include "editors/DatePickerRules.h"
#include "editors/TypedDate.h"
#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/TextCodec.h"
#include "split/AdvertLog_FN.h"
#include "split/LogFileAccess.h"
#include "split/cSplit.h"

#include <QDate>
#include <QLocale>
#include <QStringList>

#include <cerrno>
#include <cmath>

namespace {

// Goes through year, month and day, so the day numbering stays known to DateTimeHelper alone and
// is never matched against Qt's own count. A date that does not exist makes an invalid QDate,
// which QLocale turns into an empty text.
QDate ToQDate(int32_t day) {
    int32_t year = 0, month = 0, dayOfMonth = 0;
    DateTimeHelper::YMDFromDay(day, year, month, dayOfMonth);
    return QDate(year, month, dayOfMonth);
}

// Closes the log on every way out of the read.
struct FileCloser {
    std::FILE* File;
    // The null test matters because Read builds the closer before it knows whether the open
    // worked, and fclose must not be given null.
    ~FileCloser() {
        if (File != nullptr) {
            std::fclose(File);
        }
    }
};

} // namespace

std::FILE* AdLogReader::OpenForReading(const std::string& path) {
    return LogFileAccess::OpenForReading(path);
}

std::string AdLogReader::Caption(int32_t day, bool notCopiedIn) {
    const std::string longDate =
        TextCodec::FromQString(QLocale().toString(ToQDate(day), QLocale::LongFormat));
    return "View Advert Log : " + longDate + (notCopiedIn ? "(Not copied in yet)" : "");
}

// Lines must come in file order, since each row depends on the last time shown. With a start of
// 36000, lines at 35000, 35000, a blank and 36000 give four rows: the first and fourth show a
// time, and RowToSelect becomes 4.
void AdLogReader::Rows::AddLine(const std::string& line) {
    if (twGeneral::TrimBlanks(line).empty()) {
        m_rows.emplace_back();
        // The next break shows its time again, even the same time as the one before.
        m_lastShown = -1;
        return;
    }
    Row row;
    const float time = AdvertLog_FN::GetLogLineTime(line);
    // A time equal to or earlier than the last one shown leaves the cell empty. The starting value
    // of -1 lets a break at 0 seconds show its time.
    if (time > m_lastShown) {
        row.Time = DateTimeHelper::SecondsToText(time, 4);
        m_lastShown = time;
        // Zero means nothing is chosen yet, so the first match stays. The row is not in the list
        // yet, hence the size plus one.
        if (m_rowToSelect == 0 && time >= m_start) {
            m_rowToSelect = static_cast<int32_t>(m_rows.size()) + 1;
        }
    }
    row.Cart = AdvertLog_FN::GetLogLineCart(line, m_cartOffset);
    row.Title = AdvertLog_FN::GetLogLineTitle(line);
    row.SchedulerRef = AdvertLog_FN::GetLogLineSchedulerRef(line);
    row.Notes = AdvertLog_FN::GetLogLineNotes(line);
    m_rows.push_back(std::move(row));
}

AdLogReader::Display AdLogReader::Read(const cSplit& split, int32_t LogDate, float StartSeconds) {
    Display display;
    display.Path = split.GetDestLogFileName(LogDate, false);
    // Only a negative length counts as missing; a length of 0 keeps the working copy's path. If
    // the source copy is missing too, its path and NotCopiedIn still stand and the length test
    // below returns no rows.
    if (FileHelper::FileLength(display.Path) < 0) {
        display.Path = split.GetSourceLogFileName(LogDate, false);
        display.NotCopiedIn = true;
    }
    // Set before the early returns, so an empty or failed display still has its caption.
    display.Caption = Caption(LogDate, display.NotCopiedIn);
    // A working copy that is there but empty is what the split will play: the source copy is
    // not shown in its place.
    if (!(FileHelper::FileLength(display.Path) > 0)) {
        return display;
    }

    errno = 0;
    FileCloser log{OpenForReading(display.Path)};
    if (log.File == nullptr) {
        display.ReadFailed = true;
        display.Error = LogFileAccess::ErrorText(errno);
        return display;
    }
    Rows rows(split.AudioHDOffset, StartSeconds);
    while (std::feof(log.File) == 0) {
        const std::string line = twGeneral::ReadLine(log.File);
        // A read error does not set the end-of-file flag, so the loop relies on this test to stop.
        if (std::ferror(log.File) != 0) {
            // Half a log would look like a whole one with breaks missing; none is shown.
            const int error = errno;
            display.ReadFailed = true;
            // EIO stands in when the failed read left errno at 0, so the error text never
            // describes a success.
            display.Error = LogFileAccess::ErrorText(error != 0 ? error : EIO);
            return display;
        }
        rows.AddLine(line);
    }
    display.Rows = std::move(rows.Result());
    display.RowToSelect = rows.RowToSelect();
    return display;
}

std::string AdLogReader::DateBoxText(int32_t day) {
    return TextCodec::FromQString(QLocale().toString(ToQDate(day), QStringLiteral("dd MMMM yyyy")));
}

std::string AdLogReader::WeekdayText(int32_t day) {
    return TextCodec::FromQString(QLocale().toString(ToQDate(day), QStringLiteral("dddd")));
}

// The first form is the one DateBoxText writes, so a text the box shows itself can be read back.
TypedDate::Reading AdLogReader::ReadDateBox(const std::string& text) {
    const QLocale locale;
    return TypedDate::ReadTyped(text, {QStringLiteral("dd MMMM yyyy"), QStringLiteral("d MMMM yyyy"),
                                       locale.dateFormat(QLocale::ShortFormat),
                                       locale.dateFormat(QLocale::LongFormat)});
}

bool AdLogReader::ParseDateBox(const std::string& text, int32_t& day) {
    const TypedDate::Reading reading = ReadDateBox(text);
    if (reading.What != TypedDate::Reading::Outcome::Day) {
        return false;
    }
    day = reading.Day;
    return true;
}

// Rounds down: 37800 seconds is 10.5 hours and gives "10". A negative start gives "0".
std::string AdLogReader::HourText(float seconds) {
    const double hours = std::floor(static_cast<double>(seconds) / 3600.0);
    return GeneralHelper::LongToText(static_cast<int64_t>(hours > 0 ? hours : 0));
}

// Relies on style 14 beginning with the hour in two characters.
std::string AdLogReader::PickedHourText(float seconds) {
    return DateTimeHelper::SecondsToText(seconds, 14).substr(0, 2);
}

// Minutes do not survive the box: a start of 37800 shows as "10" and comes back as 36000.
float AdLogReader::HourBoxSeconds(const std::string& text) {
    return static_cast<float>(DatePickerRules::FieldValue(text)) * 3600.0f;
}
