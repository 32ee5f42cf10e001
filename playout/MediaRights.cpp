// Which media ids a user of the users directory may edit.
#include "playout/MediaRights.h"

#include <charconv>

namespace {

std::string TrimSpaces(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool ParseId(const std::string& text, int32_t& value) {
    const std::string trimmed = TrimSpaces(text);
    auto [ptr, ec] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    return !trimmed.empty() && ec == std::errc() && ptr == trimmed.data() + trimmed.size();
}

} // namespace

bool MediaRights::CanEdit(int32_t mediaId) const {
    std::size_t start = 0;
    while (start <= m_text.size()) {
        std::size_t comma = m_text.find(',', start);
        if (comma == std::string::npos) {
            comma = m_text.size();
        }
        const std::string part = TrimSpaces(m_text.substr(start, comma - start));
        start = comma + 1;
        if (part == "*") {
            return true;
        }
        int32_t low = 0;
        int32_t high = 0;
        // The dash of a range comes after the first id (which may carry a sign of its own).
        const std::size_t dash = part.find('-', 1);
        if (dash != std::string::npos) {
            if (ParseId(part.substr(0, dash), low) && ParseId(part.substr(dash + 1), high) &&
                mediaId >= low && mediaId <= high) {
                return true;
            }
        } else if (ParseId(part, low) && mediaId == low) {
            return true;
        }
    }
    return false;
}
