// The rule of the day's breaks over seeded random sequences, on the manual clock: a station of two
// splits whose breaks each carry scheduler references of their own, driven by commands of every
// source (play, cue, re-cue, dump, kill of breaks past, current, ahead, aired and left out),
// deliveries that move, add, change and remove breaks (aired ones included), breaks longer than
// the gap to the next, saves of a break into the log, settings applied, and stops with a start
// after them. When the sequence has ended and every break's time and late allowance have passed,
// each break is accounted for exactly once: aired once (more only by a play a command gave), or
// named in the note of aired breaks a later start reads (left out with its sender, dropped late,
// delivered after its time, missed while down); none began before its time but by a command.
// LUMORA_ACCOUNT_SEED replays one seed (LUMORA_ACCOUNT_VERBOSE prints what happens as it goes); a
// failure prints its seed and what happened.
#include "MainWindowTest.h"

#include "coordinator/cBreakAccount.h"
#include "foundation/cAiredBreaks.h"
#include "mainwindow/cAutomationLoop.h"
#include "mainwindow/cStartupBreakReport.h"
#include "platform/BufferedLogWriter.h"
#include "platform/FileHelper.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr float kFirstBreak = 10 * 3600 + 40;
constexpr int kModelBreaks = 24;
constexpr float kBreakGap = 40;
// Events are drawn until then; the run goes on to the end after it.
constexpr float kLastEvent = 10 * 3600 + 15 * 60;
constexpr float kRunEnd = 10 * 3600 + 40 * 60;

struct StationKind {
    const char* Name;
    bool OwnClock;
    int16_t DropLateMinutes;
};
struct AccountSequence {
    StationKind Kind;
    uint32_t Seed;
};
void PrintTo(const AccountSequence& sequence, std::ostream* out) {
    *out << sequence.Kind.Name << " seed " << sequence.Seed;
}

class BreakAccountModelTest : public MainWindowTest, public ::testing::WithParamInterface<AccountSequence> {
protected:
    // A break of the model: what it is (its id names its references), where it stands now and
    // every time it stood at, whether its audio runs past the next break.
    struct Break {
        int Id = 0;
        float Time = 0;
        bool Long = false;
        bool InForce = true;
        std::vector<float> TimesHad;
        // Delivered while the station stood on the next day's logs, having aired the day's last
        // break: today's log is not looked at again then (not required of the account).
        bool DeliveredWhileAway = false;
    };
    struct Start {
        int Id = 0;
        float Time = 0;
        SDate Clock;
        bool ByCommand = false;
    };

    void SetUp() override {
        MainWindowTest::SetUp();
        ConfigureSplits(2);
        AddCart("100", "Advert", 5.0);
        AddCart("200", "Long advert", 50.0);
        for (int n = 0; n < kModelBreaks; ++n) {
            AddBreak(kFirstBreak + kBreakGap * static_cast<float>(n), n % 7 == 3);
        }
        WriteLogs(100);
        Delivered();
        SetNowLocal(2026, 12, 14, 9, 59, 50);
        StartProgram();
    }
    void TearDown() override {
        Loop.reset();
        MainWindowTest::TearDown();
    }

    static uint32_t Seed() {
        if (const char* seed = std::getenv("LUMORA_ACCOUNT_SEED")) {
            return static_cast<uint32_t>(std::strtoul(seed, nullptr, 10));
        }
        return GetParam().Seed;
    }

    // ---- The model's logs ----

    Break& AddBreak(float time, bool longBreak) {
        Break& added = Model.emplace_back();
        added.Id = NextId++;
        added.Time = time;
        added.Long = longBreak;
        added.TimesHad.push_back(time);
        TimesUsed.insert(time);
        return added;
    }
    void WriteLogs(int32_t ageSeconds) {
        for (int16_t n = 1; n <= 2; ++n) {
            std::string lines;
            std::map<float, const Break*> byTime;
            for (const Break& b : Model) {
                if (b.InForce) {
                    byTime[b.Time] = &b;
                }
            }
            for (const auto& [time, b] : byTime) {
                const std::string reference = "K" + std::to_string(b->Id) + "-" + std::to_string(n);
                lines += AdvertLog_FN::MakeLogLineAtTime(time, "", b->Long ? "200" : "100", "T", reference,
                                                         b->Long ? 50 : 5, false, "", 0) +
                         "\r\n";
            }
            WriteLog(n, kDay, lines, ageSeconds);
        }
    }
    const Break* InForceAt(float time) const {
        for (const Break& b : Model) {
            if (b.InForce && b.Time == time) {
                return &b;
            }
        }
        return nullptr;
    }
    // A time of the day no break of the model ever had, near the one given.
    float FreshTime(float near, std::mt19937& random) {
        for (;;) {
            // Whole seconds, as the log's lines give times.
            const float time =
                std::floor(near) + static_cast<float>(std::uniform_int_distribution<int>(-90, 90)(random));
            if (time > 9 * 3600 && TimesUsed.count(time) == 0) {
                return time;
            }
        }
    }

