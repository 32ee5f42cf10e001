// The profile fixture of the coordinator tests and of the folders above it: a profile of N
// splits with their settings files, source and working log folders and real players on the
// "null" output, a media library of carts made on demand, the application settings,
// recording fakes of the network manager, the split windows, the main window and the
// settings dialogs, one hardware card whose lines carry the status output items, and the
// coordinator itself as the program-wide Splits.
//
// A test writes its logs (WriteLog), calls LoadProfile (which also opens the day's logs),
// then drives the coordinator and moves the manual clock with Play (which ticks the players).
#pragma once

#include "coordinator/cSplits.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/FoundationState.h"
#include "foundation/cSettings.h"
#include "foundation/twGeneral.h"
#include "hardware/Hardware3Services.h"
#include "hardware/Hardware3_FN.h"
#include "platform/AppInfo.h"
#include "platform/BackgroundJobs.h"
#include "platform/Clock.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/IniRegistryHelper.h"
#include "playout/MediaLibrary.h"
#include "split/AdvertLog_FN.h"
#include "split/cSplit.h"

#include "support/TestDataRoot.h"
#include "support/TraceLines.h"
#include "support/fakes/FakeMainWindowServices.h"
#include "support/fakes/FakeNetworkControl.h"
#include "support/fakes/FakeNetworkServices.h"
#include "support/fakes/FakeSettingsDialogs.h"
#include "support/fakes/FakeSplitDisplayServices.h"
#include "support/fakes/RecordingHardwareCallback.h"

