// Keys set in a configuration file's text, every other line kept as it stands.
#include "auxiliary/KeyFileText.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace KeyFileText {
namespace {

// One line of the text: what it says, and its end ("\n", "\r\n" or "" for a last line without).
struct Line {
    std::string Body;
    std::string End;
};

// Cuts the text so that joining every Body and End gives it back unchanged: "a\r\nb" becomes {"a",
// "\r\n"} and {"b", ""}. A final line end adds no empty line after it, and an empty text gives no
// lines.
std::vector<Line> SplitLines(const std::string& text) {
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t newline = text.find('\n', start);
        if (newline == std::string::npos) {
            lines.push_back({text.substr(start), ""});
            break;
        }
        // The first test keeps newline - 1 from running below zero when the text starts with a
        // line end.
        const bool crlf = newline > start && text[newline - 1] == '\r';
        const std::size_t bodyEnd = crlf ? newline - 1 : newline;
        lines.push_back({text.substr(start, bodyEnd - start), crlf ? "\r\n" : "\n"});
        start = newline + 1;
    }
    return lines;
}

std::string Trimmed(const std::string& text) {
    const auto blank = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r'; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && blank(static_cast<unsigned char>(text[begin]))) {
        ++begin;
    }
    while (end > begin && blank(static_cast<unsigned char>(text[end - 1]))) {
        --end;
    }
    return text.substr(begin, end - begin);
}

bool SameName(const std::string& a, const std::string& b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// An opening bracket is enough: even a header without its closing bracket ends the section before
// it in SetValue().
bool IsHeader(const std::string& body) {
    const std::string line = Trimmed(body);
    return !line.empty() && line.front() == '[';
}

// Blanks and case are ignored, so "[ Daemon ]" is found for "daemon".
bool IsHeaderOf(const std::string& body, const std::string& section) {
    const std::string line = Trimmed(body);
    return line.size() >= 2 && line.front() == '[' && line.back() == ']' &&
           SameName(Trimmed(line.substr(1, line.size() - 2)), Trimmed(section));
}

bool IsComment(const std::string& body) {
    const std::string line = Trimmed(body);
    // Blank lines count as comments, so KeyOf() gives "" for them.
    return line.empty() || line.front() == '#' || line.front() == ';';
}

// The key a line sets, "" for none.
std::string KeyOf(const std::string& body) {
    // A commented-out sample such as "# AutomaticLogin = user1" sets no key, so SetValue() leaves
    // it standing and adds a real line.
    if (IsComment(body) || IsHeader(body)) {
        return "";
    }
    const std::size_t equals = body.find('=');
    return equals == std::string::npos ? "" : Trimmed(body.substr(0, equals));
}

} // namespace

void SetValue(std::string& text, const std::string& section, const std::string& key,
              const std::string& value) {
    std::vector<Line> lines = SplitLines(text);
    // The file's own line end for lines added: that of its first line, else a plain one.
    const std::string end = !lines.empty() && !lines.front().End.empty() ? lines.front().End : "\n";
    const std::string setting = key + "=" + value;

    const auto header = std::find_if(lines.begin(), lines.end(),
                                     [&](const Line& line) { return IsHeaderOf(line.Body, section); });
    if (header == lines.end()) {
        // A last line without an end gets one first, or the new header would be joined onto it.
        if (!lines.empty() && lines.back().End.empty()) {
            lines.back().End = end;
        }
        lines.push_back({"[" + section + "]", end});
        lines.push_back({setting, end});
    } else {
        // Trails the last line that sets a key, or stays on the header when there is none. In a
        // section of "A=1", a blank line and then "[next]", a new key therefore lands right after
        // "A=1", with the blank line still parting the sections.
        auto insertAfter = header;
        bool replaced = false;
        for (auto at = header + 1; at != lines.end() && !IsHeader(at->Body); ++at) {
            const std::string name = KeyOf(at->Body);
            if (name.empty()) {
                continue;
            }
            if (SameName(name, Trimmed(key))) {
                // Replaces the body alone, so the line keeps its own end; indentation and blanks
                // around "=" give way to the plain key=value form.
                at->Body = setting;
                replaced = true;
                break;
            }
            insertAfter = at;
        }
        if (!replaced) {
            if (insertAfter->End.empty()) {
                insertAfter->End = end;
            }
            // Inserting may move the vector's storage, so header and insertAfter must not be used
            // after this.
            lines.insert(insertAfter + 1, {setting, end});
        }
    }

    std::string result;
    for (const Line& line : lines) {
        result += line.Body + line.End;
    }
    text = result;
}

} // namespace KeyFileText
