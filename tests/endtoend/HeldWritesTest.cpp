// The real program on a disk that stops taking the writes of its application log, or of its
// note of aired breaks, for three seconds from just before a break, as a log folder on a share
// that stops answering does: every split starts that break within a second of its time (the
// playout thread waits for neither), and once the disk takes writes again every line is
// written, in the order the program made it. And on a data folder that stops taking every write
// for twenty seconds at a break's start, in the middle of a break, at a delivery and at the day
// change, and once more when it is stopped: every break airs within a second of its time, a
// slave's every question is answered within a second, the playout thread makes no write of a
// file at all, and the stop ends within six seconds, cleanly.
#include "demo/DemoProfile.h"
#include "demo/StationFiles.h"
#include "endtoend/EndToEndSupport.h"
#include "endtoend/ProgramTest.h"
#include "endtoend/StationWatch.h"
#include "foundation/cAiredBreaks.h"
#include "platform/DateTimeHelper.h"
#include "platform/IniRegistryHelper.h"
#include "split/AdvertLog_FN.h"
#include "support/ProgramProcess.h"
#include "support/Sanitizers.h"
#include "support/SocketTestSupport.h"
#include "support/TestDataRoot.h"
#include "support/scenario/ProgramStation.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTimer>
#include <gmock/gmock.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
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

// ---- The whole data folder held ----

// A slave that asks the time every quarter of a second, one question at a time, and keeps how
// long each answer took, less what the program and the test waited for a processor meanwhile.
class AskingSlave {
public:
    AskingSlave(SocketTest::ProgramProcess& program, SocketTest::Peer& peer)
        : m_program(program), m_peer(peer) {
        m_tick.setInterval(5);
        QObject::connect(&m_tick, &QTimer::timeout, [this] { Look(); });
    }
    void Start() { m_tick.start(); }
    void Stop() { m_tick.stop(); }

    int Answered() const { return m_answered; }
    // The longest answer, its waits taken off, and on the wall clock.
    double LongestUnexplained() const { return m_longest; }
    double LongestWhole() const { return m_longestWhole; }
    // The longest time a question has waited so far, its waits taken off.
    double Waiting() {
        return m_asked < 0 ? 0 : m_program.Waits.Unexplained(m_asked, m_program.Waits.Mark());
    }

private:
    void Look() {
        const double now = m_program.Waits.Mark();
        if (m_asked >= 0) {
            if (m_peer.Received.find("SET LOG TIME", m_from) == std::string::npos) {
                m_lastMissed = now;
                return;
            }
            ++m_answered;
            m_longest = std::max(m_longest, m_program.Waits.UnexplainedAnswer(m_asked, m_lastMissed, now));
            m_longestWhole = std::max(m_longestWhole, now - m_asked);
            m_asked = -1;
            m_nextAt = now + 0.25;
        }
        if (now >= m_nextAt) {
            m_from = m_peer.Received.size();
            m_peer.Write("GET LOG TIME\r\n");
            m_asked = m_program.Waits.Mark();
            m_lastMissed = m_asked;
        }
    }

    SocketTest::ProgramProcess& m_program;
    SocketTest::Peer& m_peer;
    QTimer m_tick;
    double m_asked = -1;
    double m_lastMissed = 0;
    double m_nextAt = 0;
    std::size_t m_from = 0;
    int m_answered = 0;
    double m_longest = 0;
    double m_longestWhole = 0;
};

class HeldDataFolderTest : public ProgramTest {
protected:
    SocketTest::Peer m_slave;
    std::vector<int64_t> m_holds;
    // The program's process, as the census names it.
    int64_t m_pid = 0;

    // Breaks this far apart; the disk holds each time this long.
    static constexpr int32_t kSpacing = 22;
    static constexpr int64_t kHoldMs = 20000;

    // A zone of its own in which local midnight comes that many seconds from now: a fixed
    // offset from UTC, in whole seconds, which the program started later inherits.
    static void MidnightIn(int32_t seconds) {
        const QDateTime utc = QDateTime::currentDateTimeUtc();
        const int64_t utcOfDay = utc.time().msecsSinceStartOfDay() / 1000;
        int64_t offset = ((86400 - seconds - utcOfDay) % 86400 + 86400) % 86400;
        if (offset > 43200) {
            offset -= 86400;
        }
        // POSIX counts the offset west of Greenwich: a zone ahead of UTC has a minus.
        const int64_t west = -offset;
        const int64_t size = west < 0 ? -west : west;
        char rule[64];
        std::snprintf(rule, sizeof rule, "XST%s%02d:%02d:%02d", west < 0 ? "-" : "+",
                      static_cast<int>(size / 3600), static_cast<int>(size / 60 % 60),
                      static_cast<int>(size % 60));
        setenv("TZ", rule, 1);
        tzset();
        DateTimeHelper::UseSystemTimeZone();
    }

