// The audio engine's players on the manual clock: events, their order, times and records.
#include "audio/Players.h"
#include "platform/Clock.h"
#include "platform/DateTimeHelper.h"
#include "playout/ItemList.h"

#include "tests/support/TestDataRoot.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// One raised event as the tests compare it: which player, which code, and the event's sValue1,
// whose meaning depends on the code, such as a place in the list for 225 and 224 or a position for
// 61.
struct Seen {
    int16_t Player = 0;
    int32_t Code = 0;
    float Value1 = 0;
    // Seconds of clock time since the test's play started.
    double At = 0;

    // The time is left out on purpose of the comparison, so expected lists can be written with 0
    // for it. Tests that care about the moment check At separately with a tolerance.
    bool operator==(const Seen& other) const {
        return Player == other.Player && Code == other.Code && Value1 == other.Value1;
    }
};

// GoogleTest prints a Seen through this when a comparison fails. The time is shown here although
// equality ignores it, which helps to place an unexpected event.
std::ostream& operator<<(std::ostream& out, const Seen& seen) {
    return out << "{" << seen.Player << "," << seen.Code << "," << seen.Value1 << " @" << seen.At << "}";
}

class PlayersTest : public PlatformTest {
protected:
    // The base set-up runs first, and then the clock is read as the origin for event times. A test
    // that cues or waits before the part it measures moves the origin with MarkStart.
    void SetUp() override {
        PlatformTest::SetUp();
        m_startMs = Clock::NowUtcMs();
    }

    // An item made in memory, with no audio file behind it. The default extro of -1 stands for no
    // extro of its own: the tests then expect the extro at the file's length, so a cart of 5 s
    // reaches it at 5.
    static HDItemPtr Cart(const std::string& reference, double length, float extro = -1) {
        auto item = std::make_shared<HDItem>();
        item->SetReference(reference);
        item->SetTitle("Title " + reference);
        item->SetFileLength(length);
        item->SetExtro(extro);
        return item;
    }

    // A collection of players on the null output, every event recorded but the ticks.
    PlayersPtr Start(int32_t count = 2) {
        auto settings = std::make_shared<AudioSettings>();
        settings->SetNumberPlayers(count);
        for (int32_t number = 1; number <= count; ++number) {
            settings->SetPlayerOutput(number, "null");
        }
        auto players = std::make_shared<Players>();
        EXPECT_TRUE(players->Initialise(settings));
        // The recorder keeps a pointer to the fixture, so it must not be called after the test
        // object is gone. Ticks go to a list of their own because their number depends on the step
        // of Run, while the other events do not.
        players->AddPlayerEventHandler([this](PlayerEventArgs& args) {
            const double at = static_cast<double>(Clock::NowUtcMs() - m_startMs) / 1000.0;
            if (args.EventReference == PlayerEventCode::Tick) {
                Ticks.push_back({args.PlayerReference, args.EventReference, args.sValue1, at});
            } else {
                Events.push_back({args.PlayerReference, args.EventReference, args.sValue1, at});
            }
        });
        return players;
    }

    // Moves the clock on in steps, ticking the engine after each, as the program's timer does.
    void Run(Players& players, double seconds, double step = 0.02) {
        // Rounding rather than truncating keeps the step count right when the division falls just
        // under a whole number: 18.02 / 0.02 must give 901 steps, not 900. The time covered is
        // therefore a whole number of steps.
        const int64_t steps = std::llround(seconds / step);
        for (int64_t i = 0; i < steps; ++i) {
            Clock::Advance(step);
            players.Tick();
        }
    }

    // Forgets what cueing and starting raised and makes the present moment time zero, so the
    // events that follow can be compared from the first index.
    void MarkStart() {
        m_startMs = Clock::NowUtcMs();
        Events.clear();
        Ticks.clear();
    }

    static MediaItemList ListOf(const std::vector<HDItemPtr>& items) {
        MediaItemList list;
        int32_t number = 0;
        for (const HDItemPtr& item : items) {
            ++number;
            // With the item's own ratio at 0, the stretch comes from the player, as the tests rely
            // on: a player ratio of 1.1 makes a 10 s item last 11 s.
            item->SetTimeStretchRatio(0);
            // The text comes back as the Description of the item's play record, so the first
            // item's record reads SCHED1. The last two arguments make the entry enabled and
            // stretchable.
            list.Add(item, 1, 0, "SCHED" + std::to_string(number), 100.0 * number, true, true);
        }
        return list;
    }

