// An INI document held as its lines: parsed, queried, edited and written back the way the
// Windows profile functions treat the file.
//
// A line is a section header ("[Name]", blanks allowed around it and around the name), a key
// line ("key=value", split at the first "="), or anything else (comments starting ";", blank
// lines, lines without "="), which is kept as it stands and never read. Names match without
// regard to ASCII case; the first matching section and the first matching key in it win.
// Keys before the first header belong to no section. Bytes pass through unchanged.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class IniFile {
public:
    // LF or CR LF ends a line; a last line without a line end is a line too.
    static IniFile Parse(const std::string& bytes);
    // Every line followed by CR LF.
    std::string Serialise() const;

    // The key's value trimmed of blanks, surrounding quotes kept. False when the section or
    // the key is missing.
    bool RawValue(const std::string& section, const std::string& key, std::string& value) const;
    // The same with one pair of surrounding double or single quotes removed.
    bool Value(const std::string& section, const std::string& key, std::string& value) const;
    // The trimmed key and value of every key line of the section, in file order.
    std::vector<std::pair<std::string, std::string>> SectionEntries(const std::string& section) const;
    bool HasSection(const std::string& section) const;
    // Each section name once (the first spelling), in file order.
    std::vector<std::string> SectionNames() const;

    // Names compared as the profile functions compare them: ASCII letters without regard to case.
    static bool SameName(const std::string& a, const std::string& b);
    // Names a caller may write: the key and the section must survive being read back.
    static bool IsWritableSection(const std::string& section);
    static bool IsWritableKey(const std::string& key);

    // The edits return True when the document changed. Names must be writable.
    // Replaces the first matching key's line in place as "key=value" (the key as stored) and
    // removes the section's later copies of the key, which are never read,
    // else adds the key after the last key of the section, else appends the section.
    // A value holding a line break (LF or CR LF, where Parse ends lines) is cut there, as a
    // reader of the file would see it; a lone CR is kept, as Parse keeps it. The value is
    // what Value gives back: one with blanks at an end, or inside a pair of quotes, is written
    // inside double quotes; a key that already reads as the value is left as it is.
    bool SetValue(const std::string& section, const std::string& key, const std::string& value);
    // Removes the key (every copy of it) from the first matching section.
    bool DeleteKey(const std::string& section, const std::string& key);
    // Removes the first matching section: its header and every line up to the next header.
    bool DeleteSection(const std::string& section);
    // Replaces the lines of the first matching section (keeping the blank lines that close
    // it) with the entries, one line each; appends the section when missing.
    bool ReplaceSection(const std::string& section, const std::vector<std::string>& entries);

private:
    enum class Kind { Other, Header, Key };
    struct Line {
        std::string Text; // the line as stored, without its line end
        Kind LineKind = Kind::Other;
        std::string Name;  // section name of a header, trimmed key of a key line
        std::string Value; // trimmed value of a key line
    };
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    static Line MakeLine(const std::string& text);
    std::size_t FindSection(const std::string& section) const;
    std::size_t SectionEnd(std::size_t header) const;
    std::size_t FindKey(std::size_t header, const std::string& key) const;
    // Removes the copies of the key line at first that follow it in its section; True when
    // there were any.
    bool RemoveLaterCopies(std::size_t header, std::size_t first);
    void AppendSection(const std::string& section, const std::vector<std::string>& lines);

    std::vector<Line> m_lines;
};
