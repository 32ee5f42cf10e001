// An operator's hour on the real program, driven only from outside: the program shows itself
// on an X display the test starts and the operator's steps are key presses on its windows; a
// slave takes part over the slave port. An hour of real time is too long for a test run, so the
// hour is compressed into a few minutes on a station with a break every minute, with the same
// steps: a slave's cue that finds no break, Settings OK while a break plays, a jump to
// tomorrow, a late break dropped with automatic play on, a split's settings OK while a break
// plays, a slave's cue of the break on air, and a start after the day's last break with no
// drop allowance while tomorrow's logs are not there yet. Every break that airs airs at its
// own time (within the automation's tick) and whole: every item in every split's play records,
// once, under the scheduler's exact reference, and every break whole in every split's
// recording.
#include "demo/DemoProfile.h"
#include "demo/StationFiles.h"
#include "endtoend/DisplayProgramTest.h"
#include "endtoend/EndToEndSupport.h"
#include "endtoend/MinuteStation.h"
#include "platform/DateTimeHelper.h"
#include "platform/IniRegistryHelper.h"
#include "support/ProgramProcess.h"
#include "support/SocketTestSupport.h"
#include "support/TestDataRoot.h"
#include "support/XvfbDisplay.h"
#include "support/scenario/ProgramStation.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using SocketTest::Peer;
using SocketTest::ProgramProcess;
using SocketTest::WaitUntil;
using SocketTest::XvfbDisplay;
using namespace EndToEnd;

constexpr const char* kMainTitle = "^Lumora Network ZE by";
constexpr const char* kSettingsTitle = "^General Settings: every split$";
constexpr const char* kDateTitle = "^Select Date$";
// Each wait ends as soon as its condition holds; a break comes round every minute.
constexpr int kMinuteWaitMs = 150000;

class OperatorHourTest : public DisplayProgramTest {
protected:
    // Waits for the text in what the program wrote after the first `from` characters; where it
    // begins, or npos.
    std::size_t WaitForOutput(const std::string& text, std::size_t from, int timeoutMs) {
        std::size_t at = std::string::npos;
        WaitUntil(
            [&] {
                m_output += m_program.Output();
                at = m_output.find(text, from);
                return at != std::string::npos;
            },
            timeoutMs);
        return at;
    }

    // Waits for the program to announce a break that starts playing after the first `from`
    // characters it wrote; the minute of that break, or -1.
    int NextPlayingMinute(std::size_t from, int timeoutMs) {
        const std::size_t playing = WaitForOutput("Playing the break of ", from, timeoutMs);
        const std::size_t timeAt = playing == std::string::npos ? playing : m_output.find('T', playing + 21);
        if (timeAt == std::string::npos || WaitForOutput("\n", timeAt, kLongWaitMs) == std::string::npos) {
            return -1;
        }
        return MinuteOfBreakAt(playing);
    }

    std::string PlayLog() const { return ReadWhole(Path(PlayLogPath(m_station.Breaks.front().Day))); }

    std::map<std::pair<int, int>, std::vector<double>> Starts() const { return MinuteBreakStarts(PlayLog()); }

    // Whether every split has begun the break of the minute.
    bool Aired(int minute) const {
        const auto starts = Starts();
        for (int split = 1; split <= kSplits; ++split) {
            if (starts.count({split, minute}) == 0) {
                return false;
            }
        }
        return true;
    }

    // The minutes whose break some split has begun.
    std::set<int> AiredMinutes() const {
        std::set<int> minutes;
        for (const auto& entry : Starts()) {
            minutes.insert(entry.first.second);
        }
        return minutes;
    }

    const DemoProfile::PlannedBreak& Planned(int split, int minute) const {
        return m_station.SplitBreaks[static_cast<std::size_t>(split - 1)][static_cast<std::size_t>(minute)];
    }

    static double Now() { return Scenario::RealLocalNow().Seconds; }

