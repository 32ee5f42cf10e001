// Rich text files for the print preview: a small RTF writer and reader.
#include "auxiliary/RtfText.h"

#include "platform/GeneralHelper.h"
#include "platform/TextCodec.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace RtfText {

namespace {

// The mask leaves one byte, so the result is two digits whatever is passed in: 0xE9 gives "e9",
// 0x0A gives "0a".
std::string Hex(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02x", value & 0xFFu);
    return text;
}

// Turns text into pure ASCII RTF. The loop sees UTF-16 units, so a character beyond the basic
// plane is handled as its two surrogates, each on its own.
std::string EscapeText(const QString& text) {
    std::string out;
    for (const QChar character : text) {
        const char16_t code = character.unicode();
        if (code == '\\' || code == '{' || code == '}') {
            out += '\\';
            out += static_cast<char>(code);
        } else if (code == '\t') {
            // The space ends the control word and is swallowed by a reader. Without it "\tab"
            // followed by "le" would read as the unknown word "table".
            out += "\\tab ";
        } else if (code == QChar::LineSeparator || code == '\n') {
            out += "\\line ";
        } else if (code == QChar::Nbsp) {
            out += "\\~";
        } else if (code >= 0x20 && code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x20) {
            continue; // other control characters have no place in the text
        } else {
            const std::string bytes = TextCodec::FromQString(QString(character));
            // A lone "?" is taken as the codec's answer for a character it cannot encode. A real
            // question mark does not get here, being below 0x80 and already written above.
            if (bytes.size() == 1 && bytes[0] != '?') {
                out += "\\'" + Hex(static_cast<unsigned char>(bytes[0]));
            } else {
                // RTF's \u takes a signed 16-bit number, with "?" for readers that know no Unicode.
                out += "\\u" + std::to_string(static_cast<int16_t>(code)) + "?";
            }
        }
    }
    return out;
}

QString FamilyOf(const QTextCharFormat& format, const QTextDocument& document) {
    const QString family = format.font().family();
    return family.isEmpty() ? document.defaultFont().family() : family;
}

// A format without a size reports 0, and a default font set in pixels reports -1, hence the two
// checks; the result is above zero in every case.
double PointsOf(const QTextCharFormat& format, const QTextDocument& document) {
    double points = format.fontPointSize();
    if (points <= 0) {
        points = document.defaultFont().pointSizeF();
    }
    return points > 0 ? points : 10;
}

} // namespace

// The body is built before the header because the font table has to list every font, and the fonts
// are only found while walking the fragments.
std::string Write(const QTextDocument& document) {
    std::vector<QString> fonts{document.defaultFont().family()};
    // Gives the family's number in the font table, adding it when new. Entries are only appended,
    // so a number already written into the body stays right. The default family sits at 0, which
    // is what \deff0 names.
    auto fontIndex = [&fonts](const QString& family) {
        for (std::size_t index = 0; index < fonts.size(); ++index) {
            if (fonts[index] == family) {
                return index;
            }
        }
        fonts.push_back(family);
        return fonts.size() - 1;
    };
    std::string body;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // \pard drops the formatting of the paragraph before; without it a centred paragraph would
        // centre those after it. Left alignment therefore needs no word of its own.
        body += "\\pard";
        const Qt::Alignment alignment = block.blockFormat().alignment();
        if (alignment & Qt::AlignHCenter) {
            body += "\\qc";
        } else if (alignment & Qt::AlignRight) {
            body += "\\qr";
        } else if (alignment & Qt::AlignJustify) {
            body += "\\qj";
        }
        body += ' ';
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment part = fragment.fragment();
            if (!part.isValid()) {
                continue;
            }
            const QTextCharFormat format = part.charFormat();
            // Each fragment is a group of its own, so bold, italic and underline end at its brace
            // and need no words to turn them off. \fs counts half points: 10.5 points become
            // \fs21.
            body += "{\\f" + std::to_string(fontIndex(FamilyOf(format, document))) + "\\fs" +
                    std::to_string(std::lround(PointsOf(format, document) * 2));
            if (format.fontWeight() >= QFont::Bold) {
                body += "\\b";
            }
            if (format.fontItalic()) {
                body += "\\i";
            }
            if (format.fontUnderline()) {
                body += "\\ul";
            }
            // This space ends the last control word. A reader swallows just one, so a space that
            // begins the text itself survives.
            body += ' ' + EscapeText(part.text()) + '}';
        }
        // \par separates paragraphs rather than ending them: the reader opens a new one at each,
        // so one after the last block would come back as an extra empty paragraph.
        if (block.next().isValid()) {
            body += "\\par\r\n";
        }
    }
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
    for (std::size_t index = 0; index < fonts.size(); ++index) {
        // The semicolon ends the name inside the table; the reader stores a font when it meets
        // one.
        rtf += "{\\f" + std::to_string(index) + "\\fnil " + EscapeText(fonts[index]) + ";}";
    }
    rtf += "}\r\n" + body + "\r\n}\r\n";
    return rtf;
}

