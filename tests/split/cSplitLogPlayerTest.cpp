// The log player on the manual clock with real players: making a break current by date,
// loading and cueing it with its time stretch, playing, dumping, clearing and re-cueing it
// in every player state, and the "audio running" queries with their tag rules.
#include "SplitTest.h"

#include "foundation/cCartGroups.h"
#include "platform/Clock.h"
#include "support/fakes/FakeSplitsServices.h"

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Counts the split's callbacks and keeps the flag of each UpdateDisplay call in order. The length
// of Displays is therefore the number of redraws, and its values tell whether each one asked to
// jump to the current break.
struct EventRecorder : cSplitEvents {
    int32_t BreakChanged = 0;
    int32_t ItemChanged = 0;
    std::vector<bool> Displays;
    void CurrentBreakChanged() override { ++BreakChanged; }
    void CurrentBreakItemChanged() override { ++ItemChanged; }
    void UpdateDisplay(bool& JumpToCurrentBreak) override { Displays.push_back(JumpToCurrentBreak); }
};

// Most tests take the same path: Open reads the day's log, BreakCueSD loads a break from it,
// BreakCueCurrentIntoPlayer hands that break to the player and BreakPlay starts it. The player's
// state is compared as a number: 18 is closed, 11 cued, 5 playing and 9 paused.
class cSplitLogPlayerTest : public SplitTest {
protected:
    void SetUp() override {
        SplitTest::SetUp();
        m_split = std::make_unique<cSplit>();
        Configure(*m_split);
        // The split gets the address of m_events, so the recorder must outlive it. Tests reset the
        // counts with "m_events = {}", which assigns into the same object and leaves the
        // registration valid.
        m_split->AddEventHandler(&m_events);
        GeneralHelper::SetDebugLevel(-1);
        // The audio size is given at 8000 per second of play, so 8000 * 20 is a cart of 20 s. The
        // start times and remaining times expected below rest on this.
        AddCart("6", "Twenty", 8000 * 20);
        AddCart("7", "Ten", 8000 * 10);
    }

    void TearDown() override {
        // The split has to go first. m_events is declared after m_split, so plain member
        // destruction would end the recorder while the split still held its address.
        m_split.reset();
        SplitTest::TearDown();
    }

    // Writes the day's working log and opens it.
    bool Open(const std::string& text) {
        // The file name carries the date of kDay, 2025-03-14. Opening by date finds the text only
        // if both agree, and a second Open in the same test replaces the day's file.
        WriteFile("work/AD250314.log", text);
        return m_split->OpenLogFileByDate(kDay);
    }
    // Seconds count from midnight: 36000 is 10:00, 37800 is 10:30 and 39600 is 11:00. Lines with
    // the same time form one break.
    static SDate At(float seconds, int32_t day = kDay) { return {day, seconds}; }
    PlayerPtr Log() const { return PlayerOf(*m_split); }
    std::vector<std::string> CurrentReferences() const {
        std::vector<std::string> references;
        // Items are numbered from 1 up to and including Count().
        for (int32_t n = 1; n <= m_split->CurrentBreak()->Count(); ++n) {
            references.push_back(m_split->CurrentBreak()->Item(n)->HDReference());
        }
        return references;
    }
    // The lines the stretch rules traced since the mark.
    std::vector<std::string> StretchTrace(std::size_t mark) const {
        std::vector<std::string> lines;
        for (const std::string& line : TracedSince(mark)) {
            // rfind with start position 0 can match only at the beginning, so this is a prefix
            // test that keeps the stretch lines and drops the cue's other traces.
            if (line.rfind("TimeStretch", 0) == 0) {
                lines.push_back(line);
            }
        }
        return lines;
    }
    void Advance(double seconds) {
        // The clock moves the whole way before the players get a single Tick, so they see one jump
        // and not a gradual run. What falls due within the jump is handled in that Tick.
        Clock::Advance(seconds);
        m_split->Players()->Tick();
    }

    std::unique_ptr<cSplit> m_split;
    EventRecorder m_events;
};

// ---- Making a break current ----

