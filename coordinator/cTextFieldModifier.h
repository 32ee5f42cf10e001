// A prefix and suffix pair, read from an INI section, that wraps a value or tests for it.
#pragma once

#include <string>

class cTextFieldModifier {
public:
    cTextFieldModifier() = default;

    // Reads IniValuePrefix + ".Prefix" and ".Suffix", taking only non-empty values. False,
    // reading nothing, when any argument is empty.
    bool ReadFromConfigFile(const std::string& ConfigFileName, const std::string& INISection,
                            const std::string& IniValuePrefix);
    // Writes the raw prefix and suffix under those keys; an empty one deletes its key.
    // Nothing is written when any argument is empty.
    void WriteToConfigFile(const std::string& ConfigFileName, const std::string& INISection,
                           const std::string& IniValuePrefix) const;

    // The decoded texts, every {XX} escape turned into its character.
    const std::string& Prefix() const { return m_prefix; }
    const std::string& Suffix() const { return m_suffix; }
    // The texts as configured.
    const std::string& RawPrefix() const { return m_rawPrefix; }
    void SetRawPrefix(const std::string& text);
    const std::string& RawSuffix() const { return m_rawSuffix; }
    void SetRawSuffix(const std::string& text);

    // Prefix + value + Suffix.
    std::string ProcessField(const std::string& value) const;
    // True when the value begins with Prefix and ends with Suffix, letters compared without
    // regard to case; an empty prefix or suffix always matches.
    bool MatchesField(const std::string& value) const;

private:
    std::string m_rawPrefix;
    std::string m_prefix;
    std::string m_rawSuffix;
    std::string m_suffix;
};