namespace {

// Where characters go: into the paragraphs, into a font name, or nowhere.
enum class Destination { Text, FontTable, Skip };

// What a group inherits at its opening brace and loses at its closing one. Alignment is kept in
// the Reader instead, so a closing brace does not undo it.
struct State {
    Destination Where = Destination::Text;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    int Font = 0;
    int HalfPoints = 24;
    int UnicodeSkip = 1;
};

// The destinations whose text is not document text.
bool IsSkippedDestination(const std::string& word) {
    static const char* const skipped[] = {"colortbl",
                                          "stylesheet",
                                          "info",
                                          "pict",
                                          "header",
                                          "footer",
                                          "headerl",
                                          "headerr",
                                          "footerl",
                                          "footerr",
                                          "footnote",
                                          "object",
                                          "fldinst",
                                          "listtable",
                                          "listoverridetable",
                                          "rsidtbl",
                                          "generator",
                                          "themedata",
                                          "colorschememapping",
                                          "latentstyles",
                                          "datastore",
                                          "xmlnstbl",
                                          "mmathPr",
                                          "filetbl",
                                          "revtbl"};
    for (const char* name : skipped) {
        if (word == name) {
            return true;
        }
    }
    return false;
}

// Reads the bytes in one pass. Characters gather in m_pending and Flush turns them into a Run with
// the format of the state it is given, so whatever changes the format must flush first, or earlier
// text would take on the new look. The reader holds references to the input and the result, which
// must outlive it.
class Reader {
public:
    Reader(const std::string& rtf, std::vector<Paragraph>& paragraphs)
        : m_rtf(rtf), m_paragraphs(paragraphs) {
        // There is one paragraph from the start, so back() is valid wherever it is used, even for
        // an RTF without text.
        m_paragraphs.assign(1, Paragraph{});
    }

