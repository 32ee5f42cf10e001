// Process-wide text, number and settings helpers that every subsystem calls.
#include "platform/GeneralHelper.h"

#include "platform/AppInfo.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/ProgressService.h"
#include "platform/TextCodec.h"

#include <QCoreApplication>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace GeneralHelper {
namespace {

// This state is shared by the whole process and is put back to its starting values by
// ResetForTests. A new variable here has to be cleared there too, or one test leaks into the next.
int32_t g_debugLevel = 0;
std::string g_debugPath;
std::string g_commandLine;
bool g_registered = false;
// The descriptor holding this process's instance lock, -1 while none is held.
int g_instanceLockFd = -1;

// Upper-case digits, shared by the percent codes and ToHex. HexDigitValue reads either case back.
constexpr char kHexDigits[] = "0123456789ABCDEF";

// The byte must come in unsigned: a negative char would give a negative index into the digit table
// after the shift. Byte 0x2C becomes "%2C".
void AppendPercentCode(std::string& out, unsigned char byte) {
    out.push_back('%');
    out.push_back(kHexDigits[byte >> 4]);
    out.push_back(kHexDigits[byte & 0x0F]);
}

bool IsDigit(char character) {
    return character >= '0' && character <= '9';
}

// One field of a time text: digits, where a blank or the "_" a masked edit box shows in
// an unfilled position counts as 0. False for an empty field or any other character.
bool ParseTimeField(const std::string& field, double& value) {
    if (field.empty()) {
        return false;
    }
    value = 0.0;
    for (char character : field) {
        if (IsDigit(character)) {
            value = value * 10.0 + (character - '0');
        } else if (character == ' ' || character == '_') {
            // A blank shifts the digits before it one place up, just as a typed 0 would: "5_" is
            // 50 and "_5" is 5.
            value = value * 10.0;
        } else {
            return false;
        }
    }
    return true;
}

// The decimal fraction after the point of "ss.hh": ".5" is half a second, ".05" a twentieth.
bool ParseTimeFraction(const std::string& field, double& value) {
    if (field.empty()) {
        return false;
    }
    value = 0.0;
    double scale = 0.1;
    for (char character : field) {
        if (IsDigit(character)) {
            value += (character - '0') * scale;
        } else if (character != ' ' && character != '_') {
            return false;
        }
        // The scale shrinks for blanks as well, so a digit keeps the weight of its position: "_5"
        // adds nothing for the blank and then 5 * 0.01, giving 0.05.
        scale /= 10.0;
    }
    return true;
}

// Empty parts are kept, so the caller can count fields: "1::2" gives "1", "" and "2", a closing
// separator gives a last empty part, and an empty text gives one empty part.
std::vector<std::string> SplitAt(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (true) {
        const std::size_t found = text.find(separator, from);
        if (found == std::string::npos) {
            parts.push_back(text.substr(from));
            return parts;
        }
        parts.push_back(text.substr(from, found - from));
        from = found + 1;
    }
}

} // namespace

int32_t DebugLevel() {
    return g_debugLevel;
}

void SetDebugLevel(int32_t level) {
    g_debugLevel = level;
}

std::string DebugPath() {
    return g_debugPath;
}

void SetDebugPath(const std::string& path) {
    g_debugPath = path;
    // The closing separator lets a file name be appended directly. An empty path stays empty,
    // since adding "/" would turn "no path" into the root folder.
    if (!g_debugPath.empty() && g_debugPath.back() != '/' && g_debugPath.back() != '\\') {
        g_debugPath.push_back('/');
    }
}

void RegisterApp() {
    g_registered = true;
    // A name that is already set is kept, and nothing is set before the Qt application object
    // exists.
    if (QCoreApplication::instance() != nullptr && QCoreApplication::applicationName().isEmpty()) {
        QCoreApplication::setApplicationName(QString::fromStdString(AppInfo::ExeName()));
    }
}

std::string CommandLine() {
    return g_commandLine;
}

void SetCommandLine(const std::string& commandLine) {
    g_commandLine = commandLine;
}

