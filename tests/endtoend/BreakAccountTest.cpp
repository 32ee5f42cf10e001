// The real program playing its breaks by its own clock while the scheduler delivers the day's logs
// again and peers send break commands: every break of the day airs once or is named, and a break
// is known by what it is (its scheduler references) as well as by its time.
//
// A delivery puts the next break three seconds after a break longer than the gap, and a greeted
// slave or the network master re-cues the long break five seconds into it: the next break airs
// late, once, right after the re-cue. A break that aired is delivered again thirty seconds later
// with the same references: it does not air there, the application log says the scheduler moved
// an aired break, and a stop and start after its new time airs nothing twice and names nothing as
// missed. A master cues the next break, and a delivery then adds one before it: the added break
// airs at its time, and the cued one after it. A slave dumps the cued break before its time (by
// the zero date or by its date) and plays the one after it, and a delivery changing nothing near
// comes while that plays: the dumped break never airs, and the note of aired breaks says the
// slave left it out.
#include "demo/DemoProfile.h"
#include "demo/StationFiles.h"
#include "endtoend/EndToEndSupport.h"
#include "endtoend/MinuteStation.h"
#include "endtoend/ProgramTest.h"
#include "foundation/cAiredBreaks.h"
#include "platform/DateTimeHelper.h"
#include "platform/IniRegistryHelper.h"
#include "split/AdvertLog_FN.h"
#include "support/ProgramProcess.h"
#include "support/SocketTestSupport.h"
#include "support/TestDataRoot.h"
#include "support/scenario/ProgramStation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

// Named, so that nothing here meets the names of the other files built with it in one unit.
namespace BreakAccountEndToEnd {

using SocketTest::Master;
using SocketTest::Peer;
using SocketTest::ProgramProcess;
using SocketTest::WaitUntil;
using namespace EndToEnd;

double LocalNow() {
    return Scenario::RealLocalNow().Seconds;
}

// One line of a split's log as the scheduler delivers it.
struct LogLine {
    float At = 0;
    std::string Cart;
    std::string Title;
    std::string Reference;
    float Length = 0;
};

// Who sends the break commands: a slave greeted on the slave port, or the network master the
// program connects to (network master mode 2).
enum class Sender { Slave, Master };
void PrintTo(Sender sender, std::ostream* out) {
    *out << (sender == Sender::Slave ? "Slave" : "Master");
}

class BreakAccountTest : public ProgramTest {
protected:
    // The station: `count` breaks `spacing` apart from `first` seconds after the build, played by
    // the program's own clock, a late break dropped after a minute, the logs checked twice a
    // second; the slave of the test master where one listens (mode 2).
    void BuildStation(int32_t first, int32_t spacing, int32_t count, bool withMaster) {
        Scenario::ProgramStationOptions options;
        options.Splits = kSplits;
        if (withMaster) {
            ASSERT_TRUE(m_master.Listen());
            options.MasterMode = 2;
            options.MasterPort = m_master.Port();
        } else {
            options.MasterMode = 0;
        }
        options.SlavePort = SocketTest::FreePort();
        m_slavePort = options.SlavePort;
        options.FirstBreakSeconds = first;
        options.BreakSpacingSeconds = spacing;
        options.BreakCount = count;
        std::string error;
        ASSERT_TRUE(Scenario::BuildProgramStation(options, m_station, error)) << error;
        const std::string settings = m_station.ToolDataFolder + "/Settings.ini";
        using IniRegistryHelper::WriteIniString;
        ASSERT_TRUE(WriteIniString("General", "AutoPlayLogItems", "1", settings) &&
                    WriteIniString("General", "DropLateLogItems", "1", settings) &&
                    WriteIniString("LogFiles", "CheckMode", "1", settings) &&
                    WriteIniString("LogFiles", "CheckInterval", "0.5", settings))
            << "cannot write " << settings;
    }

