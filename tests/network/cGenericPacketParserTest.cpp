// The generic serial profile's framing and code-table lookup: arrivals cut into packets, the
// pieces dropped with their reasons, fixed-length packets, and whole-key matches.
#include "network/cGenericPacketParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds text to TakePacket in arrivals, as a link would, and checks which packets come out, which
// pieces are given up with what reason, and what stays in the buffer. Feed appends each arrival to
// Outcome.Left and TakePacket cuts from that same string, so text left by one arrival begins the
// next round. The tables vary the framing: a start code with an end code, a start code with a
// fixed length, or a length alone. LookupAction is checked on its own, against a compiled code
// table.
struct Outcome {
    std::vector<std::string> Packets;
    std::vector<std::string> Discards;
    std::string Left;
};

// Feeds the arrivals one by one, taking every packet after each, as the link does.
Outcome Feed(const std::vector<std::string>& arrivals, const cGenericPacketParser::Framing& framing) {
    Outcome outcome;
    const auto discard = [&](const std::string& text, const char* reason) {
        outcome.Discards.push_back(text + reason);
    };
    for (const std::string& arrival : arrivals) {
        outcome.Left += arrival;
        std::string packet;
        // One arrival can hold several packets, so TakePacket is called until it returns false;
        // after a single call "SG1ESG2E" would leave "SG2E" behind. The call that returns false
        // may still shorten Left and report discards.
        while (cGenericPacketParser::TakePacket(outcome.Left, framing, packet, discard)) {
            outcome.Packets.push_back(packet);
        }
    }
    return outcome;
}

using Strings = std::vector<std::string>;

