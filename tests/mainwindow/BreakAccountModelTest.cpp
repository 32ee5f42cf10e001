// The rule of the day's breaks over seeded random sequences, on the manual clock: a station of two
// or three splits whose logs differ (a break stands on some splits only, and each split's part
// holds adverts of references of its own), driven by commands of every source (play, cue, re-cue,
// dump, kill of breaks past, current, ahead, aired and left out), deliveries to every split or to
// one, written at once or seconds apart, that move, add, change, merge, swap and remove breaks
// (aired ones included), breaks longer than the gap to the next, saves of a break into the log,
// settings applied, and stops with a start after them. Heard split by split, advert by advert:
// when the sequence has ended and every break's time and late allowance have passed, each advert
// of each split's log aired there (once by the clock, and by the clock again only after a command
// cued its break back before its time), or its split's part is named in the note of aired breaks
// a later start reads (left out with its sender, dropped late, delivered after its time, missed
// while down); none the clock aired began before its break's time, nor later than the late
// allowance allows. LUMORA_ACCOUNT_SEED replays one seed (LUMORA_ACCOUNT_VERBOSE prints what
// happens as it goes); a failure prints its seed and what happened.
#include "MainWindowTest.h"

#include "coordinator/cBreakAccount.h"
#include "foundation/cAiredBreaks.h"
#include "mainwindow/cAutomationLoop.h"
#include "mainwindow/cStartupBreakReport.h"
#include "platform/BufferedLogWriter.h"
#include "platform/FileHelper.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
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
    int16_t Splits;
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
    // One split's part of a break: its time and its adverts (by id: an advert's scheduler reference
    // on a split is "A", its id, "-" and the split), the first of a cart that runs past the next break.
    struct Part {
        float Time = 0;
        std::vector<int> Adverts;
        bool Long = false;
    };
    // A split's log as the scheduler last wrote it, and every time each advert's part had in it.
    struct SplitLog {
        std::vector<Part> Parts;
        std::map<int, std::vector<float>> TimesHad;
        // Adverts of a delivery taken in while the split stood on the next day's log, having aired
        // the day's last break: today's log is not looked at again then (not required of the account).
        std::set<int> Away;
    };
    // A split's file the scheduler writes at that clock time.
    struct Write {
        int16_t Split = 0;
        double Due = 0;
    };

    void SetUp() override {
        MainWindowTest::SetUp();
        SplitCount = GetParam().Kind.Splits;
        ConfigureSplits(SplitCount);
        AddCart("100", "Advert", 5.0);
        AddCart("200", "Long advert", 50.0);
        for (int k = 0; k < kModelBreaks; ++k) {
            const float time = kFirstBreak + kBreakGap * static_cast<float>(k);
            TimesUsed.insert(time);
            const std::vector<int> adverts = NewAdverts(1 + k % 2);
            for (int16_t n = 1; n <= SplitCount; ++n) {
                // The splits' logs differ: a break stands on some splits only.
                if ((k + n) % 5 != 0) {
                    Put(n, Part{time, adverts, k % 7 == 3});
                }
            }
        }
        for (int16_t n = 1; n <= SplitCount; ++n) {
            WriteLog(n, kDay, Lines(n), 100);
        }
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
    static double Now() { return DateTimeHelper::NowSD().Seconds; }
    static std::string Clock() { return DateTimeHelper::FormatSD(DateTimeHelper::NowSD(), 2).substr(11); }
    static std::string Time(float seconds) { return DateTimeHelper::SecondsToText(seconds, 2); }
    static std::string Reference(int advert, int16_t split) {
        return "A" + std::to_string(advert) + "-" + std::to_string(split);
    }

    // ---- The model's logs ----

    std::vector<int> NewAdverts(int count) {
        std::vector<int> adverts;
        for (int i = 0; i < count; ++i) {
            adverts.push_back(NextAdvert++);
        }
        return adverts;
    }
    // Puts the part in the split's log (in place of any at its time), noting the time its adverts have.
    void Put(int16_t n, const Part& part) {
        SplitLog& log = Logs[static_cast<std::size_t>(n)];
        Remove(n, part.Time);
        log.Parts.push_back(part);
        for (const int advert : part.Adverts) {
            std::vector<float>& had = log.TimesHad[advert];
            if (had.empty() || had.back() != part.Time) {
                had.push_back(part.Time);
            }
        }
    }
    void Remove(int16_t n, float time) {
        std::vector<Part>& parts = Logs[static_cast<std::size_t>(n)].Parts;
        parts.erase(std::remove_if(parts.begin(), parts.end(),
                                   [time](const Part& part) { return part.Time == time; }),
                    parts.end());
    }
    const Part* PartAt(int16_t n, float time) const {
        for (const Part& part : Logs[static_cast<std::size_t>(n)].Parts) {
            if (part.Time == time) {
                return &part;
            }
        }
        return nullptr;
    }
    std::string Lines(int16_t n) const {
        std::map<float, const Part*> byTime;
        for (const Part& part : Logs[static_cast<std::size_t>(n)].Parts) {
            byTime[part.Time] = &part;
        }
        std::string lines;
        for (const auto& [time, part] : byTime) {
            for (std::size_t i = 0; i < part->Adverts.size(); ++i) {
                const bool longCart = part->Long && i == 0;
                lines += AdvertLog_FN::MakeLogLineAtTime(time, "", longCart ? "200" : "100", "T",
                                                         Reference(part->Adverts[i], n), longCart ? 50 : 5,
                                                         false, "", 0) +
                         "\r\n";
            }
        }
        return lines;
    }
    // The times of the day's breaks on any split, each once.
    std::vector<float> Times() const {
        std::set<float> times;
        for (int16_t n = 1; n <= SplitCount; ++n) {
            for (const Part& part : Logs[static_cast<std::size_t>(n)].Parts) {
                times.insert(part.Time);
            }
        }
        return {times.begin(), times.end()};
    }
    // A time of the day no break of the model ever had, near the one given.
    float FreshTime(float near, std::mt19937& random) {
        for (;;) {
            // Whole seconds, as the log's lines give times.
            const float time =
                std::floor(near) + static_cast<float>(std::uniform_int_distribution<int>(-90, 90)(random));
            if (time > 9 * 3600 && TimesUsed.count(time) == 0) {
                TimesUsed.insert(time);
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
        Loop = std::make_unique<cAutomationLoop>(*Settings, Coordinator(), Main, Net);
    }
    void Run(double seconds) {
        // In steps, so that files the scheduler writes seconds apart are taken in at their moments.
        while (seconds > 1e-9) {
            const double step = std::min(seconds, 0.5);
            RunAutomation(
                *Loop, step, [](const SDate&) {}, &Airings);
            seconds -= step;
            TakeInDueWrites();
        }
    }
    // Writes the files whose time has come; a split's check (beside the playout thread) waits while
    // a break is on air, as the automation's does.
    void TakeInDueWrites() {
        if (Writes.empty() || Coordinator().LogRunning()) {
            return;
        }
        bool any = false;
        for (auto write = Writes.begin(); write != Writes.end();) {
            if (write->Due > Now()) {
                ++write;
                continue;
            }
            WriteFile(write->Split);
            write = Writes.erase(write);
            any = true;
        }
        if (any) {
            CheckLogFiles();
        }
    }
    void WriteFile(int16_t n) {
        ++Deliveries;
        Touch(WorkingLog(n, kDay), -(100 + Deliveries));
        WriteLog(n, kDay, Lines(n), -Deliveries);
        // A split standing on the next day's log does not read today's again.
        const cSplit* split = Coordinator().ProfileLoaded() ? Coordinator().Split(n) : nullptr;
        if (split != nullptr && split->GetCurrentBreakDate().Day != kDay) {
            SplitLog& log = Logs[static_cast<std::size_t>(n)];
            for (const Part& part : log.Parts) {
                log.Away.insert(part.Adverts.begin(), part.Adverts.end());
            }
        }
        Say("\n    " + Clock() + " split " + std::to_string(n) + "'s log written");
    }
    void Say(const std::string& text) {
        History += text;
        if (std::getenv("LUMORA_ACCOUNT_VERBOSE")) {
            std::fprintf(stderr, "%s\n", text.c_str() + 1);
        }
    }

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
        case 2:
            // A break that began.
            if (!Airings.All.empty()) {
                return Airings
                    .All[static_cast<std::size_t>(pick(0, static_cast<int>(Airings.All.size()) - 1))]
                    .Break;
            }
            return current;
        default: {
            // A break near the clock, behind or ahead.
            std::vector<float> near;
            for (const float time : Times()) {
                if (time > Now() - 150 && time < Now() + 150) {
                    near.push_back(time);
                }
            }
            if (near.empty()) {
                return current;
            }
            return SDate{kDay, near[static_cast<std::size_t>(pick(0, static_cast<int>(near.size()) - 1))]};
        }
        }
    }

    // A command's re-cue of the break before its time brings it back: the clock may air its adverts again.
    void BroughtBack(const SDate& at) {
        if (at.Day != kDay || DateTimeHelper::SecondsSince(at) >= 0) {
            return;
        }
        for (int16_t n = 1; n <= SplitCount; ++n) {
            if (const Part* part = PartAt(n, at.Seconds)) {
                for (const int advert : part->Adverts) {
                    Back[{n, advert}] = Now();
                }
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
                if (Coordinator().BreakCueSD(named, false, true, 2, true)) {
                    if (pick(0, 1) == 1) {
                        Coordinator().BreakCueInPlayers(2);
                    }
                }
                break;
            }
            case 3:
                what = "re-cues";
                BroughtBack(Coordinator().GetCurrentBreakDate());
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
        if (std::getenv("LUMORA_ACCOUNT_VERBOSE")) {
            for (int16_t n = 1; n <= SplitCount; ++n) {
                const cSplit& split = SplitAt(n);
                std::string items;
                if (split.CurrentBreak() != nullptr) {
                    for (const LogItemPtr& item : split.CurrentBreak()->Items()) {
                        items += " " + item->SchedulerReference();
                    }
                }
                Say("\n      split " + std::to_string(n) + " plays " +
                    DateTimeHelper::FormatSD(split.PlayingBreak(), 2) + ", stands on " +
                    DateTimeHelper::FormatSD(split.GetCurrentBreakDate(), 2) + ":" + items);
            }
        }
        Airings.Observe(Coordinator(), played && Coordinator().LogRunning());
    }

    void Delivery(std::mt19937& random) {
        const auto pick = [&](int low, int high) {
            return std::uniform_int_distribution<int>(low, high)(random);
        };
        // To every split, or to one.
        std::vector<int16_t> splits;
        if (pick(0, 2) == 0) {
            splits.push_back(static_cast<int16_t>(pick(1, SplitCount)));
        } else {
            for (int16_t n = 1; n <= SplitCount; ++n) {
                splits.push_back(n);
            }
        }
        const std::vector<float> times = Times();
        if (times.empty()) {
            return;
        }
        const auto anyTime = [&] {
            return times[static_cast<std::size_t>(pick(0, static_cast<int>(times.size()) - 1))];
        };
        const float chosen = anyTime();
        const float other = anyTime();
        std::string what;
        switch (pick(0, 7)) {
        case 0: {
            const float to = FreshTime(chosen, random);
            what = "moves " + Time(chosen) + " to " + Time(to);
            for (const int16_t n : splits) {
                if (const Part* part = PartAt(n, chosen)) {
                    Part moved = *part;
                    moved.Time = to;
                    Remove(n, chosen);
                    Put(n, moved);
                }
            }
            break;
        }
        case 1: {
            const float at = FreshTime(static_cast<float>(Now()) + 30, random);
            what = "adds a break at " + Time(at);
            const bool longCart = pick(0, 5) == 0;
            for (const int16_t n : splits) {
                if (splits.size() == 1 || pick(0, 2) != 0) {
                    Put(n, Part{at, NewAdverts(pick(1, 3)), longCart});
                }
            }
            break;
        }
        case 2:
            what = "removes " + Time(chosen);
            for (const int16_t n : splits) {
                Remove(n, chosen);
            }
            break;
        case 3:
            what = "gives " + Time(chosen) + " other adverts";
            for (const int16_t n : splits) {
                if (const Part* part = PartAt(n, chosen)) {
                    Put(n, Part{chosen, NewAdverts(static_cast<int>(part->Adverts.size())), part->Long});
                }
            }
            break;
        case 4: {
            const float to = FreshTime(chosen, random);
            what = "moves " + Time(chosen) + " to " + Time(to) + " and puts another break there";
            for (const int16_t n : splits) {
                if (const Part* part = PartAt(n, chosen)) {
                    Part moved = *part;
                    moved.Time = to;
                    Put(n, moved);
                    Put(n, Part{chosen, NewAdverts(pick(1, 2)), pick(0, 5) == 0});
                }
            }
            break;
        }
        case 5: {
            // Its first advert kept, the others new; moved too, now and then.
            const bool move = pick(0, 1) == 0;
            const float to = move ? FreshTime(chosen, random) : chosen;
            what = "changes the adverts of " + Time(chosen) + (move ? " and moves it to " + Time(to) : "");
            for (const int16_t n : splits) {
                if (const Part* part = PartAt(n, chosen)) {
                    Part changed = *part;
                    changed.Time = to;
                    const std::vector<int> added =
                        NewAdverts(std::max(1, static_cast<int>(changed.Adverts.size()) - 1));
                    changed.Adverts.resize(1);
                    changed.Adverts.insert(changed.Adverts.end(), added.begin(), added.end());
                    Remove(n, chosen);
                    Put(n, changed);
                }
            }
            break;
        }
        case 6:
            if (chosen == other) {
                return;
            }
            what = "merges " + Time(chosen) + " into " + Time(other);
            for (const int16_t n : splits) {
                if (const Part* part = PartAt(n, chosen)) {
                    Part merged = PartAt(n, other) != nullptr ? *PartAt(n, other) : Part{other, {}, false};
                    merged.Adverts.insert(merged.Adverts.end(), part->Adverts.begin(), part->Adverts.end());
                    Remove(n, chosen);
                    Put(n, merged);
                }
            }
            break;
        default:
            if (chosen == other) {
                return;
            }
            what = "swaps " + Time(chosen) + " and " + Time(other);
            for (const int16_t n : splits) {
                const Part* first = PartAt(n, chosen);
                const Part* second = PartAt(n, other);
                std::optional<Part> a = first != nullptr ? std::optional<Part>(*first) : std::nullopt;
                std::optional<Part> b = second != nullptr ? std::optional<Part>(*second) : std::nullopt;
                Remove(n, chosen);
                Remove(n, other);
                if (a) {
                    a->Time = other;
                    Put(n, *a);
                }
                if (b) {
                    b->Time = chosen;
                    Put(n, *b);
                }
            }
            break;
        }
        // Written at once, or each split's file seconds after the one before.
        const double apart = pick(0, 1) == 0 ? 0.0 : pick(1, 5);
        double due = Now();
        std::string to;
        for (const int16_t n : splits) {
            Writes.erase(
                std::remove_if(Writes.begin(), Writes.end(), [n](const Write& w) { return w.Split == n; }),
                Writes.end());
            Writes.push_back({n, due});
            due += apart;
            to += (to.empty() ? "" : ",") + std::to_string(n);
        }
        Say("\n  " + Clock() + " the scheduler " + what + " on split " + to +
            (apart > 0 ? ", written " + std::to_string(static_cast<int>(apart)) + " s apart" : ""));
        TakeInDueWrites();
    }

    void Restart(std::mt19937& random) {
        const double down = std::uniform_int_distribution<int>(0, 600)(random) / 10.0;
        Say("\n  " + Clock() + " stops, down " + std::to_string(down) + " s");
        Loop.reset();
        RestartCoordinator();
        Clock::Advance(down);
        // The scheduler's files written meanwhile are newer than the working copies: the start copies them.
        for (const Write& write : Writes) {
            WriteFile(write.Split);
        }
        Writes.clear();
        StartProgram();
    }

    void SaveOrSettings(std::mt19937& random) {
        if (Coordinator().LogRunning()) {
            return;
        }
        const auto n = static_cast<int16_t>(std::uniform_int_distribution<int>(1, SplitCount)(random));
        cSplit& split = SplitAt(n);
        if (std::uniform_int_distribution<int>(0, 1)(random) == 0) {
            const int16_t index = split.GetCurrentBreakIndex();
            if (index > 0) {
                const float time = split.GetBreakTime(index);
                split.SaveBreakIntoLog(time, split.GetBreak(index, 0, false));
                Say("\n  " + Clock() + " split " + std::to_string(n) + " saves its " + Time(time) + " break");
            }
        } else {
            // The split settings dialog confirmed: the log read again, the split cued back to the
            // break it stood on.
            Dialogs.ConfirmSplit = true;
            split.DisplaySettings();
            Say("\n  " + Clock() + " split " + std::to_string(n) + " settings applied");
        }
    }

    // ---- What the sequence left ----

    // Where the note a later start reads names the split's part that held the advert, at a time it had.
    bool NamedInTheNote(int16_t n, int advert, cAiredBreaks& note) const {
        const auto had = Logs[static_cast<std::size_t>(n)].TimesHad.find(advert);
        if (had == Logs[static_cast<std::size_t>(n)].TimesHad.end()) {
            return false;
        }
        for (const float time : had->second) {
            const cAiredBreaks::Break* entry = note.NoteOf(SDate{kDay, time});
            if (entry != nullptr) {
                const cAiredBreaks::SplitPart& part = entry->Splits[static_cast<std::size_t>(n)];
                if (part.Named || part.LeftOutBy != cAiredBreaks::By::None) {
                    return true;
                }
            }
        }
        return false;
    }

    int16_t SplitCount = 2;
    std::unique_ptr<cAutomationLoop> Loop;
    std::array<SplitLog, 13> Logs;
    std::set<float> TimesUsed;
    int NextAdvert = 1;
    int32_t Deliveries = 0;
    std::vector<Write> Writes;
    SplitAirings Airings;
    // The clock time a command last cued back the break of each split's advert, before its time.
    std::map<std::pair<int16_t, int>, double> Back;
    std::string History;
};

TEST_P(BreakAccountModelTest, EveryAdvertOfEverySplitsLogAirsOnceOrItsPartIsNamedWhateverHappens) {
    const uint32_t seed = Seed();
    SCOPED_TRACE(std::string(GetParam().Kind.Name) + ", seed " + std::to_string(seed) +
                 " (LUMORA_ACCOUNT_SEED=" + std::to_string(seed) + " replays it)");
    std::mt19937 random(seed);
    while (Now() < kLastEvent) {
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
    while (Now() < kRunEnd) {
        Run(10);
        if (std::getenv("LUMORA_ACCOUNT_VERBOSE")) {
            Say("\n  " + Clock() + " stands on " +
                DateTimeHelper::FormatSD(Coordinator().GetCurrentBreakDate(), 2) + ", next " +
                DateTimeHelper::FormatSD(Coordinator().NextBreak(), 2));
        }
    }
    const std::string heard = Airings.Text();
    // Settled as the start after a stop would find it.
    Loop.reset();
    RestartCoordinator();
    cAiredBreaks note(FileHelper::JoinPath(ToolDataFolder, "AiredBreaks"));
    const double allowance = 60.0 * GetParam().Kind.DropLateMinutes;

    // The clock's airings: none before its break's time, none later than the allowance lets a
    // break begin, and none of an advert that aired on the split before unless a command cued it
    // back since.
    std::map<std::pair<int16_t, std::string>, double> lastAired;
    std::set<std::pair<int16_t, double>> playsBegun;
    for (const SplitAirings::Airing& airing : Airings.All) {
        const double clock = airing.Clock.Seconds;
        const std::pair<int16_t, std::string> key{airing.Split, airing.Reference};
        if (!airing.ByCommand) {
            const std::string what = "split " + std::to_string(airing.Split) + " " + airing.Reference +
                                     " at " + DateTimeHelper::FormatSD(airing.Clock, 2).substr(11);
            EXPECT_GE(clock - airing.Break.Seconds, -0.05) << what << " began early" << History << heard;
            if (const auto before = lastAired.find(key); before != lastAired.end()) {
                const int advert = std::atoi(airing.Reference.c_str() + 1);
                const auto back = Back.find({airing.Split, advert});
                EXPECT_TRUE(back != Back.end() && back->second >= before->second)
                    << what << " aired again" << History << heard;
            }
            // The first item of the clock's play of a break begins within the allowance.
            if (allowance > 0 && playsBegun.insert({airing.Split, airing.Break.Seconds}).second) {
                EXPECT_LE(clock - airing.Break.Seconds, allowance + 0.2)
                    << what << " began past the allowance" << History << heard;
            }
        }
        lastAired[key] = clock;
    }
    // Every advert of every split's log aired there, or its part is named.
    for (int16_t n = 1; n <= SplitCount; ++n) {
        const SplitLog& log = Logs[static_cast<std::size_t>(n)];
        for (const Part& part : log.Parts) {
            for (const int advert : part.Adverts) {
                if (log.Away.count(advert) != 0 || Airings.Count(n, Reference(advert, n)) > 0) {
                    continue;
                }
                EXPECT_TRUE(NamedInTheNote(n, advert, note))
                    << Reference(advert, n) << " of the " << Time(part.Time)
                    << " break neither aired nor was named" << History << heard << "\nThe note:\n"
                    << ReadFile("Profiles/Studio/Lumora Network v4.5/AiredBreaks/2026-12-14.txt");
            }
        }
    }
}

std::vector<AccountSequence> AccountSequences() {
    const StationKind kinds[] = {{"OwnClock", true, 0, 2},
                                 {"OwnClockDroppingLate", true, 1, 2},
                                 {"MastersClock", false, 1, 2},
                                 {"ThreeSplitsDroppingLate", true, 1, 3}};
    std::vector<AccountSequence> sequences;
    for (const StationKind& kind : kinds) {
        for (uint32_t seed = 1; seed <= 30; ++seed) {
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
