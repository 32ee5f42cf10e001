// The master/slave line layer as a value: line ends, backspaces and the length bound, with
// every text also cut at every point into two pieces.
#include "network/cLineFramer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Result {
    std::vector<std::string> Lines;
    std::string Pending;
    int32_t Dropped = 0;
};

Result FeedFramer(const std::vector<std::string>& pieces) {
    cLineFramer framer;
    Result result;
    for (const std::string& piece : pieces) {
        framer.Append(piece);
        result.Dropped += framer.TakeDroppedLines();
        std::string line;
        while (framer.TakeLine(line)) {
            result.Lines.push_back(line);
        }
    }
    result.Pending = framer.Pending();
    return result;
}

struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
    std::string pending;
};

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"CR LF ends one line", "LOG PLAY\r\n", {"LOG PLAY"}, ""},
        {"LF ends one line", "LOG PLAY\n", {"LOG PLAY"}, ""},
        {"CR ends one line", "LOG PLAY\r", {"LOG PLAY"}, ""},
        {"LF CR ends a line and an empty one", "LOG PLAY\n\r", {"LOG PLAY", ""}, ""},
        {"CR CR is two line ends", "A\r\rB\r", {"A", "", "B"}, ""},
        {"mixed ends", "A\r\nB\nC\rD", {"A", "B", "C"}, "D"},
        {"no end waits", "LOG PL", {}, "LOG PL"},
        {"backspace removes the character before it", "LOGX\b PLAY\r\n", {"LOG PLAY"}, ""},
        {"backspaces in a row", "LOGXY\b\b PLAY\r", {"LOG PLAY"}, ""},
        {"a backspace at the start is removed alone", "\bLOG\r", {"LOG"}, ""},
        {"more backspaces than characters", "AB\b\b\b\bC\r", {"C"}, ""},
        {"a backspace after a line end joins the lines", "LOG \r\bPLAY\r\n", {"LOG PLAY"}, ""},
        {"a backspace after CR LF joins the lines", "LOG \r\n\bPLAY\r\n", {"LOG PLAY"}, ""},
        {"bytes pass unchanged",
         std::string("SET X,\x80\xff\t\0;\r", 12),
         {std::string("SET X,\x80\xff\t\0;", 11)},
         ""},
        {"empty line", "\r\n", {""}, ""},
    };
    return cases;
}

TEST(cLineFramerTest, LinesInOnePiece) {
    for (const Case& c : Cases()) {
        const Result result = FeedFramer({c.text});
        EXPECT_EQ(result.Lines, c.lines) << c.name;
        EXPECT_EQ(result.Pending, c.pending) << c.name;
        EXPECT_EQ(result.Dropped, 0) << c.name;
    }
}

// A line split over several arrivals is handled once, when its end arrives, wherever the
// split falls. The one rule that depends on the pieces is a backspace that directly follows a
// line end: a line handled in an earlier piece cannot be taken back.
TEST(cLineFramerTest, EverySplitPointGivesTheSameLines) {
    for (const Case& c : Cases()) {
        for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
            const std::string first = c.text.substr(0, cut);
            const std::string second = c.text.substr(cut);
            const bool firstEndsLine = !first.empty() && (first.back() == '\r' || first.back() == '\n');
            // The LF that completes a CR LF of the first piece belongs to that line end.
            const std::string afterEnd = firstEndsLine && first.back() == '\r' && second.rfind('\n', 0) == 0
                                             ? second.substr(1)
                                             : second;
            const bool backspaceAfterHandledEnd = firstEndsLine && afterEnd.rfind('\b', 0) == 0;
            if (backspaceAfterHandledEnd) {
                continue;
            }
            const Result result = FeedFramer({first, second});
            EXPECT_EQ(result.Lines, c.lines) << c.name << ", cut at " << cut;
            EXPECT_EQ(result.Pending, c.pending) << c.name << ", cut at " << cut;
        }
        // And one byte at a time.
        std::vector<std::string> bytes;
        for (const char character : c.text) {
            bytes.emplace_back(1, character);
        }
        const Result result = FeedFramer(bytes);
        if (c.text.find("\r\b") == std::string::npos && c.text.find("\n\b") == std::string::npos) {
            EXPECT_EQ(result.Lines, c.lines) << c.name << ", byte by byte";
        }
    }
}

TEST(cLineFramerTest, ABackspaceAfterALineHandledInAnEarlierPieceIsRemovedAlone) {
    const Result result = FeedFramer({"LOG \r", "\bPLAY\r"});
    EXPECT_EQ(result.Lines, (std::vector<std::string>{"LOG ", "PLAY"}));
}

TEST(cLineFramerTest, ACRLFCutBetweenItsTwoBytesIsOneLineEnd) {
    EXPECT_EQ(FeedFramer({"A\r", "\nB\r\n"}).Lines, (std::vector<std::string>{"A", "B"}));
    // A second LF is a line end of its own.
    EXPECT_EQ(FeedFramer({"A\r", "\n", "\nB\r"}).Lines, (std::vector<std::string>{"A", "", "B"}));
    // Only the piece right after the CR can complete it.
    EXPECT_EQ(FeedFramer({"A\r", "", "\nB\r"}).Lines, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(FeedFramer({"A\r", "B", "\nC\r"}).Lines, (std::vector<std::string>{"A", "B", "C"}));
}

TEST(cLineFramerTest, AnOverlongLineIsDroppedWholeUpToItsEndAndTheNextLineCounts) {
    const std::string part(cLineFramer::MaxLineBytes / 4 + 1, 'x');
    // Without an end, in pieces: dropped when it passes the bound, the rest skipped.
    cLineFramer framer;
    for (int i = 0; i < 16; ++i) {
        framer.Append(part);
        EXPECT_LE(framer.Pending().size(), cLineFramer::MaxLineBytes);
    }
    EXPECT_EQ(framer.TakeDroppedLines(), 1);
    EXPECT_EQ(framer.TakeDroppedLines(), 0);
    framer.Append(part + "\r\nGET TIME\r\n");
    std::string line;
    ASSERT_TRUE(framer.TakeLine(line));
    EXPECT_EQ(line, "GET TIME");
    EXPECT_FALSE(framer.TakeLine(line));
    EXPECT_EQ(framer.TakeDroppedLines(), 0);

    // Ended within the piece that makes it too long.
    const std::string longest(cLineFramer::MaxLineBytes, 'y');
    const Result result = FeedFramer({"A\r" + longest.substr(0, 10), longest + "\rB\r", longest + "\r"});
    EXPECT_EQ(result.Lines, (std::vector<std::string>{"A", "B", longest}));
    EXPECT_EQ(result.Dropped, 1);
}

TEST(cLineFramerTest, ClearForgetsLinesPendingTextAndAHalfLineEnd) {
    cLineFramer framer;
    framer.Append("A\rB\rC\r");
    std::string line;
    ASSERT_TRUE(framer.TakeLine(line));
    framer.Clear();
    EXPECT_FALSE(framer.TakeLine(line));
    EXPECT_EQ(framer.Pending(), "");
    framer.Append("\nD\r");
    ASSERT_TRUE(framer.TakeLine(line));
    EXPECT_EQ(line, "");
}

} // namespace
