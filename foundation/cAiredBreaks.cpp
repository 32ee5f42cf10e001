// What this station's splits aired of their breaks, kept in a note of its own.
#include "foundation/cAiredBreaks.h"

#include "foundation/Tools45_Common.h"
#include "foundation/twGeneral.h"
#include "platform/AppInfo.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/MessageService.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

// The file holds one line a note, each ending in CR LF:
//   "B <split> <time>;"          the split's play of the break began
//   "P <split> <time> <place>;"  the split's item at that place played to its end
//   "N <time>;"                  a start-up named the break
//   "L <time> <who>;"            a command of who ("operator", "master", ...) left the break out
// the fields apart by one tab, the time being the break's time of day in seconds as the split's
// log gives it, written so that it reads back as that very number. The ";" ends a whole note: a
// line a stop cut short in its write, ended by the next write's line end, is no note (without
// the mark "B 2 36000" cut after "360" would read as the 00:06 break). The lines count in their
// order: a "B" after an "N" or "L" is a play begun since, and the break is one like any other
// again.
namespace {

// Room for any single below a day in fixed notation: the least above zero has 45 decimals.
constexpr std::size_t kTimeTextSize = 64;
constexpr char kEndMark = ';';
// Days kept in memory besides the last two: older ones are read again if ever asked about.
constexpr int32_t kDaysKept = 3;

uint32_t TimeKey(float seconds) {
    uint32_t bits = 0;
    static_assert(sizeof bits == sizeof seconds);
    std::memcpy(&bits, &seconds, sizeof bits);
    return bits;
}

// The shortest text that reads back as the same single: seven significant digits (the form
// the peers get) may name a neighbouring single, and the note must name the log's own. Always
// without an exponent, as the reading takes it (the shortest text of 0.0001 is "1e-04").
std::string TimeText(float seconds) {
    char buffer[kTimeTextSize];
    const std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
    return std::string(buffer, written.ptr);
}

std::string SplitText(int16_t split) {
    return GeneralHelper::LongToText(split);
}

// A break time a log can give: a time of day.
bool IsBreakTime(float seconds) {
    return std::isfinite(seconds) && seconds >= 0.0f && seconds < 86400.0f;
}

bool IsBreakOfDay(const SDate& breakDate) {
    return breakDate.Day > 0 && IsBreakTime(breakDate.Seconds);
}

// One line of a file, taken apart; False for a line that is not exactly a note.
struct NoteLine {
    char Kind = 0;
    int32_t Split = 0;
    float Time = 0;
    int32_t Place = 0;
    cAiredBreaks::By By = cAiredBreaks::By::None;
};

// The words of who left a break out, as the "L" lines carry them.
struct ByWordEntry {
    cAiredBreaks::By By;
    const char* Word;
};
constexpr ByWordEntry kByWords[] = {
    {cAiredBreaks::By::Operator, "operator"},   {cAiredBreaks::By::Master, "master"},
    {cAiredBreaks::By::Slave, "slave"},         {cAiredBreaks::By::StationPlayout, "playout"},
    {cAiredBreaks::By::SerialMaster, "serial"}, {cAiredBreaks::By::RemoteControl, "remote"},
    {cAiredBreaks::By::InputLine, "input"},
};

bool ReadField(const char*& at, const char* end, int32_t& value) {
    const std::from_chars_result read = std::from_chars(at, end, value);
    if (read.ec != std::errc() || read.ptr == at) {
        return false;
    }
    at = read.ptr;
    return true;
}

// The time field read last: a break's lines follow one another, so most lines name the time the
// line before named, and its text need not be read as a number again.
struct LastTime {
    std::string_view Text;
    float Value = 0;
};

bool ReadTimeField(const char*& at, const char* end, float& value, LastTime& last) {
    const auto* tab = static_cast<const char*>(std::memchr(at, '\t', static_cast<std::size_t>(end - at)));
    const char* fieldEnd = tab != nullptr ? tab : end;
    const std::string_view text(at, static_cast<std::size_t>(fieldEnd - at));
    if (text.empty()) {
        return false;
    }
    if (text != last.Text) {
        const std::from_chars_result read = std::from_chars(at, fieldEnd, value, std::chars_format::fixed);
        if (read.ec != std::errc() || read.ptr != fieldEnd) {
            return false;
        }
        last = LastTime{text, value};
    }
    value = last.Value;
    at = fieldEnd;
    return true;
}

bool Tab(const char*& at, const char* end) {
    if (at == end || *at != '\t') {
        return false;
    }
    ++at;
    return true;
}

bool ParseLine(const char* at, const char* end, NoteLine& line, LastTime& last) {
    if (end - at < 4 || at[1] != '\t' || end[-1] != kEndMark) {
        return false;
    }
    --end;
    line.Kind = at[0];
    at += 2;
    switch (line.Kind) {
    case 'B':
        if (!ReadField(at, end, line.Split) || !Tab(at, end) || !ReadTimeField(at, end, line.Time, last)) {
            return false;
        }
        break;
    case 'P':
        if (!ReadField(at, end, line.Split) || !Tab(at, end) || !ReadTimeField(at, end, line.Time, last) ||
            !Tab(at, end) || !ReadField(at, end, line.Place) || line.Place < 1) {
            return false;
        }
        break;
    case 'N':
        if (!ReadTimeField(at, end, line.Time, last)) {
            return false;
        }
        break;
    case 'L':
        if (!ReadTimeField(at, end, line.Time, last) || !Tab(at, end) ||
            !cAiredBreaks::ByFromWord(std::string_view(at, static_cast<std::size_t>(end - at)), line.By)) {
            return false;
        }
        at = end;
        break;
    default:
        return false;
    }
    const bool ofSplit = line.Kind == 'B' || line.Kind == 'P';
    if (ofSplit && (line.Split < 1 || line.Split > cAiredBreaks::MostSplits)) {
        return false;
    }
    return at == end && IsBreakTime(line.Time);
}

void AddPlace(std::vector<int32_t>& places, int32_t place) {
    const auto at = std::lower_bound(places.begin(), places.end(), place);
    if (at == places.end() || *at != place) {
        places.insert(at, place);
    }
}

std::string NoteFileOsPath(const std::string& path) {
    return TextCodec::ToUtf8(FileHelper::NormalisePath(path));
}

std::string DayText(int32_t day) {
    int32_t year = 0;
    int32_t month = 0;
    int32_t dayOfMonth = 0;
    DateTimeHelper::YMDFromDay(day, year, month, dayOfMonth);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", static_cast<int>(year), static_cast<int>(month),
                  static_cast<int>(dayOfMonth));
    return text;
}

} // namespace