TEST_F(cSplitLogPlayerTest, CueByDateRefusalsAndTheirTraces) {
    // No log of the day yet: the split stands on the day with no breaks.
    EXPECT_FALSE(m_split->OpenLogFileByDate(kDay));
    // Each date ends at a different exit: day -1 is no date at all, kDay is the open day but has
    // no items, and the day after has no log file to switch to.
    const struct {
        SDate date;
        bool result;
        const char* exit;
    } refusals[] = {{At(36000, -1), false, "(1) Exit: Invalid date"},
                    {At(36000), false, "(1) Exit: No Log Items"},
                    {At(36000, kDay + 1), false, "(1) Exit: Couldn't open new log file"}};
    for (const auto& c : refusals) {
        const std::size_t mark = TraceMark();
        EXPECT_EQ(m_split->BreakCueSD(c.date, false, false), c.result) << c.exit;
        const std::vector<std::string> lines = TracedSince(mark);
        // Stops the test here because back() on an empty vector is undefined.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), c.exit);
    }

    ASSERT_TRUE(Open(Line(36000, "6") + "\r\n" + Line(39600, "7")));
    std::size_t mark = TraceMark();
    // The cue by date finds the break's position and passes it on to the cue by index, which is
    // why the trace must also hold "BreakCueIndex:2". The third argument appears there as
    // "UpdateDisplay:No".
    EXPECT_TRUE(m_split->BreakCueSD(At(39600), true, false));
    std::vector<std::string> lines = TracedSince(mark);
    EXPECT_EQ(lines.front(), "(1) Start BreakCueSD:2025-03-14 11:00:00:ForceSet:Yes");
    EXPECT_EQ(lines.back(), "(1) Finish BreakCueSD");
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "(1) Start BreakCueIndex:2:ForceSet:Yes:UpdateDisplay:No"),
        lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "(1) Finished BreakCueIndex "), lines.end());
    EXPECT_EQ(m_split->GetCurrentBreakIndex(), 2);
    EXPECT_THAT(CurrentReferences(), ElementsAre("7"));
    EXPECT_FALSE(m_split->SetBreakInProgress);

    // A time with no break (with force too): nothing changes, the cued break stays cued.
    ASSERT_TRUE(m_split->BreakCueCurrentIntoPlayer());
    // Keeps the list itself, not its contents. The comparison in the loop is between pointers, so
    // a reload of the same break would fail it even with equal items.
    const ItemListPtr cued = m_split->CurrentBreak();
    for (const bool force : {false, true}) {
        m_events = {};
        mark = TraceMark();
        // 10:30 lies between the breaks at 10:00 and 11:00. The search wants an exact time and
        // does not fall back to a neighbour, and forcing the cue does not change that.
        EXPECT_FALSE(m_split->BreakCueSD(At(37800), force, true));
        EXPECT_EQ(TracedSince(mark).back(), "(1) Exit: Couldn't find break in log");
        EXPECT_EQ(m_split->LogStatus(), 11);
        EXPECT_EQ(m_split->CurrentBreak(), cued);
        EXPECT_EQ(m_split->GetCurrentBreakIndex(), 2);
        EXPECT_EQ(m_split->GetCurrentBreakDate().Day, kDay);
        EXPECT_EQ(m_split->GetCurrentBreakDate().Seconds, 39600);
        EXPECT_EQ(m_events.BreakChanged, 0);
        EXPECT_THAT(m_events.Displays, IsEmpty());
    }
}

TEST_F(cSplitLogPlayerTest, ACueOfAnotherDayThatFindsNoBreakKeepsTheOpenLog) {
    ASSERT_TRUE(Open(Line(36000, "6") + Line(39600, "7")));
    ASSERT_TRUE(m_split->BreakCueSD(At(39600), true, false));
    ASSERT_TRUE(m_split->BreakCueCurrentIntoPlayer());
    const ItemListPtr cued = m_split->CurrentBreak();
    // A copy of the name, so that a switch to another day's log during the failed cues would show
    // up as a difference.
    const std::string openLog = m_split->CurrentLogFileName;
    // The next day has a log without that time; the day after has none at all.
    WriteFile("work/AD250315.log", Line(36000, "6"));
    const struct {
        SDate date;
        const char* exit;
    } cases[] = {{At(39600, kDay + 1), "(1) Exit: Couldn't find break in log"},
                 {At(39600, kDay + 2), "(1) Exit: Couldn't open new log file"}};
    for (const auto& c : cases) {
        m_events = {};
        const std::size_t mark = TraceMark();
        // Force and display update are both on, the case in which a failed cue would be most
        // likely to disturb something. Log, break count, position, list and player must all be as
        // before, and no redraw may be sent.
        EXPECT_FALSE(m_split->BreakCueSD(c.date, true, true)) << c.exit;
        EXPECT_EQ(TracedSince(mark).back(), c.exit);
        EXPECT_EQ(m_split->CurrentLogFileName, openLog) << c.exit;
        EXPECT_EQ(m_split->BreakCount(), 2) << c.exit;
        EXPECT_EQ(m_split->GetCurrentBreakIndex(), 2) << c.exit;
        EXPECT_EQ(m_split->GetCurrentBreakDate().Day, kDay) << c.exit;
        EXPECT_EQ(m_split->GetCurrentBreakDate().Seconds, 39600) << c.exit;
        EXPECT_EQ(m_split->CurrentBreak(), cued) << c.exit;
        EXPECT_EQ(m_split->LogStatus(), 11) << c.exit;
        EXPECT_THAT(m_events.Displays, IsEmpty()) << c.exit;
    }
    // The break that is there is found on that day's log.
    EXPECT_TRUE(m_split->BreakCueSD(At(36000, kDay + 1), false, false));
    EXPECT_EQ(m_split->GetCurrentBreakDate().Day, kDay + 1);
    EXPECT_EQ(m_split->CurrentLogFileName, m_split->GetDestLogFileName(kDay + 1, false));
}

TEST_F(cSplitLogPlayerTest, ClearingAtATimeEmptiesThePlayerAndWaitsThereOnThatDaysLog) {
    ASSERT_TRUE(Open(Line(36000, "6") + Line(39600, "7")));
    ASSERT_TRUE(m_split->BreakCueSD(At(39600), true, false));
    ASSERT_TRUE(m_split->BreakCueCurrentIntoPlayer());
    m_events = {};
    // No break stands at 10:30, so the position becomes 0 while the current date takes the
    // requested time. The cued player goes from 11 to 18, and the one redraw does not ask for a
    // jump.
    m_split->BreakClearAt(At(37800), true);
    EXPECT_EQ(m_split->LogStatus(), 18);
    EXPECT_EQ(m_split->CurrentBreak()->Count(), 0);
    EXPECT_EQ(m_split->GetCurrentBreakIndex(), 0);
    EXPECT_EQ(m_split->GetCurrentBreakDate().Day, kDay);
    EXPECT_EQ(m_split->GetCurrentBreakDate().Seconds, 37800);
    EXPECT_THAT(m_events.Displays, ElementsAre(false));

    WriteFile("work/AD250315.log", Line(36000, "6"));
    // The requested day differs from the open one, so the clear also switches logs. As on the
    // first day, the time is kept although that log's only break is at 10:00.
    m_split->BreakClearAt(At(37800, kDay + 1), false);
    EXPECT_EQ(m_split->CurrentLogFileName, m_split->GetDestLogFileName(kDay + 1, false));
    EXPECT_EQ(m_split->GetCurrentBreakDate().Day, kDay + 1);
    EXPECT_EQ(m_split->GetCurrentBreakDate().Seconds, 37800);
}

