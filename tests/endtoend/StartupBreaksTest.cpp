// The real program and the breaks around its start: one that falls due while it starts airs
// late, one cut short by a kill is named at the next start with the items that did not air,
// none of which airs again, one a master fired early stays itself across a restart, and one a
// master dumped on air is named as the master's dump, not as a break the station missed; and the
// note of what aired that a start reads: damaged, stopped in its repair or a FIFO in its place,
// it neither makes a break air again nor holds one back. Where a busy machine started the program
// too late for a test's first steps, the station is set up again with later breaks.
#include "demo/DemoProfile.h"
#include "endtoend/EndToEndSupport.h"
#include "endtoend/ProgramTest.h"
#include "foundation/cAiredBreaks.h"
#include "foundation/twGeneral.h"
#include "platform/DateTimeHelper.h"
#include "platform/IniRegistryHelper.h"
#include "support/ProgramProcess.h"
#include "support/Sanitizers.h"
#include "support/SocketTestSupport.h"
#include "support/TestDataRoot.h"
#include "support/WaitLimit.h"
#include "support/scenario/ProgramStation.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

using SocketTest::ProgramProcess;
using SocketTest::WaitUntil;
using namespace EndToEnd;

// The play-log fields a record keeps of where and what it played.
constexpr std::size_t kSourceIdField = 3;
constexpr std::size_t kSchedulerRefField = 13;
constexpr std::size_t kNumberField = 14;

class StartupBreaksTest : public ProgramTest {
protected:
    // The station of four splits, its first break that many seconds after now, the others a
    // minute apart (or as given), played by the clock; the slave of a test master when it listens.
    void Build(int32_t firstBreakSeconds, int32_t masterPort = 0, int32_t spacingSeconds = 60) {
        Scenario::ProgramStationOptions options;
        options.Splits = kSplits;
        options.MasterMode = masterPort > 0 ? 2 : 0;
        options.MasterPort = masterPort;
        options.SlavePort = SocketTest::FreePort();
        options.WavFolder = Path("wav");
        options.FirstBreakSeconds = firstBreakSeconds;
        options.BreakSpacingSeconds = spacingSeconds;
        options.BreakCount = 3;
        std::string error;
        ASSERT_TRUE(Scenario::BuildProgramStation(options, m_station, error)) << error;
        ASSERT_TRUE(IniRegistryHelper::WriteIniString("General", "AutoPlayLogItems", "1",
                                                      m_station.ToolDataFolder + "/Settings.ini"));
    }

    // Starts the program and waits until it runs; its standard output so far in m_output.
    void StartProgram() {
        m_output.clear();
        ASSERT_TRUE(m_program.Start(LUMORA_PROGRAM, Root(), {"/Profile=Demo"}));
        ASSERT_TRUE(WaitForOutput("Ctrl+C ends the program cleanly.")) << m_output;
    }
    // The same for the slave of the test master: waits until the program has connected to the
    // master and greets it.
    void StartProgramForTheMaster() {
        const std::size_t connections = m_master.Received.size();
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        ASSERT_TRUE(MasterConnected(connections + 1));
    }

    // Sets the station up and starts the program (setUp, its first break that many seconds
    // later than its own), and takes the step again where a busy machine made its premise false:
    // setUp gives how many seconds the premise lacks (none: it holds). The program is then
    // stopped, everything below the data root removed, and the station set up again with its
    // first break that much later; after three tries that each lacked it, the test is skipped
    // with the premise as its reason (the caller returns on IsSkipped()).
    void SetUpUntilThePremiseHolds(const std::function<void(int32_t, double&)>& setUp,
                                   const std::string& premise) {
        constexpr int kTries = 3;
        int32_t later = 0;
        for (int attempt = 1;; ++attempt) {
            double lacking = 0;
            setUp(later, lacking);
            if (HasFatalFailure() || lacking <= 0) {
                return;
            }
            if (attempt == kTries) {
                GTEST_SKIP() << premise << "; so in each of " << kTries << " tries, by " << lacking
                             << " s the last time";
            }
            later += static_cast<int32_t>(std::ceil(lacking)) + 10;
            std::printf("%s: %.1f s lacked; set up again with the first break %d s later\n", premise.c_str(),
                        lacking, static_cast<int>(later));
            m_program.Kill();
            std::error_code failed;
            for (const auto& entry : std::filesystem::directory_iterator(Root())) {
                if (entry.path() != TempFolder()) {
                    std::filesystem::remove_all(entry.path(), failed);
                    ASSERT_FALSE(failed) << entry.path() << ": " << failed.message();
                }
            }
        }
    }
    bool WaitForOutput(const std::string& text) {
        return WaitUntil(
            [&] {
                m_output += m_program.Output();
                return m_output.find(text) != std::string::npos;
            },
            kLongWaitMs);
    }