cAiredBreaks::cAiredBreaks(std::string folder)
    : m_folder(std::move(folder)), m_held("the note of aired breaks") {}

void cAiredBreaks::SetFolder(const std::string& folder) {
    if (folder == m_folder) {
        return;
    }
    m_folder = folder;
    m_days.clear();
}

std::string cAiredBreaks::FileForDay(int32_t day) const {
    if (m_folder.empty() || day <= 0) {
        return {};
    }
    return FileHelper::JoinPath(m_folder, DayText(day) + ".txt");
}

// ---- Notes ----

void cAiredBreaks::NoteBegan(int16_t split, const SDate& breakDate) {
    if (split < 1 || split > MostSplits || !IsBreakOfDay(breakDate)) {
        return;
    }
    Break& entry = Entry(breakDate);
    entry.AnyBegan = true;
    entry.Splits[static_cast<std::size_t>(split)].Began = true;
    entry.Named = false;
    entry.LeftOutBy = By::None;
    Append(breakDate.Day, {"B\t" + SplitText(split) + "\t" + TimeText(breakDate.Seconds) + kEndMark});
}

void cAiredBreaks::NotePlayed(int16_t split, const SDate& breakDate, int32_t place) {
    if (split < 1 || split > MostSplits || place < 1 || !IsBreakOfDay(breakDate)) {
        return;
    }
    Break& entry = Entry(breakDate);
    AddPlace(entry.Splits[static_cast<std::size_t>(split)].Played, place);
    Append(breakDate.Day, {"P\t" + SplitText(split) + "\t" + TimeText(breakDate.Seconds) + "\t" +
                           GeneralHelper::LongToText(place) + kEndMark});
}

void cAiredBreaks::NoteNamed(const std::vector<SDate>& breakDates) {
    // One write a day, however many breaks a start names.
    std::map<int32_t, std::vector<std::string>> lines;
    for (const SDate& breakDate : breakDates) {
        if (IsBreakOfDay(breakDate)) {
            Entry(breakDate).Named = true;
            lines[breakDate.Day].push_back("N\t" + TimeText(breakDate.Seconds) + kEndMark);
        }
    }
    for (const auto& [day, dayLines] : lines) {
        Append(day, dayLines);
    }
}

void cAiredBreaks::NoteLeftOut(const SDate& breakDate, By by) {
    if (by == By::None || !IsBreakOfDay(breakDate)) {
        return;
    }
    Entry(breakDate).LeftOutBy = by;
    Append(breakDate.Day, {LeftOutLine(breakDate.Seconds, by)});
}

