// The serial I/O controller's messages and its bounded receive buffer.
#include "hardware/cSerialControllerBuffer.h"

#include "foundation/twGeneral.h"
#include "platform/GeneralHelper.h"

namespace {

bool IsLineEnd(char character) {
    return character == '\r' || character == '\n';
}

} // namespace

std::string cSerialControllerBuffer::ConfigureMessage(int32_t inputMask) {
    return "!C" + GeneralHelper::LongToText(inputMask) + "\r";
}

std::string cSerialControllerBuffer::WriteMessage(int32_t outputMask) {
    return "!W" + GeneralHelper::LongToText(outputMask) + "\r";
}

std::string cSerialControllerBuffer::ReadRequest() {
    return "!R\r";
}

// Accepts a lower-case "i" as well, so it also works on text that did not pass through Append. The
// size test comes first because it keeps line[1] within the string, and mask is written only on
// success, so a caller's value survives a refused line.
bool cSerialControllerBuffer::ParseInputMask(const std::string& line, int32_t& mask) {
    if (line.size() < 2 || line[0] != '!' || (line[1] != 'I' && line[1] != 'i')) {
        return false;
    }
    std::size_t position = 2;
    while (position < line.size() && line[position] == ' ') {
        ++position;
    }
    int32_t value = 0;
    std::size_t digits = 0;
    for (; position < line.size() && line[position] >= '0' && line[position] <= '9'; ++position) {
        value = value * 10 + (line[position] - '0');
        // Stops the value growing once it is out of range, however many digits follow.
        if (value > 255) {
            return false;
        }
        ++digits;
    }
    while (position < line.size() && line[position] == ' ') {
        ++position;
    }
    // The digit count tells "!I0", a valid mask of 0, from a bare "!I". The position test refuses
    // leftovers such as "!I12X" or "!I1 2".
    if (digits == 0 || position != line.size()) {
        return false;
    }
    mask = value;
    return true;
}

cSerialControllerBuffer::cSerialControllerBuffer(int16_t cardNumber) : m_cardNumber(cardNumber) {}

void cSerialControllerBuffer::Trace(const std::string& text) const {
    twGeneral::DebugLog("Serial I/O Card " + GeneralHelper::LongToText(m_cardNumber) + ": " + text, 5, 0);
}

// Works one character at a time on state that outlasts the call, so a message split over two
// receives is joined: "!I1" and then "2" with a CR gives the line "!I12". An empty m_partial means
// that no line has begun.
void cSerialControllerBuffer::Append(const std::string& text) {
    std::size_t noise = 0;
    for (const char character : twGeneral::UpperCase(text)) {
        if (m_partial.empty()) {
            if (character == '!') {
                m_partial = "!";
                // A "!" ends the skipping even when the long line's CR never came, so the next
                // message is not lost with it.
                m_skippingLongLine = false;
            } else if (m_skippingLongLine) {
                // The rest of the long line, dropped with it.
                m_skippingLongLine = character != '\r';
            } else if (!IsLineEnd(character)) {
                ++noise;
            }
            continue;
        }
        // Only CR completes a line. An LF or a second "!" inside a begun line is kept as an
        // ordinary character.
        if (character == '\r') {
            m_lines.push_back(m_partial);
            m_partial.clear();
            if (m_lines.size() > MaxWaitingLines) {
                m_lines.pop_front();
                Trace("Dropped the oldest waiting line, more than " +
                      GeneralHelper::LongToText(MaxWaitingLines) + " were waiting");
            }
            continue;
        }
        // Tested after the CR, so a line of exactly 64 characters is still kept when its CR
        // follows. The 65th character drops the line and is dropped too, even if it is a "!".
        if (m_partial.size() >= MaxLineLength) {
            Trace("Dropped a line longer than " + GeneralHelper::LongToText(MaxLineLength) + " characters");
            m_partial.clear();
            m_skippingLongLine = true;
            continue;
        }
        m_partial += character;
    }
    if (noise > 0) {
        Trace("Dropped " + GeneralHelper::LongToText(static_cast<int64_t>(noise)) +
              " characters received outside a line");
    }
}

bool cSerialControllerBuffer::TakeLine(std::string& line) {
    if (m_lines.empty()) {
        return false;
    }
    line = m_lines.front();
    m_lines.pop_front();
    return true;
}

std::string cSerialControllerBuffer::Text() const {
    std::string text;
    for (const std::string& line : m_lines) {
        text += line + "\r";
    }
    return text + m_partial;
}
