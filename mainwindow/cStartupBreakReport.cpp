// The start-up's word on the breaks that passed before the program started.
#include "mainwindow/cStartupBreakReport.h"

#include "coordinator/cBreakAccount.h"
#include "coordinator/cSplits.h"
#include "foundation/BreakReferences.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/Tools45_Common.h"
#include "foundation/cAiredBreaks.h"
#include "foundation/twGeneral.h"
#include "mainwindow/cAutomationLoop.h"
#include "platform/AppInfo.h"
#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/MessageService.h"
#include "playout/ItemList.h"
#include "playout/LogItem.h"
#include "playout/MediaLibrary.h"
#include "split/cSplit.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

namespace {

void TraceReport(const std::string& text) {
    twGeneral::DebugLog(text, 5, 0);
}

std::string CountText(int32_t value) {
    return GeneralHelper::LongToText(value);
}

std::string CountText(std::size_t value) {
    return CountText(static_cast<int32_t>(value));
}

bool MayPlay(const LogItemPtr& item) {
    return item != nullptr && !cSplit::IsBreakMarker(*item);
}

// Whether the places number at least the items the log player can play of the break: those
// that are no marker, whatever the library holds of their carts.
bool PlacesCoverItems(std::size_t places, const ItemListPtr& items) {
    if (items == nullptr) {
        return true;
    }
    std::size_t most = 0;
    for (const LogItemPtr& item : items->Items()) {
        if (MayPlay(item) && ++most > places) {
            return false;
        }
    }
    return true;
}

// The carts of the library as the log player finds them (null: none), each looked up once
// however many breaks name it.
using KnownCarts = std::unordered_map<std::string, HDItemPtr>;

// The items the log player plays of a break, in its order, by the player's own rule (a cart the
// library lacks or marks excluded is not played): the player numbers its items by these places,
// and the splits note them so. Each with its media reference and its own scheduler reference
// (0 where it has none among the break's own, BreakReferences).
struct PlayedItem {
    std::string Media;
    uint64_t Key = 0;
};
std::vector<PlayedItem> PlayedItems(const ItemListPtr& items, const BreakReferences::Set& own,
                                    KnownCarts& known) {
    std::vector<PlayedItem> played;
    if (items == nullptr || MediaDatabase == nullptr) {
        return played;
    }
    played.reserve(items->Items().size());
    for (const LogItemPtr& item : items->Items()) {
        if (!MayPlay(item)) {
            continue;
        }
        const auto cart = known.try_emplace(item->HDReference(), nullptr);
        if (cart.second) {
            // Its texts, where "Excluded" stands; the sound is not read.
            cart.first->second = MediaDatabase->GetItem(item->HDReference(), 1);
        }
        if (cSplit::LogPlayerPlays(*item, cart.first->second.get())) {
            uint64_t key = BreakReferences::HashOf(item->SchedulerReference());
            if (!std::binary_search(own.begin(), own.end(), key)) {
                key = 0;
            }
            played.push_back({item->HDReference(), key});
        }
    }
    return played;
}

struct DayBreak {
    float Time = 0;
    ItemListPtr Items;
    // Its items' references that no other break of its log holds.
    BreakReferences::Set Own;
};

// The split's breaks of the day in the log's order: those loaded when the day's log is the one
// it has open, else those of the day's log file, read once.
std::vector<DayBreak> BreaksOfDay(cSplit& split, int32_t day) {
    std::vector<DayBreak> breaks;
    if (split.GetCurrentBreakDate().Day == day && split.HasLogItems()) {
        for (int32_t index = 1; index <= split.BreakCount(); ++index) {
            const auto at = static_cast<int16_t>(index);
            breaks.push_back(
                {split.GetBreakTime(at), split.GetBreak(at, 0, true), split.GetBreakReferences(at)});
        }
        return breaks;
    }
    for (ItemListPtr& items : split.ReadBreaksOfDay(day)) {
        const float time = items->Item(1)->BreakTime();
        breaks.push_back({time, std::move(items), {}});
    }
    // What each is apart from its time, as the log's read gives it to the breaks of the day open.
    std::vector<BreakReferences::Set*> sets;
    for (DayBreak& entry : breaks) {
        entry.Own = BreakReferences::Of(*entry.Items);
        sets.push_back(&entry.Own);
    }
    BreakReferences::UniqueToEach(sets);
    return breaks;
}

// "4-6, 9" for the places 4, 5, 6 and 9.
std::string PlacesText(const std::vector<int32_t>& places) {
    std::string text;
    for (std::size_t n = 0; n < places.size();) {
        std::size_t last = n;
        while (last + 1 < places.size() && places[last + 1] == places[last] + 1) {
            ++last;
        }
        text += (text.empty() ? "" : ", ") + CountText(places[n]);
        if (last > n) {
            text += "-" + CountText(places[last]);
        }
        n = last + 1;
    }
    return text;
}

// "split 1: items 4-10 of 10"
std::string SplitPartText(const cStartupBreakReport::SplitShortfall& split) {
    return "split " + CountText(split.Split) + ": " + (split.NotAired.size() == 1 ? "item " : "items ") +
           PlacesText(split.NotAired) + " of " + CountText(split.Items);
}

std::string JoinedTexts(const std::vector<std::string>& parts, const std::string& separator) {
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : separator) + part;
    }
    return text;
}

