// cSplit: the break collection read from the working log, the lookups by index, time and
// date, breaks read straight from a day's log file, and the stretch-aware break length.
#include "split/cSplit.h"

#include "foundation/FoundationGlobals.h"
#include "foundation/cSettings.h"
#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/TextCodec.h"
#include "playout/MediaLibrary.h"
#include "split/AdvertLog_FN.h"
#include "split/ISplitsServices.h"
#include "split/LogFileAccess.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <optional>
#include <set>
#include <unordered_map>

using namespace LogFileAccess;

namespace {

// Answers null when there is no media library as well as when GetItem finds nothing, so callers
// have a single null test for both cases.
HDItemPtr LookUp(const std::string& reference) {
    return MediaDatabase != nullptr ? MediaDatabase->GetItem(reference, 3, 0) : nullptr;
}

// The item's cart from the library, and its length from the cart.
void LookUpMedia(LogItem& item) {
    // The item's earlier cart is replaced even when the lookup gives null. In that case the audio
    // length set before stays as it was, because there is no cart to take a new one from.
    item.SetHDItem(LookUp(item.HDReference()));
    if (item.HDItem() != nullptr) {
        item.SetAudioLength(item.HDItem()->AudioLength(1));
    }
}

} // namespace

// ---- Reading the working log ----

namespace {

// The breaks' lookups count positions in 16 bits: a collection never holds more breaks than
// they can reach.
constexpr int32_t kMostBreaks = LogImportJob::kMostBreaks;

} // namespace

// Picks the lowest number not yet taken among the breaks that share this time's text. The taken
// keys are gathered in one pass, then numbers are tried from 1: with 1 and 3 in use the new break
// gets 2, so the number of a removed break can come back.
std::string cSplit::MakeBreakKey(const std::vector<BreakEntry>& breaks, float breakTime) const {
    const std::string time = DateTimeHelper::SecondsToText(breakTime, 2);
    std::set<std::string> used;
    for (const BreakEntry& entry : breaks) {
        // The dash is part of the comparison so that only keys with exactly this time text count.
        // The prefix has to agree with the form LogImportJob::BreakKey builds, or taken numbers
        // would be missed and two breaks could share a key.
        if (entry.Key.compare(0, time.size() + 1, time + "-") == 0) {
            used.insert(entry.Key);
        }
    }
    for (int32_t number = 1;; ++number) {
        std::string key = LogImportJob::BreakKey(time, number);
        if (used.count(key) == 0) {
            return key;
        }
    }
}

bool cSplit::BelongsToChain(const std::string& line) const {
    return LogImportJob::BelongsToChain(line, TXChainCode);
}

bool cSplit::HasLogItems() const {
    return !m_breaks.empty();
}

// Positions count from 1, as in the other lookups here, while the vector counts from 0. An index
// outside the collection gives an empty key.
std::string cSplit::GetBreakKey(int16_t index) const {
    if (index < 1 || index > BreakCount()) {
        return {};
    }
    return m_breaks[static_cast<std::size_t>(index - 1)].Key;
}

// File positions count from 1, so 0 or less is refused and the file's length is its last byte. On
// these early returns ReturnEndFilePos keeps the caller's value; it is reset to 0 only once the
// file stands at the requested place.
ItemListPtr cSplit::ReadBreakFromFile(int32_t BreakDate, std::FILE* FileNumber, double FilePos,
                                      double& ReturnEndFilePos, bool ReadHDItem) {
    if (FileNumber == nullptr || FilePos <= 0) {
        return nullptr;
    }
    std::fseek(FileNumber, 0, SEEK_END);
    const double length = static_cast<double>(std::ftell(FileNumber));
    if (FilePos > length || !MoveTo(FileNumber, FilePos)) {
        return nullptr;
    }
    ReturnEndFilePos = 0;
    LineReader reader(FileNumber, FilePos);
    ItemListPtr items = ReadBreak(BreakDate, reader, ReturnEndFilePos, ReadHDItem);
    // The reader reads ahead: the file is left where the next break starts, as a caller
    // reading on from it expects.
    if (!reader.AtEnd()) {
        MoveTo(FileNumber, ReturnEndFilePos);
    }
    return items;
}

