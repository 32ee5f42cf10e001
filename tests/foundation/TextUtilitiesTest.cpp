// Tests of the command-line and text utilities of the general module.
#include "foundation/twGeneral.h"

#include "platform/DateTimeHelper.h"
#include "support/TestDataRoot.h"

#include <cstdlib>

namespace {

// Each test sends literal inputs, mostly from a local table, through one or two twGeneral
// functions and compares the exact result. A table loop carries on after a failed row, because
// EXPECT does not stop the test, so one run reports every broken row. Where the input is streamed
// into the check, the message shows which row it was. Text is treated as single Windows-1252
// bytes, so accented letters appear as hex escapes such as \xE9.
class TextUtilitiesTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        twGeneral::ResetForTests();
    }
};

// The name has to start an item: in "MyName=1 Name=2" the "Name" inside "MyName" is passed over
// and the result is "2". An unclosed quote lets the value run to the end of the text, and a name
// without its separator counts as absent and gives "".
TEST_F(TextUtilitiesTest, GetParameterFindsWholeItems) {
    const struct {
        const char* text;
        const char* name;
        const char* value;
    } cases[] = {
        {"/Profile=Studio1 /SILENT", "/PROFILE", "Studio1"},                     // start, any case
        {"/SILENT /profile=Studio1 /DEBUG", "/Profile", "Studio1"},              // middle
        {"/SILENT /Profile=Studio1", "/Profile", "Studio1"},                     // end
        {"/Profile=\"My Studio\" /SILENT", "/Profile", "My Studio"},             // quoted, with a blank
        {"/SILENT /Profile=\"My Studio", "/Profile", "My Studio"},               // unclosed quote
        {"/SILENT", "/Profile", ""},                                             // absent
        {"/Profile /SILENT", "/Profile", ""},                                    // no separator
        {"MyName=1 Name=2", "Name", "2"},                                        // not inside a longer word
        {"+Connected AppName=LumoraNetwork4 Version=4.5.0", "Version", "4.5.0"}, // handshake pairs
    };
    for (const auto& c : cases) {
        EXPECT_EQ(twGeneral::GetParameter(c.text, c.name, "=", false, " "), c.value) << c.text;
    }
    // XML element texts are searched without a prefix in front.
    EXPECT_EQ(twGeneral::GetParameter("<a><Name>Value</Name></a>", "<Name", ">", false, "<"), "Value");
}