    // Succeeds only if the text opens with "{\rtf", after optional white space, and its outermost
    // group is closed.
    bool ReadAll() {
        std::size_t at = m_rtf.find_first_not_of(" \t\r\n");
        // The position stays on the brace, so the loop below pushes the outermost group like any
        // other.
        if (at == std::string::npos || m_rtf.compare(at, 5, "{\\rtf") != 0) {
            return false;
        }
        std::vector<State> stack;
        State state;
        int pendingSkip = 0;
        bool seenEnd = false;
        for (; at < m_rtf.size(); ++at) {
            const char character = m_rtf[at];
            // After the outermost group only spaces, line ends and null bytes may follow; anything
            // else makes the whole text fail.
            if (seenEnd) {
                if (character != ' ' && character != '\r' && character != '\n' && character != '\0') {
                    return false;
                }
                continue;
            }
            if (character == '{') {
                Flush(state);
                stack.push_back(state);
                pendingSkip = 0;
            } else if (character == '}') {
                // The flush comes before the outer state returns: in "{\b x}y" the x must become a
                // run while Bold is still set, and y then starts plain.
                Flush(state);
                if (stack.empty()) {
                    return false;
                }
                // Keeps a font name that its group closes without a semicolon. After a semicolon
                // the name is empty and nothing is stored twice.
                if (state.Where == Destination::FontTable && !m_fontName.isEmpty()) {
                    EndFontName();
                }
                state = stack.back();
                stack.pop_back();
                seenEnd = stack.empty();
            } else if (character == '\\') {
                // The index returned is that of the last character used up, since the loop itself
                // steps on by one.
                at = ControlWord(at, state, pendingSkip);
                if (at == std::string::npos) {
                    return false;
                }
            } else if (character == '\r' || character == '\n') {
                // Raw line breaks only lay out the file; paragraphs come from \par or from a
                // backslash before the break.
                continue;
            } else if (pendingSkip > 0) {
                --pendingSkip;
            } else {
                AddByte(state, character);
            }
        }
        Flush(state);
        return seenEnd;
    }

private:
    // Handles the control word or symbol at the backslash; returns the index of its last
    // character, or npos for a cut-off text.
    std::size_t ControlWord(std::size_t at, State& state, int& pendingSkip) {
        if (at + 1 >= m_rtf.size()) {
            return std::string::npos;
        }
        const char next = m_rtf[at + 1];
        if (!std::isalpha(static_cast<unsigned char>(next))) {
            switch (next) {
            case '\\':
            case '{':
            case '}':
                AddByte(state, next);
                return at + 1;
            case '~':
                AddChar(state, QChar(QChar::Nbsp));
                return at + 1;
            case '_':
                // The non-breaking hyphen is kept as an ordinary one.
                AddChar(state, QChar('-'));
                return at + 1;
            case '*':
                // \* marks a destination that a reader may pass over if it does not know it. The
                // closing brace of the group brings the outer destination back.
                Flush(state);
                state.Where = Destination::Skip;
                return at + 1;
            case '\r':
            case '\n':
                EndParagraph(state);
                return at + 1;
            case '\'': {
                // Both digits must lie within the text. For \'e9 they are 14 and 9, giving 14 * 16
                // + 9 = 233.
                if (at + 3 >= m_rtf.size()) {
                    return std::string::npos;
                }
                const int high = GeneralHelper::HexDigitValue(m_rtf[at + 2]);
                const int low = GeneralHelper::HexDigitValue(m_rtf[at + 3]);
                if (high < 0 || low < 0) {
                    return std::string::npos;
                }
                const int value = high * 16 + low;
                if (pendingSkip > 0) {
                    --pendingSkip;
                } else {
                    AddByte(state, static_cast<char>(value));
                }
                return at + 3;
            }
            default:
                return at + 1; // \- and the other symbols print nothing
            }
        }
        std::size_t end = at + 1;
        while (end < m_rtf.size() && std::isalpha(static_cast<unsigned char>(m_rtf[end]))) {
            ++end;
        }
        const std::string word = m_rtf.substr(at + 1, end - at - 1);
        bool hasNumber = false;
        long number = 0;
        std::size_t numberEnd = end;
        // Takes an optional minus and digits, ten characters at most, which keeps the value within
        // a 64-bit long. In "\fs24" the word is "fs" and the number 24.
        if (numberEnd < m_rtf.size() &&
            (m_rtf[numberEnd] == '-' || std::isdigit(static_cast<unsigned char>(m_rtf[numberEnd])))) {
            ++numberEnd;
            while (numberEnd < m_rtf.size() && std::isdigit(static_cast<unsigned char>(m_rtf[numberEnd])) &&
                   numberEnd - end < 10) {
                ++numberEnd;
            }
            const std::string digits = m_rtf.substr(end, numberEnd - end);
            // A minus without digits is no number, and std::stol would throw on it.
            if (digits != "-") {
                hasNumber = true;
                number = std::stol(digits);
            }
        }
        std::size_t last = numberEnd - 1;
        // One space after a control word belongs to it; a second one is text.
        if (numberEnd < m_rtf.size() && m_rtf[numberEnd] == ' ') {
            last = numberEnd;
        }
        Apply(word, hasNumber, number, state, pendingSkip);
        return last;
    }