// Parsing is left to a LogImportJob built for this one call with the current line settings. The
// library is asked only afterwards and only on request, so callers that need just times and
// references avoid a lookup for each item.
ItemListPtr cSplit::ReadBreak(int32_t BreakDate, LineReader& reader, double& ReturnEndFilePos,
                              bool ReadHDItem) {
    ItemListPtr items =
        LogImportJob({}, LineSettingsNow(), *this).ReadBreak(BreakDate, reader, ReturnEndFilePos);
    if (items != nullptr && ReadHDItem) {
        for (int32_t index = 1; index <= items->Count(); ++index) {
            LookUpMedia(*items->Item(index));
        }
    }
    return items;
}

LogItemPtr cSplit::GetLogItemFromLogLine(const std::string& strLine, bool ReadHDItem) {
    LogItemPtr item = LogImportJob::ItemFromLine(strLine, AudioHDOffset);
    if (item != nullptr && ReadHDItem) {
        LookUpMedia(*item);
    }
    return item;
}

// ---- Lookups ----

// The scan counts in 32 bits, so that it ends whatever the collection holds; a position it
// gives back is within the 16 bits the collection is held to. No early stop at a later break:
// lines added at the end of a log put a break after later ones, and it must still be found.
const std::vector<float>& cSplit::BreakTimes() const {
    // The cached times hold while both the stamp and the number of breaks match. Code that changes
    // a break's time without changing the count must therefore call BreaksChanged, or the time
    // lookups go on answering from the old values.
    if (m_breakTimesStamp != m_breaksStamp || m_breakTimes.size() != m_breaks.size()) {
        m_breakTimes.resize(m_breaks.size());
        for (int32_t index = 1; index <= BreakCount(); ++index) {
            const float kept = m_breaks[static_cast<std::size_t>(index - 1)].Time;
            // A negative kept time means the entry carries none of its own, and the time of its
            // first item is used. That may be -1 too, for a break without a first item.
            m_breakTimes[static_cast<std::size_t>(index - 1)] =
                kept >= 0.0f ? kept : GetBreakTime(static_cast<int16_t>(index));
        }
        m_breakTimesStamp = m_breaksStamp;
    }
    return m_breakTimes;
}

// Only an exactly equal time matches. Occurrence chooses among breaks at the same time: with
// breaks at 10, 20, 20 and 30 seconds, time 20 with occurrence 2 gives index 3, and an occurrence
// of 1 or less gives index 2. The answer is 0 when there are fewer matches than asked for.
int16_t cSplit::GetBreakIndexByTime(float BreakTime, int16_t Occurrence) const {
    const std::vector<float>& times = BreakTimes();
    int32_t seen = 0;
    for (std::size_t at = 0; at < times.size(); ++at) {
        if (times[at] == BreakTime && ++seen >= Occurrence) {
            return static_cast<int16_t>(at + 1);
        }
    }
    return 0;
}

// Gives the first break in collection order whose time is not before EarliestTime, and writes that
// break's time back. With no such break the answer is 0 and EarliestTime is left alone, so callers
// must test the index before they use the time.
int16_t cSplit::GetFirstBreakIndexByTime(float& EarliestTime) const {
    const std::vector<float>& times = BreakTimes();
    for (std::size_t at = 0; at < times.size(); ++at) {
        if (times[at] >= EarliestTime) {
            EarliestTime = times[at];
            return static_cast<int16_t>(at + 1);
        }
    }
    return 0;
}

// The search uses the seconds alone. The date handed back takes its day from the current break
// date, since the collection holds that day's breaks, and the argument is untouched when nothing
// is found.
int16_t cSplit::GetFirstBreakIndexBySDate(SDate& sdEarliestBreak) const {
    float time = sdEarliestBreak.Seconds;
    const int16_t index = GetFirstBreakIndexByTime(time);
    if (index > 0) {
        sdEarliestBreak = DateTimeHelper::MakeSD(m_currentBreakDate.Day, time);
    }
    return index;
}

int16_t cSplit::GetLastBreakIndexByTime(float& LatestTime) const {
    const std::vector<float>& times = BreakTimes();
    // Walks from the end, so among breaks of equal time the last one wins. The start is capped at
    // kMostBreaks to keep the index within the 16 bits of the return type.
    for (int32_t index = std::min(BreakCount(), kMostBreaks); index >= 1; --index) {
        const float time = times[static_cast<std::size_t>(index - 1)];
        if (time <= LatestTime) {
            LatestTime = time;
            return static_cast<int16_t>(index);
        }
    }
    return 0;
}

