// cTextFieldModifier: a prefix and suffix pair that wraps a value or tests for it.
#include "coordinator/cTextFieldModifier.h"

#include "foundation/twGeneral.h"
#include "platform/IniRegistryHelper.h"

// True tells only that the three arguments were usable: a section that yields neither text still
// gives true and leaves the pair as it was.
bool cTextFieldModifier::ReadFromConfigFile(const std::string& ConfigFileName, const std::string& INISection,
                                            const std::string& IniValuePrefix) {
    if (ConfigFileName.empty() || INISection.empty() || IniValuePrefix.empty()) {
        return false;
    }
    const std::string prefix =
        IniRegistryHelper::ReadIniString(INISection, IniValuePrefix + ".Prefix", "", ConfigFileName);
    // An empty result skips the setter, so the earlier raw and decoded prefix both stay; reading
    // cannot clear them.
    if (!prefix.empty()) {
        SetRawPrefix(prefix);
    }
    const std::string suffix =
        IniRegistryHelper::ReadIniString(INISection, IniValuePrefix + ".Suffix", "", ConfigFileName);
    if (!suffix.empty()) {
        SetRawSuffix(suffix);
    }
    return true;
}

void cTextFieldModifier::WriteToConfigFile(const std::string& ConfigFileName, const std::string& INISection,
                                           const std::string& IniValuePrefix) const {
    if (ConfigFileName.empty() || INISection.empty() || IniValuePrefix.empty()) {
        return;
    }
    // The raw text is written because reading decodes it again through SetRawPrefix; the decoded
    // one would be decoded twice.
    twGeneral::WriteINIValue(INISection, IniValuePrefix + ".Prefix", m_rawPrefix, ConfigFileName, "");
    twGeneral::WriteINIValue(INISection, IniValuePrefix + ".Suffix", m_rawSuffix, ConfigFileName, "");
}

// Sets both forms together, so that m_prefix stays the decoded m_rawPrefix.
void cTextFieldModifier::SetRawPrefix(const std::string& text) {
    m_rawPrefix = text;
    m_prefix = twGeneral::DecodeEscapes(text);
}

void cTextFieldModifier::SetRawSuffix(const std::string& text) {
    m_rawSuffix = text;
    m_suffix = twGeneral::DecodeEscapes(text);
}

std::string cTextFieldModifier::ProcessField(const std::string& value) const {
    return m_prefix + value + m_suffix;
}

// Prefix and suffix are tested separately and may overlap: "abc" matches prefix "ab" with suffix
// "bc".
bool cTextFieldModifier::MatchesField(const std::string& value) const {
    // Without this check the unsigned subtraction below could wrap, and substr would throw for a
    // value shorter than the suffix.
    if (value.size() < m_prefix.size() || value.size() < m_suffix.size()) {
        return false;
    }
    return twGeneral::UpperCase(value.substr(0, m_prefix.size())) == twGeneral::UpperCase(m_prefix) &&
           twGeneral::UpperCase(value.substr(value.size() - m_suffix.size())) ==
               twGeneral::UpperCase(m_suffix);
}