    std::vector<std::string> AppLogLines() const { return EndToEnd::AppLogLines(Root()); }
    std::vector<std::string> AppLogLinesWith(const std::string& text) const {
        return EndToEnd::AppLogLinesWith(Root(), text);
    }

    // The places of break n's items (from 0) that split n's log player recorded as played,
    // known by the scheduler's references the records carry, whenever they played.
    std::set<int> RecordedPlaces(int16_t split, std::size_t index) const {
        const std::vector<std::string>& refs =
            m_station.SplitBreaks[static_cast<std::size_t>(split) - 1][index].SchedulerRefs;
        std::set<int> places;
        for (const std::vector<std::string>& fields :
             PlayLogRecordFields(ReadWhole(Path(PlayLogPath(m_station.Breaks[index].Day))))) {
            if (std::atoi(fields[kSourceIdField].c_str()) == 1000 + split &&
                std::find(refs.begin(), refs.end(), fields[kSchedulerRefField]) != refs.end()) {
                places.insert(std::atoi(fields[kNumberField].c_str()));
            }
        }
        return places;
    }
    // The places of break n's items that split n's note of what aired holds as played to their
    // end: its "P" lines of that split and time.
    std::set<int> NotedPlaces(int16_t split, std::size_t index) const {
        const cAiredBreaks note(m_station.ToolDataFolder + "/AiredBreaks");
        std::ifstream file(note.FileForDay(m_station.Breaks[index].Day));
        const std::string start = "P\t" + std::to_string(split) + "\t";
        std::set<int> places;
        for (std::string line; std::getline(file, line);) {
            if (line.rfind(start, 0) != 0 || line.find(';') == std::string::npos) {
                continue;
            }
            const std::size_t time = start.size();
            const std::size_t place = line.find('\t', time);
            if (place != std::string::npos &&
                std::atof(line.substr(time, place - time).c_str()) == m_station.Breaks[index].Seconds) {
                places.insert(std::atoi(line.c_str() + place + 1));
            }
        }
        return places;
    }
    // The items the splits' note of what aired holds as played to their end on the day of
    // break n: its "P" lines.
    int NotedPlays(std::size_t index) const {
        const cAiredBreaks note(m_station.ToolDataFolder + "/AiredBreaks");
        std::ifstream file(note.FileForDay(m_station.Breaks[index].Day));
        int plays = 0;
        for (std::string line; std::getline(file, line);) {
            plays += line.rfind("P\t", 0) == 0 && line.find(';') != std::string::npos ? 1 : 0;
        }
        return plays;
    }
    // The note of what aired holds a break of the day of break n as left out by the master.
    bool NotedLeftOutByTheMaster(std::size_t index) const {
        const cAiredBreaks note(m_station.ToolDataFolder + "/AiredBreaks");
        std::ifstream file(note.FileForDay(m_station.Breaks[index].Day));
        for (std::string line; std::getline(file, line);) {
            if (line.rfind("L\t", 0) == 0 && line.find("\tmaster;") != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    int RecordsOfSplits(std::size_t index) const {
        int count = 0;
        for (int16_t split = 1; split <= kSplits; ++split) {
            count += static_cast<int>(RecordedPlaces(split, index).size());
        }
        return count;
    }

    // Waits for the program's n-th connection to the master (from 1) and greets it.
    bool MasterConnected(std::size_t n) {
        const bool connected = WaitUntil(
            [&] {
                return m_master.Received.size() >= n &&
                       m_master.Received[n - 1].find("+Connected AppName=\"LumoraNetwork4\"") !=
                           std::string::npos;
            },
            kLongWaitMs);
        if (connected) {
            m_master.Write(kMasterGreeting);
        }
        return connected;
    }
    // Seconds from the real clock's now to the local date-time (negative once it has passed).
    static double SecondsTo(const SDate& at) {
        const SDate now = Scenario::RealLocalNow();
        return (at.Day - now.Day) * 86400.0 + at.Seconds - now.Seconds;
    }
    static void WaitForSecondsTo(const SDate& at, double seconds) {
        WaitUntil([&] { return SecondsTo(at) <= seconds; }, kLongWaitMs * 2);
    }
    // Every item of the break recorded on every split.
    int ItemsOf(std::size_t index) const {
        int items = 0;
        for (const auto& planned : m_station.SplitBreaks) {
            items += static_cast<int>(planned[index].Carts.size());
        }
        return items;
    }
    std::string PlayingLine(const SDate& at) const {
        return "Playing the break of " + twGeneral::FormatISODateTime(at, false, false);
    }
    // Waits for the first break the program plays and gives its index.
    void FirstBreakPlaying(std::size_t& index) {
        ASSERT_TRUE(WaitForOutput("Playing the break of ")) << m_output;
        index = 0;
        while (index + 1 < m_station.Breaks.size() &&
               m_output.find(PlayingLine(m_station.Breaks[index])) == std::string::npos) {
            ++index;
        }
        ASSERT_NE(m_output.find(PlayingLine(m_station.Breaks[index])), std::string::npos) << m_output;
    }

    // The station of a test master, its breaks that many seconds apart and the first that many
    // seconds later than 10 s from now, started: its first break airs by the clock and is noted
    // whole.
    void StartAndAirTheFirstBreak(int32_t spacingSeconds, int32_t later) {
        if (!m_master.Server.isListening()) {
            ASSERT_TRUE(m_master.Listen());
        }
        ASSERT_NO_FATAL_FAILURE(Build(10 + later, m_master.Port(), spacingSeconds));
        ASSERT_NO_FATAL_FAILURE(StartProgramForTheMaster());
        ASSERT_TRUE(WaitUntil([&] { return NotedPlays(0) == ItemsOf(0); }, kLongWaitMs * 2))
            << NotedPlays(0) << " of " << ItemsOf(0) << " items noted";
    }
    // The same, where the second break must still be that many seconds away once the first has
    // aired: set up again with later breaks where a busy machine aired the first too late.
    void AirTheFirstBreakWithTheSecondAhead(int32_t spacingSeconds, double secondsAhead) {
        SetUpUntilThePremiseHolds(
            [&](int32_t later, double& lacking) {
                ASSERT_NO_FATAL_FAILURE(StartAndAirTheFirstBreak(spacingSeconds, later));
                lacking = secondsAhead - SecondsTo(m_station.Breaks[1]);
            },
            "the first break aired too late for the second to be fired early");
    }
    // The file of the note of what aired on the day, and the name its first damaged one is kept
    // under.
    std::string NoteFile(int32_t day) const {
        return cAiredBreaks(m_station.ToolDataFolder + "/AiredBreaks").FileForDay(day);
    }
    static std::string SetAsideOf(const std::string& note) {
        return note.substr(0, note.size() - 4) + cAiredBreaks::SetAsideMark + ".txt";
    }
    // A master fires break 1 (fired) early; once every split has aired it whole and the note
    // holds it, after break 0, the program is stopped (a kill): its records of the break then.
    void FireEarlyAndStopOnceNoted(const SDate& fired, int& recordsAtTheStop) {
        m_master.Write("LOG PLAY " + Scenario::NetworkDate(fired) + "\r\n");
        ASSERT_TRUE(WaitForOutput(PlayingLine(fired))) << m_output;
        ASSERT_TRUE(WaitUntil(
            [&] { return RecordsOfSplits(1) == ItemsOf(1) && NotedPlays(1) == ItemsOf(0) + ItemsOf(1); },
            kLongWaitMs))
            << RecordsOfSplits(1) << " of " << ItemsOf(1) << " items recorded, " << NotedPlays(1) << " noted";
        m_program.Kill();
        recordsAtTheStop = RecordsOfSplits(1);
    }
    // Past the fired break's time, the program started again has not aired it again.
    void ExpectNotAiredAgain(const SDate& fired, int recordsAtTheStop) {
        WaitForSecondsTo(fired, -3);
        SocketTest::Settle(static_cast<int>(1000 * TestBuild::kSlowdown));
        m_output += m_program.Output();
        EXPECT_EQ(m_output.find(PlayingLine(fired)), std::string::npos) << m_output;
        EXPECT_EQ(RecordsOfSplits(1), recordsAtTheStop);
    }

    // The process has its handler of the stop signals: its main() runs.
    static bool CatchesStopSignals(pid_t pid) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("SigCgt:", 0) == 0) {
                const unsigned long long mask = std::strtoull(line.c_str() + 7, nullptr, 16);
                return (mask & (1ULL << (SIGTERM - 1))) != 0;
            }
        }
        return false;
    }