    // ---- The program ----

    void StartProgram() {
        Loop.reset();
        RestartCoordinator();
        LoadProfile(kDay);
        Settings->AutoPlayLogItems = GetParam().Kind.OwnClock;
        Settings->DropLateLogItems = GetParam().Kind.DropLateMinutes;
        const SDate started = DateTimeHelper::NowSD();
        // As the program's start does it: what passed before it was missed while it was down, the
        // break the account has next is cued, and what passed is named.
        Coordinator().BreakAccount().Started(started);
        const SDate next = Coordinator().NextBreak();
        Coordinator().BreakCueSD(next.Day > 0 ? next : LumoraNet4_CommonFN::GetFirstBreak(started), false,
                                 true, 0, false);
        cStartupBreakReport::Report(Coordinator(), started);
        if (std::getenv("LUMORA_ACCOUNT_VERBOSE")) {
            BufferedLogWriter::FlushAll();
            for (const std::string& text : NewTraceTexts()) {
                if (text.find("ADT") != std::string::npos ||
                    text.find("before the start") != std::string::npos) {
                    Say("\n      [" + text + "]");
                }
            }
            ClearRecords();
        }
        Loop = std::make_unique<cAutomationLoop>(*Settings, Coordinator(), Main, Net);
    }

    void NoteStart(bool byCommand) {
        const SDate current = Coordinator().GetCurrentBreakDate();
        // The break of the logs the station took in last (a delivery may wait for the break on air).
        const auto known = current.Day == kDay ? OnTheStation.find(current.Seconds) : OnTheStation.end();
        const int id = known != OnTheStation.end() ? known->second : -1;
        // Counted for the break first known at that time: one given the time of another is that break.
        Starts.push_back({id >= 0 ? Root(id) : -1, current.Seconds, DateTimeHelper::NowSD(), byCommand});
        Say("\n    " + Clock() + " starts " + DateTimeHelper::FormatSD(current, 2) +
            (id >= 0 ? " (K" + std::to_string(id) + ")" : " (no break of the model)") +
            (byCommand ? " by the command" : ""));
    }
    // What the station's logs hold: the model as last delivered.
    void Delivered() {
        OnTheStation.clear();
        for (const Break& b : Model) {
            if (b.InForce) {
                OnTheStation[b.Time] = b.Id;
            }
        }
    }
    void Run(double seconds) {
        RunAutomation(*Loop, seconds, [this](const SDate&) { NoteStart(false); });
        if (DeliveryWaiting && !Coordinator().LogRunning()) {
            Deliver();
        }
    }
    void Deliver() {
        DeliveryWaiting = false;
        if (Coordinator().GetCurrentBreakDate().Day != kDay) {
            for (Break& b : Model) {
                if (Touched.count(b.Id) != 0) {
                    b.DeliveredWhileAway = true;
                }
            }
        }
        Touched.clear();
        for (int16_t n = 1; n <= 2; ++n) {
            Touch(WorkingLog(n, kDay), -(100 + Deliveries));
        }
        WriteLogs(-Deliveries);
        ++Deliveries;
        CheckLogFiles();
        Delivered();
    }
    int Root(int id) const {
        const auto same = SameBreak.find(id);
        return same != SameBreak.end() ? same->second : id;
    }
    void Say(const std::string& text) {
        History += text;
        if (std::getenv("LUMORA_ACCOUNT_VERBOSE")) {
            std::fprintf(stderr, "%s\n", text.c_str() + 1);
        }
    }
    static std::string Clock() { return DateTimeHelper::FormatSD(DateTimeHelper::NowSD(), 2).substr(11); }

