// The split's handling of its players' events on the manual clock: progress reports to the
// coordinator, the break position, play-log records and their completion, reconcile lines
// at the close and the extro, marker actions on the hardware lines and the engine's close
// requests.
#include "SplitTest.h"
#include "foundation/BreakReferences.h"

#include "foundation/PlayLogFile.h"
#include "foundation/Tools45_Common.h"
#include "foundation/cAiredBreaks.h"
#include "foundation/cHeldRecords.h"
#include "hardware/Hardware3Services.h"
#include "hardware/Hardware3_FN.h"
#include "platform/BackgroundWriter.h"
#include "platform/Clock.h"
#include "platform/FileHelper.h"
#include "platform/SystemInfoHelper.h"
#include "playout/Directory.h"
#include "playout/PlayLog.h"
#include "playout/Playout.h"
#include "split/ISplitsServices.h"
#include "support/fakes/FakeSplitsServices.h"

#include <gmock/gmock.h>

#include <sstream>

// Hands the split's handler an event as the engine would raise it.
class cSplitPlayerEventAccess {
public:
    // The event goes straight into the split's handler, past the player's own list of handlers, so
    // a player changes only through what the split does in response. A test chooses the three
    // fields set here; the others keep the defaults of PlayerEventArgs.
    static void Raise(cSplit& split, int16_t player, int32_t code, float value1 = 0) {
        PlayerEventArgs args;
        args.PlayerReference = player;
        args.EventReference = code;
        args.sValue1 = value1;
        split.OnPlayerEvent(args);
    }
};

namespace {

// The note's text of what a break whose items carry that one scheduler reference is.
std::string ReferencesOf(const std::string& reference) {
    // A reference shared by several items counts once: the break of 101, 102 and 103, all carrying
    // REF, is expected to give the text of this single hash.
    return BreakReferences::Text({BreakReferences::HashOf(reference)});
}

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Accepts each record and answers true, so nothing counts as a failed write and Records keeps the
// order in which the plays were logged.
class RecordingPlayLogWriter : public PlayLogWriter {
public:
    std::vector<PlayLogRecord> Records;
    bool Write(const PlayLogRecord& record) override {
        Records.push_back(record);
        return true;
    }
};

// The real hardware lines, with every line set also written into a list of calls.
class RecordingHardware : public Hardware3Services {
public:
    // The list stays the caller's and must outlive this object. The marker test hands in the
    // coordinator's own Calls, so line settings, reports and followed events stand in one common
    // order.
    explicit RecordingHardware(std::vector<std::string>& calls) : m_calls(calls) {}
    bool SetHardware(int16_t HardwareNo, int32_t NewValue) override {
        m_calls.push_back("Set " + std::to_string(HardwareNo) + " " + std::to_string(NewValue));
        return Hardware3Services::SetHardware(HardwareNo, NewValue);
    }

private:
    std::vector<std::string>& m_calls;
};

// Counts the split's notices of a changed break item. The object lives on the test's stack, so
// each test takes it off the split again before it goes out of scope.
class CountingEvents : public cSplitEvents {
public:
    int32_t ItemChanges = 0;
    void CurrentBreakItemChanged() override { ++ItemChanges; }
};

// Shared ground for the tests: one configured split, a fake coordinator, a play log kept in memory
// and a clock that moves only when a test moves it. The coordinator's Calls is the central record.
// Reports land there as text, Follow adds player events and RecordingHardware adds line settings,
// so a single comparison checks both content and order.
class cSplitPlayerEventsTest : public SplitTest {
protected:
    void SetUp() override {
        SplitTest::SetUp();
        Hardware3_FN::ResetForTests();
        // Several tests compare trace lines word for word, so the debug level is raised before the
        // split is configured and begins to trace.
        GeneralHelper::SetDebugLevel(10);
        Configure(m_split);
        ASSERT_NE(m_split.Players(), nullptr);
        // The day comes from the test clock, which the file names below show to stand at 14
        // December 2026 (AD261214). Breaks are cued by this day together with their second of the
        // day.
        m_today = DateTimeHelper::NowSD().Day;
        PlayoutSystem = std::make_shared<Playout>();
        // The selected station is what the records later carry as StationId 7.
        PlayoutSystem->SelectStation("7");
        PlayoutSystem->PlayLog()->SetWriter(m_playLog);
        // Reconcile lines are written only with this setting on; one test turns it off again to
        // see the refusal traced.
        Settings->GenerateLogFiles = true;
    }

    void TearDown() override {
        // The callback may hold references to a test's locals, which are gone by now. It is
        // dropped before the audio is terminated, so no report raised on the way down can run it.
        m_splits.OnReport = nullptr;
        m_split.TerminateAudio();
        Hardware3_FN::ResetForTests();
        SplitTest::TearDown();
    }

    // A cart of whole seconds with the title "Title <reference>" and more [Item] keys or
    // sections after it.
    void Cart(const std::string& reference, double seconds, const std::string& more = "") {
        // The length is handed over at 8000 to the second, so a cart of 20 s gets 160000. A
        // fraction left after the multiplication is cut off.
        AddCart(reference, "", static_cast<int32_t>(seconds * 8000));
        // The text in more continues the [Item] section until it opens one of its own: "Extro=1.5"
        // is still an item key, while "[Markers]" starts a new section.
        WriteFile("Media/" + reference + ".ini", "[Item]\r\nTitle=Title " + reference + "\r\n" + more);
    }

    static HDItemPtr Item(const std::string& reference) { return MediaDatabase->GetItem(reference, 3, 0); }

    // The events the tests follow, written into the coordinator's calls after the split has
    // handled them, so every report stands just before the event that made it.
    void Follow(cSplit& split) {
        // Handlers run in the order they were added, and the split adds its own while it is being
        // configured. Follow must therefore come after Configure, or the event text would stand
        // before the reports it caused. The split is captured by reference and has to live as long
        // as its players raise events.
        split.Players()->AddPlayerEventHandler([this, &split](PlayerEventArgs& args) {
            const int32_t code = args.EventReference;
            std::string text = "evt " + std::to_string(args.PlayerReference) + " " + std::to_string(code);
            // These two events carry a place in the list as their value, so it is added to the
            // text: "evt 1 225 3" is player 1 finishing the item in place 3.
            if (code == PlayerEventCode::ListPositionChanged || code == PlayerEventCode::ListItemFinished) {
                text += " " + std::to_string(static_cast<int32_t>(args.sValue1));
            }
            if (code == PlayerEventCode::ListPositionChanged) {
                // Read while the event is being handled, this shows that the split has already
                // moved its break position by the time later handlers hear of the change.
                AdvertsSeen.push_back(split.CurrentAdvert);
            }
            if (code == PlayerStatus::Closed || code == PlayerEventCode::ExtroReached ||
                code == PlayerEventCode::ListPositionChanged || code == PlayerEventCode::ListItemFinished ||
                ItemMarkerAction::IsMarkerCode(code)) {
                m_splits.Calls.push_back(text);
            }
        });
    }

