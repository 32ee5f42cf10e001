// The record of one play: what a player played, when, for how long and where.
#pragma once

#include "playout/HDItem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct PlayLogRecord;
using PlayLogRecordPtr = std::shared_ptr<PlayLogRecord>;

// A player fills the play's own fields; completing the record adds where it was played.
struct PlayLogRecord {
    // What kind of record it is (25 for the plays of this program).
    int32_t RecordType = 0;
    // The kind of play (1 an item played) and where the command came from (2 a log).
    int32_t Kind = 0;
    int32_t Origin = 0;
    // The player that played it (split number + 1000 for a split's players).
    int32_t SourceId = 0;
    int32_t StationId = 0;
    std::string MachineName;
    std::string UserName;
    // The day (local day serial) and the time of day in seconds at which the play started.
    int32_t StartDay = 0;
    float StartTime = 0;
    // Seconds actually played.
    float Duration = 0;
    // The media item played; the record of a whole list carries the reference "LIST".
    HDItemPtr HDItem;
    std::string Category;
    // The scheduler reference of the item.
    std::string Description;
    // The number the player gives the play within its list, 0 for none.
    int32_t Number = 0;
    // The hardware lines that were on, "{card:line}-1" entries joined with ",".
    std::string HardwareState;

    // The names of the columns a play-log file holds, in order.
    static std::vector<std::string> FieldNames();
    // The record's values in the same order: numbers as the system writes them, the media
    // item as its reference and title ("" without one), texts as they are.
    std::vector<std::string> FieldTexts() const;
};
