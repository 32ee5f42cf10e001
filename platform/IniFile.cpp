// An INI document held as its lines, with the Windows profile functions' reading rules.
#include "platform/IniFile.h"

#include "platform/GeneralHelper.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string Trim(const std::string& text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsBlank(text[first])) {
        ++first;
    }
    while (last > first && IsBlank(text[last - 1])) {
        --last;
    }
    return text.substr(first, last - first);
}

// A value must stay on its own line: anything after a line break would be read as
// further lines, so only what a reader of the file would see as the value is kept. Line
// breaks are those Parse ends lines at, LF and CR LF: a lone CR stays inside the line when
// read, so it stays inside the value when written, and a value read is written back whole.
std::string FirstLineOf(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    if (line.size() < text.size() && !line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

bool IsQuoted(const std::string& value) {
    return value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
}

// What a reader takes as the value of a line's raw (already trimmed) value text.
std::string Unquoted(const std::string& raw) {
    return IsQuoted(raw) ? raw.substr(1, raw.size() - 2) : raw;
}

// A reader trims blanks at either end of a value and takes away one pair of matching quotes
// around it; a value that would lose either is written inside double quotes, which the reader
// takes away again, so it reads back exactly as it was written.
std::string AsWritten(const std::string& value) {
    const bool edgeBlanks = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()));
    return edgeBlanks || IsQuoted(value) ? "\"" + value + "\"" : value;
}

} // namespace

bool IniFile::SameName(const std::string& a, const std::string& b) {
    return GeneralHelper::SameTextNoCase(a, b);
}

IniFile IniFile::Parse(const std::string& bytes) {
    IniFile document;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        const bool hasEnd = end != std::string::npos;
        if (!hasEnd) {
            end = bytes.size();
        }
        std::size_t textEnd = end;
        if (textEnd > start && bytes[textEnd - 1] == '\r') {
            --textEnd;
        }
        document.m_lines.push_back(MakeLine(bytes.substr(start, textEnd - start)));
        start = hasEnd ? end + 1 : end;
    }
    return document;
}

std::string IniFile::Serialise() const {
    std::string bytes;
    for (const Line& line : m_lines) {
        bytes += line.Text;
        bytes += "\r\n";
    }
    return bytes;
}

IniFile::Line IniFile::MakeLine(const std::string& text) {
    Line line;
    line.Text = text;
    const std::string trimmed = Trim(text);
    if (!trimmed.empty() && trimmed.front() == '[') {
        // A "[" line without its "]" is no header, and not a key either.
        const std::size_t close = trimmed.find(']');
        if (close != std::string::npos) {
            line.LineKind = Kind::Header;
            line.Name = Trim(trimmed.substr(1, close - 1));
        }
        return line;
    }
    if (!trimmed.empty() && trimmed.front() == ';') {
        return line;
    }
    const std::size_t equals = text.find('=');
    if (equals != std::string::npos) {
        line.LineKind = Kind::Key;
        line.Name = Trim(text.substr(0, equals));
        line.Value = Trim(text.substr(equals + 1));
    }
    return line;
}

std::size_t IniFile::FindSection(const std::string& section) const {
    const std::string name = Trim(section);
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].LineKind == Kind::Header && SameName(m_lines[i].Name, name)) {
            return i;
        }
    }
    return kNone;
}

std::size_t IniFile::SectionEnd(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < m_lines.size() && m_lines[i].LineKind != Kind::Header) {
        ++i;
    }
    return i;
}

std::size_t IniFile::FindKey(std::size_t header, const std::string& key) const {
    const std::string name = Trim(key);
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        if (m_lines[i].LineKind == Kind::Key && SameName(m_lines[i].Name, name)) {
            return i;
        }
    }
    return kNone;
}

bool IniFile::RawValue(const std::string& section, const std::string& key, std::string& value) const {
    const std::size_t header = FindSection(section);
    if (header == kNone) {
        return false;
    }
    const std::size_t line = FindKey(header, key);
    if (line == kNone) {
        return false;
    }
    value = m_lines[line].Value;
    return true;
}

bool IniFile::Value(const std::string& section, const std::string& key, std::string& value) const {
    if (!RawValue(section, key, value)) {
        return false;
    }
    value = Unquoted(value);
    return true;
}

std::vector<std::pair<std::string, std::string>> IniFile::SectionEntries(const std::string& section) const {
    std::vector<std::pair<std::string, std::string>> entries;
    const std::size_t header = FindSection(section);
    if (header == kNone) {
        return entries;
    }
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        if (m_lines[i].LineKind == Kind::Key) {
            entries.emplace_back(m_lines[i].Name, m_lines[i].Value);
        }
    }
    return entries;
}

bool IniFile::HasSection(const std::string& section) const {
    return FindSection(section) != kNone;
}