bool cSplit::AddBreak(const ItemListPtr& LogItems) {
    // The first item supplies the break's time, so a list that is empty or starts with null cannot
    // be placed in the collection.
    if (LogItems == nullptr || LogItems->Count() == 0 || LogItems->Item(1) == nullptr) {
        return false;
    }
    const float time = LogItems->Item(1)->BreakTime();
    if (BreakCount() >= kMostBreaks) {
        twGeneral::DebugLog(TracePrefix() + " AddBreak: the log already holds " +
                                GeneralHelper::LongToText(kMostBreaks) + " breaks; the break at " +
                                DateTimeHelper::SecondsToText(time, 2) + " is not added",
                            5, 0);
        return false;
    }
    BreakEntry entry{MakeBreakKey(m_breaks, time), LogItems, {}, {}, time};
    // Looking from a hundredth of a second later puts the new break behind those already at its
    // own time. With breaks at 10:00 and 10:30, another at 10:00 finds 10:30 at index 2 and goes
    // in before it, so breaks of one time keep the order in which they were added.
    float later = time + 0.01f;
    const int16_t before = GetFirstBreakIndexByTime(later);
    if (before > 0) {
        m_breaks.insert(m_breaks.begin() + (before - 1), std::move(entry));
    } else {
        m_breaks.push_back(std::move(entry));
    }
    // Must follow the insertion: the references are worked out over the whole collection, and the
    // new stamp makes the cached times and roster be rebuilt with the new break in them.
    BreakAddedOrTakenOut();
    // The first break of an empty log becomes the current one. Only the seconds are set; the day
    // of the current break date stays as it is.
    if (m_breaks.size() == 1) {
        m_currentBreakDate.Seconds = time;
        m_currentBreakIndex = 1;
    }
    return false;
}

bool cSplit::RemoveBreak(const ItemListPtr& LogItems) {
    if (LogItems == nullptr) {
        return false;
    }
    // The break is found by the identity of its list, not by its contents. A list of copies from
    // GetBreak therefore matches nothing; the caller has to pass the very list that was added.
    const auto found = std::find_if(m_breaks.begin(), m_breaks.end(),
                                    [&LogItems](const BreakEntry& entry) { return entry.Break == LogItems; });
    if (found == m_breaks.end()) {
        return false;
    }
    m_breaks.erase(found);
    BreakAddedOrTakenOut();
    // The exact undoing of AddBreak, which leaves the current break's index as it stands and
    // makes a first break the current one.
    if (m_breaks.empty()) {
        m_currentBreakIndex = 0;
        m_currentBreakDate.Seconds = -1;
    }
    return true;
}

// ReadHDItems chooses how carts are refreshed: 0 leaves the items as they are, -1 looks every cart
// up again, and other values look up only carts that are absent or whose stamp is over 5 seconds
// old. With ReturnOriginalItems the list is the collection's own, so the refresh and whatever the
// caller changes show in the log itself.
ItemListPtr cSplit::GetBreak(int16_t index, int32_t ReadHDItems, bool ReturnOriginalItems) {
    if (index < 1 || index > BreakCount()) {
        return nullptr;
    }
    const ItemListPtr& original = m_breaks[static_cast<std::size_t>(index - 1)].Break;
    if (original == nullptr) {
        return nullptr;
    }
    ItemListPtr items = original;
    if (!ReturnOriginalItems) {
        items = std::make_shared<ItemList>();
        for (int32_t position = 1; position <= original->Count(); ++position) {
            const LogItemPtr old = original->Item(position);
            if (old == nullptr) {
                // Null places are kept, so a position in the copied list means the same item as in
                // the original.
                items->Add(nullptr);
                continue;
            }
            auto copy = std::make_shared<LogItem>();
            // The copy goes through the item's text form, so it shares no state with the original
            // and carries just what that text holds.
            copy->FromText(old->ToText(0));
            items->Add(copy);
        }
    }
    if (ReadHDItems == 0) {
        return items;
    }
    // A break's items were mostly looked up together: each stamp's age is worked out once (a
    // wall time turned into an instant), as the log views ask for every row's break of every split.
    std::optional<std::pair<SDate, bool>> lastStamp;
    const auto staleStamp = [&lastStamp](const SDate& stamp) {
        // Only the latest stamp is remembered. A run of items with one stamp costs a single age
        // calculation, and a different stamp replaces the remembered one.
        if (!lastStamp || !DateTimeHelper::IsEqualSD(lastStamp->first, stamp)) {
            lastStamp.emplace(stamp, DateTimeHelper::SecondsSinceStamp(stamp) > 5);
        }
        return lastStamp->second;
    };
    for (int32_t position = 1; position <= items->Count(); ++position) {
        const LogItemPtr item = items->Item(position);
        if (item == nullptr) {
            continue;
        }
        // Break markers are not looked up in the library. The length update below still applies to
        // a marker that already holds a cart.
        if (!IsBreakMarker(*item)) {
            const HDItemPtr& held = item->HDItem();
            // Several lookups of one cue or one display refresh read the database once.
            const bool stale =
                held == nullptr || staleStamp(DateTimeHelper::MakeSD(held->StampDay(), held->StampSeconds()));
            if (ReadHDItems == -1 || stale) {
                // A cart that is no longer found leaves the item with none, and the item then
                // keeps its former audio length.
                item->SetHDItem(LookUp(item->HDReference()));
            }
        }
        if (item->HDItem() != nullptr) {
            item->SetAudioLength(item->HDItem()->AudioLength(1));
        }
    }
    return items;
}

