// cTextField: locating, cutting and cleaning one field of a text or HTML source, its INI
// keys, and writing a value into a fixed-layout text.
#include "coordinator/cTextField.h"

#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/IniRegistryHelper.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {

// The profile functions read text values into a buffer of 256 characters.
constexpr std::size_t kMaxIniText = 255;
// The largest number a "number" field takes from a text: every whole number up to it is
// exact in a double, and the picture prints it in full.
constexpr double kLargestNumber = 1.0e15;

// Values longer than the limit are cut here, so a long INI entry gives the same first 255
// characters as a read through such a buffer.
std::string ReadText(const std::string& file, const std::string& section, const std::string& key,
                     const std::string& defaultValue) {
    std::string value = IniRegistryHelper::ReadIniString(section, key, defaultValue, file);
    if (value.size() > kMaxIniText) {
        value.resize(kMaxIniText);
    }
    return value;
}

// Replaces every occurrence of what, letters compared without regard to case.
std::string ReplaceNoCase(const std::string& text, const std::string& what, const std::string& with) {
    // An empty what would move from forward by nothing, so the loop below could find the same
    // place again without end.
    if (what.empty()) {
        return text;
    }
    std::string result;
    std::size_t from = 0;
    std::size_t at = twGeneral::FindNoCase(text, what, 0);
    while (at != std::string::npos) {
        result.append(text, from, at - from);
        result += with;
        // The search goes on in the original text behind the match, so inserted text is not
        // searched again: replacing "a" with "aa" ends after one pass.
        from = at + what.size();
        at = twGeneral::FindNoCase(text, what, from);
    }
    result.append(text, from, std::string::npos);
    return result;
}

// Changes A to Z only and leaves bytes above 0x7F as they are, whatever the locale. StripHTML and
// SetField use it so that element names and field types compare without regard to case.
std::string AsciiLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// ---- HTML to text ----

// Code points 0x80..0x9F of Windows-1252 and the Unicode characters they stand for.
constexpr std::array<uint16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// A Unicode character as one Windows-1252 byte; "?" where the code page has none.
char ToCodePage(uint32_t codePoint) {
    // ASCII and 0xA0..0xFF have the same numbers in Unicode and Windows-1252, so they pass
    // straight through. Code point 0 is left out and ends as "?", which keeps NUL bytes out of the
    // text.
    if ((codePoint >= 1 && codePoint < 0x80) || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
        return static_cast<char>(codePoint);
    }
    // A numeric reference in 0x80..0x9F means the Windows-1252 character, as browsers read it.
    if (codePoint >= 0x80 && codePoint < 0xA0) {
        // A zero slot in the table marks a byte the code page leaves undefined, so 129 (0x81)
        // gives "?" while 146 (0x92) passes as the byte itself.
        return kCp1252High[codePoint - 0x80] != 0 ? static_cast<char>(codePoint) : '?';
    }
    // The remaining characters are found by searching the table backwards: 0x2019 stands at index
    // 18, which gives byte 0x80 + 18 = 0x92. Zero slots are skipped because they stand for no
    // character.
    for (std::size_t i = 0; i < kCp1252High.size(); ++i) {
        if (kCp1252High[i] != 0 && kCp1252High[i] == codePoint) {
            return static_cast<char>(0x80 + i);
        }
    }
    return '?';
}

// One row of the table for names outside the Latin-1 run, where the code point can't be worked out
// from the position.
struct NamedEntity {
    const char* Name;
    uint32_t CodePoint;
};

// The Latin-1 names stand for 160..255 in this order.
constexpr std::array<const char*, 96> kLatin1Names = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",
    "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",
    "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12",
    "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde",
    "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",
    "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",
    "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

// The names are matched exactly, so "Dagger" and "dagger" are separate rows. Code points beyond
// Windows-1252, such as those of "ensp" or "minus", are still recognised here and become "?" later
// in ToCodePage.
constexpr std::array<NamedEntity, 34> kOtherEntities = {{
    {"quot", 34},       {"amp", 38},       {"lt", 60},         {"gt", 62},         {"apos", 39},
    {"OElig", 0x152},   {"oelig", 0x153},  {"Scaron", 0x160},  {"scaron", 0x161},  {"Yuml", 0x178},
    {"fnof", 0x192},    {"circ", 0x2C6},   {"tilde", 0x2DC},   {"ensp", 0x2002},   {"emsp", 0x2003},
    {"thinsp", 0x2009}, {"ndash", 0x2013}, {"mdash", 0x2014},  {"lsquo", 0x2018},  {"rsquo", 0x2019},
    {"sbquo", 0x201A},  {"ldquo", 0x201C}, {"rdquo", 0x201D},  {"bdquo", 0x201E},  {"dagger", 0x2020},
    {"Dagger", 0x2021}, {"bull", 0x2022},  {"hellip", 0x2026}, {"permil", 0x2030}, {"lsaquo", 0x2039},
    {"rsaquo", 0x203A}, {"euro", 0x20AC},  {"trade", 0x2122},  {"minus", 0x2212},
}};

// The code point of a named entity (names are case-sensitive); 0 when unknown. legacy tells
// whether browsers also accept the name without its closing ";".
uint32_t LookUpEntity(std::string_view name, bool& legacy) {
    // The position gives the code point, so inserting or removing a name would shift every one
    // behind it. "eacute" is at index 73, which gives 160 + 73 = 233.
    for (std::size_t i = 0; i < kLatin1Names.size(); ++i) {
        if (name == kLatin1Names[i]) {
            legacy = true;
            return static_cast<uint32_t>(160 + i);
        }
    }
    for (const NamedEntity& entity : kOtherEntities) {
        if (name == entity.Name) {
            // Among these rows only quot, amp, lt and gt pass this test; "apos" is excluded by its
            // number 39. So "&amp " is decoded without its semicolon, while "&euro " stays as
            // written.
            legacy = entity.CodePoint <= 0xFF && entity.CodePoint != 39;
            return entity.CodePoint;
        }
    }
    legacy = false;
    return 0;
}