using BreakKey = std::pair<int32_t, float>;

// The split's part of the break when it did not air whole there. An item aired where an item of its
// own reference played to its end on the split that day (in this part's play, or where the
// scheduler had it before, or in another part it put it in), or where the item at its place in the
// part's play did (an item of another reference there was another part's, that stood at its time).
bool SplitShortOf(const cAiredBreaks::SplitPart* part, int16_t split, int32_t day, const DayBreak& entry,
                  cAiredBreaks& aired, KnownCarts& known, cStartupBreakReport::SplitShortfall& shortfall) {
    static const cAiredBreaks::SplitPart none;
    const cAiredBreaks::SplitPart& noted = part != nullptr ? *part : none;
    // Most breaks aired whole: told from the note alone, without looking the carts up, where the
    // places noted at its time were this part's items (or noted without their references).
    const bool placesOwn = std::all_of(noted.PlayedKeyAt.begin(), noted.PlayedKeyAt.end(), [&](uint64_t key) {
        return key == 0 || std::binary_search(entry.Own.begin(), entry.Own.end(), key);
    });
    if (placesOwn && PlacesCoverItems(noted.Played.size(), entry.Items)) {
        return false;
    }
    std::vector<PlayedItem> items = PlayedItems(entry.Items, entry.Own, known);
    shortfall.Split = split;
    shortfall.Began = noted.Began || !noted.Played.empty();
    shortfall.Items = static_cast<int32_t>(items.size());
    shortfall.NotAired.reserve(items.size());
    shortfall.References.reserve(items.size());
    for (int32_t place = 1; place <= shortfall.Items; ++place) {
        PlayedItem& item = items[static_cast<std::size_t>(place) - 1];
        const auto at = std::lower_bound(noted.Played.begin(), noted.Played.end(), place);
        const std::size_t index = static_cast<std::size_t>(at - noted.Played.begin());
        const bool playedHere = at != noted.Played.end() && *at == place &&
                                (noted.PlayedKeyAt[index] == 0 || noted.PlayedKeyAt[index] == item.Key);
        if (!playedHere && (item.Key == 0 || !aired.KeyPlayed(split, day, item.Key))) {
            shortfall.NotAired.push_back(place);
            shortfall.References.push_back(std::move(item.Media));
        }
    }
    return !shortfall.NotAired.empty();
}

} // namespace

bool cStartupBreakReport::Shortfall::Began() const {
    return std::any_of(Splits.begin(), Splits.end(), [](const SplitShortfall& split) { return split.Began; });
}