    // The minute of the day of the break whose "Playing the break of <date>T<hh:mm:ss>" line
    // begins at the place in the output; -1 when it holds no time.
    int MinuteOfBreakAt(std::size_t playing) const {
        const std::size_t timeAt = m_output.find('T', playing + 21);
        if (timeAt == std::string::npos || timeAt + 6 > m_output.size()) {
            return -1;
        }
        return std::stoi(m_output.substr(timeAt + 1, 2)) * 60 + std::stoi(m_output.substr(timeAt + 4, 2));
    }

    // The windows under the program's title: its main window and the notices standing (one of
    // the breaks that did not air before the start, where a busy machine made the start late).
    std::vector<std::string> Standing() const { return m_x.Windows(kMainTitle); }

    // The box the program shows beside its main window after a step, one not standing before
    // it, closed with Enter; False when none came.
    bool CloseNotice(const std::vector<std::string>& standing) {
        return m_x.CloseNewWindow(kMainTitle, standing);
    }

    std::string m_output;
};

TEST_F(OperatorHourTest, EveryBreakAirsOnTimeAndWholeThroughTheOperatorsAndASlavesActions) {
    Scenario::ProgramStationOptions options;
    options.Splits = kSplits;
    options.MasterMode = 0;
    options.SlavePort = SocketTest::FreePort();
    options.WavFolder = Path("wav");
    std::string error;
    // A break left unplayed for a minute is dropped.
    ASSERT_TRUE(BuildMinuteStation(options, 1, m_station, error)) << error;
    const int32_t today = m_station.Breaks.front().Day;
    const int startMinute = static_cast<int>(Now() / 60);
    ASSERT_TRUE(m_program.Start(LUMORA_PROGRAM, Root(), {"/Profile=Demo"}, 0,
                                m_x.ProgramEnvironment(Path("lsan.supp"))));
    ASSERT_NE(WaitForOutput("Ctrl+C ends the program cleanly.", 0, kLongWaitMs), std::string::npos)
        << m_output;
    ASSERT_TRUE(m_x.WaitForWindow(kMainTitle, true)) << m_output;
    const std::string main = m_x.Window(kMainTitle);

    Peer slave;
    ASSERT_TRUE(GreetAsSlave(slave, options.SlavePort));
    // What the operator and the slave do can only make the breaks after the greeting late.
    const double readyAt = Now();

    // The slave cues the day's first second, which holds no break: the cue fails.
    const std::string noBreak = "LOG CUE " + Scenario::NetworkDate(SDate{today, 1.0f}) + ",1";
    slave.Write(noBreak + "\r\n");
    EXPECT_TRUE(WaitUntil(
        [&] { return slave.Received.find("+FAIL " + noBreak + "\r\n") != std::string::npos; }, kLongWaitMs))
        << slave.Received;

    // Settings > Lumora (Network) Settings and OK while a break plays: the operator is told the
    // settings wait for the break's end, and they are applied after it. The dialog is opened
    // between two breaks and confirmed as soon as the program says the next one plays, so that
    // the OK meets the break however long a busy machine takes to open the dialog. Where a busy
    // machine brought the OK to the program only after the break had ended, the settings were
    // applied at once and no notice came: the step is taken again at the next break. Applying the
    // settings closes the players, and the recordings they made are complete; the players opened
    // after it begin new ones in the same files. Each is kept, moved away, so that the next
    // application shows by the file's coming back, and the checks below find every break in
    // one of them.
    int settingsMinute = -1;
    std::vector<std::pair<std::string, int>> keptRecordings;
    for (int attempt = 1; attempt <= 3 && settingsMinute < 0; ++attempt) {
        ASSERT_TRUE(WaitUntil([] { return static_cast<int>(Now()) % 60 >= 20; }, kMinuteWaitMs));
        m_output += m_program.Output();
        const int countsBefore = Occurrences(m_output, "split windows open.");
        const std::size_t beforeSettings = m_output.size();
        m_x.Press(main, {"alt+g", "l"});
        ASSERT_TRUE(m_x.WaitForWindow(kSettingsTitle, true)) << m_output;
        const int minute = NextPlayingMinute(beforeSettings, kMinuteWaitMs);
        ASSERT_GE(minute, 0) << m_output;
        const std::vector<std::string> standing = Standing();
        m_x.Press(m_x.Window(kSettingsTitle), {"Return"});
        EXPECT_TRUE(m_x.WaitForWindow(kSettingsTitle, false));
        const bool noticed = CloseNotice(standing);
        // The split windows are counted again once the settings are applied.
        ASSERT_TRUE(WaitUntil(
            [&] {
                m_output += m_program.Output();
                return Occurrences(m_output, "split windows open.") > countsBefore;
            },
            kMinuteWaitMs))
            << m_output;
        const std::string kept = Path("wav-settings-" + std::to_string(attempt));
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(kept)));
        for (int16_t split = 1; split <= kSplits; ++split) {
            const std::string path = Scenario::WavPath(options.WavFolder, split);
            ASSERT_TRUE(WaitUntil([&] { return QFile::exists(QString::fromStdString(path)); }, kLongWaitMs))
                << path;
            std::error_code failed;
            std::filesystem::rename(path, Scenario::WavPath(kept, split), failed);
            ASSERT_FALSE(failed) << path << ": " << failed.message();
        }
        keptRecordings.emplace_back(kept, minute);
        if (noticed) {
            settingsMinute = minute;
        } else {
            std::printf("the OK of the settings reached the program after the break of minute %d had ended: "
                        "taken again\n",
                        minute);
        }
    }
    ASSERT_GE(settingsMinute, 0) << "OK never came while a break played";

    // File > Jump To Date/Time between two breaks: the month's day moved on by one, and OK. The
    // slave is told of tomorrow's break, and nothing of today airs after that. Every break due
    // well before the OK airs; one due just before it or while a busy machine was still
    // carrying the jump out may.
    ASSERT_TRUE(WaitUntil(
        [&] {
            const int second = static_cast<int>(Now()) % 60;
            return second >= 20 && second <= 40;
        },
        kMinuteWaitMs));
    const std::size_t beforeJump = slave.Received.size();
    m_x.Press(main, {"alt+f", "j"});
    ASSERT_TRUE(m_x.WaitForWindow(kDateTitle, true)) << m_output;
    const int jumpMinute = static_cast<int>((Now() - 10 * kMinuteSlowdown) / 60);
    m_x.Press(m_x.Window(kDateTitle), {"Right", "Return"});
    EXPECT_TRUE(m_x.WaitForWindow(kDateTitle, false));
    const std::string tomorrowCue =
        "LOG CUE " + Scenario::NetworkDate(SDate{today + 1, static_cast<float>(Now())}).substr(0, 10);
    EXPECT_TRUE(WaitUntil([&] { return slave.Received.find(tomorrowCue, beforeJump) != std::string::npos; },
                          kLongWaitMs))
        << slave.Received.substr(beforeJump);
    const int jumpedMinute = static_cast<int>(Now() / 60);
    EXPECT_TRUE(
        WaitUntil([&] { return Now() >= (jumpedMinute + 1) * 60.0 + 10 * kMinuteSlowdown; }, kMinuteWaitMs));
    EXPECT_EQ(AiredMinutes().count(jumpedMinute + 1), 0u)
        << "a break of today aired after the jump to tomorrow";

    // The slave cues a break from before the program started, over a minute late: with
    // automatic play on the automation drops it, and the break cued in its place waits for its
    // own time.
    const int lateMinute = startMinute - 3;
    const std::string late = "LOG CUE " + Scenario::NetworkDate(SDate{today, lateMinute * 60.0f}) + ",1";
    const int dropMinute = static_cast<int>(Now() / 60);
    const std::size_t beforeLate = slave.Received.size();
    // What the program said before the cue (breaks before the jump) is not the break cued in its
    // place.
    m_output += m_program.Output();
    const std::size_t outputBeforeLate = m_output.size();
    slave.Write(late + "\r\n");
    // A cue carried out has no answer; the slaves are told of the break cued in its place.
    const auto replacement = [&](int minute) {
        return slave.Received.find(
                   "LOG CUE " + Scenario::NetworkDate(SDate{today, minute * 60.0f}) + ",0\r\n", beforeLate) !=
               std::string::npos;
    };
    EXPECT_TRUE(
        WaitUntil([&] { return replacement(dropMinute + 1) || replacement(dropMinute + 2); }, kLongWaitMs))
        << slave.Received.substr(beforeLate);
    EXPECT_EQ(slave.Received.find("+FAIL " + late, beforeLate), std::string::npos);
    // The slave cues the break cued in its place while it plays: it airs once all the same.
    const int onAirMinute = NextPlayingMinute(outputBeforeLate, kMinuteWaitMs);
    ASSERT_GE(onAirMinute, dropMinute + 1) << m_output;
    slave.Write("LOG CUE " + Scenario::NetworkDate(SDate{today, onAirMinute * 60.0f}) + ",1\r\n");
    // A break airing early or late ends the wait at once: the checks below then name it.
    const auto offTime = [&] {
        const std::string playLog = PlayLog();
        for (const auto& [key, items] : MinuteBreakStarts(playLog)) {
            const double at = *std::min_element(items.begin(), items.end());
            if (at - key.second * 60.0 < -0.05 ||
                LateBeyondBound(m_program.Waits, readyAt, m_station, playLog, key.second, at)) {
                return true;
            }
        }
        return false;
    };
    // Settings > Split Settings > n and OK with nothing changed while the break after the drop
    // plays. Breaks here last seconds, so the dialog of the split with that break's longest
    // part is opened before it begins and confirmed as it begins; the operator is told the
    // settings wait for its end. Nothing of it is cut: the checks below find it whole, once.
    int splitSettingsMinute = -1;
    // Where a busy machine brought the OK after the break's end, the step is taken again.
    for (int attempt = 0; attempt < 4 && splitSettingsMinute < 0; ++attempt) {
        ASSERT_TRUE(WaitUntil([&] { return static_cast<int>(Now()) % 60 >= 45; }, kMinuteWaitMs));
        const int minute = static_cast<int>(Now() / 60) + 1;
        int16_t longest = 1;
        for (int16_t split = 2; split <= kSplits; ++split) {
            if (Planned(split, minute).Seconds > Planned(longest, minute).Seconds) {
                longest = split;
            }
        }
        const QString title = QString("^Split Settings : Split %1$").arg(longest);
        m_output += m_program.Output();
        const std::size_t mark = m_output.size();
        m_x.Press(main, {"alt+g", "t", QString::number(longest)});
        ASSERT_TRUE(m_x.WaitForWindow(title, true)) << m_output;
        const std::size_t started = WaitForOutput("Playing the break of ", mark, kMinuteWaitMs);
        const std::vector<std::string> standing = Standing();
        m_x.Press(m_x.Window(title), {"Return"});
        EXPECT_TRUE(m_x.WaitForWindow(title, false));
        ASSERT_NE(started, std::string::npos) << m_output;
        // No notice: the break had ended before OK came, and the settings were applied at once.
        if (CloseNotice(standing)) {
            splitSettingsMinute = MinuteOfBreakAt(started);
        }
    }
    EXPECT_GE(splitSettingsMinute, dropMinute + 1) << "OK never came while a break played";
    // The last break the test waits for: the second after the drop, or the split settings' own
    // where that step was taken again past it.
    const int lastAwaited = std::max(dropMinute + 2, splitSettingsMinute);
    EXPECT_TRUE(WaitUntil([&] { return Aired(lastAwaited) || offTime(); }, kMinuteWaitMs * 2)) << m_output;
    // The stop comes between two breaks: once the last break's items have all begun (20 s into
    // its minute), and well before the next minute's break, which it would cut. Where a busy
    // machine brought the test here too late for that, the next break airs first.
    const double stopAfter = std::min(20 * kMinuteSlowdown, 40.0);
    double stopAt = lastAwaited * 60.0 + stopAfter;
    while (Now() > stopAt + 10) {
        stopAt += 60;
    }
    WaitUntil([&] { return Now() >= stopAt; }, kMinuteWaitMs);
    ASSERT_TRUE(m_program.TerminateCleanly()) << m_output << m_program.Output();

    // Which breaks aired: every one from the first after the start to the jump, none after it
    // until the late cue, the late one never, and every one after its drop.
    const std::set<int> aired = AiredMinutes();
    ASSERT_FALSE(aired.empty());
    EXPECT_EQ(aired.count(lateMinute), 0u) << "the dropped break aired";
    EXPECT_EQ(aired.count(settingsMinute), 1u);
    for (int minute = *aired.begin(); minute <= jumpMinute; ++minute) {
        EXPECT_EQ(aired.count(minute), 1u) << "the break of minute " << minute << " did not air";
    }
    for (int minute = jumpedMinute + 1; minute <= dropMinute; ++minute) {
        EXPECT_EQ(aired.count(minute), 0u) << "the break of minute " << minute << " aired after the jump";
    }
    for (int minute = dropMinute + 1; minute <= lastAwaited; ++minute) {
        EXPECT_EQ(aired.count(minute), 1u) << "the break of minute " << minute << " did not air";
    }
    EXPECT_EQ(aired.count(splitSettingsMinute), 1u);

    // Each break at its time, every item once under the scheduler's exact reference.
    const std::string playLog = ReadWhole(Path(PlayLogPath(today)));
    const auto starts = Starts();
    double earliest = 1e9;
    double latest = -1e9;
    for (const int minute : aired) {
        for (int split = 1; split <= kSplits; ++split) {
            SCOPED_TRACE("split " + std::to_string(split) + ", the break of minute " +
                         std::to_string(minute));
            const DemoProfile::PlannedBreak& planned = Planned(split, minute);
            for (const std::string& reference : planned.SchedulerRefs) {
                EXPECT_EQ(PlayLogRecords(playLog, reference), 1) << reference;
            }
            const auto found = starts.find({split, minute});
            ASSERT_NE(found, starts.end());
            EXPECT_EQ(found->second.size(), planned.SchedulerRefs.size());
            const double at = *std::min_element(found->second.begin(), found->second.end());
            const double off = at - minute * 60.0;
            earliest = std::min(earliest, off);
            latest = std::max(latest, off);
            EXPECT_GE(off, -0.05) << "started early";
            EXPECT_FALSE(LateBeyondBound(m_program.Waits, readyAt, m_station, playLog, minute, at))
                << "started " << off << " s late, "
                << LateBeyondWaits(m_program.Waits, m_station, playLog, minute, at)
                << " s after it fell due not waiting for a processor";
        }
    }
    std::printf("%zu breaks aired in each of %d splits, starting from %.3f to %.3f s after their times\n",
                aired.size(), kSplits, earliest, latest);

    // Every split's recordings hold the breaks that aired, in order, each whole at its length,
    // as far apart as their play records: those the settings' applications closed, each up to
    // the break the OK came after (or a later one, where a busy machine brought it later still),
    // and the last one the rest.
    std::vector<std::pair<std::string, int>> recordings = keptRecordings;
    recordings.emplace_back(options.WavFolder, -1);
    const std::vector<int> airedInOrder(aired.begin(), aired.end());
    for (int16_t split = 1; split <= kSplits; ++split) {
        std::size_t next = 0;
        for (const auto& [folder, closedAfter] : recordings) {
            SCOPED_TRACE(folder + ", split " + std::to_string(split));
            std::vector<SoundRun> runs;
            int64_t frames = 0;
            ASSERT_TRUE(ReadRuns(Scenario::WavPath(folder, split), runs, frames, error)) << error;
            ASSERT_LE(next + runs.size(), airedInOrder.size()) << Describe(runs);
            double worstLength = 0;
            double worstPlace = 0;
            double firstStart = 0;
            for (std::size_t index = 0; index < runs.size(); ++index) {
                const int minute = airedInOrder[next + index];
                const auto& items = starts.at({split, minute});
                const double start = *std::min_element(items.begin(), items.end());
                firstStart = index == 0 ? start : firstStart;
                const double length = std::fabs(runs[index].Seconds - Planned(split, minute).Seconds);
                const double place =
                    std::fabs((runs[index].Start - runs.front().Start) - (start - firstStart));
                worstLength = std::max(worstLength, length);
                worstPlace = std::max(worstPlace, place);
                EXPECT_LT(length, 0.010)
                    << "the break of minute " << minute << " is not whole:" << Describe(runs);
                EXPECT_LT(place, kPlaceTolerance) << "the break of minute " << minute << Describe(runs);
            }
            next += runs.size();
            if (closedAfter >= 0) {
                ASSERT_GT(next, 0u) << "nothing recorded before the settings were applied";
                EXPECT_GE(airedInOrder[next - 1], closedAfter)
                    << "the settings were applied before the break of minute " << closedAfter << " had ended";
            }
            std::printf(
                "%s, split %d: %zu breaks recorded whole, lengths within %.4f s, places within %.3f s\n",
                folder.c_str(), static_cast<int>(split), runs.size(), worstLength, worstPlace);
        }
        EXPECT_EQ(next, airedInOrder.size()) << "split " << split << ": breaks aired that no recording holds";
    }

    // The operator takes the drop allowance off and starts the program again after the day's
    // last break (the breaks after this minute's taken out of today's logs), tomorrow's logs
    // not there yet: none of the day's breaks airs again, nor late.
    const int lastMinute = static_cast<int>(Now() / 60);
    const std::string cut = DateTimeHelper::SecondsToText((lastMinute + 1) * 60.0, 2).substr(0, 8);
    for (int16_t split = 1; split <= kSplits; ++split) {
        const std::string source = DemoProfile::SourceFolder(split);
        const std::string working = source.substr(0, source.rfind("/src")) + "/work" + std::to_string(split);
        const std::string todays = "/" + StationFiles::LogName(today, "log");
        const std::string tomorrows = "/" + StationFiles::LogName(today + 1, "log");
        std::string kept;
        for (const std::string& line : Lines(ReadWhole(source + todays))) {
            if (line.compare(0, 8, cut) < 0) {
                kept += line + "\r\n";
            }
        }
        ASSERT_TRUE(StationFiles::WriteText(source + todays, kept, error)) << error;
        std::error_code failed;
        std::filesystem::rename(source + tomorrows, source + tomorrows + ".later", failed);
        ASSERT_FALSE(failed) << source + tomorrows << ": " << failed.message();
        std::filesystem::remove(working + todays, failed);
        std::filesystem::remove(working + tomorrows, failed);
    }
    ASSERT_TRUE(IniRegistryHelper::WriteIniString("General", "DropLateLogItems", "0",
                                                  m_station.ToolDataFolder + "/Settings.ini"));
    const std::size_t recordsBefore = PlayLogRecordFields(ReadWhole(Path(PlayLogPath(today)))).size();
    m_output += m_program.Output();
    const std::size_t restart = m_output.size();
    // Offscreen, as the day's-end start is tested elsewhere: this step presses nothing.
    ASSERT_TRUE(m_program.Start(LUMORA_PROGRAM, Root(), {"/Profile=Demo"}));
    ASSERT_NE(WaitForOutput("Ctrl+C ends the program cleanly.", restart, kLongWaitMs), std::string::npos)
        << m_output.substr(restart);
    // The automation has ticked many times; a break it took for current would be playing.
    SocketTest::Settle(static_cast<int>(5000 * kMinuteSlowdown));
    ASSERT_TRUE(m_program.TerminateCleanly()) << m_output.substr(restart) << m_program.Output();
    m_output += m_program.Output();
    EXPECT_EQ(m_output.find("Playing the break of", restart), std::string::npos) << m_output.substr(restart);
    EXPECT_EQ(PlayLogRecordFields(ReadWhole(Path(PlayLogPath(today)))).size(), recordsBefore);
}

