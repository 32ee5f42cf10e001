// The advert log line: building, reading and converting lines of the split logs.
#include "split/AdvertLog_FN.h"

#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"

#include <charconv>
#include <cmath>

namespace AdvertLog_FN {

namespace {

// Characters start..start+length-1 (1-based); what lies beyond the text is left out.
std::string Mid(const std::string& text, std::size_t start, std::size_t length = std::string::npos) {
    // The range test comes first because substr throws when it starts beyond the end, and a start
    // of 0 would wrap round. With "ABC", start 2 and length 5 give "BC", and start 4 gives "".
    if (start < 1 || start > text.size()) {
        return {};
    }
    return text.substr(start - 1, length);
}

// A field that must stay on its line: every control byte becomes a blank.
std::string OneLine(std::string text) {
    for (char& c : text) {
        // Compared as unsigned, since bytes from 0x80 up are negative where char is signed and
        // would be blanked as control bytes, spoiling accented text.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            c = ' ';
        }
    }
    return text;
}

} // namespace

// Drops the blanks first, so "1 2" reads as 12 and "- 1.5x" as -1.5. Reading stops at the first
// character that does not fit.
double LeadingNumber(const std::string& text) {
    std::string compact;
    for (char c : text) {
        if (c != ' ' && c != '\t') {
            compact += c;
        }
    }
    std::size_t i = 0;
    bool negative = false;
    if (i < compact.size() && (compact[i] == '-' || compact[i] == '+')) {
        negative = compact[i] == '-';
        ++i;
    }
    double value = 0;
    bool any = false;
    for (; i < compact.size() && compact[i] >= '0' && compact[i] <= '9'; ++i) {
        value = value * 10 + (compact[i] - '0');
        any = true;
    }
    if (i < compact.size() && compact[i] == '.') {
        // Each digit counts a tenth of the one before: "1.25" is 1 + 2 * 0.1 + 5 * 0.01.
        double scale = 0.1;
        for (++i; i < compact.size() && compact[i] >= '0' && compact[i] <= '9'; ++i) {
            value += (compact[i] - '0') * scale;
            scale /= 10;
            any = true;
        }
    }
    // A sign or a point without digits is no number and gives 0.
    if (!any) {
        return 0;
    }
    return negative ? -value : value;
}

std::string MakeLogLine(const std::string& timeText, const std::string& chainCode, const std::string& cart,
                        const std::string& title, const std::string& schedulerRef, float length,
                        bool shortLayout, const std::string& notes, int32_t number) {
    using GeneralHelper::PadLeft;
    using GeneralHelper::PadRight;
    // nearbyint rounds in the default mode, which sends halves to the even neighbour.
    const std::string lengthText =
        GeneralHelper::LongToText(static_cast<int64_t>(std::nearbyint(static_cast<double>(length))));
    const std::string time = OneLine(timeText);
    const std::string chain = OneLine(chainCode);
    const std::string cartText = OneLine(cart);
    const std::string titleText = OneLine(title);
    const std::string reference = OneLine(schedulerRef);
    if (shortLayout) {
        // The time takes 5 characters, which puts the first bar at column 6, the mark by which
        // ConvertOlderLayout knows this layout.
        return PadRight(time, 5) + "|" + PadRight(chain, 4) + "|" + PadLeft(cartText, 4) + "|" +
               PadRight(titleText, 30) + "|" + PadLeft(lengthText, 3) + "|" + reference;
    }
    // These widths fix the columns the readers rely on: time 1, chain code 10, cart 15, title 24,
    // length 55 and reference 60. A change here needs the same change in the readers.
    std::string line = PadRight(time, 8) + "|" + PadRight(chain, 4) + "|" + PadLeft(cartText, 8) + "|" +
                       PadRight(titleText, 30) + "|" + PadLeft(lengthText, 4) + "|" + reference;
    if (number != 0) {
        line = PadRight(line, 94) + "|" + GeneralHelper::LongToText(number);
    }
    if (!notes.empty()) {
        // Padding to 99 happens with or without a number, so the notes start at column 101, where
        // GetLogLineNotes looks.
        line = PadRight(line, 99) + "|" + GeneralHelper::CleanText(notes);
    }
    return line;
}

std::string MakeLogLineAtTime(float seconds, const std::string& chainCode, const std::string& cart,
                              const std::string& title, const std::string& schedulerRef, float length,
                              bool shortLayout, const std::string& notes, int32_t number) {
    // Cut to the 8 characters of "HH:MM:SS", the width of the time column.
    const std::string time = DateTimeHelper::SecondsToText(seconds, 2).substr(0, 8);
    return MakeLogLine(time, chainCode, cart, title, schedulerRef, length, shortLayout, notes, number);
}

