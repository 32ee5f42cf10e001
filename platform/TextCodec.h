// The one conversion pair between the system code page (Windows-1252) and Qt's Unicode text.
#pragma once

#include <QString>
#include <string>

namespace TextCodec {

// Bytes in Windows-1252, as the files and the peers carry them, to Unicode.
QString ToQString(const std::string& text);
// Unicode to Windows-1252; a character the code page cannot hold becomes "?".
std::string FromQString(const QString& text);

// The same pair on UTF-8 byte strings (file names and the environment are UTF-8 on Linux).
std::string ToUtf8(const std::string& text);
std::string FromUtf8(const std::string& text);

} // namespace TextCodec