    static int64_t UtcMs(const SDate& local) {
        return DateTimeHelper::DateToUtcMs(
            DateTimeHelper::LocalToUTCDate(local.Day + local.Seconds / 86400.0));
    }
    static std::string Hold(int64_t from, int64_t to, const std::string& text) {
        return std::to_string(from) + ":" + std::to_string(to) + ":" + text;
    }

    // The playout thread's write calls of files the census holds from its line `from` on.
    std::vector<std::string> PlayoutThreadWrites(std::size_t from) const {
        std::vector<std::string> found;
        const std::string pid = std::to_string(m_pid);
        const std::vector<std::string> lines = Lines(ReadWhole(m_census));
        for (std::size_t n = from; n < lines.size(); ++n) {
            if (lines[n].rfind(pid + " main ", 0) == 0) {
                found.push_back(lines[n]);
            }
        }
        return found;
    }

    // Every cart of each split's part of the break has its one play record, and its first started
    // no earlier than its time and no more than the bound after it, less what the program waited
    // for a processor meanwhile.
    void ExpectOnTime(const std::vector<std::vector<DemoProfile::PlannedBreak>>& splitBreaks,
                      std::size_t index, double boundSeconds) {
        const SDate at = splitBreaks.front()[index].At;
        const std::string playLog = ReadWhole(Path(PlayLogPath(at.Day)));
        double latest = -1e9;
        for (std::size_t split = 0; split < splitBreaks.size(); ++split) {
            SCOPED_TRACE("split " + std::to_string(split + 1) + ", the break at " +
                         DateTimeHelper::SecondsToText(at.Seconds, 0));
            const DemoProfile::PlannedBreak& planned = splitBreaks[split][index];
            for (const std::string& reference : planned.SchedulerRefs) {
                EXPECT_EQ(PlayLogRecords(playLog, reference), 1) << reference;
            }
            const std::vector<double> starts = PlayLogStarts(playLog, planned.SchedulerRefs.front());
            ASSERT_EQ(starts.size(), 1u);
            const double late = starts.front() - planned.At.Seconds;
            const double unexplained =
                m_program.Waits.Unexplained(m_program.Waits.FromLocalSeconds(at.Seconds),
                                            m_program.Waits.FromLocalSeconds(starts.front()));
            latest = std::max(latest, late);
            EXPECT_GE(late, -0.05) << "started early";
            EXPECT_LE(unexplained, boundSeconds) << "started " << late << " s late";
        }
        std::printf("the break at %s started at most %.3f s after its time\n",
                    DateTimeHelper::SecondsToText(at.Seconds, 0).c_str(), latest);
    }

    // Whether every cart of each split's part of the break has its play record.
    bool Played(const std::vector<std::vector<DemoProfile::PlannedBreak>>& splitBreaks,
                std::size_t index) const {
        const std::string playLog = ReadWhole(Path(PlayLogPath(splitBreaks.front()[index].At.Day)));
        for (const auto& breaks : splitBreaks) {
            for (const std::string& reference : breaks[index].SchedulerRefs) {
                if (PlayLogRecords(playLog, reference) != 1) {
                    return false;
                }
            }
        }
        return true;
    }

    // The scheduler delivers today's logs again, the titles of the last break changed.
    bool DeliverToday() {
        const SDate last = m_station.Breaks.back();
        for (int16_t split = 1; split <= kSplits; ++split) {
            const std::string path =
                DemoProfile::SourceFolder(split) + "/" + StationFiles::LogName(last.Day, "log");
            std::string text;
            for (const std::string& line : Lines(ReadWhole(path))) {
                const bool ofLast = AdvertLog_FN::GetLogLineTime(line) == last.Seconds;
                text +=
                    (ofLast
                         ? AdvertLog_FN::MakeLogLineAtTime(AdvertLog_FN::GetLogLineTime(line), "",
                                                           AdvertLog_FN::GetLogLineCart(line, 0), "Delivered",
                                                           AdvertLog_FN::GetLogLineSchedulerRef(line),
                                                           AdvertLog_FN::GetLogLineLength(line), false, "", 0)
                         : line) +
                    "\r\n";
            }
            std::string error;
            std::error_code failed;
            if (!StationFiles::WriteText(path + ".new", text, error) ||
                (std::filesystem::rename(path + ".new", path, failed), failed)) {
                ADD_FAILURE() << path << ": " << error << failed.message();
                return false;
            }
        }
        return true;
    }

    QTemporaryDir m_censusFolder;
    std::string m_census;
};

