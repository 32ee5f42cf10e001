#include "split/LogFileAccess.h"

#include "platform/FileHelper.h"
#include "platform/TextCodec.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace LogFileAccess {

std::string OsPath(const std::string& path) {
    return TextCodec::ToUtf8(FileHelper::NormalisePath(path));
}

std::FILE* OpenForReading(const std::string& path) {
    std::FILE* file = std::fopen(OsPath(path).c_str(), "rb");
    // A folder opens for reading here but gives no line: it fails now, as a file that
    // cannot be read, not later as a read error.
    struct stat info {};
    if (file != nullptr && ::fstat(::fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(file);
        errno = EISDIR;
        return nullptr;
    }
    return file;
}

std::FILE* OpenForWriting(const std::string& path) {
    return std::fopen(OsPath(path).c_str(), "wb");
}

double Position(std::FILE* file) {
    return static_cast<double>(std::ftell(file)) + 1;
}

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

} // namespace LogFileAccess