TEST_F(cSplitLogPlayerTest, TheSameBreakAgainLeavesThePlayerAlone) {
    ASSERT_TRUE(Open(Line(36000, "6") + Line(36000, "7")));
    ASSERT_TRUE(m_split->BreakCueSD(At(36000), true, true));
    ASSERT_TRUE(m_split->BreakCueCurrentIntoPlayer());
    int32_t closes = 0;
    // The handler adds 1 for each event 18, the close. It holds a reference to the local counter
    // and must be removed before the test returns.
    const int32_t id = Log()->AddPlayerEventHandler(
        [&closes](PlayerEventArgs& args) { closes += args.EventReference == 18; });
    const ItemListPtr loaded = m_split->CurrentBreak();
    const std::size_t mark = TraceMark();
    // Without force, a cue of the break that is already loaded leaves right after the start line.
    // The two traces are the complete list, so neither the cue by index nor a load ran in between.
    EXPECT_TRUE(m_split->BreakCueSD(At(36000), false, true));
    EXPECT_THAT(TracedSince(mark), ElementsAre("(1) Start BreakCueSD:2025-03-14 10:00:00:ForceSet:No",
                                               "(1) Exit: Already on break"));
    EXPECT_EQ(m_split->LogStatus(), 11);
    EXPECT_EQ(m_split->CurrentBreak(), loaded);
    EXPECT_EQ(closes, 0);
    Log()->RemovePlayerEventHandler(id);
}

TEST_F(cSplitLogPlayerTest, ABreakOfAnotherDayIsLoadedEvenWhenItIsThatDaysFirst) {
    ASSERT_TRUE(Open(Line(36000, "6") + "\r\n" + Line(82800, "7")));
    WriteFile("work/AD250315.log", Line(600, "6"));
    // The old day stands on its second break, 23:00, and is cued. The next day's 00:10 break is
    // position 1, which is also where reading a log puts the position by itself.
    ASSERT_TRUE(m_split->BreakCueSD(At(82800), true, false));
    ASSERT_TRUE(m_split->BreakCueCurrentIntoPlayer());
    // Reading the next day makes its first break current by position; it must still be
    // loaded, or the old day's break would stay cued.
    EXPECT_TRUE(m_split->BreakCueSD(At(600, kDay + 1), false, false));
    EXPECT_EQ(m_split->GetCurrentBreakDate().Day, kDay + 1);
    EXPECT_EQ(m_split->GetCurrentBreakIndex(), 1);
    EXPECT_THAT(CurrentReferences(), ElementsAre("6"));
    // The player was cued with the old day's break. Loading the new one closes it, so a separate
    // cue is needed before the new break is held.
    EXPECT_EQ(m_split->LogStatus(), 18);
}

TEST_F(cSplitLogPlayerTest, TheFirstBreakOfAFreshlyReadLogIsLoadedByAnUnforcedCue) {
    // Reading the log makes its first break current by position only; the start-up's cue of
    // that break (not forced) must still load it, or it would never play.
    ASSERT_TRUE(Open(Line(36000, "6") + Line(36000, "7") + "\r\n" + Line(39600, "7")));
    // These two checks fix the starting state: position 1 is set but the list is empty. A cue that
    // took the position alone as proof of being on the break would stop early and leave the list
    // empty.
    ASSERT_EQ(m_split->GetCurrentBreakIndex(), 1);
    ASSERT_EQ(m_split->CurrentBreak()->Count(), 0);
    EXPECT_TRUE(m_split->BreakCueSD(At(36000), false, false));
    EXPECT_THAT(CurrentReferences(), ElementsAre("6", "7"));
    EXPECT_EQ(m_split->GetCurrentBreakIndex(), 1);
}

TEST_F(cSplitLogPlayerTest, LoadingKeepsMarkersAndPlayableItemsOnly) {
    AddCart("5", "Excluded", 8000 * 10, "Excluded=1\r\n");
    // Six lines share one time. Cart 88 does not exist and cart 5 is excluded, so both drop out.
    // TSTRETCH and 77 have no cart either, but stay as markers, which leaves four items in log
    // order.
    ASSERT_TRUE(Open(Line(36000, "6") + Line(36000, "88", "Missing") +
                     Line(36000, "TSTRETCH", "Stretch", "", 45) + Line(36000, "77", "**ALLOWOPTOUT**") +
                     Line(36000, "5") + Line(36000, "7")));
    // Raises all four flags first, so that finding them down afterwards shows the load cleared
    // them.
    m_split->CorrectBreak = m_split->NearEnd = m_split->ReachedExtro = m_split->AudioCompleted = true;
    ASSERT_TRUE(m_split->BreakCueSD(At(36000), true, true));
    EXPECT_THAT(CurrentReferences(), ElementsAre("6", "TSTRETCH", "77", "7"));
    EXPECT_EQ(m_split->CurrentBreak()->Item(1)->HDItem()->TimeStretchRatio(), 1);
    EXPECT_FALSE(m_split->CorrectBreak || m_split->NearEnd || m_split->ReachedExtro ||
                 m_split->AudioCompleted);
    EXPECT_GE(m_events.BreakChanged, 1);
    EXPECT_THAT(m_events.Displays, ElementsAre(true));

    // The cue hands the player only the items with media, with their references.
    const std::size_t mark = TraceMark();
    ASSERT_TRUE(m_split->BreakCueCurrentIntoPlayer());
    EXPECT_THAT(TracedSince(mark),
                ElementsAre("Start BreakCueCurrentIntoPlayer", "Check Break: 4 items",
                            "Calling Player.ListAddList : 2 items", "Calling Player.CueItems Volume 100",
                            "Finish BreakCueCurrentIntoPlayer"));
    const PlayerList& list = Log()->List();
    // The break holds four items but the player only two, so their positions differ: the player's
    // item 2 is the break's item 4. LogReference carries the break item's reference and ties the
    // two together.
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Item(1)->Item->Reference(), "6");
    EXPECT_EQ(list.Item(2)->Item->Reference(), "7");
    EXPECT_EQ(list.Item(2)->Description, "REF");
    EXPECT_EQ(list.Item(2)->LogReference, m_split->CurrentBreak()->Item(4)->ItemReference());
    EXPECT_EQ(m_split->LogStatus(), 11);
    EXPECT_EQ(m_split->CurrentAdvert, 1);
    // Cueing alone reports one item change, before anything plays. A play from closed therefore
    // gives at least two, one for the cue and one for the start.
    EXPECT_EQ(m_events.ItemChanged, 1);
}

