// What this station's splits aired of their breaks, kept in a note of its own.
#include "foundation/cAiredBreaks.h"

#include "foundation/Tools45_Common.h"
#include "foundation/cHeldRecords.h"
#include "foundation/twGeneral.h"
#include "platform/AppInfo.h"
#include "platform/BackgroundWriter.h"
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
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

// The file holds one line a note, each ending in CR LF:
//   "R <split> <time> <refs>;"   what the split's part of the break is: its scheduler references
//                                that name it alone in its log (BreakReferences::Text); the last
//                                line of a part counts
//   "B <split> <time>;"          the split's play of its part began: the part's references (its
//                                last "R") are of items that aired on the split that day
//   "P <split> <time> <place>[ <ref>];"  the split's item at that place played to its end (with its
//                                own reference, BreakReferences::Text of the one, where it has one)
//   "K <split> <time> <refs>;"   items of these references played to their end in the split's part
//   "N <split> <time>;"          the split's part was named (by a start-up, or dropped by the automation)
//   "L <split> <time> <who>;"    a command of who ("operator", "master", ...) left the split's part out
//   "X <split> <time>;"          the split's part at that time is another break from here on: the
//                                lines before of the part no longer count, but for its items that aired
//   "C <split> <time>;"          a command cued the split's part back before its time: its play before,
//                                and its items' with it, no longer count
// ("N <time>;" and "L <time> <who>;", written by earlier versions, say it of every split's part)
// the fields apart by one tab, the time being the break's time of day in seconds as the split's
// log gives it, written so that it reads back as that very number. The ";" ends a whole note: a
// line a stop cut short in its write, ended by the next write's line end, is no note (without
// the mark "B 2 36000" cut after "360" would read as the 00:06 break). The lines count in their
// order: a "B" after an "N" or "L" is a play begun since, and the part is one like any other
// again. What each kind of line means is kept in one place (Apply), for the notes made and for
// the files read; every line is written by one function (PutLine), and every line known of a
// break by one (PutLinesOf) when the whole note is written again: a new kind of line is added
// there and in ParseLine, and nowhere else.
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

// The index of a split's reference in a day's Naming, AiredCount and PlayedCount.
uint64_t NamingKey(int16_t split, uint64_t reference) {
    return reference * 31u + static_cast<uint64_t>(split);
}

float TimeOfKey(uint32_t key) {
    float seconds = 0;
    std::memcpy(&seconds, &key, sizeof seconds);
    return seconds;
}

// A break time a log can give: a time of day.
bool IsBreakTime(float seconds) {
    return std::isfinite(seconds) && seconds >= 0.0f && seconds < 86400.0f;
}

bool IsBreakOfDay(const SDate& breakDate) {
    return breakDate.Day > 0 && IsBreakTime(breakDate.Seconds);
}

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

// The number of tabs left before end.
std::size_t TabsIn(const char* at, const char* end) {
    return static_cast<std::size_t>(std::count(at, end, '\t'));
}

// References (BreakReferences::Text) to the end; False for none.
bool ReadReferences(const char*& at, const char* end, BreakReferences::Set& references) {
    if (!BreakReferences::FromText(std::string_view(at, static_cast<std::size_t>(end - at)), references) ||
        references.empty()) {
        return false;
    }
    at = end;
    return true;
}

// The place in order, with the reference of the item that played there (0: not known) beside it.
void AddPlace(cAiredBreaks::SplitPart& part, int32_t place, uint64_t key) {
    const auto at = std::lower_bound(part.Played.begin(), part.Played.end(), place);
    const auto index = static_cast<std::size_t>(at - part.Played.begin());
    if (at == part.Played.end() || *at != place) {
        part.Played.insert(at, place);
        part.PlayedKeyAt.insert(part.PlayedKeyAt.begin() + static_cast<std::ptrdiff_t>(index), key);
    } else if (key != 0) {
        part.PlayedKeyAt[index] = key;
    }
}

std::string NoteFileOsPath(const std::string& path) {
    return TextCodec::ToUtf8(FileHelper::NormalisePath(path));
}