// The first call that gets the lock keeps it for the rest of the process. True means that another
// open of the lock file holds it; any other failure answers False, so the program can start.
bool IsPrevInstance() {
    // A second open of the lock file would be a separate open file, and flock would refuse it
    // because of the lock this process already holds. Without this check the process would take
    // itself for another instance.
    if (g_instanceLockFd >= 0) {
        return false;
    }
    // flock belongs to the open file and the kernel drops it when the process ends, so a
    // lock file left behind by a crashed instance never counts as a running one.
    const std::string root = FileHelper::DataRoot();
    FileHelper::CreateFolderPath(root);
    const std::string lockPath = TextCodec::ToUtf8(FileHelper::JoinPath(root, AppInfo::ExeName() + ".lock"));
    // Close-on-exec matters here: a started child program that inherited the descriptor would keep
    // the lock alive after this process has ended.
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        // Without a lock file nothing can be told about other instances; do not keep this
        // one from starting.
        return false;
    }
    // LOCK_NB makes the call return at once with EWOULDBLOCK instead of waiting until the other
    // instance ends.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // The reason is read before close, which may overwrite errno. Errors other than
        // EWOULDBLOCK say nothing about another instance and count as none.
        const bool heldElsewhere = errno == EWOULDBLOCK;
        ::close(fd);
        return heldElsewhere;
    }
    // The process id is only a help for whoever looks at the file; the lock is the flock.
    const std::string pid = std::to_string(::getpid()) + "\n";
    // The old content is cut first, so a shorter process id does not leave digits of a longer one
    // behind it. A failure here changes nothing about the lock.
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::write(fd, pid.data(), pid.size());
    }
    // The descriptor stays open on purpose, because closing it would release the lock.
    g_instanceLockFd = fd;
    return false;
}

void StatusNote(const std::string& note) {
    ProgressService::StatusNote(note);
}

std::string LogTimeText() {
    const SDate now = DateTimeHelper::NowSD();
    // A negative time counts as 0 and fractions are cut, not rounded. 3725.9 seconds becomes 3725,
    // which the divisions below split into 01:02:05.
    const int32_t seconds = static_cast<int32_t>(std::floor(std::max(0.0f, now.Seconds)));
    // The hour wraps at 24, so a value of 86400 seconds shows as 00:00:00.
    return PadLeft(std::to_string(seconds / 3600 % 24), 2, '0') + ":" +
           PadLeft(std::to_string(seconds / 60 % 60), 2, '0') + ":" +
           PadLeft(std::to_string(seconds % 60), 2, '0');
}

// Time, text and line end are joined before the write, so they land in the file as one record or
// not at all.
bool AppendLineToFile(const std::string& file, bool withTime, const std::string& line) {
    std::string whole = withTime ? LogTimeText() + " " : std::string();
    whole += line;
    whole += "\r\n";
    return AppendLinesToFile(file, whole);
}

// The caller supplies the line ends; the block is written as given. The text is taken by value
// because a line end may be put in front of it.
bool AppendLinesToFile(const std::string& file, std::string lines) {
    if (file.empty()) {
        return false;
    }
    // A line that an earlier failure could not take back must not have these glued on.
    if (FileHelper::EndsInsideLine(file)) {
        lines.insert(0, "\r\n");
    }
    // O_APPEND puts the block at the file's current end, even when another writer has added to it
    // since it was opened. The file is created when missing, but its folder is not.
    const int fd = FileHelper::OpenFile(file, O_WRONLY | O_APPEND | O_CREAT);
    if (fd < 0) {
        return false;
    }
    // All the lines or nothing: a block cut short by a full disk is taken back.
    bool ok = FileHelper::AppendRecord(fd, file, lines);
    // Kept because the close below may overwrite errno, and the caller should see why the append
    // failed.
    const int appendError = errno;
    // Some file systems report a failed write only on close, so a failing close turns success into
    // failure and leaves its own errno. When the append had already failed, the earlier error is
    // put back instead.
    if (::close(fd) != 0 && ok) {
        ok = false;
    } else if (!ok) {
        errno = appendError;
    }
    return ok;
}

// Gives 38 characters: upper-case hexadecimal digits with hyphens, inside braces.
std::string NewGuid() {
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper().toStdString();
}