    std::string m_output;
    SocketTest::Master m_master;
};

// "3-5" or "item 4" style places, as the start-up names them: "items 2-4 of 4".
std::string PlacesOf(const std::vector<int>& places, int items) {
    std::string text;
    for (std::size_t n = 0; n < places.size();) {
        std::size_t last = n;
        while (last + 1 < places.size() && places[last + 1] == places[last] + 1) {
            ++last;
        }
        text += (text.empty() ? "" : ", ") + std::to_string(places[n]);
        if (last > n) {
            text += "-" + std::to_string(places[last]);
        }
        n = last + 1;
    }
    return (places.size() == 1 ? "item " : "items ") + text + " of " + std::to_string(items);
}

TEST_F(StartupBreaksTest, ABreakCutByAKillIsNamedAtTheNextStartAndNoneOfItAirsAgain) {
    Build(8);
    StartProgram();
    // The first break that airs (the first of the station, unless a busy machine started the
    // program only after its time) is the one cut: once one of its items has aired whole on
    // split 1, the program is killed.
    std::size_t cut = 0;
    ASSERT_NO_FATAL_FAILURE(FirstBreakPlaying(cut));
    const SDate cutBreak = m_station.Breaks[cut];
    // The note is written beside the playout thread, moments after the play log's record: the
    // kill comes once the note holds what the play log does (a kill before that loses the lines
    // the disk had not taken, as the README says).
    ASSERT_TRUE(WaitUntil(
        [&] {
            if (RecordedPlaces(1, cut).empty()) {
                return false;
            }
            for (int16_t split = 1; split <= kSplits; ++split) {
                if (NotedPlaces(split, cut) != RecordedPlaces(split, cut)) {
                    return false;
                }
            }
            return true;
        },
        kLongWaitMs));
    m_program.Kill();
    // What the play log holds of it is what aired.
    std::vector<std::string> expectedParts;
    std::vector<std::string> wholeSplits;
    for (int16_t split = 1; split <= kSplits; ++split) {
        const int items =
            static_cast<int>(m_station.SplitBreaks[static_cast<std::size_t>(split) - 1][cut].Carts.size());
        // What the note holds is what the next start knows aired: an item that ended between the
        // wait above and the kill may be in the play log only.
        const std::set<int> recorded = NotedPlaces(split, cut);
        std::vector<int> missing;
        for (int place = 1; place <= items; ++place) {
            if (recorded.count(place) == 0) {
                missing.push_back(place);
            }
        }
        if (!missing.empty()) {
            expectedParts.push_back("split " + std::to_string(split) + ": " + PlacesOf(missing, items));
        } else {
            wholeSplits.push_back("split " + std::to_string(split) + ": ");
        }
    }
    const int recordsAtTheKill = RecordsOfSplits(cut);
    if (expectedParts.empty()) {
        GTEST_SKIP() << "the whole break aired before the kill took effect";
    }

    StartProgram();

    // The application log is written in the background, within moments.
    const std::string cutLine = "[Code:ADT4] The " + DateTimeHelper::FormatSD(cutBreak, 2) +
                                " break was cut short before this start; not aired: ";
    WaitUntil([&] { return !AppLogLinesWith(cutLine).empty(); }, kLongWaitMs);
    const std::vector<std::string> named = AppLogLinesWith(cutLine);
    ASSERT_EQ(named.size(), 1u) << ::testing::PrintToString(AppLogLines());
    for (const std::string& part : expectedParts) {
        EXPECT_NE(named[0].find(part), std::string::npos) << part << " is not in " << named[0];
    }
    for (const std::string& whole : wholeSplits) {
        EXPECT_EQ(named[0].find(whole), std::string::npos) << whole << "aired it whole: " << named[0];
    }
    // Not as a break that did not air at all (an earlier break the slow start passed over is).
    EXPECT_TRUE(AppLogLinesWith("[Code:ADT3] The " + DateTimeHelper::FormatSD(cutBreak, 2)).empty())
        << ::testing::PrintToString(AppLogLines());
    // The operator was told without a box: offscreen, on the terminal.
    const std::string errors = m_program.Process.readAllStandardError().toStdString();
    EXPECT_NE(errors.find("cut short, not aired: "), std::string::npos) << errors;

    // A few seconds on, nothing of the cut break has aired again (the next break, a minute after
    // it, may have come on a slow machine: it is not asked about).
    SocketTest::Settle(static_cast<int>(4000 * TestBuild::kSlowdown));
    m_output += m_program.Output();
    EXPECT_EQ(RecordsOfSplits(cut), recordsAtTheKill);
    EXPECT_EQ(m_output.find(PlayingLine(cutBreak)), std::string::npos) << m_output;
    ASSERT_TRUE(m_program.TerminateCleanly());
}