    // Starts the program and waits until it says it is ready; with a master, until it has
    // connected to it and been greeted.
    void StartProgram() {
        const std::size_t connections = m_master.Received.size();
        m_output.clear();
        ASSERT_TRUE(m_program.Start(LUMORA_PROGRAM, Root(), {"/Profile=Demo"}));
        ASSERT_TRUE(WaitUntil(
            [&] {
                m_output += m_program.Output();
                return m_output.find("Ctrl+C ends the program cleanly.") != std::string::npos;
            },
            kLongWaitMs))
            << m_output;
        if (m_master.Port() == 0) {
            return;
        }
        ASSERT_TRUE(WaitUntil(
            [&] {
                return m_master.Received.size() > connections &&
                       m_master.Received.back().find("+Connected AppName=\"LumoraNetwork4\"") !=
                           std::string::npos;
            },
            kLongWaitMs))
            << "the program never connected to its master\n"
            << m_output;
        m_master.Write(kMasterGreeting);
    }

    void GreetSlave() {
        ASSERT_TRUE(EndToEnd::GreetAsSlave(m_slave, m_slavePort))
            << "no greeting on the slave port, or no question after it\n"
            << m_output << m_program.Output();
    }

    // What the sender has received so far, and a line it sends.
    std::string Received(Sender sender) const {
        return sender == Sender::Slave ? m_slave.Received : m_master.LastReceived();
    }
    void Send(Sender sender, const std::string& line) {
        if (sender == Sender::Slave) {
            m_slave.Write(line + "\r\n");
        } else {
            m_master.Write(line + "\r\n");
        }
    }
    // Sends the command (none when empty) and asks for the break the station stands on after it:
    // the program takes a peer's lines in order, so the answer comes once the command has been
    // carried out. The break named in the answer ("" when none came).
    std::string SendAndAskTheBreak(Sender sender, const std::string& command) {
        const std::size_t from = Received(sender).size();
        if (!command.empty()) {
            Send(sender, command);
        }
        Send(sender, "GET LOG TIME");
        const std::string answer = "SET LOG TIME ";
        std::string time;
        WaitUntil(
            [&] {
                const std::string received = Received(sender);
                const std::size_t at = received.find(answer, from);
                const std::size_t end = at == std::string::npos ? at : received.find("\r\n", at);
                if (end != std::string::npos) {
                    time = received.substr(at + answer.size(), end - at - answer.size());
                }
                return end != std::string::npos;
            },
            kLongWaitMs);
        if (!command.empty()) {
            EXPECT_EQ(Received(sender).find("+FAIL " + command, from), std::string::npos) << Received(sender);
        }
        return time;
    }

    // The break the station stands on, as the sender is told it ("" when no answer came).
    std::string StandsOn(Sender sender) { return SendAndAskTheBreak(sender, ""); }

    // Where the program took so long to start that the first break is less than lead seconds
    // away, the scheduler delivers the day again that much later (the same breaks, each at a
    // new time), until the program stands on the first break with the lead ahead of it. False
    // when the first break began meanwhile, or three deliveries did not give the lead.
    bool LeadBeforeTheFirstBreak(Sender sender, double lead) {
        const std::vector<std::vector<std::string>> first = ReferencesOfBreak(0);
        for (int attempt = 0; attempt < 3; ++attempt) {
            const double shortBy = LocalNow() + lead - TimeOf(0);
            if (shortBy <= 0) {
                return true;
            }
            if (FirstStart(PlayLog(), first[0]) >= 0) {
                return false;
            }
            const float later = static_cast<float>(std::ceil(shortBy)) + 10.0f;
            std::printf("the program started %.1f s too late for the first break: the day is delivered "
                        "%.0f s later\n",
                        shortBy, later);
            if (!Deliver([&](int16_t, std::vector<LogLine>& lines) {
                    for (LogLine& line : lines) {
                        line.At += later;
                    }
                })) {
                return false;
            }
            for (SDate& at : m_station.Breaks) {
                at.Seconds += later;
            }
            for (std::vector<DemoProfile::PlannedBreak>& breaks : m_station.SplitBreaks) {
                for (DemoProfile::PlannedBreak& planned : breaks) {
                    planned.At.Seconds += later;
                }
            }
            const std::string firstDate = Scenario::NetworkDate(m_station.Breaks[0]);
            WaitUntil(
                [&] {
                    // Asked a few times a second, not in a flood of questions.
                    SocketTest::Settle(250);
                    return StandsOn(sender) == firstDate;
                },
                kLongWaitMs);
        }
        return LocalNow() + lead <= TimeOf(0);
    }

