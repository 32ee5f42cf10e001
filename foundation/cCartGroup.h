// One split group's shared definition: its name, whether it mutes the network source, how
// its items are chosen and the length it must fill.
#pragma once

#include <cstdint>
#include <string>

class cCartGroup {
public:
    // The name shown on the group's button; empty when no name is set.
    std::string GroupName;
    // Not 0: the group mutes the network source line while it plays (the editor sets -1).
    int16_t Mute = 0;
    // 0: each split's items play in order; 1: at random.
    int32_t SelectionMode = 0;
    // Seconds the group must fill when split groups are stretched; 0: no requirement.
    float RequiredLength = 0.0f;
};
