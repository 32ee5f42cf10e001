// The serial I/O controller's wire format: the messages sent to it, and the receive buffer
// that cuts what it sends into lines, bounded so that a noisy or chattering line cannot grow it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

class cSerialControllerBuffer {
public:
    // The longest line kept, counted from its "!" up to its CR (not counted). The controller's
    // answers are a handful of characters; anything longer is noise.
    static constexpr std::size_t MaxLineLength = 64;
    // Complete lines kept while nobody takes them (checking is off); the oldest go first.
    static constexpr std::size_t MaxWaitingLines = 16;

    // "!C" + the mask of the input lines + CR: sent once the port has opened.
    static std::string ConfigureMessage(int32_t inputMask);
    // "!W" + the output mask + CR.
    static std::string WriteMessage(int32_t outputMask);
    // "!R" + CR: asks for the input levels.
    static std::string ReadRequest();
    // The mask of an input answer (a line beginning "!I", without its CR): blanks before and
    // after the number are allowed, the number must be plain decimal digits within 0..255.
    // False for any other text.
    static bool ParseInputMask(const std::string& line, int32_t& mask);

    // The buffer of card n; n only names the card in the trace lines.
    explicit cSerialControllerBuffer(int16_t cardNumber);

    // Appends received text, upper-cased. Text before a "!" is dropped (silently when it is
    // only line ends, as after each CR of a controller that sends CR LF), and so is a line that
    // grows past MaxLineLength; the trace says what was dropped.
    void Append(const std::string& text);
    // Takes the oldest complete line off the buffer, without its CR. False when none is complete.
    bool TakeLine(std::string& line);
    // The text waiting, complete lines with their CR, then a partial line.
    std::string Text() const;

private:
    void Trace(const std::string& text) const;

    int16_t m_cardNumber;
    std::deque<std::string> m_lines;
    std::string m_partial;           // empty, or a line begun with "!" and still without CR
    bool m_skippingLongLine = false; // dropping a long line's rest up to its CR or the next "!"
};
