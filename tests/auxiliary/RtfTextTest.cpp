// The print preview's rich text files: what the writer writes reads back with its text and
// formats, RTF of other writers reads, and text that is no RTF is refused.
#include "auxiliary/RtfText.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

QTextCharFormat FormatAt(const QTextDocument& document, const QString& text) {
    const QTextCursor found = document.find(text);
    // EXPECT notes the failure but lets the function go on, so a text that is not found still
    // returns some format and the checks after it may fail as well.
    EXPECT_FALSE(found.isNull()) << text.toStdString();
    QTextCursor inside(found);
    // A cursor's charFormat is that of the character before it. At the start of the match that
    // would be the preceding text, so the cursor moves one character in.
    inside.setPosition(found.selectionStart() + 1);
    return inside.charFormat();
}

TEST(RtfTextTest, WrittenTextAndFormatsReadBack) {
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontPointSize(14);
    cursor.insertText(QStringLiteral("Advert log"), bold);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.mergeBlockFormat(centred);
    // The new paragraph is given an empty block format because it would otherwise take over the
    // centring of the first one.
    cursor.insertBlock(QTextBlockFormat());
    QTextCharFormat plain;
    plain.setFontPointSize(10);
    // The text mixes characters beyond ASCII with braces and a backslash, which have a meaning of
    // their own in RTF and come back only if the writer escapes them.
    cursor.insertText(QStringLiteral("Caf\u00e9 \u20ac5 {braces} back\\slash \u03a9\ttab"), plain);
    QTextCharFormat marked;
    marked.setFontItalic(true);
    marked.setFontUnderline(true);
    marked.setFontFamilies({QStringLiteral("Courier")});
    cursor.insertText(QStringLiteral(" marked"), marked);

    const std::string rtf = RtfText::Write(document);
    EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi", 0), 0u);
    EXPECT_EQ(rtf.find('\n') != std::string::npos, true);
    // The byte has to be unsigned: where char is signed, a value above 0x7F would be negative and
    // pass the comparison.
    for (const unsigned char byte : rtf) {
        EXPECT_LT(byte, 0x80) << "RTF is 7-bit text";
    }

    QTextDocument read;
    ASSERT_TRUE(RtfText::Read(rtf, read));
    EXPECT_EQ(read.toPlainText(), document.toPlainText());
    EXPECT_EQ(FormatAt(read, QStringLiteral("Advert")).fontWeight(), QFont::Bold);
    EXPECT_EQ(FormatAt(read, QStringLiteral("Advert")).fontPointSize(), 14);
    EXPECT_EQ(read.begin().blockFormat().alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    EXPECT_EQ(FormatAt(read, QStringLiteral("Caf")).fontWeight(), QFont::Normal);
    EXPECT_EQ(FormatAt(read, QStringLiteral("Caf")).fontPointSize(), 10);
    EXPECT_TRUE(FormatAt(read, QStringLiteral("marked")).fontItalic());
    EXPECT_TRUE(FormatAt(read, QStringLiteral("marked")).fontUnderline());
    EXPECT_EQ(FormatAt(read, QStringLiteral("marked")).fontFamilies().toStringList(), QStringList{"Courier"});
}

TEST(RtfTextTest, RtfOfOtherWritersReads) {
    const std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
                            "{\\colortbl;\\red255\\green0\\blue0;}{\\*\\generator Other 1.0;}\r\n"
                            "\\pard\\plain\\f0\\fs20 Line \\'e9t\\'e9\\par\r\n"
                            "\\uc1\\u8364?{\\b  bold}\\b0  pla\x01in\\line next}";
    QTextDocument read;
    ASSERT_TRUE(RtfText::Read(rtf, read));
    EXPECT_EQ(read.toPlainText(), QStringLiteral("Line \u00e9t\u00e9\n\u20ac bold plain\nnext"));
    EXPECT_EQ(FormatAt(read, QStringLiteral("bold")).fontWeight(), QFont::Bold);
    EXPECT_EQ(FormatAt(read, QStringLiteral("plain")).fontWeight(), QFont::Normal);
    // RTF gives font sizes in half points, so \fs20 is 10 points.
    EXPECT_EQ(FormatAt(read, QStringLiteral("Line")).fontPointSize(), 10);
}

TEST(RtfTextTest, TextThatIsNoRtfIsRefusedAndLeavesTheDocument) {
    // In turn: no RTF header, groups left open, one closing brace too many, \' without hex digits,
    // an end in the middle of an escape, and no text at all.
    for (const std::string& text :
         {std::string("plain text"), std::string("{\\rtf1 {\\b unclosed}"), std::string("{\\rtf1 text}}"),
          std::string("{\\rtf1 bad \\'zz}"), std::string("{\\rtf1 cut \\"), std::string("")}) {
        QTextDocument document;
        // The document has content beforehand, so a reader that cleared or filled it before
        // finding the error would be noticed.
        document.setPlainText(QStringLiteral("kept"));
        EXPECT_FALSE(RtfText::Read(text, document)) << text;
        EXPECT_EQ(document.toPlainText(), QStringLiteral("kept"));
    }
}

} // namespace