namespace {

// The conversion of an older layout, whether or not its result reads back as itself.
std::string ConvertOlderLayout(const std::string& line) {
    // The layouts are told apart by fixed positions, with the size tested before each index. Here
    // "C0930:" gives the time "09:30:00".
    if (line.size() >= 6 && (line[0] == 'C' || line[0] == 'c') && line[5] == ':') {
        const std::string time = Mid(line, 2, 2) + ":" + Mid(line, 4, 2) + ":00";
        std::string lengthText = Mid(line, 39, 5);
        // Blanks in the length become zeros before it is parsed, so " 1:30" is read as "01:30".
        for (char& c : lengthText) {
            if (c == ' ') {
                c = '0';
            }
        }
        const float length = static_cast<float>(GeneralHelper::ParseTimeText(lengthText, 3));
        return MakeLogLine(time, "", twGeneral::TrimBlanks(Mid(line, 9, 4)), Mid(line, 13, 26),
                           Mid(line, 48, 32), length, false, "", 0);
    }
    // A bar at column 5 marks this layout, in which the cart comes before the chain code.
    if (line.size() >= 5 && line[4] == '|') {
        const float length = static_cast<float>(LeadingNumber(Mid(line, 70, 4)));
        return MakeLogLine(Mid(line, 6, 8), Mid(line, 21, 4), twGeneral::TrimBlanks(Mid(line, 15, 5)),
                           Mid(line, 26, 42), "", length, false, "", 0);
    }
    if (line.size() >= 6 && line[5] == '|') {
        // Widens the short layout in place: ":00" brings the time to 8 characters, four blanks
        // bring the cart from 4 to 8, and one blank brings the length from 3 to 4. Columns 6 to 11
        // hold the chain code with its bars, 12 to 47 the cart and title with theirs.
        return Mid(line, 1, 5) + ":00" + Mid(line, 6, 6) + "    " + Mid(line, 12, 36) + " " + Mid(line, 48);
    }
    return line;
}

} // namespace

bool ConvertLogLine(const std::string& line, std::string& standard) {
    standard = ConvertOlderLayout(line);
    // The result is converted again to see that it stays the same. "C093|:" would become
    // "09:3|:00", whose bar at column 5 marks another older layout, so that line is refused.
    if (standard == line || ConvertOlderLayout(standard) == standard) {
        return true;
    }
    standard = line;
    return false;
}

std::string NormaliseLogLine(const std::string& line) {
    std::string standard;
    // The result can be ignored here, because on failure standard holds the line unchanged.
    ConvertLogLine(line, standard);
    return standard;
}

float GetLogLineTime(const std::string& line) {
    if (line.empty()) {
        return -1;
    }
    const std::string standard = NormaliseLogLine(line);
    // "09:30:15" gives 9 * 3600 + 30 * 60 + 15 = 34215. Hours, minutes and seconds are not checked
    // for range.
    return static_cast<float>(LeadingNumber(Mid(standard, 1, 2)) * 3600 +
                              LeadingNumber(Mid(standard, 4, 2)) * 60 + LeadingNumber(Mid(standard, 7, 2)));
}

std::string GetLogLineTXChainCode(const std::string& line) {
    if (line.empty()) {
        return {};
    }
    return twGeneral::UpperCase(twGeneral::TrimBlanks(Mid(NormaliseLogLine(line), 10, 4)));
}

std::string GetLogLineCart(const std::string& line, int32_t cartOffset) {
    if (line.empty()) {
        return "0";
    }
    const std::string cart = twGeneral::TrimBlanks(Mid(NormaliseLogLine(line), 15, 8));
    if (cartOffset == 0 || cart.empty() || cart == "TSTRETCH") {
        return cart;
    }
    // Only cart numbers move by the offset; a cart named by letters is no number to move.
    for (char c : cart) {
        if (c < '0' || c > '9') {
            return cart;
        }
    }
    // Going through a number drops leading zeros: "0123" with 1000 gives "1123", while with offset
    // 0 it stays "0123". A negative offset can take the result below zero.
    return GeneralHelper::LongToText(static_cast<int64_t>(LeadingNumber(cart)) + cartOffset);
}

std::string GetLogLineTitle(const std::string& line) {
    if (line.empty()) {
        return {};
    }
    return twGeneral::TrimBlanks(Mid(NormaliseLogLine(line), 24, 30));
}

float GetLogLineLength(const std::string& line) {
    if (line.empty()) {
        return -1;
    }
    return static_cast<float>(LeadingNumber(Mid(NormaliseLogLine(line), 55, 4)));
}

std::string GetLogLineSchedulerRef(const std::string& line) {
    if (line.empty()) {
        return {};
    }
    // The fixed layout pads the reference with blanks up to the number and notes columns;
    // the reference itself is what the scheduler wrote, without that padding.
    std::string reference = Mid(NormaliseLogLine(line), 60, 34);
    // For a reference of blanks alone the search gives npos, and adding 1 wraps it to 0, so the
    // whole text is erased.
    reference.erase(reference.find_last_not_of(' ') + 1);
    return reference;
}

std::string GetLogLineNotes(const std::string& line) {
    if (line.empty()) {
        return {};
    }
    // Trimmed before decoding, so blanks written as "+" or "%20" at either end are kept.
    return URLDecode(twGeneral::TrimBlanks(Mid(NormaliseLogLine(line), 101)));
}

std::string URLDecode(const std::string& text) {
    std::string plain = text;
    // Plus signs are replaced in a pass of their own before the codes are decoded, so a "+" that
    // comes from "%2B" stays a plus.
    for (char& c : plain) {
        if (c == '+') {
            c = ' ';
        }
    }
    std::string result;
    result.reserve(plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // Both digits must lie within the text, so "100%" keeps its percent sign. "%41" gives 4 *
        // 16 + 1 = 65, the letter "A".
        if (plain[i] == '%' && i + 2 < plain.size() && 0 <= GeneralHelper::HexDigitValue(plain[i + 1]) &&
            0 <= GeneralHelper::HexDigitValue(plain[i + 2])) {
            result += static_cast<char>(GeneralHelper::HexDigitValue(plain[i + 1]) * 16 +
                                        GeneralHelper::HexDigitValue(plain[i + 2]));
            // Skips the two digits just used. Decoded bytes are not looked at again, so "%2541"
            // gives "%41" and not "A".
            i += 2;
        } else {
            result += plain[i];
        }
    }
    return result;
}

} // namespace AdvertLog_FN