    // The coordinator's latches: the first report of each kind sets the split's flag.
    void Latch(cSplit& split) {
        // Each report is taken apart as words. "CGNearEnd 1 2 1.90" gives the kind, split 1 and
        // group 2, whereas "NearEnd 1 4.90" has no group, so the word after the split number is
        // left unread. The split number is not compared: the flag is set on the captured split,
        // whichever split reported. The callback replaces an earlier one and must be cleared
        // before that split is destroyed.
        m_splits.OnReport = [&split](const std::string& call) {
            std::istringstream words(call);
            std::string kind;
            int32_t number = 0;
            int32_t group = 0;
            words >> kind >> number;
            if (kind.rfind("CG", 0) == 0) {
                words >> group;
            }
            const auto g = static_cast<int16_t>(group);
            if (kind == "NearEnd") {
                split.NearEnd = true;
            } else if (kind == "Extro") {
                split.ReachedExtro = true;
            } else if (kind == "Completed") {
                split.AudioCompleted = true;
            } else if (kind == "CGNearEnd") {
                split.SetCGNearEnd(g, true);
            } else if (kind == "CGExtro") {
                split.SetCGReachedExtro(g, true);
            } else if (kind == "CGCompleted") {
                split.SetCGAudioCompleted(g, true);
            }
        };
    }

    // Moves the clock on in steps of 0.1 s, ticking the split's players after each.
    static void Run(cSplit& split, double seconds) {
        // Adding 0.5 before the cast rounds to the nearest step, so a product that lands a hair
        // below a whole number does not lose a tick: 1.5 s gives 15 steps. Each step moves the
        // clock first, so the first tick already sees 0.1 s played.
        for (int32_t step = 0; step < static_cast<int32_t>(seconds * 10 + 0.5); ++step) {
            Clock::Advance(0.1);
            split.Players()->Tick();
        }
    }

    // The calls that are reports, without the events followed.
    std::vector<std::string> Reports() const {
        std::vector<std::string> reports;
        for (const std::string& call : m_splits.Calls) {
            if (call.rfind("evt ", 0) != 0 && call.rfind("Set ", 0) != 0) {
                reports.push_back(call);
            }
        }
        return reports;
    }

    // The day's reconcile file in the source folder, line by line.
    std::vector<std::string> ReconcileLines(const std::string& name = "src/AD261214.rec") const {
        std::vector<std::string> lines;
        const std::string text = ReadFile(name);
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = text.find("\r\n", start);
            // At a last line without a line break, end is npos and the huge length is cut by
            // substr to what is left, so the line is still returned. An empty file gives no lines,
            // which the tests use to see that nothing was written.
            lines.push_back(text.substr(start, end - start));
            start = end == std::string::npos ? text.size() : end + 2;
        }
        return lines;
    }

    // Today's working log with one break at 10:00 of the carts, each 30 s in the log.
    void WriteBreak(const std::vector<std::string>& carts) {
        std::string text;
        for (const std::string& cart : carts) {
            // Each line gets the same time, 36000 s or 10:00:00, which is what makes them one
            // break. The file is written anew, so a later call replaces the former break.
            text += Line(36000, cart, cart == "TSTRETCH" ? "<< Time Stretch >>" : "Log " + cart);
        }
        WriteFile("work/AD261214.log", text);
    }

    // Plays the carts as a split group's list on player 2, as the cart groups do.
    PlayerPtr PlayGroupList(const std::vector<std::string>& carts) {
        // Player 2 is the split's group 1: the group number in the reports is the player number
        // less one.
        const PlayerPtr player = PlayerOf(m_split, 2);
        MediaItemList list;
        for (std::size_t n = 0; n < carts.size(); ++n) {
            list.Add(Item(carts[n]), 1, 0, "S" + std::to_string(n + 1), 0, true);
        }
        // The checks are EXPECT because an ASSERT returns without a value and cannot stand in a
        // function that returns a player. Playing nullptr starts what has just been cued instead
        // of naming an item.
        EXPECT_TRUE(player->ListAddList(list));
        EXPECT_TRUE(player->List().CueItems(100));
        EXPECT_TRUE(player->PlayItem(nullptr));
        return player;
    }

    bool CueAndPlayBreak() {
        // The break is played only if cueing it succeeded, so a false result can come from either
        // step.
        return m_split.BreakCueSD(SDate{m_today, 36000}, true, false) && m_split.BreakPlay(false);
    }

    cSplit m_split;
    FakeSplitsServices m_splits;
    std::shared_ptr<RecordingPlayLogWriter> m_playLog = std::make_shared<RecordingPlayLogWriter>();
    std::vector<int16_t> AdvertsSeen;
    int32_t m_today = 0;
};

// A split that has its audio but has not read its settings still has number 0. One player runs a 1
// s cart to its close and another gets a close request, so both the playing and the closing side
// of the handler are tried, and neither may leave a report, a record or a trace.
TEST_F(cSplitPlayerEventsTest, EventsBeforeTheSplitNumberIsSetAreIgnored) {
    Settings->LogCartGroupPlays = true;
    Cart("1", 1);
    cSplit unnumbered;
    ASSERT_TRUE(unnumbered.InitialiseAudio());
    ASSERT_EQ(unnumbered.SplitNumber(), 0);
    const PlayerPtr player = PlayerOf(unnumbered, 2);
    ASSERT_TRUE(player->PlayItem(Item("1")));
    Run(unnumbered, 1.5);
    ASSERT_EQ(player->Status(), PlayerStatus::Closed);

    ASSERT_TRUE(PlayerOf(unnumbered, 3)->PlayItem(Item("1")));
    // With a numbered split this code closes the player, as a later test shows. Here the player
    // goes on playing, so the event was dropped before it was acted on.
    cSplitPlayerEventAccess::Raise(unnumbered, 3, 91);
    EXPECT_EQ(PlayerOf(unnumbered, 3)->Status(), PlayerStatus::Playing);

    EXPECT_THAT(m_splits.Calls, IsEmpty());
    EXPECT_THAT(m_playLog->Records, IsEmpty());
    for (const std::string& line : TraceTexts()) {
        // rfind with start 0 finds the text only at the very beginning of the line, so a "Split 0"
        // further in would not fail the test.
        EXPECT_NE(line.rfind("Split 0", 0), 0u) << line;
    }
    unnumbered.TerminateAudio();
}

