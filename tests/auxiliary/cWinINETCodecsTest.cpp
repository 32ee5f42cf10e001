// The URL codecs, the result texts and the upload's progress arithmetic.
#include "auxiliary/cWinINET.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of a codec table: the text given and the exact text expected back. The input is also
// printed when a row fails, so a broken row can be told from its neighbours.
struct Case {
    std::string In;
    std::string Out;
};

// This decoder keeps what it cannot read: "abc%" and "%zz1" come back unchanged, while a lone
// digit at the end still counts, so "x%4" ends in byte 4. In "%%41%42" the first percent sign
// takes "%4" as its two characters and all three are copied, "1" follows as plain text, and "%42"
// becomes "B".
TEST(cWinINETCodecs, URLDecode2) {
    const Case cases[] = {
        {"a+b", "a b"},
        {"%2B", "+"}, // the plus turns into a blank before escapes are read
        {"%41", "A"},
        {"%6F", "o"},
        {"%6f", "o"},
        {"abc%", "abc%"},
        {"x%4", std::string("x\x04")},
        {"%zz1", "%zz1"},
        {"%%41%42", "%%41B"}, // a "%" among the two characters: copied with them, decoding goes on after
        {"%0D%0A", "\r\n"},
        {"%E9t%E9", "\xE9t\xE9"},
        {"START", "START"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cWinINET::URLDecode2(c.In), c.Out) << c.In;
    }
}

// The two encoders differ in digits: URLEncode2 leaves "1" alone, URLEncodeB2 writes it as "%31".
TEST(cWinINETCodecs, URLEncode2AndB2) {
    const Case encode2[] = {
        {" ", "+"},   {"1", "1"},   {"aZ9", "aZ9"}, {"-", "%2D"},    {".", "%2E"},
        {"_", "%5F"}, {"~", "%7E"}, {"\t", "%09"},  {"\xE9", "%E9"}, {"", ""},
    };
    for (const Case& c : encode2) {
        EXPECT_EQ(cWinINET::URLEncode2(c.In), c.Out) << c.In;
    }
    // The zero byte needs the constructor with a length, since a plain literal would end at it and
    // test an empty string.
    const Case encodeB2[] = {
        {" ", "+"},      {"1", "%31"}, {"09", "%30%39"},
        {"aZ", "aZ"},    {"-", "%2D"}, {std::string("\0", 1), "%00"},
        {"\xFF", "%FF"}, {"", ""},
    };
    for (const Case& c : encodeB2) {
        EXPECT_EQ(cWinINET::URLEncodeB2(c.In), c.Out) << c.In;
    }
    // The flag chooses the form of a blank: a plus when true, left as it is when false.
    EXPECT_EQ(cWinINET::URLEncode("a b-~", true), "a+b-~");
    EXPECT_EQ(cWinINET::URLEncode("a b/", false), "a b%2F");
}

// Unlike URLDecode2, this decoder gives no value at all when an escape is broken, even if the text
// before it was readable.
TEST(cWinINETCodecs, URLDecodeB2FailsOnABrokenEscape) {
    EXPECT_EQ(cWinINET::URLDecodeB2("a%41+b"), std::optional<std::string>("aA b"));
    EXPECT_EQ(cWinINET::URLDecodeB2("%4"), std::optional<std::string>(std::string("\x04")));
    EXPECT_FALSE(cWinINET::URLDecodeB2("abc%").has_value());
    EXPECT_FALSE(cWinINET::URLDecodeB2("%zz").has_value());
}

TEST(cWinINETCodecs, UploadResultDescriptions) {
    const std::string texts[] = {"Upload Successful",           "No Internet Connection",
                                 "Unable to connect to server", "Unable to write destination file",
                                 "Unable to read source file",  "The user cancelled the operation"};
    // The code is the index into the texts, so their order must follow the numbering of the
    // results.
    for (int32_t code = 0; code <= 5; ++code) {
        EXPECT_EQ(cWinINET::GetUploadResultDescription(code), texts[code]);
    }
    EXPECT_EQ(cWinINET::GetUploadResultDescription(6), "");
    EXPECT_EQ(cWinINET::GetUploadResultDescription(-1), "");
}

// Rounding halves upwards would give 1 for 1/200 and 3 for 5/200, so those two rows tell the rules
// apart.
TEST(cWinINETCodecs, UploadPercentRoundsHalvesToEven) {
    struct Percent {
        int64_t Count;
        int64_t Length;
        int16_t Expected;
    };
    const Percent cases[] = {
        {1, 200, 0}, // 0.5
        {3, 200, 2}, // 1.5
        {5, 200, 2}, // 2.5
        {7, 200, 4}, // 3.5
        {2048, 4096, 50}, {2048, 3000, 68}, {3000, 3000, 100}, {0, 3000, 0},
    };
    for (const Percent& c : cases) {
        EXPECT_EQ(cWinINET::UploadPercent(c.Count, c.Length), c.Expected) << c.Count << "/" << c.Length;
    }
}

// The whole 127 range counts and case does not matter, but a name that merely begins with
// "localhost" must not pass.
TEST(cWinINETCodecs, LoopbackHosts) {
    for (const char* host : {"127.0.0.1", "127.9.9.9", "::1", "localhost", "LOCALHOST"}) {
        EXPECT_TRUE(cWinINET::IsLoopbackHost(host)) << host;
    }
    for (const char* host : {"192.0.2.1", "example.org", "localhost.example.org", "", "0.0.0.0"}) {
        EXPECT_FALSE(cWinINET::IsLoopbackHost(host)) << host;
    }
}

} // namespace