bool cStartupBreakReport::Find(cSplits& splits, const SDate& before, Findings& found) {
    found = Findings{};
    cAiredBreaks* aired = splits.AiredBreaks();
    if (aired == nullptr || aired->Folder().empty() || before.Day <= 0) {
        return false;
    }
    // Yesterday's breaks count when the program ran then: one cut just before midnight is
    // named after a start past it. A station that did not run yesterday has nothing of it to say.
    std::vector<int32_t> days;
    if (aired->DayKept(before.Day - 1)) {
        days.push_back(before.Day - 1);
    }
    days.push_back(before.Day);

    // The carts a day's breaks name are looked up many times over: the library's folder is
    // looked at once for all of them.
    const MediaLibrary::Batch lookups(MediaDatabase.get());
    KnownCarts known;
    std::map<BreakKey, Shortfall> notWhole;
    std::map<std::pair<BreakKey, cAiredBreaks::By>, Shortfall> leftOut;
    std::set<BreakKey> skipped;
    std::set<std::pair<int16_t, BreakKey>> namedBefore;
    // Whether a time of the day exists: every split's breaks share their times.
    std::map<BreakKey, bool> exists;
    const auto timeExists = [&exists](const SDate& at) {
        const auto known = exists.try_emplace({at.Day, at.Seconds}, false);
        if (known.second) {
            known.first->second = DateTimeHelper::LocalTimeExists(at);
        }
        return known.first->second;
    };
    for (const int32_t day : days) {
        for (int16_t n = 1; n <= splits.NumberSplits(); ++n) {
            cSplit* split = splits.Split(n);
            if (split == nullptr) {
                continue;
            }
            for (const DayBreak& entry : BreaksOfDay(*split, day)) {
                const SDate at{day, entry.Time};
                const BreakKey key{day, entry.Time};
                // Each split's part on its own: what another split aired, or had named, says
                // nothing of it. Known by the time it had when it aired or was left out, where the
                // scheduler has moved it since.
                const cAiredBreaks::Break* note = aired->NoteOf(splits.BreakAccount().KnownAs(n, at));
                const cAiredBreaks::SplitPart* part =
                    note != nullptr ? &note->Splits[static_cast<std::size_t>(n)] : nullptr;
                // A part of today's time still to come is the automation's, unless it began
                // already (fired early, or in the first pass of an hour the clocks repeat).
                const bool began = part != nullptr && (part->Began || !part->Played.empty());
                if (day == before.Day && entry.Time >= before.Seconds && !began) {
                    continue;
                }
                if (part != nullptr && part->Named) {
                    namedBefore.insert({n, key});
                    continue;
                }
                if (!began && !timeExists(at)) {
                    skipped.insert(key);
                    continue;
                }
                SplitShortfall shortfall;
                if (!SplitShortOf(part, n, day, entry, *aired, known, shortfall)) {
                    continue;
                }
                const cAiredBreaks::By by = part != nullptr ? part->LeftOutBy : cAiredBreaks::By::None;
                Shortfall& breakShortfall = by != cAiredBreaks::By::None ? leftOut[{key, by}] : notWhole[key];
                if (breakShortfall.Splits.empty()) {
                    breakShortfall.Splits.reserve(static_cast<std::size_t>(splits.NumberSplits()));
                }
                breakShortfall.Break = at;
                breakShortfall.LeftOutBy = by;
                breakShortfall.Splits.push_back(std::move(shortfall));
            }
        }
    }
    for (auto& [key, shortfall] : notWhole) {
        found.NotWhole.push_back(std::move(shortfall));
    }
    for (auto& [key, shortfall] : leftOut) {
        found.LeftOut.push_back(std::move(shortfall));
    }
    for (const BreakKey& key : skipped) {
        found.Skipped.push_back(SDate{key.first, key.second});
    }
    // Counted by break, as the lines name them.
    std::set<BreakKey> namedBreaks;
    for (const auto& [split, key] : namedBefore) {
        namedBreaks.insert(key);
    }
    found.NamedBefore = static_cast<int32_t>(namedBreaks.size());
    return true;
}

std::string cStartupBreakReport::AppLogText(const Shortfall& shortfall) {
    std::vector<std::string> parts;
    for (const SplitShortfall& split : shortfall.Splits) {
        parts.push_back(SplitPartText(split) + " (" + JoinedTexts(split.References, ", ") + ")");
    }
    const std::string when = DateTimeHelper::FormatSD(shortfall.Break, 2);
    if (shortfall.LeftOutBy != cAiredBreaks::By::None) {
        return "[Code:ADT6] The " + when + " break was " + (shortfall.Began() ? "cut short" : "left out") +
               " by " + ByText(shortfall.LeftOutBy) +
               " before this start; not aired: " + JoinedTexts(parts, "; ");
    }
    return shortfall.Began()
               ? "[Code:ADT4] The " + when +
                     " break was cut short before this start; not aired: " + JoinedTexts(parts, "; ")
               : "[Code:ADT3] The " + when +
                     " break did not air before this start; not aired: " + JoinedTexts(parts, "; ");
}

