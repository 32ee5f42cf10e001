// The RCS serial stream's items and readings, and the status element.
#include "network/cRcsProtocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Takes items until TakeItem reports none complete. The buffer is passed by reference, so what
// remains in it afterwards is the unfinished tail that the caller checks.
std::vector<std::string> Items(std::string& buffer) {
    std::vector<std::string> items;
    cRcsProtocol::Item item;
    while (cRcsProtocol::TakeItem(buffer, item)) {
        items.push_back(item.Text);
    }
    return items;
}

TEST(cRcsProtocolTest, TheStreamIsCutByEachItemsFirstCharacter) {
    struct Case {
        std::string buffer;
        std::vector<std::string> items;
        std::string left;
    };
    // A key is "@" plus one character, a cue is 14 characters from Y in either case, and an
    // element runs up to ">". Anything else comes out one character at a time, as "x" and "\r" do.
    // An item cut short stays in the buffer whole: "y 14:30:00 00" has only 13 characters.
    const std::vector<Case> cases = {
        {"@C@?", {"@C", "@?"}, ""},
        {"@", {}, "@"},
        {"Y 14:30:00 002@A", {"Y 14:30:00 002", "@A"}, ""},
        {"y 14:30:00 00", {}, "y 14:30:00 00"},
        {"<MASTER id=\"1\">\r@B", {"<MASTER id=\"1\">", "\r", "@B"}, ""},
        {"<MASTER id=", {}, "<MASTER id="},
        {"x\r@A", {"x", "\r", "@A"}, ""},
    };
    for (const Case& c : cases) {
        std::string buffer = c.buffer;
        EXPECT_EQ(Items(buffer), c.items) << c.buffer;
        EXPECT_EQ(buffer, c.left) << c.buffer;
    }
}

TEST(cRcsProtocolTest, KeysAToTInEitherCaseAreKeys1To20) {
    EXPECT_EQ(cRcsProtocol::KeyNumber('A'), 1);
    EXPECT_EQ(cRcsProtocol::KeyNumber('C'), 3);
    EXPECT_EQ(cRcsProtocol::KeyNumber('T'), 20);
    // Lower-case letters are the same keys, never 33 to 52.
    EXPECT_EQ(cRcsProtocol::KeyNumber('a'), 1);
    EXPECT_EQ(cRcsProtocol::KeyNumber('t'), 20);
    for (const char other : {'U', 'Y', 'Z', '?', '1', 'u', 'z', '@'}) {
        EXPECT_EQ(cRcsProtocol::KeyNumber(other), 0) << other;
    }
    // U to Y have no key number and count as unused, while Z and "?" have no number either but
    // must not be reported as unused.
    for (const char unused : {'U', 'V', 'W', 'X', 'Y', 'v'}) {
        EXPECT_TRUE(cRcsProtocol::IsUnusedKey(unused)) << unused;
    }
    for (const char used : {'T', 'Z', '?', 't'}) {
        EXPECT_FALSE(cRcsProtocol::IsUnusedKey(used)) << used;
    }
}

TEST(cRcsProtocolTest, ACuePacketGivesItsTimeAndOffset) {
    // The fallback of -1 makes an unreadable time fail the comparison instead of reading an empty
    // optional. 14:30:00 is 52200 seconds.
    EXPECT_FLOAT_EQ(cRcsProtocol::CueSeconds("Y 14:30:00 002").value_or(-1), 14 * 3600 + 30 * 60);
    // The characters around the time are free: "x" serves as well as a blank. 09:05:07 is 32707
    // seconds.
    EXPECT_FLOAT_EQ(cRcsProtocol::CueSeconds("Yx09:05:07x000").value_or(-1), 9 * 3600 + 5 * 60 + 7);
    EXPECT_EQ(cRcsProtocol::CueOffset("Y 14:30:00 002"), 2);
    EXPECT_EQ(cRcsProtocol::CueOffset("Y 14:30:00 000"), 0);
    EXPECT_EQ(cRcsProtocol::CueOffset("Y 14:30:00 2  "), 2);
    EXPECT_EQ(cRcsProtocol::CueOffset("Y 14:30:00   2"), 2);
    // Blank: no offset.
    EXPECT_EQ(cRcsProtocol::CueOffset("Y 14:30:00    "), 0);
}

// A field read only up to its first stray character cued a break the controller never named:
// an unreadable time was midnight, "12x" was 12 places later.
TEST(cRcsProtocolTest, ACuePacketNotReadableWholeGivesNothing) {
    // Blanks may pad the offset on either side, but a blank between digits, as in "1 2", makes the
    // field unreadable.
    for (const char* packet : {"Y 14:30:00 12x", "Y 14:30:00 abc", "Y 14:30:00 1 2", "Y 14:30:00 0x1"}) {
        EXPECT_EQ(cRcsProtocol::CueOffset(packet), std::nullopt) << packet;
    }
    for (const char* packet : {"Y 14:3x:00 000", "Y 14:30-00 000", "Y 14:30:0x 000", "Y ab:cd:ef 000"}) {
        EXPECT_EQ(cRcsProtocol::CueSeconds(packet), std::nullopt) << packet;
    }
    // Midnight is a valid reading of 0, which callers must keep apart from no reading.
    EXPECT_EQ(cRcsProtocol::CueSeconds("Y 00:00:00 000"), 0.0f);
}

TEST(cRcsProtocolTest, OnlyAMasterElementInAnyCaseIsActedOn) {
    for (const char* master : {"<MASTER id=\"1\">", "<master>", "<Master/>", "<MaStEr a=b c=d>"}) {
        EXPECT_TRUE(cRcsProtocol::IsMasterElement(master)) << master;
    }
    // The name must match whole and directly after "<": a longer name, an attribute value of
    // MASTER or a missing "<" does not count.
    for (const char* other : {"<MASTERS>", "<SLAVE>", "<Control cmd=\"MASTER\">", "MASTER>", "<>"}) {
        EXPECT_FALSE(cRcsProtocol::IsMasterElement(other)) << other;
    }
}

TEST(cRcsProtocolTest, TheStatusElementQuotesItsValues) {
    EXPECT_EQ(cRcsProtocol::SlaveStatusElement("h", "4001"),
              "<Slave status=\"OK\" host=\"h\" port=\"4001\" />");
    EXPECT_EQ(cRcsProtocol::SlaveStatusElement("", ""), "<Slave status=\"OK\" host=\"\" port=\"\" />");
    // Each special character is escaped once; the ampersands that the escapes bring in are not
    // escaped again.
    EXPECT_EQ(cRcsProtocol::SlaveStatusElement("a\"<&>", "1"),
              "<Slave status=\"OK\" host=\"a&quot;&lt;&amp;&gt;\" port=\"1\" />");
}

} // namespace
