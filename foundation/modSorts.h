// The in-memory Shell sort that orders a block of fixed-size records through a compare
// routine, and the compare routine of signed 32-bit keys.
#pragma once

#include <cstdint>
#include <type_traits>

namespace modSorts {

// Orders count records from start so that no record belongs after the next one, with the
// gap sequence 1, 4, 13, 40, ... (h = 3h + 1). compare(a, b) greater than 0 (read as a
// signed 16-bit number) means that a belongs after b; its second record may be the sort's
// one-record buffer. Records are moved as whole values. Not stable: records that compare
// equal may change their order. A count below 2 leaves the block unchanged.
template <typename Record, typename Compare>
void ShellSortMemory(Record* start, int32_t count, Compare compare) {
    static_assert(std::is_trivially_copyable_v<Record>, "records are moved as raw bytes");
    if (start == nullptr || count < 2) {
        return;
    }
    const auto after = [&compare](const Record& a, const Record& b) {
        return static_cast<int16_t>(compare(a, b)) > 0;
    };
    int64_t h = 0;
    while (h <= count) {
        h = 3 * h + 1;
    }
    Record buffer;
    for (int64_t gap = h / 3; gap >= 1; gap /= 3) {
        for (int64_t i = gap; i < count; ++i) {
            if (!after(start[i - gap], start[i])) {
                continue;
            }
            buffer = start[i];
            int64_t j = i;
            while (j - gap >= 0 && after(start[j - gap], buffer)) {
                start[j] = start[j - gap];
                j -= gap;
            }
            start[j] = buffer;
        }
    }
}

// -1, 0 or 1 as the first signed 32-bit key is smaller than, equal to or greater than the
// second: with it the sort orders records by such a key, ascending.
int16_t CompareLongs(int32_t a, int32_t b);

} // namespace modSorts
