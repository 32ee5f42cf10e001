// The full day of twelve splits the benchmarks of log deliveries share.
#include "bench/MinuteDay.h"

#include "coordinator/cSplits.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/Tools45_Common.h"
#include "foundation/cAiredBreaks.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "split/AdvertLog_FN.h"
#include "split/cSplit.h"

#include <cstdio>
#include <filesystem>

using Scenario::BroadcastDay;

// Builds one log text per split in memory, a break every minute, and writes those texts out as the
// scheduler's files at each delivery. The constructor loads the station, makes the texts, delivers
// them and only then opens the day, so a failure on the way leaves Loaded() false. Later
// deliveries reuse the same texts. NoteTheDay works from the breaks the splits hold, so it needs
// the day opened first.
int32_t MinuteDay::DayNumber() {
    return DateTimeHelper::DayFromYMD(2026, 7, 14);
}

MinuteDay::MinuteDay() : m_station(DayNumber()) {
    if (!m_station.Load(0)) {
        return;
    }
    std::vector<const Scenario::DayCart*> carts;
    for (const Scenario::DayCart& cart : m_station.Plan().Carts()) {
        if (!cart.Missing) {
            carts.push_back(&cart);
        }
    }
    for (int16_t n = 1; n <= BroadcastDay::kSplits; ++n) {
        std::string text;
        for (int32_t minute = 0; minute < kBreaksADay; ++minute) {
            for (int32_t k = 0; k < kCartsABreak; ++k) {
                // The minute moves the choice by three carts, the place by seven and the split by
                // one, wrapped at the list's size: split 1 at minute 2 starts from index 7, then
                // takes 14.
                const Scenario::DayCart& cart =
                    *carts[static_cast<std::size_t>(minute * 3 + k * 7 + n) % carts.size()];
                text +=
                    AdvertLog_FN::MakeLogLineAtTime(static_cast<float>(minute * 60), "", cart.Reference,
                                                    cart.Title, "S" + std::to_string(minute),
                                                    static_cast<float>(cart.Seconds), false, "", 0) +
                    "\r\n";
            }
        }
        m_logs.push_back(text);
    }
    if (!Deliver()) {
        return;
    }
    Scenario::OpenDay(Coordinator(), DayNumber());
    Tools45_Common::OpenAppLog(m_station.Root() + "/AppLogs", Tools45_Common::AppLogDaily);
    // Split 1 stands for all of them; the other splits' counts are not compared.
    m_loaded = Coordinator().Split(1)->BreakCount() == kBreaksADay;
    if (!m_loaded) {
        std::fprintf(stderr, "Split 1 holds %d breaks\n", Coordinator().Split(1)->BreakCount());
    }
}

bool MinuteDay::Deliver(int16_t splits, int32_t day) {
    for (int16_t n = 1; n <= splits; ++n) {
        // The day goes into the file name only: the text holds seconds from midnight, so it serves
        // any day. Texts are stored from 0, and splits must not exceed their number.
        const std::string path = Coordinator().Split(n)->GetSourceLogFileName(DayNumber() + day, false);
        if (!FileHelper::WriteWholeFileUnsynced(path, m_logs[static_cast<std::size_t>(n) - 1])) {
            std::fprintf(stderr, "The log of split %d could not be written\n", n);
            return false;
        }
    }
    return true;
}

void MinuteDay::NoteTheDay(bool aired) {
    // Cleared in both cases: for a day not aired, the missing folder is the whole result.
    std::filesystem::remove_all(Folder());
    // The coordinator reads the note afresh at its next question.
    Coordinator().AiredBreaks()->ForgetForTests();
    if (!aired) {
        return;
    }
    cAiredBreaks note(Folder());
    for (int16_t n = 1; n <= BroadcastDay::kSplits; ++n) {
        cSplit& split = *Coordinator().Split(n);
        for (int16_t index = 1; index <= split.BreakCount(); ++index) {
            const SDate at{DayNumber(), split.GetBreakTime(index)};
            note.NoteBegan(n, at);
            const ItemListPtr items = split.GetBreak(index, 0, true);
            // Places in a break count from 1, as breaks and splits do.
            for (int32_t place = 1; place <= items->Count(); ++place) {
                note.NotePlayed(n, at, place);
            }
        }
    }
}

std::string MinuteDay::Folder() const {
    return ToolDataFolder + "/AiredBreaks";
}