const BreakReferences::Set& cSplit::GetBreakReferences(int16_t index) const {
    // One shared empty set allows a reference to be returned for an index outside the collection
    // too.
    static const BreakReferences::Set none;
    if (index < 1 || index > BreakCount()) {
        return none;
    }
    return m_breaks[static_cast<std::size_t>(index - 1)].References;
}

// Finds a break again after the log may have changed. The first pass takes the first break at the
// exact time that shares a reference, or where either side has no references to compare. Failing
// that, the second pass looks for a break at another time whose references are all among the given
// ones, and only then does the first break at the old time serve as the answer. The result is 0
// when none of these exists.
int16_t cSplit::FindBreakLike(float BreakTime, const BreakReferences::Set& References) const {
    int16_t atTime = 0;
    for (int32_t index = 1; index <= BreakCount(); ++index) {
        if (GetBreakTime(static_cast<int16_t>(index)) != BreakTime) {
            continue;
        }
        const BreakReferences::Set& own = m_breaks[static_cast<std::size_t>(index - 1)].References;
        if (References.empty() || own.empty() || BreakReferences::Share(own, References)) {
            return static_cast<int16_t>(index);
        }
        // Remembered but not returned yet: a break at the right time with other references may be
        // a different one, while the break sought has moved elsewhere.
        if (atTime == 0) {
            atTime = static_cast<int16_t>(index);
        }
    }
    // Nothing at its time shares a reference with it: its references, where they stand now.
    int16_t moved = 0;
    float nearest = 0;
    for (int32_t index = 1; index <= BreakCount(); ++index) {
        const float time = GetBreakTime(static_cast<int16_t>(index));
        // Breaks at the exact time were judged in the first pass, and a negative time means there
        // is no first item to measure from.
        if (time == BreakTime || time < 0) {
            continue;
        }
        const BreakReferences::Set& own = m_breaks[static_cast<std::size_t>(index - 1)].References;
        if (!BreakReferences::AllAmong(own, References)) {
            continue;
        }
        const float distance = std::fabs(time - BreakTime);
        // The nearest in time wins. For a break once at 10:00, candidates at 9:50 and 10:05 lie
        // 600 and 300 seconds away, so 10:05 is taken. At equal distance the lower index stays.
        if (moved == 0 || distance < nearest) {
            moved = static_cast<int16_t>(index);
            nearest = distance;
        }
    }
    return moved != 0 ? moved : atTime;
}

void cSplit::BreaksChanged() {
    // The counter is shared by all cSplit objects, so each change gets a number that no earlier
    // change in the program had. A cache has only to compare its stamp for equality.
    static uint64_t count = 0;
    m_breaksStamp = ++count;
}