TEST_F(cSplitLogPlayerTest, CueVolumeComesFromTheAudioProfile) {
    // The profile is stored before audio is initialised, and its 70 then reaches both the trace
    // and the player. The loading test above, which stores no profile, cues at 100.
    StoreAudioProfile("Studio-LumNetSplit01", {"null"}, {}, 70);
    ASSERT_TRUE(m_split->InitialiseAudio());
    ASSERT_TRUE(Open(Line(36000, "6")));
    ASSERT_TRUE(m_split->BreakCueSD(At(36000), true, false));
    ASSERT_TRUE(m_split->BreakCueCurrentIntoPlayer());
    EXPECT_TRUE(Traced("Calling Player.CueItems Volume 70"));
    EXPECT_EQ(Log()->Volume(), 70);
}

TEST_F(cSplitLogPlayerTest, CueFailuresResetThePlayer) {
    AddCart("9", "No audio", 0);
    // The two breaks fail at different steps. Cart 9 has media of length 0, so it enters the
    // player's list and fails when cued. A break of only TSTRETCH has nothing to add to the list,
    // so the add itself fails.
    const struct {
        const char* log;
        const char* failure;
    } cases[] = {{"9", "Player.List.CueItems Failed"}, {"TSTRETCH", "Player.ListAddList Failed"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(Open(Line(36000, c.log)));
        ASSERT_TRUE(m_split->BreakCueSD(At(36000), true, false));
        ASSERT_EQ(m_split->CurrentBreak()->Count(), 1);
        const std::size_t mark = TraceMark();
        EXPECT_FALSE(m_split->BreakCueCurrentIntoPlayer()) << c.log;
        const std::vector<std::string> lines = TracedSince(mark);
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.failure), lines.end()) << c.log;
        EXPECT_EQ(m_split->LogStatus(), 18);
        EXPECT_EQ(Log()->List().Count(), 0) << c.log; // nothing of the failed cue stays
        // Playing from closed cues the break first, so the same failure makes the play refuse as
        // well.
        EXPECT_FALSE(m_split->BreakPlay(false));
    }
}

// ---- Time stretch ----

