// Tests of the conversion pair between Windows-1252 bytes and Unicode.
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Gives the 256 byte values in order, the zero byte included, as one string for the round trips.
// The counter is an int because an unsigned char would wrap to 0 and never reach 256.
std::string EveryByte() {
    std::string text;
    for (int byte = 0; byte < 256; ++byte) {
        text.push_back(static_cast<char>(byte));
    }
    return text;
}

} // namespace

TEST(TextCodec, BytesMapToTheirCharacters) {
    const struct {
        unsigned char Byte;
        char32_t Code;
    } cases[] = {
        {0x00, 0x0000}, {0x41, 0x0041}, {0x7F, 0x007F}, {0x80, 0x20AC}, // euro
        {0x81, 0x0081},                                                 // unassigned: kept as the C1 control
        {0x8A, 0x0160}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x92, 0x2019}, {0x96, 0x2013},
        {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
    };
    for (const auto& c : cases) {
        // Built by count and character, since a C string would end at the 0x00 case and come out
        // empty.
        const QString text = TextCodec::ToQString(std::string(1, static_cast<char>(c.Byte)));
        ASSERT_EQ(text.size(), 1) << static_cast<int>(c.Byte);
        EXPECT_EQ(static_cast<char32_t>(text.at(0).unicode()), c.Code) << static_cast<int>(c.Byte);
        EXPECT_EQ(TextCodec::FromQString(QString(QChar(static_cast<char16_t>(c.Code)))),
                  std::string(1, static_cast<char>(c.Byte)))
            << static_cast<int>(c.Byte);
    }
}

TEST(TextCodec, EveryByteSurvivesBothRoundTrips) {
    const std::string all = EveryByte();
    // This holds only while no two bytes share a character, which is why the unassigned bytes need
    // characters of their own.
    EXPECT_EQ(TextCodec::FromQString(TextCodec::ToQString(all)), all);
    EXPECT_EQ(TextCodec::FromUtf8(TextCodec::ToUtf8(all)), all);
}

TEST(TextCodec, Utf8Forms) {
    EXPECT_EQ(TextCodec::ToUtf8("\x80"), "\xE2\x82\xAC");
    EXPECT_EQ(TextCodec::ToUtf8("caf\xE9"), "caf\xC3\xA9");
    EXPECT_EQ(TextCodec::ToUtf8("\x9F"), "\xC5\xB8");
    // The space also ends the hex escape: written without it, the 5 would be read as a further
    // digit of \x80.
    EXPECT_EQ(TextCodec::FromUtf8("\xE2\x82\xAC 5"), "\x80 5");
    // The explicit length carries the zero byte into the string; the literal alone would stop
    // after the "a".
    EXPECT_EQ(TextCodec::ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(TextCodec, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    EXPECT_EQ(TextCodec::FromQString(QString(QChar(0x4E2D))), "?");
    EXPECT_EQ(TextCodec::FromQString(QString::fromUtf8("\xF0\x9F\x98\x80")),
              "?");                                                 // one surrogate pair, one mark
    // Only the unassigned bytes stand for the control of the same number: U+0081 goes back to
    // 0x81, but U+0080 has no byte.
    EXPECT_EQ(TextCodec::FromQString(QString(QChar(0x0080))), "?"); // byte 0x80 is the euro, not this
    EXPECT_EQ(TextCodec::FromQString(QString(QChar(0x009E))), "?"); // byte 0x9E is z caron
    EXPECT_EQ(TextCodec::FromUtf8("\xFF"), "?");                    // no UTF-8 at all
}
