// One command line of the master/slave protocol cut into its parts, and the one way every
// command handler reads a number from it. The line itself is never altered: a relayed line
// leaves exactly as it came.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class cCommandLine {
public:
    explicit cCommandLine(const std::string& line);

    // The whole line as received.
    const std::string& Line() const { return m_line; }
    // The text before the first blank; the whole line when it holds none.
    const std::string& Verb() const { return m_verb; }
    // The text after the first blank up to the second blank or the end; "" without a blank.
    const std::string& Object() const { return m_object; }
    // The rest from the second blank on, trimmed of blanks; "" without a second blank.
    const std::string& ArgumentsText() const { return m_argumentsText; }
    // The arguments text cut at every comma, empty fields kept, fields not trimmed; empty
    // for an empty arguments text.
    const std::vector<std::string>& Arguments() const { return m_arguments; }
    // Field n of the argument list, "" past its end.
    std::string Argument(std::size_t n) const;
    bool HasArgument(std::size_t n) const { return n < m_arguments.size(); }

    // Keyword comparisons ignore letter case.
    bool VerbIs(const char* keyword) const;
    bool ObjectIs(const char* keyword) const;
    bool ArgumentIs(std::size_t n, const char* keyword) const;

    // A numeric field read whole (blanks at its ends, a sign, digits, a point as the decimal
    // mark) rounded to the even neighbour at halves. Empty for a field holding anything else
    // ("5x", "", "five") and outside -32768..32767: the handlers refuse both, since a field
    // read only up to its first stray character would obey a line the peer never sent.
    static std::optional<int16_t> Number(const std::string& field);
    // The number of the first field, which the first comma ends ("5,1" is 5); 0 without one.
    std::optional<int16_t> ArgumentsNumber() const;
    // Whether nothing but what a command reads is on the line: no field past the first
    // `read`, or one more that is a whole number (the ",1" older peers write after a group's
    // number). Anything else past them is text the command would drop unread.
    bool NothingPast(std::size_t read) const;

    static bool SameKeyword(const std::string& text, const char* keyword);

    // A command that changes what plays: LOG PLAY (GO), CUE, RECUE, DUMP (CLOSE, KILL); CG
    // PLAY, CUE, DUMP (CLOSE, KILL), DUMPALL, DUMPALLCUED; KILL.
    bool ChangesWhatPlays() const;

private:
    std::string m_line;
    std::string m_verb;
    std::string m_object;
    std::string m_argumentsText;
    std::vector<std::string> m_arguments;
};
