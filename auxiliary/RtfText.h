// Rich text files for the print preview: a small writer of a document's text, fonts, sizes,
// bold, italic, underline and paragraph alignment as RTF that word processors read, and a
// reader of that much RTF back. Qt itself reads and writes no RTF.
#pragma once

#include <string>

class QTextDocument;

namespace RtfText {

// The document as RTF (Windows-1252 with \u escapes for anything beyond it), CR LF line ends.
std::string Write(const QTextDocument& document);
// Replaces the document's contents with the RTF's text and character and paragraph formats;
// unknown control words and destinations are passed over. False, with the document left as it
// was, when the bytes are no RTF or its groups do not balance.
bool Read(const std::string& rtf, QTextDocument& document);

} // namespace RtfText