// The operator's trial under the demo's C.UTF-8 locale: File > Jump To Date/Time, a date typed
// in the picker's date field. One whose day and month could be either way round is said beside
// the field and Enter does nothing (taken, it jumped to the day the month view showed and
// closed the picker); the short form of tomorrow then jumps to tomorrow.
TEST_F(OperatorHourTest, AJumpToATypedDateGoesToThatDayAndAnAmbiguousOneHoldsOk) {
    Scenario::ProgramStationOptions options;
    options.Splits = kSplits;
    options.MasterMode = 0;
    options.SlavePort = SocketTest::FreePort();
    options.WavFolder = Path("wav");
    std::string error;
    ASSERT_TRUE(BuildMinuteStation(options, 1, m_station, error)) << error;
    const int32_t today = m_station.Breaks.front().Day;
    std::map<QString, QString> environment = m_x.ProgramEnvironment(Path("lsan.supp"));
    environment["LANG"] = "C.UTF-8";
    environment["LC_ALL"] = "C.UTF-8";
    ASSERT_TRUE(m_program.Start(LUMORA_PROGRAM, Root(), {"/Profile=Demo"}, 0, environment));
    ASSERT_NE(WaitForOutput("Ctrl+C ends the program cleanly.", 0, kLongWaitMs), std::string::npos)
        << m_output;
    ASSERT_TRUE(m_x.WaitForWindow(kMainTitle, true)) << m_output;
    const std::string main = m_x.Window(kMainTitle);
    Peer slave;
    ASSERT_TRUE(GreetAsSlave(slave, options.SlavePort));

    // Tomorrow in the month-first short form, which only that order reads when its day is
    // above 12; on other days the year-first form, which no order can mistake.
    int32_t year = 0, month = 0, day = 0;
    DateTimeHelper::YMDFromDay(today + 1, year, month, day);
    QStringList tomorrow;
    const QString typed =
        day > 12 ? QString("%1/%2/%3").arg(month).arg(day).arg(year % 100, 2, 10, QChar('0'))
                 : QString("%1-%2-%3").arg(year).arg(month, 2, 10, QChar('0')).arg(day, 2, 10, QChar('0'));
    for (const QChar character : typed) {
        tomorrow << (character == '/'   ? QString("slash")
                     : character == '-' ? QString("minus")
                                        : QString(character));
    }

    // Between two breaks: a jump is refused while one plays.
    ASSERT_TRUE(WaitUntil(
        [&] {
            const int second = static_cast<int>(Now()) % 60;
            return second >= 20 && second <= 40;
        },
        kMinuteWaitMs));
    const std::size_t beforeJump = slave.Received.size();
    m_x.Press(main, {"alt+f", "j"});
    ASSERT_TRUE(m_x.WaitForWindow(kDateTitle, true)) << m_output;
    const std::string picker = m_x.Window(kDateTitle);
    // The month view has the focus; the date field is next.
    m_x.Press(picker, {"Tab", "ctrl+a", "0", "5", "slash", "0", "6", "slash", "2", "6", "Return"});
    EXPECT_FALSE(m_x.Windows(kDateTitle).empty());
    m_x.Press(picker, QStringList{"ctrl+a"} + tomorrow + QStringList{"Return"});
    EXPECT_TRUE(m_x.WaitForWindow(kDateTitle, false)) << m_output;
    const std::string tomorrowCue =
        "LOG CUE " + Scenario::NetworkDate(SDate{today + 1, static_cast<float>(Now())}).substr(0, 10);
    EXPECT_TRUE(WaitUntil([&] { return slave.Received.find(tomorrowCue, beforeJump) != std::string::npos; },
                          kLongWaitMs))
        << typed.toStdString() << "\n"
        << slave.Received.substr(beforeJump);
    ASSERT_TRUE(m_program.TerminateCleanly()) << m_output << m_program.Output();
}

} // namespace
