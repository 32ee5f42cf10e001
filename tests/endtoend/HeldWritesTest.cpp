// The real program on a disk that stops taking the writes of its application log, or of its
// note of aired breaks, for three seconds from just before a break, as a log folder on a share
// that stops answering does: every split starts that break within a second of its time (the
// playout thread waits for neither), and once the disk takes writes again every line is
// written, in the order the program made it.
#include "demo/DemoProfile.h"
#include "endtoend/EndToEndSupport.h"
#include "endtoend/ProgramTest.h"
#include "endtoend/StationWatch.h"
#include "foundation/cAiredBreaks.h"
#include "platform/DateTimeHelper.h"
#include "platform/IniRegistryHelper.h"
#include "support/ProgramProcess.h"
#include "support/Sanitizers.h"
#include "support/SocketTestSupport.h"
#include "support/TestDataRoot.h"
#include "support/scenario/ProgramStation.h"

#include <QTimer>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using SocketTest::WaitUntil;
using namespace EndToEnd;

// How long the disk holds the writes, from half a second before the break's time.
constexpr int64_t kHeldMs = 3000;
constexpr int64_t kHeldBeforeMs = 500;

std::vector<std::string> TabFields(const std::string& line) {
    std::vector<std::string> fields(1);
    for (const char c : line) {
        if (c == '\t') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

class HeldWritesTest : public ProgramTest, public ::testing::WithParamInterface<const char*> {
protected:
    static int64_t UtcMs(const SDate& local) {
        return DateTimeHelper::DateToUtcMs(
            DateTimeHelper::LocalToUTCDate(local.Day + local.Seconds / 86400.0));
    }
    static double SecondsTo(const SDate& at) {
        const SDate now = Scenario::RealLocalNow();
        return (at.Day - now.Day) * 86400.0 + at.Seconds - now.Seconds;
    }
    // Every cart of break n of every split has its play record.
    bool PlayedWhole(std::size_t index) const {
        const std::string playLog = ReadWhole(Path(PlayLogPath(m_station.Breaks[index].Day)));
        for (const auto& breaks : m_station.SplitBreaks) {
            for (const std::string& reference : breaks[index].SchedulerRefs) {
                if (PlayLogRecords(playLog, reference) != 1) {
                    return false;
                }
            }
        }
        return true;
    }
    // The lines of the note of aired breaks of the day of break n.
    std::vector<std::string> NoteLines(std::size_t index) const {
        const cAiredBreaks note(m_station.ToolDataFolder + "/AiredBreaks");
        return Lines(ReadWhole(note.FileForDay(m_station.Breaks[index].Day)));
    }
};

TEST_P(HeldWritesTest, ADiskThatHoldsTheWritesForAWhileHoldsNoBreakBackAndLosesNoLine) {
    const std::string held = GetParam();
    Scenario::ProgramStationOptions options;
    options.Splits = kSplits;
    options.MasterMode = 0;
    options.SlavePort = SocketTest::FreePort();
    options.WavFolder = Path("wav");
    options.FirstBreakSeconds = 10;
    options.BreakSpacingSeconds = 20;
    options.BreakCount = 3;
    std::string error;
    ASSERT_TRUE(Scenario::BuildProgramStation(options, m_station, error)) << error;
    ASSERT_TRUE(IniRegistryHelper::WriteIniString("General", "AutoPlayLogItems", "1",
                                                  m_station.ToolDataFolder + "/Settings.ini"));

    // The second break: by then the start-up's own writes are long done.
    const std::size_t index = 1;
    const SDate due = m_station.Breaks[index];
    const int64_t from = UtcMs(due) - kHeldBeforeMs;
    std::map<QString, QString> environment = {
        {"LD_PRELOAD", LUMORA_HELD_WRITES_LIBRARY},
        {"LUMORA_HOLD_WRITES",
         QString::fromStdString(std::to_string(from) + ":" + std::to_string(from + kHeldMs) + ":" + held)}};
    if (TestBuild::kUnderSanitizers) {
        // The sanitizers' runtime would refuse to come after the library it is given first.
        const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
        environment["ASAN_OPTIONS"] =
            QString(sanitizerOptions != nullptr ? sanitizerOptions : "") + ":verify_asan_link_order=0";
    }
    ASSERT_TRUE(m_program.Start(LUMORA_PROGRAM, Root(), {"/Profile=Demo"}, 1920, environment));
    std::string output;
    ASSERT_TRUE(WaitUntil(
        [&] {
            output += m_program.Output();
            return output.find("Ctrl+C ends the program cleanly.") != std::string::npos;
        },
        kLongWaitMs))
        << output;
    // A slave that asks the time all along, as one does: each question and answer is a line of the
    // application log's communication part.
    SocketTest::Peer slave;
    ASSERT_TRUE(GreetAsSlave(slave, options.SlavePort));
    QTimer asking;
    QObject::connect(&asking, &QTimer::timeout, [&slave] { slave.Write("GET LOG TIME\r\n"); });
    asking.start(100);
    if (SecondsTo(due) < kHeldBeforeMs / 1000.0 + 1) {
        GTEST_SKIP() << "the program was started only after the disk began to hold its writes";
    }

    ASSERT_TRUE(WaitUntil([&] { return PlayedWhole(index); }, kLongWaitMs)) << "the break did not air whole";
    ExpectPlayedOnTime(m_program, m_station, Root(), index, 1.0 * TestBuild::kSlowdown);
    // The disk did hold writes the hold was for.
    const std::string errors = m_program.Process.readAllStandardError().toStdString();
    EXPECT_NE(errors.find("held write: "), std::string::npos) << errors;

    if (held == "Logs/") {
        // The application log holds the lines made while its writes were held, and every line in
        // the order of its time.
        const std::string heldFrom = DateTimeHelper::SecondsToText(due.Seconds - kHeldBeforeMs / 1000.0f, 2);
        ASSERT_TRUE(WaitUntil(
            [&] {
                for (const std::string& line : AppLogLines(Root())) {
                    if (line.substr(0, 8) >= heldFrom) {
                        return true;
                    }
                }
                return false;
            },
            kLongWaitMs))
            << "no line made from the hold on is in the application log: "
            << ::testing::PrintToString(AppLogLines(Root()));
        std::string last;
        for (const std::string& line : AppLogLines(Root())) {
            EXPECT_GE(line.substr(0, 8), last) << line;
            last = line.substr(0, 8);
        }
    } else {
        // The note holds, for every split, the break's start before the ends of its items, each
        // item once and in the order they played (the line naming what the break is aside).
        for (int16_t split = 1; split <= kSplits; ++split) {
            SCOPED_TRACE("split " + std::to_string(split));
            const std::size_t items =
                m_station.SplitBreaks[static_cast<std::size_t>(split) - 1][index].Carts.size();
            std::vector<std::string> ofBreak;
            ASSERT_TRUE(WaitUntil(
                [&] {
                    ofBreak.clear();
                    for (const std::string& line : NoteLines(index)) {
                        const std::vector<std::string> fields = TabFields(line);
                        if (fields.size() >= 3 && fields[0] != "R" && fields[1] == std::to_string(split) &&
                            std::atof(fields[2].c_str()) == due.Seconds) {
                            ofBreak.push_back(line);
                        }
                    }
                    return ofBreak.size() == items + 1;
                },
                kLongWaitMs))
                << ::testing::PrintToString(NoteLines(index));
            EXPECT_EQ(ofBreak[0].substr(0, 2), "B\t") << ofBreak[0];
            for (std::size_t place = 1; place <= items; ++place) {
                EXPECT_EQ(ofBreak[place].substr(0, 2), "P\t") << ofBreak[place];
                // "P <split> <time> <place>", and the item's own reference after it where it has one.
                const std::vector<std::string> fields = TabFields(ofBreak[place]);
                ASSERT_GE(fields.size(), 4u) << ofBreak[place];
                EXPECT_EQ(std::atoi(fields[3].c_str()), static_cast<int>(place)) << ofBreak[place];
            }
        }
    }
    // Named once at most (it stalled past the time a stall is named), and then as written again.
    const std::string what = held == "Logs/" ? "The application log" : "The note of aired breaks";
    const std::size_t stalled = AppLogLinesWith(Root(), what + " has not been written to").size();
    EXPECT_LE(stalled, 1u) << ::testing::PrintToString(AppLogLines(Root()));
    if (stalled == 1) {
        EXPECT_TRUE(WaitUntil([&] { return !AppLogLinesWith(Root(), what + " is written again").empty(); },
                              kLongWaitMs));
    }
    asking.stop();
    ASSERT_TRUE(m_program.TerminateCleanly());
}

INSTANTIATE_TEST_SUITE_P(Files, HeldWritesTest, ::testing::Values("Logs/", "/AiredBreaks/"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "Logs/" ? "ApplicationLog"
                                                                       : "NoteOfAiredBreaks";
                         });

} // namespace
