// The answer to GET CG INS (CARTGROUP INFOS): for each group asked, in the order asked,
// ",<group>|<shortest>|<longest>|<name>|<priority>". A line may name thousands of groups;
// each group's lengths (a look at every split's carts) is worked out once, a few at a time.
#pragma once

#include "network/SlicedAnswer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class cSplits;

class CartGroupInfosAnswer : public SlicedAnswer {
public:
    CartGroupInfosAnswer(const std::string& prefix, std::vector<int16_t> groups, cSplits* splits);

    bool Step(std::chrono::nanoseconds budget) override;
    bool Refused() const override { return false; }
    std::string TakeLine() override { return std::move(m_line); }

    // Shortest, longest and priority length of the group (0, 0 and -1 when none is known).
    struct Lengths {
        float Shortest = 0;
        float Longest = 0;
        float Priority = -1;
    };
    static Lengths LengthsOfGroup(cSplits* splits, int16_t group);
    // The group's name, escaped for a protocol field; "" for none.
    static std::string GroupName(cSplits* splits, int16_t group);

private:
    std::string m_line;
    std::vector<int16_t> m_groups;
    cSplits* m_splits;
    // Each group's entry once it is known, by group number.
    std::vector<std::optional<std::string>> m_known;
    std::size_t m_written = 0;
};