TEST_F(cSplitLogPlayerTest, StretchRatioRules) {
    AddCart("1", "Fifty-nine", 8000 * 59);
    AddCart("3", "Seventy-five", 8000 * 75);
    AddCart("4", "Fourteen", 8000 * 14);
    AddCart("5", "Thirty and a half", 244000);
    // 43 s over this length is the ratio one single-precision step below 0.91.
    AddCart("8", "Forty-seven and a quarter", 378022);
    // One log line: the cart and the length the log allots to it. The lengths add up to the
    // required length, while the carts' real durations add up to the current length.
    struct Entry {
        const char* cart;
        float length;
    };
    // The ratio is required length over current length. In the first case two lines of 60 s hold
    // carts of 59 s: 120 s plus the 500 ms adjustment is 120.5, and 120.5 / 118 gives 1.021186,
    // inside the 10 percent bounds.
    const struct {
        const char* name;
        // A TSTRETCH entry sets the required length reached so far instead of adding to it. With
        // 20, TSTRETCH 45 and 20, the first 20 is replaced by 45 and the last 20 is added, giving
        // 65 s for 40 s of audio.
        std::vector<Entry> entries;
        bool stretch;
        // Milliseconds added to the required length, and they may be negative: 60 s with -250
        // becomes 59.75 s. A required length of exactly 30 s is left as it is.
        int32_t adjustMs;
        // Sets bounds on both sides of 1: 10 caps at 1.1 and 9 stops at 0.91. Values of 100 or
        // more act like 99, so 150 caps at 1.99 and the lower bound stays above 0. A negative
        // value acts like 0 and pins the ratio to 1.
        int16_t percentage;
        float ratio;
        // The complete stretch trace in order; it is empty when stretching is off. Figures are
        // printed to seven digits, so a ratio just under 0.91 also reads "0.91", and only the
        // capping line shows that it was out of bounds.
        std::vector<std::string> trace;
    } cases[] = {
        {"adjusted",
         {{"1", 60}, {"1", 60}},
         true,
         500,
         10,
         120.5f / 118.0f,
         {"TimeStretchRequired? - RequiredLength=120, CurrentLength=118",
          "TimeStretchAdjust? - RequiredLength=120.5, CurrentLength=118", "TimeStretchRatio 1.021186"}},
        {"capped",
         {{"3", 100}, {"3", 100}},
         true,
         0,
         10,
         1.1f,
         {"TimeStretchRequired? - RequiredLength=200, CurrentLength=150", "TimeStretchRatio 1.333333",
          "TimeStretchRatio capped to 1.1"}},
        {"exactly 30 s is not adjusted",
         {{"4", 15}, {"4", 15}},
         true,
         500,
         10,
         30.0f / 28.0f,
         {"TimeStretchRequired? - RequiredLength=30, CurrentLength=28", "TimeStretchRatio 1.071429"}},
        {"negative adjustment",
         {{"5", 30}, {"5", 30}},
         true,
         -250,
         10,
         59.75f / 61.0f,
         {"TimeStretchRequired? - RequiredLength=60, CurrentLength=61",
          "TimeStretchAdjust? - RequiredLength=59.75, CurrentLength=61", "TimeStretchRatio 0.9795082"}},
        {"stretch off", {{"3", 100}, {"3", 100}}, false, 500, 10, 1.0f, {}},
        {"the stretch item replaces what came before it",
         {{"6", 20}, {"TSTRETCH", 45}, {"6", 20}},
         true,
         0,
         80,
         65.0f / 40.0f,
         {"TimeStretchRequired? - RequiredLength=65, CurrentLength=40", "TimeStretchRatio 1.625"}},
        {"the bounds are the decimal fractions of the percentage",
         {{"8", 43}},
         true,
         0,
         9,
         0.91f,
         {"TimeStretchRequired? - RequiredLength=43, CurrentLength=47.25275", "TimeStretchRatio 0.91",
          "TimeStretchRatio capped to 0.91"}},
        {"a percentage of 100 or more keeps the ratio above 0",
         {{"6", 60}},
         true,
         0,
         150,
         1.99f,
         {"TimeStretchRequired? - RequiredLength=60, CurrentLength=20", "TimeStretchRatio 3",
          "TimeStretchRatio capped to 1.99"}},
        {"a negative percentage allows no stretch",
         {{"6", 20}},
         true,
         0,
         -10,
         1.0f,
         {"TimeStretchRequired? - RequiredLength=20, CurrentLength=20", "TimeStretchRatio 1"}},
    };
    for (const auto& c : cases) {
        std::string log;
        for (const Entry& entry : c.entries) {
            log += Line(36000, entry.cart, "T", "", entry.length);
        }
        ASSERT_TRUE(Open(log)) << c.name;
        // The ratio is worked out when the break is cued into the player, so the settings must be
        // in place before that call. They carry over from case to case, which is why each case
        // sets all three.
        m_settings->TimeStretchLogItems = c.stretch;
        m_settings->TimeStretchAdjustMS = c.adjustMs;
        m_settings->TimeStretchMaxPercentage = c.percentage;
        ASSERT_TRUE(m_split->BreakCueSD(At(36000), true, false));
        const std::size_t mark = TraceMark();
        ASSERT_TRUE(m_split->BreakCueCurrentIntoPlayer()) << c.name;
        // An exact comparison of floats. The expected values are written as the same
        // single-precision divisions or bounds, so a calculation in another order or precision may
        // fail in the last digit.
        EXPECT_EQ(Log()->TimeStretchRatio(), c.ratio) << c.name;
        EXPECT_THAT(StretchTrace(mark), ElementsAreArray(c.trace)) << c.name;
    }
}

TEST_F(cSplitLogPlayerTest, AStretchedBreakFillsItsRequiredLength) {
    AddCart("1", "Fifty-nine", 8000 * 59);
    m_settings->TimeStretchLogItems = true;
    m_settings->TimeStretchAdjustMS = 500;
    m_settings->TimeStretchMaxPercentage = 10;
    ASSERT_TRUE(Open(Line(36000, "1", "A", "", 60) + Line(36000, "1", "B", "", 60)));
    ASSERT_TRUE(m_split->BreakCueSD(At(36000), true, false));
    // Nothing was cued beforehand. The play does the cue itself, and the stretch is applied on
    // that path too.
    ASSERT_TRUE(m_split->BreakPlay(false));
    // The remaining time is counted in stretched seconds: 118 s of audio at the ratio 120.5 / 118
    // takes 120.5 s.
    EXPECT_NEAR(Log()->SecondsRemaining(), 120.5, 0.01);
    // The second advert starts when the first, stretched, ends.
    const SDate second = m_split->CurrentBreak()->Item(2)->StartSD();
    const SDate first = m_split->CurrentBreak()->Item(1)->StartSD();
    // The first advert's 59 s stretch to 59 * 120.5 / 118 = 60.25 s. Start times built from the
    // plain cart lengths would be 1.25 s too early.
    EXPECT_NEAR(second.Seconds - first.Seconds, 59 * 120.5 / 118, 0.01);
}

// ---- Playing, dumping, clearing and re-cueing ----

