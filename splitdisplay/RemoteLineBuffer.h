// The line layer of a remote-control connection: received bytes to command lines, with the
// line ends a terminal may send and backspace editing.
#pragma once

#include <cstddef>
#include <string>

// Holds what a remote sent and has not yet ended with a line end. Every chunk first has
// each CR LF turned into CR, then each LF into CR (per chunk, so a CR ending one chunk and
// an LF starting the next make two line ends). Then backspace editing runs over the whole
// buffer: each backspace removes itself and the byte before it, one at the very start only
// itself, so a backspace can still delete what an earlier chunk brought. Lines are the text
// before each CR; bytes are otherwise passed on unchanged.
class RemoteLineBuffer {
public:
    static constexpr char Backspace = '\x08';
    // Text without a line end may grow to this many bytes; a buffer that reaches it is full.
    static constexpr std::size_t MaxBytes = 8192;

    void Append(const std::string& chunk);
    // Takes the first complete line, without its CR; False when no line is complete.
    bool TakeLine(std::string& line);
    // The buffer holds MaxBytes or more and no complete line.
    bool Full() const;
    const std::string& Text() const { return m_text; }
    void Clear() { m_text.clear(); }

private:
    std::string m_text;
};
