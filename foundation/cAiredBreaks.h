// What this station's log players aired on a day, read back from the day's play-log file, so
// that a program started again knows which breaks have aired without having seen them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class cAiredBreaks {
public:
    // One play-log record of a split's log player: an item of a break that began.
    struct Play {
        int16_t Split = 0;
        int32_t StartDay = 0;
        float StartTime = 0;
        float Duration = 0;
        // The item's place, from 1, among the items of its break that played in the list (an
        // item whose media is missing is not in the list).
        int32_t Number = 0;
        std::string Reference;
    };

    // A break of a split's log of the day: its time and the media references of its items.
    struct LogBreak {
        float Time = 0;
        std::vector<std::string> References;
    };

    // Reads the records of a play-log file (PlayLogFile's layout) that a split's players wrote
    // while playing a list; those of the other players are left out. A missing file is a day
    // with no plays. False (and no plays) when the file is there but cannot be read.
    bool ReadFile(const std::string& file);
    // Reads the day's file of the station's play log (the play-log file writer the program
    // installs in PlayoutSystem); a day with no plays when the program has none.
    bool ReadDay(int32_t day);

    const std::vector<Play>& Plays() const { return m_plays; }

    // The plays of one break of the split's log: each run of the split's list plays of the day
    // (items numbered up from the first) belongs to the latest break whose time is not after
    // the run's start, when the items it played are among that break's items; a run
    // that matches no break (a split group played as a list) belongs to none. breaks are the
    // split's breaks of the day in time order; index picks one of them (0-based). The plays
    // come in the order they were written.
    std::vector<Play> PlaysOfBreak(int16_t split, int32_t day, const std::vector<LogBreak>& breaks,
                                   std::size_t index) const;
    // Whether the break began on the split: some item of it played.
    bool BreakBegan(int16_t split, int32_t day, const std::vector<LogBreak>& breaks,
                    std::size_t index) const {
        return !PlaysOfBreak(split, day, breaks, index).empty();
    }

private:
    std::vector<Play> m_plays;
};
