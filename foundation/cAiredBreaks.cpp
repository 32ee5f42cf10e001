// What this station's log players aired on a day, read back from the day's play-log file.
#include "foundation/cAiredBreaks.h"

#include "foundation/FoundationGlobals.h"
#include "foundation/PlayLogFile.h"
#include "foundation/cCSVFile.h"
#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
#include "playout/PlayLog.h"
#include "playout/Playout.h"

#include <charconv>
#include <memory>

namespace {

// A split's players write their split number + 1000 as the record's source; a list play (a
// break, or a split group played as a list) writes origin 2.
constexpr int32_t kFirstSplitSource = 1001;
constexpr int32_t kLastSplitSource = 1012;
constexpr int32_t kListOrigin = 2;
// A break starts within the automation's tick of its time; the start the record keeps is a
// single-precision number of seconds, so the two are compared with this much room.
constexpr float kStartRoom = 0.5f;

template <typename Number> bool ReadPlayNumber(const std::string& text, Number& value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// "yyyy-mm-dd" as a day serial; 0 when it is no such date.
int32_t DayOfPlayText(const std::string& text) {
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !ReadPlayNumber(text.substr(0, 4), year) ||
        !ReadPlayNumber(text.substr(5, 2), month) || !ReadPlayNumber(text.substr(8, 2), day) || month < 1 ||
        month > 12 || day < 1 || day > 31) {
        return 0;
    }
    return DateTimeHelper::DayFromYMD(year, month, day);
}

bool SamePlayReference(const std::string& a, const std::string& b) {
    return twGeneral::UpperCase(a) == twGeneral::UpperCase(b);
}

// Whether every play of the run is one of the break's items. The places are not compared: an
// item whose media is missing is left out of the list the player plays, which moves the places
// of the items after it.
bool RunIsOfBreak(const std::vector<cAiredBreaks::Play>& run, const cAiredBreaks::LogBreak& logBreak) {
    for (const cAiredBreaks::Play& play : run) {
        bool found = false;
        for (const std::string& reference : logBreak.References) {
            found = found || SamePlayReference(play.Reference, reference);
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

// The break a run of plays belongs to: among the latest breaks not after its start (several
// may share one time), the first whose items it played; breaks.size() for none.
std::size_t BreakOfRun(const std::vector<cAiredBreaks::Play>& run,
                       const std::vector<cAiredBreaks::LogBreak>& breaks) {
    const float start = run.front().StartTime;
    std::size_t latest = breaks.size();
    for (std::size_t n = 0; n < breaks.size(); ++n) {
        if (breaks[n].Time <= start + kStartRoom) {
            latest = n;
        }
    }
    if (latest == breaks.size()) {
        return latest;
    }
    for (std::size_t n = 0; n < breaks.size(); ++n) {
        if (breaks[n].Time == breaks[latest].Time && RunIsOfBreak(run, breaks[n])) {
            return n;
        }
    }
    return breaks.size();
}

} // namespace

bool cAiredBreaks::ReadFile(const std::string& file) {
    m_plays.clear();
    cCSVFile csv;
    const int32_t opened = csv.OpenFile(file, "\t");
    if (opened == cCSVFile::ErrFileMissing) {
        return true;
    }
    if (opened != cCSVFile::ErrNone) {
        twGeneral::DebugLog(
            "cAiredBreaks: the play log " + file + " could not be read: " + csv.GetErrorSring(opened), 5, 0);
        return false;
    }
    std::vector<std::string> fields;
    bool optional = false;
    const auto field = [&](const char* name) { return csv.GetFieldFromRecordData(name, fields, optional); };
    while (csv.ReadRecord(fields) == cCSVFile::ErrNone) {
        if (fields.empty()) {
            continue;
        }
        int32_t source = 0;
        int32_t origin = 0;
        Play play;
        if (!ReadPlayNumber(field("SourceId"), source) || source < kFirstSplitSource ||
            source > kLastSplitSource || !ReadPlayNumber(field("Origin"), origin) || origin != kListOrigin ||
            !ReadPlayNumber(field("StartTime"), play.StartTime) ||
            !ReadPlayNumber(field("Number"), play.Number)) {
            continue;
        }
        play.Split = static_cast<int16_t>(source - 1000);
        play.StartDay = DayOfPlayText(field("StartDate"));
        if (play.StartDay <= 0) {
            continue;
        }
        // A record without a readable duration still shows that its item began.
        ReadPlayNumber(field("Duration"), play.Duration);
        play.Reference = field("Reference");
        m_plays.push_back(play);
    }
    csv.CloseFile();
    return true;
}

bool cAiredBreaks::ReadDay(int32_t day) {
    m_plays.clear();
    const std::shared_ptr<PlayLogFile> file =
        PlayoutSystem != nullptr && PlayoutSystem->PlayLog() != nullptr
            ? std::dynamic_pointer_cast<PlayLogFile>(PlayoutSystem->PlayLog()->Writer())
            : nullptr;
    if (file == nullptr) {
        return true;
    }
    // A play that began before midnight is written into the next day's file when it ends there.
    cAiredBreaks nextDay;
    if (!ReadFile(file->FileForDay(day)) || !nextDay.ReadFile(file->FileForDay(day + 1))) {
        return false;
    }
    m_plays.insert(m_plays.end(), nextDay.m_plays.begin(), nextDay.m_plays.end());
    return true;
}

std::vector<cAiredBreaks::Play> cAiredBreaks::PlaysOfBreak(int16_t split, int32_t day,
                                                           const std::vector<LogBreak>& breaks,
                                                           std::size_t index) const {
    std::vector<Play> found;
    if (index >= breaks.size()) {
        return found;
    }
    // The split's list plays of the day, cut into runs: a run goes on while each item's place
    // follows the one before it.
    std::vector<Play> run;
    const auto closeRun = [&] {
        if (!run.empty() && BreakOfRun(run, breaks) == index) {
            found.insert(found.end(), run.begin(), run.end());
        }
        run.clear();
    };
    for (const Play& play : m_plays) {
        if (play.Split != split || play.StartDay != day) {
            continue;
        }
        if (!run.empty() && play.Number <= run.back().Number) {
            closeRun();
        }
        run.push_back(play);
    }
    closeRun();
    return found;
}
