// Tests of the process-wide text, number and settings helpers.
#include "platform/GeneralHelper.h"

#include "platform/FileHelper.h"
#include "support/TestDataRoot.h"

#include <QRegularExpression>
#include <QString>

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <locale>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace GeneralHelper;

namespace {

// Returns a 256-byte string whose first byte is NUL, so a caller must go by its size and not by a
// terminator. The counter is an int because an unsigned char would wrap from 255 to 0 and the loop
// would not end.
std::string AllBytes() {
    std::string text;
    for (int byte = 0; byte < 256; ++byte) {
        text.push_back(static_cast<char>(byte));
    }
    return text;
}

// The peers' URL decoding: "+" is a blank, "%" and two hex digits the byte, any other "%"
// stays.
std::string UrlDecode(const std::string& text) {
    // Gives 0 to 15 for a hex digit in either case and -1 for anything else, so the caller can
    // test for a digit with ">= 0" while '0' still counts as one.
    const auto hex = [](char c) {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        return -1;
    };
    std::string result;
    // One pass from left to right, and decoded bytes are not looked at again: "%2541" gives "%41",
    // not "A".
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            result.push_back(' ');
        } else if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            // The bounds test above guarantees that both digits exist. For "%2B" this is 2 * 16 +
            // 11 = 43, the code of "+".
            result.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
            // Skips the two digits, while the loop's own increment passes the "%". Without this
            // the digits would also land in the result as plain text.
            i += 2;
        } else {
            result.push_back(text[i]);
        }
    }
    return result;
}

// A C++ locale whose numbers use a decimal comma and grouping, like many users' settings.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // Groups of three digits. A number written through a stream under this locale would turn
    // 1234.5 into "1.234,5", so both marks show up in a comparison.
    std::string do_grouping() const override { return "\3"; }
};

// One row of the table below: a single and the exact text SingleToText must give for it.
struct SingleCase {
    float Value;
    const char* Text;
};

// Used by three tests, under the default locale, a comma locale of the C library and a comma
// global C++ locale, so one set of texts has to hold in each. The rows fix at most seven
// significant digits, no sign on a negative zero, plain notation down to 1e-7 and an exponent of
// at least two digits from 1e-8 downwards.
const SingleCase kSingleCases[] = {
    {9.5f, "9.5"},
    {0.1f, "0.1"},
    {0.0f, "0"},
    {-0.0f, "0"},
    {12.5f, "12.5"},
    {1.0211865f, "1.021186"}, // the nearest single lies just below ...865
    {-7.9f, "-7.9"},
    {30.0f, "30"},
    {86399.99f, "86399.99"},
    {1e-5f, "0.00001"}, // the single is 9.99999975e-6: rounding carries into the next decade
    {0.0001f, "0.0001"},
    {1e-7f, "0.0000001"},
    {1234567.0f, "1234567"},
    {9999999.0f, "9999999"},
    {12345678.0f, "12345680"},  // seven digits, the rest zeros
    {8388607.5f, "8388608"},    // the half rounds to the even neighbour
    {0.33333334f, "0.3333333"}, // seven digits, not the nine a single carries
    {2.0f / 3.0f, "0.6666667"},
    {100.0f, "100"},
    {1e-8f, "1E-08"},
    {1.5e20f, "1.5E+20"},
    {-1e15f, "-1E+15"},
};

} // namespace

TEST(GeneralHelperText, EscapeTextEncodesEachSpecialByte) {
    const struct {
        // A std::string and not a char pointer, because one row holds a NUL byte: the literal "\0"
        // would make an empty string, while std::string(1, '\0') keeps its length of one.
        std::string Text;
        std::string Escaped;
    } cases[] = {
        {"plain-text_1.2~", "plain-text_1.2~"},
        {"%", "%25"},
        {",", "%2C"},
        {"\"", "%22"},
        {"'", "%27"},
        {"<", "%3C"},
        {">", "%3E"},
        {"&", "%26"},
        {"=", "%3D"},
        {" ", "%20"},
        {std::string(1, '\0'), "%00"},
        {"\r\n\t", "%0D%0A%09"},
        {"\x1F", "%1F"},
        {"\x7F", "%7F"},
        {"caf\xE9 \x80", "caf\xE9%20\x80"}, // code-page bytes above 0x7F pass unchanged
        {"a=b, c", "a%3Db%2C%20c"},
    };
    for (const auto& c : cases) {
        // The escaped form names the failing row, since several of the raw texts are control bytes
        // that would not show in a message.
        EXPECT_EQ(EscapeText(c.Text), c.Escaped) << c.Escaped;
    }
}