    // Cues and plays a list the way a break is played: close, ratio, list, cue, play.
    static void PlayList(Player& player, const std::vector<HDItemPtr>& items, float ratio) {
        // Closing a closed player returns false and raises nothing, so the close is asked for only
        // when something is loaded.
        if (player.Status() != PlayerStatus::Closed) {
            player.CloseItem(0);
        }
        player.SetTimeStretchRatio(ratio);
        // A failed ASSERT leaves this helper but not the test that called it, so the test's own
        // checks still run and may fail after it.
        ASSERT_TRUE(player.ListAddList(ListOf(items)));
        ASSERT_TRUE(player.List().CueItems(100));
        ASSERT_TRUE(player.PlayItem(nullptr, -1));
    }

    std::vector<Seen> Events;
    std::vector<Seen> Ticks;

private:
    // Origin of every Seen::At, in UTC milliseconds of the manual clock.
    int64_t m_startMs = 0;
};

// What a list of A (10 s), B (20 s, extro at 15) and C (5 s) raises: 11 for the cue, 5 for the
// play, then for each change 225 with the place that finished and 224 with the place that begins.
// The extro, 61, comes for the last item alone and carries its position, 5; B's extro shows just
// as the change to C. 18 is the close.
const std::vector<Seen> ThreeItemListEvents = {
    {1, 11, 0, 0},  {1, 5, 0, 0},  {1, 225, 1, 0}, {1, 224, 2, 0}, {1, 225, 2, 0},
    {1, 224, 3, 0}, {1, 61, 5, 0}, {1, 225, 3, 0}, {1, 18, 0, 0},
};

TEST_F(PlayersTest, AListEndsWithTheExtroOfItsLastItemThenItsFinishThenTheClose) {
    PlayersPtr players = Start();
    PlayerPtr player = players->Item(1);
    PlayList(*player, {Cart("A", 10), Cart("B", 20, 15), Cart("C", 5)}, 1);
    Run(*players, 40);

    EXPECT_EQ(Events, ThreeItemListEvents);
    // Each item starts when the one before it reaches its extro: 10, then 10 + 15, then + 5.
    ASSERT_EQ(Events.size(), ThreeItemListEvents.size());
    // An event is noticed at the first engine tick after its moment, so it may be one step of 0.02
    // s late; the tolerance adds a millisecond for rounding.
    EXPECT_NEAR(Events[2].At, 10, 0.021);
    EXPECT_NEAR(Events[4].At, 25, 0.021);
    EXPECT_NEAR(Events[6].At, 30, 0.021);
    EXPECT_NEAR(Events[8].At, 30, 0.021);
    EXPECT_EQ(player->Status(), PlayerStatus::Closed);
    EXPECT_FALSE(player->ListMode());
}

TEST_F(PlayersTest, OneTickAfterALongJumpRaisesEveryEventPassedInOrder) {
    PlayersPtr players = Start();
    PlayerPtr player = players->Item(1);
    PlayList(*player, {Cart("A", 10), Cart("B", 20, 15), Cart("C", 5)}, 1);
    // The jump passes the whole 30 s list at once. The single engine tick must replay the missed
    // events in list order, and as the player is closed by the end of it, no tick event is due.
    Clock::Advance(600);
    players->Tick();

    EXPECT_EQ(Events, ThreeItemListEvents);
    EXPECT_TRUE(Ticks.empty());
    ASSERT_TRUE(player->PlayLogRecord());
    // The record ends where the list ended, at 30 s, and not at the 600 s when the engine noticed
    // it.
    EXPECT_NEAR(player->PlayLogRecord()->Duration, 30, 0.001);
}

TEST_F(PlayersTest, APositionChangeCarriesTheNewPositionAndTheListShowsIt) {
    PlayersPtr players = Start();
    PlayerPtr player = players->Item(1);
    std::vector<int32_t> indexAtEvent;
    players->AddPlayerEventHandler([&](PlayerEventArgs& args) {
        if (args.EventReference == PlayerEventCode::ListPositionChanged) {
            // The index is read inside the handler, because the list must already stand on the new
            // item while the event is being raised.
            indexAtEvent.push_back(players->Item(1)->List().CurrentIndex());
            EXPECT_EQ(args.HDReference, players->Item(1)->ItemReference());
        }
    });
    PlayList(*player, {Cart("A", 4), Cart("B", 4), Cart("C", 4)}, 1);
    EXPECT_EQ(player->List().CurrentIndex(), 1);
    // A ends at 4 s, so after 5 s the player is one second into B. The later 10 s pass the end of
    // the list at 12 s.
    Run(*players, 5);
    EXPECT_EQ(player->List().CurrentIndex(), 2);
    EXPECT_EQ(player->ItemReference(), "B");
    Run(*players, 10);
    // Starting the first item is not a change of position, so three items give two events.
    EXPECT_EQ(indexAtEvent, (std::vector<int32_t>{2, 3}));
}

