// The compare routine of signed 32-bit keys.
#include "foundation/modSorts.h"

namespace modSorts {

int16_t CompareLongs(int32_t a, int32_t b) {
    if (a == b) {
        return 0;
    }
    return a < b ? -1 : 1;
}

} // namespace modSorts