// The result has exactly the width asked for, counted in bytes. A longer text loses its front, so
// PadLeft("12345", 2, '0') gives "45", while PadLeft("7", 2, '0') gives "07".
std::string PadLeft(const std::string& text, int32_t width, char pad) {
    if (width <= 0) {
        return {};
    }
    const std::size_t size = static_cast<std::size_t>(width);
    if (text.size() >= size) {
        return text.substr(text.size() - size);
    }
    return std::string(size - text.size(), pad) + text;
}

// The counterpart of PadLeft: a longer text loses its end instead, so "12345" at width 2 gives
// "12".
std::string PadRight(const std::string& text, int32_t width, char pad) {
    if (width <= 0) {
        return {};
    }
    const std::size_t size = static_cast<std::size_t>(width);
    if (text.size() >= size) {
        return text.substr(0, size);
    }
    return text + std::string(size - text.size(), pad);
}

int32_t MaxLong(int32_t a, int32_t b) {
    return a > b ? a : b;
}

int32_t MinLong(int32_t a, int32_t b) {
    return a < b ? a : b;
}

// A comparison with NaN is false, so b is returned whenever either argument is NaN: (NaN, 1) gives
// 1, but (1, NaN) gives NaN. MinDouble behaves the same way.
double MaxDouble(double a, double b) {
    return a > b ? a : b;
}

double MinDouble(double a, double b) {
    return a < b ? a : b;
}

// The lower bound is applied last and therefore wins when the bounds are crossed: value 5 with low
// 10 and high 3 first becomes 3 and then 10.
int32_t ClampLong(int32_t value, int32_t low, int32_t high) {
    if (value > high) {
        value = high;
    }
    if (value < low) {
        value = low;
    }
    return value;
}

// Crossed bounds give the lower one, as in ClampLong. A NaN value passes through unchanged,
// because both comparisons are false.
double ClampDouble(double value, double low, double high) {
    if (value > high) {
        value = high;
    }
    if (value < low) {
        value = low;
    }
    return value;
}

// Positions count from 1, and 0 means that no delimiter follows. In "a,b,c", start 1 gives "a"
// with position 2, start 3 gives "b" with position 4, and start 5 gives "c" with position 0. To go
// on, the caller starts at position plus the delimiter's length.
std::string GetToken(const std::string& text, int32_t start, const std::string& delimiter, int32_t& position,
                     bool trimLeft, bool trimRight) {
    position = 0;
    if (start < 1) {
        start = 1;
    }
    const std::size_t from = static_cast<std::size_t>(start) - 1;
    if (from >= text.size()) {
        return {};
    }
    // An empty delimiter would be found at once at the start position, so it is treated as not
    // found and the whole rest is the token.
    const std::size_t found = delimiter.empty() ? std::string::npos : text.find(delimiter, from);
    std::string token;
    if (found == std::string::npos) {
        token = text.substr(from);
    } else {
        token = text.substr(from, found - from);
        position = static_cast<int32_t>(found) + 1;
    }
    // Trimming removes spaces only, not tabs, and leaves position untouched, since that refers to
    // the untrimmed text.
    if (trimLeft) {
        // For a token of nothing but spaces the search gives npos; the limit to the token's size
        // then erases all of it.
        token.erase(0, std::min(token.find_first_not_of(' '), token.size()));
    }
    if (trimRight) {
        const std::size_t last = token.find_last_not_of(' ');
        token.erase(last == std::string::npos ? 0 : last + 1);
    }
    return token;
}

// An unreadable text gives 0, the same as a real "00:00:00". Callers that must tell the two apart
// use ReadTimeText.
double ParseTimeText(const std::string& text, int32_t mode) {
    return ReadTimeText(text, mode).value_or(0.0);
}