// A master dumps the break on air, on purpose, and the program is stopped (a kill) before it
// starts again: the start names the break in the application log as the master's dump, and
// neither as cut short nor as not aired, and the operator is not warned of it.
TEST_F(StartupBreaksTest, ABreakAMasterDumpedOnAirIsNamedAsTheMastersDumpAndTheOperatorIsNotWarned) {
    ASSERT_TRUE(m_master.Listen());
    Build(8, m_master.Port());
    StartProgram();
    ASSERT_TRUE(MasterConnected(1));
    // The first break that airs (the first of the station, unless a busy machine started the
    // program only after its time) is the one dumped, once an item of it has aired on split 1.
    std::size_t dumped = 0;
    ASSERT_NO_FATAL_FAILURE(FirstBreakPlaying(dumped));
    const SDate dumpedBreak = m_station.Breaks[dumped];
    ASSERT_TRUE(WaitUntil([&] { return !RecordedPlaces(1, dumped).empty(); }, kLongWaitMs));
    m_master.Write("LOG DUMP " + Scenario::NetworkDate(dumpedBreak) + "\r\n");
    ASSERT_TRUE(WaitUntil([&] { return NotedLeftOutByTheMaster(dumped); }, kLongWaitMs));
    m_program.Kill();
    if (RecordsOfSplits(dumped) == ItemsOf(dumped)) {
        GTEST_SKIP() << "the whole break aired before the dump took effect";
    }

    StartProgram();
    const std::string when = DateTimeHelper::FormatSD(dumpedBreak, 2);
    const std::string dumpLine = "[Code:ADT6] The " + when +
                                 " break was cut short by the network master before this start; not aired: ";
    WaitUntil([&] { return !AppLogLinesWith(dumpLine).empty(); }, kLongWaitMs);
    EXPECT_EQ(AppLogLinesWith(dumpLine).size(), 1u) << ::testing::PrintToString(AppLogLines());
    EXPECT_TRUE(AppLogLinesWith("[Code:ADT4] The " + when).empty())
        << ::testing::PrintToString(AppLogLines());
    EXPECT_TRUE(AppLogLinesWith("[Code:ADT3] The " + when).empty())
        << ::testing::PrintToString(AppLogLines());
    // The operator's notice, offscreen on the terminal, does not name it (an earlier break a
    // slow start passed over may stand there).
    const std::string errors = m_program.Process.readAllStandardError().toStdString();
    const std::string time = DateTimeHelper::SecondsToText(dumpedBreak.Seconds, 2);
    EXPECT_EQ(errors.find(time + " cut short"), std::string::npos) << errors;
    EXPECT_EQ(errors.find(time + " did not air"), std::string::npos) << errors;
    ASSERT_TRUE(m_program.TerminateCleanly());
}

