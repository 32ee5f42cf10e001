/*
 * Wraps C streams for log files and adds a block reader that splits them into lines. LineReader's
 * Fill loads a block when the last is used up, Next cuts lines from it, and AtEnd may itself read
 * ahead. As the reader runs ahead of its stream, its position is counted from the bytes consumed,
 * not asked of the stream.
 */
#include "split/LogFileAccess.h"

#include "platform/FileHelper.h"
#include "platform/TextCodec.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace LogFileAccess {

std::string OsPath(const std::string& path) {
    return TextCodec::ToUtf8(FileHelper::NormalisePath(path));
}

std::FILE* OpenForReading(const std::string& path) {
    return FileHelper::OpenStream(path, "rb");
}

std::FILE* OpenForWriting(const std::string& path) {
    return FileHelper::OpenStream(path, "wb");
}

double Position(std::FILE* file) {
    return static_cast<double>(std::ftell(file)) + 1;
}

// Position 1 is offset 0, the first byte.
bool MoveTo(std::FILE* file, double position) {
    return std::fseek(file, static_cast<long>(position - 1), SEEK_SET) == 0;
}

bool AtEnd(std::FILE* file) {
    return std::feof(file) != 0 || std::ferror(file) != 0;
}

bool WriteLine(std::FILE* file, const std::string& line) {
    const std::string text = line + "\r\n";
    return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

std::string ErrorText(int32_t error) {
    const char* description = strerrordesc_np(error);
    return description != nullptr ? description : "Unknown error";
}

LineReader::LineReader(std::FILE* file, double startPosition)
    : m_file(file), m_block(8 * 1024), m_position(startPosition), m_lastPosition(startPosition) {}

// Unread bytes are kept; a new block is read only when none are left, and never after a failure.
bool LineReader::Fill() {
    if (m_next < m_end) {
        return true;
    }
    if (m_file == nullptr || m_failed) {
        return false;
    }
    m_next = 0;
    m_end = std::fread(m_block.data(), 1, m_block.size(), m_file);
    if (m_end == 0 && std::ferror(m_file) != 0) {
        m_failed = true;
    }
    return m_end > 0;
}

// A line put back still counts as left, even with every byte read.
bool LineReader::AtEnd() {
    return !m_putBack && !Fill();
}

bool LineReader::Next(std::string& line) {
    if (m_putBack) {
        m_putBack = false;
        line = m_lastLine;
        return true;
    }
    line.clear();
    if (!Fill()) {
        return false;
    }
    m_lastPosition = m_position;
    std::size_t consumed = 0;
    // A line longer than the block, or crossing its edge, is gathered over several fills.
    while (Fill()) {
        const char* start = m_block.data() + m_next;
        const std::size_t available = m_end - m_next;
        const void* found = std::memchr(start, '\n', available);
        const std::size_t take = found != nullptr
                                     ? static_cast<std::size_t>(static_cast<const char*>(found) - start) + 1
                                     : available;
        line.append(start, found != nullptr ? take - 1 : take);
        m_next += take;
        consumed += take;
        if (found != nullptr) {
            break;
        }
    }
    if (line.find('\r') != std::string::npos) {
        std::erase(line, '\r');
    }
    // The result is still true here, so callers check Failed after each call.
    if (m_failed) {
        // As ReadLine: a line cut short by a read error is no line.
        line.clear();
    }
    // Counts the dropped CR and LF too: "AB\r\n" read at 1 gives "AB" and position 5.
    m_position = m_lastPosition + static_cast<double>(consumed);
    m_lastLine = line;
    return true;
}

void LineReader::PutBack() {
    m_putBack = true;
}

} // namespace LogFileAccess