std::shared_ptr<const BreakReferences::Roster> cSplit::BreakRoster() const {
    // Built on first demand and again after a change. A rebuild replaces the pointer, so a caller
    // still holding the former roster keeps a complete, unchanged one.
    if (m_roster == nullptr || m_rosterStamp != m_breaksStamp) {
        m_roster = LogImportJob::RosterOf(m_breaks);
        m_rosterStamp = m_breaksStamp;
    }
    return m_roster;
}

void cSplit::BreakAddedOrTakenOut() {
    // A break's references tell it only while no other break of the log holds them.
    LogImportJob::IdentifyBreaks(m_breaks);
    BreaksChanged();
}

// Answers -1 for an index outside the collection and for a break without a first item. Midnight is
// 0, so callers must test for a negative time, not for zero.
float cSplit::GetBreakTime(int16_t index) const {
    if (index < 1 || index > BreakCount()) {
        return -1;
    }
    // Asked for every break of a full day by the log views' look-ups: the first item is read in
    // place, without taking a share of it.
    const ItemListPtr& items = m_breaks[static_cast<std::size_t>(index - 1)].Break;
    if (items == nullptr || items->Items().empty() || items->Items().front() == nullptr) {
        return -1;
    }
    return items->Items().front()->BreakTime();
}

// Joins the break's time to the day of the current break date. Day 0 and time 0 together stand for
// no such break.
SDate cSplit::GetBreakTimeSd(int16_t index) const {
    const float time = GetBreakTime(index);
    if (index < 1 || index > BreakCount() || time < 0) {
        return DateTimeHelper::MakeSD(0, 0);
    }
    return DateTimeHelper::MakeSD(m_currentBreakDate.Day, time);
}

float cSplit::GetBreakLength(float& BreakTime) {
    float found = BreakTime;
    const int16_t index = GetFirstBreakIndexByTime(found);
    // The lookup accepts a later break as well, so the time found must equal the one asked for.
    // With breaks at 10:00 and 10:30, asking for 10:15 finds 10:30 and answers 0. The search works
    // on a copy, which leaves the caller's time unchanged.
    if (index == 0 || found != BreakTime) {
        return 0;
    }
    // Works on the collection's own items, so carts refreshed here stay with them and a repeated
    // question soon after can reuse them.
    const ItemListPtr items = GetBreak(index, 1, true);
    if (items == nullptr || items->Count() == 0) {
        return 0;
    }
    return LumoraNet4ZE_FN::GetBreakListLength(items);
}

// ---- Breaks read straight from a day's log file ----

double cSplit::GetFirstBreakFromFileNo(std::FILE* LogFNo, float& AdBreakTime) {
    if (LogFNo == nullptr) {
        return 0;
    }
    // An earlier read may have left the end or error flag set on this handle, and a new search has
    // to start without it.
    std::clearerr(LogFNo);
    if (!MoveTo(LogFNo, 1)) {
        return 0;
    }
    while (!AtEnd(LogFNo)) {
        // Taken before the line is read, so the position returned is the start of the line and a
        // caller can read the break from there. Positions start at 1, which leaves 0 free to mean
        // nothing was found.
        const double position = Position(LogFNo);
        const std::string line = twGeneral::ReadLine(LogFNo);
        if (twGeneral::TrimBlanks(line).empty()) {
            continue;
        }
        if (!BelongsToChain(line)) {
            continue;
        }
        const float time = AdvertLog_FN::GetLogLineTime(line);
        if (time >= AdBreakTime) {
            AdBreakTime = time;
            return position;
        }
    }
    return 0;
}

std::string cSplit::GetLogFileToRead(int32_t LogDate) const {
    const std::string path = GetDestLogFileName(LogDate, false);
    // Only a negative length turns to the scheduler's file. A working copy of zero bytes is still
    // the answer here, whereas GetBreakLengthFromFile and GetBreakFromFile move on to the source
    // file in that case.
    return FileHelper::FileLength(path) < 0 ? FindSourceFile(GetSourceLogFileName(LogDate, false)) : path;
}

