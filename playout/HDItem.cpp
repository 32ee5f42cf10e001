// A media item of the media library: one cart with its texts, its audio and its markers.
#include "playout/HDItem.h"

#include "platform/GeneralHelper.h"

#include <charconv>

namespace {

} // namespace

// Keeps a cart's times as recorded and works out the reported ones on each call, so a changed
// stretch ratio takes effect without touching the stored values. Factor supplies the multiplier
// for the intro end, the audio length and the total length. ToText and ToXml go through the same
// getters with option 1, so both give times as played. Marker actions lie in a map keyed by code,
// which SetMarkerAction keeps free of unknown codes.
std::string HDItem::Artist(int32_t index) const {
    if (index < 1 || index > 3) {
        return "";
    }
    return m_artists[static_cast<std::size_t>(index - 1)];
}

void HDItem::SetArtist(int32_t index, const std::string& text) {
    if (index >= 1 && index <= 3) {
        m_artists[static_cast<std::size_t>(index - 1)] = text;
    }
}

// A ratio of 1.25 reports 40 recorded seconds as 50 for option 1 and as 40 for option 0. A zero or
// negative ratio falls back to 1.0, so it cannot turn a length into 0.
float HDItem::Factor(int32_t option) const {
    return option == 1 && m_timeStretchRatio > 0 ? m_timeStretchRatio : 1.0f;
}

float HDItem::IntroEnd(int32_t option) const {
    return m_introEnd * Factor(option);
}

float HDItem::AudioLength(int32_t option) const {
    double length = m_fileLength;
    // The extro is in recorded seconds, so it is applied before the factor, and it counts only
    // inside the audio: 200 seconds with an extro of 180 give 180, with 250 or -1 they give 200.
    if (m_extro >= 0 && m_extro < length) {
        length = m_extro;
    }
    return static_cast<float>(length) * Factor(option);
}

float HDItem::TotalLength(int32_t option) const {
    return static_cast<float>(m_fileLength) * Factor(option);
}

float HDItem::StartPosition(int32_t) const {
    return 0.0f;
}

std::optional<ItemMarkerAction> HDItem::MarkerAction(int32_t code) const {
    auto found = m_markers.find(code);
    if (found == m_markers.end()) {
        return std::nullopt;
    }
    return found->second;
}

bool HDItem::SetMarkerAction(int32_t code, const std::optional<ItemMarkerAction>& action) {
    if (!ItemMarkerAction::IsMarkerCode(code)) {
        return false;
    }
    if (action) {
        m_markers[code] = *action;
    } else {
        // Removing an action that was not set changes nothing and still returns True.
        m_markers.erase(code);
    }
    return true;
}

std::string HDItem::ToText() const {
    std::string text = "!TWHardDiskItem";
    auto add = [&text](const std::string& key, const std::string& value) {
        text += " " + key + "=" + GeneralHelper::EscapeText(value);
    };
    add("Reference", m_reference);
    add("Title", m_title);
    for (int32_t index = 1; index <= 3; ++index) {
        add("Artist" + GeneralHelper::LongToText(index), Artist(index));
    }
    add("Category", m_category);
    add("AudioLength", GeneralHelper::SingleToText(AudioLength(1)));
    add("TotalLength", GeneralHelper::SingleToText(TotalLength(1)));
    add("IntroEnd", GeneralHelper::SingleToText(IntroEnd(1)));
    add("EndType", GeneralHelper::LongToText(m_endType));
    add("Excluded", m_excluded ? "1" : "0");
    return text;
}

std::string HDItem::ToXml() const {
    std::string xml = "<hdItem";
    auto add = [&xml](const std::string& name, const std::string& value) {
        xml += " " + name + "=\"" + GeneralHelper::XmlEscape(value) + "\"";
    };
    add("reference", m_reference);
    add("title", m_title);
    for (int32_t index = 1; index <= 3; ++index) {
        add("artist" + GeneralHelper::LongToText(index), Artist(index));
    }
    add("category", m_category);
    add("audioLength", GeneralHelper::SingleToText(AudioLength(1)));
    add("totalLength", GeneralHelper::SingleToText(TotalLength(1)));
    add("introEnd", GeneralHelper::SingleToText(IntroEnd(1)));
    add("endType", GeneralHelper::LongToText(m_endType));
    add("excluded", m_excluded ? "true" : "false");
    return xml + "/>";
}