// Modes 1 and 2 read three fields and mode 3 reads two; only mode 1 accepts a decimal fraction in
// the last field. Nothing limits a field to 59, so "00:90:00" gives 5400.
std::optional<double> ReadTimeText(const std::string& text, int32_t mode) {
    std::size_t expectedFields = 0;
    switch (mode) {
    case 1:
    case 2:
        expectedFields = 3;
        break;
    case 3:
        expectedFields = 2;
        break;
    default:
        return std::nullopt;
    }
    std::vector<std::string> fields = SplitAt(text, ':');
    if (fields.size() != expectedFields) {
        return std::nullopt;
    }
    double fraction = 0.0;
    if (mode == 1) {
        // The hundredths may be missing; a point needs digits after it.
        const std::size_t point = fields.back().find('.');
        if (point != std::string::npos) {
            if (!ParseTimeFraction(fields.back().substr(point + 1), fraction)) {
                return std::nullopt;
            }
            // The fraction is cut off so that the loop below sees digits only. With nothing before
            // the point, as in "1:02:.5", the field is now empty and the text is refused.
            fields.back().erase(point);
        }
    }
    double seconds = 0.0;
    for (const std::string& field : fields) {
        double value = 0.0;
        if (!ParseTimeField(field, value)) {
            return std::nullopt;
        }
        // Each field moves the sum so far up by a factor of 60: "1:02:03" runs through 1, 62 and
        // 3723. The fraction is added after the loop, or it would be scaled too.
        seconds = seconds * 60.0 + value;
    }
    // Hundreds of digits overflow to infinity, which no caller can convert safely.
    if (!std::isfinite(seconds)) {
        return std::nullopt;
    }
    return seconds + fraction;
}

// The whole text must be one number, but that number may have decimals: " -1.5 " gives -1.5.
// Blanks and tabs are allowed only at the ends, one sign may lead, and there is no exponent form.
// The point is the decimal sign whatever the locale.
std::optional<double> WholeNumber(const std::string& text) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t i = 0;
    std::size_t end = text.size();
    while (i < end && isBlank(text[i])) {
        ++i;
    }
    while (end > i && isBlank(text[end - 1])) {
        --end;
    }
    bool negative = false;
    if (i < end && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    double value = 0;
    // At least one digit is needed on either side of the point, so "5." and ".5" are numbers while
    // "-" and "." are not.
    bool any = false;
    for (; i < end && IsDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        any = true;
    }
    if (i < end && text[i] == '.') {
        double scale = 0.1;
        for (++i; i < end && IsDigit(text[i]); ++i) {
            value += (text[i] - '0') * scale;
            scale /= 10;
            any = true;
        }
    }
    // Stopping before the end means that a foreign character was met, as in "12a". The last test
    // refuses digit strings so long that the value became infinite.
    if (!any || i != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

// The separator goes only between pairs, so a list can be built up from an empty text. Adding key
// b and value 2 to "a=1" with joiner "=", quotes and separator ";" gives a=1;b="2".
std::string AddKeyValue(const std::string& text, const std::string& key, const std::string& value,
                        const std::string& joiner, bool quote, const std::string& separator) {
    std::string result = text;
    if (!result.empty()) {
        result += separator;
    }
    result += key;
    result += joiner;
    if (quote) {
        result += '"';
        result += value;
        result += '"';
    } else {
        result += value;
    }
    return result;
}

// Because "%" itself is coded, UnescapeText gives back exactly the original: "a b%" becomes
// "a%20b%25". Bytes from 0x80 up pass unchanged, so text in any code page survives.
std::string EscapeText(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    for (char character : text) {
        const unsigned char byte = static_cast<unsigned char>(character);
        switch (character) {
        case '%':
        case ',':
        case '"':
        case '\'':
        case '<':
        case '>':
        case '&':
        case '=':
        case ' ':
            AppendPercentCode(result, byte);
            break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                AppendPercentCode(result, byte);
            } else {
                result.push_back(character);
            }
        }
    }
    return result;
}

// A "%" without two hexadecimal digits after it stays as it is, as in "5%" or "%zz". Decoded
// characters are not looked at again: "%2541" gives "%41", not "A".
std::string UnescapeText(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 &&
            HexDigitValue(text[i + 2]) >= 0) {
            result.push_back(static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2])));
            i += 2;
        } else {
            result.push_back(text[i]);
        }
    }
    return result;
}

// Codes a smaller set than EscapeText: spaces, quotes and angle brackets stay readable.
// UnescapeText reverses this form too, since "%" is coded here as well.
std::string CleanText(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    for (char character : text) {
        const unsigned char byte = static_cast<unsigned char>(character);
        if (character == '%' || character == '+' || character == '|' || byte < 0x20) {
            AppendPercentCode(result, byte);
        } else {
            result.push_back(character);
        }
    }
    return result;
}