    // ---- The events ----

    SDate TimeToName(std::mt19937& random) {
        const auto pick = [&](int low, int high) {
            return std::uniform_int_distribution<int>(low, high)(random);
        };
        const SDate current = Coordinator().GetCurrentBreakDate();
        switch (pick(0, 5)) {
        case 0:
            return current;
        case 1:
            // A time no break stands at.
            return SDate{kDay, current.Seconds + 7};
        case 2: {
            // A break that began.
            if (!Starts.empty()) {
                const Start& start =
                    Starts[static_cast<std::size_t>(pick(0, static_cast<int>(Starts.size()) - 1))];
                return SDate{kDay, start.Time};
            }
            return current;
        }
        default: {
            // A break of the model near the clock, behind or ahead.
            std::vector<float> near;
            const float now = DateTimeHelper::NowSD().Seconds;
            for (const Break& b : Model) {
                if (b.InForce && b.Time > now - 150 && b.Time < now + 150) {
                    near.push_back(b.Time);
                }
            }
            if (near.empty()) {
                return current;
            }
            return SDate{kDay, near[static_cast<std::size_t>(pick(0, static_cast<int>(near.size()) - 1))]};
        }
        }
    }

    void Command(std::mt19937& random) {
        const auto pick = [&](int low, int high) {
            return std::uniform_int_distribution<int>(low, high)(random);
        };
        static const cAiredBreaks::By kSources[] = {cAiredBreaks::By::Master, cAiredBreaks::By::Slave,
                                                    cAiredBreaks::By::RemoteControl,
                                                    cAiredBreaks::By::Operator, cAiredBreaks::By::InputLine};
        const cAiredBreaks::By by = kSources[pick(0, 4)];
        bool played = false;
        std::string what;
        {
            const cBreakAccount::Command command(&Coordinator(), by);
            switch (pick(0, 5)) {
            case 0:
            case 1: {
                const SDate named = TimeToName(random);
                what = "plays " + DateTimeHelper::FormatSD(named, 2);
                played = Coordinator().BreakPlay(named, 2);
                break;
            }
            case 2: {
                const SDate named = TimeToName(random);
                what = "cues " + DateTimeHelper::FormatSD(named, 2);
                if (Coordinator().BreakCueSD(named, false, true, 2, true) && pick(0, 1) == 1) {
                    Coordinator().BreakCueInPlayers(2);
                }
                break;
            }
            case 3:
                what = "re-cues";
                Coordinator().BreakReCueCurrent(2);
                break;
            case 4:
                what = "dumps";
                Coordinator().BreakDump(true, 2);
                break;
            default:
                what = "kills";
                Coordinator().KillAllOutput(2);
                break;
            }
        }
        Say("\n  " + Clock() + " " + cAiredBreaks::ByText(by) + " " + what);
        if (played && Coordinator().LogRunning()) {
            NoteStart(true);
        }
    }