// A master fires a break early, as masters do; the program stops in it (a kill) or after it
// aired whole, and starts again before the break's time. The break is itself: it never airs
// again, not when its time comes nor when the master cues it again, and the start names it
// only when it was cut, as cut short; the next break airs at its time.
class StartupBreaksFiredEarlyTest : public StartupBreaksTest, public ::testing::WithParamInterface<bool> {};

TEST_P(StartupBreaksFiredEarlyTest, ABreakAMasterFiredEarlyIsItselfAfterARestart) {
    const bool cut = GetParam();
    ASSERT_TRUE(m_master.Listen());
    // The master fires the first break 24 s before its time: 25 s must be left once the program
    // has started.
    ASSERT_NO_FATAL_FAILURE(SetUpUntilThePremiseHolds(
        [&](int32_t later, double& lacking) {
            ASSERT_NO_FATAL_FAILURE(Build(36 + later, m_master.Port(), 30));
            ASSERT_NO_FATAL_FAILURE(StartProgramForTheMaster());
            lacking = 25 - SecondsTo(m_station.Breaks[0]);
        },
        "the program took too long to start for the break to be fired early"));
    if (IsSkipped()) {
        return;
    }
    const SDate fired = m_station.Breaks[0];
    const SDate next = m_station.Breaks[1];
    WaitForSecondsTo(fired, 24);
    m_master.Write("LOG PLAY " + Scenario::NetworkDate(fired) + "\r\n");
    ASSERT_TRUE(WaitForOutput(PlayingLine(fired))) << m_output;
    if (cut) {
        // Stopped in the break, once an item of it has aired on split 1.
        ASSERT_TRUE(WaitUntil([&] { return !RecordedPlaces(1, 0).empty(); }, kLongWaitMs));
        m_program.Kill();
    } else {
        // Stopped once the program has recorded all of it: the play log's records and the
        // note of what aired, which it writes one after the other as each item ends.
        ASSERT_TRUE(WaitUntil([&] { return RecordsOfSplits(0) == ItemsOf(0) && NotedPlays(0) == ItemsOf(0); },
                              kLongWaitMs))
            << RecordsOfSplits(0) << " of " << ItemsOf(0) << " items recorded, " << NotedPlays(0) << " noted";
        m_program.Kill();
    }
    const int recordsAtTheStop = RecordsOfSplits(0);
    if (SecondsTo(fired) < 3) {
        GTEST_SKIP() << "the break's time came before the program could be started again";
    }
    if (cut && recordsAtTheStop == ItemsOf(0)) {
        GTEST_SKIP() << "the whole break aired before the kill took effect";
    }

    ASSERT_NO_FATAL_FAILURE(StartProgramForTheMaster());
    // The master cues it again, as a master whose link came back does.
    m_master.Write("LOG CUE " + Scenario::NetworkDate(fired) + ",1\r\n");
    // Past its time, and the next break airs at its own.
    WaitForSecondsTo(next, 0);
    ASSERT_TRUE(WaitForOutput(PlayingLine(next))) << m_output;
    EXPECT_EQ(m_output.find(PlayingLine(fired)), std::string::npos) << m_output;
    EXPECT_EQ(RecordsOfSplits(0), recordsAtTheStop);

    const std::string firedText = DateTimeHelper::FormatSD(fired, 2);
    std::vector<std::string> cutShort;
    for (const std::string& line : AppLogLinesWith("[Code:ADT4]")) {
        if (line.find(firedText) != std::string::npos) {
            cutShort.push_back(line);
        }
    }
    EXPECT_EQ(cutShort.size(), cut ? 1u : 0u) << ::testing::PrintToString(AppLogLines());
    EXPECT_TRUE(AppLogLinesWith("[Code:ADT3]").empty()) << ::testing::PrintToString(AppLogLines());
    ASSERT_TRUE(m_program.TerminateCleanly());
}