// The no-break space is not in this set, so it does not collapse with the blanks around it.
bool IsHtmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Expects the name in lower case. "p", "br", "td" and "th" are missing from the list because
// StripHTML handles them before it asks here; "tr", "table" and "pre" are listed and get extra
// handling there.
bool IsBlockElement(const std::string& name) {
    static const std::array<const char*, 36> blocks = {
        "address", "article", "aside", "blockquote", "center",     "dd",      "details", "dialog", "dir",
        "div",     "dl",      "dt",    "fieldset",   "figcaption", "figure",  "footer",  "form",   "h1",
        "h2",      "h3",      "h4",    "h5",         "h6",         "header",  "hgroup",  "hr",     "li",
        "main",    "menu",    "nav",   "ol",         "pre",        "section", "table",   "tr",     "ul"};
    return std::any_of(blocks.begin(), blocks.end(), [&](const char* block) { return name == block; });
}

// Elements whose content a browser does not show as text.
bool IsHiddenContainer(const std::string& name) {
    // Expects the name in lower case. StripHTML asks this for opening tags only and then jumps
    // over everything up to the matching closing tag.
    static const std::array<const char*, 9> hidden = {"script",   "style",    "title",  "head",  "template",
                                                      "noscript", "textarea", "iframe", "object"};
    return std::any_of(hidden.begin(), hidden.end(), [&](const char* element) { return name == element; });
}

// Builds the shown text: blanks collapse into one, blanks at line starts and ends vanish,
// block boundaries ask for line breaks that merge with those already written.
class ShownText {
public:
    // Visible characters settle whatever blank, tab or line break is pending before they are
    // written. Blanks and breaks asked for by Space, Tab and RequireBreaks exist only as flags
    // until then.
    void Character(char c) {
        Flush();
        m_text += c;
    }
    void Space() { m_space = true; }
    // Written at once rather than kept pending, so several "br" in a row each give a line. A
    // pending break request stays open, and Flush later counts the breaks written here towards it.
    void HardBreak() {
        m_text += "\r\n";
        m_space = false;
        m_tab = false;
    }
    // The larger request wins instead of the sum: "</p><p>" asks twice for two breaks and gets
    // two, not four. A pending blank is dropped because it would stand at the end of the line.
    void RequireBreaks(int32_t count) {
        m_breaks = std::max(m_breaks, count);
        m_space = false;
    }
    void Tab() { m_tab = true; }
    // Text in a pre element keeps its blanks and line ends.
    void Preformatted(char c) {
        // A line end is written directly, and a blank goes through Character, so neither is merged
        // with its neighbours the way Space would do it.
        if (c == '\n') {
            Flush();
            m_text += "\r\n";
        } else {
            Character(c);
        }
    }
    // Does not flush first, so a blank, tab or break still pending at the end of the source is
    // left out of the result.
    std::string Result() {
        // Line breaks at either end show as nothing but empty lines.
        std::size_t first = 0;
        while (first + 1 < m_text.size() && m_text[first] == '\r' && m_text[first + 1] == '\n') {
            first += 2;
        }
        std::size_t last = m_text.size();
        // The bound first + 2 keeps the two trims from overlapping. For a text of two line breaks,
        // first is already 4, the loop does not run, and the result is empty.
        while (last >= first + 2 && m_text[last - 2] == '\r' && m_text[last - 1] == '\n') {
            last -= 2;
        }
        return m_text.substr(first, last - first);
    }

private:
    // Counts the "\r\n" pairs at the end of the text, so Flush adds only the breaks that are still
    // lacking.
    int32_t TrailingBreaks() const {
        int32_t count = 0;
        std::size_t end = m_text.size();
        while (end >= 2 && m_text[end - 2] == '\r' && m_text[end - 1] == '\n') {
            ++count;
            end -= 2;
        }
        return count;
    }
    void Flush() {
        // Nothing has been shown yet, so pending blanks, tabs and breaks would only indent the
        // text or put empty lines before it; they are dropped.
        if (m_text.empty()) {
            m_breaks = 0;
            m_space = false;
            m_tab = false;
            return;
        }
        // One separator is chosen, breaks before tab before blank. If two breaks are asked for and
        // one "br" was already written, the loop runs from 1 to 2 and adds a single "\r\n". A tab
        // next to a break is dropped, since the next line starts afresh.
        if (m_breaks > 0) {
            for (int32_t i = TrailingBreaks(); i < m_breaks; ++i) {
                m_text += "\r\n";
            }
        } else if (m_tab) {
            m_text += '\t';
        } else if (m_space && m_text.back() != '\n' && m_text.back() != '\t') {
            m_text += ' ';
        }
        m_breaks = 0;
        m_space = false;
        m_tab = false;
    }

    std::string m_text;
    int32_t m_breaks = 0;
    bool m_space = false;
    bool m_tab = false;
};

