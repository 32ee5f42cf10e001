// The few file operations every reader and writer of a split's log files shares: opening by
// our path form, 1-based positions as the break readers keep them, whole CR LF lines, and
// the system's English text of an error number.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace LogFileAccess {

// The path as the operating system takes it ("\" read as a separator, UTF-8).
std::string OsPath(const std::string& path);
// Binary modes, so CR LF line ends pass through unchanged; null on failure (errno set). A
// folder is no file to read: EISDIR.
std::FILE* OpenForReading(const std::string& path);
std::FILE* OpenForWriting(const std::string& path);
// 1-based position of the next byte to be read.
double Position(std::FILE* file);
bool MoveTo(std::FILE* file, double position);
bool AtEnd(std::FILE* file);
// The line and CR LF; False when not all of it was written.
bool WriteLine(std::FILE* file, const std::string& line);
std::string ErrorText(int32_t error);

} // namespace LogFileAccess