std::string cStartupBreakReport::ByText(cAiredBreaks::By by) {
    return cAiredBreaks::ByText(by);
}

std::string cStartupBreakReport::NamedBeforeText(int32_t count) {
    return count == 1 ? std::string("1 break before this start that did not air whole was named at an "
                                    "earlier start and is not named again")
                      : CountText(count) +
                            " breaks before this start that did not air whole were named at an earlier start "
                            "and are not named again";
}

std::string cStartupBreakReport::SkippedText(const SDate& skipped) {
    return cAutomationLoop::SkippedBreakText(skipped);
}

std::string cStartupBreakReport::NoticeText(const Findings& found, int32_t today) {
    // One line a break, in day and time order, skipped ones among the others.
    std::map<BreakKey, std::string> lines;
    const auto when = [today](const SDate& at) {
        return at.Day == today ? DateTimeHelper::SecondsToText(at.Seconds, 2)
                               : DateTimeHelper::FormatSD(at, 2);
    };
    for (const Shortfall& shortfall : found.NotWhole) {
        std::vector<std::string> parts;
        for (const SplitShortfall& split : shortfall.Splits) {
            parts.push_back(SplitPartText(split));
        }
        lines[{shortfall.Break.Day, shortfall.Break.Seconds}] =
            when(shortfall.Break) + (shortfall.Began() ? " cut short, not aired: " : " did not air: ") +
            JoinedTexts(parts, "; ");
    }
    for (const SDate& skipped : found.Skipped) {
        lines[{skipped.Day, skipped.Seconds}] =
            when(skipped) + " skipped: that time does not exist when the clocks go forward";
    }
    std::string text = lines.size() == 1
                           ? "A break before this start did not air whole:"
                           : CountText(lines.size()) + " breaks before this start did not air whole:";
    std::size_t listed = 0;
    for (const auto& [key, line] : lines) {
        if (listed++ == NoticeBreaks) {
            break;
        }
        text += "\n" + line;
    }
    if (lines.size() > NoticeBreaks) {
        text += "\n... and " + CountText(lines.size() - NoticeBreaks) + " more.";
    }
    return text + "\nThe application log names every item that did not air.";
}

void cStartupBreakReport::Report(cSplits& splits, const SDate& before) {
    Findings found;
    if (!Find(splits, before, found)) {
        TraceReport("No note of aired breaks is kept, so the breaks before the start are not checked");
        return;
    }
    TraceReport("Breaks before the start that did not air whole: " + CountText(found.NotWhole.size()) +
                "; skipped: " + CountText(found.Skipped.size()) +
                "; left out by a command: " + CountText(found.LeftOut.size()) +
                "; named at an earlier start: " + CountText(found.NamedBefore));
    if (found.NamedBefore > 0) {
        Tools45_Common::WriteAppLog("", NamedBeforeText(found.NamedBefore));
    }
    if (found.Empty()) {
        return;
    }
    // In time order, so the application log reads as the day went.
    std::multimap<BreakKey, std::string> lines;
    for (const std::vector<Shortfall>* shortfalls : {&found.NotWhole, &found.LeftOut}) {
        for (const Shortfall& shortfall : *shortfalls) {
            lines.emplace(BreakKey{shortfall.Break.Day, shortfall.Break.Seconds}, AppLogText(shortfall));
        }
    }
    for (const SDate& skipped : found.Skipped) {
        lines.emplace(BreakKey{skipped.Day, skipped.Seconds}, SkippedText(skipped));
    }
    for (const auto& [key, line] : lines) {
        Tools45_Common::WriteAppLog("", line);
    }
    // Each split's part it names, so that a later start names it no more.
    for (const std::vector<Shortfall>* shortfalls : {&found.NotWhole, &found.LeftOut}) {
        for (const Shortfall& shortfall : *shortfalls) {
            for (const SplitShortfall& split : shortfall.Splits) {
                splits.BreakAccount().Named(split.Split, shortfall.Break);
            }
        }
    }
    splits.BreakAccount().Named(found.Skipped);
    // What was left out on purpose is for the record: the operator has nothing to do about it.
    if (found.NotWhole.empty() && found.Skipped.empty()) {
        return;
    }
    // Raised at start, where nobody may be there to close a box: the automation must run.
    MessageService::Notice(NoticeText(found, before.Day), MessageService::Icon::Exclamation, NoticeCause,
                           AppInfo::Title());
}