TEST_F(HeldDataFolderTest, ADataFolderThatHoldsEveryWriteForTwentySecondsHoldsNoBreakNoAnswerAndNoStop) {
    ASSERT_TRUE(m_censusFolder.isValid());
    m_census = m_censusFolder.path().toStdString() + "/census.txt";
    // The program needs a while to start: the first hold begins only after it is up. On a machine
    // so busy that it is not, the station is built again with later breaks.
    constexpr int32_t kFirstBreak = 25;
    const int32_t midnightIn = kFirstBreak + 4 * kSpacing;
    std::size_t ready = 0;
    for (int attempt = 1;; ++attempt) {
        MidnightIn(midnightIn);
        Scenario::ProgramStationOptions options;
        options.Splits = kSplits;
        options.MasterMode = 0;
        options.SlavePort = SocketTest::FreePort();
        options.WavFolder = Path("wav");
        options.FirstBreakSeconds = kFirstBreak;
        options.BreakSpacingSeconds = kSpacing;
        options.BreakCount = 4;
        std::string error;
        ASSERT_TRUE(Scenario::BuildProgramStation(options, m_station, error)) << error;
        ASSERT_EQ(m_station.Breaks.size(), 4u);
        ASSERT_GE(m_station.NextDayBreaks.size(), 2u);
        ASSERT_EQ(m_station.NextDayBreaks[0].Seconds, 0.0f) << "the day change is not where it was put";
        const std::string settings = m_station.ToolDataFolder + "/Settings.ini";
        using IniRegistryHelper::WriteIniString;
        ASSERT_TRUE(WriteIniString("General", "AutoPlayLogItems", "1", settings));
        ASSERT_TRUE(WriteIniString("LogFiles", "CheckMode", "1", settings));
        ASSERT_TRUE(WriteIniString("LogFiles", "CheckInterval", "0.5", settings));
        // The players play to the null output: no recording is written, by any thread.
        const std::string players = "SOFTWARE\\Tarnwell\\AudioSettings\\Profiles\\Default\\Players";
        for (int n = 1; n <= 12; ++n) {
            ASSERT_TRUE(IniRegistryHelper::WriteRegistryString(IniRegistryHelper::Hive::LocalMachine, players,
                                                               "Player" + std::to_string(n) + "Output",
                                                               "null"));
        }

        // The holds: a break's start, the middle of the next break, a delivery (at the third break),
        // the day change (tomorrow's first break at midnight), and the stop, as tomorrow's second
        // break begins.
        const std::string all = Root() + "/";
        const std::vector<SDate>& today = m_station.Breaks;
        const std::vector<SDate>& tomorrow = m_station.NextDayBreaks;
        m_holds = {UtcMs(today[0]) - 500, UtcMs(today[1]) + 3000, UtcMs(today[2]) + 2000,
                   UtcMs(tomorrow[0]) - 500, UtcMs(tomorrow[1]) - 1500};
        std::string holds;
        for (const int64_t from : m_holds) {
            holds += (holds.empty() ? "" : "|") + Hold(from, from + kHoldMs, all);
        }
        std::map<QString, QString> environment = {{"LD_PRELOAD", LUMORA_HELD_WRITES_LIBRARY},
                                                  {"LUMORA_HOLD_WRITES", QString::fromStdString(holds)},
                                                  {"LUMORA_WRITE_CENSUS", QString::fromStdString(m_census)}};
        if (TestBuild::kUnderSanitizers) {
            const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
            environment["ASAN_OPTIONS"] =
                QString(sanitizerOptions != nullptr ? sanitizerOptions : "") + ":verify_asan_link_order=0";
        }
        std::remove(m_census.c_str());
        ASSERT_TRUE(m_program.Start(LUMORA_PROGRAM, Root(), {"/Profile=Demo"}, 1920, environment));
        m_pid = m_program.Process.processId();
        std::string output;
        ASSERT_TRUE(m_program.WaitWhileRunning(
            [&] {
                output += m_program.Output();
                return output.find("Ctrl+C ends the program cleanly.") != std::string::npos;
            },
            kLongWaitMs / 1000.0))
            << output;
        ready = Lines(ReadWhole(m_census)).size();
        ASSERT_TRUE(GreetAsSlave(m_slave, options.SlavePort));
        if (SecondsUntil(today[0]) >= 2.5) {
            break;
        }
        ASSERT_LT(attempt, 3) << "the program was never up before the disk began to hold its writes";
        std::printf("the program was up only %.1f s before the first break: the station is built again\n",
                    SecondsUntil(today[0]));
        m_slave.Socket.abort();
        m_program.Kill();
    }

    AskingSlave asking(m_program, m_slave);
    asking.Start();
    const auto waitUntilPlayed = [&](const std::vector<std::vector<DemoProfile::PlannedBreak>>& breaks,
                                     std::size_t index) {
        return m_program.WaitWhileRunning([&] { return Played(breaks, index); }, kLongWaitMs / 1000.0);
    };
    // Today's breaks; the delivery comes in the third hold, just after the third break began.
    for (std::size_t index = 0; index < m_station.Breaks.size(); ++index) {
        if (index == 2) {
            WaitUntilSecondsBefore(m_station.Breaks[2], -3.0, kLongWaitMs);
            ASSERT_TRUE(DeliverToday());
        }
        ASSERT_TRUE(waitUntilPlayed(m_station.SplitBreaks, index))
            << "break " << index << " did not air whole";
    }
    // Tomorrow's first, the day change held.
    ASSERT_TRUE(waitUntilPlayed(m_station.NextDaySplitBreaks, 0))
        << "tomorrow's first break did not air whole";
    // The delivery went in, beside the playout thread, once the disk took it.
    for (int16_t split = 1; split <= kSplits; ++split) {
        const std::string working = Root() + "/Demo/work" + std::to_string(split) + "/" +
                                    StationFiles::LogName(m_station.Breaks.back().Day, "log");
        EXPECT_NE(ReadWhole(working).find("Delivered"), std::string::npos) << working;
    }

    // The stop, a second into tomorrow's second break, the disk holding every write.
    const int64_t stopAt = UtcMs(m_station.NextDayBreaks[1]) + 1000;
    ASSERT_LT(QDateTime::currentMSecsSinceEpoch(), m_holds.back() + kHoldMs - 6000)
        << "the hold of the stop has ended already";
    ASSERT_TRUE(WaitUntil([&] { return QDateTime::currentMSecsSinceEpoch() >= stopAt; }, kLongWaitMs));
    asking.Stop();
    const double signalled = m_program.Waits.Mark();
    ::kill(static_cast<pid_t>(m_program.Process.processId()), SIGTERM);
    ASSERT_TRUE(WaitLimit::Finished(m_program.Process, 30000)) << "the stop did not end";
    const double ended = m_program.Waits.Mark();
    const std::string errors = m_program.Process.readAllStandardError().toStdString();
    EXPECT_EQ(m_program.Process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_program.Process.exitCode(), 0);
    std::printf("the stop took %.2f s, %.2f s of it not waiting for a processor\n", ended - signalled,
                m_program.Waits.Unexplained(signalled, ended));
    EXPECT_LE(m_program.Waits.Unexplained(signalled, ended), 5.0 + 1.0 * TestBuild::kSlowdown) << errors;
    // What the disk had not taken by then is named, on the program's output.
    EXPECT_NE(errors.find("when the program stopped"), std::string::npos) << errors;
    // The holds met writes of the program's, and each stall of the play log was named once and
    // again when written.
    EXPECT_NE(errors.find("held write: "), std::string::npos);
    EXPECT_LE(Occurrences(errors, "Lumora Network ZE: the play log has not been written to "),
              static_cast<int>(m_holds.size()));
    EXPECT_GE(Occurrences(errors, "Lumora Network ZE: the play log is written again: "), 1) << errors;

    // Every break on time, every answer in time.
    for (std::size_t index = 0; index < m_station.Breaks.size(); ++index) {
        ExpectOnTime(m_station.SplitBreaks, index, 1.0 * TestBuild::kSlowdown);
    }
    ExpectOnTime(m_station.NextDaySplitBreaks, 0, 1.0 * TestBuild::kSlowdown);
    std::printf("%d answers, the longest %.3f s (%.3f s not waiting for a processor)\n", asking.Answered(),
                asking.LongestWhole(), asking.LongestUnexplained());
    EXPECT_GT(asking.Answered(), 100);
    EXPECT_LE(asking.LongestUnexplained(), 1.0 * TestBuild::kSlowdown);
    // Not one write of a file on the playout thread once the program ran, nor at its stop; the
    // census did count the program's writes (those of its start among them).
    EXPECT_GT(ready, 0u);
    EXPECT_THAT(PlayoutThreadWrites(ready), ::testing::IsEmpty());
    // The application log, which the disk held too, names the play log's stall and its end.
    EXPECT_FALSE(AppLogLinesWith(Root(), "the play log is written again").empty())
        << ::testing::PrintToString(AppLogLines(Root()));
}

INSTANTIATE_TEST_SUITE_P(Files, HeldWritesTest, ::testing::Values("Logs/", "/AiredBreaks/"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "Logs/" ? "ApplicationLog"
                                                                       : "NoteOfAiredBreaks";
                         });

} // namespace