// Decodes the character reference at text[at] == '&'. False (nothing consumed) when it is
// none; otherwise the code point and the position after it.
bool DecodeReference(const std::string& text, std::size_t at, uint32_t& codePoint, std::size_t& next) {
    // Handles numeric references ("&#233;", "&#xE9;") first and named ones after. On false,
    // StripHTML writes the "&" as text and goes on with the next character.
    std::size_t pos = at + 1;
    if (pos < text.size() && text[pos] == '#') {
        ++pos;
        const bool hex = pos < text.size() && (text[pos] == 'x' || text[pos] == 'X');
        if (hex) {
            ++pos;
        }
        const std::size_t digits = pos;
        uint64_t value = 0;
        while (pos < text.size() &&
               (hex ? GeneralHelper::HexDigitValue(text[pos]) >= 0 : IsAsciiDigit(text[pos]))) {
            // The value is held at 0x110000, one past the last Unicode code point, so a long row
            // of digits cannot overflow. Once there it stays there, because each further step is
            // capped again, and the range test below rejects it.
            value = std::min<uint64_t>(value * (hex ? 16 : 10) +
                                           static_cast<uint64_t>(GeneralHelper::HexDigitValue(text[pos])),
                                       0x110000);
            ++pos;
        }
        // "&#;" and "&#x" without digits are no references and remain text.
        if (pos == digits) {
            return false;
        }
        if (pos < text.size() && text[pos] == ';') {
            ++pos;
        }
        // Zero, surrogates and values past the Unicode range become the replacement character
        // 0xFFFD. The reference still counts as consumed, and ToCodePage shows it as "?".
        const bool valid = value != 0 && value < 0x110000 && (value < 0xD800 || value > 0xDFFF);
        codePoint = valid ? static_cast<uint32_t>(value) : 0xFFFD;
        next = pos;
        return true;
    }
    while (pos < text.size() && (IsAsciiLetter(text[pos]) || IsAsciiDigit(text[pos]))) {
        ++pos;
    }
    if (pos == at + 1) {
        return false;
    }
    bool legacy = false;
    const uint32_t value = LookUpEntity(std::string_view(text).substr(at + 1, pos - at - 1), legacy);
    const bool closed = pos < text.size() && text[pos] == ';';
    // An unknown name is refused even when it is closed by ";", so "&foo;" appears unchanged in
    // the result.
    if (value == 0 || (!closed && !legacy)) {
        return false;
    }
    codePoint = value;
    // The semicolon is consumed only when it is there; otherwise the character after the name is
    // ordinary text and must be read next.
    next = closed ? pos + 1 : pos;
    return true;
}

// The end of the tag that starts at text[at] == '<': the position after its ">", or npos
// when the text ends inside it. A ">" inside a quoted attribute value does not end it.
std::size_t TagEnd(const std::string& text, std::size_t at) {
    // quote holds the open quote character, or 0 outside a value. Only the same character closes
    // it, so an apostrophe inside double quotes has no effect.
    char quote = 0;
    bool afterEquals = false;
    for (std::size_t pos = at + 1; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (quote != 0) {
            if (c == quote) {
                quote = 0;
            }
            continue;
        }
        // A quote opens a value only after "=", with blanks allowed between. In <a title="x>y">
        // the first ">" is therefore skipped, while the apostrophe in <p don't> does not swallow
        // the rest of the text.
        if ((c == '"' || c == '\'') && afterEquals) {
            quote = c;
            afterEquals = false;
            continue;
        }
        if (c == '>') {
            return pos + 1;
        }
        if (c == '=') {
            afterEquals = true;
        } else if (!IsHtmlSpace(c)) {
            // Once an unquoted value has begun, a later quote character in it is just part of that
            // value.
            afterEquals = false;
        }
    }
    return std::string::npos;
}

// The position after the closing tag of a hidden element, or the end of the text.
std::size_t SkipHiddenContent(const std::string& text, std::size_t from, const std::string& name) {
    // Looks for the closing tag as plain text, because the content of a script or style may hold
    // "<" and quotes that are not markup.
    std::size_t at = twGeneral::FindNoCase(text, "</" + name, from);
    while (at != std::string::npos) {
        const std::size_t after = at + 2 + name.size();
        // The name must end here, or a longer element name would match: while skipping "head", the
        // text "</header>" is passed over and the search goes on.
        if (after >= text.size() || IsHtmlSpace(text[after]) || text[after] == '>' || text[after] == '/') {
            const std::size_t close = text.find('>', after);
            return close == std::string::npos ? text.size() : close + 1;
        }
        at = twGeneral::FindNoCase(text, "</" + name, after);
    }
    return text.size();
}

// ---- Format pictures of SetField ----

constexpr std::array<const char*, 12> kMonthNames = {"January",   "February", "March",    "April",
                                                     "May",       "June",     "July",     "August",
                                                     "September", "October",  "November", "December"};
// The index is the result of WeekdayOfDay less one, so the order of the names must follow that
// function's numbering.
constexpr std::array<const char*, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};

std::string TwoDigitText(int32_t value) {
    return GeneralHelper::PadLeft(GeneralHelper::LongToText(value), 2, '0');
}