std::string cAiredBreaks::LeftOutLine(float seconds, By by) {
    return "L\t" + TimeText(seconds) + "\t" + ByWord(by) + kEndMark;
}

const char* cAiredBreaks::ByWord(By by) {
    for (const ByWordEntry& entry : kByWords) {
        if (entry.By == by) {
            return entry.Word;
        }
    }
    return "";
}

bool cAiredBreaks::ByFromWord(std::string_view word, By& by) {
    for (const ByWordEntry& entry : kByWords) {
        if (word == entry.Word) {
            by = entry.By;
            return true;
        }
    }
    return false;
}

// ---- Questions ----

bool cAiredBreaks::Began(const SDate& breakDate) {
    const Break* entry = Find(breakDate);
    return entry != nullptr && entry->AnyBegan;
}

bool cAiredBreaks::Began(int16_t split, const SDate& breakDate) {
    const Break* entry = Find(breakDate);
    return entry != nullptr && split >= 1 && split <= MostSplits &&
           entry->Splits[static_cast<std::size_t>(split)].Began;
}

std::vector<int32_t> cAiredBreaks::Played(int16_t split, const SDate& breakDate) {
    const Break* entry = Find(breakDate);
    if (entry == nullptr || split < 1 || split > MostSplits) {
        return {};
    }
    return entry->Splits[static_cast<std::size_t>(split)].Played;
}

bool cAiredBreaks::Named(const SDate& breakDate) {
    const Break* entry = Find(breakDate);
    return entry != nullptr && entry->Named;
}

cAiredBreaks::By cAiredBreaks::LeftOutBy(const SDate& breakDate) {
    const Break* entry = Find(breakDate);
    return entry != nullptr ? entry->LeftOutBy : By::None;
}

bool cAiredBreaks::DayKept(int32_t day) {
    return day > 0 && DayOf(day).Kept;
}

std::string cAiredBreaks::DayProblem(int32_t day) {
    return day > 0 ? DayOf(day).Problem : std::string();
}

// ---- Reading ----

cAiredBreaks::Day& cAiredBreaks::DayOf(int32_t day) {
    const auto known = m_days.find(day);
    if (known != m_days.end()) {
        return known->second;
    }
    // Memory stays bounded over months of running: days long past are let go (their files stay).
    const int32_t today = DateTimeHelper::NowSD().Day;
    for (auto old = m_days.begin(); old != m_days.end() && old->first < today - kDaysKept;) {
        old = m_days.erase(old);
    }
    Day& read = m_days[day];
    ReadDay(day, read);
    if (!read.Problem.empty()) {
        ReportProblem(day, read);
    }
    return read;
}

cAiredBreaks::Break* cAiredBreaks::Find(const SDate& breakDate) {
    if (!IsBreakOfDay(breakDate)) {
        return nullptr;
    }
    Day& day = DayOf(breakDate.Day);
    const auto found = day.Breaks.find(TimeKey(breakDate.Seconds));
    return found != day.Breaks.end() ? &found->second : nullptr;
}

cAiredBreaks::Break& cAiredBreaks::Entry(const SDate& breakDate) {
    Day& day = DayOf(breakDate.Day);
    day.Kept = true;
    return day.Breaks[TimeKey(breakDate.Seconds)];
}