INSTANTIATE_TEST_SUITE_P(Stops, StartupBreaksFiredEarlyTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "KilledInIt" : "AfterItAiredWhole";
                         });

// The note of what aired is damaged between two breaks while the program runs: its first line
// cut where it stands, or a copy of it renamed over it. The next note notices: a file it cannot
// read whole is named once and set aside, and the note goes on in a new file. The break a master
// then fires early, and the program is stopped before that break's time, is known to the next
// start: it does not air again, and no break is named as not aired.
class StartupBreaksDamagedNoteTest : public StartupBreaksTest, public ::testing::WithParamInterface<bool> {};

TEST_P(StartupBreaksDamagedNoteTest, ABreakFiredEarlyAfterTheNoteWasDamagedDoesNotAirAgain) {
    const bool cut = GetParam();
    ASSERT_NO_FATAL_FAILURE(AirTheFirstBreakWithTheSecondAhead(40, 20));
    if (IsSkipped()) {
        return;
    }
    const SDate fired = m_station.Breaks[1];
    const std::string note = NoteFile(fired.Day);
    const std::string setAside = SetAsideOf(note);
    const std::string before = ReadWhole(note);
    ASSERT_EQ(before.rfind(cAiredBreaks::FileHeader, 0), 0u) << before;
    if (cut) {
        std::ofstream(note, std::ios::binary | std::ios::trunc) << before.substr(12);
    } else {
        std::ofstream(note + ".copy", std::ios::binary) << before;
        std::filesystem::rename(note + ".copy", note);
    }
    int recordsAtTheStop = 0;
    ASSERT_NO_FATAL_FAILURE(FireEarlyAndStopOnceNoted(fired, recordsAtTheStop));
    if (SecondsTo(fired) < 3) {
        GTEST_SKIP() << "the break's time came before the program could be started again";
    }

    ASSERT_NO_FATAL_FAILURE(StartProgramForTheMaster());
    ExpectNotAiredAgain(fired, recordsAtTheStop);
    // Named once, by the run that found it, not again by the start after it.
    EXPECT_EQ(AppLogLinesWith("[Code:ADT5]").size(), cut ? 1u : 0u)
        << ::testing::PrintToString(AppLogLines());
    EXPECT_EQ(std::filesystem::exists(setAside), cut);
    EXPECT_TRUE(AppLogLinesWith("[Code:ADT3]").empty()) << ::testing::PrintToString(AppLogLines());
    EXPECT_TRUE(AppLogLinesWith("[Code:ADT4]").empty()) << ::testing::PrintToString(AppLogLines());
    ASSERT_TRUE(m_program.TerminateCleanly());
}

INSTANTIATE_TEST_SUITE_P(Damages, StartupBreaksDamagedNoteTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "FirstLineCut" : "ReplacedByACopy";
                         });

