// The few file operations every reader and writer of a split's log files shares: opening by
// our path form, 1-based positions as the break readers keep them, whole CR LF lines, and
// the system's English text of an error number.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace LogFileAccess {

// The path as the operating system takes it ("\" read as a separator, UTF-8).
std::string OsPath(const std::string& path);
// Binary modes, so CR LF line ends pass through unchanged; null on failure (errno set). A
// folder is no file to read (EISDIR), nor is a FIFO or a device, which is never waited on
// (FileHelper::NotARegularFile).
std::FILE* OpenForReading(const std::string& path);
std::FILE* OpenForWriting(const std::string& path);
// 1-based position of the next byte to be read.
double Position(std::FILE* file);
bool MoveTo(std::FILE* file, double position);
bool AtEnd(std::FILE* file);
// The line and CR LF; False when not all of it was written.
bool WriteLine(std::FILE* file, const std::string& line);
std::string ErrorText(int32_t error);

// Reads a file's lines as twGeneral::ReadLine does (an LF ends a line, CRs are dropped), in
// blocks, keeping the position itself: asking the stream for it costs a system call per
// line, and a day log has a thousand lines.
class LineReader {
public:
    // Reads from the file's current position, which is the 1-based startPosition.
    LineReader(std::FILE* file, double startPosition);

    // The next line; False when no byte is left (or the file failed, see Failed).
    bool Next(std::string& line);
    // The line Next gave last is given again by the next call, at the same position.
    void PutBack();
    // True when no line is left: every byte was read, or the file failed.
    bool AtEnd();
    // 1-based position of the next byte to be read.
    double Position() const { return m_putBack ? m_lastPosition : m_position; }
    // True after the file gave a read error.
    bool Failed() const { return m_failed; }

private:
    bool Fill();

    std::FILE* m_file;
    std::vector<char> m_block;
    std::size_t m_next = 0;
    std::size_t m_end = 0;
    double m_position;
    double m_lastPosition;
    std::string m_lastLine;
    bool m_putBack = false;
    bool m_failed = false;
};

} // namespace LogFileAccess