std::vector<std::string> IniFile::SectionNames() const {
    std::vector<std::string> names;
    for (const Line& line : m_lines) {
        if (line.LineKind != Kind::Header) {
            continue;
        }
        bool known = false;
        for (const std::string& name : names) {
            known = known || SameName(name, line.Name);
        }
        if (!known) {
            names.push_back(line.Name);
        }
    }
    return names;
}

bool IniFile::IsWritableSection(const std::string& section) {
    const std::string name = Trim(section);
    return !name.empty() && name.find_first_of("]\r\n") == std::string::npos;
}

bool IniFile::IsWritableKey(const std::string& key) {
    // A key starting "[" or ";" would be read back as a header or a comment.
    const std::string name = Trim(key);
    return !name.empty() && name.front() != '[' && name.front() != ';' &&
           name.find_first_of("=\r\n") == std::string::npos;
}

void IniFile::AppendSection(const std::string& section, const std::vector<std::string>& lines) {
    m_lines.push_back(MakeLine("[" + Trim(section) + "]"));
    for (const std::string& text : lines) {
        m_lines.push_back(MakeLine(text));
    }
}

bool IniFile::SetValue(const std::string& section, const std::string& key, const std::string& value) {
    const std::string line = FirstLineOf(value);
    const std::string written = AsWritten(line);
    const std::size_t header = FindSection(section);
    if (header == kNone) {
        AppendSection(section, {Trim(key) + "=" + written});
        return true;
    }
    const std::size_t found = FindKey(header, key);
    if (found != kNone) {
        const bool copiesRemoved = RemoveLaterCopies(header, found);
        // A key that already reads as the value keeps its line as it is, quotes and all.
        if (Unquoted(m_lines[found].Value) == line) {
            return copiesRemoved;
        }
        m_lines[found] = MakeLine(m_lines[found].Name + "=" + written);
        return true;
    }
    // After the section's last key, so blank lines and comments that lead into the next
    // section stay in front of it.
    std::size_t insertAt = header + 1;
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        if (m_lines[i].LineKind == Kind::Key) {
            insertAt = i + 1;
        }
    }
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                   MakeLine(Trim(key) + "=" + written));
    return true;
}

bool IniFile::DeleteKey(const std::string& section, const std::string& key) {
    const std::size_t header = FindSection(section);
    if (header == kNone) {
        return false;
    }
    const std::size_t found = FindKey(header, key);
    if (found == kNone) {
        return false;
    }
    RemoveLaterCopies(header, found);
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(found));
    return true;
}

bool IniFile::RemoveLaterCopies(std::size_t header, std::size_t first) {
    // A hand-edited file may hold a key twice. Only the first copy is ever read, so a write
    // leaves that one alone: were a later copy kept, removing or rewriting the first would
    // bring the stale value back to life on the next read.
    const std::string name = m_lines[first].Name;
    std::size_t end = SectionEnd(header);
    bool removed = false;
    for (std::size_t i = first + 1; i < end;) {
        if (m_lines[i].LineKind == Kind::Key && SameName(m_lines[i].Name, name)) {
            m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(i));
            --end;
            removed = true;
        } else {
            ++i;
        }
    }
    return removed;
}

bool IniFile::DeleteSection(const std::string& section) {
    const std::size_t header = FindSection(section);
    if (header == kNone) {
        return false;
    }
    const std::size_t end = SectionEnd(header);
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(header),
                  m_lines.begin() + static_cast<std::ptrdiff_t>(end));
    return true;
}

bool IniFile::ReplaceSection(const std::string& section, const std::vector<std::string>& entries) {
    std::vector<std::string> lines;
    for (const std::string& entry : entries) {
        const std::string text = FirstLineOf(entry);
        // An entry that reads as a header would start a section of its own.
        if (Trim(text).empty() || MakeLine(text).LineKind == Kind::Header) {
            continue;
        }
        lines.push_back(text);
    }
    const std::size_t header = FindSection(section);
    if (header == kNone) {
        AppendSection(section, lines);
        return true;
    }
    std::size_t contentEnd = SectionEnd(header);
    while (contentEnd > header + 1 && Trim(m_lines[contentEnd - 1].Text).empty()) {
        --contentEnd;
    }
    std::vector<Line> replacement;
    for (const std::string& text : lines) {
        replacement.push_back(MakeLine(text));
    }
    bool same = contentEnd - (header + 1) == replacement.size();
    for (std::size_t i = 0; same && i < replacement.size(); ++i) {
        same = m_lines[header + 1 + i].Text == replacement[i].Text;
    }
    if (same) {
        return false;
    }
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(header + 1),
                  m_lines.begin() + static_cast<std::ptrdiff_t>(contentEnd));
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(header + 1), replacement.begin(),
                   replacement.end());
    return true;
}