    void Delivery(std::mt19937& random) {
        const auto pick = [&](int low, int high) {
            return std::uniform_int_distribution<int>(low, high)(random);
        };
        std::vector<Break*> inForce;
        for (Break& b : Model) {
            if (b.InForce) {
                inForce.push_back(&b);
            }
        }
        const float now = DateTimeHelper::NowSD().Seconds;
        Break* chosen =
            inForce.empty()
                ? nullptr
                : inForce[static_cast<std::size_t>(pick(0, static_cast<int>(inForce.size()) - 1))];
        switch (chosen == nullptr ? 1 : pick(0, 4)) {
        case 0: {
            // Moved, with its references: earlier, later, behind the clock or ahead.
            const float from = chosen->Time;
            chosen->Time = FreshTime(chosen->Time, random);
            chosen->TimesHad.push_back(chosen->Time);
            TimesUsed.insert(chosen->Time);
            Touched.insert(chosen->Id);
            Say("\n  " + Clock() + " delivery moves K" + std::to_string(chosen->Id) + " from " +
                DateTimeHelper::SecondsToText(from, 2) + " to " +
                DateTimeHelper::SecondsToText(chosen->Time, 2));
            break;
        }
        case 1: {
            const Break& added = AddBreak(FreshTime(now + 30, random), pick(0, 5) == 0);
            Touched.insert(added.Id);
            Say("\n  " + Clock() + " delivery adds K" + std::to_string(added.Id) + " at " +
                DateTimeHelper::SecondsToText(added.Time, 2));
            break;
        }
        case 2:
            chosen->InForce = false;
            Say("\n  " + Clock() + " delivery removes K" + std::to_string(chosen->Id));
            break;
        case 3: {
            // Moved, and a new break put at the time it had: that one is another break.
            const float from = chosen->Time;
            const int moved = chosen->Id;
            chosen->Time = FreshTime(chosen->Time, random);
            chosen->TimesHad.push_back(chosen->Time);
            TimesUsed.insert(chosen->Time);
            const bool longBreak = pick(0, 5) == 0;
            Break& added = Model.emplace_back();
            added.Id = NextId++;
            added.Time = from;
            added.Long = longBreak;
            added.TimesHad.push_back(from);
            Touched.insert(moved);
            Touched.insert(added.Id);
            Say("\n  " + Clock() + " delivery moves K" + std::to_string(moved) + " from " +
                DateTimeHelper::SecondsToText(from, 2) + " and puts K" + std::to_string(added.Id) + " there");
            break;
        }
        default: {
            // Other adverts at the same time: the time tells the break.
            chosen->InForce = false;
            const int old = chosen->Id;
            const float time = chosen->Time;
            const bool longBreak = chosen->Long;
            Break& replaced = Model.emplace_back();
            replaced.Id = NextId++;
            replaced.Time = time;
            replaced.TimesHad = {time};
            replaced.Long = longBreak;
            // The same break, known by its time: what became of the old one (or of the one it
            // took the time of in its turn) is its.
            SameBreak[replaced.Id] = Root(old);
            Touched.insert(replaced.Id);
            Say("\n  " + Clock() + " delivery gives K" + std::to_string(old) + "'s time to K" +
                std::to_string(replaced.Id));
            break;
        }
        }
        DeliveryWaiting = true;
        if (!Coordinator().LogRunning()) {
            Deliver();
        }
    }

    void Restart(std::mt19937& random) {
        const double down = std::uniform_int_distribution<int>(0, 600)(random) / 10.0;
        Say("\n  " + Clock() + " stops, down " + std::to_string(down) + " s");
        Loop.reset();
        RestartCoordinator();
        Clock::Advance(down);
        if (DeliveryWaiting) {
            // The scheduler's files are newer than the working copies: the start copies them.
            DeliveryWaiting = false;
            Touched.clear();
            for (int16_t n = 1; n <= 2; ++n) {
                Touch(WorkingLog(n, kDay), -(100 + Deliveries));
            }
            WriteLogs(-Deliveries);
            ++Deliveries;
            Delivered();
        }
        StartProgram();
    }

    void SaveOrSettings(std::mt19937& random) {
        if (Coordinator().LogRunning()) {
            return;
        }
        const int16_t n = static_cast<int16_t>(std::uniform_int_distribution<int>(1, 2)(random));
        cSplit& split = SplitAt(n);
        if (std::uniform_int_distribution<int>(0, 1)(random) == 0) {
            const int16_t index = split.GetCurrentBreakIndex();
            if (index > 0) {
                const float time = split.GetBreakTime(index);
                split.SaveBreakIntoLog(time, split.GetBreak(index, 0, false));
                Say("\n  " + Clock() + " split " + std::to_string(n) + " saves its " +
                    DateTimeHelper::SecondsToText(time, 2) + " break");
            }
        } else {
            split.UpdateSettings(true);
            Say("\n  " + Clock() + " split " + std::to_string(n) + " settings applied");
        }
    }

    // ---- What the sequence left ----

    // Where the note a later start reads names the break, at a time it had (or had the break whose
    // time it took, known by that time): left out or named.
    bool NamedInTheNote(const Break& b, cAiredBreaks& note) const {
        std::vector<float> times = b.TimesHad;
        if (const auto same = SameBreak.find(b.Id); same != SameBreak.end()) {
            for (const Break& old : Model) {
                if (old.Id == same->second) {
                    times.insert(times.end(), old.TimesHad.begin(), old.TimesHad.end());
                }
            }
        }
        for (const float time : times) {
            const cAiredBreaks::Break* entry = note.NoteOf(SDate{kDay, time});
            if (entry != nullptr && (entry->AnyNamed() || entry->AnyLeftOutBy() != cAiredBreaks::By::None)) {
                return true;
            }
        }
        return false;
    }

