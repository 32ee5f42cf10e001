// Line assembly of a remote-control connection.
#include "splitdisplay/RemoteLineBuffer.h"

void RemoteLineBuffer::Append(const std::string& chunk) {
    std::string normalised;
    normalised.reserve(chunk.size());
    for (std::size_t i = 0; i < chunk.size(); ++i) {
        const char c = chunk[i];
        if (c == '\r' && i + 1 < chunk.size() && chunk[i + 1] == '\n') {
            normalised += '\r';
            ++i;
        } else {
            normalised += c == '\n' ? '\r' : c;
        }
    }
    m_text += normalised;
    if (m_text.find(Backspace) == std::string::npos) {
        return;
    }
    // Removing the first backspace with the byte before it, again and again, is one pass
    // in which each backspace takes back the last byte kept.
    std::string edited;
    edited.reserve(m_text.size());
    for (const char c : m_text) {
        if (c != Backspace) {
            edited += c;
        } else if (!edited.empty()) {
            edited.pop_back();
        }
    }
    m_text = std::move(edited);
}

bool RemoteLineBuffer::TakeLine(std::string& line) {
    const std::size_t end = m_text.find('\r');
    if (end == std::string::npos) {
        return false;
    }
    line = m_text.substr(0, end);
    m_text.erase(0, end + 1);
    return true;
}

bool RemoteLineBuffer::Full() const {
    return m_text.size() >= MaxBytes && m_text.find('\r') == std::string::npos;
}
