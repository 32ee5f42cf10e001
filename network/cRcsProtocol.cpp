// cRcsProtocol: the RCS serial stream's items and the status element.
#include "network/cRcsProtocol.h"

#include "foundation/twGeneral.h"
#include "network/cCommandLine.h"
#include "platform/GeneralHelper.h"

namespace {

// Cuts the front item off a buffer of serial text and reads the fields of items already cut. A
// caller loops on TakeItem until it returns false and picks the reader that fits each item's kind.
// Nothing is kept between calls: an unfinished item waits in the caller's buffer.
char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// One pass over the input, so the ampersand that a replacement brings in is not escaped a second
// time.
std::string AttributeValue(const std::string& value) {
    std::string escaped;
    for (const char c : value) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
            break;
        }
    }
    return escaped;
}

} // namespace

bool cRcsProtocol::TakeItem(std::string& buffer, Item& item) {
    if (buffer.empty()) {
        return false;
    }
    // An unknown first character leaves as a Skipped item of length 1, so the stream finds its
    // next item again one character at a time.
    std::size_t length = 1;
    ItemKind kind = ItemKind::Skipped;
    switch (Upper(buffer[0])) {
    case '@':
        kind = ItemKind::Key;
        length = KeyLength;
        break;
    case 'Y':
        kind = ItemKind::Cue;
        length = CuePacketLength;
        break;
    case '<': {
        // Until the closing bracket arrives, everything behind an open element waits too.
        const std::size_t close = buffer.find('>');
        if (close == std::string::npos) {
            return false;
        }
        kind = ItemKind::Element;
        length = close + 1;
        break;
    }
    default:
        break;
    }
    if (buffer.size() < length) {
        return false;
    }
    item.Kind = kind;
    item.Text = buffer.substr(0, length);
    buffer.erase(0, length);
    return true;
}

int16_t cRcsProtocol::KeyNumber(char key) {
    // Lower-case letters are the same keys: their character codes must not give keys 33 to 52.
    const char upper = Upper(key);
    return upper >= 'A' && upper <= 'T' ? static_cast<int16_t>(upper - 'A' + 1) : 0;
}

bool cRcsProtocol::IsUnusedKey(char key) {
    const char upper = Upper(key);
    return upper >= 'U' && upper <= 'Y';
}

std::optional<float> cRcsProtocol::CueSeconds(const std::string& packet) {
    // The time fills indexes 2 to 9, hence at least 10 characters; index 1 is not looked at.
    if (packet.size() < 10) {
        return std::nullopt;
    }
    const std::optional<double> seconds = GeneralHelper::ReadTimeText(packet.substr(2, 8), 2);
    if (!seconds) {
        return std::nullopt;
    }
    return static_cast<float>(*seconds);
}

std::optional<int16_t> cRcsProtocol::CueOffset(const std::string& packet) {
    // The offset fills indexes 11 to 13. A packet too short to reach index 11 counts as blank,
    // which gives 0 and keeps substr from throwing.
    const std::string field = packet.size() < 12 ? std::string() : packet.substr(11, 3);
    if (field.find_first_not_of(' ') == std::string::npos) {
        return int16_t{0};
    }
    return cCommandLine::Number(field);
}

bool cRcsProtocol::IsMasterElement(const std::string& element) {
    if (element.empty() || element[0] != '<') {
        return false;
    }
    // For "<Master/>" the "/" is at index 7, so 6 characters from index 1 are compared.
    const std::size_t end = element.find_first_of(" />", 1);
    return twGeneral::UpperCase(element.substr(1, end == std::string::npos ? std::string::npos : end - 1)) ==
           "MASTER";
}

std::string cRcsProtocol::SlaveStatusElement(const std::string& host, const std::string& port) {
    return "<Slave status=\"OK\" host=\"" + AttributeValue(host) + "\" port=\"" + AttributeValue(port) +
           "\" />";
}
