// The state of the item in one player: the player's status, which item it is (by date-time
// or by number) and how far it has got, with the display status, its colour and the
// `status` fragment of the status XML derived from it.
#pragma once

#include "platform/SDate.h"

#include <cstdint>
#include <string>

class cItemStatus {
public:
    // Number of the item, used when no item date is set.
    int32_t ItemNumber = 0;
    // The player's status (the engine's status codes; 18 closed).
    int32_t PlayerStatus = 18;
    bool NearEnd = false;
    bool ReachedExtro = false;
    bool AudioCompleted = false;
    // Kept for whoever holds the status; nothing here reads it.
    int16_t playerIndex = 0;

    cItemStatus();

    // Clears NearEnd, ReachedExtro and AudioCompleted.
    void ClearNotifications();
    // Back to closed with the flags cleared; with ResetReferences also no item date and item 0.
    void Reset(bool ResetReferences);
    void ResetItemDate();
    bool IsItemDate(const SDate& sdCompare) const;
    SDate GetItemDate() const { return m_itemDate; }
    void SetItemDate(const SDate& sdNewDate) { m_itemDate = sdNewDate; }

    // 0 not cued or playing, 1 cued, 2 playing, 3 near its end, 4 past its extro, 5 completed.
    int32_t DisplayStatus() const;
    // The colour of a display status as 0x00BBGGRR: 1 yellow, 2 blue, 3 green, 4 magenta,
    // 6 red, any other value white.
    static uint32_t GetDisplayStatusColour(int32_t NewStatus);
    // "<status><mode>…</mode>", the item as "<itemDate>…Z</itemDate>" (when a date with a
    // day above 0 is set) or "<number>…</number>", each flag that is set as "true", "</status>".
    std::string GetStatusXML() const;

private:
    // A day of 0 or less means no date.
    SDate m_itemDate{0, 0.0f};
};

namespace LumoraNet4_CommonFN {

// The word a status document's `mode` element carries for a player status ("playing",
// "cued" ...; "unknown" for any other value).
std::string GetPlayerStatusName(int32_t status);

} // namespace LumoraNet4_CommonFN
