// Cutting the control link's received bytes into bounded lines.
#include "platform/ControlLinkFramer.h"

// Cuts a byte stream into lines, keeping the unfinished line and the skipping state between calls,
// so a CR LF split over two calls ends just one line.
std::vector<std::string> ControlLinkFramer::Append(const std::string& bytes) {
    std::vector<std::string> lines;
    for (const char c : bytes) {
        if (c == '\r' || c == '\n') {
            if (!m_skipping && !m_pending.empty()) {
                lines.push_back(m_pending);
            }
            m_pending.clear();
            m_skipping = false;
            continue;
        }
        if (m_skipping) {
            continue;
        }
        // Tested before the byte is added: 8192 bytes still pass, the 8193rd drops the line.
        if (m_pending.size() == MaxLineBytes) {
            m_pending.clear();
            m_skipping = true;
            ++m_dropped;
            continue;
        }
        m_pending += c;
    }
    return lines;
}

int32_t ControlLinkFramer::TakeDroppedLines() {
    const int32_t dropped = m_dropped;
    m_dropped = 0;
    return dropped;
}
