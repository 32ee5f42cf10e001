// What the coordinator's operation files share: the hardware items they switch, the ranges
// of group and player numbers, and their trace line form.
#pragma once

#include "foundation/twGeneral.h"

#include <cstdint>
#include <string>

namespace cSplitsShared {

// The status output items: action 151 with these first parameters.
constexpr int16_t kStatusAction = 151;
constexpr int16_t kAudioRunEnded = 2;
constexpr int16_t kAudioRunning = 3;
constexpr int16_t kBreakRunning = 4;
// "Group Active": action 258 with the group number.
constexpr int16_t kGroupActiveAction = 258;
// An action parameter that matches any stored value.
constexpr int16_t kAnyValue = 255;

// Output values.
constexpr int32_t kOff = 0;
constexpr int32_t kOn = 1;
constexpr int32_t kPulse = 3;

constexpr int16_t kFirstGroup = 1;
constexpr int16_t kLastGroup = 400;
constexpr int16_t kCartGroupPlayers = 4;

inline bool IsGroupNumber(int16_t GroupNo) {
    return GroupNo >= kFirstGroup && GroupNo <= kLastGroup;
}

inline bool IsPlayerNumber(int16_t Player) {
    return Player >= 1 && Player <= kCartGroupPlayers;
}

inline const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

// The coordinator's trace lines are written at the normal level.
inline void Trace(const std::string& text, int32_t indentCode = 0) {
    twGeneral::DebugLog(text, 5, indentCode);
}

} // namespace cSplitsShared