TEST_F(PlayersTest, RemainingTimeAndLengthsOfAStretchedListAreRealSeconds) {
    PlayersPtr players = Start();
    PlayerPtr player = players->Item(1);
    ItemList brk;
    std::vector<HDItemPtr> carts = {Cart("A", 10), Cart("B", 20)};
    for (const HDItemPtr& cart : carts) {
        auto item = std::make_shared<LogItem>();
        // The break is built on the same carts that the player's list gets, which is how the ratio
        // set through the player can show in the break's played lengths below.
        item->SetHDItem(cart);
        brk.Add(item);
    }
    EXPECT_FLOAT_EQ(brk.TotalLength(false), 30);

    PlayList(*player, carts, 1.1f);
    // 30 s of material at a ratio of 1.1 takes 33 s on the clock.
    EXPECT_NEAR(player->SecondsRemaining(), 33, 0.001);
    // The unstretched total the ratio is worked out from stays; lengths as played stretch.
    EXPECT_FLOAT_EQ(brk.TotalLength(false), 30);
    EXPECT_NEAR(brk.TotalLength(true), 33, 0.001);
    brk.Item(1)->SetStartSD(DateTimeHelper::NowSD());
    // The end follows from the start and the length as played: 10 s at 1.1 is 11 s.
    EXPECT_NEAR(brk.Item(1)->EndSD().Seconds - brk.Item(1)->StartSD().Seconds, 11, 0.01);

    Run(*players, 15);
    // After 15 s, 33 - 15 = 18 s remain. A took 11 s, which puts the player 4 s into B, whose
    // stretched length is 22 s. Position and length are both those of the current item, not of the
    // list.
    EXPECT_NEAR(player->SecondsRemaining(), 18, 0.001);
    EXPECT_EQ(player->List().CurrentIndex(), 2);
    EXPECT_NEAR(player->Position(), 4, 0.001);
    EXPECT_NEAR(player->Length(), 22, 0.001);
    ASSERT_GE(Events.size(), 3u);
    EXPECT_EQ(Events[2].Code, 225);
    EXPECT_NEAR(Events[2].At, 11, 0.021);

    // The remaining 18 s plus one step, so that an end noticed a step late still falls inside the
    // run.
    Run(*players, 18.02);
    EXPECT_EQ(player->Status(), PlayerStatus::Closed);
    EXPECT_NEAR(Events.back().At, 33, 0.021);
}

TEST_F(PlayersTest, TicksComeOnlyWhilePlayingAndAtMostEveryTenthOfASecond) {
    PlayersPtr players = Start();
    PlayerPtr player = players->Item(1);
    ASSERT_TRUE(player->CueItem(Cart("A", 60), 80));
    EXPECT_EQ(player->Volume(), 80);
    // A cued player stands still however long the clock runs, so it has no progress to report.
    Run(*players, 2);
    EXPECT_TRUE(Ticks.empty());

    ASSERT_TRUE(player->PlayItem(nullptr));
    Run(*players, 1, 0.02);
    // Fifty engine ticks of 0.02 s in one second, with every fifth giving an event.
    EXPECT_EQ(Ticks.size(), 10u);
    for (std::size_t i = 1; i < Ticks.size(); ++i) {
        // Just under a tenth, since the times are differences of doubles and may come out a hair
        // short of 0.1.
        EXPECT_GE(Ticks[i].At - Ticks[i - 1].At, 0.0999);
    }
    Ticks.clear();
    // Ticks of the engine further apart than a tenth give one event each, never a burst.
    Run(*players, 1, 0.25);
    EXPECT_EQ(Ticks.size(), 4u);

    Ticks.clear();
    ASSERT_TRUE(player->PauseItem());
    Run(*players, 1);
    EXPECT_TRUE(Ticks.empty());
    EXPECT_EQ(player->Status(), PlayerStatus::Paused);
    ASSERT_TRUE(player->PlayItem(nullptr));
    // Play time so far is 1 s in fine steps, 1 s in coarse steps and now 0.5 s, which makes the
    // 2.5 s checked below. The second spent paused is not in it.
    Run(*players, 0.5);
    ASSERT_FALSE(Ticks.empty());
    // Paused time does not count: 2 seconds played when the last tick came.
    EXPECT_NEAR(Ticks.back().Value1, 2.5, 0.001);
}