    // Carries out one control word. An unknown word matches no branch and changes nothing, so the
    // text after it is still read.
    void Apply(const std::string& word, bool hasNumber, long number, State& state, int& pendingSkip) {
        // A bare \b switches on, \b0 switches off and \b1 switches on.
        const bool on = !hasNumber || number != 0;
        if (word == "fonttbl") {
            Flush(state);
            state.Where = Destination::FontTable;
        } else if (IsSkippedDestination(word)) {
            Flush(state);
            state.Where = Destination::Skip;
        } else if (word == "par") {
            EndParagraph(state);
        } else if (word == "line") {
            AddChar(state, QChar(QChar::LineSeparator));
        } else if (word == "tab") {
            AddChar(state, QChar('\t'));
        } else if (word == "b" || word == "i" || word == "ul" || word == "ulnone") {
            // Flushing first keeps the old look on text already gathered: "ab\b cd" gives a plain
            // "ab" and a bold "cd".
            Flush(state);
            if (word == "b") {
                state.Bold = on;
            } else if (word == "i") {
                state.Italic = on;
            } else {
                state.Underline = word == "ul" && on;
            }
        } else if (word == "plain") {
            Flush(state);
            state.Bold = state.Italic = state.Underline = false;
            state.HalfPoints = 24;
        } else if (word == "f" && hasNumber) {
            // Inside the font table \f opens the entry whose name follows; elsewhere it chooses
            // the font for the text to come.
            if (state.Where == Destination::FontTable) {
                m_fontNumber = static_cast<int>(number);
                m_fontName.clear();
            } else {
                Flush(state);
                state.Font = static_cast<int>(number);
            }
        } else if (word == "fs" && hasNumber && number > 0 && number < 4000) {
            // Sizes from 1 to 3999 half points are taken, up to 1999.5 points; others leave the
            // size as it was.
            Flush(state);
            state.HalfPoints = static_cast<int>(number);
        } else if (word == "pard") {
            m_alignment = Qt::AlignLeft;
            SetAlignment(state);
        } else if (word == "ql" || word == "qc" || word == "qr" || word == "qj") {
            m_alignment = word == "qc"   ? Qt::AlignHCenter
                          : word == "qr" ? Qt::AlignRight
                          : word == "qj" ? Qt::AlignJustify
                                         : Qt::AlignLeft;
            // The alignment takes effect on the paragraph being read, even when its text came
            // first, and is handed on to later ones by EndParagraph.
            SetAlignment(state);
        } else if (word == "uc" && hasNumber && number >= 0 && number < 10) {
            state.UnicodeSkip = static_cast<int>(number);
        } else if (word == "u" && hasNumber) {
            // The number is a signed 16-bit one, so values from 0x8000 up arrive negative: -3 +
            // 65536 = 65533, which is U+FFFD.
            AddChar(state, QChar(static_cast<char16_t>(number < 0 ? number + 65536 : number)));
            pendingSkip = state.UnicodeSkip;
        }
    }

    // Decodes each byte on its own, which suits a code page with one byte to a character. In the
    // font table a semicolon ends the name instead of joining it.
    void AddByte(const State& state, char byte) {
        if (state.Where == Destination::FontTable) {
            if (byte == ';') {
                EndFontName();
            } else {
                m_fontName += TextCodec::ToQString(std::string(1, byte));
            }
            return;
        }
        AddChar(state, TextCodec::ToQString(std::string(1, byte)).at(0));
    }

    // Text outside the document's own is dropped here, so callers need not look at the
    // destination. Escaped characters pass the same filter; the line separator is U+2028 and gets
    // through.
    void AddChar(const State& state, QChar character) {
        // Control characters in RTF text are noise from the file's line breaks and the like.
        if (character.unicode() < 0x20 && character != QLatin1Char('\t')) {
            return;
        }
        if (state.Where == Destination::Text) {
            m_pending += character;
        }
    }