    // ---- The scheduler's deliveries ----
    std::string SourceLog(int16_t split) const {
        return DemoProfile::SourceFolder(split) + "/" + StationFiles::LogName(Day(), "log");
    }
    std::vector<LogLine> Delivered(int16_t split) const {
        std::vector<LogLine> lines;
        for (const std::string& line : Lines(ReadWhole(SourceLog(split)))) {
            if (line.find_first_not_of(" \t") == std::string::npos) {
                continue;
            }
            lines.push_back(LogLine{AdvertLog_FN::GetLogLineTime(line), AdvertLog_FN::GetLogLineCart(line, 0),
                                    AdvertLog_FN::GetLogLineTitle(line),
                                    AdvertLog_FN::GetLogLineSchedulerRef(line),
                                    AdvertLog_FN::GetLogLineLength(line)});
        }
        return lines;
    }
    // Delivers every split's log again as change leaves the lines delivered last: written whole
    // beside the old file and renamed over it, as a scheduler that writes whole files does.
    // False (with the failure added) when a log could not be read or written.
    bool Deliver(const std::function<void(int16_t, std::vector<LogLine>&)>& change) {
        for (int16_t split = 1; split <= kSplits; ++split) {
            std::vector<LogLine> lines = Delivered(split);
            if (lines.empty()) {
                ADD_FAILURE() << "nothing delivered in " << SourceLog(split);
                return false;
            }
            change(split, lines);
            std::stable_sort(lines.begin(), lines.end(),
                             [](const LogLine& a, const LogLine& b) { return a.At < b.At; });
            std::string text;
            for (std::size_t n = 0; n < lines.size(); ++n) {
                if (n > 0 && lines[n].At != lines[n - 1].At) {
                    text += "\r\n";
                }
                const LogLine& line = lines[n];
                text += AdvertLog_FN::MakeLogLineAtTime(line.At, "", line.Cart, line.Title, line.Reference,
                                                        line.Length, false, "", 0) +
                        "\r\n";
            }
            const std::string path = SourceLog(split);
            std::string error;
            if (!StationFiles::WriteText(path + ".new", text, error)) {
                ADD_FAILURE() << error;
                return false;
            }
            std::error_code failed;
            std::filesystem::rename(path + ".new", path, failed);
            if (failed) {
                ADD_FAILURE() << path << ": " << failed.message();
                return false;
            }
        }
        return true;
    }
    // The lines of the break at that time moved to another.
    static void Move(std::vector<LogLine>& lines, float from, float to) {
        for (LogLine& line : lines) {
            if (line.At == from) {
                line.At = to;
            }
        }
    }
    // The split's line of the longest (or the shortest) cart.
    static LogLine LineOfCart(const std::vector<LogLine>& lines, bool longest) {
        LogLine found;
        for (const LogLine& line : lines) {
            if (line.Cart != "TSTRETCH" && !line.Reference.empty() &&
                (found.Cart.empty() || (longest ? line.Length > found.Length : line.Length < found.Length))) {
                found = line;
            }
        }
        return found;
    }

