// The log files' line reader: the same lines and positions as reading line by line through
// the stream, across its blocks, and a line given again after it was put back; a FIFO where a
// log should be is refused without a wait.
#include "split/LogFileAccess.h"

#include "foundation/twGeneral.h"
#include "platform/FileHelper.h"
#include "support/FifoInPlace.h"
#include "support/TestDataRoot.h"

#include <cerrno>

#include <string>
#include <utility>
#include <vector>

namespace {

using Lines = std::vector<std::pair<double, std::string>>;

class LogFileAccessTest : public PlatformTest {
protected:
    // Each line with the 1-based position it starts at, as the stream gives them.
    Lines ByStream(const std::string& relative) const {
        Lines lines;
        std::FILE* file = LogFileAccess::OpenForReading(Path(relative));
        while (file != nullptr && !LogFileAccess::AtEnd(file)) {
            const double position = LogFileAccess::Position(file);
            lines.emplace_back(position, twGeneral::ReadLine(file));
        }
        lines.emplace_back(file != nullptr ? LogFileAccess::Position(file) : 0, "<end>");
        if (file != nullptr) {
            std::fclose(file);
        }
        return lines;
    }

    Lines ByReader(const std::string& relative) const {
        Lines lines;
        std::FILE* file = LogFileAccess::OpenForReading(Path(relative));
        LogFileAccess::LineReader reader(file, 1);
        std::string line;
        while (!reader.AtEnd()) {
            const double position = reader.Position();
            EXPECT_TRUE(reader.Next(line));
            lines.emplace_back(position, line);
        }
        lines.emplace_back(reader.Position(), "<end>");
        std::fclose(file);
        return lines;
    }
};

TEST_F(LogFileAccessTest, LinesAndPositionsAsTheStreamGivesThem) {
    // The reader reads 8 KB at a time: lines and line ends that straddle its blocks.
    const std::string long1(8190, 'a');
    const std::string long2(20000, 'b');
    const std::vector<std::string> contents = {
        "",
        "one",
        "one\r\ntwo\r\n",
        "one\ntwo",
        "\r\n\r\n\nthree\r\n",
        "a\rb\r\r\nc\n",
        long1 + "\r\nnext\r\n",
        long1 + "x\r\nnext\r\n",
        long1 + "xy\r\nnext",
        long2 + "\r\n" + long2 + "\n\r\n",
    };
    for (std::size_t index = 0; index < contents.size(); ++index) {
        const std::string name = "log" + std::to_string(index) + ".log";
        WriteFile(name, contents[index]);
        const Lines expected = ByStream(name);
        const Lines read = ByReader(name);
        // An empty file gives the stream one empty line before its end, the reader none:
        // blank lines are skipped by every reader of these files.
        if (contents[index].empty()) {
            EXPECT_EQ(read, (Lines{{1, "<end>"}}));
            continue;
        }
        EXPECT_EQ(read, expected) << "case " << index;
    }
}

TEST_F(LogFileAccessTest, ALinePutBackIsGivenAgainAtItsPosition) {
    WriteFile("log.log", "first\r\nsecond\r\n");
    std::FILE* file = LogFileAccess::OpenForReading(Path("log.log"));
    LogFileAccess::LineReader reader(file, 1);
    std::string line;
    ASSERT_TRUE(reader.Next(line));
    ASSERT_TRUE(reader.Next(line));
    EXPECT_TRUE(reader.AtEnd());
    reader.PutBack();
    EXPECT_FALSE(reader.AtEnd());
    EXPECT_EQ(reader.Position(), 8);
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(line, "second");
    EXPECT_EQ(reader.Position(), 16);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_FALSE(reader.Next(line));
    EXPECT_FALSE(reader.Failed());
    std::fclose(file);
}

// A FIFO where a split's working log or the scheduler's log stands (as a file on a share that
// stopped answering stands there): the break readers, the break save and the copy find no file
// to read or write, at once, rather than wait for a peer that never comes.
TEST_F(LogFileAccessTest, AFifoInALogsPlaceIsRefusedWithoutAWait) {
    FifoInPlace fifo(Path("AD261214.log"), Root());
    std::string whyNot;
    ASSERT_TRUE(fifo.Made(whyNot)) << whyNot;
    for (const bool reading : {true, false}) {
        SCOPED_TRACE(reading ? "reading" : "writing");
        std::FILE* file = nullptr;
        int error = 0;
        EXPECT_TRUE(fifo.EndsWithoutWaiting([&] {
            file = reading ? LogFileAccess::OpenForReading(Path("AD261214.log"))
                           : LogFileAccess::OpenForWriting(Path("AD261214.log"));
            error = errno;
        })) << "it waited on the FIFO";
        EXPECT_EQ(file, nullptr);
        EXPECT_EQ(error, FileHelper::NotARegularFile);
        if (file != nullptr) {
            std::fclose(file);
        }
    }
    // A folder is no log either.
    EXPECT_EQ(LogFileAccess::OpenForReading(Root()), nullptr);
    EXPECT_EQ(errno, EISDIR);
}

} // namespace
