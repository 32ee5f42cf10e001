// The advert log line: the one place that knows its columns. Builds lines from fields,
// reads each field back out of a line, and turns the three older layouts into the
// standard one. Pure text functions: no state, no files.
#pragma once

#include <cstdint>
#include <string>

namespace AdvertLog_FN {

// The line in the standard layout: a "C" line, a line with a 4-character leading field or
// a short line is converted; any other line (an empty one included) comes back unchanged,
// and so does a line that ConvertLogLine cannot convert. A converted line reads back as
// itself, so converting twice gives what converting once gives.
std::string NormaliseLogLine(const std::string& line);
// The line in the standard layout, as NormaliseLogLine gives it. False (standard then holds
// the line unchanged) for a line in an older layout whose fields make no standard line that
// reads back as itself: a separator in its time column, say, would make later readers
// convert it a second time into another time and cart. Such a line cannot enter a log.
bool ConvertLogLine(const std::string& line, std::string& standard);

// Each reader converts the line first, so a line in an older layout reads directly. A
// field beyond the end of a short line reads as "" (0 as a number).
// Seconds after midnight; -1 for an empty line.
float GetLogLineTime(const std::string& line);
// Trimmed and upper-cased; "" for an empty line.
std::string GetLogLineTXChainCode(const std::string& line);
// Trimmed; "0" for an empty line. A cart of digits gets the offset added ("123" with 1000
// reads "1123"); "TSTRETCH", a blank cart and a cart that is no number stay as they are.
std::string GetLogLineCart(const std::string& line, int32_t cartOffset);
// Trimmed; "" for an empty line.
std::string GetLogLineTitle(const std::string& line);
// Seconds; -1 for an empty line.
float GetLogLineLength(const std::string& line);
// The 34 characters from column 60 without the blanks that pad them on the right, so the
// reference reads back exactly as the scheduler wrote it however the line was laid out
// (a break saved again adds the number column, which pads it); "" for an empty line.
std::string GetLogLineSchedulerRef(const std::string& line);
// The notes after column 100, trimmed and URL-decoded; "" when there are none.
std::string GetLogLineNotes(const std::string& line);

// A line from its fields. The length is rounded to whole seconds, halves to the even
// neighbour. The short layout has no number and no notes column; otherwise a number other
// than 0 goes after "|" at column 95 and notes (cleaned to one line) after "|" at column
// 100. Control bytes (CR and LF among them) in the time, chain, cart, title and scheduler
// reference become blanks, so that no field text can break the line into two and slip a
// line of its own into a log.
std::string MakeLogLine(const std::string& timeText, const std::string& chainCode, const std::string& cart,
                        const std::string& title, const std::string& schedulerRef, float length,
                        bool shortLayout, const std::string& notes, int32_t number);
// As MakeLogLine, with the time given in seconds after midnight ("HH:MM:SS").
std::string MakeLogLineAtTime(float seconds, const std::string& chainCode, const std::string& cart,
                              const std::string& title, const std::string& schedulerRef, float length,
                              bool shortLayout, const std::string& notes, int32_t number);

// "+" becomes a blank and each "%XX" the byte of that hexadecimal code; a "%" without two
// hexadecimal digits after it stays as it is.
std::string URLDecode(const std::string& text);

// The leading number of a text, blanks anywhere ignored (an optional sign, digits, an
// optional fraction); 0 when it has none. How every numeric field of a line is read.
double LeadingNumber(const std::string& text);

} // namespace AdvertLog_FN
