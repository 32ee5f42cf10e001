// One configurable field of a text source: a rule, read from an INI section, that finds a
// piece of a text or HTML page (by table cell, line, column and preceding text, ended by
// length or following text) and returns it cleaned; it can also write a value into a
// fixed-layout text.
#pragma once

#include "platform/SDate.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// A value SetField writes: none, a text, a number (a date-time field reads it as a platform
// date value) or an SDate record.
using TextFieldValue = std::variant<std::monostate, std::string, double, SDate>;

class cTextField {
public:
    cTextField() = default;

    // 1-based column at which the field starts; 0 = not used.
    int32_t Start = 0;
    // Number of characters of the field; 0 = not used.
    int32_t Length = 0;
    // 1-based line (lines end in LF) at which the field starts; 0 = not used.
    int32_t LineNumber = 0;
    // 1-based HTML table cell that holds the field; 0 = not used.
    int32_t HTMLCellNumber = 0;
    // How SetField formats a value: "time", "sdate", "date", "datetime", "number" (any case),
    // anything else plain.
    std::string FieldType;
    // Format picture for SetField; empty = none.
    std::string FieldFormat;
    // 0 none, 1 upper case, 2 lower case, 3 proper case; other values act as 0.
    int32_t CorrectCase = 0;

    // The texts as configured, with {XX} escapes; the decoded forms are kept beside them.
    const std::string& RawPrefix() const { return m_rawPrefix; }
    void SetRawPrefix(const std::string& text);
    const std::string& Prefix() const { return m_prefix; }
    const std::string& RawSuffix() const { return m_rawSuffix; }
    void SetRawSuffix(const std::string& text);
    const std::string& Suffix() const { return m_suffix; }
    const std::string& RawPadChar() const { return m_rawPadChar; }
    void SetRawPadChar(const std::string& text);
    const std::string& PadChar() const { return m_padChar; }

    void ClearReplaceWithSpaces() { m_replaceWithSpaces.clear(); }
    // Appends a raw text (escapes kept, decoded at each use). 0 for an empty text, which
    // appends nothing; otherwise the list's highest index counting from 0.
    int16_t AddToReplaceWithSpaces(const std::string& RawReplaceString);

    // True when the decoded prefix or suffix is not empty, or Start, Length, HTMLCellNumber or
    // LineNumber is above 0.
    bool HasSettings() const;
    // The 1-based start of the field last found in the source, and one past its end; the
    // end is 0 after a GetField that gave the default.
    int32_t LastStartPosition() const { return m_lastStartPosition; }
    int32_t LastEndPosition() const { return m_lastEndPosition; }

    // Reads the keys IniValuePrefix + ".LineNumber", ".Start" ... from the section; a key
    // that is missing, 0, negative or empty keeps the value. HasSettings afterwards; False
    // without reading when any argument is empty.
    bool ReadFromConfigFile(const std::string& ConfigFileName, const std::string& INISection,
                            const std::string& IniValuePrefix);
    // Writes the keys back; a key whose value is 0 or empty is deleted. Nothing is written
    // when any argument is empty.
    void WriteToConfigFile(const std::string& ConfigFileName, const std::string& INISection,
                           const std::string& IniValuePrefix) const;

    // The field cut out of the source, cleaned; Default, exactly as given, when the field
    // cannot be located or cut.
    std::string GetField(const std::string& source, const std::string& Default);
    // Writes the value into the fixed-layout destination. False, with the destination as it
    // was, for a "sdate" field given no SDate record and for an HTML-cell field.
    bool SetField(std::string& DestinationString, const TextFieldValue& FieldData) const;

    // KeepHTML skips the HTML stripping; SuffixOptional lets a field whose suffix is missing
    // run to the end of the text. Both False when made.
    bool KeepHTML() const { return m_keepHTML; }
    void SetKeepHTML(bool value) { m_keepHTML = value; }
    bool SuffixOptional() const { return m_suffixOptional; }
    void SetSuffixOptional(bool value) { m_suffixOptional = value; }

    // The text a browser shows for an HTML fragment: tags removed, character entities
    // decoded, blanks collapsed, block elements and line-break tags turned into CR LF.
    // Nothing in the fragment is run or loaded. A text without "</" is returned unchanged.
    static std::string StripHTML(const std::string& text);

private:
    // The content of the 1-based cell n (an opening "<td" counts wherever it stands, so a
    // cell nested in another counts next); empty when there are fewer cells. contentStart is
    // the content's 0-based offset in the text.
    static std::string GetHTMLCell(const std::string& text, int32_t n, std::size_t& contentStart);
    // Every entry of the replace-with-spaces list, decoded, replaced by one blank.
    std::string ReplaceWithSpaces(std::string text) const;
    std::string ApplyCase(const std::string& text) const;

    std::string m_rawPrefix;
    std::string m_prefix;
    std::string m_rawSuffix;
    std::string m_suffix;
    std::string m_rawPadChar = " ";
    std::string m_padChar = " ";
    std::vector<std::string> m_replaceWithSpaces;
    int32_t m_lastStartPosition = 0;
    int32_t m_lastEndPosition = 0;
    bool m_keepHTML = false;
    bool m_suffixOptional = false;
};
