// The communication log's escaped copy and its window text with the size limit.
#include "network/cCommLogText.h"

std::string cCommLogText::Escaped(const std::string& message) {
    std::string escaped;
    escaped.reserve(message.size());
    for (const char character : message) {
        switch (character) {
        case '\t':
            escaped += "{09}";
            break;
        case '\n':
            escaped += "{0A}";
            break;
        case '\r':
            escaped += "{0D}";
            break;
        case '\x1B':
            escaped += "{1B}";
            break;
        default:
            escaped += character;
        }
    }
    return escaped;
}

bool cCommLogText::Add(const std::string& timeText, const std::string& message) {
    std::string line = timeText + " " + message;
    if (line.size() < 2 || line.compare(line.size() - 2, 2, "\r\n") != 0) {
        line += "\r\n";
    }

    // The passes are worked out on positions and the text is cut once: a long text would
    // otherwise be copied on every pass.
    std::size_t cut = 0;
    while (m_text.size() - cut >= LimitCharacters) {
        cut += DropCharacters;
        const std::size_t lineEnd = m_text.find("\r\n", cut);
        if (lineEnd != std::string::npos) {
            cut = lineEnd + 2;
        }
    }
    if (cut > 0) {
        m_text.erase(0, cut);
    }
    m_text += line;
    m_lastLineSize = line.size();
    return cut > 0;
}
