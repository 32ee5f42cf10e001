// The advert-log viewer's rules without its widgets: which of a split's two copies of a day's
// log is shown, the window caption, the five cells of each row, the row selected at the start
// time, and the texts of the date and hour boxes.
#pragma once

#include "editors/TypedDate.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class cSplit;

class AdLogReader {
public:
    struct Row {
        std::string Time;
        std::string Cart;
        std::string Title;
        std::string SchedulerRef;
        std::string Notes;
    };

    // What one display of a day's log shows.
    struct Display {
        std::string Caption;
        // The file the rows come from: the working copy, or the source folder's copy while the
        // working copy is missing (NotCopiedIn).
        std::string Path;
        bool NotCopiedIn = false;
        std::vector<Row> Rows;
        // 1-based; 0 when no row shows a time at or after the start.
        int32_t RowToSelect = 0;
        // The file passed its length test but could not be opened or read: Rows is empty and
        // Error says why.
        bool ReadFailed = false;
        std::string Error;
    };

    AdLogReader() = default;
    virtual ~AdLogReader() = default;
    AdLogReader(const AdLogReader&) = delete;
    AdLogReader& operator=(const AdLogReader&) = delete;

    // The split's log of the day from StartSeconds, each line read once, in file order. A
    // missing or empty file gives no rows and no error.
    Display Read(const cSplit& split, int32_t LogDate, float StartSeconds);

    // "View Advert Log : " + the day in the locale's long date form, with "(Not copied in yet)"
    // straight after it while the working copy is missing.
    static std::string Caption(int32_t day, bool notCopiedIn);

    // The rows of the lines as they are read: a blank line is a blank row, and the time shows
    // only where it moves on from the last one shown since the last blank line, so each break
    // shows its time once.
    class Rows {
    public:
        Rows(int32_t cartOffset, float startSeconds) : m_cartOffset(cartOffset), m_start(startSeconds) {}
        void AddLine(const std::string& line);
        std::vector<Row>& Result() { return m_rows; }
        int32_t RowToSelect() const { return m_rowToSelect; }

    private:
        int32_t m_cartOffset;
        float m_start;
        float m_lastShown = -1;
        int32_t m_rowToSelect = 0;
        std::vector<Row> m_rows;
    };

    // ---- The date and hour boxes ----
    // "dd mmmm yyyy" with the locale's full month name: how the date box shows a day.
    static std::string DateBoxText(int32_t day);
    // The locale's full weekday name of the day, for the label beside the date box.
    static std::string WeekdayText(int32_t day);
    // What the date box says: the box's own form, the locale's short and long dates, and
    // three numbers ("16/12/26", "2026-12-16") by TypedDate's rule; a text that gives no
    // single day says which it is.
    static TypedDate::Reading ReadDateBox(const std::string& text);
    // The day of a typed date that gives one; False for any other text, day unchanged.
    static bool ParseDateBox(const std::string& text, int32_t& day);
    // The hour box after a display: whole hours without a leading zero.
    static std::string HourText(float seconds);
    // The hour box after the date picker: the two-digit hour.
    static std::string PickedHourText(float seconds);
    // The start the hour box asks for: its number of hours in seconds (an empty box is 0).
    static float HourBoxSeconds(const std::string& text);

protected:
    // How the log file is opened; null with errno set when it cannot be. Tests replace it to
    // make a file that passed its length test fail to open or to read.
    virtual std::FILE* OpenForReading(const std::string& path);
};