// The limit is strict: after 10.01 s of a 20 s cart 9.99 s remain and are reported, after 10.0 s
// exactly 10 remain and are not. With the flag already set the same 9.99 s stay silent. The log
// player and a group player are tried alike, each with its own flag.
TEST_F(cSplitPlayerEventsTest, TheTickReportsANearEndBelowTenSecondsOnce) {
    Cart("20", 20);
    const struct {
        int16_t player;
        double seconds;
        bool latched;
        const char* report; // "" for none
    } cases[] = {
        {1, 10.01, false, "NearEnd 1 9.99"},     {1, 10.0, false, ""}, {1, 10.01, true, ""},
        {2, 10.01, false, "CGNearEnd 1 1 9.99"}, {2, 10.0, false, ""}, {2, 10.01, true, ""},
    };
    for (const auto& c : cases) {
        const PlayerPtr player = PlayerOf(m_split, c.player);
        // Both flags are set in each round, so that nothing latched for one player carries over
        // into a case for the other.
        m_split.NearEnd = c.player == 1 && c.latched;
        m_split.SetCGNearEnd(1, c.player == 2 && c.latched);
        ASSERT_TRUE(player->PlayItem(Item("20")));
        m_splits.Calls.clear();
        // One jump and one tick give the exact time left that the case asks for; steps of 0.1 s
        // would report at the first tick below ten.
        Clock::Advance(c.seconds);
        player->Tick();
        if (c.report[0] == '\0') {
            EXPECT_THAT(m_splits.Calls, IsEmpty()) << c.player << " " << c.seconds;
        } else {
            EXPECT_THAT(m_splits.Calls, ElementsAre(c.report)) << c.player << " " << c.seconds;
        }
        // The close makes reports of its own; they are wiped when the next round clears the calls.
        player->CloseItem(0);
    }
}

// Cued at 15 s of 20 s, the item has 5 s left and is below the limit before it has begun. Only its
// status keeps it quiet, and once it plays the same tick reports 5.00.
TEST_F(cSplitPlayerEventsTest, ACuedSplitGroupPlayerReportsNoNearEnd) {
    Cart("20", 20);
    const PlayerPtr player = PlayerOf(m_split, 2);
    ASSERT_TRUE(player->CueToPosition(15, Item("20"), false));
    ASSERT_EQ(player->Status(), PlayerStatus::Cued);
    ASSERT_LT(player->SecondsRemaining(), 10);
    m_splits.Calls.clear();
    // The tick is handed to the handler directly, so the result does not depend on whether the
    // engine ticks a player that is merely cued.
    cSplitPlayerEventAccess::Raise(m_split, 2, PlayerEventCode::Tick);
    EXPECT_THAT(m_splits.Calls, IsEmpty());

    ASSERT_TRUE(player->PlayItem(nullptr));
    m_splits.Calls.clear();
    cSplitPlayerEventAccess::Raise(m_split, 2, PlayerEventCode::Tick);
    EXPECT_THAT(m_splits.Calls, ElementsAre("CGNearEnd 1 1 5.00"));
}

// Five adverts of 1 s run as one list. The extro and the close each report near end and extro. The
// end of the last advert reports them once more, but not when the log also holds a TSTRETCH line.
TEST_F(cSplitPlayerEventsTest, TheLastAdvertOfABreakReportsItsEndUnlessTheBreakHoldsAStretchItem) {
    for (const std::string cart : {"101", "102", "103", "104", "105"}) {
        Cart(cart, 1);
    }
    for (const bool stretch : {false, true}) {
        SCOPED_TRACE(stretch ? "with TSTRETCH" : "without TSTRETCH");
        std::vector<std::string> carts = {"101", "102", "103", "104", "105"};
        if (stretch) {
            carts.push_back("TSTRETCH");
        }
        WriteBreak(carts);
        cSplit split;
        Configure(split);
        Follow(split);
        Latch(split);
        CountingEvents events;
        split.AddEventHandler(&events);
        // Marks a break play as running with the coordinator; without it the close of the log
        // player makes no reports.
        m_splits.Running = true;
        ASSERT_TRUE(split.BreakCueSD(SDate{m_today, 36000}, true, false));
        ASSERT_TRUE(split.BreakPlay(false));
        // What cueing and starting the break raised is wiped here, so the counts below cover only
        // the four moves from the first advert to the fifth.
        m_splits.Calls.clear();
        AdvertsSeen.clear();
        events.ItemChanges = 0;
        Run(split, 6);

        // The first tick comes 0.1 s into a list of 5 s, so 4.90 s remain. The figure is for the
        // whole list, not for the advert playing, and the latch then keeps later ticks quiet.
        std::vector<std::string> expected = {"NearEnd 1 4.90"};
        for (int32_t position = 1; position <= 4; ++position) {
            // An advert's end (225) comes before the move to the next place (224): 225 1, 224 2,
            // 225 2, 224 3 and so on.
            expected.push_back("evt 1 225 " + std::to_string(position));
            expected.push_back("evt 1 224 " + std::to_string(position + 1));
        }
        // Near end and extro are reported again here although the latch has set their flags: the
        // flags hold back the tick's report, not these.
        expected.insert(expected.end(), {"NearEnd 1 0.10", "Extro 1", "evt 1 61"});
        if (!stretch) {
            expected.insert(expected.end(), {"NearEnd 1 0.10", "Extro 1"});
        }
        expected.insert(expected.end(),
                        {"evt 1 225 5", "NearEnd 1 0.10", "Extro 1", "Completed 1", "evt 1 18"});
        EXPECT_THAT(m_splits.Calls, ElementsAreArray(expected));
        EXPECT_THAT(AdvertsSeen, ElementsAre(2, 3, 4, 5));
        EXPECT_EQ(events.ItemChanges, 4);
        split.RemoveEventHandler(&events);
        split.TerminateAudio();
        // The callback refers to this round's split, which ends with the loop body.
        m_splits.OnReport = nullptr;
        WriteFile("src/AD261214.rec", "");
    }
}

