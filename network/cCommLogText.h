// The communication log's two forms of a message: the escaped copy written to the application
// log, and the window text, a growing list of timed lines held below a size limit.
#pragma once

#include <cstddef>
#include <string>

class cCommLogText {
public:
    // Before a line is added the text is shortened while it holds this many characters or more.
    static constexpr std::size_t LimitCharacters = 50000;
    // What each shortening pass drops before it looks for the next line start.
    static constexpr std::size_t DropCharacters = 999;

    // The message with tab, line feed, carriage return and escape written "{09}", "{0A}",
    // "{0D}" and "{1B}", so each logged message stays one line of the log file.
    static std::string Escaped(const std::string& message);

    // Adds timeText + " " + the message, with CR LF added unless the message already ends
    // with it. Shortens the text first while it holds LimitCharacters or more: each pass
    // drops DropCharacters and then, when a CR LF follows, everything up to and including it.
    // True when the text was shortened, so a view must show it anew rather than append.
    bool Add(const std::string& timeText, const std::string& message);
    const std::string& Text() const { return m_text; }
    // The line the last Add added, time and line end included.
    std::string LastLine() const { return m_text.substr(m_text.size() - m_lastLineSize); }
    void Clear() {
        m_text.clear();
        m_lastLineSize = 0;
    }

private:
    std::string m_text;
    std::size_t m_lastLineSize = 0;
};