    // ---- What aired ----
    int32_t Day() const { return m_station.Breaks.front().Day; }
    float TimeOf(std::size_t n) const { return m_station.Breaks[n].Seconds; }
    const std::vector<std::string>& References(int16_t split, std::size_t n) const {
        return m_station.SplitBreaks[static_cast<std::size_t>(split - 1)][n].SchedulerRefs;
    }
    std::string PlayLog() const { return ReadWhole(Path(PlayLogPath(Day()))); }
    // The earliest start of the plays under the references; -1 when none played.
    static double FirstStart(const std::string& playLog, const std::vector<std::string>& references) {
        double first = -1;
        for (const std::string& reference : references) {
            for (const double start : PlayLogStarts(playLog, reference)) {
                first = first < 0 ? start : std::min(first, start);
            }
        }
        return first;
    }
    // Every reference has a play record on its split.
    static bool AllPlayed(const std::string& playLog, const std::vector<std::vector<std::string>>& bySplit) {
        for (const std::vector<std::string>& references : bySplit) {
            for (const std::string& reference : references) {
                if (PlayLogRecords(playLog, reference) == 0) {
                    return false;
                }
            }
        }
        return true;
    }
    // Some reference has more than one play record.
    static bool AnyTwice(const std::string& playLog, const std::vector<std::vector<std::string>>& bySplit) {
        for (const std::vector<std::string>& references : bySplit) {
            for (const std::string& reference : references) {
                if (PlayLogRecords(playLog, reference) > 1) {
                    return true;
                }
            }
        }
        return false;
    }
    std::vector<std::vector<std::string>> ReferencesOfBreak(std::size_t n) const {
        std::vector<std::vector<std::string>> bySplit;
        for (int16_t split = 1; split <= kSplits; ++split) {
            bySplit.push_back(References(split, n));
        }
        return bySplit;
    }

    // Expects the break under the references to have aired on the split once, every item once,
    // no earlier than due and no later than the bound besides the program's waits for a
    // processor. Where it started; -1 when it did not.
    double ExpectAiredOnceAt(const std::string& playLog, int16_t split,
                             const std::vector<std::string>& references, double due,
                             const std::string& what) {
        SCOPED_TRACE("split " + std::to_string(split) + ", " + what);
        for (const std::string& reference : references) {
            EXPECT_EQ(PlayLogRecords(playLog, reference), 1) << reference;
        }
        const double start = FirstStart(playLog, references);
        if (start < 0) {
            ADD_FAILURE() << "it did not air";
            return -1;
        }
        EXPECT_GE(start - due, -0.05) << "it started early";
        const double beyond = LateBeyondWaitsAt(m_program.Waits, due, start - due);
        EXPECT_LE(beyond, kMinuteLateBound)
            << "it started " << start - due << " s late, " << beyond << " s not waiting for a processor";
        std::printf("split %d, %s: started %.3f s after it was due\n", static_cast<int>(split), what.c_str(),
                    start - due);
        return start;
    }

    // The note of aired breaks of the breaks' day.
    std::string Note() const {
        const cAiredBreaks note(m_station.ToolDataFolder + "/AiredBreaks");
        return ReadWhole(note.FileForDay(Day()));
    }
    // A break's time as the note writes it.
    static std::string NoteTime(float seconds) {
        char buffer[32];
        const std::to_chars_result written =
            std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
        return std::string(buffer, written.ptr);
    }
    // The application log's lines that name the break at that time with one of the codes given.
    std::vector<std::string> AppLogNaming(float seconds, const std::vector<std::string>& codes) const {
        std::vector<std::string> found;
        const std::string when = DateTimeHelper::FormatSD(SDate{Day(), seconds}, 2);
        for (const std::string& code : codes) {
            for (const std::string& line : AppLogLinesWith(Root(), "[Code:" + code + "] The " + when)) {
                found.push_back(line);
            }
        }
        return found;
    }

