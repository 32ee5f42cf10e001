// The line layer of the master/slave protocol: line ends, backspaces and the line length bound.
#include "network/cLineFramer.h"

void cLineFramer::Append(const std::string& text) {
    std::size_t start = 0;
    // TCP may deliver the CR and the LF of one line end in different pieces; the LF must not
    // end a second, empty line, which the peer would get "+FAIL " for.
    if (m_lastWasCR && !text.empty() && text.front() == '\n') {
        start = 1;
    }
    if (!text.empty()) {
        m_lastWasCR = text.back() == '\r';
    }

    // Line ends become a CR each and backspaces act as they come, so the pending text and this
    // piece are worked in one pass; the lines are cut afterwards, because a backspace after a
    // line end in the same piece takes that line end back.
    std::string work;
    work.swap(m_pending);
    work.reserve(work.size() + text.size() - start);
    for (std::size_t i = start; i < text.size(); ++i) {
        const char character = text[i];
        if (character == '\b') {
            if (!work.empty()) {
                work.pop_back();
            }
        } else if (character == '\r') {
            work.push_back('\r');
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else if (character == '\n') {
            work.push_back('\r');
        } else {
            work.push_back(character);
        }
    }

    std::size_t lineStart = 0;
    for (std::size_t end = work.find('\r'); end != std::string::npos; end = work.find('\r', lineStart)) {
        m_pending.assign(work, lineStart, end - lineStart);
        EndLine();
        lineStart = end + 1;
    }
    m_pending.assign(work, lineStart, std::string::npos);
    if (m_skipping) {
        m_pending.clear();
    } else if (m_pending.size() > MaxLineBytes) {
        m_pending.clear();
        m_skipping = true;
        ++m_dropped;
    }
}

void cLineFramer::EndLine() {
    if (m_skipping) {
        m_skipping = false;
    } else if (m_pending.size() > MaxLineBytes) {
        ++m_dropped;
    } else {
        m_lines.push_back(std::move(m_pending));
    }
    m_pending.clear();
}

bool cLineFramer::TakeLine(std::string& line) {
    if (m_lines.empty()) {
        return false;
    }
    line = std::move(m_lines.front());
    m_lines.pop_front();
    return true;
}

int32_t cLineFramer::TakeDroppedLines() {
    const int32_t dropped = m_dropped;
    m_dropped = 0;
    return dropped;
}

void cLineFramer::Clear() {
    m_lines.clear();
    m_pending.clear();
    m_skipping = false;
    m_lastWasCR = false;
    m_dropped = 0;
}
