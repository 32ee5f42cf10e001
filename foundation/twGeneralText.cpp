// The command-line and text utilities of the general module: the parameter parser, the
// network date text, escapes, word case, environment variables and text fitting.
#include "foundation/twGeneral.h"

#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/TextCodec.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace twGeneral {
namespace {

unsigned char UpperByte(unsigned char c) {
    if (c >= 'a' && c <= 'z') {
        return static_cast<unsigned char>(c - 32);
    }
    // Windows-1252: the accented letters mirror their capitals 0x20 lower, and a few
    // letters sit in the 0x80 row.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {
        return static_cast<unsigned char>(c - 32);
    }
    switch (c) {
    case 0x9A:
        return 0x8A;
    case 0x9C:
        return 0x8C;
    case 0x9E:
        return 0x8E;
    case 0xFF:
        return 0x9F;
    default:
        return c;
    }
}

unsigned char LowerByte(unsigned char c) {
    if (c >= 'A' && c <= 'Z') {
        return static_cast<unsigned char>(c + 32);
    }
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
        return static_cast<unsigned char>(c + 32);
    }
    switch (c) {
    case 0x8A:
        return 0x9A;
    case 0x8C:
        return 0x9C;
    case 0x8E:
        return 0x9E;
    case 0x9F:
        return 0xFF;
    default:
        return c;
    }
}

char Upper(char c) {
    return static_cast<char>(UpperByte(static_cast<unsigned char>(c)));
}
char Lower(char c) {
    return static_cast<char>(LowerByte(static_cast<unsigned char>(c)));
}

bool StartsWithNoCase(const std::string& text, const std::string& start) {
    if (start.size() > text.size()) {
        return false;
    }
    for (std::size_t i = 0; i < start.size(); ++i) {
        if (Upper(text[i]) != Upper(start[i])) {
            return false;
        }
    }
    return true;
}

std::string TwoDigits(int32_t value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02d", static_cast<int>(value));
    return buffer;
}

// "yyyy-MM-ddTHH:nn:ss" of a platform date value. The whole part is the day and the
// fraction, taken without its sign, the time of day, as the platform counts dates before
// its epoch.
std::string FormatDateValue(PlatformDate value) {
    int32_t day = static_cast<int32_t>(std::trunc(value));
    int64_t seconds = std::llround(std::fabs(value - day) * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        ++day;
    }
    int32_t year = 0;
    int32_t month = 0;
    int32_t dayOfMonth = 0;
    DateTimeHelper::YMDFromDay(day, year, month, dayOfMonth);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", static_cast<int>(year),
                  static_cast<int>(month), static_cast<int>(dayOfMonth), static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return buffer;
}

// The value after name + separator found at the 0-based match in the prepared text.
std::string CutValue(const std::string& prepared, std::size_t match, const std::string& separator,
                     const std::string& prefix, bool trimQuoted) {
    int32_t separatorPosition = 0;
    GeneralHelper::GetToken(prepared, static_cast<int32_t>(match) + 1, separator, separatorPosition, true,
                            true);
    if (separatorPosition <= 0) {
        return {};
    }
    // 0-based index of the first character after the separator.
    const std::size_t valueStart = static_cast<std::size_t>(separatorPosition) - 1 + separator.size();
    if (valueStart >= prepared.size()) {
        return {};
    }
    int32_t ignored = 0;
    if (prepared[valueStart] == '"') {
        return GeneralHelper::GetToken(prepared, static_cast<int32_t>(valueStart) + 2, "\"", ignored,
                                       trimQuoted, trimQuoted);
    }
    if (prefix.empty()) {
        // Without a prefix nothing ends the value but the end of the text.
        return TrimBlanks(prepared.substr(valueStart));
    }
    return GeneralHelper::GetToken(prepared, static_cast<int32_t>(valueStart) + 1, prefix, ignored, true,
                                   true);
}

void ReplaceAllNoCase(std::string& text, const std::string& what, const std::string& with) {
    std::size_t position = FindNoCase(text, what, 0);
    while (position != std::string::npos) {
        text.replace(position, what.size(), with);
        position = FindNoCase(text, what, position + with.size());
    }
}

} // namespace

std::string UpperCase(const std::string& text) {
    std::string result = text;
    std::transform(result.begin(), result.end(), result.begin(), Upper);
    return result;
}

std::string LowerCase(const std::string& text) {
    std::string result = text;
    std::transform(result.begin(), result.end(), result.begin(), Lower);
    return result;
}

std::size_t FindNoCase(const std::string& text, const std::string& what, std::size_t start) {
    if (what.empty()) {
        return start <= text.size() ? start : std::string::npos;
    }
    if (what.size() > text.size()) {
        return std::string::npos;
    }
    for (std::size_t i = start; i + what.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < what.size() && Upper(text[i + k]) == Upper(what[k])) {
            ++k;
        }
        if (k == what.size()) {
            return i;
        }
    }
    return std::string::npos;
}