    // A number listed twice keeps the later name. Clearing the name tells the closing brace that
    // nothing is left to store.
    void EndFontName() {
        m_fonts[m_fontNumber] = m_fontName.trimmed();
        m_fontName.clear();
    }

    void EndParagraph(const State& state) {
        if (state.Where != Destination::Text) {
            return;
        }
        // Must come before the new paragraph is added, because Flush puts its run into the last
        // one.
        Flush(state);
        // At the limit reading goes on, and further text joins the last paragraph.
        if (m_paragraphs.size() >= MaxParagraphs) {
            return;
        }
        m_paragraphs.push_back(Paragraph{});
        SetAlignment(state);
    }

    void SetAlignment(const State& state) {
        if (state.Where == Destination::Text) {
            m_paragraphs.back().Alignment = m_alignment;
        }
    }

    // Does nothing without pending text, so no empty runs arise. Callers pass the state before
    // they change it.
    void Flush(const State& state) {
        if (m_pending.isEmpty()) {
            return;
        }
        Run run;
        run.Text = m_pending;
        run.Bold = state.Bold;
        run.Italic = state.Italic;
        run.Underline = state.Underline;
        run.Points = state.HalfPoints / 2.0;
        const auto font = m_fonts.find(state.Font);
        // Fonts are looked up as the run is made, so the table has to come before the text, as it
        // does in Write's output. An unlisted number leaves Family empty, meaning the document's
        // own.
        if (font != m_fonts.end()) {
            run.Family = font->second;
        }
        m_paragraphs.back().Runs.push_back(run);
        m_pending.clear();
    }

    // A file of nothing but paragraph marks stays a bounded amount of memory.
    static constexpr std::size_t MaxParagraphs = 1000000;

    const std::string& m_rtf;
    std::vector<Paragraph>& m_paragraphs;
    // Characters since the last flush, all of one format and all for the last paragraph.
    QString m_pending;
    std::map<int, QString> m_fonts;
    // The table entry whose name is now being gathered in m_fontName.
    int m_fontNumber = 0;
    QString m_fontName;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};

} // namespace

// Reads into a local list and hands it over only on success, so a failure leaves the caller's list
// untouched.
bool Parse(const std::string& rtf, std::vector<Paragraph>& paragraphs) {
    std::vector<Paragraph> read;
    Reader reader(rtf, read);
    if (!reader.ReadAll()) {
        return false;
    }
    paragraphs = std::move(read);
    return true;
}

bool Read(const std::string& rtf, QTextDocument& document) {
    std::vector<Paragraph> paragraphs;
    if (!Parse(rtf, paragraphs)) {
        return false;
    }
    // Cleared only after parsing has succeeded; this order keeps the old contents when the bytes
    // are refused.
    document.clear();
    QTextCursor cursor(&document);
    bool first = true;
    for (const Paragraph& paragraph : paragraphs) {
        QTextBlockFormat block;
        block.setAlignment(paragraph.Alignment);
        // A cleared document still has one empty block. The first paragraph formats that block and
        // the others insert theirs, so three paragraphs make three blocks rather than four.
        if (first) {
            cursor.setBlockFormat(block);
            first = false;
        } else {
            cursor.insertBlock(block);
        }
        for (const Run& run : paragraph.Runs) {
            QTextCharFormat format;
            format.setFontWeight(run.Bold ? QFont::Bold : QFont::Normal);
            format.setFontItalic(run.Italic);
            format.setFontUnderline(run.Underline);
            format.setFontPointSize(run.Points);
            // Without a family the format names none, and the document's default font applies.
            if (!run.Family.isEmpty()) {
                format.setFontFamilies(QStringList{run.Family});
            }
            cursor.insertText(run.Text, format);
        }
    }
    return true;
}

} // namespace RtfText