TEST_F(cSplitLogPlayerTest, PlayFromClosedCuesStampsAndFollowsTheList) {
    ASSERT_TRUE(Open(Line(36000, "6") + Line(36000, "7")));
    ASSERT_TRUE(m_split->BreakCueSD(At(36000), true, false));
    ASSERT_EQ(m_split->LogStatus(), 18);
    m_events = {};
    EXPECT_TRUE(m_split->BreakPlay(true));
    EXPECT_EQ(m_split->LogStatus(), 5);
    EXPECT_EQ(m_split->CurrentAdvert, 1);
    EXPECT_GE(m_events.ItemChanged, 2); // cued, then started
    EXPECT_THAT(m_events.Displays, ElementsAre(true));
    // The manual clock has not moved since the play began, so the stamped start can be compared
    // for equality without a tolerance.
    const SDate now = DateTimeHelper::NowSD();
    const LogItemPtr first = m_split->CurrentBreak()->Item(1);
    const LogItemPtr second = m_split->CurrentBreak()->Item(2);
    EXPECT_EQ(first->StartSD().Day, now.Day);
    EXPECT_EQ(first->StartSD().Seconds, now.Seconds);
    EXPECT_EQ(second->StartSD().Seconds, now.Seconds + 20);

    // The player's list events reach the split.
    Advance(21);
    EXPECT_EQ(m_split->CurrentAdvert, 2);

    // Playing already: refused, and the play runs on.
    const std::size_t mark = TraceMark();
    // The refusal must come before any cue or stamp, as the trace shows by ending there. A second
    // play request would otherwise restart a running break.
    EXPECT_FALSE(m_split->BreakPlay(false));
    EXPECT_THAT(TracedSince(mark), ElementsAre("(1) BreakPlay", "(1) BreakPlay:Log Running so ignoring"));
    EXPECT_EQ(m_split->LogStatus(), 5);
    EXPECT_EQ(m_split->CurrentAdvert, 2);
}

TEST_F(cSplitLogPlayerTest, PlayFromCuedOrPausedPlaysWhatIsHeld) {
    ASSERT_TRUE(Open(Line(36000, "6") + Line(36000, "7")));
    ASSERT_TRUE(m_split->BreakCueSD(At(36000), true, false));
    ASSERT_TRUE(m_split->BreakCueCurrentIntoPlayer());
    std::size_t mark = TraceMark();
    EXPECT_TRUE(m_split->BreakPlay(false));
    // A cue would add its own "Start BreakCueCurrentIntoPlayer" line. The single trace line shows
    // that the held break was started without loading it again.
    EXPECT_THAT(TracedSince(mark), ElementsAre("(1) BreakPlay"));
    Advance(5);
    ASSERT_TRUE(Log()->PauseItem());
    ASSERT_EQ(m_split->LogStatus(), 9);
    mark = TraceMark();
    EXPECT_TRUE(m_split->BreakPlay(false));
    EXPECT_THAT(TracedSince(mark), ElementsAre("(1) BreakPlay"));
    EXPECT_EQ(m_split->LogStatus(), 5);
    // The two carts make 30 s and 5 s were played before the pause, so 25 s remain. A restart from
    // the top would show 30.
    EXPECT_NEAR(Log()->SecondsRemaining(), 25, 0.01);
}

TEST_F(cSplitLogPlayerTest, PlayRefusals) {
    std::size_t mark = TraceMark();
    EXPECT_FALSE(m_split->BreakPlay(false)); // no log
    EXPECT_THAT(TracedSince(mark), ElementsAre("(1) BreakPlay"));

    ASSERT_TRUE(Open(Line(36000, "88", "Missing")));
    ASSERT_TRUE(m_split->BreakCueSD(At(36000), true, false));
    // The cue succeeds because the log has a break at that time, but its only cart does not exist
    // and the loaded list is empty. The play refuses on the empty list before it reaches the
    // player.
    EXPECT_EQ(m_split->CurrentBreak()->Count(), 0);
    mark = TraceMark();
    EXPECT_FALSE(m_split->BreakPlay(false));
    EXPECT_THAT(TracedSince(mark),
                ElementsAre("(1) BreakPlay", "(1) BreakPlay:No Adverts in current break so exit"));
    EXPECT_EQ(m_split->LogStatus(), 18);
}

TEST_F(cSplitLogPlayerTest, DumpInEachPlayerState) {
    ASSERT_TRUE(Open(Line(36000, "6") + Line(36000, "7")));
    for (const int32_t status : {18, 11, 5}) {
        // Forced, because the dump empties the list but leaves the position on this break. The
        // forced cue rebuilds the list for the next state.
        ASSERT_TRUE(m_split->BreakCueSD(At(36000), true, false));
        if (status == 11) {
            ASSERT_TRUE(m_split->BreakCueCurrentIntoPlayer());
        } else if (status == 5) {
            ASSERT_TRUE(m_split->BreakPlay(false));
        }
        ASSERT_EQ(m_split->LogStatus(), status);
        m_split->CorrectBreak = m_split->NearEnd = m_split->ReachedExtro = m_split->AudioCompleted = true;
        m_events = {};
        const std::size_t mark = TraceMark();
        m_split->BreakDump(true);
        if (status == 18) {
            // Closed already: nothing but the trace.
            EXPECT_THAT(TracedSince(mark), ElementsAre("(1) BreakDump"));
            EXPECT_EQ(m_split->CurrentBreak()->Count(), 2);
            // A dump of a closed player returns early, so even the flags raised above stay up and
            // the loaded break is kept.
            EXPECT_TRUE(m_split->NearEnd);
            EXPECT_EQ(m_events.BreakChanged, 0);
            continue;
        }
        EXPECT_EQ(m_split->LogStatus(), 18) << status;
        EXPECT_EQ(m_split->CurrentBreak()->Count(), 0);
        EXPECT_FALSE(m_split->NearEnd);
        EXPECT_FALSE(m_split->ReachedExtro);
        // A dump lowers NearEnd and ReachedExtro only. CorrectBreak and AudioCompleted keep their
        // value, unlike a load or a re-cue, which lowers all four.
        EXPECT_TRUE(m_split->CorrectBreak);
        EXPECT_TRUE(m_split->AudioCompleted);
        EXPECT_EQ(m_events.BreakChanged, 1);
        EXPECT_THAT(m_events.Displays, ElementsAre(false));
        // The break stays current by position.
        EXPECT_EQ(m_split->GetCurrentBreakIndex(), 1);
        EXPECT_EQ(m_split->GetCurrentBreakDate().Seconds, 36000);
    }
}