std::string TrimBlanks(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

namespace {

// The prefix in front of the text and of the name, where not there already.
void PutPrefixInFront(const std::string& prefix, std::string& text, std::string& name) {
    if (!StartsWithNoCase(text, prefix)) {
        text = prefix + text;
    }
    if (!StartsWithNoCase(name, prefix)) {
        name = prefix + name;
    }
}

} // namespace

std::string GetParameter(const std::string& text, const std::string& name, const std::string& separator,
                         bool unquote, const std::string& prefix) {
    std::string prepared = text;
    std::string key = name;
    // The prefix in front of text and name makes the name match only as a whole item, also
    // at the very start of the text. XML element searches ("<Name" or ">") go without it.
    if (!prefix.empty() && !StartsWithNoCase(name, "<") && separator != ">") {
        PutPrefixInFront(prefix, prepared, key);
    }
    std::string value;
    const std::size_t match = FindNoCase(prepared, key + separator);
    if (match != std::string::npos) {
        value = CutValue(prepared, match, separator, prefix, true);
    }
    if (unquote) {
        value = GeneralHelper::UnquoteText(value);
    }
    return value;
}

std::string GetParameterEx(const std::string& text, const std::string& name, const std::string& separator,
                           bool clean, const std::string& prefix, bool addPrefix) {
    std::string prepared = text;
    std::string key = name;
    if (addPrefix && !prefix.empty()) {
        PutPrefixInFront(prefix, prepared, key);
    }
    std::string value;
    const std::size_t match = FindNoCase(prepared, key + separator);
    if (match != std::string::npos) {
        value = CutValue(prepared, match, separator, prefix, false);
    }
    if (clean) {
        value = GeneralHelper::UnescapeText(value);
    }
    return value;
}

PlatformDate SDateToDate(const SDate& date) {
    if (date.Seconds == -1.0f || date.Day == -1) {
        return -1.0;
    }
    return static_cast<double>(date.Day) + static_cast<double>(std::llround(date.Seconds)) / 86400.0;
}

std::string FormatISODateTime(const SDate& date, bool utc, bool z) {
    SDate converted = date;
    // The empty record has no instant to convert: it stays 29 December 1899 00:00:00, which
    // peers read as "no break".
    const bool empty = date.Seconds == -1.0f || date.Day == -1;
    if (utc && !empty) {
        converted = DateTimeHelper::LocalToUTC(date);
    }
    std::string text = FormatDateValue(SDateToDate(converted));
    if (utc && z) {
        text += "Z";
    }
    return text;
}

std::string FormatISOInstant(int64_t utcMs) {
    return FormatDateValue(DateTimeHelper::UtcMsToDate(utcMs)) + "Z";
}

std::string FormatISODate(const SDate& date) {
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    DateTimeHelper::YMDFromDay(date.Day, year, month, day);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-", static_cast<int>(year));
    return buffer + TwoDigits(month) + "-" + TwoDigits(day) + "T" +
           DateTimeHelper::SecondsToText(date.Seconds, 2);
}

std::string ShowControlBytes(const std::string& text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127) {
            result += '{';
            result += digits[byte >> 4];
            result += digits[byte & 15];
            result += '}';
        } else {
            result += c;
        }
    }
    return result;
}

std::string DecodeEscapes(const std::string& text) {
    std::string result = text;
    // Each pass removes at least one character, so the loop ends; a "{" that decoding
    // produced starts an escape of its own on the next pass.
    for (;;) {
        const std::size_t brace = result.find('{');
        if (brace == std::string::npos) {
            return result;
        }
        const char first = brace + 1 < result.size() ? result[brace + 1] : '\0';
        const bool upperHex = (first >= '0' && first <= '9') || (first >= 'A' && first <= 'F');
        if (brace + 3 < result.size() && upperHex && result[brace + 3] == '}') {
            int32_t code = GeneralHelper::HexDigitValue(first);
            const int32_t second = GeneralHelper::HexDigitValue(result[brace + 2]);
            if (second >= 0) {
                code = code * 16 + second;
            }
            result.replace(brace, 4, 1, static_cast<char>(code));
        } else {
            result.erase(brace, std::min<std::size_t>(4, result.size() - brace));
        }
    }
}

std::string ProperCase(const std::string& text) {
    std::string result = text;
    bool wordStart = true;
    for (char& c : result) {
        if (c == ' ') {
            wordStart = true;
            continue;
        }
        c = wordStart ? Upper(c) : Lower(c);
        wordStart = false;
    }
    return result;
}

std::string ExpandEnvironmentVars(const std::string& text) {
    if (text.find('%') == std::string::npos) {
        return text;
    }
    std::string result = text;
    for (char** entry = environ; entry != nullptr && *entry != nullptr && **entry != '\0'; ++entry) {
        // The environment is UTF-8 here; paths and texts are in the system code page.
        const std::string pair = TextCodec::FromUtf8(*entry);
        const std::size_t equals = pair.find('=');
        if (equals == std::string::npos || equals == 0) {
            continue;
        }
        ReplaceAllNoCase(result, "%" + pair.substr(0, equals) + "%", pair.substr(equals + 1));
    }
    return result;
}

void StringToByteArray(std::vector<uint8_t>& bytes, const std::string& text) {
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        bytes[k] = k < text.size() ? static_cast<uint8_t>(text[k]) : 0;
    }
}

std::string FitTextToWidth(const TextWidthFunction& measure, const std::string& text, int32_t width) {
    std::string result;
    std::size_t lastBlank = std::string::npos; // 0-based, in the text
    bool fitted = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') {
            lastBlank = i;
        }
        if (measure(result + text[i]) > width) {
            fitted = false;
            break;
        }
        result += text[i];
    }
    if (!fitted && lastBlank != std::string::npos) {
        result.resize(lastBlank);
    }
    return result;
}

} // namespace twGeneral
