// The remote-control line layer on its own: line ends of every kind, backspace editing over
// the whole buffer, lines completed by later chunks, and the bound on a line.
#include "splitdisplay/RemoteLineBuffer.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using ::testing::ElementsAreArray;

namespace {

// Feeds chunks of bytes to a RemoteLineBuffer and checks the lines it gives back and the text it
// keeps. This helper calls TakeLine until it returns false, which empties the buffer of complete
// lines and leaves an unfinished one for the next chunk. The first test drains after each chunk,
// the second checks the size limit.
std::vector<std::string> LinesOf(RemoteLineBuffer& buffer) {
    std::vector<std::string> lines;
    std::string line;
    while (buffer.TakeLine(line)) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace

TEST(RemoteLineBufferTest, ChunksBecomeLines) {
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        std::vector<std::string> lines;
        std::string left;
    };
    // CR LF within one chunk is a single line end. Split over two chunks, the CR has already ended
    // its line when the LF arrives, so the LF ends an empty one: "A\r" then "\nB\r" gives A, an
    // empty line and B. LF followed by CR counts as two ends. A backspace with nothing before it
    // is dropped.
    const Case cases[] = {
        {"every line end", {"A\r\nB\nC\r"}, {"A", "B", "C"}, ""},
        {"each byte its own chunk", {"A", "\r", "\n", "B", "\n", "C", "\r"}, {"A", "", "B", "C"}, ""},
        {"backspace editing", {"GEX\bT TIME\r"}, {"GET TIME"}, ""},
        {"a leading backspace alone", {"\bGET\r"}, {"GET"}, ""},
        {"backspaces past the start", {"A\b\b\bB\r"}, {"B"}, ""},
        {"a later backspace edits an earlier chunk", {"GEX", "\bT\r"}, {"GET"}, ""},
        {"a line completed later", {"GET T", "IME", "\r"}, {"GET TIME"}, ""},
        {"CR ending one chunk, LF starting the next", {"A\r", "\nB\r"}, {"A", "", "B"}, ""},
        {"empty lines", {"\r\r", "\n\r"}, {"", "", "", ""}, ""},
        {"text without a line end stays", {"A\rPART"}, {"A"}, "PART"},
        {"other bytes unchanged", {"x\x01\xE9\t\r"}, {"x\x01\xE9\t"}, ""},
    };
    for (const Case& c : cases) {
        RemoteLineBuffer buffer;
        std::vector<std::string> lines;
        for (const std::string& chunk : c.chunks) {
            buffer.Append(chunk);
            for (const std::string& line : LinesOf(buffer)) {
                lines.push_back(line);
            }
        }
        EXPECT_THAT(lines, ElementsAreArray(c.lines)) << c.name;
        EXPECT_EQ(buffer.Text(), c.left) << c.name;
    }
}

TEST(RemoteLineBufferTest, IsFullAtTheBoundWithoutALineEnd) {
    RemoteLineBuffer buffer;
    // One byte short of the bound is not yet full; the next byte is. The line end does not count
    // towards the line, so a line of exactly MaxBytes comes out whole.
    buffer.Append(std::string(RemoteLineBuffer::MaxBytes - 1, 'x'));
    EXPECT_FALSE(buffer.Full());
    buffer.Append("x");
    EXPECT_TRUE(buffer.Full());
    // A line end in it: lines can still be taken, the buffer is not full.
    buffer.Append("\r");
    EXPECT_FALSE(buffer.Full());
    std::string line;
    ASSERT_TRUE(buffer.TakeLine(line));
    EXPECT_EQ(line.size(), RemoteLineBuffer::MaxBytes);
    EXPECT_EQ(buffer.Text(), "");
}