// Lists each directory once and tests the days against the names, instead of asking the file
// system day by day. The result runs parallel to Days; a day of 0 or less is false.
std::vector<bool> cSplit::DaysWithLogFile(const std::vector<int32_t>& Days) const {
    std::vector<bool> found(Days.size(), false);
    if (Days.empty()) {
        return found;
    }
    // The working copy by its exact name, the scheduler's file without regard to letter case.
    std::set<std::string> working;
    for (const std::string& name : FileHelper::ListFiles(LogDestinationDirectory(), "*")) {
        working.insert(name);
    }
    std::set<std::string> scheduler;
    for (const std::string& name : FileHelper::ListFiles(LogSourceDirectory(), "*")) {
        scheduler.insert(twGeneral::LowerCase(name));
    }
    if (working.empty() && scheduler.empty()) {
        return found;
    }
    for (std::size_t n = 0; n < Days.size(); ++n) {
        const std::string name = Days[n] > 0 ? GetLogFileName(Days[n], false) : std::string();
        found[n] =
            !name.empty() && (working.count(name) > 0 || scheduler.count(twGeneral::LowerCase(name)) > 0);
    }
    return found;
}

std::vector<ItemListPtr> cSplit::ReadBreaksOfDay(int32_t LogDate) {
    std::vector<ItemListPtr> breaks;
    const std::string path = LogDate > 0 ? GetLogFileToRead(LogDate) : std::string();
    if (path.empty() || !(FileHelper::FileLength(path) > 0)) {
        return breaks;
    }
    std::FILE* file = OpenForReading(path);
    if (file == nullptr) {
        return breaks;
    }
    LineReader reader(file, 1);
    // One reader serves the whole file and keeps its own place between breaks, so the end position
    // is not needed. Reads that give no break are left out and do not count towards the limit.
    while (!reader.AtEnd() && static_cast<int32_t>(breaks.size()) < kMostBreaks) {
        double end = 0;
        if (ItemListPtr items = ReadBreak(LogDate, reader, end, false)) {
            breaks.push_back(std::move(items));
        }
    }
    std::fclose(file);
    return breaks;
}

ItemListPtr cSplit::GetFirstBreakFromFile(int32_t LogDate, float& AdBreakTime) {
    if (LogDate <= 0) {
        return nullptr;
    }
    const std::string path = GetLogFileToRead(LogDate);
    if (!(FileHelper::FileLength(path) > 0)) {
        return nullptr;
    }
    std::FILE* file = OpenForReading(path);
    if (file == nullptr) {
        return nullptr;
    }
    ItemListPtr items;
    // On success AdBreakTime becomes the time of the line found, which may be later than the one
    // asked for. If no line qualifies it stays unchanged and the result is null.
    const double position = GetFirstBreakFromFileNo(file, AdBreakTime);
    if (position != 0) {
        double end = 0;
        items = ReadBreakFromFile(LogDate, file, position, end, false);
    }
    std::fclose(file);
    return items;
}

float cSplit::GetBreakLengthFromFile(SDate& sdBreakDate, FileLengthsCache* cache) {
    // With a cache the day's file is looked for once, not once for each of its dates.
    if (cache != nullptr) {
        const auto known = cache->Paths.find(sdBreakDate.Day);
        if (known != cache->Paths.end()) {
            // An empty path in the cache records that the day has no usable file, so the
            // directories are not searched again for it.
            return known->second.empty()
                       ? 0
                       : BreakLengthFromLines(FileLengthLines(known->second, *cache), sdBreakDate.Seconds);
        }
    }
    std::string path = GetDestLogFileName(sdBreakDate.Day, false);
    if (!(FileHelper::FileLength(path) > 0)) {
        path = FindSourceFile(GetSourceLogFileName(sdBreakDate.Day, false));
        if (!(FileHelper::FileLength(path) > 0)) {
            if (cache != nullptr) {
                cache->Paths[sdBreakDate.Day].clear();
            }
            return 0;
        }
    }
    if (cache != nullptr) {
        cache->Paths[sdBreakDate.Day] = path;
        return BreakLengthFromLines(FileLengthLines(path, *cache), sdBreakDate.Seconds);
    }
    std::FILE* file = OpenForReading(path);
    if (file == nullptr) {
        return 0;
    }
    float sum = 0;
    float time = sdBreakDate.Seconds;
    const double position = GetFirstBreakFromFileNo(file, time);
    if (position != 0 && MoveTo(file, position)) {
        while (!AtEnd(file)) {
            const std::string line = twGeneral::ReadLine(file);
            // The time is tested before the chain, so a later line ends the break even if it
            // belongs to another chain. It also covers a search that landed too late: asked for
            // 36000 with the first chain line at 36300, the loop stops at once and the sum is 0.
            if (twGeneral::TrimBlanks(line).empty() ||
                AdvertLog_FN::GetLogLineTime(line) > sdBreakDate.Seconds) {
                break;
            }
            if (!BelongsToChain(line)) {
                continue;
            }
            const HDItemPtr media = LookUp(AdvertLog_FN::GetLogLineCart(line, AudioHDOffset));
            if (media != nullptr && media->TotalLength(1) > 0) {
                sum += media->AudioLength(1);
            }
        }
    }
    std::fclose(file);
    return sum;
}

