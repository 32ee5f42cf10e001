// The start-up's word on today's breaks that passed before the program started.
#include "mainwindow/cStartupBreakReport.h"

#include "coordinator/cSplits.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/PlayLogFile.h"
#include "foundation/Tools45_Common.h"
#include "foundation/cAiredBreaks.h"
#include "foundation/twGeneral.h"
#include "platform/AppInfo.h"
#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/MessageService.h"
#include "playout/ItemList.h"
#include "playout/LogItem.h"
#include "playout/MediaLibrary.h"
#include "playout/PlayLog.h"
#include "playout/Playout.h"
#include "split/cSplit.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace {

// The log player's marker line of a stretched break, which plays nothing itself.
constexpr const char* kStretchMarkerReference = "TSTRETCH";
// A log holds at most this many breaks (the collection's 16-bit index).
constexpr int32_t kMostLogBreaks = 32767;

void TraceReport(const std::string& text) {
    twGeneral::DebugLog(text, 5, 0);
}

std::string CountText(int32_t value) {
    return GeneralHelper::LongToText(value);
}

// Only the play-log file says what aired; a program that keeps none cannot tell.
bool PlayLogFileKept() {
    return PlayoutSystem != nullptr && PlayoutSystem->PlayLog() != nullptr &&
           std::dynamic_pointer_cast<PlayLogFile>(PlayoutSystem->PlayLog()->Writer()) != nullptr;
}

// The media references of the items the log player plays, in its order: the player numbers
// its plays by these places, and the play log records them so.
std::vector<std::string> PlayedReferences(const ItemListPtr& items) {
    std::vector<std::string> references;
    if (items == nullptr || MediaDatabase == nullptr) {
        return references;
    }
    for (int32_t position = 1; position <= items->Count(); ++position) {
        const LogItemPtr item = items->Item(position);
        if (item == nullptr || item->HDReference().empty() ||
            item->HDReference() == kStretchMarkerReference || !MediaDatabase->Exists(item->HDReference())) {
            continue;
        }
        references.push_back(item->HDReference());
    }
    return references;
}

// The split's breaks of the day in time order: those loaded when the day's log is the one it
// has open, else those of the day's log file.
std::vector<cAiredBreaks::LogBreak> BreaksOfDay(cSplit& split, int32_t day) {
    std::vector<cAiredBreaks::LogBreak> breaks;
    if (split.GetCurrentBreakDate().Day == day && split.HasLogItems()) {
        for (int32_t index = 1; index <= std::min(split.BreakCount(), kMostLogBreaks); ++index) {
            const auto at = static_cast<int16_t>(index);
            breaks.push_back({split.GetBreakTime(at), PlayedReferences(split.GetBreak(at, 0, true))});
        }
        return breaks;
    }
    float time = 0.0f;
    while (static_cast<int32_t>(breaks.size()) < kMostLogBreaks) {
        const ItemListPtr items = split.GetFirstBreakFromFile(day, time);
        if (items == nullptr) {
            break;
        }
        breaks.push_back({time, PlayedReferences(items)});
        time += 0.01f;
    }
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

} // namespace

bool cStartupBreakReport::Shortfall::Began() const {
    return std::any_of(Splits.begin(), Splits.end(), [](const SplitShortfall& split) { return split.Began; });
}

