#pragma once

#include "bench/BenchStation.h"
#include "platform/MessageService.h"

#include <cstdint>
#include <string>
#include <vector>

class cSplits;

// The broadcast day's station with every split's log of the day replaced by one of a break
// every minute, eight of the library's carts each, opened on every split: the full day a
// station's scheduler delivers.
class MinuteDay {
public:
    static constexpr int32_t kBreaksADay = 24 * 60;
    static constexpr int32_t kCartsABreak = 8;
    // 14 July 2026.
    static int32_t DayNumber();

    MinuteDay();
    MinuteDay(const MinuteDay&) = delete;
    MinuteDay& operator=(const MinuteDay&) = delete;

    // The first splits' logs of the day (every split's by default) written again into the
    // scheduler's folder, newer than the working copy; with day 1 the next day's.
    bool Deliver(int16_t splits = Scenario::BroadcastDay::kSplits, int32_t day = 0);
    // The note of a day on which every split aired every break whole, or none.
    void NoteTheDay(bool aired);

    std::string Folder() const;
    bool Loaded() const { return m_loaded; }
    cSplits& Coordinator() { return m_station.Coordinator(); }
    MessageService::RecordingBackend& Messages() { return m_station.Station().Messages; }

private:
    BenchStation m_station;
    std::vector<std::string> m_logs;
    bool m_loaded = false;
};