float cSplit::GetBreakLengthOfDate(SDate& sdBreakDate, FileLengthsCache* cache) {
    // The loaded day is answered from the collection, including the time-stretch rules. Another
    // day is summed from its file by plain audio lengths, so the two ways can give different
    // lengths for the same items.
    if (GetCurrentBreakDate().Day == sdBreakDate.Day) {
        float time = sdBreakDate.Seconds;
        return GetBreakLength(time);
    }
    return GetBreakLengthFromFile(sdBreakDate, cache);
}

const std::vector<cSplit::FileLengthLine>& cSplit::FileLengthLines(const std::string& path,
                                                                   FileLengthsCache& cache) {
    const auto known = cache.Lines.find(path);
    if (known != cache.Lines.end()) {
        return known->second;
    }
    // The entry is made before the file is opened, so a file that cannot be opened is remembered
    // as having no lines and is not tried again with this cache.
    std::vector<FileLengthLine>& lines = cache.Lines[path];
    std::FILE* file = OpenForReading(path);
    if (file == nullptr) {
        return lines;
    }
    if (MoveTo(file, 1)) {
        while (!AtEnd(file)) {
            const std::string line = twGeneral::ReadLine(file);
            FileLengthLine read;
            read.Blank = twGeneral::TrimBlanks(line).empty();
            if (!read.Blank) {
                // The time is kept for lines of other chains too, because a later one of them also
                // ends a break in BreakLengthFromLines.
                read.Time = AdvertLog_FN::GetLogLineTime(line);
                read.InChain = BelongsToChain(line);
                if (read.InChain) {
                    const std::string cart = AdvertLog_FN::GetLogLineCart(line, AudioHDOffset);
                    const auto known = cache.Carts.find(cart);
                    if (known != cache.Carts.end()) {
                        read.Length = known->second;
                    } else {
                        const HDItemPtr media = LookUp(cart);
                        if (media != nullptr && media->TotalLength(1) > 0) {
                            read.Length = media->AudioLength(1);
                        }
                        // Carts that gave no length are stored as well, so a missing cart costs
                        // one lookup however many lines or days name it.
                        cache.Carts[cart] = read.Length;
                    }
                }
            }
            lines.push_back(read);
        }
    }
    std::fclose(file);
    return lines;
}

// As the file is read: from the first line of the chain at or after the time, the chain's
// lines up to a blank line or a later time.
float cSplit::BreakLengthFromLines(const std::vector<FileLengthLine>& lines, float BreakTime) const {
    std::size_t first = 0;
    while (first < lines.size() &&
           (lines[first].Blank || !lines[first].InChain || lines[first].Time < BreakTime)) {
        ++first;
    }
    float sum = 0;
    // With chain lines of 30 and 15 seconds at 36000, another chain's line between them and a line
    // at 36300, the sum is 45: the other chain's line is passed over and the later one ends the
    // count. If no line qualified above, first is past the end and the answer is 0.
    for (std::size_t n = first; n < lines.size(); ++n) {
        if (lines[n].Blank || lines[n].Time > BreakTime) {
            break;
        }
        if (lines[n].InChain) {
            sum += lines[n].Length;
        }
    }
    return sum;
}

