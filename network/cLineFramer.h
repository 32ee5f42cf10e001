// The line layer of the master/slave protocol: the text one connection receives, cut into
// lines by the rules peers of every version rely on.
//
// A line ends with CR LF, a lone CR or a lone LF; LF followed by CR ends a line and then an
// empty one. A backspace removes itself and the character before it (a line end received in
// the same piece included, which joins the two lines); a backspace with nothing before it is
// removed alone. A CR LF counts as one line end however the text is cut into pieces.
//
// A line is at most MaxLineBytes long: a longer one is dropped whole, up to its line end, and
// counted, so what waits for a line end never exceeds that length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

class cLineFramer {
public:
    static constexpr std::size_t MaxLineBytes = 64 * 1024;

    // Appends a piece of received text.
    void Append(const std::string& text);
    // Takes the oldest complete line, without its line end; False when none waits.
    bool TakeLine(std::string& line);
    // The text received and not yet ended by a line end.
    const std::string& Pending() const { return m_pending; }
    // Lines dropped for their length since the last call, then 0.
    int32_t TakeDroppedLines();
    // Forgets everything received.
    void Clear();

private:
    // Ends the pending text as a line, or drops it when it belongs to a line being dropped.
    void EndLine();

    std::deque<std::string> m_lines;
    std::string m_pending;
    // The rest of an overlong line is being dropped up to its line end.
    bool m_skipping = false;
    // The last piece ended with a CR, so an LF that opens the next piece completes a CR LF.
    bool m_lastWasCR = false;
    int32_t m_dropped = 0;
};
