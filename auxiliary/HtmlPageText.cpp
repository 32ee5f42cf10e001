// HTML pages read and saved in their own encoding.
#include "auxiliary/HtmlPageText.h"

#include "platform/TextCodec.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

#include <string>

namespace HtmlPageText {
namespace {

// The single-byte code page of the system: what "windows-1252" and its aliases name, and what
// browsers read an ISO-8859-1 or ASCII page as.
bool IsSystemCodePage(const QString& encoding) {
    const QString name = encoding.toLower();
    return name == "windows-1252" || name == "cp1252" || name == "x-cp1252" || name == "iso-8859-1" ||
           name == "latin1" || name == "us-ascii" || name == "ascii";
}

bool IsUnicode(const QString& encoding) {
    return encoding.toLower().startsWith(QStringLiteral("utf"));
}

} // namespace

QString DeclaredEncoding(const QByteArray& bytes) {
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    if (decoder.isValid() && IsUnicode(QString::fromLatin1(decoder.name()))) {
        return QString::fromLatin1(decoder.name());
    }
    // A single-byte charset Qt's own converters may not know by its name: read it here.
    static const QRegularExpression charset(
        QStringLiteral("<meta[^>]*charset\\s*=\\s*[\"']?([A-Za-z0-9_:.-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = charset.match(QString::fromLatin1(bytes.left(4096)));
    if (match.hasMatch() && IsSystemCodePage(match.captured(1))) {
        return QStringLiteral("windows-1252");
    }
    return QStringLiteral("UTF-8");
}

QString Decode(const QByteArray& bytes, const QString& encoding) {
    if (IsSystemCodePage(encoding)) {
        return TextCodec::ToQString(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
    QStringDecoder decoder(encoding.toLatin1().constData(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid()) {
        return QString::fromUtf8(bytes);
    }
    return decoder.decode(bytes);
}

QByteArray Encode(const QString& text, const QString& encoding) {
    if (!IsSystemCodePage(encoding)) {
        QStringEncoder encoder(encoding.toLatin1().constData(), QStringConverter::Flag::Stateless);
        return encoder.isValid() ? QByteArray(encoder.encode(text)) : text.toUtf8();
    }
    QByteArray bytes;
    for (const uint codePoint : text.toUcs4()) {
        const QString character = QString::fromUcs4(reinterpret_cast<const char32_t*>(&codePoint), 1);
        const std::string encoded = TextCodec::FromQString(character);
        if (TextCodec::ToQString(encoded) == character) {
            bytes.append(encoded.data(), static_cast<qsizetype>(encoded.size()));
        } else {
            bytes.append("&#" + QByteArray::number(codePoint) + ";");
        }
    }
    return bytes;
}

QByteArray WithBody(const QByteArray& original, const QString& encoding, const QString& body) {
    // Byte offsets of the markup: the tags are ASCII in every encoding read here but UTF-16,
    // so a Latin-1 reading of the bytes finds them where they are.
    const QString markup = IsUnicode(encoding) && encoding.contains(QStringLiteral("16"))
                               ? QString()
                               : QString::fromLatin1(original);
    static const QRegularExpression open(QStringLiteral("<body[^>]*>"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression close(QStringLiteral("</body\\s*>"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch opened = open.match(markup);
    if (!opened.hasMatch()) {
        return Encode(body, encoding);
    }
    const qsizetype start = opened.capturedEnd();
    qsizetype end = markup.size();
    QRegularExpressionMatchIterator closes = close.globalMatch(markup, start);
    while (closes.hasNext()) {
        end = closes.next().capturedStart(); // the last one closes the body
    }
    return original.left(start) + Encode(body, encoding) + original.mid(end);
}

} // namespace HtmlPageText