TEST_F(cSplitLogPlayerTest, TheCloseIsReportedWithTheBreakAlreadyReplaced) {
    ASSERT_TRUE(Open(Line(36000, "6") + Line(36000, "7") + "\r\n" + Line(39600, "7")));
    std::vector<std::vector<std::string>> seen;
    // Records what the current break holds at the moment the player reports its close, so the
    // order of clearing and closing becomes visible. The handler refers to a local vector and is
    // removed before that is checked.
    const int32_t id = Log()->AddPlayerEventHandler([this, &seen](PlayerEventArgs& args) {
        if (args.EventReference == 18) {
            seen.push_back(CurrentReferences());
        }
    });
    ASSERT_TRUE(m_split->BreakCueSD(At(36000), true, false));
    ASSERT_TRUE(m_split->BreakPlay(false));
    // The break is emptied before the player is closed, so the first record is an empty list. In
    // the other order it would hold "6" and "7".
    m_split->BreakDump(false); // closed while the break is already cleared
    ASSERT_TRUE(m_split->BreakCueSD(At(39600), true, false));
    ASSERT_TRUE(m_split->BreakCueCurrentIntoPlayer());
    // Without eject the player stays cued with the old content while the split's list is emptied
    // and then loaded again. The next cue has to close the player first, and that close is the
    // second record, made with "7" already current.
    m_split->BreakClear(false, false); // the player keeps what it holds
    m_split->BreakLoadCurrent(false);
    ASSERT_TRUE(m_split->BreakCueCurrentIntoPlayer()); // closed while the new break is current
    Log()->RemovePlayerEventHandler(id);
    EXPECT_THAT(seen, ElementsAre(std::vector<std::string>{}, std::vector<std::string>{"7"}));
}

TEST_F(cSplitLogPlayerTest, ClearWithoutEjectLeavesThePlayRunning) {
    ASSERT_TRUE(Open(Line(36000, "6")));
    ASSERT_TRUE(m_split->BreakCueSD(At(36000), true, false));
    ASSERT_TRUE(m_split->BreakPlay(false));
    const std::size_t mark = TraceMark();
    // The first argument decides whether the player is ejected, the second is traced as the log
    // display update. Here only the split's list is emptied; the audio and the position stay.
    m_split->BreakClear(false, false);
    EXPECT_THAT(TracedSince(mark), ElementsAre("(1) BreakClear:UpdateLogDisplay:No"));
    EXPECT_EQ(m_split->LogStatus(), 5);
    EXPECT_EQ(m_split->CurrentBreak()->Count(), 0);
    EXPECT_EQ(m_split->GetCurrentBreakIndex(), 1);
}

TEST_F(cSplitLogPlayerTest, ReCueReloadsTheBreakAndLeavesThePlayerClosed) {
    ASSERT_TRUE(Open(Line(36000, "6") + Line(36000, "7")));
    for (const int32_t status : {18, 11, 5}) {
        ASSERT_TRUE(m_split->BreakCueSD(At(36000), true, false));
        if (status == 11) {
            ASSERT_TRUE(m_split->BreakCueCurrentIntoPlayer());
        } else if (status == 5) {
            ASSERT_TRUE(m_split->BreakPlay(false));
        } else {
            // Empties the list as well, so in this state the re-cue has to load the break from its
            // position alone.
            m_split->BreakClear(true, false);
        }
        const ItemListPtr before = m_split->CurrentBreak();
        m_split->NearEnd = m_split->ReachedExtro = m_split->AudioCompleted = m_split->CorrectBreak = true;
        m_events = {};
        m_split->BreakReCueCurrent(true);
        EXPECT_EQ(m_split->LogStatus(), 18) << status;
        EXPECT_THAT(CurrentReferences(), ElementsAre("6", "7"));
        // The re-cue builds a new list even though the references are the same, so a list pointer
        // taken earlier no longer stands for the current break.
        EXPECT_NE(m_split->CurrentBreak(), before);
        EXPECT_FALSE(m_split->NearEnd || m_split->ReachedExtro || m_split->AudioCompleted ||
                     m_split->CorrectBreak);
        EXPECT_EQ(m_events.Displays.back(), true);
    }
}

// ---- Audio running ----

class cSplitAudioRunningTest : public cSplitLogPlayerTest {
protected:
    void SetUp() override {
        cSplitLogPlayerTest::SetUp();
        AddCart("900", "Bed", 8000 * 60);
        // The extro is reached 2 s into a 10 s cart, which leaves a long stretch where the player
        // still runs but is past its extro.
        AddCart("901", "Early extro", 8000 * 10, "Extro=2\r\n");
        // Group 5 mutes and group 6 has no Mute entry, which counts as not muting. The file must
        // exist before ReadCartGroupInfo reads it.
        WriteFile("Profiles/Studio/Lumora Network v4.5/CartGroups.ini",
                  "[CartGroup5]\r\nMute=1\r\n[CartGroup6]\r\nName=Loud\r\n");
        m_groups.ReadCartGroupInfo();
        m_services.Groups = &m_groups;
    }

    // Plays the cart in split-group player 1..4 under the tag.
    void PlayGroup(int16_t player, const std::string& tag, const std::string& cart = "900") {
        // Group players 1 to 4 are the split's players 2 to 5, hence the + 1. The flag set through
        // SetCGReachedExtro uses the group number without that shift.
        const PlayerPtr engine = PlayerOf(*m_split, player + 1);
        // A failed ASSERT leaves only this helper, not the test that called it, so the checks
        // after the call still run.
        ASSERT_TRUE(engine->PlayItem(MediaDatabase->GetItem(cart)));
        engine->SetTag(tag);
    }
    void StopAll() {
        for (int32_t n = 1; n <= 5; ++n) {
            PlayerOf(*m_split, n)->CloseItem(0);
        }
    }