ItemListPtr cSplit::GetBreakFromFile(SDate& sdBreakDate) {
    std::string path = GetDestLogFileName(sdBreakDate.Day, false);
    if (!(FileHelper::FileLength(path) > 0)) {
        path = FindSourceFile(GetSourceLogFileName(sdBreakDate.Day, false));
        if (!(FileHelper::FileLength(path) > 0)) {
            return nullptr;
        }
    }
    std::FILE* file = OpenForReading(path);
    if (file == nullptr) {
        return nullptr;
    }
    double position = 1;
    while (!AtEnd(file) && position != 0) {
        // The same variable gives the start and receives the end, so each round goes on from where
        // the last break stopped. The start is passed by value, so resetting the end inside the
        // call does not disturb it; an end of 0 stops the loop.
        const ItemListPtr items = ReadBreakFromFile(sdBreakDate.Day, file, position, position, false);
        if (items == nullptr || items->Item(1)->BreakTime() != sdBreakDate.Seconds) {
            continue;
        }
        // Carts are looked up only for the break that matched; those read on the way to it were
        // parsed without touching the library.
        for (int32_t index = 1; index <= items->Count(); ++index) {
            const LogItemPtr item = items->Item(index);
            item->SetHDItem(LookUp(item->HDReference()));
            if (item->HDItem() != nullptr) {
                item->SetAudioLength(item->HDItem()->AudioLength(1));
            }
        }
        std::fclose(file);
        return items;
    }
    std::fclose(file);
    return nullptr;
}

bool cSplit::HasBreakAt(const SDate& sdBreakDate) {
    if (sdBreakDate.Day <= 0) {
        return false;
    }
    if (sdBreakDate.Day == m_currentBreakDate.Day) {
        // A play names the break the split stands on, nearly always: its own index answers at
        // once, where the look through a full day's 1,440 breaks, each reached through three
        // pointers, costs a cold cache a good part of a millisecond on the way to the sound.
        if (m_currentBreakIndex > 0 && GetBreakTime(m_currentBreakIndex) == sdBreakDate.Seconds) {
            return true;
        }
        return HasLogItems() && GetBreakIndexByTime(sdBreakDate.Seconds) > 0;
    }
    // For a day that is not loaded the file is read on each call, up to the matching break. The
    // copy is needed because GetBreakFromFile takes its date by non-const reference.
    SDate date = sdBreakDate;
    return GetBreakFromFile(date) != nullptr;
}

// ---- Break length with the time-stretch settings ----

float LumoraNet4ZE_FN::GetBreakListLength(const ItemListPtr& BreakList) {
    if (BreakList == nullptr || SplitsServices == nullptr || Settings == nullptr) {
        return 0;
    }
    if (!Settings->TimeStretchLogItems) {
        return BreakList->TotalLength(true);
    }
    float required = 0;
    for (int32_t index = 1; index <= BreakList->Count(); ++index) {
        const LogItemPtr item = BreakList->Item(index);
        if (item == nullptr) {
            continue;
        }
        if (item->HDReference() == "TSTRETCH") {
            // A stretch item sets the required length and does not add to it: what came before is
            // replaced and what follows is added. Two items of 30 seconds, a stretch length of 55
            // and then an item of 10 require 65.
            required = item->StretchLength();
            continue;
        }
        // An item whose reference the library does not know adds nothing to the required length,
        // even if the log gives it one.
        if (MediaDatabase == nullptr || !MediaDatabase->Exists(item->HDReference())) {
            continue;
        }
        const HDItemPtr& media = item->HDItem();
        if (media == nullptr) {
            required += std::max(item->LogLength(), 0.0f);
        } else if (media->TotalLength(1) > 0) {
            // A length given in the log goes before the cart's own audio length, which is used
            // only when the log gives none above zero.
            required += std::max(item->LogLength() > 0 ? item->LogLength() : media->AudioLength(1), 0.0f);
        } else if (item->LogLength() > 0) {
            required += item->LogLength();
        }
    }
    const float recorded = BreakList->TotalLength(false);
    // Without a recorded length there is no range to hold the result to, so the required length is
    // returned as it is.
    if (!(recorded > 0)) {
        return required;
    }
    // The percentage is held to 0..99 as the cue holds it, so that the length answered is the
    // length the break plays for.
    const float percent =
        static_cast<float>(GeneralHelper::ClampLong(Settings->TimeStretchMaxPercentage, 0, 99)) / 100.0f;
    // Stretching can move the length only so far from the recorded one. With 60 seconds recorded
    // and 10 percent allowed the range is 54 to 66: a required 70 gives 66, 50 gives 54, and 58
    // stays 58.
    return static_cast<float>(
        GeneralHelper::ClampDouble(required, recorded * (1.0f - percent), recorded * (1.0f + percent)));
}
