// The advert log line: building, the older layouts, the field readers and URL decoding.
#include "split/AdvertLog_FN.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace AdvertLog_FN;

std::string Blanks(std::size_t count) {
    return std::string(count, ' ');
}

TEST(AdvertLog_FNTest, BuildsTheStandardLineWithTheColumnsInPlace) {
    const std::string line = MakeLogLineAtTime(36000, "AB", "123", "Title", "REF", 29.5f, false, "", 0);
    EXPECT_EQ(line, "10:00:00|AB  |     123|Title" + Blanks(25) + "|  30|REF");
    for (std::size_t column : {9u, 14u, 23u, 54u, 59u}) {
        EXPECT_EQ(line[column - 1], '|') << column;
    }
}

TEST(AdvertLog_FNTest, LengthsRoundHalvesToTheEvenNeighbour) {
    const struct {
        float length;
        const char* text;
    } cases[] = {{29.5f, "  30"}, {30.5f, "  30"}, {31.5f, "  32"},
                 {0.5f, "   0"},  {12.4f, "  12"}, {12.6f, "  13"}};
    for (const auto& c : cases) {
        const std::string line = MakeLogLine("10:00:00", "", "1", "T", "", c.length, false, "", 0);
        EXPECT_EQ(line.substr(54, 4), c.text) << c.length;
    }
}

TEST(AdvertLog_FNTest, NumberAndNotesColumns) {
    const std::string numbered = MakeLogLine("10:00:00", "", "1", "T", "REF", 10, false, "", 7);
    ASSERT_EQ(numbered.size(), 96u);
    EXPECT_EQ(numbered[94], '|');
    EXPECT_EQ(numbered.substr(95), "7");

    const std::string noted = MakeLogLine("10:00:00", "", "1", "T", "REF", 10, false, "a, b|c", 0);
    EXPECT_EQ(noted.substr(94, 5), Blanks(5));
    EXPECT_EQ(noted[99], '|');
    EXPECT_EQ(GetLogLineNotes(noted), "a, b|c");
    EXPECT_EQ(GetLogLineNotes(numbered), "");

    // A scheduler reference that runs past column 94 loses its end.
    const std::string longRef = MakeLogLine("10:00:00", "", "1", "T", std::string(50, 'R'), 10, false, "", 3);
    EXPECT_EQ(longRef.size(), 96u);
}

TEST(AdvertLog_FNTest, TheSchedulerReferenceReadsBackWithoutTheLayoutsPadding) {
    // The same reference as the scheduler wrote it (the line ends with it) and as a saved
    // break writes it again (number or notes columns after it pad it to column 94).
    const std::string reference = "D1-225-0001 A";
    const struct {
        const char* name;
        std::string line;
    } cases[] = {
        {"scheduler's", MakeLogLine("10:00:00", "", "1", "T", reference, 10, false, "", 0)},
        {"numbered", MakeLogLine("10:00:00", "", "1", "T", reference, 10, false, "", 3)},
        {"noted", MakeLogLine("10:00:00", "", "1", "T", reference, 10, false, "a note", 0)},
        {"padded by hand", MakeLogLine("10:00:00", "", "1", "T", reference, 10, false, "", 0) + Blanks(40)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetLogLineSchedulerRef(c.line), reference) << c.name;
    }
    // Blanks the scheduler put before its reference are its own; a column of blanks is none.
    EXPECT_EQ(GetLogLineSchedulerRef(MakeLogLine("10:00:00", "", "1", "T", "  R", 10, false, "", 3)), "  R");
    EXPECT_EQ(GetLogLineSchedulerRef(MakeLogLine("10:00:00", "", "1", "T", "", 10, false, "", 3)), "");
}

TEST(AdvertLog_FNTest, ShortLayoutOnRequest) {
    const std::string line = MakeLogLine("10:00", "AB", "123", "Title", "REF", 29.5f, true, "notes", 5);
    EXPECT_EQ(line, "10:00|AB  | 123|Title" + Blanks(25) + "| 30|REF");
}

TEST(AdvertLog_FNTest, FieldTextsCannotBreakTheLine) {
    const std::string line = MakeLogLine(
        "10:00:00", "A\nB", "12\r3", "Title\r\n10:00:00|    |    9999|Forged", "REF\nX", 30, false, "", 0);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(line.size(), 59u + 5u);
    EXPECT_EQ(GetLogLineTitle(line), "Title  10:00:00|    |    9999|");
    EXPECT_EQ(GetLogLineSchedulerRef(line), "REF X");
}

TEST(AdvertLog_FNTest, CLayoutBecomesStandard) {
    // C, hours 09, minutes 30, ":" sixth; cart at 9-12, title 13-38, length 39-43, reference 48-79.
    std::string line = "C0930:  1234" + std::string("Old Title") + Blanks(17) + " 1:30" + "    " + "SCHEDREF";
    ASSERT_EQ(line.substr(38, 5), " 1:30");
    const std::string standard = NormaliseLogLine(line);
    EXPECT_EQ(GetLogLineTime(line), 34200);
    EXPECT_EQ(GetLogLineTXChainCode(line), "");
    EXPECT_EQ(GetLogLineCart(line, 0), "1234");
    EXPECT_EQ(GetLogLineTitle(line), "Old Title");
    EXPECT_EQ(GetLogLineLength(line), 90);
    EXPECT_EQ(GetLogLineSchedulerRef(line).substr(0, 8), "SCHEDREF");
    EXPECT_EQ(standard.substr(0, 9), "09:30:00|");

    // "C" first and ":" sixth wins even with "|" fifth. Its time column then holds a
    // separator, and the line it would become reads as another layout: it cannot be converted.
    line[4] = '|';
    std::string converted;
    EXPECT_FALSE(ConvertLogLine(line, converted));
    EXPECT_EQ(converted, line);
    EXPECT_EQ(NormaliseLogLine(line), line);
}