// Text before a start code is reported once that start code shows up, while an end code with
// nothing around it vanishes unreported: "E" gives no packet and no discard, but "ESG1E" reports
// its first E as garbage.
TEST(cGenericPacketParserTest, StartAndEndCodesCutPacketsAndDropWhatCannotBelongToOne) {
    struct Case {
        const char* name;
        Strings arrivals;
        Strings packets;
        Strings discards;
        std::string left;
    };
    const std::vector<Case> cases = {
        {"one packet over three arrivals", {"S", "G1", "E"}, {"SG1E"}, {}, ""},
        {"nothing before the end code arrives", {"S", "G1"}, {}, {}, "SG1"},
        {"two packets in one arrival, in order", {"SG1ESG2E"}, {"SG1E", "SG2E"}, {}, ""},
        {"garbage before the start code", {"xyzSG1E"}, {"SG1E"}, {"xyz : PREVALID START CODE"}, ""},
        {"garbage dropped as soon as a start code follows it",
         {"xy", "zS"},
         {},
         {"xyz : PREVALID START CODE"},
         "S"},
        {"a half packet overtaken by a new start code", {"SG1SG2E"}, {"SG2E"}, {"SG1 : NO END CODE"}, ""},
        {"two half packets overtaken", {"SASBSG2E"}, {"SG2E"}, {"SA : NO END CODE", "SB : NO END CODE"}, ""},
        {"an end code alone is dropped without a lookup", {"E"}, {}, {}, ""},
        {"an end code before a packet is garbage before its start",
         {"ESG1E"},
         {"SG1E"},
         {"E : PREVALID START CODE"},
         ""},
        {"codes in either letter case", {"sg1e"}, {"sg1e"}, {}, ""},
        {"an end code without a start code ends a packet too", {"G1E"}, {"G1E"}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = Feed(c.arrivals, {"S", "E", 0});
        EXPECT_EQ(outcome.Packets, c.packets);
        EXPECT_EQ(outcome.Discards, c.discards);
        EXPECT_EQ(outcome.Left, c.left);
    }
}

// A flood of start codes before one end code: each given-up packet would otherwise cost a copy
// of the buffer and a log line of its own.
TEST(cGenericPacketParserTest, AFloodOfGivenUpPacketsIsDroppedInOnePassAndToldInFewPieces) {
    const std::string flood(64000, 'S');
    const Outcome outcome = Feed({flood + "E"}, {"S", "E", 0});
    EXPECT_EQ(outcome.Packets, Strings{"SE"});
    // The last S before the E begins the only packet, which leaves 63999 given-up starts: 20 are
    // told one by one and the other 63979 in one piece.
    ASSERT_EQ(outcome.Discards.size(), 21u);
    for (std::size_t n = 0; n < 20; ++n) {
        EXPECT_EQ(outcome.Discards[n], "S : NO END CODE");
    }
    EXPECT_EQ(outcome.Discards.back(), std::string(63979, 'S') + " : NO END CODE");
    EXPECT_EQ(outcome.Left, "");
}

TEST(cGenericPacketParserTest, ALongerEndCodeEndsThePacketWithAllOfIt) {
    // The \x03 that arrives alone is only half the end code, so the first packet waits for the \r
    // that opens the third arrival. That arrival also holds the whole second packet.
    const Outcome outcome = Feed({"<G1", "\x03", "\r<G2\x03\r"}, {"<", "\x03\r", 0});
    EXPECT_EQ(outcome.Packets, (Strings{"<G1\x03\r", "<G2\x03\r"}));
    EXPECT_EQ(outcome.Left, "");
}

TEST(cGenericPacketParserTest, FixedLengthPacketsFollowTheirStartCode) {
    struct Case {
        const char* name;
        Strings arrivals;
        Strings packets;
        Strings discards;
        std::string left;
    };
    // With length 5, "S1234" is taken at once, but in a longer buffer it matters what follows:
    // "S1234S" gives the packet and keeps the S, while "S123456" is emptied without a packet or a
    // discard. A start code among the first five characters wins over the count, so "S12S1234" is
    // cut from its second S.
    const std::vector<Case> cases = {
        {"a packet followed by the next start code", {"S1234S"}, {"S1234"}, {}, "S"},
        {"a packet with nothing after it", {"S1234"}, {"S1234"}, {}, ""},
        {"three characters wait", {"S12"}, {}, {}, "S12"},
        {"seven characters without a second start code are dropped whole", {"S123456"}, {}, {}, ""},
        {"a start code inside the packet drops what came before it",
         {"S12S1234"},
         {"S1234"},
         {"S12 : NOT IN PACKET"},
         ""},
        {"a packet over two arrivals", {"S12", "34"}, {"S1234"}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = Feed(c.arrivals, {"S", "", 5});
        EXPECT_EQ(outcome.Packets, c.packets);
        EXPECT_EQ(outcome.Discards, c.discards);
        EXPECT_EQ(outcome.Left, c.left);
    }
}

TEST(cGenericPacketParserTest, WithoutAStartCodeAFixedLengthCutsEqualPieces) {
    const Outcome outcome = Feed({"12345678", "90"}, {"", "", 5});
    EXPECT_EQ(outcome.Packets, (Strings{"12345", "67890"}));
    EXPECT_TRUE(outcome.Discards.empty());
}

// A fixed-length packet is whole at any length: a controller that sends one character per key
// must have every key taken, and the shortest packets behave as the longer ones do.
TEST(cGenericPacketParserTest, EveryFixedLengthFromOneCutsWholePackets) {
    struct Case {
        const char* start;
        int32_t length;
        Strings arrivals;
        Strings packets;
        Strings discards;
        std::string left;
    };
    // The start code counts towards the length: "ST" with length 3 leaves room for one more
    // character, and with length 4 "ST1" still waits. With start code "S" and length 1 the packet
    // is the start code itself.
    const std::vector<Case> cases = {
        {"", 1, {"AB", "C"}, {"A", "B", "C"}, {}, ""},
        {"", 2, {"ABC", "D"}, {"AB", "CD"}, {}, ""},
        {"", 3, {"ABCD"}, {"ABC"}, {}, "D"},
        {"S", 1, {"xS", "S"}, {"S", "S"}, {"x : PREVALID START CODE"}, ""},
        {"S", 2, {"S1S", "2"}, {"S1", "S2"}, {}, ""},
        {"S", 3, {"S1S12"}, {"S12"}, {"S1 : NOT IN PACKET"}, ""},
        {"ST", 3, {"ST1st2"}, {"ST1", "st2"}, {}, ""},
        {"ST", 4, {"xST1"}, {}, {"x : PREVALID START CODE"}, "ST1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("start code \"") + c.start + "\", length " + std::to_string(c.length));
        const Outcome outcome = Feed(c.arrivals, {c.start, "", c.length});
        EXPECT_EQ(outcome.Packets, c.packets);
        EXPECT_EQ(outcome.Discards, c.discards);
        EXPECT_EQ(outcome.Left, c.left);
    }
}

TEST(cGenericPacketParserTest, WithNeitherEndCodeNorLengthTheTextWaits) {
    // An empty end code and length 0 give nothing to cut at, so the E is ordinary text here.
    const Outcome outcome = Feed({"SG1E"}, {"S", "", 0});
    EXPECT_TRUE(outcome.Packets.empty());
    EXPECT_EQ(outcome.Left, "SG1E");
}

TEST(cGenericPacketParserTest, ALookupMatchesOnlyAWholeKey) {
    // Entries are key=action with a blank after each, and a key may hold blanks itself. A blank
    // therefore does not prove that a key begins there: "blanks" finds nothing, although
    // "blanks=GR1" follows a blank in the table.
    const std::string table = "AX1=KI X1=GR5 key with blanks=GR1 %2B=BR SG1E=GR12 ";
    struct Case {
        const char* packet;
        const char* action;
    };
    const Case cases[] = {
        // "X1=" stands inside "AX1=" first: a packet never takes a longer key's action.
        {"X1", "GR5"},  {"AX1", "KI"}, {"ax1", "KI"}, {"sg1e", "GR12"}, {"key with blanks", "GR1"},
        {"blanks", ""}, {"%2B", "BR"}, {"1", ""},     {"Y", ""},        {"GR5", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cGenericPacketParser::LookupAction(table, c.packet), c.action) << c.packet;
    }
    EXPECT_EQ(cGenericPacketParser::LookupAction("", "X1"), "");
    // The first of two entries with one key counts.
    EXPECT_EQ(cGenericPacketParser::LookupAction("A=GR1 a=GR2 ", "A"), "GR1");
}

} // namespace