void cAiredBreaks::ReadDay(int32_t day, Day& into) const {
    const std::string path = FileForDay(day);
    if (path.empty()) {
        return;
    }
    std::FILE* file = std::fopen(NoteFileOsPath(path).c_str(), "rb");
    if (file == nullptr) {
        if (errno != ENOENT) {
            into.Problem = "it cannot be opened: " + std::string(std::strerror(errno));
        }
        return;
    }
    into.Kept = true;
    // One read of the whole file, bounded, then one pass over its lines.
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        size = std::ftell(file);
    }
    std::string text;
    bool readError = size < 0 || std::fseek(file, 0, SEEK_SET) != 0;
    if (!readError) {
        text.resize(std::min(static_cast<std::size_t>(size), MostBytesRead));
        text.resize(std::fread(text.data(), 1, text.size(), file));
        readError = std::ferror(file) != 0;
    }
    std::fclose(file);
    if (readError) {
        into.Problem = "it could not be read to its end";
    } else if (static_cast<std::size_t>(size) > MostBytesRead) {
        into.Problem = "it is larger than " + GeneralHelper::LongToText(static_cast<int32_t>(MostBytesRead)) +
                       " bytes, and the rest was not read";
    }
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    const std::size_t header = std::strlen(FileHeader);
    if (text.compare(0, header, FileHeader) != 0 ||
        (text.size() > header && text[header] != '\r' && text[header] != '\n')) {
        into.Problem =
            "it does not begin with \"" + std::string(FileHeader) + "\", so nothing of it was read";
        return;
    }
    int64_t leftOut = 0;
    LastTime lastTime;
    Break* last = nullptr;
    uint32_t lastKey = 0;
    while (at < end) {
        const char* lineEnd =
            static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
        if (lineEnd == nullptr) {
            // A last line without its end: cut short as it was written.
            ++leftOut;
            break;
        }
        const char* const next = lineEnd + 1;
        if (lineEnd > at && lineEnd[-1] == '\r') {
            --lineEnd;
        }
        NoteLine line;
        if (at == text.data()) {
            // The header.
        } else if (lineEnd == at) {
            // A blank line: a line end an earlier failed write left is no record.
        } else if (!ParseLine(at, lineEnd, line, lastTime)) {
            ++leftOut;
        } else {
            const uint32_t key = TimeKey(line.Time);
            if (last == nullptr || key != lastKey) {
                last = &into.Breaks[key];
                lastKey = key;
            }
            if (line.Kind == 'N') {
                last->Named = true;
            } else if (line.Kind == 'L') {
                last->LeftOutBy = line.By;
            } else {
                SplitPart& part = last->Splits[static_cast<std::size_t>(line.Split)];
                last->AnyBegan = true;
                part.Began = true;
                if (line.Kind == 'B') {
                    last->Named = false;
                    last->LeftOutBy = By::None;
                } else {
                    AddPlace(part.Played, line.Place);
                }
            }
        }
        at = next;
    }
    if (leftOut > 0) {
        const std::string lines = GeneralHelper::LongToText(static_cast<int32_t>(leftOut)) +
                                  (leftOut == 1 ? " line of it is" : " lines of it are");
        into.Problem +=
            (into.Problem.empty() ? "" : "; ") + lines + " not a note of this program and left out";
    }
}

void cAiredBreaks::ReportProblem(int32_t day, const Day& read) const {
    const std::string text =
        "[Code:ADT5] What aired on the breaks of " + DateTimeHelper::FormatShortDate(day) +
        " could not be read whole from " + FileForDay(day) + ": " + read.Problem +
        ". A break of that day it does not show may air again, or be named as not aired.";
    twGeneral::DebugLog("cAiredBreaks: " + text, 5, 0);
    Tools45_Common::WriteAppLog("", text);
    MessageService::Notice(text, MessageService::Icon::Exclamation, NoticeCause, AppInfo::Title());
}

// ---- Writing ----

void cAiredBreaks::OpenFile::Close() {
    if (Fd >= 0) {
        ::close(Fd);
    }
    Fd = -1;
    Path.clear();
}

bool cAiredBreaks::AppendNow(int32_t day, const std::string& text) {
    const std::string path = FileForDay(day);
    // A file taken away since it was opened is made again: lines written to the open one
    // would be lost with it.
    const double length = FileHelper::FileLength(path);
    if (m_open.Path != path || length < 0) {
        m_open.Close();
        if (!FileHelper::CreateFolderPath(m_folder)) {
            return false;
        }
        m_open.Fd = ::open(NoteFileOsPath(path).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (m_open.Fd < 0) {
            return false;
        }
        m_open.Path = path;
        m_open.LineOwed = FileHelper::EndsInsideLine(path);
    }
    // A new file begins with its header, in the same write as its first lines; lines after a
    // last line that was left without its end (a stop in the middle of a write) start on a
    // line of their own.
    std::string bytes;
    if (!(length > 0)) {
        bytes = std::string(FileHeader) + "\r\n";
    } else if (m_open.LineOwed) {
        bytes = "\r\n";
    }
    bytes += text;
    if (!FileHelper::AppendRecord(m_open.Fd, path, bytes)) {
        const int error = errno;
        // Opened afresh next time: the folder or the file may have gone.
        m_open.Close();
        errno = error;
        return false;
    }
    m_open.LineOwed = false;
    return true;
}

void cAiredBreaks::Append(int32_t day, const std::vector<std::string>& lines) {
    const std::string path = FileForDay(day);
    if (path.empty() || lines.empty()) {
        return;
    }
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    m_held.Write(path, text.substr(0, text.size() - 2), [this, day, text] { return AppendNow(day, text); });
}
