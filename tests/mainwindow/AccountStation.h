// A station of two or three splits for the tests of the account of the day's breaks, on the
// manual clock: each split's log written apart (the splits' logs differ: a break may stand on some
// splits only, and each split's part holds adverts of references of its own), delivered to every
// split at once or to one split at a time, started as the program's start does it, played by the
// automation and by commands of every source, and heard split by split.
#pragma once

#include "MainWindowTest.h"

#include "coordinator/cBreakAccount.h"
#include "foundation/Tools45_Common.h"
#include "foundation/cAiredBreaks.h"
#include "mainwindow/cAutomationLoop.h"
#include "mainwindow/cStartupBreakReport.h"
#include "platform/BackgroundWriter.h"
#include "platform/BufferedLogWriter.h"
#include "platform/FileHelper.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

constexpr float kTenOClock = 10 * 3600;

// A break of the station's logs: seconds after 10:00, its name, whether its cart runs 150 s, its
// adverts (by name; none: one advert of the break's name) and the splits whose logs hold it (none:
// every split). An advert's scheduler reference on a split is its name, "-" and the split's number.
struct AccountBreak {
    float At;
    std::string Name;
    bool Long = false;
    std::vector<std::string> Adverts = {};
    std::vector<int16_t> Splits = {};
};

class AccountStationTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        AddCart("100", "Advert", 5.0);
        AddCart("200", "Long advert", 150.0);
        ASSERT_TRUE(Tools45_Common::OpenAppLog(Path("AppLogs"), 6));
    }
    void TearDown() override {
        Loop.reset();
        MainWindowTest::TearDown();
    }

    static bool Holds(const AccountBreak& b, int16_t split) {
        return b.Splits.empty() || std::find(b.Splits.begin(), b.Splits.end(), split) != b.Splits.end();
    }
    static std::vector<std::string> AdvertsOf(const AccountBreak& b) {
        return b.Adverts.empty() ? std::vector<std::string>{b.Name} : b.Adverts;
    }
    // The split's log of these breaks.
    static std::string Lines(const std::vector<AccountBreak>& breaks, int16_t split) {
        std::string lines;
        for (const AccountBreak& b : breaks) {
            if (!Holds(b, split)) {
                continue;
            }
            for (const std::string& advert : AdvertsOf(b)) {
                lines += AdvertLog_FN::MakeLogLineAtTime(kTenOClock + b.At, "", b.Long ? "200" : "100", "T",
                                                         advert + "-" + std::to_string(split),
                                                         b.Long ? 150 : 5, false, "", 0) +
                         "\r\n";
            }
        }
        return lines;
    }
    // The station of that many splits at 09:59:50 on these logs, standing on the first break the
    // account has next.
    void Station(const std::vector<AccountBreak>& breaks, bool ownClock = true, int16_t dropLateMinutes = 0,
                 int16_t splits = 2) {
        m_splitCount = splits;
        ConfigureSplits(splits);
        for (int16_t n = 1; n <= splits; ++n) {
            WriteLog(n, kDay, Lines(breaks, n), 100);
        }
        SetNowLocal(2026, 12, 14, 9, 59, 50);
        Start(ownClock, dropLateMinutes);
    }
    // The program started (again) now: as its start does it.
    void Start(bool ownClock, int16_t dropLateMinutes) {
        Loop.reset();
        RestartCoordinator();
        LoadProfile(kDay);
        Settings->AutoPlayLogItems = ownClock;
        Settings->DropLateLogItems = dropLateMinutes;
        const SDate started = DateTimeHelper::NowSD();
        Coordinator().BreakAccount().Started(started);
        ASSERT_TRUE(Coordinator().BreakCueSD(Coordinator().NextBreak(), false, true, 0, false));
        cStartupBreakReport::Report(Coordinator(), started);
        Loop = std::make_unique<cAutomationLoop>(*Settings, Coordinator(), Main, Net);
        ClearRecords();
    }
    // The scheduler writes the splits' logs (every split's where none are named), its way: the
    // file newer than the working copy the split holds.
    void Write(const std::vector<AccountBreak>& breaks, std::vector<int16_t> splits = {}) {
        if (splits.empty()) {
            for (int16_t n = 1; n <= m_splitCount; ++n) {
                splits.push_back(n);
            }
        }
        ++m_deliveries;
        for (const int16_t n : splits) {
            Touch(WorkingLog(n, kDay), -(60 + m_deliveries));
            WriteLog(n, kDay, Lines(breaks, n), -m_deliveries);
        }
    }
    // Written and taken in at once.
    void Deliver(const std::vector<AccountBreak>& breaks, const std::vector<int16_t>& splits = {}) {
        Write(breaks, splits);
        ASSERT_TRUE(CheckLogFiles());
    }
    void Run(double seconds) {
        RunAutomation(
            *Loop, seconds,
            [this](const SDate& aired) {
                Started.push_back({aired, DateTimeHelper::NowSD()});
            },
            &Airings);
    }
    // A command of by's, as every source's link gives it; play: it is a play, whose items each
    // split that plays it airs anew.
    bool Command(cAiredBreaks::By by, const std::function<bool()>& command, bool play = false) {
        bool done = false;
        {
            const cBreakAccount::Command scope(&Coordinator(), by);
            const bool running = Coordinator().LogRunning();
            done = command();
            if (!running && Coordinator().LogRunning()) {
                Started.push_back({Coordinator().GetCurrentBreakDate(), DateTimeHelper::NowSD()});
            }
        }
        Airings.Observe(Coordinator(), play && done && Coordinator().LogRunning());
        return done;
    }
    // The play of the break at that time by a command of by's.
    bool PlayBy(cAiredBreaks::By by, float seconds) {
        return Command(
            by, [&] { return Coordinator().BreakPlay(At(seconds), 2); }, true);
    }
    static SDate At(float seconds) { return SDate{kDay, kTenOClock + seconds}; }

    std::string StartsText() const {
        std::string text;
        for (const auto& [aired, clock] : Started) {
            text += " " + DateTimeHelper::FormatSD(aired, 2).substr(11) + " at " +
                    DateTimeHelper::FormatSD(clock, 2).substr(11);
        }
        return (text.empty() ? " none" : text) + "\n  by split:" + Airings.Text();
    }
    // The starts of the break, and how late the first of them was.
    int StartsOf(float seconds, double* late = nullptr) const {
        int count = 0;
        for (const auto& [aired, clock] : Started) {
            if (DateTimeHelper::IsEqualSD(aired, At(seconds))) {
                if (count++ == 0 && late != nullptr) {
                    *late = DateTimeHelper::SecondsSince(aired) - DateTimeHelper::SecondsSince(clock);
                }
            }
        }
        return count;
    }
    // How many times the split aired the advert (its name, as the break gives it), and how late
    // the first airing was against the time given.
    int Aired(int16_t split, const std::string& advert, float seconds = -1, double* late = nullptr) const {
        const std::string reference = advert + "-" + std::to_string(split);
        int count = 0;
        for (const SplitAirings::Airing& airing : Airings.All) {
            if (airing.Split == split && airing.Reference == reference) {
                if (count++ == 0 && late != nullptr && seconds >= 0) {
                    *late = DateTimeHelper::SecondsSince(At(seconds)) -
                            DateTimeHelper::SecondsSince(airing.Clock);
                }
            }
        }
        return count;
    }
    // The application-log lines written since the station was built that hold the text, each from
    // its code on, with the split that wrote it in front ("Split 2: ") where one did.
    std::vector<std::string> AppLogLinesWith(const std::string& text, bool withSource = false) const {
        BufferedLogWriter::FlushAll();
        BackgroundWriter::SettleAllForTests();
        std::vector<std::string> found;
        for (const std::string& line : TraceTexts()) {
            if (line.rfind("AppLog: ", 0) == 0 && line.find(text) != std::string::npos) {
                const std::size_t code = line.find("[Code:");
                found.push_back(withSource ? line.substr(8) : line.substr(code));
            }
        }
        return found;
    }
    // What a start after a stop reads of the note.
    cAiredBreaks::Break NoteRead(float seconds) {
        BackgroundWriter::SettleAllForTests();
        cAiredBreaks note(FileHelper::JoinPath(ToolDataFolder, "AiredBreaks"));
        const cAiredBreaks::Break* entry = note.NoteOf(At(seconds));
        return entry != nullptr ? *entry : cAiredBreaks::Break{};
    }

    std::unique_ptr<cAutomationLoop> Loop;
    std::vector<std::pair<SDate, SDate>> Started;
    SplitAirings Airings;
    int16_t m_splitCount = 2;
    int32_t m_deliveries = 0;
};