char LowerLetter(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// A platform date value with a date picture: y, m, d, h, n (or m after h or before s) and s
// runs, "\" before a literal character, literal text in double quotes.
bool FormatDatePicture(PlatformDate value, const std::string& picture, std::string& result) {
    // An infinite or NaN value has no calendar day. The caller then keeps the text it already had.
    if (!std::isfinite(value)) {
        return false;
    }
    const SDate date = DateTimeHelper::DateToSD(value);
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    DateTimeHelper::YMDFromDay(date.Day, year, month, day);
    // The small addition before rounding down absorbs float error: 3599.9998 seconds become 3600
    // and show as 1:00:00 instead of 0:59:59. Negative seconds count as zero.
    const int32_t seconds = static_cast<int32_t>(std::floor(std::max(0.0f, date.Seconds) + 0.0005f));
    const int32_t hour = seconds / 3600;
    // The total minutes are reduced to those within the hour: 5025 seconds give hour 1, minute 83
    // % 60 = 23 and second 45.
    const int32_t minute = seconds / 60 % 60;
    const int32_t second = seconds % 60;
    result.clear();
    bool lastWasHour = false;
    for (std::size_t pos = 0; pos < picture.size();) {
        const char c = picture[pos];
        if (c == '"') {
            const std::size_t close = picture.find('"', pos + 1);
            // Without a closing quote, the rest of the picture is literal text, and pos then lies
            // past the end, which finishes the loop.
            const std::size_t end = close == std::string::npos ? picture.size() : close;
            result.append(picture, pos + 1, end - pos - 1);
            pos = end + 1;
            continue;
        }
        if (c == '\\') {
            // A backslash as the last character has nothing to protect and adds nothing.
            if (pos + 1 < picture.size()) {
                result += picture[pos + 1];
            }
            pos += 2;
            continue;
        }
        const char letter = LowerLetter(c);
        if (letter != 'y' && letter != 'm' && letter != 'd' && letter != 'h' && letter != 'n' &&
            letter != 's') {
            // Characters without a meaning are copied and leave lastWasHour as it is. That is why
            // the colon in "hh:mm" does not stop "mm" from being read as minutes.
            result += c;
            ++pos;
            continue;
        }
        // The length of the run chooses the form, and upper and lower case count as the same
        // letter, so "Mm" is a run of two.
        std::size_t run = 1;
        while (pos + run < picture.size() && LowerLetter(picture[pos + run]) == letter) {
            ++run;
        }
        // "m" means minutes right after an hour or right before seconds.
        bool minutes = letter == 'n';
        if (letter == 'm') {
            // Blanks and punctuation are skipped to reach the next letter. In "dd.mm.yyyy
            // hh:mm:ss" the first "mm" is followed by "y" and is the month, while the second
            // follows an hour and is minutes.
            std::size_t next = pos + run;
            while (next < picture.size() && !IsAsciiLetter(picture[next])) {
                ++next;
            }
            minutes = lastWasHour || (next < picture.size() && LowerLetter(picture[next]) == 's');
        }
        if (letter == 'y') {
            // One or two letters give the two-digit year and three or more give four digits: 2024
            // becomes "24" or "2024".
            result += run >= 3 ? GeneralHelper::PadLeft(GeneralHelper::LongToText(year), 4, '0')
                               : TwoDigitText(year % 100);
        } else if (minutes) {
            result += run >= 2 ? TwoDigitText(minute) : GeneralHelper::LongToText(minute);
        } else if (letter == 'm') {
            // The clamp protects only the array index; the numeric forms below print month as it
            // came.
            const char* name = kMonthNames[static_cast<std::size_t>(std::clamp(month, 1, 12) - 1)];
            result += run == 1   ? GeneralHelper::LongToText(month)
                      : run == 2 ? TwoDigitText(month)
                      : run == 3 ? std::string(name, 3)
                                 : std::string(name);
        } else if (letter == 'd') {
            const char* name =
                kDayNames[static_cast<std::size_t>(DateTimeHelper::WeekdayOfDay(date.Day) - 1)];
            result += run == 1   ? GeneralHelper::LongToText(day)
                      : run == 2 ? TwoDigitText(day)
                      : run == 3 ? std::string(name, 3)
                                 : std::string(name);
        } else if (letter == 'h') {
            result += run >= 2 ? TwoDigitText(hour) : GeneralHelper::LongToText(hour);
        } else {
            result += run >= 2 ? TwoDigitText(second) : GeneralHelper::LongToText(second);
        }
        // Set anew after every letter run, so only the run directly behind an hour can become
        // minutes through it.
        lastWasHour = letter == 'h';
        pos += run;
    }
    return true;
}

// A number with a number picture: "0" a digit always shown, "#" a digit shown when needed,
// "." the decimal point, "," in the whole part groups thousands; text around is kept.
bool FormatNumberPicture(double value, const std::string& picture, std::string& result) {
    // Everything between the first and last placeholder is the number part. A picture with no
    // placeholder has nowhere to put the value and is refused.
    std::size_t first = picture.find_first_of("0#");
    const std::size_t last = picture.find_last_of("0#");
    if (first == std::string::npos || !std::isfinite(value)) {
        return false;
    }
    // A picture may start at its decimal point (".00").
    if (first > 0 && picture[first - 1] == '.') {
        --first;
    }
    // For "= #,##0.0# km" lead is "= ", core is "#,##0.0#" and trail is " km". With 1234.5 this
    // yields at least one whole digit, grouping, and one to two fraction digits, so the result is
    // "= 1,234.5 km".
    const std::string lead = picture.substr(0, first);
    const std::string core = picture.substr(first, last - first + 1);
    const std::string trail = picture.substr(last + 1);
    const std::size_t point = core.find('.');
    // Without a point, substr with npos takes all of core, and the fraction part stays empty.
    const std::string wholePart = core.substr(0, point);
    const std::string fractionPart = point == std::string::npos ? std::string() : core.substr(point + 1);
    const int32_t minWhole = static_cast<int32_t>(std::count(wholePart.begin(), wholePart.end(), '0'));
    const bool grouping = wholePart.find(',') != std::string::npos;
    const int32_t minFraction =
        static_cast<int32_t>(std::count(fractionPart.begin(), fractionPart.end(), '0'));
    // "#" marks in the fraction raise only the upper limit; the zeros they may leave are taken off
    // again below.
    const int32_t maxFraction =
        minFraction + static_cast<int32_t>(std::count(fractionPart.begin(), fractionPart.end(), '#'));

    // A double can have 309 whole digits, so 400 characters hold the largest value with up to 90
    // fraction digits. If more are needed, to_chars reports an error and the picture is refused.
    char buffer[400];
    // The absolute value is printed because the sign is decided only after rounding and has to
    // stand before any added zeros.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                       std::chars_format::fixed, maxFraction);
    if (written.ec != std::errc()) {
        return false;
    }
    std::string digits(buffer, written.ptr);
    std::string whole = digits.substr(0, digits.find('.'));
    std::string fraction =
        digits.find('.') == std::string::npos ? std::string() : digits.substr(digits.find('.') + 1);
    // Zeros beyond the required digits go: with ".0#" the value 1234.5 is printed as "1234.50",
    // and its fraction becomes "5".
    while (static_cast<int32_t>(fraction.size()) > minFraction && !fraction.empty() &&
           fraction.back() == '0') {
        fraction.pop_back();
    }
    // A whole part with no "0" in the picture may vanish: 0.5 with "#.00" gives ".50".
    if (whole == "0" && minWhole == 0) {
        whole.clear();
    }
    // Leading zeros fill up to the required digits, so 7 with "000" gives "007". This comes before
    // grouping so that the added zeros are grouped too.
    if (static_cast<int32_t>(whole.size()) < minWhole) {
        whole = std::string(static_cast<std::size_t>(minWhole) - whole.size(), '0') + whole;
    }
    if (grouping) {
        // Works from right to left, so an inserted comma does not move the places still to come:
        // "1234567" becomes "1234,567" and then "1,234,567". Three digits or fewer get no comma.
        for (int32_t at = static_cast<int32_t>(whole.size()) - 3; at > 0; at -= 3) {
            whole.insert(static_cast<std::size_t>(at), 1, ',');
        }
    }
    // The minus appears only if a digit other than zero is left after rounding: -0.004 with "0.00"
    // gives "0.00", not "-0.00".
    const bool negative = value < 0 && (whole.find_first_not_of("0,") != std::string::npos ||
                                        fraction.find_first_not_of('0') != std::string::npos);
    // The decimal point is written only with a fraction, so 5 with "0.##" gives "5". The sign
    // follows the leading text directly.
    result = lead + (negative ? "-" : "") + whole + (fraction.empty() ? "" : "." + fraction) + trail;
    return true;
}

// Accepts a text only if all of it, apart from outer blanks, is one number with "." as the decimal
// point, whatever the locale. "12 km" fails because the parse stops before the end. value is
// changed only on success.
bool ParseWholeDouble(const std::string& text, double& value) {
    const std::string trimmed = twGeneral::TrimBlanks(text);
    if (trimmed.empty()) {
        return false;
    }
    double parsed = 0;
    const auto result = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), parsed);
    // "inf", "nan" and numbers beyond what a format picture can print are no numbers here.
    if (result.ec != std::errc() || result.ptr != trimmed.data() + trimmed.size() || !std::isfinite(parsed) ||
        std::fabs(parsed) > kLargestNumber) {
        return false;
    }
    value = parsed;
    return true;
}

} // namespace

