/*
 * Converts bytes to percent-escaped text and back, with three encoders that differ in which bytes
 * they leave as they are and two decoders that differ in how they treat a malformed escape. The
 * functions keep no state between calls. One decoder gives up at the first bad escape, so its
 * callers must check for a missing value; the other copies the bad escape and goes on.
 */
#include "platform/URLCodecs.h"

#include "platform/GeneralHelper.h"

#include <algorithm>
#include <cstdint>

namespace URLCodecs {

namespace {

// ASCII only, whatever locale the program runs in: the codes are bytes of the system code page.
bool IsLetter(char c) {
    return ('a' <= c && c <= 'z') || ('A' <= c && c <= 'Z');
}

bool IsDecimalDigit(char c) {
    return '0' <= c && c <= '9';
}

} // namespace

std::string URLEncode(const std::string& text, bool replaceSpaces) {
    std::string result;
    for (const char c : text) {
        if (c == ' ') {
            result += replaceSpaces ? "+" : " ";
        } else if (GeneralHelper::IsCharOfClass(c, 2)) {
            result += c;
        } else {
            // The cast keeps bytes from 0x80 up positive where char is signed: 0xE4 is passed as
            // 228, not -28.
            result += "%" + GeneralHelper::ToHex(static_cast<unsigned char>(c), 2);
        }
    }
    return result;
}

std::string URLEncode2(const std::string& text) {
    std::string result;
    for (const char c : text) {
        if (IsLetter(c) || IsDecimalDigit(c)) {
            result += c;
        } else if (c == ' ') {
            result += '+';
        } else {
            result += "%" + GeneralHelper::ToHex(static_cast<unsigned char>(c), 2);
        }
    }
    return result;
}

std::string URLEncodeB2(const std::string& text) {
    std::string result;
    for (const char c : text) {
        // A digit falls through to the last branch, so "A1" becomes "A%31".
        if (IsLetter(c)) {
            result += c;
        } else if (c == ' ') {
            result += '+';
        } else {
            result += "%" + GeneralHelper::ToHex(static_cast<unsigned char>(c), 2);
        }
    }
    return result;
}

std::optional<std::string> URLDecodeB2(const std::string& text) {
    std::string result;
    const size_t length = text.size();
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == '%') {
            // For a "%" in last place substr starts exactly at the text's end, which yields an
            // empty string rather than an exception.
            const std::string digits = text.substr(i + 1, 2);
            if (digits.empty() || !std::all_of(digits.begin(), digits.end(),
                                               [](char d) { return GeneralHelper::HexDigitValue(d) >= 0; })) {
                return std::nullopt;
            }
            int32_t value = 0;
            for (const char d : digits) {
                value = value * 16 + GeneralHelper::HexDigitValue(d);
            }
            result += static_cast<char>(value);
            // Skips the digits only; the loop's own step passes the "%".
            i += digits.size();
        } else if (c == '+') {
            result += ' ';
        } else {
            result += c;
        }
    }
    return result;
}

std::string URLDecode2(const std::string& text) {
    std::string plain = text;
    // Must come before the escapes are decoded: "%2B" gives 2 * 16 + 11 = 43, a real plus that
    // would otherwise turn into a blank.
    std::replace(plain.begin(), plain.end(), '+', ' ');
    if (plain.find('%') == std::string::npos) {
        return plain;
    }
    std::string result;
    size_t i = 0;
    while (i < plain.size()) {
        if (plain[i] != '%') {
            result += plain[i++];
            continue;
        }
        const std::string digits = plain.substr(i + 1, 2);
        const bool reads = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char d) {
            return GeneralHelper::HexDigitValue(d) >= 0;
        });
        if (reads) {
            int32_t value = 0;
            for (const char d : digits) {
                value = value * 16 + GeneralHelper::HexDigitValue(d);
            }
            result += static_cast<char>(value);
        } else {
            // The copied characters are not looked at again: in "%%41" the first "%" takes "%4"
            // with it, so the text comes out unchanged.
            result += "%" + digits;
        }
        i += 1 + digits.size();
    }
    return result;
}

} // namespace URLCodecs
