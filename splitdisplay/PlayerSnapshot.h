// What the player tiles read of an engine player at one moment: its status, play state,
// times and the numbers of the media item it holds.
#pragma once

#include "audio/Player.h"

#include <cstdint>
#include <string>

struct PlayerSnapshot {
    int32_t Status = PlayerStatus::Closed;
    // 5, 10, 15 or 20 while an item plays (Player::PlayState); anything else shows no progress.
    int32_t PlayState = 0;
    // Real seconds, as the engine reports them.
    double Position = 0;
    double Length = 0;
    float SecondsRemaining = 0;

    // The media item held (Player::CurrentHDItem); its numbers as played (option 1).
    bool HasItem = false;
    std::string Reference;
    std::string Title;
    float TotalLength = 0;
    float AudioLength = 0;
    float StartPosition = 0;
    float EndPosition = 0;
    float HDInEnValue = 0;

    static PlayerSnapshot Of(const Player& player);
};