// Both forms are kept and must change together: GetField and SetField work with the decoded text,
// while WriteToConfigFile stores the raw one, so escape sequences return to the INI file as they
// were typed.
void cTextField::SetRawPrefix(const std::string& text) {
    m_rawPrefix = text;
    m_prefix = twGeneral::DecodeEscapes(text);
}

void cTextField::SetRawSuffix(const std::string& text) {
    m_rawSuffix = text;
    m_suffix = twGeneral::DecodeEscapes(text);
}

// The decoded text may be longer than one character, but SetField pads with its first character
// only.
void cTextField::SetRawPadChar(const std::string& text) {
    m_rawPadChar = text;
    m_padChar = twGeneral::DecodeEscapes(text);
}

// Returns the zero-based position of the new entry. An empty string is not stored and also gives
// 0, so the result alone does not tell that something was added. Entries stay raw until
// ReplaceWithSpaces decodes them.
int16_t cTextField::AddToReplaceWithSpaces(const std::string& RawReplaceString) {
    if (RawReplaceString.empty()) {
        return 0;
    }
    m_replaceWithSpaces.push_back(RawReplaceString);
    return static_cast<int16_t>(m_replaceWithSpaces.size() - 1);
}

// Tells whether anything about the field's place or extent is set. Type, format, case, pad
// character and replacement strings do not count, since they only change the value of a field
// found some other way.
bool cTextField::HasSettings() const {
    return !m_prefix.empty() || !m_suffix.empty() || Start > 0 || Length > 0 || HTMLCellNumber > 0 ||
           LineNumber > 0;
}

// Reads on top of the present members: a whole number or text missing from the file leaves the old
// value, unless a default is passed for it, as with FieldType and PadChar. The result describes
// the object afterwards, so it can be true through settings made before the call.
bool cTextField::ReadFromConfigFile(const std::string& ConfigFileName, const std::string& INISection,
                                    const std::string& IniValuePrefix) {
    if (ConfigFileName.empty() || INISection.empty() || IniValuePrefix.empty()) {
        return false;
    }
    const auto readWhole = [&](const std::string& suffix, int32_t& member) {
        const int32_t value =
            IniRegistryHelper::ReadIniInt(INISection, IniValuePrefix + suffix, 0, ConfigFileName);
        // Zero is also what a missing key gives, so a zero or negative entry cannot reset a member
        // that was already set.
        if (value > 0) {
            member = value;
        }
    };
    const auto readText = [&](const std::string& suffix, const std::string& defaultValue) {
        return ReadText(ConfigFileName, INISection, IniValuePrefix + suffix, defaultValue);
    };

    readWhole(".LineNumber", LineNumber);
    readWhole(".Start", Start);
    readWhole(".Length", Length);
    readWhole(".CorrectCase", CorrectCase);
    if (const std::string value = readText(".FieldType", "Text"); !value.empty()) {
        FieldType = value;
    }
    if (const std::string value = readText(".FieldFormat", ""); !value.empty()) {
        FieldFormat = value;
    }
    readWhole(".HTMLCellNumber", HTMLCellNumber);
    if (const std::string value = readText(".Prefix", ""); !value.empty()) {
        SetRawPrefix(value);
    }
    if (const std::string value = readText(".Suffix", ""); !value.empty()) {
        SetRawSuffix(value);
    }
    if (const std::string value = readText(".PadChar", " "); !value.empty()) {
        SetRawPadChar(value);
    }
    if (const std::string value = readText(".ReplaceWithSpaces", ""); !value.empty()) {
        // A list in the file replaces the present one as a whole, so reading twice does not double
        // the entries.
        m_replaceWithSpaces.clear();
        std::size_t from = 0;
        for (;;) {
            const std::size_t comma = value.find(',', from);
            // For the last piece comma is npos, and substr limits the huge length to the end of
            // the value. A value without a comma becomes a single entry.
            m_replaceWithSpaces.push_back(value.substr(from, comma - from));
            if (comma == std::string::npos) {
                break;
            }
            from = comma + 1;
        }
    }
    return HasSettings();
}