    FakeSplitsServices m_services;
    cCartGroups m_groups;
};

TEST_F(cSplitAudioRunningTest, GroupPlayersCountOnlyUnderAGroupTag) {
    // The tag must begin with "GRP:" in capitals, followed by a number whose whole part is from 1
    // to 400. Leading blanks and trailing text are tolerated, so " 7" and "12abc" count. 4.6
    // counts, while 0.4 comes to 0 and does not.
    const struct {
        const char* tag;
        bool running;
    } cases[] = {{"GRP:5", true},     {"grp:5", false},   {"Grp:5", false},  {"GRP:0", false},
                 {"GRP:400", true},   {"GRP:401", false}, {"GRP:4.6", true}, {"GRP:0.4", false},
                 {"GRP: 7", true},    {"GRP:", false},    {"XGRP:5", false}, {"GRP:-3", false},
                 {"GRP:12abc", true}, {"", false}};
    for (const auto& c : cases) {
        PlayGroup(2, c.tag);
        EXPECT_EQ(m_split->IsAudioRunning(), c.running) << c.tag;
        // Closes the player between cases; one left running under a valid tag would make the next
        // case report audio.
        StopAll();
    }
}

TEST_F(cSplitAudioRunningTest, AGroupPlayerPastItsExtroOrReportedAtItDoesNotCount) {
    PlayGroup(1, "GRP:5");
    EXPECT_TRUE(m_split->IsAudioRunning());
    // The report alone is enough: the player goes on playing under a valid tag but no longer
    // counts. It is taken back below so that the flag does not reach the second half of the test.
    m_split->SetCGReachedExtro(1, true);
    EXPECT_FALSE(m_split->IsAudioRunning());
    m_split->SetCGReachedExtro(1, false);
    StopAll();

    PlayGroup(4, "GRP:5", "901");
    EXPECT_TRUE(m_split->IsAudioRunning());
    Advance(3);
    // After 3 s the cart is past its extro but still playing, so the status stays 5. Only the play
    // state, now 20, tells the two phases apart, and a query on the status alone would still count
    // it.
    ASSERT_EQ(PlayerOf(*m_split, 5)->Status(), 5);
    EXPECT_EQ(PlayerOf(*m_split, 5)->PlayState(), 20);
    EXPECT_FALSE(m_split->IsAudioRunning());
    EXPECT_FALSE(m_split->IsMutableAudioRunning());
}

TEST_F(cSplitAudioRunningTest, TheLogPlayerCountsUntilItsExtroIsReported) {
    EXPECT_FALSE(m_split->IsAudioRunning());
    ASSERT_TRUE(Log()->CueItem(MediaDatabase->GetItem("900")));
    EXPECT_FALSE(m_split->IsAudioRunning()); // cued only
    // With no item given, the player starts what it has cued.
    ASSERT_TRUE(Log()->PlayItem(nullptr));
    EXPECT_TRUE(m_split->IsAudioRunning());
    // The log player drops out on the split's flag although its audio runs on.
    m_split->ReachedExtro = true;
    EXPECT_FALSE(m_split->IsAudioRunning());
}

TEST_F(cSplitAudioRunningTest, MutableAudioFollowsTheMuteSettings) {
    ASSERT_TRUE(Log()->PlayItem(MediaDatabase->GetItem("900")));
    // For the log player this setting alone decides whether running audio is mutable.
    // IsAudioRunning ignores it.
    m_settings->SourceMuteDuringLogPlay = false;
    EXPECT_TRUE(m_split->IsAudioRunning());
    EXPECT_FALSE(m_split->IsMutableAudioRunning());
    m_settings->SourceMuteDuringLogPlay = true;
    EXPECT_TRUE(m_split->IsMutableAudioRunning());
    StopAll();

    // Off again, so a true result from here on can come only from the cart group's Mute entry.
    m_settings->SourceMuteDuringLogPlay = false;
    PlayGroup(3, "GRP:6"); // a group that does not mute
    EXPECT_TRUE(m_split->IsAudioRunning());
    EXPECT_FALSE(m_split->IsMutableAudioRunning());
    StopAll();
    PlayGroup(3, "GRP:5"); // a group that mutes
    EXPECT_TRUE(m_split->IsMutableAudioRunning());
    // The group is looked up at each query, so removing the definitions takes effect on a player
    // that is already running. Its tag is still valid, so it goes on counting as audio.
    m_services.Groups = nullptr; // no definitions: nothing mutes
    EXPECT_FALSE(m_split->IsMutableAudioRunning());
    EXPECT_TRUE(m_split->IsAudioRunning());
}

TEST_F(cSplitAudioRunningTest, ASplitWithoutPlayersRunsNothing) {
    m_split->TerminateAudio();
    // Switched on so that the false result below comes from having no players and not from the
    // setting.
    m_settings->SourceMuteDuringLogPlay = true;
    EXPECT_FALSE(m_split->IsAudioRunning());
    EXPECT_FALSE(m_split->IsMutableAudioRunning());
    // With no log player the status is 0, which is distinct from 18, the state of a player that
    // exists but is closed.
    EXPECT_EQ(m_split->LogStatus(), 0);
    EXPECT_FALSE(m_split->BreakCueCurrentIntoPlayer());
    // Dump and clear have no result to check here; they only have to return when there is no
    // player to close.
    m_split->BreakDump(true);
    m_split->BreakClear(true, false);
}

} // namespace