// A "%" without two hex digits behind it stands for itself, and the scan goes on with the very
// next character. In "%%41" the first "%" is followed by "%4", so it stays, and the second one
// starts the complete code "%41", which gives "%A".
TEST(GeneralHelperText, UnescapeTextDecodesOnlyCompleteCodes) {
    const struct {
        std::string Escaped;
        std::string Text;
    } cases[] = {
        {"%41", "A"},         {"%6F%6f", "oo"}, // either case of hex digit
        {"%", "%"},           {"100%", "100%"},
        {"%4", "%4"},         {"%zz", "%zz"},
        {"%4G", "%4G"},       {"%%41", "%A"},
        {"a+b", "a+b"}, // not URL decoding: a plus stays a plus
        {"%2C%25%20", ",% "}, {"%00", std::string(1, '\0')},
        {"%FF", "\xFF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnescapeText(c.Escaped), c.Text) << c.Escaped;
    }
}

TEST(GeneralHelperText, EscapeRoundTripOverEveryByte) {
    const std::string all = AllBytes();
    const std::string escaped = EscapeText(all);
    // The "%" is missing from this list because the codes themselves contain it. The round trip
    // below is what shows that a literal "%" was encoded as well.
    for (char forbidden : std::string(",\"'<>&= \r\n\x7F")) {
        EXPECT_EQ(escaped.find(forbidden), std::string::npos) << static_cast<int>(forbidden);
    }
    EXPECT_EQ(UnescapeText(escaped), all);
    // Every byte alone too, so no decoding depends on its neighbours.
    for (unsigned char byte = 0;; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        EXPECT_EQ(UnescapeText(EscapeText(one)), one) << static_cast<int>(byte);
        // A "%" on both sides catches an escape that leaves "%" alone or a decoder that reads too
        // far: for the byte '4' the text "%4%" must become "%254%25" and come back unchanged.
        EXPECT_EQ(UnescapeText(EscapeText("%" + one + "%")), "%" + one + "%") << static_cast<int>(byte);
        // The loop has to end here and not in its condition, since an unsigned char is below 256
        // at any time and would wrap from 255 to 0.
        if (byte == 255) {
            break;
        }
    }
}

// CleanText encodes less than EscapeText: blanks, commas, "=" and quotes stay readable. It must
// encode "+", though, because the decoder above turns a bare plus into a blank, and "%", because
// "%" with two hex digits would be taken for a code. UnescapeText would not do as the reverse
// here, so UrlDecode is used.
TEST(GeneralHelperText, CleanTextIsOneLineThatUrlDecodingTurnsBack) {
    const struct {
        std::string Text;
        std::string Cleaned;
    } cases[] = {
        {"Notes, with = and \"quotes\"", "Notes, with = and \"quotes\""},
        {"a+b", "a%2Bb"},
        {"50%", "50%25"},
        {"x|y", "x%7Cy"},
        {"line1\r\nline2", "line1%0D%0Aline2"},
        {"\t", "%09"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CleanText(c.Text), c.Cleaned) << c.Cleaned;
        EXPECT_EQ(UrlDecode(CleanText(c.Text)), c.Text) << c.Cleaned;
    }
    const std::string all = AllBytes();
    const std::string cleaned = CleanText(all);
    // Over every byte value the result still has no line break and no "|", so a cleaned text can
    // stand as one field of a line that uses those as separators.
    EXPECT_EQ(cleaned.find('\r'), std::string::npos);
    EXPECT_EQ(cleaned.find('\n'), std::string::npos);
    EXPECT_EQ(cleaned.find('|'), std::string::npos);
    EXPECT_EQ(UrlDecode(cleaned), all);
}

// The ampersand that begins an inserted entity must not be escaped a second time, which would
// happen if the five replacements ran one after another with the ampersand last. A byte above 0x7F
// passes through unchanged.
TEST(GeneralHelperText, XmlEscapeWritesTheFiveEntities) {
    EXPECT_EQ(GeneralHelper::XmlEscape("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&apos;f");
    EXPECT_EQ(GeneralHelper::XmlEscape("plain \xE9"), "plain \xE9");
}

TEST(GeneralHelperText, SameTextNoCaseFoldsOnlyAsciiLetters) {
    EXPECT_TRUE(GeneralHelper::SameTextNoCase("Profile1", "pROFILE1"));
    // A text that merely begins with the other one is not the same text: lengths have to agree
    // too.
    EXPECT_FALSE(GeneralHelper::SameTextNoCase("Profile1", "Profile"));
    // \xE9 and \xC9 are the two cases of one Windows-1252 letter: names never fold them.
    EXPECT_FALSE(GeneralHelper::SameTextNoCase("\xE9", "\xC9"));
}

TEST(GeneralHelperText, HexDigitValueInEitherCase) {
    EXPECT_EQ(GeneralHelper::HexDigitValue('0'), 0);
    EXPECT_EQ(GeneralHelper::HexDigitValue('a'), 10);
    EXPECT_EQ(GeneralHelper::HexDigitValue('F'), 15);
    // Failure is -1 and not 0, because 0 is the value of a real digit.
    EXPECT_EQ(GeneralHelper::HexDigitValue('g'), -1);
}

// A pair needs two characters, so a lone quote stays although it is both the first and the last
// character. Nothing is trimmed before the check: with a leading blank the text does not begin
// with a quote and is returned as it is.
TEST(GeneralHelperText, UnquoteTextRemovesOnePairOnly) {
    EXPECT_EQ(UnquoteText("\"abc\""), "abc");
    EXPECT_EQ(UnquoteText("\"\"abc\"\""), "\"abc\"");
    EXPECT_EQ(UnquoteText("\"\""), "");
    EXPECT_EQ(UnquoteText("\""), "\"");
    EXPECT_EQ(UnquoteText("\"abc"), "\"abc");
    EXPECT_EQ(UnquoteText(" \"abc\""), " \"abc\"");
}

// The width is exact and not a minimum: a longer text is cut to it, as "1234567" at width 5 shows.
// A width of zero or below gives an empty text instead of an error.
TEST(GeneralHelperText, PadForms) {
    const struct {
        std::string Text;
        int32_t Width;
        char Pad;
        std::string Left;
        std::string Right;
    } cases[] = {
        {"42", 5, ' ', "   42", "42   "},
        {"42", 5, '0', "00042", "42000"},
        {"12345", 5, ' ', "12345", "12345"},
        {"1234567", 5, ' ', "34567", "12345"}, // PadLeft keeps the right end, PadRight the left
        {"", 3, '*', "***", "***"},
        {"abc", 0, ' ', "", ""},
        {"abc", -2, ' ', "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PadLeft(c.Text, c.Width, c.Pad), c.Left) << c.Text << "/" << c.Width;
        EXPECT_EQ(PadRight(c.Text, c.Width, c.Pad), c.Right) << c.Text << "/" << c.Width;
    }
}

// Positions count from 1. The returned position is that of the delimiter found, or 0 when the
// token ran to the end, so a caller continues at position plus delimiter length. In
// "key=>value=>rest" the first call gives 4, the next starts at 4 + 2 = 6 and gives 11. Trimming
// changes the token but not the position.
TEST(GeneralHelperText, GetTokenCases) {
    const struct {
        std::string Text;
        int32_t Start;
        std::string Delimiter;
        bool TrimLeft;
        bool TrimRight;
        std::string Token;
        int32_t Position;
    } cases[] = {
        {"PLAY 1 2", 1, " ", true, true, "PLAY", 5},
        {"PLAY 1 2", 6, " ", true, true, "1", 7},
        {"PLAY 1 2", 8, " ", true, true, "2", 0},
        {"PLAY", 1, " ", true, true, "PLAY", 0},
        {"PLAY 1", 7, " ", true, true, "", 0},  // start beyond the text
        {"PLAY 1", 99, " ", true, true, "", 0}, // far beyond
        {"", 1, " ", true, true, "", 0},
        {"a,b", 0, ",", true, true, "a", 2}, // a start below 1 counts as 1
        {"A  B", 1, " ", true, true, "A", 2},
        {"A  B", 3, " ", true, true, "", 3}, // a run of blanks gives an empty token
        {"  x  ;y", 1, ";", false, false, "  x  ", 6},
        {"  x  ;y", 1, ";", true, false, "x  ", 6},
        {"  x  ;y", 1, ";", false, true, "  x", 6},
        {"  x  ;y", 1, ";", true, true, "x", 6},
        {"  ;y", 1, ";", true, true, "", 3},
        {"key=>value=>rest", 1, "=>", true, true, "key", 4},
        {"key=>value=>rest", 6, "=>", true, true, "value", 11},
        {"a;b", 1, "", true, true, "a;b", 0},
        {"a;b", 2, ";", true, true, "", 2}, // the delimiter at the start itself
    };
    for (const auto& c : cases) {
        // No row expects -5, so a call that leaves the output untouched fails the check below,
        // also in the rows that expect 0.
        int32_t position = -5;
        EXPECT_EQ(GetToken(c.Text, c.Start, c.Delimiter, position, c.TrimLeft, c.TrimRight), c.Token)
            << "\"" << c.Text << "\" from " << c.Start;
        EXPECT_EQ(position, c.Position) << "\"" << c.Text << "\" from " << c.Start;
    }
}

// The separator is written only in front of a pair that follows existing text, so the first pair
// gets none. With quoting on, an empty value still shows as a pair of quotes.
TEST(GeneralHelperText, AddKeyValueCases) {
    const struct {
        std::string Text;
        std::string Key;
        std::string Value;
        std::string Joiner;
        bool Quote;
        std::string Separator;
        std::string Result;
    } cases[] = {
        {"", "mediaId", "1234", "=", false, " ", "mediaId=1234"},
        {"/a=1", "mediaId", "1234", "=", false, " ", "/a=1 mediaId=1234"},
        {"", "Caption", "Two words", "=", true, " ", "Caption=\"Two words\""},
        {"Caption=\"x\"", "ListIndex", "3", "=", false, " ", "Caption=\"x\" ListIndex=3"},
        {"a:1", "b", "", ":", true, ";", "a:1;b:\"\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AddKeyValue(c.Text, c.Key, c.Value, c.Joiner, c.Quote, c.Separator), c.Result) << c.Result;
    }
}

// Mode 1 reads hh:mm:ss with an optional decimal fraction, mode 2 hh:mm:ss without one, and mode 3
// mm:ss. The fraction is a decimal one and no count of hundredths: ".5" is half a second and ".05"
// a twentieth. "01:02:03.45" gives 3600 + 120 + 3 + 0.45 = 3723.45.
TEST(GeneralHelperNumbers, ParseTimeTextCases) {
    const struct {
        std::string Text;
        int32_t Mode;
        double Seconds;
    } cases[] = {
        {"01:02:03.45", 1, 3723.45},
        {"00:03:30.00", 1, 210.0},
        {"00:00:07.5", 1, 7.5},
        {"00:00:07.05", 1, 7.05},
        {"10:00:00", 1, 36000.0}, // hundredths may be missing
        {"00:00:07.", 1, 0.0},    // a point needs digits
        {"03:30.00", 1, 0.0},
        {"01:02:03", 2, 3723.0},
        {"23:59:59", 2, 86399.0},
        {"99:99:99", 2, 362439.0}, // not range-checked: the caller limits it
        {"12:__:__", 2, 43200.0},  // unfilled mask positions read as 0
        {"__:__:__", 2, 0.0},
        {"1:2:3", 2, 3723.0},
        {"00003:30", 2, 0.0}, // two fields are not hh:mm:ss
        {"01:02:03.5", 2, 0.0},
        {"ab:cd:ef", 2, 0.0},
        {"01::03", 2, 0.0},
        {"", 2, 0.0},
        {"03:30", 3, 210.0},
        {"59:59", 3, 3599.0},
        {"99:99", 3, 6039.0},
        {"05:__", 3, 300.0},
        {"0 :30", 3, 30.0}, // blanks of a fixed-width field read as 0
        {"01:02:03", 3, 0.0},
        {"03:30", 4, 0.0}, // no such mode
        {"03:30", 0, 0.0},
        {std::string(400, '9') + ":00", 3, 0.0}, // too large for a number: no time at all
    };
    for (const auto& c : cases) {
        // Compared with a tolerance because a fraction such as 0.45 has no exact binary form.
        EXPECT_NEAR(ParseTimeText(c.Text, c.Mode), c.Seconds, 1e-9) << "\"" << c.Text << "\" mode " << c.Mode;
    }
}

// The same reading, but a text not in the form is no time at all, not midnight.
TEST(GeneralHelperNumbers, ReadTimeTextTellsNoTimeFromMidnight) {
    EXPECT_EQ(ReadTimeText("00:00:00", 2), 0.0);
    // Unfilled mask positions count as zeros here too, so an untouched mask is midnight and not a
    // missing time.
    EXPECT_EQ(ReadTimeText("__:__:__", 2), 0.0);
    EXPECT_EQ(ReadTimeText("14:30:00", 2), 52200.0);
    for (const std::string& text : std::vector<std::string>{"ab:cd:ef", "14:3x:00", "14:30-00", "", "01::03",
                                                            std::string(400, '9') + ":0:0"}) {
        EXPECT_EQ(ReadTimeText(text, 2), std::nullopt) << text;
    }
    // A mode that does not exist gives no time either, where ParseTimeText can only answer 0.
    EXPECT_EQ(ReadTimeText("03:30", 4), std::nullopt);
}

// A peer's number is its whole field or none: never the number at the field's start.
TEST(GeneralHelperNumbers, WholeNumberReadsTheWholeFieldOrNothing) {
    // Blanks and tabs around the number are allowed, but none inside it. An empty pair of braces
    // is an empty optional, meaning no number. The 400 nines lie far beyond the largest double,
    // about 1.8e308, and must give no number instead of infinity.
    const std::pair<std::string, std::optional<double>> cases[] = {
        {"5", 5.0},    {" 5 ", 5.0}, {"\t-2.5", -2.5},
        {"+3", 3.0},   {".5", 0.5},  {"5.", 5.0},
        {"007", 7.0},  {"5x", {}},   {"x5", {}},
        {"1 2", {}},   {"0x10", {}}, {"1e3", {}},
        {"", {}},      {"   ", {}},  {"-", {}},
        {".", {}},     {"5,1", {}},  {"START", {}},
        {"1.2.3", {}}, {"--1", {}},  {std::string(400, '9'), {}},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(WholeNumber(text), expected) << "\"" << text << "\"";
    }
}

TEST(GeneralHelperNumbers, SingleToTextTable) {
    for (const SingleCase& c : kSingleCases) {
        EXPECT_EQ(SingleToText(c.Value), c.Text) << c.Text;
    }
    // Values that are not finite have no digits to round and come out as fixed words, the sign
    // kept for the negative infinity.
    EXPECT_EQ(SingleToText(std::nanf("")), "NaN");
    EXPECT_EQ(SingleToText(INFINITY), "Infinity");
    EXPECT_EQ(SingleToText(-INFINITY), "-Infinity");
}

TEST(GeneralHelperNumbers, SingleToTextReadsBackToTheSameSevenDigits) {
    // Whatever is written must read back (with a point) to the value to seven digits.
    for (float value : {3.14159265f, 123.456f, 0.000123456f, 98765.43f, -0.5f, 4095.999f}) {
        const std::string text = SingleToText(value);
        // std::stod reads the decimal mark of the current C locale, so this line relies on a
        // locale with a point being in force.
        const double back = std::stod(text);
        // Rounding to seven significant digits moves a value by at most half a unit of the last
        // digit, which is no more than 5e-7 of the value, so a relative limit of 1e-6 leaves room
        // for it.
        EXPECT_NEAR(back, value, std::fabs(value) * 1e-6) << text;
    }
}

TEST(GeneralHelperNumbers, NumbersIgnoreACommaLocaleOfTheCLibrary) {
    // With a null pointer setlocale only reports the current locale. The name is copied into a
    // string because a later setlocale call may overwrite the storage it points to.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // When the locale is not installed the call returns null and changes nothing, so the skip
    // below has nothing to restore.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    }
    for (const SingleCase& c : kSingleCases) {
        EXPECT_EQ(SingleToText(c.Value), c.Text) << c.Text;
    }
    EXPECT_EQ(DoubleToText(0.1), "0.1");
    // The C locale belongs to the whole process, and tests that run later in it would otherwise
    // print and read numbers with a comma.
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(GeneralHelperNumbers, NumbersIgnoreACommaGlobalStreamLocale) {
    // The new locale object owns the facet and deletes it with its last copy, so there is no
    // delete here.
    const std::locale saved = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    // The texts are gathered first and compared only after the old locale is back, so that failure
    // messages are not themselves written with commas and grouping.
    std::vector<std::string> singles;
    for (const SingleCase& c : kSingleCases) {
        singles.push_back(SingleToText(c.Value));
    }
    const std::string doubleText = DoubleToText(1234.5);
    std::locale::global(saved);
    for (std::size_t i = 0; i < singles.size(); ++i) {
        EXPECT_EQ(singles[i], kSingleCases[i].Text);
    }
    EXPECT_EQ(doubleText, "1234.5");
}

TEST(GeneralHelperNumbers, DoubleToTextIsShortestRoundTrip) {
    const struct {
        double Value;
        const char* Text;
    } cases[] = {{0.1, "0.1"}, {1.5, "1.5"}, {-2.0, "-2"}, {46370.5, "46370.5"}, {0.0, "0"}, {1e20, "1e+20"}};
    for (const auto& c : cases) {
        EXPECT_EQ(DoubleToText(c.Value), c.Text) << c.Text;
    }
    // Values that need many digits or lie at the ends of the range: 0.1 + 0.2 needs 17 digits,
    // 5e-324 is the smallest positive double and the last one is the most negative finite double.
    for (double value : {0.1 + 0.2, 1.0 / 3.0, 123456789.123456789, 5e-324, -1.7976931348623157e308}) {
        const std::string text = DoubleToText(value);
        double back = 0.0;
        // from_chars ignores locales and gives the nearest double, so the exact comparison below
        // holds only if the text kept enough digits.
        std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(back, value) << text;
    }
}

TEST(GeneralHelperNumbers, ToHexHasExactlyTheDigits) {
    EXPECT_EQ(ToHex(0x2C, 2), "2C");
    EXPECT_EQ(ToHex(0x7, 2), "07");
    EXPECT_EQ(ToHex(0xabcdef, 6), "ABCDEF");
    EXPECT_EQ(ToHex(0x1234, 2), "34"); // a longer value keeps its lowest digits
    // The width may exceed the eight digits a 32-bit value has; the two extra places are filled
    // with zeros.
    EXPECT_EQ(ToHex(0xFFFFFFFF, 10), "00FFFFFFFF");
    EXPECT_EQ(ToHex(5, 0), "");
}

TEST(GeneralHelperNumbers, MinMaxAndClamp) {
    EXPECT_EQ(MaxLong(3, -4), 3);
    EXPECT_EQ(MinLong(3, -4), -4);
    EXPECT_EQ(MaxDouble(0.5, 0.25), 0.5);
    EXPECT_EQ(MinDouble(0.5, 0.25), 0.25);
    EXPECT_EQ(ClampLong(5, 0, 10), 5);
    EXPECT_EQ(ClampLong(-1, 0, 10), 0);
    EXPECT_EQ(ClampLong(11, 0, 10), 10);
    EXPECT_EQ(ClampLong(3, 0, -1), 0); // an empty list: high below low gives low
    EXPECT_EQ(ClampDouble(1.5, 0.0, 1.0), 1.0);
    EXPECT_EQ(ClampDouble(-0.5, 0.0, 1.0), 0.0);
    // The value 0.5 is below the low bound and above the high one at the same time, and the low
    // bound wins, as in the whole-number form. std::clamp may not be called with such bounds.
    EXPECT_EQ(ClampDouble(0.5, 1.0, 0.0), 1.0);
}

TEST(GeneralHelperKeys, NumericKeyFilterPassesDigitsAndEditingKeys) {
    for (int32_t key = 0; key < 256; ++key) {
        // The filter returns the key itself to let it through and 0 to drop it. Codes below 32 and
        // 127 pass as well, so editing keys such as backspace (8) keep working in a field that
        // takes digits only.
        const bool passes = (key >= '0' && key <= '9') || key < 32 || key == 127;
        EXPECT_EQ(NumericKeyFilter(key, 1), passes ? key : 0) << key;
    }
}

TEST(GeneralHelperKeys, CharacterClasses) {
    for (int code = 0; code < 256; ++code) {
        // Where char is signed, the codes from 128 on become negative here, and both classes must
        // refuse them.
        const char c = static_cast<char>(code);
        const bool digit = c >= '0' && c <= '9';
        const bool unreserved = digit || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
                                c == '_' || c == '.' || c == '~';
        EXPECT_EQ(IsCharOfClass(c, 1), digit) << code;
        EXPECT_EQ(IsCharOfClass(c, 2), unreserved) << code;
    }
}

TEST(GeneralHelperGeometry, IsWithinDistanceIsEuclidean) {
    EXPECT_TRUE(IsWithinDistance(10, 10, 10, 10, 5));
    EXPECT_TRUE(IsWithinDistance(13, 14, 10, 10, 5));  // exactly 5 away
    EXPECT_FALSE(IsWithinDistance(14, 14, 10, 10, 5)); // 5.66 away, though each axis is within 5
    EXPECT_FALSE(IsWithinDistance(16, 10, 10, 10, 5));
    EXPECT_TRUE(IsWithinDistance(-2, 0, 2, 0, 4));
    // The distance on this axis is 4294967295, too large for 32 bits, and its square of about
    // 1.8e19 is too large for a signed 64-bit number as well.
    EXPECT_FALSE(IsWithinDistance(2147483647, 0, -2147483647 - 1, 0, 5)); // no overflow
}

TEST(GeneralHelperGeometry, ShadeAndContrastColours) {
    // Colours hold red in the lowest byte, green in the next and blue in the third, so 0xFF0000 is
    // blue and 0x0000FF red.
    const uint32_t blue = 0xFF0000;
    const uint32_t shade = ShadeColour(blue);
    EXPECT_EQ(shade & 0x00FFFF, 0u);      // still pure blue
    EXPECT_LT(shade, blue);               // darker
    EXPECT_GT(shade >> 16, 0x40u);        // still visibly blue
    EXPECT_EQ(ShadeColour(0x000000), 0u); // black stays black
    EXPECT_EQ(ContrastColour(0xFFFFFF), 0x000000u);
    EXPECT_EQ(ContrastColour(0x000000), 0xFFFFFFu);
    // The choice between black and white follows how bright the colour looks and not its numeric
    // value: yellow, 0x00FFFF, is the smaller number than blue but gets black text.
    EXPECT_EQ(ContrastColour(0x0000FF), 0xFFFFFFu); // on red
    EXPECT_EQ(ContrastColour(0x00FFFF), 0x000000u); // on yellow
}

TEST(GeneralHelperIds, NewGuidFormAndUniqueness) {
    const QRegularExpression form("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$");
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string guid = NewGuid();
        EXPECT_TRUE(form.match(QString::fromStdString(guid)).hasMatch()) << guid;
        // The set drops duplicates, so a repeated identifier would leave fewer than 50 entries for
        // the check after the loop.
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 50u);
}

class GeneralHelperFileTest : public PlatformTest {};

TEST_F(GeneralHelperFileTest, AppendLineWithTimeUsesTheLocalClock) {
    const std::string file = Path("app.log");
    // Written before the clock is set in this test, so the expected "10:00:00" is the time the
    // fixture starts with.
    ASSERT_TRUE(AppendLineToFile(file, true, "Started"));
    SetNowLocal(2026, 12, 14, 23, 59, 59.9); // a second not yet complete is not rounded up
    ASSERT_TRUE(AppendLineToFile(file, true, "Late"));
    SetNowLocal(2026, 7, 1, 9, 5, 3.0); // summer time: local, not UTC
    ASSERT_TRUE(AppendLineToFile(file, true, ""));
    // An empty text still gives a full line: the time, one blank and the line end.
    EXPECT_EQ(ReadFile("app.log"), "10:00:00 Started\r\n23:59:59 Late\r\n09:05:03 \r\n");
}

TEST_F(GeneralHelperFileTest, AppendLineWithoutTimeAddsOnlyTheLineEnd) {
    WriteFile("doc.txt", "first\r\n");
    ASSERT_TRUE(AppendLineToFile(Path("doc.txt"), false, "There is nothing in this document"));
    // The byte 0xE9 must reach the file as that single byte, without conversion to another
    // encoding.
    ASSERT_TRUE(AppendLineToFile(Path("doc.txt"), false, "caf\xE9"));
    EXPECT_EQ(ReadFile("doc.txt"), "first\r\nThere is nothing in this document\r\ncaf\xE9\r\n");
}

TEST_F(GeneralHelperFileTest, AppendLineCreatesTheFileButNotItsFolder) {
    EXPECT_TRUE(AppendLineToFile(Path("new.log"), false, "x"));
    EXPECT_EQ(ReadFile("new.log"), "x\r\n");
    // The folder has to exist before the call: only the file itself is created, and a missing
    // folder is reported as a failure.
    EXPECT_FALSE(AppendLineToFile(Path("missing/new.log"), false, "x"));
    EXPECT_FALSE(AppendLineToFile("", false, "x"));
}

TEST_F(GeneralHelperFileTest, AppendLineAcceptsBackslashes) {
    WriteFile("sub/a.log", "");
    ASSERT_TRUE(AppendLineToFile(Root() + "\\sub\\a.log", false, "x"));
    EXPECT_EQ(ReadFile("sub/a.log"), "x\r\n");
}

TEST_F(GeneralHelperFileTest, AFullDiskLeavesNoPartOfALineAndTheNextLineStandsOnItsOwn) {
    WriteFile("rec/day.rec", "first\r\n");
    // Half of the line lands, then the disk is full: the half is taken back.
    FileHelper::FailWritesForTests("rec/day.rec");
    // Cleared first, so that the ENOSPC checked below can only come from this append and not from
    // an earlier call.
    errno = 0;
    EXPECT_FALSE(AppendLineToFile(Path("rec/day.rec"), false, "a line the disk cannot take"));
    // Checked right after the append and before the failure is switched off, since other calls in
    // between may overwrite errno.
    EXPECT_EQ(errno, ENOSPC);
    FileHelper::FailWritesForTests("");
    EXPECT_EQ(ReadFile("rec/day.rec"), "first\r\n");
    ASSERT_TRUE(AppendLineToFile(Path("rec/day.rec"), false, "next"));
    EXPECT_EQ(ReadFile("rec/day.rec"), "first\r\nnext\r\n");
}

TEST_F(GeneralHelperFileTest, ALineCutShortByAFileSizeLimitIsTakenBack) {
    // The limit makes the write itself stop part way, as a small file system would.
    WriteFile("lim/day.rec", "0123456789\r\n");
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing beyond the limit raises SIGXFSZ, whose default action ends the process. Ignored, it
    // lets the write come back to the caller as short or failed.
    const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    // The file already holds 12 bytes, so 8 bytes of the new line fit before the limit stops the
    // write. Only the soft limit is lowered; with the hard limit untouched, the process may raise
    // it again without privileges.
    limited.rlim_cur = 20;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The result is kept and checked after the limit and the signal handler are restored, because
    // the limit applies to each file the process writes, a test report included.
    const bool written = AppendLineToFile(Path("lim/day.rec"), false, "a line longer than the room left");
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedSignal);
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadFile("lim/day.rec"), "0123456789\r\n");
}

TEST_F(GeneralHelperFileTest, ALineAppendedToAFileEndingInsideALineStartsANewOne) {
    WriteFile("rec/cut.rec", "first\r\nhalf a li");
    // The missing line end is written in front of the new line. The cut text is neither removed
    // nor joined with "next".
    ASSERT_TRUE(AppendLineToFile(Path("rec/cut.rec"), false, "next"));
    EXPECT_EQ(ReadFile("rec/cut.rec"), "first\r\nhalf a li\r\nnext\r\n");
}

TEST_F(GeneralHelperFileTest, StatusNoteReachesTheProgressService) {
    StatusNote("Logging out of Directory");
    ASSERT_EQ(Progress.Notes.size(), 1u);
    EXPECT_EQ(Progress.Notes[0], "Logging out of Directory");
}

TEST_F(GeneralHelperFileTest, ProcessWideSettingsStartEmptyAndReset) {
    EXPECT_EQ(DebugLevel(), 0);
    EXPECT_EQ(DebugPath(), "");
    EXPECT_EQ(CommandLine(), "");
    SetDebugLevel(10);
    SetDebugPath("/var/trace");
    SetCommandLine("/NOPREVCHECK ");
    RegisterApp();
    EXPECT_EQ(DebugLevel(), 10);
    // A path without a closing separator gets one, so callers can append a file name directly. The
    // path set below already ends with a backslash and stays as it is.
    EXPECT_EQ(DebugPath(), "/var/trace/");
    EXPECT_EQ(CommandLine(), "/NOPREVCHECK ");
    SetDebugPath("C:\\Trace\\");
    EXPECT_EQ(DebugPath(), "C:\\Trace\\");
    GeneralHelper::ResetForTests();
    EXPECT_EQ(DebugLevel(), 0);
    EXPECT_EQ(DebugPath(), "");
    EXPECT_EQ(CommandLine(), "");
}

class InstanceLockTest : public PlatformTest {
protected:
    // The lock file whose holder counts as the running instance; the tests open the same path that
    // IsPrevInstance uses.
    std::string LockPath() const { return Path("LumoraNetwork4.lock"); }
    // Another holder of the lock: a lock taken through a separate open of the file
    // conflicts with this process's own as another process's would.
    int HoldLock() const {
        // The caller owns the returned descriptor, and closing it is what gives the lock up again.
        const int fd = ::open(LockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        EXPECT_GE(fd, 0);
        // LOCK_NB makes a lock held elsewhere fail at once; without it the test would hang.
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        return fd;
    }
    // A probe that leaves nothing behind: if it gets the lock, closing its own descriptor releases
    // it again. A missing file counts as free, because nobody can hold a lock on it.
    bool CanLock() const {
        const int fd = ::open(LockPath().c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            return true;
        }
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);
        return locked;
    }
};

TEST_F(InstanceLockTest, FirstCallTakesTheLockAndKeepsIt) {
    EXPECT_FALSE(IsPrevInstance());
    EXPECT_FALSE(CanLock()); // another instance would now see this one
    // The second call must know that this process holds the lock already. Trying again through a
    // new open would conflict with its own lock and report another instance.
    EXPECT_FALSE(IsPrevInstance());
    GeneralHelper::ResetForTests();
    EXPECT_TRUE(CanLock());
}

TEST_F(InstanceLockTest, AnotherHolderCounts) {
    const int other = HoldLock();
    EXPECT_TRUE(IsPrevInstance());
    EXPECT_TRUE(IsPrevInstance());
    ::close(other); // the other instance ends
    // The calls made while the other holder was there kept no verdict: each one tries again, and
    // this one takes the lock, as the next check shows.
    EXPECT_FALSE(IsPrevInstance());
    EXPECT_FALSE(CanLock());
}

TEST_F(InstanceLockTest, StaleLockFileDoesNotCount) {
    // What the file says does not matter. The system drops an flock when its holder ends, so a
    // file left behind is not locked.
    WriteFile("LumoraNetwork4.lock", "99999\n"); // left behind by a crashed instance
    EXPECT_FALSE(IsPrevInstance());
}

TEST_F(InstanceLockTest, MissingDataRootIsCreated) {
    const std::string root = Path("not/yet");
    // Two folder levels are missing below the test's root, so the call has to create the whole
    // path before it can open the lock file.
    setenv("LUMORA_HOME", root.c_str(), 1);
    EXPECT_FALSE(IsPrevInstance());
    EXPECT_EQ(::access((root + "/LumoraNetwork4.lock").c_str(), F_OK), 0);
}