TEST(AdvertLog_FNTest, AConvertedLineReadsBackAsItself) {
    const std::string title = "Title" + Blanks(25);
    const struct {
        std::string line;
        bool convertible;
    } cases[] = {
        {"C0930:  1234" + title + Blanks(1) + " 1:30    REF", true},
        {"XXXX|10:15:00|12345|CH1 |" + title, true},
        {"10:05|CH1 |  77|" + title + "| 20|REF", true},
        // The short line's time column "C1234", widened to "C1234:00", starts a "C" line,
        // which later readers would convert again into another time and cart.
        {"C1234|CH1 |  77|" + title + "| 20|REF", false},
        // The "C" line's hours "C1" make a time starting "C" with ":" sixth: a "C" line again.
        {"CC1 2:  1234" + title + Blanks(1) + " 1:30    REF", false},
        // The leading-field line's time column "C1234:56" is a "C" line's start, and one
        // holding separators puts "|" sixth, a short line's mark.
        {"XXXX|C1234:56|12345|CH1 |" + title, false},
        {"12:3||CH1 |  77|" + title + "| 20|REF", false},
    };
    for (const auto& c : cases) {
        std::string converted;
        EXPECT_EQ(ConvertLogLine(c.line, converted), c.convertible) << c.line;
        const std::string normalised = NormaliseLogLine(c.line);
        EXPECT_EQ(normalised, converted) << c.line;
        // Read a second time, the line stays what the first reading made it.
        EXPECT_EQ(NormaliseLogLine(normalised), normalised) << c.line;
        if (c.convertible) {
            EXPECT_NE(converted, c.line);
        } else {
            EXPECT_EQ(converted, c.line);
        }
    }
}

TEST(AdvertLog_FNTest, LayoutWithAFourCharacterLeadingField) {
    std::string line = "XXXX|10:15:00|12345|CH1 |" + std::string(42, 'T') + "  " + "  45";
    ASSERT_EQ(line[4], '|');
    EXPECT_EQ(GetLogLineTime(line), 10 * 3600 + 15 * 60);
    EXPECT_EQ(GetLogLineCart(line, 0), "12345");
    EXPECT_EQ(GetLogLineTXChainCode(line), "CH1");
    EXPECT_EQ(GetLogLineTitle(line), std::string(30, 'T'));
    EXPECT_EQ(GetLogLineLength(line), 45);
    EXPECT_EQ(GetLogLineSchedulerRef(line), "");
}

TEST(AdvertLog_FNTest, ShortLayoutIsRearranged) {
    const std::string shortLine = MakeLogLine("10:05", "ab", "77", "Short", "REF", 20, true, "", 0);
    const std::string standard = NormaliseLogLine(shortLine);
    EXPECT_EQ(standard, MakeLogLine("10:05:00", "ab", "77", "Short", "REF", 20, false, "", 0));
    EXPECT_EQ(GetLogLineTXChainCode(shortLine), "AB");
    EXPECT_EQ(GetLogLineTime(shortLine), 36300);
}

TEST(AdvertLog_FNTest, FieldReaders) {
    const std::string line = MakeLogLine("10:00:00", "ab", "0123", "  Title  ", "REF", 30, false, "", 0);
    EXPECT_EQ(GetLogLineCart(line, 0), "0123");
    EXPECT_EQ(GetLogLineCart(line, 1000), "1123");
    EXPECT_EQ(GetLogLineCart(line, -100), "23");
    const std::string stretch = MakeLogLine("10:00:00", "", "TSTRETCH", "", "", 30, false, "", 0);
    EXPECT_EQ(GetLogLineCart(stretch, 500), "TSTRETCH");
    const std::string named = MakeLogLine("10:00:00", "", "JINGLE", "", "", 30, false, "", 0);
    EXPECT_EQ(GetLogLineCart(named, 500), "JINGLE");
    EXPECT_EQ(GetLogLineSchedulerRef(line), "REF");
    EXPECT_EQ(GetLogLineTitle(line), "Title");

    EXPECT_EQ(GetLogLineTime(""), -1);
    EXPECT_EQ(GetLogLineCart("", 100), "0");
    EXPECT_EQ(GetLogLineLength(""), -1);
    EXPECT_EQ(GetLogLineTXChainCode(""), "");
    EXPECT_EQ(GetLogLineTitle(""), "");
    EXPECT_EQ(GetLogLineTime(Blanks(10)), 0);
    // Beyond the end of a short line.
    EXPECT_EQ(GetLogLineTitle("10:00:00|AB"), "");
    EXPECT_EQ(GetLogLineLength("10:00:00|AB"), 0);
}

TEST(AdvertLog_FNTest, URLDecode) {
    EXPECT_EQ(URLDecode("a+b%2Cc%25d"), "a b,c%d");
    EXPECT_EQ(URLDecode("plain+text"), "plain text");
    EXPECT_EQ(URLDecode("100%"), "100%");
    EXPECT_EQ(URLDecode("%zz%4"), "%zz%4");
    EXPECT_EQ(URLDecode("%41%42"), "AB");
}

} // namespace
