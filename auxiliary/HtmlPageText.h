// An HTML file's text as the quick web browser reads and saves it: decoded in the encoding the
// page declares, and saved in that same encoding with everything outside its body as it was.
#pragma once

#include <QByteArray>
#include <QString>

namespace HtmlPageText {

// The encoding the page declares (a byte-order mark or its meta charset), "UTF-8" when it
// declares none or one this program cannot convert.
QString DeclaredEncoding(const QByteArray& bytes);
// The page's text in that encoding.
QString Decode(const QByteArray& bytes, const QString& encoding);
// The text in the encoding; a character the encoding has no byte for becomes its numeric
// character reference, which every browser reads back as that character.
QByteArray Encode(const QString& text, const QString& encoding);
// The original page with the inner HTML of its body replaced by body: the bytes before the
// body's content (doctype, head with title, charset and style, the body tag) and after it
// stay byte for byte. A page without a body tag is replaced by the body whole.
QByteArray WithBody(const QByteArray& original, const QString& encoding, const QString& body);

} // namespace HtmlPageText
