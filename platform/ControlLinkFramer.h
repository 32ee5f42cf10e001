// The line layer of the control link that the station-playout control server and the
// content-server client speak: received bytes cut into lines, and the line ends it writes.
//
// A line ends with CR LF, CR or LF; the bytes of a line pass through unchanged and empty lines
// are dropped. A line is at most MaxLineBytes long: a longer one is dropped whole, up to its
// line end, and counted, so what waits for a line end never exceeds that length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ControlLinkFramer {
public:
    static constexpr std::size_t MaxLineBytes = 8 * 1024;
    // What ends every line written on the link.
    static constexpr const char* LineEnd = "\r\n";

    // Appends received bytes and returns the lines they complete, in order, without line ends.
    std::vector<std::string> Append(const std::string& bytes);
    // Lines dropped for their length since the last call, then reset to 0.
    int32_t TakeDroppedLines();
    // Bytes waiting for a line end.
    std::size_t Pending() const { return m_pending.size(); }

private:
    std::string m_pending;
    // The rest of an overlong line is being skipped up to its line end.
    bool m_skipping = false;
    int32_t m_dropped = 0;
};