void cTextField::WriteToConfigFile(const std::string& ConfigFileName, const std::string& INISection,
                                   const std::string& IniValuePrefix) const {
    if (ConfigFileName.empty() || INISection.empty() || IniValuePrefix.empty()) {
        return;
    }
    // A zero is stored as a missing key, which ReadFromConfigFile reads as "not set"; deleting it
    // also removes an older value from the file.
    const auto writeWhole = [&](const std::string& suffix, int32_t value) {
        if (value == 0) {
            IniRegistryHelper::DeleteIniKey(INISection, IniValuePrefix + suffix, ConfigFileName);
        } else {
            IniRegistryHelper::WriteIniString(INISection, IniValuePrefix + suffix,
                                              GeneralHelper::LongToText(value), ConfigFileName);
        }
    };
    const auto writeText = [&](const std::string& suffix, const std::string& value) {
        if (value.empty()) {
            IniRegistryHelper::DeleteIniKey(INISection, IniValuePrefix + suffix, ConfigFileName);
        } else {
            IniRegistryHelper::WriteIniString(INISection, IniValuePrefix + suffix, value, ConfigFileName);
        }
    };

    // One replacement of the file for all keys.
    IniRegistryHelper::IniBatch batch(ConfigFileName);
    writeWhole(".LineNumber", LineNumber);
    writeWhole(".Start", Start);
    writeWhole(".Length", Length);
    writeWhole(".CorrectCase", CorrectCase);
    twGeneral::WriteINIValue(INISection, IniValuePrefix + ".FieldType", FieldType, ConfigFileName, "");
    twGeneral::WriteINIValue(INISection, IniValuePrefix + ".FieldFormat", FieldFormat, ConfigFileName, "");
    std::string joined;
    // The comma goes before each entry but the first, the form ReadFromConfigFile splits again. An
    // empty list leaves joined empty, and writeText then deletes the key.
    for (std::size_t i = 0; i < m_replaceWithSpaces.size(); ++i) {
        joined += (i > 0 ? "," : "") + m_replaceWithSpaces[i];
    }
    writeText(".ReplaceWithSpaces", joined);
    writeWhole(".HTMLCellNumber", HTMLCellNumber);
    writeText(".Prefix", m_rawPrefix);
    writeText(".Suffix", m_rawSuffix);
    twGeneral::WriteINIValue(INISection, IniValuePrefix + ".padChar", m_rawPadChar, ConfigFileName, " ");
    // Has to follow the last write, so that all the keys above belong to the same replacement.
    batch.Commit();
}

// Finds the n-th cell, counted from 1 through the whole text without regard to rows. An empty
// result means either no such cell or a cell without content, and GetField treats both alike.
// contentStart is set only when the cell is found.
std::string cTextField::GetHTMLCell(const std::string& text, int32_t n, std::size_t& contentStart) {
    int32_t count = 0;
    std::size_t scan = twGeneral::FindNoCase(text, "<td", 0);
    while (scan != std::string::npos) {
        const std::size_t close = text.find('>', scan + 3);
        if (close == std::string::npos) {
            return {};
        }
        const std::size_t start = close + 1;
        const std::size_t end = twGeneral::FindNoCase(text, "</td", start);
        // A cell without a closing tag ends the search, even when later cells could still be
        // counted.
        if (end == std::string::npos) {
            return {};
        }
        if (++count == n) {
            contentStart = start;
            return text.substr(start, end - start);
        }
        // The search continues from the start of this cell's content, not its end, so a cell
        // nested in it is counted next.
        scan = twGeneral::FindNoCase(text, "<td", start);
    }
    return {};
}

// Narrows the source step by step: cell, line, start column and prefix each move the beginning
// within what the step before left, then Length and suffix set the end. If a step fails, Default
// is returned as it is, without replacement, HTML cleaning or case change.
std::string cTextField::GetField(const std::string& source, const std::string& Default) {
    // Cleared before the first return, so after a failed call both positions are 0 and not those
    // of an earlier field.
    m_lastStartPosition = 0;
    m_lastEndPosition = 0;
    if (source.empty()) {
        return Default;
    }
    std::string work = source;
    // Where work starts in the source, so the positions always count in the source itself.
    std::size_t offset = 0;
    bool located = false;

    if (HTMLCellNumber > 0) {
        std::size_t start = 0;
        work = GetHTMLCell(work, HTMLCellNumber, start);
        if (work.empty()) {
            return Default;
        }
        offset += start;
        located = true;
    }
    if (LineNumber > 0) {
        std::size_t from = 0;
        // Moves only the beginning to the wanted line. The text behind that line stays in work, so
        // a field can run over the line end unless Length or the suffix stops it.
        for (int32_t line = 1; line < LineNumber; ++line) {
            const std::size_t lineFeed = work.find('\n', from);
            if (lineFeed == std::string::npos) {
                return Default;
            }
            from = lineFeed + 1;
        }
        work.erase(0, from);
        if (work.empty()) {
            return Default;
        }
        offset += from;
        located = true;
    }
    if (Start > 0) {
        // Start counts from 1, so 5 drops four characters. It counts from the line or cell chosen
        // above, not from the start of the source.
        const std::size_t skip = static_cast<std::size_t>(Start) - 1;
        if (skip >= work.size()) {
            return Default;
        }
        work.erase(0, skip);
        offset += skip;
        located = true;
    }
    if (!m_prefix.empty()) {
        const std::size_t at = twGeneral::FindNoCase(work, m_prefix, 0);
        if (at == std::string::npos) {
            return Default;
        }
        // The field begins behind the first occurrence of the prefix; the prefix itself is not
        // part of the value.
        const std::size_t after = at + m_prefix.size();
        work.erase(0, after);
        if (work.empty()) {
            return Default;
        }
        offset += after;
        located = true;
    }
    // Length and suffix only end a field; something must say where it starts.
    if (!located) {
        return Default;
    }
    // Applied before the suffix search, so the suffix must lie within the first Length characters.
    // With Length 5 and suffix ";", "abcdefg;" is cut to "abcde" and the suffix is not found.
    if (Length > 0 && work.size() > static_cast<std::size_t>(Length)) {
        work.resize(static_cast<std::size_t>(Length));
    }
    if (!m_suffix.empty()) {
        const std::size_t at = twGeneral::FindNoCase(work, m_suffix, 0);
        if (at == std::string::npos) {
            // With an optional suffix, the field keeps all that Length left, or the rest of the
            // source when no Length is set.
            if (!m_suffixOptional) {
                return Default;
            }
        } else if (at == 0) {
            // A suffix right at the beginning means an empty field, which gives Default even when
            // the suffix is optional.
            return Default;
        } else {
            work.resize(at);
        }
    }
    // Positions count from 1, and the end is one past the last character. For "Name: Bob;" with
    // prefix "Name: " and suffix ";" they are 7 and 10. They are taken before cleaning, because
    // that can change the length.
    m_lastStartPosition = static_cast<int32_t>(offset + 1);
    m_lastEndPosition = m_lastStartPosition + static_cast<int32_t>(work.size());

    // The order matters. Replacing first lets a string such as "<br>" turn into a blank before
    // StripHTML would make a line break of it. Case comes last, since entity names are
    // case-sensitive and would no longer be recognised in upper case.
    work = ReplaceWithSpaces(work);
    if (!m_keepHTML) {
        work = StripHTML(work);
    }
    return ApplyCase(work);
}