// The adverts last 1 s and 2 s, so the second starts at 10:00:01. Each line carries start, cart,
// title, played seconds, the scheduler's reference padded to its column, and the advert's number.
TEST_F(cSplitPlayerEventsTest, EachFinishedAdvertOfABreakGoesToThePlayLogAndTheReconcileFile) {
    Cart("101", 1);
    Cart("102", 2);
    WriteBreak({"101", "102"});
    ASSERT_TRUE(CueAndPlayBreak());
    Run(m_split, 3.5);

    const std::string reference = "REF" + std::string(31, ' ');
    EXPECT_THAT(
        ReconcileLines(),
        ElementsAre("10:00:00|    |     101|Title 101                     |   1|" + reference + " |1",
                    "10:00:01|    |     102|Title 102                     |   2|" + reference + " |2"));
    // Two adverts give exactly two records; the close of the list as a whole adds none.
    ASSERT_EQ(m_playLog->Records.size(), 2u);
    for (const PlayLogRecord& record : m_playLog->Records) {
        // The source is 1000 plus the split's number: 1001 here, and 1004 for split 4 in a later
        // test.
        EXPECT_EQ(record.SourceId, 1001);
        EXPECT_EQ(record.RecordType, 25);
        EXPECT_EQ(record.StationId, 7);
    }
    EXPECT_EQ(m_playLog->Records[1].HDItem->Reference(), "102");
    EXPECT_EQ(m_playLog->Records[1].Duration, 2);
    EXPECT_TRUE(Traced("Split 1 : PlayerListItemFinished - Add To Play Log"));
    EXPECT_TRUE(Traced("Split 1 : PlayerListItemFinished - Add To Play Log OK"));
    EXPECT_TRUE(Traced("Split 1 : PlayerListItemFinished - Add To Rec OK"));
}

TEST_F(cSplitPlayerEventsTest, TheSplitNotesTheBreakItPlaysAndEachItemThatPlayedToItsEndByItsPlace) {
    cAiredBreaks aired(Path("Profile/AiredBreaks"));
    // The coordinator only points at the note, which lives in this test, so the pointer is taken
    // back before the test returns.
    m_splits.Aired = &aired;
    const SDate ten{m_today, 36000.0f};
    // The second item's media is missing: the player's places skip it.
    Cart("101", 1);
    Cart("103", 2);
    Cart("301", 1);
    WriteBreak({"101", "102", "103"});
    ASSERT_TRUE(CueAndPlayBreak());
    // Begun before any item has ended.
    EXPECT_TRUE(aired.Began(1, ten));
    EXPECT_TRUE(aired.Played(1, ten).empty());
    // After 1.5 s the first item, 1 s long, has ended and the next is half a second in.
    Run(m_split, 1.5);
    EXPECT_THAT(aired.Played(1, ten), ElementsAre(1));
    // Dumped in its second place: that item did not play to its end.
    m_split.BreakDump(false);
    // Long enough for the dumped item to have reached its end had it gone on playing.
    Run(m_split, 2.5);
    EXPECT_THAT(aired.Played(1, ten), ElementsAre(1));

    // A split group played as a list on another player is no break.
    const PlayerPtr player = PlayGroupList({"301"});
    Run(m_split, 1.5);
    ASSERT_EQ(m_playLog->Records.size(), 2u);

    // What a program started again reads, once the note's writer has written it.
    BackgroundWriter::SettleAllForTests();
    cAiredBreaks again(Path("Profile/AiredBreaks"));
    EXPECT_TRUE(again.Began(1, ten));
    EXPECT_THAT(again.Played(1, ten), ElementsAre(1));
    // The file is named after the break's day. Its R, B and P lines all carry split 1 and second
    // 36000; R and P also carry the text of the references, and P the place that played. The
    // dumped item leaves no P line.
    EXPECT_EQ(ReadFile("Profile/AiredBreaks/2026-12-14.txt"),
              std::string(cAiredBreaks::FileHeader) + "\r\nR\t1\t36000\t" + ReferencesOf("REF") +
                  ";\r\nB\t1\t36000;\r\nP\t1\t36000\t1\t" + ReferencesOf("REF") + ";\r\n");
    m_splits.Aired = nullptr;
}

// The last break of the day plays past midnight: every item of it is the break's, noted under
// the day of the break's log, not the day the item ended (a start after midnight would name that
// break as cut short).
TEST_F(cSplitPlayerEventsTest, ItemsThatEndPastMidnightAreNotedUnderTheirBreaksDay) {
    cAiredBreaks aired(Path("Profile/AiredBreaks"));
    m_splits.Aired = &aired;
    // 23:59:51 is second 86391. Three items of 4 s end at 23:59:55, at 23:59:59 and at 00:00:03 of
    // the next day, and the 13 s run stops one second after that.
    SetNowLocal(2026, 12, 14, 23, 59, 51);
    const SDate lastBreak{m_today, 86391.0f};
    std::string log;
    for (const char* cart : {"101", "102", "103"}) {
        Cart(cart, 4);
        log += Line(86391, cart, std::string("Log ") + cart);
    }
    WriteFile("work/AD261214.log", log);
    ASSERT_TRUE(m_split.BreakCueSD(lastBreak, true, false));
    ASSERT_TRUE(m_split.BreakPlay(false));
    Run(m_split, 13);
    ASSERT_EQ(DateTimeHelper::NowSD().Day, m_today + 1);
    EXPECT_THAT(aired.Played(1, lastBreak), ElementsAre(1, 2, 3));

    BackgroundWriter::SettleAllForTests();
    cAiredBreaks again(Path("Profile/AiredBreaks"));
    EXPECT_TRUE(again.Began(1, lastBreak));
    EXPECT_THAT(again.Played(1, lastBreak), ElementsAre(1, 2, 3));
    // Nothing may be kept under the new day, although the third item ended in it.
    EXPECT_FALSE(again.DayKept(m_today + 1));
    m_splits.Aired = nullptr;
}

// A split group's list plays on another player while the break plays: its items' ends are not
// the break's, however their places in that list compare with the break's.
TEST_F(cSplitPlayerEventsTest, AnItemEndingOnASplitGroupPlayerWhileTheBreakPlaysIsNotTheBreaks) {
    cAiredBreaks aired(Path("Profile/AiredBreaks"));
    m_splits.Aired = &aired;
    const SDate ten{m_today, 36000.0f};
    Cart("101", 4);
    Cart("301", 1);
    WriteBreak({"101"});
    ASSERT_TRUE(CueAndPlayBreak());
    const PlayerPtr player = PlayGroupList({"301"});
    // At 1.5 s the group's 1 s item has ended while the break's 4 s item plays on. Both stand in
    // place 1 of their lists, so the place alone cannot tell them apart.
    Run(m_split, 1.5);
    ASSERT_EQ(player->Status(), PlayerStatus::Closed);
    ASSERT_EQ(PlayerOf(m_split, 1)->Status(), PlayerStatus::Playing);
    EXPECT_TRUE(aired.Played(1, ten).empty());
    // At 4.5 s in all the break's own item has ended as well, and now its place is noted.
    Run(m_split, 3);
    EXPECT_THAT(aired.Played(1, ten), ElementsAre(1));
    EXPECT_EQ(ReadFile("Profile/AiredBreaks/2026-12-14.txt"),
              std::string(cAiredBreaks::FileHeader) + "\r\nR\t1\t36000\t" + ReferencesOf("REF") +
                  ";\r\nB\t1\t36000;\r\nP\t1\t36000\t1\t" + ReferencesOf("REF") + ";\r\n");
    m_splits.Aired = nullptr;
}