TEST_F(PlayersTest, CloseRaisesTheCloseBeforeItReturnsWithTheRecordOfThePlay) {
    PlayersPtr players = Start();
    PlayerPtr player = players->Item(2);
    bool closedSeen = false;
    players->AddPlayerEventHandler([&](PlayerEventArgs& args) {
        // The flag limits the checks to the first close. The close of the cued B further down
        // raises the same code on this player, with another reference and no record, and would
        // fail them.
        if (args.EventReference == PlayerStatus::Closed && !closedSeen) {
            closedSeen = true;
            EXPECT_EQ(args.PlayerReference, 2);
            EXPECT_EQ(args.HDReference, "A");
            EXPECT_EQ(players->Item(2)->Status(), PlayerStatus::Closed);
            ASSERT_TRUE(players->Item(2)->PlayLogRecord());
            EXPECT_NEAR(players->Item(2)->PlayLogRecord()->Duration, 2, 0.001);
        }
    });
    player->SetTimeStretchRatio(1.5f);
    ASSERT_TRUE(player->PlayItem(Cart("A", 30), 50));
    // No engine tick follows this advance, so the close itself has to bring the play up to the
    // clock before it writes the record. The duration is in clock seconds, 2, and not scaled by
    // the ratio of 1.5.
    Clock::Advance(2);
    EXPECT_TRUE(player->CloseItem(0));
    EXPECT_TRUE(closedSeen);
    EXPECT_EQ(player->PlayLogRecord()->HDItem->Reference(), "A");

    // Closing a closed player raises nothing; closing a cued item that never played gives no record.
    Events.clear();
    EXPECT_FALSE(player->CloseItem(0));
    EXPECT_TRUE(Events.empty());
    ASSERT_TRUE(player->CueItem(Cart("B", 30)));
    EXPECT_TRUE(player->CloseItem(0));
    // The empty record also shows that the one left by A's play does not survive into the next
    // item.
    EXPECT_EQ(player->PlayLogRecord(), nullptr);
}

TEST_F(PlayersTest, AHandlerMayCloseThePlayerRaisingTheEventEvenInALongJump) {
    PlayersPtr players = Start();
    PlayerPtr player = players->Item(1);
    players->AddPlayerEventHandler([&](PlayerEventArgs& args) {
        // The close happens in the middle of replaying a 100 s jump, so whatever the replay still
        // had in hand must be dropped: the change to B and the finishes of B and C may not appear.
        if (args.EventReference == PlayerEventCode::ListItemFinished && args.sValue1 == 1) {
            EXPECT_TRUE(players->Item(1)->CloseItem(0));
        }
    });
    PlayList(*player, {Cart("A", 10), Cart("B", 10), Cart("C", 10)}, 1);
    MarkStart();
    Clock::Advance(100);
    players->Tick();
    EXPECT_EQ(Events, (std::vector<Seen>{{1, 225, 1, 0}, {1, 18, 0, 0}}));
    EXPECT_EQ(player->Status(), PlayerStatus::Closed);
    ASSERT_TRUE(player->PlayLogRecord());
    EXPECT_EQ(player->PlayLogRecord()->HDItem->Reference(), "LIST");
    // Closing from the handler counts as closing at the moment of the event, 10 s into the list,
    // although the clock already stands at 100.
    EXPECT_NEAR(player->PlayLogRecord()->Duration, 10, 0.001);
}