// Gives the file that could not be read whole a name of its own beside it, the first free one
// of "<day>.damaged.txt", "<day>.damaged-2.txt", ...: False (errno set) when none could be. A
// file the day's note can be read from keeps the day's name too, until the new note is renamed
// over it, so that a stop between the two leaves the day a note that a start reads; one that
// holds nothing to read (a FIFO, a device) simply moves.
bool SetAside(const std::string& path, std::string& aside) {
    constexpr int32_t kMostNames = 1000;
    const bool readable = !FileHelper::HoldsNoRegularFile(path);
    const std::string stem = FileHelper::StripExtension(path);
    for (int32_t n = 1; n <= kMostNames; ++n) {
        aside =
            stem + cAiredBreaks::SetAsideMark + (n == 1 ? "" : "-" + GeneralHelper::LongToText(n)) + ".txt";
        if (readable ? FileHelper::KeepAlsoAs(path, aside)
                     : FileHelper::RenameWithoutReplacing(path, aside)) {
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    errno = EEXIST;
    return false;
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

// One line of a file, taken apart. Split 0 on an "N" or "L" line: every split's part.
struct cAiredBreaks::NoteLine {
    char Kind = 0;
    int32_t Split = 0;
    float Time = 0;
    int32_t Place = 0;
    cAiredBreaks::By By = cAiredBreaks::By::None;
    // The references of an "R" or a "K" line; the one of a "P" line where it has one.
    BreakReferences::Set References;
};

namespace {

using NoteLine = cAiredBreaks::NoteLine;

NoteLine LineOf(char kind, int16_t split, float time) {
    NoteLine line;
    line.Kind = kind;
    line.Split = split;
    line.Time = time;
    return line;
}

// The line, without its line end; time is the break's TimeText.
void PutLine(std::string& out, const NoteLine& line, std::string_view time) {
    out += line.Kind;
    out += '\t';
    if (line.Split > 0) {
        out += SplitText(static_cast<int16_t>(line.Split));
        out += '\t';
    }
    out += time;
    switch (line.Kind) {
    case 'P':
        out += '\t';
        out += GeneralHelper::LongToText(line.Place);
        if (!line.References.empty()) {
            out += '\t';
            out += BreakReferences::Text(line.References);
        }
        break;
    case 'R':
    case 'K':
        out += '\t';
        out += BreakReferences::Text(line.References);
        break;
    case 'L':
        out += '\t';
        out += cAiredBreaks::ByWord(line.By);
        break;
    default:
        break;
    }
    out += kEndMark;
}

void PutLine(std::string& out, const NoteLine& line) {
    PutLine(out, line, TimeText(line.Time));
}

// Every line known of the break, each ending in CR LF, such that read back in their order they
// say what the break's parts are now (Apply).
void PutLinesOf(std::string& out, float seconds, const cAiredBreaks::Break& entry) {
    const std::string time = TimeText(seconds);
    const auto put = [&](NoteLine line) {
        line.Time = seconds;
        PutLine(out, line, time);
        out += "\r\n";
    };
    const auto with = [](NoteLine line, BreakReferences::Set references) {
        line.References = std::move(references);
        return line;
    };
    for (int16_t split = 1; split <= cAiredBreaks::MostSplits; ++split) {
        const cAiredBreaks::SplitPart& part = entry.Splits[static_cast<std::size_t>(split)];
        const bool keysApart = (!part.BeganKeys.empty() || !part.PlayedKeys.empty()) &&
                               (!part.Began || part.References != part.BeganKeys);
        if (keysApart) {
            // The items that aired, apart from what the part is now: a play that began with them,
            // then the part as it is since ("X" keeps what aired).
            if (!part.BeganKeys.empty()) {
                put(with(LineOf('R', split, seconds), part.BeganKeys));
            }
            put(LineOf('B', split, seconds));
            if (!part.PlayedKeys.empty()) {
                put(with(LineOf('K', split, seconds), part.PlayedKeys));
            }
            put(LineOf('X', split, seconds));
        } else if (!part.References.empty()) {
            put(with(LineOf('R', split, seconds), part.References));
        }
        if (part.Began) {
            put(LineOf('B', split, seconds));
        }
        for (std::size_t i = 0; i < part.Played.size(); ++i) {
            NoteLine played = LineOf('P', split, seconds);
            played.Place = part.Played[i];
            if (part.PlayedKeyAt[i] != 0) {
                played.References = {part.PlayedKeyAt[i]};
            }
            put(played);
        }
        if (keysApart) {
            if (!part.References.empty()) {
                put(with(LineOf('R', split, seconds), part.References));
            }
        } else if (!part.PlayedKeys.empty()) {
            put(with(LineOf('K', split, seconds), part.PlayedKeys));
        }
        // After the plays: a "B" read after them would clear what they say.
        if (part.Named) {
            put(LineOf('N', split, seconds));
        }
        if (part.LeftOutBy != cAiredBreaks::By::None) {
            NoteLine leftOut = LineOf('L', split, seconds);
            leftOut.By = part.LeftOutBy;
            put(leftOut);
        }
    }
}

bool ParseLine(const char* at, const char* end, NoteLine& line, LastTime& last) {
    if (end - at < 4 || at[1] != '\t' || end[-1] != kEndMark) {
        return false;
    }
    --end;
    line.Kind = at[0];
    at += 2;
    // Whether the line names its split (as all but an earlier version's "N" and "L" do).
    bool ofSplit = true;
    const auto splitThenTime = [&] {
        return ReadField(at, end, line.Split) && Tab(at, end) && ReadTimeField(at, end, line.Time, last);
    };
    const auto timeOfEverySplit = [&] {
        ofSplit = false;
        return ReadTimeField(at, end, line.Time, last);
    };
    switch (line.Kind) {
    case 'B':
    case 'X':
    case 'C':
        if (!splitThenTime()) {
            return false;
        }
        break;
    case 'P':
        if (!splitThenTime() || !Tab(at, end) || !ReadField(at, end, line.Place) || line.Place < 1) {
            return false;
        }
        if (at != end &&
            (!Tab(at, end) || !ReadReferences(at, end, line.References) || line.References.size() != 1)) {
            return false;
        }
        break;
    case 'N':
        // "N <time>" of every split, or "N <split> <time>".
        if (TabsIn(at, end) == 0 ? !timeOfEverySplit() : !splitThenTime()) {
            return false;
        }
        break;
    case 'R':
    case 'K':
        if (!splitThenTime() || !Tab(at, end) || !ReadReferences(at, end, line.References)) {
            return false;
        }
        break;
    case 'L':
        // "L <time> <who>" of every split, or "L <split> <time> <who>".
        if ((TabsIn(at, end) == 1 ? !timeOfEverySplit() : !splitThenTime()) || !Tab(at, end) ||
            !cAiredBreaks::ByFromWord(std::string_view(at, static_cast<std::size_t>(end - at)), line.By)) {
            return false;
        }
        at = end;
        break;
    default:
        return false;
    }
    if (ofSplit && (line.Split < 1 || line.Split > cAiredBreaks::MostSplits)) {
        return false;
    }
    return at == end && IsBreakTime(line.Time);
}

} // namespace

cAiredBreaks::cAiredBreaks(std::string folder)
    : m_folder(std::move(folder)), m_disk(std::make_shared<Disk>()), m_alive(std::make_shared<bool>(true)) {}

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

// ---- What each line says ----

namespace {

// Adds the references to the part's set (sorted, each once), counting each new one in the day's
// index of the split.
void AddKeys(std::unordered_map<uint64_t, uint32_t>& count, int16_t split, BreakReferences::Set& into,
             const BreakReferences::Set& references) {
    for (const uint64_t reference : references) {
        const auto at = std::lower_bound(into.begin(), into.end(), reference);
        if (at == into.end() || *at != reference) {
            into.insert(at, reference);
            ++count[NamingKey(split, reference)];
        }
    }
}

// Takes the references out of the part's set (every one, where references is empty).
void RemoveKeys(std::unordered_map<uint64_t, uint32_t>& count, int16_t split, BreakReferences::Set& from,
                const BreakReferences::Set& references) {
    const auto uncount = [&](uint64_t reference) {
        const auto counted = count.find(NamingKey(split, reference));
        if (counted != count.end() && --counted->second == 0) {
            count.erase(counted);
        }
    };
    if (references.empty()) {
        for (const uint64_t reference : from) {
            uncount(reference);
        }
        from.clear();
        return;
    }
    for (const uint64_t reference : references) {
        const auto at = std::lower_bound(from.begin(), from.end(), reference);
        if (at != from.end() && *at == reference) {
            uncount(reference);
            from.erase(at);
        }
    }
}

bool AnyPartBegan(const cAiredBreaks::Break& entry) {
    return std::any_of(entry.Splits.begin(), entry.Splits.end(), [](const cAiredBreaks::SplitPart& part) {
        return part.Began || !part.Played.empty();
    });
}

} // namespace

void cAiredBreaks::Apply(Day& day, uint32_t key, Break& entry, const NoteLine& line) {
    if (line.Split == 0) {
        // An earlier version's word on the break, of every split's part.
        for (SplitPart& part : entry.Splits) {
            if (line.Kind == 'N') {
                part.Named = true;
            } else if (line.Kind == 'L') {
                part.LeftOutBy = line.By;
            }
        }
        return;
    }
    const auto split = static_cast<int16_t>(line.Split);
    SplitPart& part = entry.Splits[static_cast<std::size_t>(split)];
    switch (line.Kind) {
    case 'R':
        KeepReferences(day, key, entry, split, line.References);
        break;
    case 'B':
        part.Began = true;
        entry.AnyBegan = true;
        AddKeys(day.AiredCount, split, part.BeganKeys, part.References);
        part.Named = false;
        part.LeftOutBy = By::None;
        break;
    case 'P':
        if (!part.Began) {
            AddKeys(day.AiredCount, split, part.BeganKeys, part.References);
        }
        part.Began = true;
        entry.AnyBegan = true;
        AddPlace(part, line.Place, line.References.empty() ? 0 : line.References.front());
        AddKeys(day.PlayedCount, split, part.PlayedKeys, line.References);
        break;
    case 'K':
        AddKeys(day.PlayedCount, split, part.PlayedKeys, line.References);
        break;
    case 'N':
        part.Named = true;
        break;
    case 'L':
        part.LeftOutBy = line.By;
        break;
    case 'X':
        // Another break stands at this time: what was known of the part goes, but for its items
        // that aired, which aired wherever the scheduler put them.
        KeepReferences(day, key, entry, split, {});
        part.Began = false;
        part.Played.clear();
        part.PlayedKeyAt.clear();
        part.Named = false;
        part.LeftOutBy = By::None;
        entry.AnyBegan = AnyPartBegan(entry);
        break;
    case 'C':
        // Its early play no longer counts, nor do its items that aired with it.
        RemoveKeys(day.AiredCount, split, part.BeganKeys, part.References);
        RemoveKeys(day.PlayedCount, split, part.PlayedKeys, part.References);
        part.Began = false;
        part.Played.clear();
        part.PlayedKeyAt.clear();
        part.Named = false;
        part.LeftOutBy = By::None;
        entry.AnyBegan = AnyPartBegan(entry);
        break;
    default:
        break;
    }
}

void cAiredBreaks::Note(int32_t day, const std::vector<NoteLine>& lines) {
    if (lines.empty()) {
        return;
    }
    std::vector<std::string> texts;
    texts.reserve(lines.size());
    Day& known = DayOf(day);
    known.Kept = true;
    for (const NoteLine& line : lines) {
        const uint32_t key = TimeKey(line.Time);
        Apply(known, key, known.Breaks[key], line);
        PutLine(texts.emplace_back(), line);
    }
    Append(day, texts);
}

bool cAiredBreaks::Break::AnyNamed() const {
    return std::any_of(Splits.begin(), Splits.end(), [](const SplitPart& part) { return part.Named; });
}

cAiredBreaks::By cAiredBreaks::Break::AnyLeftOutBy() const {
    for (const SplitPart& part : Splits) {
        if (part.LeftOutBy != By::None) {
            return part.LeftOutBy;
        }
    }
    return By::None;
}

// ---- Notes ----

namespace {

bool IsSplit(int16_t split) {
    return split >= 1 && split <= cAiredBreaks::MostSplits;
}

} // namespace

void cAiredBreaks::NoteBegan(int16_t split, const SDate& breakDate, const BreakReferences::Set& references) {
    if (!IsSplit(split) || !IsBreakOfDay(breakDate)) {
        return;
    }
    std::vector<NoteLine> lines;
    const Break* entry = Find(breakDate);
    if (!references.empty() &&
        (entry == nullptr || references != entry->Splits[static_cast<std::size_t>(split)].References)) {
        NoteLine& named = lines.emplace_back(LineOf('R', split, breakDate.Seconds));
        named.References = references;
    }
    lines.push_back(LineOf('B', split, breakDate.Seconds));
    Note(breakDate.Day, lines);
}

void cAiredBreaks::NoteReferences(int16_t split, const SDate& breakDate,
                                  const BreakReferences::Set& references) {
    if (!IsSplit(split) || references.empty() || !IsBreakOfDay(breakDate)) {
        return;
    }
    const Break* entry = Find(breakDate);
    if (entry != nullptr && entry->Splits[static_cast<std::size_t>(split)].References == references) {
        return;
    }
    NoteLine line = LineOf('R', split, breakDate.Seconds);
    line.References = references;
    Note(breakDate.Day, {line});
}

void cAiredBreaks::KeepReferences(Day& day, uint32_t key, Break& entry, int16_t split,
                                  BreakReferences::Set references) {
    SplitPart& part = entry.Splits[static_cast<std::size_t>(split)];
    // The references the part held before name it no more.
    for (const uint64_t reference : part.References) {
        auto [first, last] = day.Naming.equal_range(NamingKey(split, reference));
        for (auto at = first; at != last; ++at) {
            if (at->second == key) {
                day.Naming.erase(at);
                break;
            }
        }
    }
    part.References = std::move(references);
    for (const uint64_t reference : part.References) {
        day.Naming.emplace(NamingKey(split, reference), key);
    }
}

void cAiredBreaks::NotePlayed(int16_t split, const SDate& breakDate, int32_t place, uint64_t key) {
    if (!IsSplit(split) || place < 1 || !IsBreakOfDay(breakDate)) {
        return;
    }
    NoteLine line = LineOf('P', split, breakDate.Seconds);
    line.Place = place;
    if (key != 0) {
        line.References = {key};
    }
    Note(breakDate.Day, {line});
}

void cAiredBreaks::NoteNamed(int16_t split, const std::vector<SDate>& breakDates) {
    if (!IsSplit(split)) {
        return;
    }
    // One write a day, however many breaks a start names.
    std::map<int32_t, std::vector<NoteLine>> lines;
    for (const SDate& breakDate : breakDates) {
        if (IsBreakOfDay(breakDate)) {
            lines[breakDate.Day].push_back(LineOf('N', split, breakDate.Seconds));
        }
    }
    for (const auto& [day, dayLines] : lines) {
        Note(day, dayLines);
    }
}

void cAiredBreaks::NoteLeftOut(int16_t split, const SDate& breakDate, By by) {
    if (!IsSplit(split) || by == By::None || !IsBreakOfDay(breakDate)) {
        return;
    }
    NoteLine line = LineOf('L', split, breakDate.Seconds);
    line.By = by;
    Note(breakDate.Day, {line});
}

void cAiredBreaks::NoteCuedBack(int16_t split, const SDate& breakDate) {
    if (!IsSplit(split) || !IsBreakOfDay(breakDate)) {
        return;
    }
    Note(breakDate.Day, {LineOf('C', split, breakDate.Seconds)});
}

const char* cAiredBreaks::ByWord(By by) {
    for (const ByWordEntry& entry : kByWords) {
        if (entry.By == by) {
            return entry.Word;
        }
    }
    return "";
}

std::string cAiredBreaks::ByText(By by) {
    switch (by) {
    case By::Operator:
        return "the operator";
    case By::Master:
        return "the network master";
    case By::Slave:
        return "a slave";
    case By::StationPlayout:
        return "the station playout";
    case By::SerialMaster:
        return "the serial master";
    case By::RemoteControl:
        return "a split's remote control";
    case By::InputLine:
        return "an input line";
    case By::None:
        break;
    }
    return "a command";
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

// ---- Questions ----

bool cAiredBreaks::Began(const SDate& breakDate) {
    const Break* entry = Find(breakDate);
    return entry != nullptr && entry->AnyBegan;
}

bool cAiredBreaks::Began(int16_t split, const SDate& breakDate) {
    const Break* entry = Find(breakDate);
    return entry != nullptr && IsSplit(split) && entry->Splits[static_cast<std::size_t>(split)].Began;
}

std::vector<int32_t> cAiredBreaks::Played(int16_t split, const SDate& breakDate) {
    const Break* entry = Find(breakDate);
    if (entry == nullptr || !IsSplit(split)) {
        return {};
    }
    return entry->Splits[static_cast<std::size_t>(split)].Played;
}

bool cAiredBreaks::Named(int16_t split, const SDate& breakDate) {
    const Break* entry = Find(breakDate);
    return entry != nullptr && IsSplit(split) && entry->Splits[static_cast<std::size_t>(split)].Named;
}

cAiredBreaks::By cAiredBreaks::LeftOutBy(int16_t split, const SDate& breakDate) {
    const Break* entry = Find(breakDate);
    return entry != nullptr && IsSplit(split) ? entry->Splits[static_cast<std::size_t>(split)].LeftOutBy
                                              : By::None;
}

bool cAiredBreaks::KeyAired(int16_t split, int32_t day, uint64_t key) {
    return IsSplit(split) && day > 0 && key != 0 && DayOf(day).AiredCount.count(NamingKey(split, key)) != 0;
}

bool cAiredBreaks::KeyPlayed(int16_t split, int32_t day, uint64_t key) {
    return IsSplit(split) && day > 0 && key != 0 && DayOf(day).PlayedCount.count(NamingKey(split, key)) != 0;
}

void cAiredBreaks::ForgetForTests() {
    BackgroundWriter::SettleAllForTests();
    m_days.clear();
}

void cAiredBreaks::NoteMoved(int16_t split, const SDate& from, const SDate& to) {
    if (!IsSplit(split) || !IsBreakOfDay(from) || from.Day != to.Day) {
        return;
    }
    if (const Break* known = Find(from)) {
        // A copy: the entry of the new time may be made in the same map.
        NoteMoved(split, SplitPart(known->Splits[static_cast<std::size_t>(split)]), to);
    }
}

void cAiredBreaks::NoteMoved(int16_t split, const SplitPart& was, const SDate& to) {
    if (!IsSplit(split) || !IsBreakOfDay(to)) {
        return;
    }
    if (const Break* there = Find(to)) {
        const SplitPart& part = there->Splits[static_cast<std::size_t>(split)];
        if (part.Began || !part.Played.empty() || !part.References.empty()) {
            return;
        }
    }
    const float time = to.Seconds;
    std::vector<NoteLine> lines;
    if (!was.References.empty()) {
        NoteLine& named = lines.emplace_back(LineOf('R', split, time));
        named.References = was.References;
    }
    if (was.Began) {
        lines.push_back(LineOf('B', split, time));
    }
    for (std::size_t i = 0; i < was.Played.size(); ++i) {
        NoteLine& played = lines.emplace_back(LineOf('P', split, time));
        played.Place = was.Played[i];
        if (was.PlayedKeyAt[i] != 0) {
            played.References = {was.PlayedKeyAt[i]};
        }
    }
    // After the plays, as a whole write puts them: a "B" read after them would clear them.
    if (was.Named) {
        lines.push_back(LineOf('N', split, time));
    }
    if (was.LeftOutBy != By::None) {
        NoteLine& leftOut = lines.emplace_back(LineOf('L', split, time));
        leftOut.By = was.LeftOutBy;
    }
    Note(to.Day, lines);
}

void cAiredBreaks::NoteOtherBreak(int16_t split, const SDate& breakDate) {
    if (!IsSplit(split) || !IsBreakOfDay(breakDate) || Find(breakDate) == nullptr) {
        return;
    }
    Note(breakDate.Day, {LineOf('X', split, breakDate.Seconds)});
}

BreakReferences::Set cAiredBreaks::References(int16_t split, const SDate& breakDate) {
    const Break* entry = Find(breakDate);
    if (entry == nullptr || !IsSplit(split)) {
        return {};
    }
    return entry->Splits[static_cast<std::size_t>(split)].References;
}

std::vector<float> cAiredBreaks::TimesKeeping(int16_t split, int32_t day,
                                              const BreakReferences::Set& references) {
    std::vector<float> times;
    if (!IsSplit(split) || references.empty() || day <= 0) {
        return times;
    }
    Day& known = DayOf(day);
    auto [first, last] = known.Naming.equal_range(NamingKey(split, references.front()));
    for (auto at = first; at != last; ++at) {
        const auto entry = known.Breaks.find(at->second);
        if (entry != known.Breaks.end() &&
            BreakReferences::AllAmong(references,
                                      entry->second.Splits[static_cast<std::size_t>(split)].References)) {
            times.push_back(TimeOfKey(at->second));
        }
    }
    return times;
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
    read.FirstNote = m_nextNote;
    const std::string path = FileForDay(day);
    if (!path.empty()) {
        TakeInFile(day, read, path);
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

cAiredBreaks::FileSeen cAiredBreaks::Look(const std::string& path) {
    struct stat info {};
    if (::stat(NoteFileOsPath(path).c_str(), &info) != 0) {
        return {};
    }
    return SeenOf(info);
}

cAiredBreaks::FileSeen cAiredBreaks::SeenOf(const struct stat& info) {
    return FileSeen{true, static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                    static_cast<int64_t>(info.st_size)};
}

std::string cAiredBreaks::ReadFile(const std::string& path, Day& into, FileSeen& seen) const {
    std::string text;
    std::string problem = ReadText(path, text, seen);
    ReadNotes(text, into, problem);
    return problem;
}

std::string cAiredBreaks::ReadText(const std::string& path, std::string& text, FileSeen& seen) {
    seen = FileSeen{};
    text.clear();
    // A FIFO or a device under the name would hold the playout thread in its open or its reads,
    // waiting for a writer that may never come: it is no note, and it is not opened.
    int fd = -1;
    if (FileHelper::HoldsNoRegularFile(path)) {
        errno = FileHelper::NotARegularFile;
    } else {
        fd = FileHelper::OpenFile(path, O_RDONLY);
    }
    if (fd < 0) {
        if (errno == ENOENT) {
            return {};
        }
        const std::string problem =
            errno == FileHelper::NotARegularFile
                ? std::string("it is not a regular file (a FIFO, a device or a socket) "
                              "and was not opened")
                : "it cannot be opened: " + std::string(std::strerror(errno));
        seen = Look(path);
        return problem;
    }
    // One read of the whole file, bounded, then one pass over its lines.
    std::string problem;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        problem = "it could not be read to its end";
        seen = Look(path);
    } else {
        seen = SeenOf(info);
        const std::size_t size = info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
        text.resize(std::min(size, MostBytesRead));
        std::size_t got = 0;
        while (got < text.size()) {
            const ssize_t read = ::read(fd, text.data() + got, text.size() - got);
            if (read < 0 && errno == EINTR) {
                continue;
            }
            if (read < 0) {
                problem = "it could not be read to its end";
                break;
            }
            if (read == 0) {
                break;
            }
            got += static_cast<std::size_t>(read);
        }
        text.resize(got);
        if (problem.empty() && size > MostBytesRead) {
            problem = "it is larger than " + GeneralHelper::LongToText(static_cast<int32_t>(MostBytesRead)) +
                      " bytes, and the rest was not read";
        }
    }
    ::close(fd);
    return problem;
}

void cAiredBreaks::ReadNotes(const std::string& text, Day& into, std::string& problem) const {
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    bool headerSeen = false;
    int64_t leftOut = 0;
    LastTime lastTime;
    Break* last = nullptr;
    uint32_t lastKey = 0;
    while (at < end) {
        const char* lineEnd =
            static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
        const bool ended = lineEnd != nullptr;
        const char* const next = ended ? lineEnd + 1 : end;
        if (!ended) {
            lineEnd = end;
        }
        if (lineEnd > at && lineEnd[-1] == '\r') {
            --lineEnd;
        }
        const bool first = at == text.data();
        NoteLine line;
        if (first && std::string_view(at, static_cast<std::size_t>(lineEnd - at)) == FileHeader) {
            headerSeen = true;
            leftOut += ended ? 0 : 1;
        } else if (!ended) {
            // A last line without its end: cut short as it was written.
            leftOut += first ? 0 : 1;
        } else if (lineEnd == at) {
            // A blank line: a line end an earlier failed write left is no record.
        } else if (!ParseLine(at, lineEnd, line, lastTime)) {
            // A first line that is neither the header nor a note is the damage named below.
            leftOut += first ? 0 : 1;
        } else {
            const uint32_t key = TimeKey(line.Time);
            if (last == nullptr || key != lastKey) {
                last = &into.Breaks[key];
                lastKey = key;
            }
            Apply(into, key, *last, line);
        }
        at = next;
    }
    const auto add = [&problem](const std::string& more) { problem += (problem.empty() ? "" : "; ") + more; };
    if (!headerSeen && !text.empty()) {
        // Cut short, removed, zeroed by a power cut or written over: the notes after it are
        // still this program's. (An empty file, as a first write the disk did not take leaves
        // it, holds nothing to lose.)
        add("it does not begin with \"" + std::string(FileHeader) + "\"");
    }
    if (leftOut > 0) {
        add(GeneralHelper::LongToText(static_cast<int32_t>(leftOut)) +
            (leftOut == 1 ? " line of it is" : " lines of it are") +
            " not a note of this program and left out");
    }
}

// ---- Writing ----
// Every write is made by the note's writer on its own thread, in the order queued, on what it
// knows of the files (Disk), never on the day's notes in memory: the playout thread gives it
// the lines and, to write a day whole, the whole text; the writer hands back what the playout
// thread must learn (a file changed under its name, what came of a whole write).

namespace {

// The writer of every note of the program, made on first use and kept to the end of the process
// (its thread may be held by a disk that never answers). Its trouble is named on standard error
// first, where a full disk cannot swallow it, then in the trace, the application log and to the
// operator.
BackgroundWriter& NoteWriter() {
    static auto* const writer = new BackgroundWriter(
        "note of aired breaks",
        [](const std::string& message, bool) {
            cHeldRecords::ToStandardError("Lumora Network ZE: " + message);
            twGeneral::DebugLog("cAiredBreaks: " + message, 5, 0);
            if (!Tools45_Common::AppLogFileName().empty()) {
                Tools45_Common::WriteAppLog("", message);
            }
        },
        "note of aired breaks writes");
    return *writer;
}

} // namespace

// What the note's writer knows of the files it writes: touched only by its writes, one after
// another on its thread.
struct cAiredBreaks::Disk {
    // The file written last, kept open: a note costs one write, which a break's start on twelve
    // splits makes twelve times.
    struct OpenFile {
        OpenFile() = default;
        OpenFile(const OpenFile&) = delete;
        OpenFile& operator=(const OpenFile&) = delete;
        ~OpenFile() { Close(); }
        void Close() {
            if (Fd >= 0) {
                ::close(Fd);
            }
            Fd = -1;
            Path.clear();
        }
        int Fd = -1;
        std::string Path;
        uint64_t Device = 0;
        uint64_t Inode = 0;
        // The file ends inside a line.
        bool LineOwed = false;
    };
    // A note given while the file's whole note was being made.
    struct Skipped {
        uint64_t Note = 0;
        std::string Text;
    };

    OpenFile Open;
    // Each file as this run last read or wrote it.
    std::map<std::string, FileSeen> Seen;
    // Files found changed under their names, whose whole note the playout thread makes: the notes
    // for them meanwhile, which that note holds (or which follow it).
    std::map<std::string, std::vector<Skipped>> Awaiting;

    // Puts note number `note` (its lines, text) in the file at path: appended to the file this
    // run knows; when the file is not that one any more, what it holds is read and handed to
    // changed (for the playout thread, which has the whole note written) and the note waits for
    // that. False (errno set) when nothing of it went in.
    using Changed = std::function<void(std::string bytes, std::string problem, FileSeen read)>;
    bool WriteNote(const std::string& path, uint64_t note, const std::string& text, const Changed& changed);
    // Sets aside the file that could not be read whole (when owed), writes the whole note in its
    // place through a temporary file, then the notes that waited for it which it does not hold.
    // outcome says what came of it; said gets the trace lines of the steps taken. False (errno
    // set) when it could not: it is tried again as it stands.
    bool WriteWhole(const std::string& path, WholeWrite& whole, std::string& outcome,
                    std::vector<std::string>& said);
    // Appends the notes that waited for the file's whole note, but those numbered from first to
    // before mark (which it holds), and forgets that the file waits. False (errno set) when one
    // did not go in: it and those after it wait on.
    bool AppendSkipped(const std::string& path, uint64_t first, uint64_t mark);
    // Appends the text to the file, its header first when the file is new: all of it or none.
    // now is the file as just looked at; written becomes the file after the write.
    bool AppendTo(const std::string& path, const std::string& text, const FileSeen& now, FileSeen* written);
};

struct cAiredBreaks::WholeWrite {
    int32_t Day = 0;
    std::string Text;
    bool SetAsideOwed = false;
    // The name the damaged file was kept under, once it was.
    std::string Aside;
    bool Written = false;
    // The notes it holds: those in memory when it was made.
    uint64_t First = 0;
    uint64_t Mark = 0;
};

void cAiredBreaks::TakeInFile(int32_t day, Day& known, const std::string& path) {
    FileSeen seen;
    const std::string problem = ReadFile(path, known, seen);
    known.Kept = known.Kept || seen.Exists;
    if (problem.empty()) {
        // The writer puts each note in the file only while it is still the one read here.
        QueueWrite(path, "", [path, seen](Disk& disk) {
            disk.Seen[path] = seen;
            return true;
        });
        return;
    }
    known.Problem = problem;
    // Named once: the file is set aside, and the day's note goes on in a new file that holds
    // all that is known, which the next start reads whole.
    WriteWholeLater(day, known, path, seen.Exists, problem, seen.Exists);
}

void cAiredBreaks::TakeInChanged(int32_t day, const std::string& path, const std::string& bytes,
                                 std::string problem, const FileSeen& read) {
    const auto found = m_days.find(day);
    if (path != FileForDay(day) || found == m_days.end()) {
        // No note of this run's memory any more (another profile's, or a day let go): the notes
        // it was given go after what the file holds, whoever reads it next.
        QueueWrite(path, "", [path](Disk& disk) { return disk.AppendSkipped(path, 0, 0); });
        return;
    }
    Day& known = found->second;
    ReadNotes(bytes, known, problem);
    known.Kept = known.Kept || read.Exists;
    if (!problem.empty()) {
        known.Problem = problem;
    }
    WriteWholeLater(day, known, path, !problem.empty() && read.Exists, problem, read.Exists);
}

void cAiredBreaks::ReportProblem(int32_t day, const std::string& path, const std::string& problem,
                                 const std::string& outcome) const {
    const std::string text =
        "[Code:ADT5] What aired on the breaks of " + DateTimeHelper::FormatShortDate(day) +
        " could not be read whole from " + path + ": " + problem + ". " + outcome +
        ". A break of that day it does not show may air again, or be named as not aired.";
    twGeneral::DebugLog("cAiredBreaks: " + text, 5, 0);
    Tools45_Common::WriteAppLog("", text);
    MessageService::Notice(text, MessageService::Icon::Exclamation, NoticeCause, AppInfo::Title());
}

cAiredBreaks::~cAiredBreaks() {
    // Within the bound a stop waits for a disk: what the last notes had to say (a file set aside,
    // written whole) is said while this object still stands.
    if (!NoteWriter().Finish(BackgroundWriter::StopBoundMs())) {
        const std::string text = "The note of aired breaks was not written whole when its keeper stopped: " +
                                 GeneralHelper::LongToText(NoteWriter().Unwritten()) +
                                 " writes were still not taken by the disk after " +
                                 BackgroundWriter::StopBoundText() +
                                 " and are lost; a start may air again a break they name as aired";
        cHeldRecords::ToStandardError("Lumora Network ZE: " + text);
        twGeneral::DebugLog("cAiredBreaks: " + text, 5, 0);
        if (!Tools45_Common::AppLogFileName().empty()) {
            Tools45_Common::WriteAppLog("", text);
        }
    }
}

bool cAiredBreaks::QueueWrite(const std::string& path, const std::string& text,
                              std::function<bool(Disk&)> write) {
    const std::shared_ptr<Disk> disk = m_disk;
    if (NoteWriter().Queue(path, text.size(), [disk, write = std::move(write)] { return write(*disk); })) {
        return true;
    }
    // Past the bound of what the writer holds: kept whole where a full disk cannot swallow it.
    if (!text.empty()) {
        cHeldRecords::ToStandardError("Lumora Network ZE: not written to " + path + ": " +
                                      text.substr(0, text.size() - 2));
    }
    return false;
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
    const uint64_t note = m_nextNote++;
    // The file is fixed now: a line held through a change of profile still goes to the note of
    // the profile whose split played it.
    BackgroundWriter& writer = NoteWriter();
    const std::weak_ptr<bool> alive = m_alive;
    QueueWrite(path, text, [this, &writer, alive, day, path, note, text](Disk& disk) {
        return disk.WriteNote(
            path, note, text,
            [this, &writer, alive, day, path](std::string bytes, std::string problem, FileSeen read) {
                writer.Tell(
                    [this, alive, day, path, bytes = std::move(bytes), problem = std::move(problem), read] {
                        if (!alive.expired()) {
                            TakeInChanged(day, path, bytes, problem, read);
                        }
                    });
            });
    });
}

std::string cAiredBreaks::WholeText(const Day& known) {
    std::vector<uint32_t> keys;
    keys.reserve(known.Breaks.size());
    for (const auto& [key, entry] : known.Breaks) {
        keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end(), [](uint32_t a, uint32_t b) { return TimeOfKey(a) < TimeOfKey(b); });
    std::string text = std::string(FileHeader) + "\r\n";
    for (const uint32_t key : keys) {
        PutLinesOf(text, TimeOfKey(key), known.Breaks.at(key));
    }
    return text;
}

void cAiredBreaks::WriteWholeLater(int32_t day, const Day& known, const std::string& path, bool setAside,
                                   const std::string& problem, bool existed) {
    auto whole = std::make_shared<WholeWrite>();
    whole->Day = day;
    whole->Text = WholeText(known);
    whole->SetAsideOwed = setAside;
    whole->First = known.FirstNote;
    whole->Mark = m_nextNote;
    BackgroundWriter& writer = NoteWriter();
    const std::weak_ptr<bool> alive = m_alive;
    auto named = std::make_shared<bool>(false);
    QueueWrite(path, whole->Text,
               [this, &writer, alive, whole, named, day, path, problem, existed](Disk& disk) {
                   std::string outcome;
                   std::vector<std::string> said;
                   const bool written = disk.WriteWhole(path, *whole, outcome, said);
                   const int error = errno;
                   // Named with what came of the first try; a later one only traces its steps.
                   const bool name = !*named;
                   *named = true;
                   if (name || !said.empty()) {
                       writer.Tell([this, alive, name, said, day, path, problem, existed, outcome] {
                           if (alive.expired()) {
                               return;
                           }
                           for (const std::string& line : said) {
                               twGeneral::DebugLog("cAiredBreaks: " + line, 5, 0);
                           }
                           if (!name) {
                               return;
                           }
                           if (!problem.empty()) {
                               ReportProblem(day, path, problem, outcome);
                               return;
                           }
                           const std::string text =
                               path +
                               (existed ? " is not the file this program wrote: another was put in "
                                          "its place or it was changed; what it holds counts. "
                                        : " was taken away while this program wrote it. ") +
                               outcome + ".";
                           twGeneral::DebugLog("cAiredBreaks: " + text, 5, 0);
                           Tools45_Common::WriteAppLog("", text);
                       });
                   }
                   errno = error;
                   return written;
               });
}

bool cAiredBreaks::Disk::WriteNote(const std::string& path, uint64_t note, const std::string& text,
                                   const Changed& changed) {
    const auto awaiting = Awaiting.find(path);
    if (awaiting != Awaiting.end()) {
        awaiting->second.push_back(Skipped{note, text});
        return true;
    }
    // One look at the file a note: a note is a line an item, and the look is what tells that the
    // file under the name is still the one this run reads and writes.
    const FileSeen now = Look(path);
    const auto seen = Seen.find(path);
    if (seen != Seen.end() && !(now == seen->second)) {
        // Replaced, removed or changed by someone else: what it holds now goes to the playout
        // thread, which counts it and has the whole note written in its place; this note and
        // those after it wait for that. A FIFO or a device under the name is not opened.
        if (Open.Path == path) {
            Open.Close();
        }
        std::string bytes;
        FileSeen read;
        std::string problem = ReadText(path, bytes, read);
        Awaiting[path].push_back(Skipped{note, text});
        changed(std::move(bytes), std::move(problem), read);
        return true;
    }
    return AppendTo(path, text, now, &Seen[path]);
}

bool cAiredBreaks::Disk::WriteWhole(const std::string& path, WholeWrite& whole, std::string& outcome,
                                    std::vector<std::string>& said) {
    if (Open.Path == path) {
        Open.Close();
    }
    if (!whole.Written) {
        if (whole.SetAsideOwed) {
            std::string aside;
            if (!SetAside(path, aside)) {
                const int error = errno;
                outcome = "It could not be set aside (" + std::string(std::strerror(error)) +
                          "); the day's notes are held until it can be";
                errno = error;
                return false;
            }
            whole.SetAsideOwed = false;
            whole.Aside = aside;
            said.push_back(path + " is set aside as " + aside);
        }
        const std::string kept = whole.Aside.empty() ? "" : "It is kept as " + whole.Aside + ", and ";
        std::string error;
        errno = 0;
        if (!FileHelper::CreateFolderPath(FileHelper::FolderOf(path)) ||
            !FileHelper::WriteWholeFile(path, whole.Text, &error)) {
            const int code = errno != 0 ? errno : EIO;
            outcome = (kept.empty() ? "A" : kept + "a") + " new file of the note could not be written (" +
                      (error.empty() ? std::string(std::strerror(code)) : error) +
                      "); the day's notes are held until it can be";
            errno = code;
            return false;
        }
        whole.Written = true;
        Seen[path] = Look(path);
        outcome = (kept.empty() ? "T" : kept + "t") + "he day's note goes on in a new " + path +
                  " that holds all that is known of the day";
        said.push_back("the note of " + DayText(whole.Day) + " is written whole to " + path);
    }
    // The notes given while it was made: those it holds are in it; any made before the day was
    // read into memory follow it.
    return AppendSkipped(path, whole.First, whole.Mark);
}

bool cAiredBreaks::Disk::AppendSkipped(const std::string& path, uint64_t first, uint64_t mark) {
    const auto found = Awaiting.find(path);
    if (found == Awaiting.end()) {
        return true;
    }
    std::vector<Skipped>& skipped = found->second;
    while (!skipped.empty()) {
        const Skipped& next = skipped.front();
        if ((next.Note < first || next.Note >= mark) && !AppendTo(path, next.Text, Look(path), &Seen[path])) {
            return false;
        }
        skipped.erase(skipped.begin());
    }
    Awaiting.erase(found);
    return true;
}

bool cAiredBreaks::Disk::AppendTo(const std::string& path, const std::string& text, const FileSeen& now,
                                  FileSeen* written) {
    int64_t size = now.Size;
    // The file open is written only while it is the one under the name: lines written to one
    // taken away or replaced would be lost with it.
    if (Open.Fd < 0 || Open.Path != path || !now.Exists || Open.Device != now.Device ||
        Open.Inode != now.Inode) {
        Open.Close();
        if (!FileHelper::CreateFolderPath(FileHelper::FolderOf(path))) {
            return false;
        }
        const int fd = FileHelper::OpenFile(path, O_WRONLY | O_APPEND | O_CREAT, nullptr, 0644);
        if (fd < 0) {
            return false;
        }
        struct stat info {};
        if (::fstat(fd, &info) != 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return false;
        }
        Open.Fd = fd;
        Open.Path = path;
        Open.Device = static_cast<uint64_t>(info.st_dev);
        Open.Inode = static_cast<uint64_t>(info.st_ino);
        size = static_cast<int64_t>(info.st_size);
        Open.LineOwed = size > 0 && FileHelper::EndsInsideLine(path);
    }
    // A new file begins with its header, in the same write as its first lines; lines after a
    // last line that was left without its end (a stop in the middle of a write) start on a
    // line of their own.
    std::string bytes;
    if (size <= 0) {
        bytes = std::string(FileHeader) + "\r\n";
    } else if (Open.LineOwed) {
        bytes = "\r\n";
    }
    bytes += text;
    if (!FileHelper::AppendRecord(Open.Fd, path, bytes)) {
        const int error = errno;
        // Still the file this run writes, as the failed write left it (cut back to where it
        // was): the next note goes on in it, rather than take it for another's.
        struct stat info {};
        if (written != nullptr && ::fstat(Open.Fd, &info) == 0) {
            *written = FileSeen{true, Open.Device, Open.Inode, static_cast<int64_t>(info.st_size)};
        }
        // Opened afresh next time: the folder or the file may have gone.
        Open.Close();
        errno = error;
        return false;
    }
    Open.LineOwed = false;
    if (written != nullptr) {
        *written = FileSeen{true, Open.Device, Open.Inode, size + static_cast<int64_t>(bytes.size())};
    }
    return true;
}