// Takes off one pair of quotes and leaves those inside alone. The length test keeps a single quote
// character from counting as both ends.
std::string UnquoteText(const std::string& text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        return text.substr(1, text.size() - 2);
    }
    return text;
}

// The value is printed in scientific form, taken apart into digits and exponent, and put together
// again as a plain decimal. 1234.5 prints as "1.234500e+03", which gives the digits 1234500 and
// exponent 3, trimmed to 12345, and the result "1234.5".
std::string SingleToText(float value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-Infinity" : "Infinity";
    }
    if (value == 0.0f) {
        return "0"; // also for -0, which peers would read as a different number of nothing
    }
    // Seven significant digits, rounded from the exact value of the single as "%.7g"
    // rounds them; to_chars never looks at the locale.
    char buffer[32];
    const std::to_chars_result converted =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 6);
    const std::string scientific(buffer, converted.ptr); // "-d.dddddde+XX"
    const bool negative = scientific.front() == '-';
    const std::size_t firstDigit = negative ? 1 : 0;
    const std::size_t exponentMark = scientific.find('e');
    std::string digits =
        scientific.substr(firstDigit, 1) + scientific.substr(firstDigit + 2, exponentMark - firstDigit - 2);
    int exponent = 0;
    const char* exponentText = scientific.c_str() + exponentMark + 1;
    // The sign is handled by hand because from_chars does not accept a leading "+", which to_chars
    // writes for exponents from 0 up.
    const bool exponentNegative = *exponentText == '-';
    ++exponentText;
    std::from_chars(exponentText, scientific.c_str() + scientific.size(), exponent);
    if (exponentNegative) {
        exponent = -exponent;
    }
    // Only zeros after the last significant digit go. Places they held before the decimal point
    // are filled in again below from the exponent.
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }

    std::string result = negative ? "-" : "";
    // Peers read plain decimals; the exponent form is kept for magnitudes no setting or
    // length reaches (below 1e-7 and from 1e15 up).
    if (exponent < -7 || exponent >= 15) {
        // One digit goes before the point and the others after it, so 1.5e20 becomes "1.5E+20".
        // With a single digit there is no point: "1E+20".
        result += digits.substr(0, 1);
        if (digits.size() > 1) {
            result += "." + digits.substr(1);
        }
        result += exponent < 0 ? "E-" : "E+";
        result += PadLeft(std::to_string(std::abs(exponent)), 2, '0');
        return result;
    }
    if (exponent < 0) {
        // An exponent of -1 needs no zero after the point and each step lower needs one more: 0.05
        // has the digit 5 and exponent -2, giving "0.05".
        result += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        return result;
    }
    const std::size_t integerDigits = static_cast<std::size_t>(exponent) + 1;
    // Too few digits means a whole number whose trailing zeros were trimmed: 1200 has digits 12
    // and exponent 3, so two zeros are put back to fill four places.
    if (digits.size() <= integerDigits) {
        result += digits + std::string(integerDigits - digits.size(), '0');
    } else {
        result += digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
    }
    return result;
}

// Writes the shortest text that reads back as the same double. Unlike SingleToText it may use an
// exponent wherever that is shorter, as in "1e+20", and zero keeps its sign.
std::string DoubleToText(double value) {
    char buffer[64];
    const std::to_chars_result converted = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, converted.ptr);
}

std::string LongToText(int64_t value) {
    char buffer[24];
    const std::to_chars_result converted = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, converted.ptr);
}

// The width is fixed: 0xAB with 4 digits gives "00AB", while 0x1234 with 2 digits gives "34",
// because the digits are filled from the right and higher ones are dropped.
std::string ToHex(uint32_t value, int32_t digits) {
    if (digits <= 0) {
        return {};
    }
    std::string result(static_cast<std::size_t>(digits), '0');
    for (std::size_t i = result.size(); i > 0 && value != 0; --i) {
        result[i - 1] = kHexDigits[value & 0x0F];
        value >>= 4;
    }
    return result;
}