TEST_F(PlayersTest, AHandlerMayCloseAnotherPlayerOrCueTheNextItemInsideAClose) {
    PlayersPtr players = Start(3);
    PlayerPtr first = players->Item(1);
    PlayerPtr second = players->Item(2);
    players->AddPlayerEventHandler([&](PlayerEventArgs& args) {
        // This closes a second player while the engine is still working through the players, so
        // the pass must cope with one changing state under it.
        if (args.PlayerReference == 1 && args.EventReference == PlayerEventCode::ExtroReached) {
            EXPECT_TRUE(players->Item(2)->CloseItem(0));
        }
        if (args.PlayerReference == 1 && args.EventReference == PlayerStatus::Closed) {
            // The next break is cued into the player that has just closed.
            EXPECT_TRUE(players->Item(1)->CueItem(Cart("NEXT", 10)));
        }
    });
    // The long item still has most of its time to run when the short one reaches its extro at 5 s,
    // so its close can come from nothing but the handler.
    ASSERT_TRUE(second->PlayItem(Cart("LONG", 100)));
    ASSERT_TRUE(first->PlayItem(Cart("SHORT", 5)));
    MarkStart();
    Run(*players, 6);
    // An event raised from within a handler follows the event that caused it: player 2's close
    // after player 1's extro, and the new cue after player 1's close. The cue must also outlast
    // that close, which the status below confirms.
    EXPECT_EQ(Events, (std::vector<Seen>{{1, 61, 5, 0}, {2, 18, 0, 0}, {1, 18, 0, 0}, {1, 11, 0, 0}}));
    EXPECT_EQ(first->Status(), PlayerStatus::Cued);
    EXPECT_EQ(first->ItemReference(), "NEXT");
    EXPECT_EQ(second->Status(), PlayerStatus::Closed);
}

TEST_F(PlayersTest, AHandlerMayDropTheCollectionWhileItsEventIsRaised) {
    PlayersPtr players = Start();
    PlayerPtr player = players->Item(1);
    int32_t closes = 0;
    players->AddPlayerEventHandler([&](PlayerEventArgs& args) {
        if (args.EventReference == PlayerStatus::Closed) {
            ++closes;
            // The last reference the test holds to the collection goes while its own Tick is still
            // on the stack, so the engine has to finish the call without relying on the caller to
            // keep it alive. The separate PlayerPtr stays usable for the checks.
            players->Terminate();
            players.reset();
        }
    });
    ASSERT_TRUE(player->PlayItem(Cart("A", 3)));
    // At most 4 s in steps of 0.02, enough for the 3 s item. The loop tests the pointer because
    // the handler clears it.
    for (int i = 0; i < 200 && players; ++i) {
        Clock::Advance(0.02);
        players->Tick();
    }
    EXPECT_EQ(players, nullptr);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(player->Status(), PlayerStatus::Closed);
}

// A stretch ratio and the clock times, in seconds from the play, at which the codes 31, 32, 61,
// 41, 42 and 18 are expected, in that order.
struct MarkerCase {
    float Ratio;
    std::vector<double> Times;
};

class PlayersMarkerTest : public PlayersTest, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(PlayersMarkerTest, MarkersAreRaisedAsThePositionPassesThem) {
    PlayersPtr players = Start();
    PlayerPtr player = players->Item(1);
    HDItemPtr cart = Cart("M", 30, 25);
    cart->SetIntroEnd(5);
    cart->SetTimeStretchRatio(0);
    for (int32_t code : {31, 32, 41, 42, 61}) {
        // These five markers are raised for the item: 31 at the start, 32 at the intro's end, 61
        // and 41 at the extro and 42 at the end.
        cart->SetMarkerAction(code, ItemMarkerAction{code, 1});
    }
    player->SetTimeStretchRatio(GetParam().Ratio);
    ASSERT_TRUE(player->CueItem(cart));
    ASSERT_TRUE(player->PlayItem(nullptr));
    // The cue and the play have raised their events by now. Marker 31 is still to come, which is
    // why it is expected at the first step, 0.02, at either ratio.
    MarkStart();
    std::vector<int32_t> playStates;
    // Added straight after MarkStart and skipping ticks, so each entry here lines up with the
    // entry of the same index in Events.
    players->AddPlayerEventHandler([&](PlayerEventArgs& args) {
        if (args.EventReference != PlayerEventCode::Tick) {
            playStates.push_back(players->Item(1)->PlayState());
        }
    });
    Run(*players, 70);

    const std::vector<int32_t> codes = {31, 32, 61, 41, 42, 18};
    // The sizes must match before the loop, which indexes both Events and Times. Where two codes
    // share a moment, 61 before 41 and 42 before 18, their order is part of the check.
    ASSERT_EQ(Events.size(), codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(Events[i].Code, codes[i]) << i;
        EXPECT_NEAR(Events[i].At, GetParam().Times[i], 0.021) << i;
    }
    // Before the intro end, after it, and past the extro.
    EXPECT_EQ(playStates[0], 5);
    EXPECT_EQ(playStates[1], 10);
    EXPECT_EQ(playStates[2], 20);
    ASSERT_TRUE(player->ExtroPlayLogRecord());
    // The extro's record may run one step long, hence the wider tolerance, while the whole play's
    // record is held to the exact end. At a ratio of 2 they are 50 s and 60 s.
    EXPECT_NEAR(player->ExtroPlayLogRecord()->Duration, 25 * GetParam().Ratio, 0.021);
    EXPECT_NEAR(player->PlayLogRecord()->Duration, 30 * GetParam().Ratio, 0.001);
}