    Master m_master;
    Peer m_slave;
    int32_t m_slavePort = 0;
    std::string m_output;
};

// ---- A re-cue of a break that runs past the next one's time ----

class BreakAccountReCueTest : public BreakAccountTest, public ::testing::WithParamInterface<Sender> {};

// Before, after the re-cue the station moved on to the first break after the clock: the next
// break, whose time had passed while the long one played, never aired and nothing named it.
TEST_P(BreakAccountReCueTest, TheBreakThatFellDueWhileTheReCuedOnePlayedAirsLateOnce) {
    const Sender sender = GetParam();
    ASSERT_NO_FATAL_FAILURE(BuildStation(30, 40, 6, sender == Sender::Master));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    if (sender == Sender::Slave) {
        ASSERT_NO_FATAL_FAILURE(GreetSlave());
    }
    // Where a busy machine began b1 only after the re-cue, or had played it whole before the
    // delivery made it longer, the re-cue cut nothing: the steps are taken again with the next
    // two breaks.
    std::size_t b1 = 0;
    std::size_t b2 = 0;
    float at = 0;
    double reCuedAt = 0;
    std::vector<std::vector<std::string>> b1References;
    for (bool cut = false; !cut;) {
        // b1: the next break at least 18 s away, b2 the one after it.
        while (b1 + 1 < m_station.Breaks.size() && TimeOf(b1) - LocalNow() < 18) {
            ++b1;
        }
        if (b1 + 1 >= m_station.Breaks.size()) {
            GTEST_SKIP() << "no break began before its re-cue and was cut by it";
        }
        b2 = b1 + 1;
        at = TimeOf(b1);

        // 12 s before b1 the scheduler makes it longer on every split (three more lines of its
        // longest cart, each its own reference) and puts b2 3 s after it.
        ASSERT_TRUE(m_program.WaitWhileRunning([&] { return LocalNow() >= at - 12; }, 60)) << m_output;
        b1References = ReferencesOfBreak(b1);
        double b1Shortest = 1e9;
        ASSERT_TRUE(Deliver([&](int16_t split, std::vector<LogLine>& lines) {
            LogLine longest = LineOfCart(lines, true);
            double length = 0;
            for (const LogLine& line : lines) {
                length += line.At == at && line.Cart != "TSTRETCH" ? line.Length : 0;
            }
            for (int added = 1; added <= 3; ++added) {
                longest.At = at;
                longest.Reference =
                    "E" + std::to_string(split) + "-" + std::to_string(b1) + "-" + std::to_string(added);
                lines.push_back(longest);
                b1References[static_cast<std::size_t>(split - 1)].push_back(longest.Reference);
                length += longest.Length;
            }
            b1Shortest = std::min(b1Shortest, length);
            Move(lines, TimeOf(b2), at + 3);
        }));
        std::printf("b1 plays for %.1f s at the least, b2 is 3 s after it\n", b1Shortest);

        // 5 s into b1 the command re-cues it.
        ASSERT_TRUE(m_program.WaitWhileRunning([&] { return LocalNow() >= at + 5; }, 60)) << m_output;
        reCuedAt = LocalNow();
        Send(sender, "LOG RECUE");
        const std::vector<std::vector<std::string>> b2References = ReferencesOfBreak(b2);
        // b2 airs whole on every split; where it never does the wait ends 25 s on.
        m_program.WaitWhileRunning([&] { return AllPlayed(PlayLog(), b2References); }, 25);
        // Nothing of either airs a second time a few seconds on.
        m_program.WaitWhileRunning(
            [&] { return AnyTwice(PlayLog(), b1References) || AnyTwice(PlayLog(), b2References); }, 3);

        // The premise: b1 began before the re-cue on every split and had not ended then (with its
        // delivered items), so the re-cue cut it.
        const std::string playLog = PlayLog();
        bool began = true;
        for (int16_t split = 1; split <= kSplits; ++split) {
            const std::vector<std::string>& references = b1References[static_cast<std::size_t>(split - 1)];
            const double start = FirstStart(playLog, references);
            began = began && start >= 0 && start <= reCuedAt;
            for (const std::string& reference : references) {
                cut = cut || PlayLogRecords(playLog, reference) == 0;
            }
        }
        cut = cut && began;
        if (!cut) {
            std::printf("the re-cue %.3f s after b1's time cut nothing of it: the next breaks are taken\n",
                        reCuedAt - at);
            b1 = b2 + 1;
        }
    }
    ASSERT_TRUE(m_program.TerminateCleanly()) << m_output << m_program.Output();
    EXPECT_EQ(Received(sender).find("+FAIL LOG RECUE"), std::string::npos) << Received(sender);

    const std::string playLog = PlayLog();
    std::printf("the re-cue went %.3f s after b1's time\n", reCuedAt - at);
    for (int16_t split = 1; split <= kSplits; ++split) {
        for (const std::string& reference : b1References[static_cast<std::size_t>(split - 1)]) {
            EXPECT_LE(PlayLogRecords(playLog, reference), 1) << reference << ": b1 aired again";
        }
        // b2 fell due while b1 played: it airs right after the re-cue, late, once.
        ExpectAiredOnceAt(playLog, split, References(split, b2), reCuedAt, "b2, due while b1 played");
    }
}

INSTANTIATE_TEST_SUITE_P(Senders, BreakAccountReCueTest, ::testing::Values(Sender::Slave, Sender::Master),
                         [](const ::testing::TestParamInfo<Sender>& info) {
                             return info.param == Sender::Slave ? "Slave" : "Master";
                         });

// ---- A break that aired, moved later by the scheduler ----

// Before, the break was known as aired by its time alone: delivered 30 s later, it aired whole
// again at its new time.
TEST_F(BreakAccountTest, AnAiredBreakTheSchedulerMovesLaterDoesNotAirAgainNorAfterAStart) {
    ASSERT_NO_FATAL_FAILURE(BuildStation(25, 60, 5, false));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // b1: the first break at least 3 s away that airs whole in time for a delivery 8 s ahead of
    // its new time, 30 s on (where a busy machine ended one later, the next is taken), with a
    // break after it for the start.
    std::size_t b1 = 0;
    while (b1 < m_station.Breaks.size() && TimeOf(b1) - LocalNow() < 3) {
        ++b1;
    }
    for (;; ++b1) {
        if (b1 + 1 >= m_station.Breaks.size()) {
            GTEST_SKIP() << "no break aired whole in time for a delivery ahead of its new time";
        }
        ASSERT_TRUE(m_program.WaitWhileRunning([&] { return AllPlayed(PlayLog(), ReferencesOfBreak(b1)); },
                                               std::max(0.0, TimeOf(b1) - LocalNow()) + 60))
            << m_output << m_program.Output();
        if (LocalNow() <= TimeOf(b1) + 30 - 8) {
            break;
        }
        std::printf(
            "the break %zu ended %.1f s after its time, too late for the delivery: the next is taken\n", b1,
            LocalNow() - TimeOf(b1));
    }
    const float at = TimeOf(b1);
    const float movedTo = at + 30;
    const std::vector<std::vector<std::string>> b1References = ReferencesOfBreak(b1);

    // b1 aired whole at its time; then the scheduler delivers the same lines with it 30 s later.
    ASSERT_TRUE(Deliver([&](int16_t, std::vector<LogLine>& lines) { Move(lines, at, movedTo); }));
    std::printf("the delivery went %.3f s after b1's time\n", LocalNow() - at);

    // Past its new time and its length: it has not aired again, and each split named the move.
    m_program.WaitWhileRunning(
        [&] { return LocalNow() >= movedTo + 15 || AnyTwice(PlayLog(), b1References); }, 60);
    EXPECT_FALSE(AnyTwice(PlayLog(), b1References)) << "b1 aired again at its new time\n" << PlayLog();
    const std::string moved = "[Code:ADT7] The scheduler moved the " +
                              DateTimeHelper::FormatSD(SDate{Day(), at}, 2) + " break, which aired, to " +
                              DateTimeHelper::SecondsToText(movedTo, 2) + ": it does not air there";
    WaitUntil([&] { return AppLogLinesWith(Root(), moved).size() >= kSplits; }, kLongWaitMs);
    for (int16_t split = 1; split <= kSplits; ++split) {
        EXPECT_EQ(AppLogLinesWith(Root(), "Split " + std::to_string(split) + ":" + moved).size(), 1u)
            << "split " << split << "\n"
            << ::testing::PrintToString(AppLogLines(Root()));
    }

    // Stopped and started again after its new time: the start names neither time, and b2, the
    // first break after the start, airs at its time, once; nothing airs twice.
    ASSERT_TRUE(m_program.TerminateCleanly()) << m_output << m_program.Output();
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const double restartedAt = LocalNow();
    std::size_t b2 = b1 + 1;
    while (b2 + 1 < m_station.Breaks.size() && TimeOf(b2) < restartedAt) {
        ++b2;
    }
    const std::vector<std::vector<std::string>> b2References = ReferencesOfBreak(b2);
    m_program.WaitWhileRunning([&] { return AllPlayed(PlayLog(), b2References); }, 60);
    // Anything aired again after b2 shows within its length.
    m_program.WaitWhileRunning([&] { return AnyTwice(PlayLog(), b1References); }, 3);
    ASSERT_TRUE(m_program.TerminateCleanly()) << m_output << m_program.Output();

    const std::string playLog = PlayLog();
    EXPECT_FALSE(AnyTwice(playLog, b1References)) << playLog;
    for (const float time : {at, movedTo}) {
        EXPECT_TRUE(AppLogNaming(time, {"ADT3", "ADT4", "ADT6"}).empty())
            << "the start named the break at " << DateTimeHelper::SecondsToText(time, 2) << "\n"
            << ::testing::PrintToString(AppLogLines(Root()));
    }
    EXPECT_EQ(AppLogLinesWith(Root(), moved).size(), static_cast<std::size_t>(kSplits))
        << "the start named the move again\n"
        << ::testing::PrintToString(AppLogLines(Root()));
    if (restartedAt > TimeOf(b2)) {
        GTEST_SKIP() << "the program was started again only after the last break's time";
    }
    for (int16_t split = 1; split <= kSplits; ++split) {
        ExpectAiredOnceAt(playLog, split, References(split, b2), TimeOf(b2), "b2, after the start");
    }
}

// ---- A master's cue, then a break delivered ahead of the cued one ----

// Before, the master's cue counted as cued on purpose and the take-in kept it: the break
// delivered ahead of it neither aired nor was named.
TEST_F(BreakAccountTest, ABreakDeliveredAheadOfTheOneAMasterCuedAirsAtItsTimeOnAStationOfItsOwnClock) {
    ASSERT_NO_FATAL_FAILURE(BuildStation(40, 30, 3, true));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    if (!LeadBeforeTheFirstBreak(Sender::Master, 22)) {
        GTEST_SKIP() << "the first break began before the program could be given the time for the cue and "
                        "the delivery ahead of it";
    }
    const float at = TimeOf(0);
    const float added = at - 10;
    // The master cues the break the station stands on, as masters do after their own resync.
    EXPECT_EQ(
        SendAndAskTheBreak(Sender::Master, "LOG CUE " + Scenario::NetworkDate(m_station.Breaks[0]) + ",0"),
        Scenario::NetworkDate(m_station.Breaks[0]));
    // Then the scheduler adds a break of each split's shortest cart 10 s before it.
    std::vector<std::vector<std::string>> addedReferences;
    std::vector<double> addedLengths;
    ASSERT_TRUE(Deliver([&](int16_t split, std::vector<LogLine>& lines) {
        LogLine shortest = LineOfCart(lines, false);
        shortest.At = added;
        shortest.Title = "Added";
        shortest.Reference = "A" + std::to_string(split);
        lines.push_back(shortest);
        addedReferences.push_back({shortest.Reference});
        addedLengths.push_back(shortest.Length);
    }));
    std::printf("the delivery went %.3f s before the added break's time\n", added - LocalNow());
    const std::vector<std::vector<std::string>> cuedReferences = ReferencesOfBreak(0);
    m_program.WaitWhileRunning([&] { return AllPlayed(PlayLog(), cuedReferences); },
                               std::max(0.0, at - LocalNow()) + 60);
    ASSERT_TRUE(m_program.TerminateCleanly()) << m_output << m_program.Output();

    const std::string playLog = PlayLog();
    double addedEnd = 0;
    for (int16_t split = 1; split <= kSplits; ++split) {
        const double start =
            ExpectAiredOnceAt(playLog, split, addedReferences[static_cast<std::size_t>(split - 1)], added,
                              "the break added ahead of the cued one");
        addedEnd = std::max(addedEnd, start + addedLengths[static_cast<std::size_t>(split - 1)]);
    }
    // The automation starts no break while a split still plays the one before it.
    const double due = std::max(static_cast<double>(at), addedEnd);
    for (int16_t split = 1; split <= kSplits; ++split) {
        ExpectAiredOnceAt(playLog, split, References(split, 0), due, "the break the master cued");
    }
}

// ---- A slave's dump of the cued break before its time ----

// The dump names the cued break by the zero date (the protocol's "no date": the break now
// current) or by its own date.
class BreakAccountDumpTest : public BreakAccountTest, public ::testing::WithParamInterface<bool> {};

// Before, the take-in of a delivery after the dump looked for the first break not aired, found
// the dumped one and aired it whole at its time.
TEST_P(BreakAccountDumpTest, ACuedBreakASlaveDumpedBeforeItsTimeNeverAirsAndIsNotedAsTheSlaves) {
    const bool byItsDate = GetParam();
    ASSERT_NO_FATAL_FAILURE(BuildStation(40, 30, 4, false));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(GreetSlave());
    if (!LeadBeforeTheFirstBreak(Sender::Slave, 15)) {
        GTEST_SKIP() << "the first break began before the program could be given the time for the dump and "
                        "the play ahead of it";
    }
    // b2, the first break, is cued; b3 comes after it.
    const float at = TimeOf(0);
    const std::string dump = "LOG DUMP " + (byItsDate ? Scenario::NetworkDate(m_station.Breaks[0])
                                                      : std::string("1899-12-30T00:00:00"));
    EXPECT_EQ(SendAndAskTheBreak(Sender::Slave, dump), Scenario::NetworkDate(m_station.Breaks[1]));
    // The slave plays b3; while it plays the scheduler moves the day's last break 5 s later.
    const std::vector<std::vector<std::string>> b3References = ReferencesOfBreak(1);
    Send(Sender::Slave, "LOG PLAY " + Scenario::NetworkDate(m_station.Breaks[1]));
    ASSERT_TRUE(m_program.WaitWhileRunning([&] { return FirstStart(PlayLog(), b3References[0]) >= 0; }, 30))
        << "b3 did not play\n"
        << m_slave.Received;
    ASSERT_TRUE(Deliver([&](int16_t, std::vector<LogLine>& lines) {
        Move(lines, TimeOf(m_station.Breaks.size() - 1), TimeOf(m_station.Breaks.size() - 1) + 5);
    }));
    std::printf("the delivery went %.3f s before b2's time\n", at - LocalNow());

    // Past b2's time and its length: it has not aired, and the note has it as the slave's.
    const std::vector<std::vector<std::string>> b2References = ReferencesOfBreak(0);
    m_program.WaitWhileRunning(
        [&] { return LocalNow() >= at + 15 || FirstStart(PlayLog(), b2References[0]) >= 0; }, 60);
    // Each split's part, as the slave's.
    const auto leftOutOnEverySplit = [&] {
        const std::string note = Note();
        for (int16_t split = 1; split <= kSplits; ++split) {
            if (note.find("L\t" + std::to_string(split) + "\t" + NoteTime(at) + "\tslave;") ==
                std::string::npos) {
                return false;
            }
        }
        return true;
    };
    WaitUntil(leftOutOnEverySplit, 10000);
    ASSERT_TRUE(m_program.TerminateCleanly()) << m_output << m_program.Output();
    EXPECT_EQ(m_slave.Received.find("+FAIL LOG PLAY"), std::string::npos) << m_slave.Received;

    const std::string playLog = PlayLog();
    for (int16_t split = 1; split <= kSplits; ++split) {
        EXPECT_LT(FirstStart(playLog, References(split, 0)), 0)
            << "split " << split << ": the dumped b2 aired";
        for (const std::string& reference : References(split, 1)) {
            EXPECT_EQ(PlayLogRecords(playLog, reference), 1) << "split " << split << ", b3: " << reference;
        }
    }
    EXPECT_TRUE(leftOutOnEverySplit()) << Note();
}

INSTANTIATE_TEST_SUITE_P(Dates, BreakAccountDumpTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ItsDate" : "ZeroDate";
                         });

} // namespace BreakAccountEndToEnd
