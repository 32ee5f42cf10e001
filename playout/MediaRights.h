// Which media ids a user of the users directory may edit.
#pragma once

#include <cstdint>
#include <string>

// Kept as text: "*" every media id, "" none, otherwise ids and ranges joined by ","
// ("100-199,250").
class MediaRights {
public:
    MediaRights() = default;
    explicit MediaRights(const std::string& text) : m_text(text) {}

    const std::string& Text() const { return m_text; }
    bool CanEdit(int32_t mediaId) const;

private:
    std::string m_text;
};