INSTANTIATE_TEST_SUITE_P(Ratios, PlayersMarkerTest,
                         ::testing::Values(MarkerCase{1, {0.02, 5, 25, 25, 30, 30}},
                                           MarkerCase{2, {0.02, 10, 50, 50, 60, 60}}));

TEST_F(PlayersTest, ListRecordsCarryStretchedDurationsAndTheWholeListIsOneListRecord) {
    PlayersPtr players = Start();
    PlayerPtr player = players->Item(1);
    std::vector<PlayLogRecord> finished;
    players->AddPlayerEventHandler([&](PlayerEventArgs& args) {
        if (args.EventReference == PlayerEventCode::ListItemFinished) {
            ASSERT_TRUE(players->Item(1)->List().PreviousPlayLogRecord());
            // Copied by value, so each finish keeps the record as it was at that event whatever
            // the list does with its own afterwards.
            finished.push_back(*players->Item(1)->List().PreviousPlayLogRecord());
        }
    });
    // The manual clock does not move until Run, so this is exactly the moment the list starts.
    const SDate start = DateTimeHelper::NowSD();
    PlayList(*player, {Cart("A", 10), Cart("B", 20)}, 1.2f);
    Run(*players, 18);
    PlayLogRecordPtr current = player->List().CurrentPlayLogRecord();
    ASSERT_TRUE(current);
    EXPECT_EQ(current->HDItem->Reference(), "B");
    // A lasts 12 s at a ratio of 1.2, so 18 s into the list B has played 6 s. Its start is worked
    // out as the list's start plus 12.
    EXPECT_NEAR(current->Duration, 6, 0.001);
    EXPECT_EQ(player->ItemStartSD().Day, start.Day);
    EXPECT_NEAR(player->ItemStartSD().Seconds, start.Seconds + 12, 0.001);

    // 38 s in all, past the list's end at 12 + 24 = 36 s.
    Run(*players, 20);
    ASSERT_EQ(finished.size(), 2u);
    EXPECT_EQ(finished[0].HDItem->Reference(), "A");
    EXPECT_NEAR(finished[0].Duration, 12, 0.001);
    EXPECT_EQ(finished[0].Description, "SCHED1");
    EXPECT_EQ(finished[0].Number, 1);
    EXPECT_EQ(finished[0].StartDay, start.Day);
    EXPECT_NEAR(finished[0].StartTime, start.Seconds, 0.001);
    EXPECT_EQ(finished[1].HDItem->Reference(), "B");
    EXPECT_NEAR(finished[1].Duration, 24, 0.001);
    EXPECT_NEAR(finished[1].StartTime, start.Seconds + 12, 0.001);

    ASSERT_TRUE(player->PlayLogRecord());
    // The record of the whole list carries the reference LIST instead of an item's, with the time
    // from the first start to the last end.
    EXPECT_EQ(player->PlayLogRecord()->HDItem->Reference(), "LIST");
    EXPECT_NEAR(player->PlayLogRecord()->Duration, 36, 0.001);
    EXPECT_NEAR(player->PlayLogRecord()->StartTime, start.Seconds, 0.001);
}

TEST_F(PlayersTest, ADumpedListKeepsTheRecordOfTheItemThatWasPlaying) {
    PlayersPtr players = Start();
    PlayerPtr player = players->Item(1);
    PlayLogRecordPtr atClose;
    players->AddPlayerEventHandler([&](PlayerEventArgs& args) {
        if (args.EventReference == PlayerStatus::Closed) {
            // Read inside the close event, since that is where a handler must still find the
            // record of the item that was cut off.
            atClose = players->Item(1)->List().CurrentPlayLogRecord();
        }
    });
    PlayList(*player, {Cart("A", 10), Cart("B", 20)}, 1);
    // Nothing ticks the engine here, so the close finds A's end at 10 s still unreported. B has
    // then played 14 - 10 = 4 s.
    Clock::Advance(14);
    ASSERT_TRUE(player->CloseItem(0));
    // The first item's finish was passed before the close and is raised first.
    EXPECT_EQ(Events[2].Code, 225);
    EXPECT_EQ(Events.back().Code, 18);
    ASSERT_TRUE(atClose);
    EXPECT_EQ(atClose->HDItem->Reference(), "B");
    EXPECT_NEAR(atClose->Duration, 4, 0.001);
}

