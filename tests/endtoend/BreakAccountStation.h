// The real program playing its breaks by its own clock while the scheduler delivers the day's logs
// again and peers send break commands: the station, the scheduler's deliveries (every split's log at
// once, or one split's, or each split's in turn seconds apart) and what the tests of the day's
// breaks read back, on a fixture that starts the program offscreen (ProgramTest) or on an X display
// (DisplayProgramTest).
#pragma once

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

#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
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

inline double LocalNow() {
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
inline void PrintTo(Sender sender, std::ostream* out) {
    *out << (sender == Sender::Slave ? "Slave" : "Master");
}

template <class Fixture> class BreakAccountHarness : public Fixture {
protected:
    using Fixture::m_program;
    using Fixture::m_station;
    using Fixture::Path;
    using Fixture::Root;

    // The station: `count` breaks `spacing` apart from `first` seconds after the build on that
    // many splits, played by the program's own clock, a late break dropped after dropLateMinutes
    // (0: never; a break delivered after its time is then named at once), the logs checked twice
    // a second; the slave of the test master where one listens (mode 2).
    void BuildStation(int32_t first, int32_t spacing, int32_t count, bool withMaster,
                      int16_t splits = kSplits, int32_t dropLateMinutes = 1) {
        Scenario::ProgramStationOptions options;
        m_splits = splits;
        options.Splits = splits;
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
        ASSERT_TRUE(
            WriteIniString("General", "AutoPlayLogItems", "1", settings) &&
            WriteIniString("General", "DropLateLogItems", std::to_string(dropLateMinutes), settings) &&
            WriteIniString("LogFiles", "CheckMode", "1", settings) &&
            WriteIniString("LogFiles", "CheckInterval", "0.5", settings))
            << "cannot write " << settings;
    }

    // Starts the program (on a display where its environment is given) and waits until it says it
    // is ready; with a master, until it has connected to it and been greeted.
    void StartProgram(const std::map<QString, QString>& environment = {}) {
        const std::size_t connections = m_master.Received.size();
        m_output.clear();
        ASSERT_TRUE(m_program.Start(LUMORA_PROGRAM, Root(), {"/Profile=Demo"}, environment.empty() ? 1920 : 0,
                                    environment));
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
    // Delivers the split's log again as change leaves the lines delivered last: written whole
    // beside the old file and renamed over it, as a scheduler that writes whole files does.
    // False (with the failure added) when the log could not be read or written.
    bool DeliverTo(int16_t split, const std::function<void(std::vector<LogLine>&)>& change) {
        std::vector<LogLine> lines = Delivered(split);
        if (lines.empty()) {
            ADD_FAILURE() << "nothing delivered in " << SourceLog(split);
            return false;
        }
        change(lines);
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
        return true;
    }
    // The same of every split's log, at once.
    bool Deliver(const std::function<void(int16_t, std::vector<LogLine>&)>& change) {
        for (int16_t split = 1; split <= m_splits; ++split) {
            if (!DeliverTo(split, [&](std::vector<LogLine>& lines) { change(split, lines); })) {
                return false;
            }
        }
        return true;
    }
    // The same one split at a time, in their order, `apart` seconds between two (as a scheduler
    // that writes each split's file when its turn comes). The moment (local seconds) each split's
    // log was delivered, by split from 1; empty when one could not be.
    std::vector<double> DeliverApart(double apart,
                                     const std::function<void(int16_t, std::vector<LogLine>&)>& change) {
        std::vector<double> moments;
        for (int16_t split = 1; split <= m_splits; ++split) {
            if (split > 1) {
                const double next = moments.back() + apart;
                m_program.WaitWhileRunning([&] { return LocalNow() >= next; }, apart + 10);
            }
            if (!DeliverTo(split, [&](std::vector<LogLine>& lines) { change(split, lines); })) {
                return {};
            }
            moments.push_back(LocalNow());
        }
        return moments;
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
        for (int16_t split = 1; split <= m_splits; ++split) {
            bySplit.push_back(References(split, n));
        }
        return bySplit;
    }

    // Expects the break under the references to have aired on the split once, every item once,
    // no earlier than due and no later than the bound (and the slack given) besides the program's
    // waits for a processor. Where it started; -1 when it did not.
    double ExpectAiredOnceAt(const std::string& playLog, int16_t split,
                             const std::vector<std::string>& references, double due, const std::string& what,
                             double slack = 0) {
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
        EXPECT_LE(beyond, kMinuteLateBound + slack)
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
    // The splits of the station built.
    int16_t m_splits = kSplits;
    int32_t m_slavePort = 0;
    std::string m_output;
};

} // namespace BreakAccountEndToEnd