// Each occurrence becomes one blank, whatever its length. The entries run in list order on the
// result of the one before, so with "a" ahead of "ab" the "b" of an "ab" remains.
std::string cTextField::ReplaceWithSpaces(std::string text) const {
    for (const std::string& raw : m_replaceWithSpaces) {
        text = ReplaceNoCase(text, twGeneral::DecodeEscapes(raw), " ");
    }
    return text;
}

// Values other than 1, 2 and 3 leave the text unchanged, including 0, which WriteToConfigFile
// stores as a missing key.
std::string cTextField::ApplyCase(const std::string& text) const {
    switch (CorrectCase) {
    case 1:
        return twGeneral::UpperCase(text);
    case 2:
        return twGeneral::LowerCase(text);
    case 3:
        return twGeneral::ProperCase(text);
    default:
        return text;
    }
}

std::string cTextField::StripHTML(const std::string& text) {
    // Text without any closing tag is taken as plain and returned unchanged, so "a<br>b" or a lone
    // "&amp;" is not converted.
    if (text.find("</") == std::string::npos) {
        return text;
    }
    ShownText shown;
    // preDepth is above zero inside "pre", where blanks and line ends are kept. cellsInRow tells
    // whether a cell needs a tab before it.
    int32_t preDepth = 0;
    int32_t cellsInRow = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == '&') {
            uint32_t codePoint = 0;
            std::size_t next = 0;
            if (DecodeReference(text, pos, codePoint, next)) {
                // Shown as an ordinary blank, but written through Character so that several in a
                // row do not collapse into one.
                if (codePoint == 0xA0) {
                    shown.Character(' ');
                } else if (codePoint < 0x80 && IsHtmlSpace(static_cast<char>(codePoint)) && preDepth == 0) {
                    shown.Space();
                } else {
                    shown.Character(ToCodePage(codePoint));
                }
                pos = next;
            } else {
                // The "&" starts no reference, so it is shown, and what follows is read as normal
                // text.
                shown.Character('&');
                ++pos;
            }
            continue;
        }
        if (c != '<') {
            if (preDepth > 0 && (c == '\r' || c == '\n' || c == ' ' || c == '\t')) {
                // The "\r" of a "\r\n" pair is skipped and its "\n" writes the break, so the pair
                // gives one line end. A "\r" on its own counts as a line end itself.
                if (c != '\r' || pos + 1 >= text.size() || text[pos + 1] != '\n') {
                    shown.Preformatted(c == '\r' ? '\n' : c);
                }
            } else if (IsHtmlSpace(c)) {
                shown.Space();
            } else {
                shown.Character(c);
            }
            ++pos;
            continue;
        }

        const char next = pos + 1 < text.size() ? text[pos + 1] : '\0';
        // Comments need their own search because a ">" may occur inside them. One that is not
        // closed hides the rest of the text.
        if (next == '!' && text.compare(pos, 4, "<!--") == 0) {
            const std::size_t end = text.find("-->", pos + 4);
            pos = end == std::string::npos ? text.size() : end + 3;
            continue;
        }
        if (next == '!' || next == '?' ||
            (next == '/' && !IsAsciiLetter(pos + 2 < text.size() ? text[pos + 2] : '\0'))) {
            // Declarations, processing instructions and bogus end tags show nothing.
            const std::size_t end = text.find('>', pos + 1);
            pos = end == std::string::npos ? text.size() : end + 1;
            continue;
        }
        const bool closing = next == '/';
        const std::size_t nameStart = pos + (closing ? 2 : 1);
        // Keeps a comparison such as "a < b" readable.
        if (nameStart >= text.size() || !IsAsciiLetter(text[nameStart])) {
            // A "<" that opens no tag is text.
            shown.Character('<');
            ++pos;
            continue;
        }
        std::size_t nameEnd = nameStart;
        // The name also ends at "/", so "<br/>" gives "br".
        while (nameEnd < text.size() && !IsHtmlSpace(text[nameEnd]) && text[nameEnd] != '/' &&
               text[nameEnd] != '>') {
            ++nameEnd;
        }
        const std::string name = AsciiLower(text.substr(nameStart, nameEnd - nameStart));
        const std::size_t end = TagEnd(text, pos);
        if (end == std::string::npos) {
            // A tag the text ends in is dropped with the rest.
            break;
        }
        // Moved past the tag before it is acted on, because the code for hidden elements and "pre"
        // looks at the text behind the tag.
        pos = end;

        if (!closing && IsHiddenContainer(name)) {
            pos = SkipHiddenContent(text, pos, name);
            continue;
        }
        if (name == "br") {
            shown.HardBreak();
        } else if (name == "p") {
            // Opening and closing tags both ask for two breaks, and the requests merge, so
            // paragraphs are separated by one empty line.
            shown.RequireBreaks(2);
        } else if (name == "td" || name == "th") {
            // Only the opening tag counts. The first cell of a row gets no tab and each later one
            // gets one before it, so three cells show as "a", tab, "b", tab, "c".
            if (!closing) {
                if (cellsInRow > 0) {
                    shown.Tab();
                }
                ++cellsInRow;
            }
        } else if (IsBlockElement(name)) {
            shown.RequireBreaks(1);
            // Done for opening and closing tags, so the next cell is treated as the first of its
            // row and gets no tab.
            if (name == "tr" || name == "table") {
                cellsInRow = 0;
            }
            if (name == "pre") {
                // Nested "pre" elements are counted. The lower bound of 0 keeps a stray closing
                // tag from cancelling a later opening one.
                preDepth = std::max(0, preDepth + (closing ? -1 : 1));
                // A line end right after the opening tag belongs to the markup.
                if (!closing && pos < text.size() && text[pos] == '\n') {
                    ++pos;
                } else if (!closing && pos + 1 < text.size() && text[pos] == '\r' && text[pos + 1] == '\n') {
                    pos += 2;
                }
            }
        }
    }
    return shown.Result();
}