TEST_F(PlayersTest, DisabledEntriesAreSkippedAndUnstretchableOnesKeepTheirSpeed) {
    PlayersPtr players = Start();
    PlayerPtr player = players->Item(1);
    MediaItemList list;
    HDItemPtr a = Cart("A", 10);
    HDItemPtr b = Cart("B", 10);
    HDItemPtr c = Cart("C", 10);
    for (const HDItemPtr& item : {a, b, c}) {
        item->SetTimeStretchRatio(0);
    }
    list.Add(a);
    // The sixth argument disables this entry; the seventh, on the next line, exempts an entry from
    // the player's ratio.
    list.Add(b, 1, 0, "", 0, false);
    list.Add(c, 1, 0, "", 0, true, false);
    player->SetTimeStretchRatio(2);
    ASSERT_TRUE(player->ListAddList(list));
    ASSERT_TRUE(player->List().CueItems());
    // A takes 10 s times 2, B nothing and C its plain 10 s.
    EXPECT_NEAR(player->SecondsRemaining(), 30, 0.001);
    ASSERT_TRUE(player->PlayItem(nullptr));
    Run(*players, 31);
    // Places count disabled entries too, so the change after A carries 3 and not 2. The extro of C
    // comes at 10, its unstretched length.
    EXPECT_EQ(Events, (std::vector<Seen>{{1, 11, 0, 0},
                                         {1, 5, 0, 0},
                                         {1, 225, 1, 0},
                                         {1, 224, 3, 0},
                                         {1, 61, 10, 0},
                                         {1, 225, 3, 0},
                                         {1, 18, 0, 0}}));
}

TEST_F(PlayersTest, InitialiseTakesThePlayersFromTheSettingsAndTagsStay) {
    auto players = std::make_shared<Players>();
    // Before Initialise the collection has settings of its own but no players and no engine.
    ASSERT_TRUE(players->Settings());
    EXPECT_EQ(players->Count(), 0);
    EXPECT_EQ(players->Engine(), nullptr);

    auto settings = std::make_shared<AudioSettings>();
    settings->SetNumberPlayers(3);
    const std::string recording = "wav:" + Path("two.wav");
    settings->SetPlayerOutput(2, recording);
    settings->SetPlayerVolume(2, 70);
    ASSERT_TRUE(players->Initialise(settings));
    EXPECT_EQ(players->Settings(), settings);
    ASSERT_EQ(players->Count(), 3);
    // Players are numbered from 1; a number outside the range gives null instead of failing.
    EXPECT_EQ(players->Item(0), nullptr);
    EXPECT_EQ(players->Item(4), nullptr);
    EXPECT_EQ(players->Item(2)->OutputName(), recording);
    EXPECT_EQ(players->Item(2)->Volume(), 70);
    EXPECT_EQ(players->Item(2)->Output().Volume(), 70);
    // A player whose output was not set in the settings gets the name default.
    EXPECT_EQ(players->Item(1)->OutputName(), "default");
    EXPECT_EQ(players->Item(3)->Status(), PlayerStatus::Closed);
    EXPECT_FALSE(players->TimerRunning());
    ASSERT_TRUE(players->Engine());
    EXPECT_EQ(players->Engine()->Status(), PlayerStatus::Open);

    PlayerPtr player = players->Item(3);
    player->SetTag("GRP:17");
    ASSERT_TRUE(player->PlayItem(Cart("A", 5)));
    EXPECT_TRUE(player->Output().IsRunning());
    // Reset stops the output of a playing player but must leave the tag alone, as must the
    // engine's close further down.
    player->Reset();
    EXPECT_EQ(player->Tag(), "GRP:17");
    EXPECT_FALSE(player->Output().IsRunning());
    ASSERT_TRUE(player->PlayItem(Cart("A", 5)));
    std::vector<int16_t> closed;
    players->AddPlayerEventHandler([&](PlayerEventArgs& args) {
        if (args.EventReference == PlayerStatus::Closed) {
            closed.push_back(args.PlayerReference);
        }
    });
    EXPECT_TRUE(players->Engine()->Close(2));
    // Only player 3 has something loaded, and a player already closed raises no second close.
    EXPECT_EQ(closed, std::vector<int16_t>{3});
    EXPECT_EQ(player->Tag(), "GRP:17");

    players->Terminate();
    EXPECT_EQ(players->Count(), 0);
    EXPECT_EQ(players->Engine(), nullptr);
    EXPECT_FALSE(players->Initialise(nullptr));
}

