// Process-wide text, number and settings helpers that every subsystem calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace GeneralHelper {

// The process-wide trace level (0 off, 5 normal, 10 maximum, -1 everything).
int32_t DebugLevel();
void SetDebugLevel(int32_t level);
// The cached trace folder, empty until found; when set it ends with a separator (the
// setter adds "/" when the path has none).
std::string DebugPath();
void SetDebugPath(const std::string& path);

// Called before anything else; records that the application object exists.
void RegisterApp();
// The stored command line (the tool start-up stores it upper-cased with one trailing blank).
std::string CommandLine();
void SetCommandLine(const std::string& commandLine);
// True when another instance of this program runs (a lock file under the data root).
// The first call takes the lock for this process and keeps it until exit.
bool IsPrevInstance();
// A short progress note for the user (the status service shows it; tests record it).
void StatusNote(const std::string& note);

// Appends the line to the file as one line ending in CR LF, creating the file when
// missing. With withTime True the local time "hh:nn:ss" and a blank go before the line.
// The line lands whole or not at all (a full disk never leaves part of it), and it starts on
// a line of its own even when the file ends inside one. False (errno set) when the file
// could not be written.
bool AppendLineToFile(const std::string& file, bool withTime, const std::string& line);
// Appends whole lines (each already ending in CR LF) in one write, all of them or none, on a
// line of their own as AppendLineToFile does. False (errno set) when the file could not be
// written.
bool AppendLinesToFile(const std::string& file, std::string lines);
// The local time "hh:nn:ss" that AppendLineToFile puts before a line.
std::string LogTimeText();

// A new GUID in the form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hex.
std::string NewGuid();

// Right-aligned in the width, filled on the left; a longer text keeps its rightmost characters.
std::string PadLeft(const std::string& text, int32_t width, char pad = ' ');
// Left-aligned in exactly the width, filled on the right; a longer text keeps its first characters.
std::string PadRight(const std::string& text, int32_t width, char pad = ' ');

int32_t MaxLong(int32_t a, int32_t b);
int32_t MinLong(int32_t a, int32_t b);
double MaxDouble(double a, double b);
double MinDouble(double a, double b);
// The value limited to low..high; with high below low the result is low.
int32_t ClampLong(int32_t value, int32_t low, int32_t high);
double ClampDouble(double value, double low, double high);

// The text from the 1-based start up to, not including, the next delimiter at or after
// the start, or the rest of the text when there is none. position is set to that
// delimiter's 1-based position, 0 when none. trimLeft and trimRight remove blanks from
// the token's ends; with both False the token is returned exactly. A start below 1 counts
// as 1; a start beyond the text gives "" and position 0.
std::string GetToken(const std::string& text, int32_t start, const std::string& delimiter, int32_t& position,
                     bool trimLeft, bool trimRight);

// Seconds of a time text. mode 1 "hh:mm:ss.hh" (hundredths; the fraction after the point
// is read as decimal seconds and may be missing), 2 "hh:mm:ss", 3 "mm:ss". Fields are
// digit runs of any length and are not range-checked ("99:99" is 6039 s). A blank or the
// "_" a masked box shows in an unfilled position reads as 0. A text that is not in the
// form (wrong number of fields, another character, an empty field), or whose value is too
// large for a number, gives 0.
double ParseTimeText(const std::string& text, int32_t mode);
// The same reading, but a text not in the form gives nothing, so that a peer's "00:0x:00"
// is told from midnight.
std::optional<double> ReadTimeText(const std::string& text, int32_t mode);

// A number a peer wrote in a field of its own, read whole: blanks and tabs at both ends, an
// optional sign, digits with an optional point and decimals (at least one digit). Anything
// else in the field ("1x", "1 2", "0x10", "", "START") gives nothing: a field that cannot be
// read whole is never taken as the number at its start.
std::optional<double> WholeNumber(const std::string& text);

// text + separator + key + joiner + value, the value in double quotes when quote is True.
// An empty text gets no separator in front of the first pair.
std::string AddKeyValue(const std::string& text, const std::string& key, const std::string& value,
                        const std::string& joiner, bool quote, const std::string& separator);

// Percent-encoding (%XX, upper-case hex) of bytes below 0x20, 0x7F and of % , " ' < > & = and blank.
std::string EscapeText(const std::string& text);
// Decodes every %XX; any other % stays as it is. Undoes EscapeText exactly.
std::string UnescapeText(const std::string& text);
// Percent-encodes % + | and bytes below 0x20, so the result is one line that URL
// decoding turns back into the text.
std::string CleanText(const std::string& text);
// The text without one pair of surrounding double quotes.
std::string UnquoteText(const std::string& text);
// Value of a hexadecimal digit in either case, -1 for any other character.
int32_t HexDigitValue(char character);
// True when the texts are equal, ASCII letters compared without regard to case.
bool SameTextNoCase(const std::string& a, const std::string& b);
// The text with & < > " and ' written as XML entities, for an attribute value.
std::string XmlEscape(const std::string& text);

// A single-precision number as the system writes it everywhere: at most seven significant
// digits (rounded from the single's exact value as "%.7g" rounds), no trailing zeros, a
// point as decimal separator whatever the locale (9.5, 0.1, 0, 12.5, 1.021186, 0.00001,
// 12345680). Plain decimals from 1E-07 up to below 1E+15; outside that range the form
// "1.5E+20" / "1E-08". -0 gives "0"; NaN "NaN"; infinities "Infinity" and "-Infinity".
std::string SingleToText(float value);
// A double as text for an XML attribute: shortest round-trip form, point as separator
// (std::to_chars: "0.1", "1e+20" where the exponent form is shorter).
std::string DoubleToText(double value);
// A whole number in decimal, "-" for a negative one, no grouping, whatever the locale.
std::string LongToText(int64_t value);
// value as hexadecimal text of exactly that many digits (upper case); a longer value
// keeps its lowest digits.
std::string ToHex(uint32_t value, int32_t digits);

// Key filter for number boxes: the key code, or 0 to swallow it. Class 1 passes digits,
// control codes below 32 (backspace, tab, enter, escape, clipboard keys) and delete (127);
// other characters give 0. Other classes pass every key.
int32_t NumericKeyFilter(int32_t keyCode, int32_t characterClass);
// Class 1: a digit. Class 2: a character that may stand unescaped in a URL
// (letters, digits and - _ . ~).
bool IsCharOfClass(char character, int32_t characterClass);

// True while (x, y) lies within distance of (x0, y0) (Euclidean, the circle included).
bool IsWithinDistance(int32_t x, int32_t y, int32_t x0, int32_t y0, int32_t distance);

// 0x00BBGGRR colour values as the maker's controls use them.
// A darker shade of the same hue: two thirds of each component.
uint32_t ShadeColour(uint32_t colour);
// Black on a light colour, white on a dark one (by perceived brightness).
uint32_t ContrastColour(uint32_t colour);

// Back to the start values of a fresh process (tests only); gives back the instance lock
// this process holds.
void ResetForTests();

} // namespace GeneralHelper