TEST_F(cSplitPlayerEventsTest, ABreakSavedAgainPlaysWithTheSchedulersExactReferences) {
    Cart("101", 1);
    Cart("102", 1);
    // The second reference has a space inside it, so taking off the padding must leave inner
    // spaces alone.
    const std::vector<std::string> references = {"D1-225-0001", "D1-225-0002 B"};
    WriteFile(
        "work/AD261214.log",
        AdvertLog_FN::MakeLogLineAtTime(36000, "", "101", "Log 101", references[0], 1, false, "", 0) +
            "\r\n" +
            AdvertLog_FN::MakeLogLineAtTime(36000, "", "102", "Log 102", references[1], 1, false, "", 0) +
            "\r\n");
    // Saved as the break editor saves it: a copy of the break, written back with its numbers,
    // which pad each reference to the number column on disk.
    ASSERT_TRUE(m_split.BreakCueSD(SDate{m_today, 36000}, true, false));
    ASSERT_TRUE(m_split.SaveBreakIntoLog(36000, m_split.GetBreak(1, -1, false)));
    // The reference has 11 characters and 24 spaces follow, so the number column starts after 35
    // characters.
    EXPECT_NE(ReadFile("work/AD261214.log").find(references[0] + std::string(24, ' ') + "|1"),
              std::string::npos);

    const ItemListPtr reread = m_split.GetBreak(1, 0, true);
    ASSERT_EQ(reread->Count(), 2);
    EXPECT_EQ(reread->Item(1)->SchedulerReference(), references[0]);
    EXPECT_EQ(reread->Item(2)->SchedulerReference(), references[1]);

    ASSERT_TRUE(CueAndPlayBreak());
    Run(m_split, 2.5);
    ASSERT_EQ(m_playLog->Records.size(), 2u);
    // The play log carries the scheduler's reference as the description, so padding left on it
    // would show here.
    EXPECT_EQ(m_playLog->Records[0].Description, references[0]);
    EXPECT_EQ(m_playLog->Records[1].Description, references[1]);
}

// A full disk while a break plays: each play the play log or the reconcile file does not take is
// held, the outage is said on standard error, and when space returns every record is written, in
// order and whole, with one line that none was lost.
class cSplitPlayLogOutageTest : public cSplitPlayerEventsTest {
protected:
    void TearDown() override {
        // A failed ASSERT leaves the helper before its last line, and the sink would then still
        // refer to that helper's list of errors. Taking it out here covers that path too.
        cHeldRecords::SetErrorSinkForTests(nullptr);
        cSplitPlayerEventsTest::TearDown();
    }

    // Plays a break of three one-second adverts; the paths holding full cannot be written
    // while the first two play.
    void PlayABreakThroughAnOutage(const std::string& playLogFolder, const std::string& full,
                                   bool reconcileFull) {
        std::vector<std::string> errors;
        cHeldRecords::SetErrorSinkForTests([&](const std::string& line) { errors.push_back(line); });
        const auto playLog = std::make_shared<PlayLogFile>(Path(playLogFolder));
        // A real play log file replaces the recording writer, since holding records and writing
        // them later is what is being tested.
        PlayoutSystem->PlayLog()->SetWriter(playLog);
        ASSERT_TRUE(Tools45_Common::OpenAppLog(Path("AppLogs"), 0));
        Cart("101", 1);
        Cart("102", 1);
        Cart("103", 1);
        WriteBreak({"101", "102", "103"});
        ASSERT_TRUE(CueAndPlayBreak());
        // The block starts once the break is playing, so cueing and starting still work normally.
        FileHelper::FailWritesForTests(full);
        Run(m_split, 2.5);
        // The records are written beside this thread: the first failed write is named from it.
        BackgroundWriter::SettleAllForTests();
        // After 2.5 s two of the three adverts have ended, so two records are held. If the
        // reconcile file is blocked as well its two lines are held too, which makes four in all.
        EXPECT_EQ(playLog->Held(), 2u);
        EXPECT_EQ(cHeldRecords::HeldInAll(), reconcileFull ? 4u : 2u);
        EXPECT_EQ(ReconcileLines().size(), reconcileFull ? 0u : 2u);
        // Each file is named once, in whichever order its writer found it.
        ASSERT_EQ(errors.size(), reconcileFull ? 2u : 1u);
        EXPECT_THAT(errors,
                    Contains(StartsWith("Lumora Network ZE: the play log cannot be written (" +
                                        playLog->FileForDay(m_today) + ": No space left on device)")));
        // The disk takes the held records again at the periodic retry, before the last play ends.
        FileHelper::FailWritesForTests("");
        cHeldRecords::RetryAll();
        BackgroundWriter::SettleAllForTests();
        // The third advert ends at 3 s, after the retry, so its record must follow the two that
        // were held.
        Run(m_split, 1);

        // Every play is in the play log, whole and in order.
        const std::string text = ReadFile(playLog->FileForDay(m_today).substr(Root().size() + 1));
        std::vector<std::string> records;
        std::ptrdiff_t fields = 0;
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = text.find("\r\n", start);
            ASSERT_NE(end, std::string::npos) << "a line cut short";
            const std::string line = text.substr(start, end - start);
            start = end + 2;
            if (line.rfind("#Fields: ", 0) == 0) {
                // The heading sets how many tabs a row must have. It has to come before the rows:
                // until it is read the count is 0 and a full row would not match.
                fields = std::count(line.begin(), line.end(), '\t');
            } else if (line.rfind('#', 0) != 0) {
                EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), fields) << line;
                records.push_back(line);
            }
        }
        ASSERT_EQ(records.size(), 3u);
        EXPECT_NE(records[0].find("\t101\t"), std::string::npos);
        EXPECT_NE(records[1].find("\t102\t"), std::string::npos);
        EXPECT_NE(records[2].find("\t103\t"), std::string::npos);
        const std::vector<std::string> reconciled = ReconcileLines();
        ASSERT_EQ(reconciled.size(), 3u);
        for (std::size_t n = 0; n < 3; ++n) {
            EXPECT_EQ(AdvertLog_FN::GetLogLineCart(reconciled[n], 0), std::to_string(101 + n));
        }
        EXPECT_EQ(cHeldRecords::HeldInAll(), 0u);
        EXPECT_FALSE(Traced("is not in the play log"));
        EXPECT_THAT(errors,
                    Contains("Lumora Network ZE: the play log is written again: 2 records were held and "
                             "are now written, none was lost"));
        // The second file speaks only if it was blocked: one message when the reconcile file held
        // its lines, none when it was writable throughout.
        EXPECT_EQ(
            std::count(errors.begin(), errors.end(),
                       "Lumora Network ZE: the reconcile file of split 1 is written again: 2 records were "
                       "held and are now written, none was lost"),
            reconcileFull ? 1 : 0);
        cHeldRecords::SetErrorSinkForTests(nullptr);
    }
};