// The note's first line is cut while the program is stopped, after a break a master fired early
// aired whole. The program is started again on a disk slow to make the note durable, as a busy
// disk is, and stopped (a kill) the moment it sets the damaged file aside, in the middle of
// writing the note whole again. Started once more before the fired break's time, it finds the
// day's note with every break in it: the fired break does not air again, and no break that aired
// is named as not aired (the day had no note in that moment, and the start after it knew nothing).
TEST_F(StartupBreaksTest, AStopWhileTheDamagedNoteIsWrittenWholeAgainLosesNoBreak) {
    ASSERT_NO_FATAL_FAILURE(AirTheFirstBreakWithTheSecondAhead(60, 35));
    if (IsSkipped()) {
        return;
    }
    const SDate fired = m_station.Breaks[1];
    const std::string note = NoteFile(fired.Day);
    const std::string setAside = SetAsideOf(note);
    int recordsAtTheStop = 0;
    ASSERT_NO_FATAL_FAILURE(FireEarlyAndStopOnceNoted(fired, recordsAtTheStop));
    const std::string whole = ReadWhole(note);
    ASSERT_EQ(whole.rfind(cAiredBreaks::FileHeader, 0), 0u) << whole;
    std::ofstream(note, std::ios::binary | std::ios::trunc) << whole.substr(12);

    // Each flush of the note held 3 s; killed once the damaged file has its name aside.
    std::map<QString, QString> slowDisk = {{"LD_PRELOAD", LUMORA_SLOW_SYNC_LIBRARY},
                                           {"LUMORA_SLOW_SYNC", "3000:/AiredBreaks"}};
    if (TestBuild::kUnderSanitizers) {
        // The sanitizers' runtime would refuse to come after the library it is given first.
        const char* options = std::getenv("ASAN_OPTIONS");
        slowDisk["ASAN_OPTIONS"] = QString(options != nullptr ? options : "") + ":verify_asan_link_order=0";
    }
    ASSERT_TRUE(m_program.Start(LUMORA_PROGRAM, Root(), {"/Profile=Demo"}, 1920, slowDisk));
    bool setAsideSeen = false;
    WaitLimit limit(kLongWaitMs / 1000.0);
    while (!(setAsideSeen = std::filesystem::exists(setAside)) && !limit.Over()) {
        ::usleep(1000);
    }
    m_program.Kill();
    ASSERT_TRUE(setAsideSeen) << "the damaged note was never set aside";
    if (ReadWhole(note).rfind(cAiredBreaks::FileHeader, 0) == 0) {
        GTEST_SKIP() << "the note was written whole before the kill took effect";
    }
    EXPECT_TRUE(std::filesystem::exists(note)) << "the day had no note when the program stopped";
    if (SecondsTo(fired) < 5) {
        GTEST_SKIP() << "the break's time came before the program could be started again";
    }

    // The stopped run's connection is taken and seen closed before the next one's.
    SocketTest::Settle(500);
    ASSERT_NO_FATAL_FAILURE(StartProgramForTheMaster());
    ExpectNotAiredAgain(fired, recordsAtTheStop);
    EXPECT_TRUE(AppLogLinesWith("[Code:ADT3]").empty()) << ::testing::PrintToString(AppLogLines());
    EXPECT_TRUE(AppLogLinesWith("[Code:ADT4]").empty()) << ::testing::PrintToString(AppLogLines());
    ASSERT_TRUE(m_program.TerminateCleanly());
}