// With addPrefix the name matches only at the start of an item, so "XVersion=1 Version=2" gives
// "2"; without it the match inside "XVersion" comes first and gives "1". The clean flag turns %20
// and %2C back into a blank and a comma; without it the escapes stay as written.
TEST_F(TextUtilitiesTest, GetParameterExPrefixQuotesAndEscapes) {
    const struct {
        const char* text;
        const char* name;
        bool clean;
        bool addPrefix;
        const char* value;
    } cases[] = {
        {"AppName=Lumora Version=4.5", "Version", false, true, "4.5"},
        {"XVersion=1 Version=2", "Version", false, true, "2"},
        {"XVersion=1 Version=2", "Version", false, false, "1"}, // without the prefix it matches inside a word
        {"cmd=\" play \" host=x", "cmd", false, true, " play "}, // a quoted value keeps its blanks
        {"cmd=\" play", "cmd", false, true, " play"},
        {"Reference=A%20B%2CC UID=1", "Reference", true, true, "A B,C"},
        {"Reference=A%20B UID=1", "Reference", false, true, "A%20B"},
        {"UID=1", "Reference", true, true, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(twGeneral::GetParameterEx(c.text, c.name, "=", c.clean, " ", c.addPrefix), c.value)
            << c.text;
    }
    // GetParameter trims the value even when it was quoted, while GetParameterEx returns " play "
    // for the same text. Callers that need the outer blanks have to use the Ex form.
    EXPECT_EQ(twGeneral::GetParameter("cmd=\" play \" host=x", "cmd", "=", false, " "), "play");
}

// An SDate holds a day number and the seconds within that day, so 36000 is 10:00. The expected
// texts need a local zone that equals UTC in winter and is one hour ahead in summer: 1800 seconds
// on 1 July is 00:30 local, which becomes 23:30 on 30 June in UTC. The Z is written only when the
// time is also converted to UTC, and 36000.6 seconds round up to 10:00:01.
TEST_F(TextUtilitiesTest, FormatISODateTimeInWinterAndSummer) {
    const int32_t winter = DateTimeHelper::DayFromYMD(2026, 12, 14);
    const int32_t summer = DateTimeHelper::DayFromYMD(2026, 7, 1);
    const struct {
        SDate date;
        bool utc;
        bool z;
        const char* text;
    } cases[] = {
        {{winter, 36000.0f}, true, true, "2026-12-14T10:00:00Z"},
        {{summer, 36000.0f}, true, true, "2026-07-01T09:00:00Z"},
        {{summer, 1800.0f}, true, true, "2026-06-30T23:30:00Z"},
        {{summer, 36000.0f}, true, false, "2026-07-01T09:00:00"},
        {{summer, 36000.0f}, false, true, "2026-07-01T10:00:00"},
        {{winter, 36000.6f}, false, false, "2026-12-14T10:00:01"},
        {{0, -1.0f}, true, true, "1899-12-29T00:00:00Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(twGeneral::FormatISODateTime(c.date, c.utc, c.z), c.text);
    }
}

TEST_F(TextUtilitiesTest, SDateToDateAndISODate) {
    // Minus one second on day 0 comes out as a whole day earlier, -1.0, which is the 1899-12-29
    // midnight expected in the formatting test above.
    EXPECT_EQ(twGeneral::SDateToDate(SDate{0, -1.0f}), -1.0);
    // The seconds are rounded before the division: 43199.6 becomes 43200, exactly half of 86400,
    // so the comparison with 46370.5 can be exact.
    EXPECT_EQ(twGeneral::SDateToDate(SDate{46370, 43199.6f}), 46370.5);
    EXPECT_EQ(twGeneral::FormatISODate(SDate{46370, 3723.0f}), "2026-12-14T01:02:03");
}

// Decoded text is read again: in "{7B}41}" the first escape gives an opening brace, which forms
// "{41}" with the rest and ends as "A". An escape cut off by the end of the text is dropped, and
// so is one without a usable first digit. "{4G}" stops at the G and gives byte 4. A lower-case
// letter counts as second digit, as in "{4a}", but not as first, as in "{a1}".
TEST_F(TextUtilitiesTest, DecodeEscapes) {
    const struct {
        std::string text;
        std::string decoded;
    } cases[] = {
        {"A{09}B", "A\tB"},   {"A{QZ}B", "AB"},
        {"AB{", "AB"},        {"AB{0", "AB"},
        {"{7B}41}", "A"},     {"{4a}", "J"},
        {"{4G}", "\x04"},     {"{a1}X", "X"},
        {"{20}x{20}", " x "}, {"{E9}t{E9}", "\xE9t\xE9"},
        {"plain", "plain"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(twGeneral::DecodeEscapes(c.text), c.decoded) << c.text;
    }
}

// Letters after the first of a word are lowered as well, and runs of blanks keep their length, so
// the result is as long as the input.
TEST_F(TextUtilitiesTest, ProperCase) {
    const struct {
        std::string text;
        std::string proper;
    } cases[] = {
        {"", ""},
        {"hELLO wORLD", "Hello World"},
        {"two  blanks ", "Two  Blanks "},
        {"\xE9t\xC9", "\xC9t\xE9"}, // Windows-1252 letters
    };
    for (const auto& c : cases) {
        EXPECT_EQ(twGeneral::ProperCase(c.text), c.proper);
    }
}

TEST_F(TextUtilitiesTest, ExpandEnvironmentVarsIgnoresCase) {
    // The value contains an equals sign on purpose: splitting an environment entry anywhere but at
    // its first "=" would lose the "=a".
    setenv("LUMORA_TEST_LOGS", "/srv/logs=a", 1);
    // A variable that is not set stays in the text with its percent signs instead of becoming
    // empty.
    EXPECT_EQ(twGeneral::ExpandEnvironmentVars("%lumora_test_logs%/in %LUMORA_TEST_LOGS% %LUMORA_NOT_SET%"),
              "/srv/logs=a/in /srv/logs=a %LUMORA_NOT_SET%");
    EXPECT_EQ(twGeneral::ExpandEnvironmentVars("no variables"), "no variables");
    // The environment belongs to the whole process, so the variable is removed again before other
    // tests run.
    unsetenv("LUMORA_TEST_LOGS");
}

TEST_F(TextUtilitiesTest, StringToByteArrayFillsEveryElement) {
    // The 0xFF filling makes untouched elements visible: the two places after "AB" must be
    // overwritten with 0. The array keeps its own size, so a longer text is cut, as "ABC" is to
    // two bytes.
    std::vector<uint8_t> longer(4, 0xFF);
    twGeneral::StringToByteArray(longer, "AB");
    EXPECT_EQ(longer, (std::vector<uint8_t>{'A', 'B', 0, 0}));
    std::vector<uint8_t> shorter(2, 0xFF);
    twGeneral::StringToByteArray(shorter, "ABC");
    EXPECT_EQ(shorter, (std::vector<uint8_t>{'A', 'B'}));
    EXPECT_TRUE(twGeneral::IsArrayEmpty(std::vector<int32_t>{}));
    EXPECT_FALSE(twGeneral::IsArrayEmpty(shorter));
}

TEST_F(TextUtilitiesTest, FitTextToWidth) {
    // Ten units for each character keep the sums easy: a width of 85 holds eight characters, or 80
    // units.
    const twGeneral::TextWidthFunction tenPerCharacter = [](const std::string& text) {
        return static_cast<int32_t>(text.size()) * 10;
    };
    // Text that is too wide is cut back to a blank, and the blank itself is dropped. At 85 "Hi
    // there" takes 80 and the next blank would reach 90, yet the cut falls there and keeps both
    // words. At 95 that blank fits and the "f" overflows, with the same result. A word without a
    // blank is cut by characters, so 40 leaves "Unbr".
    const struct {
        const char* text;
        int32_t width;
        const char* fitted;
    } cases[] = {
        {"", 10, ""},
        {"Hello", 50, "Hello"},
        {"Hello World", 60, "Hello"},
        {"Hi there friend", 85, "Hi there"}, // the blank that overflows counts as met
        {"Hi there friend", 95, "Hi there"},
        {"Unbreakable", 40, "Unbr"},
        {"A", 5, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(twGeneral::FitTextToWidth(tenPerCharacter, c.text, c.width), c.fitted)
            << c.text << " in " << c.width;
    }
}

TEST_F(TextUtilitiesTest, CaseHelpers) {
    EXPECT_EQ(twGeneral::UpperCase("/debug=max \xE9"), "/DEBUG=MAX \xC9");
    // Positions count from 0, and text that is not found gives npos.
    EXPECT_EQ(twGeneral::FindNoCase("a /Debug=1", "/DEBUG"), 2u);
    EXPECT_EQ(twGeneral::FindNoCase("a", "/DEBUG"), std::string::npos);
    EXPECT_EQ(twGeneral::TrimBlanks("  a b  "), "a b");
}

TEST_F(TextUtilitiesTest, ShowControlBytesWritesThemAsTheCommunicationLogDoes) {
    EXPECT_EQ(twGeneral::ShowControlBytes("plain text, caf\xE9 {x}"), "plain text, caf\xE9 {x}");
    // The literal is split after \x1b because a following "e" would be read as another hex digit.
    // The length of 11 is given so that the closing zero byte becomes part of the string.
    const std::string controls("a\tb\nc\rd\x1b"
                               "e\x7f\0",
                               11);
    EXPECT_EQ(twGeneral::ShowControlBytes(controls), "a{09}b{0A}c{0D}d{1B}e{7F}{00}");
    // What it writes decodes back to the bytes.
    const std::string raw("x\r\ny\x01", 5);
    // Braces in the input are written unchanged, as the first check shows, so this round trip uses
    // bytes without any.
    EXPECT_EQ(twGeneral::DecodeEscapes(twGeneral::ShowControlBytes(raw)), raw);
}

} // namespace