// Turns the value into text, formats it by FieldType and FieldFormat, and writes it over the
// field's place in DestinationString. It returns false, with the destination unchanged, for an
// "sdate" field given another kind of value and for a field placed by HTML cell.
bool cTextField::SetField(std::string& DestinationString, const TextFieldValue& FieldData) const {
    const std::string type = AsciiLower(FieldType);
    std::string text;
    // This is the fallback text for the kind of value held. The format code below replaces it only
    // when the picture could be applied, so an unreadable number or date is written as it was
    // given.
    if (const auto* textValue = std::get_if<std::string>(&FieldData)) {
        text = *textValue;
    } else if (const auto* number = std::get_if<double>(&FieldData)) {
        text = GeneralHelper::DoubleToText(*number);
    } else if (const auto* date = std::get_if<SDate>(&FieldData)) {
        text = DateTimeHelper::FormatSD(*date, 2);
    }

    if (std::holds_alternative<std::monostate>(FieldData)) {
        // No value writes an empty field: with a Length the place is filled with the pad
        // character, which removes what stood there before.
        text.clear();
    } else if (type == "sdate") {
        const auto* date = std::get_if<SDate>(&FieldData);
        if (date == nullptr) {
            return false;
        }
        // Here the plain form is not kept as a fallback; without a usable picture the field stays
        // empty.
        text.clear();
        if (!FieldFormat.empty()) {
            std::string formatted;
            if (FormatDatePicture(DateTimeHelper::SDToDate(*date), FieldFormat, formatted)) {
                text = formatted;
            }
        }
    } else if (!FieldFormat.empty()) {
        std::string formatted;
        if (type == "number") {
            double value = 0;
            const auto* number = std::get_if<double>(&FieldData);
            // A number is taken directly, the comma expression storing it and yielding true. A
            // text must first parse as a whole, and "12 km" stays unformatted.
            const bool isNumber = number != nullptr ? (value = *number, true) : ParseWholeDouble(text, value);
            if (isNumber && FormatNumberPicture(value, FieldFormat, formatted)) {
                text = formatted;
            }
        } else if (type == "time" || type == "date" || type == "datetime") {
            PlatformDate value = 0;
            bool isDate = true;
            if (const auto* number = std::get_if<double>(&FieldData)) {
                // A plain number is taken as a platform date value without conversion.
                value = *number;
            } else if (const auto* date = std::get_if<SDate>(&FieldData)) {
                value = DateTimeHelper::SDToDate(*date);
            } else {
                const SDate parsed = DateTimeHelper::ParseSD(text);
                // A day above zero marks a text that was read as a date; any other text is kept
                // unformatted.
                isDate = parsed.Day > 0;
                value = DateTimeHelper::SDToDate(parsed);
            }
            if (isDate && FormatDatePicture(value, FieldFormat, formatted)) {
                text = formatted;
            }
        }
    }

    // Both run before padding and before prefix and suffix are added, so they touch only the
    // value, and Length is filled according to its final text.
    text = ReplaceWithSpaces(ApplyCase(text));
    if (HTMLCellNumber > 0) {
        return false;
    }

    // Splits at "\r\n" only, so a single "\n" stays inside its line and does not count for
    // LineNumber. An empty destination gives one empty line.
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (;;) {
        const std::size_t end = DestinationString.find("\r\n", from);
        lines.push_back(DestinationString.substr(from, end - from));
        if (end == std::string::npos) {
            break;
        }
        from = end + 2;
    }
    const std::size_t target = LineNumber > 0 ? static_cast<std::size_t>(LineNumber) : 1;
    if (lines.size() < target) {
        lines.resize(target);
    }
    std::string& line = lines[target - 1];
    const char pad = m_padChar.empty() ? ' ' : m_padChar.front();
    // Columns count from 1. Without Start the field is appended at the end of the line.
    const std::size_t column = Start > 0 ? static_cast<std::size_t>(Start) : line.size() + 1;
    if (Length > 0) {
        text = GeneralHelper::PadRight(text, Length, pad);
    }
    // The prefix stands at the start column and the value behind it, so prefix and suffix take up
    // room in addition to Length.
    text = m_prefix + text + m_suffix;
    // Makes room up to the last column of the field. Line "AB" with column 5 and text "xyz" grows
    // to 5 + 3 - 1 = 7 characters and, with a blank as pad, becomes "AB  xyz".
    if (line.size() < column + text.size() - 1) {
        line.resize(column + text.size() - 1, pad);
    }
    if (!text.empty()) {
        // Overwrites the same number of characters instead of inserting, so the columns to the
        // right keep their places.
        line.replace(column - 1, text.size(), text);
    }

    DestinationString.clear();
    // Breaks go between lines only. A break at the end of the original text survives, because the
    // split left an empty last line for it.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        DestinationString += (i > 0 ? "\r\n" : "") + lines[i];
    }
    return true;
}