// A FIFO is put in place of the day's note between two breaks, as a file on a share that stopped
// answering stands there. The next break's first note finds it: it is named and set aside without
// being opened, and every split starts that break on time (an open of it waited for a writer that
// never came, and the splits after the first with it); the note goes on in a new file.
TEST_F(StartupBreaksTest, AFifoInPlaceOfTheDaysNoteHoldsNoBreakBack) {
    std::size_t first = 0;
    ASSERT_NO_FATAL_FAILURE(SetUpUntilThePremiseHolds(
        [&](int32_t later, double& lacking) {
            ASSERT_NO_FATAL_FAILURE(Build(8 + later, 0, 30));
            ASSERT_NO_FATAL_FAILURE(StartProgram());
            ASSERT_NO_FATAL_FAILURE(FirstBreakPlaying(first));
            ASSERT_TRUE(WaitUntil([&] { return NotedPlays(first) == ItemsOf(first); }, kLongWaitMs))
                << NotedPlays(first) << " of " << ItemsOf(first) << " items noted";
            // The last break played first: the whole spacing lacks.
            lacking = first + 1 < m_station.Breaks.size() ? 2 - SecondsTo(m_station.Breaks[first + 1]) : 30;
        },
        "the first break aired too late for a FIFO to be put in place before the next"));
    if (IsSkipped()) {
        return;
    }
    const std::size_t next = first + 1;
    const std::string note = NoteFile(m_station.Breaks[next].Day);
    ASSERT_EQ(::mkfifo((note + ".fifo").c_str(), 0644), 0);
    ASSERT_EQ(::rename((note + ".fifo").c_str(), note.c_str()), 0);

    // Every split's first item of the next break played.
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (int16_t split = 1; split <= kSplits; ++split) {
                if (RecordedPlaces(split, next).empty()) {
                    return false;
                }
            }
            return true;
        },
        kLongWaitMs))
        << "the next break did not air on every split";
    const std::string playLog = ReadWhole(Path(PlayLogPath(m_station.Breaks[next].Day)));
    const double due = DueSeconds(m_station, playLog, next);
    for (int16_t split = 1; split <= kSplits; ++split) {
        const DemoProfile::PlannedBreak& planned =
            m_station.SplitBreaks[static_cast<std::size_t>(split) - 1][next];
        const std::vector<double> starts = PlayLogStarts(playLog, planned.SchedulerRefs.front());
        ASSERT_EQ(starts.size(), 1u) << "split " << split;
        const double unexplained = m_program.Waits.Unexplained(
            m_program.Waits.FromLocalSeconds(due), m_program.Waits.FromLocalSeconds(starts.front()));
        EXPECT_LE(unexplained, 1.0 * TestBuild::kSlowdown)
            << "split " << split << " started " << starts.front() - planned.At.Seconds << " s late";
    }
    // Named, kept aside as it is, and the note goes on in a file a start reads.
    WaitUntil([&] { return !AppLogLinesWith("[Code:ADT5]").empty(); }, kLongWaitMs);
    const std::vector<std::string> named = AppLogLinesWith("[Code:ADT5]");
    ASSERT_EQ(named.size(), 1u) << ::testing::PrintToString(AppLogLines());
    EXPECT_NE(named[0].find("it is not a regular file"), std::string::npos) << named[0];
    struct stat aside {};
    ASSERT_EQ(::stat(SetAsideOf(note).c_str(), &aside), 0);
    EXPECT_TRUE(S_ISFIFO(aside.st_mode));
    EXPECT_EQ(ReadWhole(note).rfind(cAiredBreaks::FileHeader, 0), 0u);
    ASSERT_TRUE(m_program.TerminateCleanly());
}

TEST_F(StartupBreaksTest, ABreakDueWhileTheProgramStartsAirsLateAndWholeAndIsNotNamedAsMissed) {
    Build(10);
    const SDate due = m_station.Breaks[0];
    // Launched with time to spare, and held still from the moment its main() runs (it notes
    // when it started first thing, then catches the stop signals: seen caught, the moment is
    // noted) until the break is a second past its time: the break falls due between the
    // program's start and its first cue, however fast the machine starts it.
    m_output.clear();
    ASSERT_TRUE(m_program.Start(LUMORA_PROGRAM, Root(), {"/Profile=Demo"}));
    const auto pid = static_cast<pid_t>(m_program.Process.processId());
    // Polled without pumping events: the program must be held within a millisecond or two.
    bool running = false;
    WaitLimit limit(kLongWaitMs / 1000.0);
    while (!(running = CatchesStopSignals(pid)) && !limit.Over()) {
        ::usleep(1000);
    }
    ASSERT_TRUE(running) << "the program never came to its main()";
    ::kill(pid, SIGSTOP);
    if (Scenario::RealLocalNow().Seconds >= due.Seconds) {
        ::kill(pid, SIGCONT);
        GTEST_SKIP() << "the program came to its main() only after the break's time";
    }
    // The test's own clock is the manual one; the program runs on the real clock.
    WaitUntil([&] { return Scenario::RealLocalNow().Seconds >= due.Seconds + 1.0f; }, kLongWaitMs);
    ::kill(pid, SIGCONT);
    ASSERT_TRUE(WaitForOutput("Ctrl+C ends the program cleanly.")) << m_output;

    // The program started before the break's time, so the break is late, not missed: it airs,
    // late and whole, and the start does not name it as a break that did not air.
    const std::string playing = PlayingLine(due);
    const std::string missed = "[Code:ADT3] The " + DateTimeHelper::FormatSD(due, 2);
    const bool aired = WaitUntil(
        [&] {
            m_output += m_program.Output();
            return m_output.find(playing) != std::string::npos || !AppLogLinesWith(missed).empty();
        },
        kLongWaitMs);
    EXPECT_TRUE(aired && m_output.find(playing) != std::string::npos)
        << "the break due during the start did not air: " << m_output
        << ::testing::PrintToString(AppLogLines());
    EXPECT_TRUE(AppLogLinesWith(missed).empty()) << ::testing::PrintToString(AppLogLines());
    EXPECT_TRUE(WaitUntil([&] { return RecordsOfSplits(0) == ItemsOf(0); }, kLongWaitMs))
        << RecordsOfSplits(0) << " of " << ItemsOf(0) << " items recorded";
    ASSERT_TRUE(m_program.TerminateCleanly());
}

} // namespace