TEST_F(cSplitPlayLogOutageTest, APlayLogOnAFullDiskLosesNoPlay) {
    PlayABreakThroughAnOutage("PlayLogs", "PlayLogs/", false);
}

TEST_F(cSplitPlayLogOutageTest, ASplitOnAFullDiskLosesNeitherAPlayNorAReconcileLine) {
    // The play log's folder lies inside src, next to the reconcile file, so blocking "src/" stops
    // both at once.
    PlayABreakThroughAnOutage("src/PlayLogs", "src/", true);
}

// Turning reconcile files off leaves the play log alone: the play is still recorded, no file is
// created, and the trace gives the setting and the duration as the reason.
TEST_F(cSplitPlayerEventsTest, WithoutReconcileFilesAFinishedAdvertOnlyTracesWhy) {
    Settings->GenerateLogFiles = false;
    Cart("101", 1);
    WriteBreak({"101"});
    ASSERT_TRUE(CueAndPlayBreak());
    Run(m_split, 1.5);
    EXPECT_TRUE(Traced("Split 1 : PlayerListItemFinished - Add To Rec Fail: GenFiles=False Duration=1"));
    EXPECT_FALSE(FileHelper::FileExists(Path("src/AD261214.rec")));
    EXPECT_EQ(m_playLog->Records.size(), 1u);
}

TEST_F(cSplitPlayerEventsTest, ASplitGroupListLeavesTheBreakPositionAndTheReconcileFileAlone) {
    // Group plays are logged here, so a missing reconcile file cannot be put down to this setting.
    Settings->LogCartGroupPlays = true;
    Cart("301", 1);
    Cart("302", 1);
    CountingEvents events;
    m_split.AddEventHandler(&events);
    // A list of two items can never give position 7, so any write to the break position would
    // show.
    m_split.CurrentAdvert = 7;
    const PlayerPtr player = PlayGroupList({"301", "302"});
    Run(m_split, 2.5);
    ASSERT_EQ(player->Status(), PlayerStatus::Closed);

    EXPECT_EQ(m_split.CurrentAdvert, 7);
    EXPECT_EQ(events.ItemChanges, 0);
    // Each item reaches the play log; the whole list's record does not, and none of them
    // reaches the reconcile file.
    ASSERT_EQ(m_playLog->Records.size(), 2u);
    EXPECT_EQ(m_playLog->Records[0].HDItem->Reference(), "301");
    EXPECT_EQ(m_playLog->Records[1].HDItem->Reference(), "302");
    EXPECT_FALSE(FileHelper::FileExists(Path("src/AD261214.rec")));
    m_split.RemoveEventHandler(&events);
}