// Returns the key code to let the key through or 0 to swallow it. Classes other than 1 are not
// filtered at all.
int32_t NumericKeyFilter(int32_t keyCode, int32_t characterClass) {
    if (characterClass != 1) {
        return keyCode;
    }
    // Control codes (backspace, tab, enter, escape, the clipboard keys) and delete keep the
    // box editable; every other character but a digit is swallowed.
    if (keyCode < 32 || keyCode == 127) {
        return keyCode;
    }
    if (keyCode >= '0' && keyCode <= '9') {
        return keyCode;
    }
    return 0;
}

// An unknown class matches nothing, whereas NumericKeyFilter lets everything through for one.
// Letters are the ASCII ones only, independent of the locale.
bool IsCharOfClass(char character, int32_t characterClass) {
    switch (characterClass) {
    case 1:
        return IsDigit(character);
    case 2:
        return IsDigit(character) || (character >= 'A' && character <= 'Z') ||
               (character >= 'a' && character <= 'z') || character == '-' || character == '_' ||
               character == '.' || character == '~';
    default:
        return false;
    }
}

bool IsWithinDistance(int32_t x, int32_t y, int32_t x0, int32_t y0, int32_t distance) {
    if (distance < 0) {
        return false;
    }
    // Widened before subtracting, since the difference of two 32-bit coordinates can exceed 32
    // bits.
    const int64_t dx = static_cast<int64_t>(x) - x0;
    const int64_t dy = static_cast<int64_t>(y) - y0;
    // Far points are out before squaring, so the squares cannot overflow.
    if (dx > distance || -dx > distance || dy > distance || -dy > distance) {
        return false;
    }
    // Comparing squares avoids a root, and the edge counts as inside: offsets 3 and 4 with
    // distance 5 give 25 <= 25.
    return dx * dx + dy * dy <= static_cast<int64_t>(distance) * distance;
}

uint32_t ShadeColour(uint32_t colour) {
    // Two thirds of each component: clearly darker, still the same hue.
    uint32_t result = 0;
    // Handles the three low bytes one at a time, so no component carries into its neighbour:
    // 0xFFFFFF becomes 0xAAAAAA. The top byte of the result is 0.
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t component = (colour >> shift) & 0xFF;
        result |= (component * 2 / 3) << shift;
    }
    return result;
}

// Red is in the lowest byte. Pure red 0x0000FF has brightness 76 and gets white, pure green
// 0x00FF00 has 149 and gets black.
uint32_t ContrastColour(uint32_t colour) {
    const uint32_t red = colour & 0xFF;
    const uint32_t green = (colour >> 8) & 0xFF;
    const uint32_t blue = (colour >> 16) & 0xFF;
    // Perceived brightness (ITU-R BT.601 weights, in thousandths).
    const uint32_t luminance = (red * 299 + green * 587 + blue * 114) / 1000;
    return luminance >= 128 ? 0x000000 : 0xFFFFFF;
}

void ResetForTests() {
    g_debugLevel = 0;
    g_debugPath.clear();
    g_commandLine.clear();
    g_registered = false;
    // Each test has its own data root: the lock this process took under an earlier one is
    // its own to give back.
    if (g_instanceLockFd >= 0) {
        ::close(g_instanceLockFd);
        g_instanceLockFd = -1;
    }
}

// Gives -1 for any other character, so callers must test the result before calculating with it, as
// UnescapeText does.
int32_t HexDigitValue(char character) {
    if (character >= '0' && character <= '9') {
        return character - '0';
    }
    if (character >= 'A' && character <= 'F') {
        return character - 'A' + 10;
    }
    if (character >= 'a' && character <= 'f') {
        return character - 'a' + 10;
    }
    return -1;
}

bool SameTextNoCase(const std::string& a, const std::string& b) {
    // Folding never changes the length, so texts of different length cannot be equal. The loop
    // below relies on this to index b.
    if (a.size() != b.size()) {
        return false;
    }
    // Only ASCII letters fold, whatever the C library's locale: names in the files are
    // Windows-1252 bytes and the callers' names are plain ASCII.
    const auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i])) {
            return false;
        }
    }
    return true;
}

// Works character by character and never looks at its own output, so the "&" it writes is not
// escaped again. Text that is already escaped is escaped once more: "&lt;" becomes "&amp;lt;".
std::string XmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace GeneralHelper