TEST_F(PlayersTest, AVolumeIsHeldTo0To100AndOnlyAChangeIsRaised) {
    PlayersPtr players = Start(1);
    PlayerPtr player = players->Item(1);
    ASSERT_TRUE(player->PlayItem(Cart("A", 60)));
    // The order matters, since each row starts from the volume the row before it left. After 101
    // is held to 100, both 150 and 32767 change nothing; likewise -32768 after -1. The largest and
    // smallest int16_t values check the clamp at the ends of the type.
    const struct {
        int16_t asked;
        int16_t volume;
    } cases[] = {{50, 50}, {101, 100},  {150, 100}, {32767, 100}, {99, 99},
                 {-1, 0},  {-32768, 0}, {1, 1},     {0, 0}};
    std::vector<Seen> expected;
    int16_t current = player->Volume();
    for (const auto& c : cases) {
        player->SetVolume(c.asked);
        EXPECT_EQ(player->Volume(), c.volume) << c.asked;
        EXPECT_EQ(player->Output().Volume(), c.volume) << c.asked;
        if (c.volume != current) {
            // The event carries the volume after clamping, so asking for 101 reports 100.
            expected.push_back({1, PlayerEventCode::VolumeChanged, static_cast<float>(c.volume), 0});
            current = c.volume;
        }
    }
    std::vector<Seen> volumeEvents;
    for (const Seen& seen : Events) {
        if (seen.Code == PlayerEventCode::VolumeChanged) {
            volumeEvents.push_back(seen);
        }
    }
    EXPECT_EQ(volumeEvents, expected);
    // Asked again for what it already holds after a clamp: nothing is raised.
    player->SetVolume(-5);
    EXPECT_EQ(player->Volume(), 0);
    // The count still equals that of the expected changes, so the clamped repeat added no event.
    EXPECT_EQ(std::count_if(Events.begin(), Events.end(),
                            [](const Seen& seen) { return seen.Code == PlayerEventCode::VolumeChanged; }),
              static_cast<std::ptrdiff_t>(expected.size()));
}

TEST_F(PlayersTest, ARatioChangedWhilePlayingAppliesToWhatIsStillToPlay) {
    PlayersPtr players = Start();
    PlayerPtr player = players->Item(1);
    HDItemPtr cart = Cart("A", 20);
    cart->SetTimeStretchRatio(0);
    ASSERT_TRUE(player->PlayItem(cart));
    Run(*players, 10);
    player->SetTimeStretchRatio(2);
    EXPECT_NEAR(player->SecondsRemaining(), 20, 0.001);
    // Position is measured in stretched seconds, so it jumps from 10 to 20 when the ratio doubles,
    // and the 10 s of material left now take 20.
    EXPECT_NEAR(player->Position(), 20, 0.001);
    EXPECT_FLOAT_EQ(cart->TimeStretchRatio(), 2);
    Run(*players, 20.02);
    EXPECT_EQ(player->Status(), PlayerStatus::Closed);
    // What was already heard keeps its real length: 10 s at the old speed and 20 s at the new one.
    EXPECT_NEAR(player->PlayLogRecord()->Duration, 30, 0.001);
}

TEST_F(PlayersTest, CueToPositionMovesWithinTheItemAndRaisesWhatFollowsAgain) {
    PlayersPtr players = Start();
    PlayerPtr player = players->Item(1);
    HDItemPtr cart = Cart("A", 20, 15);
    ASSERT_TRUE(player->PlayItem(cart));
    Run(*players, 16);
    ASSERT_EQ(Events.back().Code, 61);
    EXPECT_EQ(player->PlayState(), 20);
    // Moving back before the extro at 15 must also rearm it, and the play goes on from there
    // without a new PlayItem.
    ASSERT_TRUE(player->CueToPosition(5));
    EXPECT_NEAR(player->Position(), 5, 0.001);
    EXPECT_LT(player->PlayState(), 20);
    // From 5 s this leads to 16 s, past the extro again but short of the end at 20, so the extro
    // is the last event and no close follows it.
    Run(*players, 11);
    EXPECT_EQ(Events.back().Code, 61);
    EXPECT_NEAR(player->Position(), 16, 0.001);
}

} // namespace
