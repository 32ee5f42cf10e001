// Rich text files for the print preview: a small writer of a document's text, fonts, sizes,
// bold, italic, underline and paragraph alignment as RTF that word processors read, and a
// reader of that much RTF back. Qt itself reads and writes no RTF.
#pragma once

#include <QString>

#include <string>
#include <vector>

class QTextDocument;

namespace RtfText {

// A piece of text in one character format, and a paragraph of them.
struct Run {
    QString Text;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    double Points = 12;
    QString Family; // empty: the document's own
};
struct Paragraph {
    Qt::Alignment Alignment = Qt::AlignLeft;
    std::vector<Run> Runs;
};

// The document as RTF (Windows-1252 with \u escapes for anything beyond it), CR LF line ends.
std::string Write(const QTextDocument& document);
// The paragraphs of RTF text, without any document (so any bytes can be read where no
// window system is); False for bytes that are no RTF or whose groups do not balance.
bool Parse(const std::string& rtf, std::vector<Paragraph>& paragraphs);
// Replaces the document's contents with the RTF's text and character and paragraph formats;
// unknown control words and destinations are passed over. False, with the document left as it
// was, when the bytes are no RTF or its groups do not balance.
bool Read(const std::string& rtf, QTextDocument& document);

} // namespace RtfText