// The first advert lasts 2 s and is closed after 1 s, so its line gives a duration of 1. Without a
// running break play nothing is reported or written. With one the reports always come, but the
// line is written only if the extro had not been reported before the close.
TEST_F(cSplitPlayerEventsTest, TheLogPlayersCloseReportsOnlyWhileABreakPlayRuns) {
    Cart("201", 2);
    Cart("202", 2);
    WriteBreak({"201", "202"});
    const std::string lineOfFirst =
        "10:00:00|    |     201|Title 201                     |   1|REF" + std::string(32, ' ') + "|1";
    const struct {
        const char* name;
        bool running;
        bool extroReported;
        bool recueOnCompleted; // the coordinator cues the break again at the completion
        std::vector<std::string> reports;
        bool reconciled;
    } cases[] = {
        {"no break play", false, false, false, {}, false},
        {"extro reported", true, true, false, {"NearEnd 1 0.10", "Extro 1", "Completed 1"}, false},
        {"extro not reported", true, false, false, {"NearEnd 1 0.10", "Extro 1", "Completed 1"}, true},
        {"cued again at once", true, false, true, {"NearEnd 1 0.10", "Extro 1", "Completed 1"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts at 10:00:00 again, because the expected line carries the start time.
        SetNowLocal(2026, 12, 14, 10, 0, 0.0);
        WriteFile("src/AD261214.rec", "");
        m_splits.Running = c.running;
        ASSERT_TRUE(CueAndPlayBreak());
        Run(m_split, 1);
        // Set by hand after the second has played, so only the close itself meets the flag.
        m_split.ReachedExtro = c.extroReported;
        m_splits.Calls.clear();
        m_splits.OnReport = [&](const std::string& call) {
            if (c.recueOnCompleted && call == "Completed 1") {
                // Cueing from inside the completion report puts a new item into the player while
                // its close is still being handled. The reconcile line must still describe the
                // advert that closed.
                m_split.BreakCueCurrentIntoPlayer();
            }
        };
        ASSERT_TRUE(PlayerOf(m_split)->CloseItem(0));
        m_splits.OnReport = nullptr;
        EXPECT_THAT(m_splits.Calls, ElementsAreArray(c.reports));
        if (c.reconciled) {
            EXPECT_THAT(ReconcileLines(), ElementsAre(lineOfFirst));
        } else {
            EXPECT_THAT(ReconcileLines(), IsEmpty());
        }
        // In the last case the new cue has left an item in the player, which would otherwise carry
        // on past the round.
        PlayerOf(m_split)->CloseItem(0);
    }
}

// Closed halfway through a cart of 2 s, player 4 reports as group 3 with a near end of 0.10,
// although a second was left: the close gives a fixed figure. The trace fixes the order: play log
// first, then the reports, then the reconcile file.
TEST_F(cSplitPlayerEventsTest, TheCloseOfASplitGroupPlayerIsTracedReportedAndReconciled) {
    Settings->LogCartGroupPlays = true;
    Cart("401", 2);
    const PlayerPtr player = PlayerOf(m_split, 4);
    player->SetTag("GRP:12");
    ASSERT_TRUE(player->PlayItem(Item("401")));
    Run(m_split, 1);
    m_splits.Calls.clear();
    const std::size_t mark = TraceMark();
    ASSERT_TRUE(player->CloseItem(0));

    EXPECT_THAT(m_splits.Calls, ElementsAre("CGNearEnd 1 3 0.10", "CGExtro 1 3", "CGCompleted 1 3"));
    EXPECT_THAT(ReconcileLines(), ElementsAre("10:00:00|    |     401|Title 401                     |   1|"));
    std::vector<std::string> steps;
    // The steps are traced with two different beginnings, so both are kept; lines from other parts
    // of the program are dropped.
    for (const std::string& line : TracedSince(mark)) {
        if (line.rfind("Split 1 ", 0) == 0 || line.rfind("PlayerClosed", 0) == 0) {
            steps.push_back(line);
        }
    }
    EXPECT_THAT(steps,
                ElementsAre("Split 1 : PlayerClosed - Add To Play Log", "PlayerClosed - Add To Play Log OK",
                            "Split 1 : PlayerClosed - Add To Play Log COMPLETE",
                            "Split 1 : Processing Close Notifications",
                            "Split 1 Processing Close Notifications OK", "Split 1 Adding to REC",
                            "Split 1 : Start AppendToReconcile",
                            "Split 1 : Finish AppendToReconcile : Result=0", "Split 1 Adding to REC OK"));
    ASSERT_EQ(m_playLog->Records.size(), 1u);
    EXPECT_EQ(m_playLog->Records[0].Duration, 1);
}

// The extro at 1.5 s and the close at 2 s each make reports, but the play gets one reconcile line,
// written for the extro. The group tag is recognised in either case of its letters. Turning off
// the logging of group plays drops the line and leaves the reports as they are.
TEST_F(cSplitPlayerEventsTest, ASplitGroupExtroIsReportedForGroupTagsAndReconciledOnce) {
    Cart("402", 2, "Extro=1.5\r\n");
    const struct {
        const char* tag;
        bool logGroupPlays;
        std::vector<std::string> reports;
        std::size_t lines;
    } cases[] = {
        {"GRP:12",
         true,
         {"CGNearEnd 1 2 1.90", "CGNearEnd 1 2 0.10", "CGExtro 1 2", "CGNearEnd 1 2 0.10", "CGExtro 1 2",
          "CGCompleted 1 2"},
         1},
        {"grp:12",
         false,
         {"CGNearEnd 1 2 1.90", "CGNearEnd 1 2 0.10", "CGExtro 1 2", "CGNearEnd 1 2 0.10", "CGExtro 1 2",
          "CGCompleted 1 2"},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        WriteFile("src/AD261214.rec", "");
        Settings->LogCartGroupPlays = c.logGroupPlays;
        // The latch set these flags in the round before; left on, the first tick would not report
        // its 1.90.
        for (int16_t g = 1; g <= 4; ++g) {
            m_split.SetCGNearEnd(g, false);
            m_split.SetCGReachedExtro(g, false);
        }
        Latch(m_split);
        const PlayerPtr player = PlayerOf(m_split, 3);
        player->SetTag(c.tag);
        ASSERT_TRUE(player->PlayItem(Item("402")));
        m_splits.Calls.clear();
        Run(m_split, 2.5);
        EXPECT_THAT(m_splits.Calls, ElementsAreArray(c.reports));
        const std::vector<std::string> lines = ReconcileLines();
        ASSERT_EQ(lines.size(), c.lines);
        if (!lines.empty()) {
            // The play up to its extro: 1.5 s, written as 2.
            EXPECT_EQ(lines[0], "10:00:00|    |     402|Title 402                     |   2|");
        }
    }
}

TEST_F(cSplitPlayerEventsTest, AnItemWithoutAGroupTagInAGroupPlayerIsReconciledOnce) {
    Settings->LogCartGroupPlays = true;
    Cart("403", 2, "Extro=1.5\r\n");
    Latch(m_split);
    const PlayerPtr player = PlayerOf(m_split, 3);
    player->SetTag("");
    ASSERT_TRUE(player->PlayItem(Item("403")));
    Run(m_split, 2.5);
    ASSERT_EQ(player->Status(), PlayerStatus::Closed);
    // One play, one line: the one its extro wrote (1.5 s, written as 2).
    EXPECT_THAT(ReconcileLines(), ElementsAre("10:00:00|    |     403|Title 403                     |   2|"));

    // The next item in that player gets its own line at its extro.
    WriteFile("src/AD261214.rec", "");
    // The test resets no flag between the two plays, so whatever held the first play to one line
    // must not silence the second.
    ASSERT_TRUE(player->PlayItem(Item("403")));
    Run(m_split, 2.5);
    EXPECT_EQ(ReconcileLines().size(), 1u);
}

TEST_F(cSplitPlayerEventsTest, MarkersSetTheirHardwareLinesAndCloseAtEndClosesFirst) {
    Cards(1).Type = Hardware3_FN::CardTypeSerial;
    Cards(1).NumberOfLines = 8;
    RecordingHardware hardware(m_splits.Calls);
    HardwareServices = &hardware;
    Cart("M", 3, "IntroEnd=1\r\nExtro=2\r\n[Markers]\r\n31=1,1\r\n32=2,1\r\n41=3,1\r\n42=4,1\r\n61=5,2\r\n");
    Follow(m_split);
    Latch(m_split);
    // The line is set before the followed event is noted, so the split has acted on the marker
    // first. No group tag is set here, and event 61 brings no extro report.
    const std::vector<std::string> start = {"Set 1 1", "evt 2 31", "Set 2 1", "evt 2 32",
                                            "Set 5 2", "evt 2 61", "Set 3 1", "evt 2 41"};
    const std::vector<std::string> close = {"CGNearEnd 1 1 0.10", "CGExtro 1 1", "CGCompleted 1 1",
                                            "evt 2 18"};
    for (const bool closeAtEnd : {false, true}) {
        SCOPED_TRACE(closeAtEnd ? "close at end" : "plays to its end");
        // The lines have to start each round off, or the check at the end would pass on what the
        // former round had set.
        Hardware3_FN::ResetForTests();
        Cards(1).Type = Hardware3_FN::CardTypeSerial;
        m_split.SetCGNearEnd(1, false);
        const PlayerPtr player = PlayerOf(m_split, 2);
        player->SetCloseAtEnd(closeAtEnd);
        m_splits.Calls.clear();
        ASSERT_TRUE(player->PlayItem(Item("M")));
        Run(m_split, 3.5);

        std::vector<std::string> expected = start;
        if (closeAtEnd) {
            expected.insert(expected.end(), close.begin(), close.end());
            expected.insert(expected.end(), {"Set 4 1", "evt 2 42"});
        } else {
            expected.insert(expected.end(), {"Set 4 1", "evt 2 42"});
            expected.insert(expected.end(), close.begin(), close.end());
        }
        std::vector<std::string> seen;
        for (const std::string& call : m_splits.Calls) {
            if (call.rfind("CGNearEnd 1 1 2", 0) != 0) { // the tick's near end at 2.9 s
                seen.push_back(call);
            }
        }
        EXPECT_THAT(seen, ElementsAreArray(expected));
        for (int16_t line = 1; line <= 5; ++line) {
            EXPECT_TRUE(Hardware3_FN::GetHardwareLine(line).State) << line;
        }
    }
}

// Code 91 closes the player by itself. Code 108 does so only with the value 3: 3.5 is not cut down
// to 3, and 107 with the same value does nothing.
TEST_F(cSplitPlayerEventsTest, TheEngineClosesAPlayerWith91AndWith108SubCode3) {
    Cart("20", 20);
    const struct {
        int32_t code;
        float value;
        bool closes;
    } cases[] = {
        {91, 0, true}, {108, 3, true}, {108, 2, false}, {108, 3.5f, false}, {107, 3, false},
    };
    for (const auto& c : cases) {
        const PlayerPtr player = PlayerOf(m_split, 2);
        ASSERT_TRUE(player->PlayItem(Item("20")));
        cSplitPlayerEventAccess::Raise(m_split, 2, c.code, c.value);
        EXPECT_EQ(player->Status(), c.closes ? PlayerStatus::Closed : PlayerStatus::Playing)
            << c.code << " " << c.value;
        // Ends the cart in the cases where it went on playing, so that the next round starts
        // afresh.
        player->CloseItem(0);
    }
}

TEST_F(cSplitPlayerEventsTest, PlayersBeyondTheSplitsFiveAreLeftAlone) {
    Settings->LogCartGroupPlays = true;
    // Six outputs in the profile give the split a sixth player, and the check below makes sure it
    // exists. Without it the silence that follows would prove nothing.
    StoreAudioProfile("Studio-LumNetSplit03", {"null", "null", "null", "null", "null", "null"});
    Cart("1", 1);
    cSplit third;
    third.ReadSettings("Studio", 3);
    ASSERT_NE(PlayerOf(third, 6), nullptr);
    ASSERT_TRUE(PlayerOf(third, 6)->PlayItem(Item("1")));
    // A request that would close one of the first five players leaves the sixth playing, and its
    // natural end brings neither report nor record.
    cSplitPlayerEventAccess::Raise(third, 6, 91);
    EXPECT_EQ(PlayerOf(third, 6)->Status(), PlayerStatus::Playing);
    Run(third, 1.5);
    EXPECT_THAT(m_splits.Calls, IsEmpty());
    EXPECT_THAT(m_playLog->Records, IsEmpty());
    third.TerminateAudio();
}

TEST_F(cSplitPlayerEventsTest, ARecordCarriesTheSplitStationComputerUserAndTheLinesThatAreOn) {
    Cards(1).Type = Hardware3_FN::CardTypeSerial;
    Cards(2).Type = Hardware3_FN::CardTypeSerial;
    // These are the two lines switched on, so the record's hardware state should name them and no
    // others.
    Cards(1).Lines(5).State = true;
    Cards(2).Lines(3).State = true;
    Hardware3Services hardware;
    HardwareServices = &hardware;
    auto directory = std::make_shared<Directory>();
    directory->SetDataFolder(Path("Directory"));
    ASSERT_TRUE(directory->Open("Users", ""));
    const std::string guid = directory->AddUser("Anna", "secret", "");
    // 0 means the log on succeeded; the record takes its user name from the user logged on here.
    ASSERT_EQ(directory->LogOnUser(directory->UserByGuid(guid), "Lumora Network"), 0);
    UserDirectory = directory;

    Cart("7", 1, "Category=Adverts\r\n");
    cSplit fourth;
    fourth.ReadSettings("Studio", 4);
    ASSERT_EQ(fourth.SplitNumber(), 4);
    ASSERT_NE(fourth.Players(), nullptr);
    ASSERT_TRUE(PlayerOf(fourth, 3)->PlayItem(Item("7")));
    Run(fourth, 1.5);
    fourth.TerminateAudio();

    ASSERT_EQ(m_playLog->Records.size(), 1u);
    const PlayLogRecord& record = m_playLog->Records[0];
    EXPECT_EQ(record.SourceId, 1004);
    EXPECT_EQ(record.RecordType, 25);
    EXPECT_EQ(record.StationId, 7);
    EXPECT_EQ(record.MachineName, SystemInfoHelper::ComputerName());
    EXPECT_EQ(record.UserName, "Anna");
    EXPECT_EQ(record.HardwareState, "{0:5}-1,{1:103}-1");
    // A single item is no log item: its category stays out.
    EXPECT_EQ(record.Category, "");
    EXPECT_EQ(record.HDItem->Reference(), "7");
}

// The category is taken only when kind is 1, origin is 2 and the record has an item; each of the
// other cases breaks one of these conditions.
TEST_F(cSplitPlayerEventsTest, CompletingARecordTakesTheCategoryOfLogItemsOnly) {
    auto item = std::make_shared<HDItem>();
    item->SetCategory("Adverts");
    const struct {
        int32_t kind;
        int32_t origin;
        bool withItem;
        const char* category;
    } cases[] = {
        {1, 2, true, "Adverts"},
        {1, 1, true, ""},
        {2, 2, true, ""},
        {1, 2, false, ""},
    };
    for (const auto& c : cases) {
        auto record = std::make_shared<PlayLogRecord>();
        record->Kind = c.kind;
        record->Origin = c.origin;
        // Old values are put in so that an empty result shows the fields were overwritten and not
        // merely left alone.
        record->UserName = "left over";
        record->HardwareState = "left over";
        record->HDItem = c.withItem ? item : nullptr;
        LumoraNet4ZE_FN::CompletePlayLogRecord(record);
        EXPECT_EQ(record->Category, c.category) << c.kind << " " << c.origin;
        EXPECT_EQ(record->RecordType, 25);
        EXPECT_EQ(record->UserName, "");
        // Without the hardware lines wired every line reads off.
        EXPECT_EQ(record->HardwareState, "");
    }
    // A null record must be accepted and ignored; getting past this call is the whole check.
    LumoraNet4ZE_FN::CompletePlayLogRecord(nullptr);
}

} // namespace