bool cStartupBreakReport::Find(cSplits& splits, const SDate& before, std::vector<Shortfall>& found) {
    found.clear();
    if (!PlayLogFileKept() || before.Day <= 0) {
        return false;
    }
    cAiredBreaks aired;
    if (!aired.ReadDay(before.Day)) {
        return false;
    }
    std::map<float, Shortfall> byTime;
    for (int16_t n = 1; n <= splits.NumberSplits(); ++n) {
        cSplit* split = splits.Split(n);
        if (split == nullptr) {
            continue;
        }
        const std::vector<cAiredBreaks::LogBreak> breaks = BreaksOfDay(*split, before.Day);
        for (std::size_t index = 0; index < breaks.size() && breaks[index].Time < before.Seconds; ++index) {
            const std::vector<std::string>& references = breaks[index].References;
            if (references.empty()) {
                continue;
            }
            std::set<int32_t> played;
            for (const cAiredBreaks::Play& play : aired.PlaysOfBreak(n, before.Day, breaks, index)) {
                played.insert(play.Number);
            }
            SplitShortfall shortfall;
            shortfall.Split = n;
            shortfall.Began = !played.empty();
            shortfall.Items = static_cast<int32_t>(references.size());
            for (int32_t place = 1; place <= shortfall.Items; ++place) {
                if (played.count(place) == 0) {
                    shortfall.NotAired.push_back(place);
                    shortfall.References.push_back(references[static_cast<std::size_t>(place) - 1]);
                }
            }
            if (shortfall.NotAired.empty()) {
                continue;
            }
            Shortfall& entry = byTime[breaks[index].Time];
            entry.Break = SDate{before.Day, breaks[index].Time};
            entry.Splits.push_back(std::move(shortfall));
        }
    }
    for (auto& [time, shortfall] : byTime) {
        found.push_back(std::move(shortfall));
    }
    return true;
}

std::string cStartupBreakReport::AppLogText(const Shortfall& shortfall) {
    std::vector<std::string> parts;
    for (const SplitShortfall& split : shortfall.Splits) {
        parts.push_back(SplitPartText(split) + " (" + JoinedTexts(split.References, ", ") + ")");
    }
    const std::string when = DateTimeHelper::FormatSD(shortfall.Break, 2);
    return shortfall.Began()
               ? "[Code:ADT4] The " + when +
                     " break was cut short before this start; not aired: " + JoinedTexts(parts, "; ")
               : "[Code:ADT3] The " + when +
                     " break did not air before this start; not aired: " + JoinedTexts(parts, "; ");
}

std::string cStartupBreakReport::NoticeText(const std::vector<Shortfall>& found) {
    std::string text = found.size() == 1 ? "A break of today before this start did not air whole:"
                                         : CountText(static_cast<int32_t>(found.size())) +
                                               " breaks of today before this start did not air whole:";
    for (std::size_t n = 0; n < found.size() && n < NoticeBreaks; ++n) {
        std::vector<std::string> parts;
        for (const SplitShortfall& split : found[n].Splits) {
            parts.push_back(SplitPartText(split));
        }
        text += "\n" + DateTimeHelper::SecondsToText(found[n].Break.Seconds, 2) +
                (found[n].Began() ? " cut short, not aired: " : " did not air: ") + JoinedTexts(parts, "; ");
    }
    if (found.size() > NoticeBreaks) {
        text += "\n... and " + CountText(static_cast<int32_t>(found.size() - NoticeBreaks)) + " more.";
    }
    return text + "\nThe application log names every item that did not air.";
}

void cStartupBreakReport::Report(cSplits& splits, const SDate& before) {
    std::vector<Shortfall> found;
    if (!Find(splits, before, found)) {
        // Without a play log nothing is said, rather than every break named as lost.
        if (!PlayLogFileKept() || before.Day <= 0) {
            TraceReport("No play log is kept, so the breaks before the start are not checked");
            return;
        }
        const std::string text = "[Code:ADT5] The breaks of today before this start could not be checked: "
                                 "the play log could not be read";
        Tools45_Common::WriteAppLog("", text);
        MessageService::Notice(text, MessageService::Icon::Exclamation, NoticeCause, AppInfo::Title());
        return;
    }
    TraceReport("Breaks of today before the start that did not air whole: " +
                CountText(static_cast<int32_t>(found.size())));
    if (found.empty()) {
        return;
    }
    for (const Shortfall& shortfall : found) {
        Tools45_Common::WriteAppLog("", AppLogText(shortfall));
    }
    // Raised at start, where nobody may be there to close a box: the automation must run.
    MessageService::Notice(NoticeText(found), MessageService::Icon::Exclamation, NoticeCause,
                           AppInfo::Title());
}