    std::unique_ptr<cAutomationLoop> Loop;
    std::vector<Break> Model;
    std::set<float> TimesUsed;
    std::map<int, int> SameBreak;
    int NextId = 1;
    int32_t Deliveries = 0;
    std::map<float, int> OnTheStation;
    // The breaks the delivery waiting changes.
    std::set<int> Touched;
    bool DeliveryWaiting = false;
    std::vector<Start> Starts;
    std::string History;
};

TEST_P(BreakAccountModelTest, EveryBreakOfTheDayAirsOnceOrIsNamedWhateverHappens) {
    const uint32_t seed = Seed();
    SCOPED_TRACE(std::string(GetParam().Kind.Name) + ", seed " + std::to_string(seed) +
                 " (LUMORA_ACCOUNT_SEED=" + std::to_string(seed) + " replays it)");
    std::mt19937 random(seed);
    while (DateTimeHelper::NowSD().Seconds < kLastEvent) {
        const int event = std::uniform_int_distribution<int>(0, 99)(random);
        if (event < 45) {
            Run(std::uniform_int_distribution<int>(5, 200)(random) / 10.0);
        } else if (event < 75) {
            Command(random);
            Run(0.1);
        } else if (event < 90) {
            Delivery(random);
        } else if (event < 95) {
            SaveOrSettings(random);
        } else {
            Restart(random);
        }
    }
    // What the sequence set going ends, and every break's time and late allowance pass.
    while (DateTimeHelper::NowSD().Seconds < kRunEnd) {
        Run(10);
        if (std::getenv("LUMORA_ACCOUNT_VERBOSE")) {
            Say("\n  " + Clock() + " stands on " +
                DateTimeHelper::FormatSD(Coordinator().GetCurrentBreakDate(), 2) + ", next " +
                DateTimeHelper::FormatSD(Coordinator().NextBreak(), 2));
        }
    }
    // Settled as the start after a stop would find it.
    Loop.reset();
    RestartCoordinator();
    cAiredBreaks note(FileHelper::JoinPath(ToolDataFolder, "AiredBreaks"));

    std::map<int, int> automatic;
    std::map<int, int> commanded;
    for (const Start& start : Starts) {
        if (start.Id < 0) {
            continue;
        }
        if (start.ByCommand) {
            ++commanded[start.Id];
            continue;
        }
        // No break the clock played began before its time.
        EXPECT_GE(DateTimeHelper::SecondsSince(SDate{kDay, start.Time}) -
                      DateTimeHelper::SecondsSince(start.Clock),
                  -0.05)
            << "K" << start.Id << " began early" << History;
        // Nor one that had aired: only a command airs a break again.
        EXPECT_EQ(automatic[start.Id] + commanded[start.Id], 0)
            << "K" << start.Id << " aired again" << History;
        ++automatic[start.Id];
    }
    for (const Break& b : Model) {
        if (!b.InForce || b.DeliveredWhileAway) {
            continue;
        }
        const int aired = automatic[Root(b.Id)] + commanded[Root(b.Id)];
        if (aired == 0) {
            EXPECT_TRUE(NamedInTheNote(b, note))
                << "K" << b.Id << " at " << DateTimeHelper::SecondsToText(b.Time, 2)
                << " neither aired nor was named" << History << "\nThe note:\n"
                << ReadFile("Profiles/Studio/Lumora Network v4.5/AiredBreaks/2026-12-14.txt");
        }
    }
}

std::vector<AccountSequence> AccountSequences() {
    const StationKind kinds[] = {
        {"OwnClock", true, 0}, {"OwnClockDroppingLate", true, 1}, {"MastersClock", false, 1}};
    std::vector<AccountSequence> sequences;
    for (const StationKind& kind : kinds) {
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            sequences.push_back({kind, seed});
        }
    }
    return sequences;
}

INSTANTIATE_TEST_SUITE_P(Seeds, BreakAccountModelTest, ::testing::ValuesIn(AccountSequences()),
                         [](const ::testing::TestParamInfo<AccountSequence>& info) {
                             return std::string(info.param.Kind.Name) + "Seed" +
                                    std::to_string(info.param.Seed);
                         });

} // namespace