#include <QCoreApplication>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CoordinatorTest : public PlatformTest {
protected:
    // 14 December 2026, the day the test clock starts on (10:00 local, which is UTC in
    // December), and the profile's name.
    static constexpr int32_t kDay = 46370;
    static constexpr const char* kProfile = "Studio";

    // The lines of hardware card 1: the status output items (action 151 with these first
    // parameters) and a plain line used as the network source line.
    static constexpr int16_t kHeartbeatLine = 1;
    static constexpr int16_t kAudioRunEndedLine = 2;
    static constexpr int16_t kAudioRunningLine = 3;
    static constexpr int16_t kBreakRunningLine = 4;
    static constexpr int16_t kSourceLine = 5;

    void SetUp() override {
        FoundationState::ResetForTests();
        PlatformTest::SetUp();
        Hardware3_FN::ResetForTests();
        GeneralHelper::SetDebugLevel(5);

        ProfileName = kProfile;
        ToolDataFolder = Path("Profiles/Studio/Lumora Network v4.5");
        FileHelper::CreateFolderPath(ToolDataFolder);
        MediaDatabase = std::make_shared<MediaLibrary>(Path("Media"));
        WriteFile("Media/.keep", "");
        auto networkControl = std::make_unique<FakeNetworkControl>();
        NetworkControl = networkControl.get();
        m_settings = std::make_unique<cSettings>(std::move(networkControl));
        Settings = m_settings.get();

        // Every player of every split plays to the "null" output.
        StoreAudioProfile("Default", 5, "null");

        NetworkServices = &Network;
        MainWindowServices = &MainWindow;
        SettingsDialogs = &Dialogs;

        HardwareServices = &m_hardware;
        HardwareCallback = &HardwareCalls;
        Cards(1).Type = Hardware3_FN::CardTypeSerial;
        Cards(1).NumberOfLines = 8;
        Cards(1).NumberOfOutputs = 8;
        ConfigureLine(1, kHeartbeatLine, 151, 1);
        ConfigureLine(1, kAudioRunEndedLine, 151, 2);
        ConfigureLine(1, kAudioRunningLine, 151, 3);
        ConfigureLine(1, kBreakRunningLine, 151, 4);
        ConfigureLine(1, kSourceLine, 0, 0);

        m_splits = std::make_unique<cSplits>();
        Splits = m_splits.get();
    }

    void TearDown() override {
        Splits = nullptr;
        m_splits.reset();
        for (auto*& display : SplitDisplays) {
            display = nullptr;
        }
        Settings = nullptr;
        m_settings.reset();
        Hardware3_FN::ResetForTests();
        PlatformTest::TearDown();
        FoundationState::ResetForTests();
    }

    // ---- The profile ----

    // Writes Split<n>.ini for splits 1..count and sets the number of splits. Split n reads
    // its logs from "src<n>" and works in "work<n>", the files being named "AD" + yymmdd +
    // ".log" (reconcile ".rec"); its display window is Displays[n].
    void ConfigureSplits(int16_t count) {
        Settings->SetNumberSplits(count);
        for (int16_t n = 1; n <= count; ++n) {
            const std::string number = std::to_string(n);
            WriteFile(
                "Profiles/Studio/Lumora Network v4.5/Split" + number + ".ini",
                "[General]\r\nSplitName=Split " + number + "\r\n[LogFiles]\r\nSourceDirectory=" +
                    Path("src" + number) + "\r\nDestinationDirectory=" + Path("work" + number) +
                    "\r\nExtension=log\r\nReconcileExtension=rec\r\nDateFormat=yymmdd\r\nPrefix=AD\r\n");
            WriteFile("src" + number + "/.keep", "");
            WriteFile("work" + number + "/.keep", "");
            SplitDisplays[n] = &Displays[n];
        }
    }

    // Loads the profile into the coordinator and opens the day's logs on every split, as
    // the main window does when it applies the settings; each split then stands on the first
    // break of its log with that break loaded (players closed), as a forced cue leaves it.
    // The calls the fakes recorded meanwhile are cleared, so a test sees only what its own
    // commands cause.
    void LoadProfile(int32_t day = kDay) {
        ASSERT_TRUE(m_splits->LoadProfile(kProfile, Settings));
        if (day > 0) {
            m_splits->OpenLogFileByDate(day);
            for (int16_t n = 1; n <= m_splits->NumberSplits(); ++n) {
                cSplit* split = m_splits->Split(n);
                if (split != nullptr && split->HasLogItems()) {
                    split->BreakCueSD(split->GetCurrentBreakDate(), true, false);
                }
            }
        }
        ClearRecords();
    }

    // ---- Media and logs ----

    // A cart with a title and, when seconds is above 0, that much audio (8 kHz mono).
    void AddCart(const std::string& reference, const std::string& title, double seconds) {
        WriteFile("Media/" + reference + ".ini", "[Item]\r\nTitle=" + title + "\r\n");
        if (seconds <= 0) {
            return;
        }
        SF_INFO info{};
        info.samplerate = 8000;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(Path("Media/" + reference + ".wav").c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr);
        const auto frames = static_cast<sf_count_t>(seconds * 8000);
        std::vector<short> samples(static_cast<std::size_t>(frames), 1000);
        sf_writef_short(file, samples.data(), frames);
        sf_close(file);
    }

    // One log line at the time (seconds after midnight) for the cart.
    static std::string Line(float time, const std::string& cart, const std::string& title = "T",
                            float length = 30) {
        return AdvertLog_FN::MakeLogLineAtTime(time, "", cart, title, "REF", length, false, "", 0) + "\r\n";
    }

    // The scheduler's log file of the split and day, in its source folder, aged by the
    // seconds given (see Touch) so that later writes of the same file count as newer.
    void WriteLog(int16_t split, int32_t day, const std::string& lines, int32_t ageSeconds = 0) {
        const std::string relative = SourceLog(split, day);
        WriteFile(relative, lines);
        Touch(relative, -ageSeconds);
    }
    // "src<n>/AD<yymmdd>.log", relative to the data root.
    static std::string SourceLog(int16_t split, int32_t day) {
        return "src" + std::to_string(split) + "/" + LogName(day, "log");
    }
    static std::string WorkingLog(int16_t split, int32_t day) {
        return "work" + std::to_string(split) + "/" + LogName(day, "log");
    }
    static std::string LogName(int32_t day, const std::string& extension) {
        int32_t year = 0, month = 0, dayOfMonth = 0;
        DateTimeHelper::YMDFromDay(day, year, month, dayOfMonth);
        char text[16];
        std::snprintf(text, sizeof text, "%02d%02d%02d", year % 100, month, dayOfMonth);
        return "AD" + std::string(text) + "." + extension;
    }

    // Sets a file's modification time to a fixed point a day before the wall clock plus the
    // seconds, so files compare by the offsets a test gives, never by when they were written.
    void Touch(const std::string& relative, int32_t seconds) {
        using namespace std::chrono;
        std::filesystem::last_write_time(Path(relative),
                                         file_clock::now() + std::chrono::seconds(seconds) - hours(24));
    }

    // ---- The clock and the players ----

    // Moves the manual clock on in steps, ticking every split's players after each step, as
    // the engine's timer does in the program.
    void Play(double seconds, double step = 0.1) {
        for (double done = 0; done < seconds - 1e-9; done += step) {
            Clock::Advance(step);
            for (int16_t n = 1; n <= m_splits->NumberSplits(); ++n) {
                cSplit* split = m_splits->Split(n);
                if (split == nullptr) {
                    continue;
                }
                // A copy: an event may replace the split's collection while it ticks.
                const PlayersPtr players = split->Players();
                if (players) {
                    players->Tick();
                }
            }
        }
    }

    // ---- What the peers saw ----

    // Forgets what the fakes recorded so far.
    void ClearRecords() {
        Network.Calls.clear();
        for (auto& display : Displays) {
            display.Calls.clear();
        }
        MainWindow.Calls.clear();
        HardwareCalls.Calls.clear();
        m_traceMark = TraceTexts().size();
    }

    // The hardware lines set since the last ClearRecords, as "line,value" (card 1) or
    // "card,line,value", in order.
    std::vector<std::string> HardwareSets() const {
        std::vector<std::string> sets;
        for (const std::string& call : HardwareCalls.Calls) {
            if (call.rfind("Post ", 0) == 0) {
                const std::string rest = call.substr(5);
                sets.push_back(rest.rfind("1,", 0) == 0 ? rest.substr(2) : rest);
            }
        }
        return sets;
    }
    static bool LineOn(int16_t line, int16_t card = 1) { return Cards(card).Lines(line).State; }
    // True while the line carries a one-second pulse.
    static bool LinePulsing(int16_t line, int16_t card = 1) {
        return Cards(card).Lines(line).PulseEnd.Day > 0;
    }

    static void ConfigureLine(int16_t card, int16_t line, int32_t action, int32_t firstParameter) {
        HardwareLine& record = Cards(card).Lines(line);
        record.Type = Hardware3_FN::LineTypeOutput;
        record.Action = action;
        record.ActionData(1) = firstParameter;
        record.ActionData(2) = 0;
        record.ActionData(3) = 0;
        record.ActionData(4) = 0;
    }

    // The network date text of a break of the test day (December: local time is UTC).
    static std::string DateText(int32_t day, int32_t hour, int32_t minute, int32_t second = 0) {
        int32_t year = 0, month = 0, dayOfMonth = 0;
        DateTimeHelper::YMDFromDay(day, year, month, dayOfMonth);
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", year, month, dayOfMonth, hour,
                      minute, second);
        return text;
    }

    // The texts of every trace line written so far (all days, in order), without time,
    // figures and indent.
    std::vector<std::string> TraceTexts() const { return TraceLines::AllTextsIn(Path("Windows/DebugFiles")); }
    // The trace texts written since the last ClearRecords.
    std::vector<std::string> NewTraceTexts() const {
        std::vector<std::string> texts = TraceTexts();
        texts.erase(texts.begin(),
                    texts.begin() + static_cast<std::ptrdiff_t>(std::min(m_traceMark, texts.size())));
        return texts;
    }
    bool Traced(const std::string& text) const {
        const std::vector<std::string> texts = NewTraceTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    // Stores an audio profile: its players all on the output, at full volume.
    static void StoreAudioProfile(const std::string& name, int32_t players, const std::string& output) {
        using IniRegistryHelper::Hive;
        const std::string key = "SOFTWARE\\Tarnwell\\AudioSettings\\Profiles\\" + name + "\\Players";
        for (int32_t n = 1; n <= players; ++n) {
            const std::string player = "Player" + std::to_string(n);
            IniRegistryHelper::WriteRegistryString(Hive::LocalMachine, key, player + "Output", output);
            IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, key, player + "Volume", 100);
        }
        IniRegistryHelper::WriteRegistryDword(Hive::LocalMachine, key, "NumberPlayers", players);
    }

    // A coordinator made anew, as when the program starts again: it remembers nothing of what
    // the last one aired; a test loads the profile into it again.
    void RestartCoordinator() {
        Splits = nullptr;
        m_splits = std::make_unique<cSplits>();
        Splits = m_splits.get();
    }

    cSplits& Coordinator() { return *m_splits; }
    // The periodic log check as the automation makes it, to its end: started, the copies and
    // reads beside the playout thread finished and taken in, the views and the master told.
    // False when the coordinator left the check out.
    bool CheckLogFiles(bool ImportAndRead = true) {
        const bool ran = m_splits->CheckForUpdatedLogFile(ImportAndRead);
        FinishLogReads();
        return ran;
    }
    // Also what follows them, as the automation's next tick starts it: the next day's logs
    // copied and read ahead.
    void FinishLogReads() {
        BackgroundJobs::FinishAll();
        m_splits->TakeInLogReads();
        TurnWhile([this] { return m_splits->LogTakeInsPending(); });
        m_splits->StartLogReadFollowUps();
        BackgroundJobs::FinishAll();
        DrawWaitingLogViews();
    }
    // The log views are drawn one a turn of the event loop.
    void DrawWaitingLogViews() {
        TurnWhile([this] { return m_splits->LogViewsPending(); });
    }
    // Turns the event loop while the condition holds, a hundred turns at most.
    static void TurnWhile(const std::function<bool()>& pending) {
        for (int turn = 0; turn < 100 && pending(); ++turn) {
            QCoreApplication::processEvents();
        }
    }
    cSplit& SplitAt(int16_t n) { return *m_splits->Split(n); }

    FakeNetworkServices Network;
    FakeMainWindowServices MainWindow;
    FakeSettingsDialogs Dialogs;
    FakeSplitDisplayServices Displays[13];
    RecordingHardwareCallback HardwareCalls;
    // Owned by the settings store.
    FakeNetworkControl* NetworkControl = nullptr;

private:
    std::unique_ptr<cSettings> m_settings;
    Hardware3Services m_hardware;
    std::unique_ptr<cSplits> m_splits;
    std::size_t m_traceMark = 0;
};
