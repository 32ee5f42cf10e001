// The real program playing its breaks by its own clock while the scheduler delivers the day's logs
// again and peers send break commands: every break of the day airs once or is named, and a break
// is known by what it is (its scheduler references) as well as by its time.
//
// A delivery puts the next break three seconds after a break longer than the gap, and a greeted
// slave or the network master re-cues the long break five seconds into it: the next break airs
// late, once, right after the re-cue. A break that aired is delivered again thirty seconds later
// with the same references: it does not air there, the application log says the scheduler moved
// an aired break, and a stop and start after its new time airs nothing twice and names nothing as
// missed. A master cues the next break, and a delivery then adds one before it: the added break
// airs at its time, and the cued one after it. A slave dumps the cued break before its time (by
// the zero date or by its date) and plays the one after it, and a delivery changing nothing near
// comes while that plays: the dumped break never airs, and the note of aired breaks says the
// slave left it out.
#include "endtoend/BreakAccountStation.h"
#include "endtoend/EndToEndSupport.h"
#include "endtoend/ProgramTest.h"
#include "foundation/cAiredBreaks.h"
#include "platform/DateTimeHelper.h"
#include "support/scenario/ProgramStation.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace BreakAccountEndToEnd {

class BreakAccountTest : public BreakAccountHarness<ProgramTest> {};

// ---- A re-cue of a break that runs past the next one's time ----

class BreakAccountReCueTest : public BreakAccountTest, public ::testing::WithParamInterface<Sender> {};

// Before, after the re-cue the station moved on to the first break after the clock: the next
// break, whose time had passed while the long one played, never aired and nothing named it.
TEST_P(BreakAccountReCueTest, TheBreakThatFellDueWhileTheReCuedOnePlayedAirsLateOnce) {
    const Sender sender = GetParam();
    ASSERT_NO_FATAL_FAILURE(BuildStation(30, 40, 6, sender == Sender::Master));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    if (sender == Sender::Slave) {
        ASSERT_NO_FATAL_FAILURE(GreetSlave());
    }
    // Where a busy machine began b1 only after the re-cue, or had played it whole before the
    // delivery made it longer, the re-cue cut nothing: the steps are taken again with the next
    // two breaks.
    std::size_t b1 = 0;
    std::size_t b2 = 0;
    float at = 0;
    double reCuedAt = 0;
    std::vector<std::vector<std::string>> b1References;
    for (bool cut = false; !cut;) {
        // b1: the next break at least 18 s away, b2 the one after it.
        while (b1 + 1 < m_station.Breaks.size() && TimeOf(b1) - LocalNow() < 18) {
            ++b1;
        }
        if (b1 + 1 >= m_station.Breaks.size()) {
            GTEST_SKIP() << "no break began before its re-cue and was cut by it";
        }
        b2 = b1 + 1;
        at = TimeOf(b1);

        // 12 s before b1 the scheduler makes it longer on every split (three more lines of its
        // longest cart, each its own reference) and puts b2 3 s after it.
        ASSERT_TRUE(m_program.WaitWhileRunning([&] { return LocalNow() >= at - 12; }, 60)) << m_output;
        b1References = ReferencesOfBreak(b1);
        double b1Shortest = 1e9;
        ASSERT_TRUE(Deliver([&](int16_t split, std::vector<LogLine>& lines) {
            LogLine longest = LineOfCart(lines, true);
            double length = 0;
            for (const LogLine& line : lines) {
                length += line.At == at && line.Cart != "TSTRETCH" ? line.Length : 0;
            }
            for (int added = 1; added <= 3; ++added) {
                longest.At = at;
                longest.Reference =
                    "E" + std::to_string(split) + "-" + std::to_string(b1) + "-" + std::to_string(added);
                lines.push_back(longest);
                b1References[static_cast<std::size_t>(split - 1)].push_back(longest.Reference);
                length += longest.Length;
            }
            b1Shortest = std::min(b1Shortest, length);
            Move(lines, TimeOf(b2), at + 3);
        }));
        std::printf("b1 plays for %.1f s at the least, b2 is 3 s after it\n", b1Shortest);

        // 5 s into b1 the command re-cues it.
        ASSERT_TRUE(m_program.WaitWhileRunning([&] { return LocalNow() >= at + 5; }, 60)) << m_output;
        reCuedAt = LocalNow();
        Send(sender, "LOG RECUE");
        const std::vector<std::vector<std::string>> b2References = ReferencesOfBreak(b2);
        // b2 airs whole on every split; where it never does the wait ends 25 s on.
        m_program.WaitWhileRunning([&] { return AllPlayed(PlayLog(), b2References); }, 25);
        // Nothing of either airs a second time a few seconds on.
        m_program.WaitWhileRunning(
            [&] { return AnyTwice(PlayLog(), b1References) || AnyTwice(PlayLog(), b2References); }, 3);

        // The premise: b1 began before the re-cue on every split and had not ended then (with its
        // delivered items), so the re-cue cut it.
        const std::string playLog = PlayLog();
        bool began = true;
        for (int16_t split = 1; split <= kSplits; ++split) {
            const std::vector<std::string>& references = b1References[static_cast<std::size_t>(split - 1)];
            const double start = FirstStart(playLog, references);
            began = began && start >= 0 && start <= reCuedAt;
            for (const std::string& reference : references) {
                cut = cut || PlayLogRecords(playLog, reference) == 0;
            }
        }
        cut = cut && began;
        if (!cut) {
            std::printf("the re-cue %.3f s after b1's time cut nothing of it: the next breaks are taken\n",
                        reCuedAt - at);
            b1 = b2 + 1;
        }
    }
    ASSERT_TRUE(m_program.TerminateCleanly()) << m_output << m_program.Output();
    EXPECT_EQ(Received(sender).find("+FAIL LOG RECUE"), std::string::npos) << Received(sender);

    const std::string playLog = PlayLog();
    std::printf("the re-cue went %.3f s after b1's time\n", reCuedAt - at);
    for (int16_t split = 1; split <= kSplits; ++split) {
        for (const std::string& reference : b1References[static_cast<std::size_t>(split - 1)]) {
            EXPECT_LE(PlayLogRecords(playLog, reference), 1) << reference << ": b1 aired again";
        }
        // b2 fell due while b1 played: it airs right after the re-cue, late, once.
        ExpectAiredOnceAt(playLog, split, References(split, b2), reCuedAt, "b2, due while b1 played");
    }
}

INSTANTIATE_TEST_SUITE_P(Senders, BreakAccountReCueTest, ::testing::Values(Sender::Slave, Sender::Master),
                         [](const ::testing::TestParamInfo<Sender>& info) {
                             return info.param == Sender::Slave ? "Slave" : "Master";
                         });

// ---- A break that aired, moved later by the scheduler ----

// Before, the break was known as aired by its time alone: delivered 30 s later, it aired whole
// again at its new time.
TEST_F(BreakAccountTest, AnAiredBreakTheSchedulerMovesLaterDoesNotAirAgainNorAfterAStart) {
    ASSERT_NO_FATAL_FAILURE(BuildStation(25, 60, 5, false));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // b1: the first break at least 3 s away that airs whole in time for a delivery 8 s ahead of
    // its new time, 30 s on (where a busy machine ended one later, the next is taken), with a
    // break after it for the start.
    std::size_t b1 = 0;
    while (b1 < m_station.Breaks.size() && TimeOf(b1) - LocalNow() < 3) {
        ++b1;
    }
    for (;; ++b1) {
        if (b1 + 1 >= m_station.Breaks.size()) {
            GTEST_SKIP() << "no break aired whole in time for a delivery ahead of its new time";
        }
        ASSERT_TRUE(m_program.WaitWhileRunning([&] { return AllPlayed(PlayLog(), ReferencesOfBreak(b1)); },
                                               std::max(0.0, TimeOf(b1) - LocalNow()) + 60))
            << m_output << m_program.Output();
        if (LocalNow() <= TimeOf(b1) + 30 - 8) {
            break;
        }
        std::printf(
            "the break %zu ended %.1f s after its time, too late for the delivery: the next is taken\n", b1,
            LocalNow() - TimeOf(b1));
    }
    const float at = TimeOf(b1);
    const float movedTo = at + 30;
    const std::vector<std::vector<std::string>> b1References = ReferencesOfBreak(b1);

    // b1 aired whole at its time; then the scheduler delivers the same lines with it 30 s later.
    ASSERT_TRUE(Deliver([&](int16_t, std::vector<LogLine>& lines) { Move(lines, at, movedTo); }));
    std::printf("the delivery went %.3f s after b1's time\n", LocalNow() - at);

    // Past its new time and its length: it has not aired again, and each split named the move.
    m_program.WaitWhileRunning(
        [&] { return LocalNow() >= movedTo + 15 || AnyTwice(PlayLog(), b1References); }, 60);
    EXPECT_FALSE(AnyTwice(PlayLog(), b1References)) << "b1 aired again at its new time\n" << PlayLog();
    const std::string moved = "[Code:ADT7] The scheduler moved the " +
                              DateTimeHelper::FormatSD(SDate{Day(), at}, 2) + " break, which aired, to " +
                              DateTimeHelper::SecondsToText(movedTo, 2) + ": it does not air there";
    WaitUntil([&] { return AppLogLinesWith(Root(), moved).size() >= kSplits; }, kLongWaitMs);
    for (int16_t split = 1; split <= kSplits; ++split) {
        EXPECT_EQ(AppLogLinesWith(Root(), "Split " + std::to_string(split) + ":" + moved).size(), 1u)
            << "split " << split << "\n"
            << ::testing::PrintToString(AppLogLines(Root()));
    }

    // Stopped and started again after its new time: the start names neither time, and b2, the
    // first break after the start, airs at its time, once; nothing airs twice.
    ASSERT_TRUE(m_program.TerminateCleanly()) << m_output << m_program.Output();
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const double restartedAt = LocalNow();
    std::size_t b2 = b1 + 1;
    while (b2 + 1 < m_station.Breaks.size() && TimeOf(b2) < restartedAt) {
        ++b2;
    }
    const std::vector<std::vector<std::string>> b2References = ReferencesOfBreak(b2);
    m_program.WaitWhileRunning([&] { return AllPlayed(PlayLog(), b2References); }, 60);
    // Anything aired again after b2 shows within its length.
    m_program.WaitWhileRunning([&] { return AnyTwice(PlayLog(), b1References); }, 3);
    ASSERT_TRUE(m_program.TerminateCleanly()) << m_output << m_program.Output();

    const std::string playLog = PlayLog();
    EXPECT_FALSE(AnyTwice(playLog, b1References)) << playLog;
    for (const float time : {at, movedTo}) {
        EXPECT_TRUE(AppLogNaming(time, {"ADT3", "ADT4", "ADT6"}).empty())
            << "the start named the break at " << DateTimeHelper::SecondsToText(time, 2) << "\n"
            << ::testing::PrintToString(AppLogLines(Root()));
    }
    EXPECT_EQ(AppLogLinesWith(Root(), moved).size(), static_cast<std::size_t>(kSplits))
        << "the start named the move again\n"
        << ::testing::PrintToString(AppLogLines(Root()));
    if (restartedAt > TimeOf(b2)) {
        GTEST_SKIP() << "the program was started again only after the last break's time";
    }
    for (int16_t split = 1; split <= kSplits; ++split) {
        ExpectAiredOnceAt(playLog, split, References(split, b2), TimeOf(b2), "b2, after the start");
    }
}

// ---- A master's cue, then a break delivered ahead of the cued one ----

// Before, the master's cue counted as cued on purpose and the take-in kept it: the break
// delivered ahead of it neither aired nor was named.
TEST_F(BreakAccountTest, ABreakDeliveredAheadOfTheOneAMasterCuedAirsAtItsTimeOnAStationOfItsOwnClock) {
    ASSERT_NO_FATAL_FAILURE(BuildStation(40, 30, 3, true));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    if (!LeadBeforeTheFirstBreak(Sender::Master, 22)) {
        GTEST_SKIP() << "the first break began before the program could be given the time for the cue and "
                        "the delivery ahead of it";
    }
    const float at = TimeOf(0);
    const float added = at - 10;
    // The master cues the break the station stands on, as masters do after their own resync.
    EXPECT_EQ(
        SendAndAskTheBreak(Sender::Master, "LOG CUE " + Scenario::NetworkDate(m_station.Breaks[0]) + ",0"),
        Scenario::NetworkDate(m_station.Breaks[0]));
    // Then the scheduler adds a break of each split's shortest cart 10 s before it.
    std::vector<std::vector<std::string>> addedReferences;
    std::vector<double> addedLengths;
    ASSERT_TRUE(Deliver([&](int16_t split, std::vector<LogLine>& lines) {
        LogLine shortest = LineOfCart(lines, false);
        shortest.At = added;
        shortest.Title = "Added";
        shortest.Reference = "A" + std::to_string(split);
        lines.push_back(shortest);
        addedReferences.push_back({shortest.Reference});
        addedLengths.push_back(shortest.Length);
    }));
    std::printf("the delivery went %.3f s before the added break's time\n", added - LocalNow());
    const std::vector<std::vector<std::string>> cuedReferences = ReferencesOfBreak(0);
    m_program.WaitWhileRunning([&] { return AllPlayed(PlayLog(), cuedReferences); },
                               std::max(0.0, at - LocalNow()) + 60);
    ASSERT_TRUE(m_program.TerminateCleanly()) << m_output << m_program.Output();

    const std::string playLog = PlayLog();
    double addedEnd = 0;
    for (int16_t split = 1; split <= kSplits; ++split) {
        const double start =
            ExpectAiredOnceAt(playLog, split, addedReferences[static_cast<std::size_t>(split - 1)], added,
                              "the break added ahead of the cued one");
        addedEnd = std::max(addedEnd, start + addedLengths[static_cast<std::size_t>(split - 1)]);
    }
    // The automation starts no break while a split still plays the one before it.
    const double due = std::max(static_cast<double>(at), addedEnd);
    for (int16_t split = 1; split <= kSplits; ++split) {
        ExpectAiredOnceAt(playLog, split, References(split, 0), due, "the break the master cued");
    }
}

// ---- A slave's dump of the cued break before its time ----

// The dump names the cued break by the zero date (the protocol's "no date": the break now
// current) or by its own date.
class BreakAccountDumpTest : public BreakAccountTest, public ::testing::WithParamInterface<bool> {};

// Before, the take-in of a delivery after the dump looked for the first break not aired, found
// the dumped one and aired it whole at its time.
TEST_P(BreakAccountDumpTest, ACuedBreakASlaveDumpedBeforeItsTimeNeverAirsAndIsNotedAsTheSlaves) {
    const bool byItsDate = GetParam();
    ASSERT_NO_FATAL_FAILURE(BuildStation(40, 30, 4, false));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(GreetSlave());
    if (!LeadBeforeTheFirstBreak(Sender::Slave, 15)) {
        GTEST_SKIP() << "the first break began before the program could be given the time for the dump and "
                        "the play ahead of it";
    }
    // b2, the first break, is cued; b3 comes after it.
    const float at = TimeOf(0);
    const std::string dump = "LOG DUMP " + (byItsDate ? Scenario::NetworkDate(m_station.Breaks[0])
                                                      : std::string("1899-12-30T00:00:00"));
    EXPECT_EQ(SendAndAskTheBreak(Sender::Slave, dump), Scenario::NetworkDate(m_station.Breaks[1]));
    // The slave plays b3; while it plays the scheduler moves the day's last break 5 s later.
    const std::vector<std::vector<std::string>> b3References = ReferencesOfBreak(1);
    Send(Sender::Slave, "LOG PLAY " + Scenario::NetworkDate(m_station.Breaks[1]));
    ASSERT_TRUE(m_program.WaitWhileRunning([&] { return FirstStart(PlayLog(), b3References[0]) >= 0; }, 30))
        << "b3 did not play\n"
        << m_slave.Received;
    ASSERT_TRUE(Deliver([&](int16_t, std::vector<LogLine>& lines) {
        Move(lines, TimeOf(m_station.Breaks.size() - 1), TimeOf(m_station.Breaks.size() - 1) + 5);
    }));
    std::printf("the delivery went %.3f s before b2's time\n", at - LocalNow());

    // Past b2's time and its length: it has not aired, and the note has it as the slave's.
    const std::vector<std::vector<std::string>> b2References = ReferencesOfBreak(0);
    m_program.WaitWhileRunning(
        [&] { return LocalNow() >= at + 15 || FirstStart(PlayLog(), b2References[0]) >= 0; }, 60);
    // Each split's part (written "L <split> <time> slave;").
    WaitUntil(
        [&] {
            const std::string note = Note();
            for (int16_t split = 1; split <= kSplits; ++split) {
                if (note.find("L\t" + std::to_string(split) + "\t" + NoteTime(at) + "\tslave;") ==
                    std::string::npos) {
                    return false;
                }
            }
            return true;
        },
        10000);
    ASSERT_TRUE(m_program.TerminateCleanly()) << m_output << m_program.Output();
    EXPECT_EQ(m_slave.Received.find("+FAIL LOG PLAY"), std::string::npos) << m_slave.Received;

    const std::string playLog = PlayLog();
    for (int16_t split = 1; split <= kSplits; ++split) {
        EXPECT_LT(FirstStart(playLog, References(split, 0)), 0)
            << "split " << split << ": the dumped b2 aired";
        for (const std::string& reference : References(split, 1)) {
            EXPECT_EQ(PlayLogRecords(playLog, reference), 1) << "split " << split << ", b3: " << reference;
        }
    }
    // As a start reads it.
    cAiredBreaks note(m_station.ToolDataFolder + "/AiredBreaks");
    for (int16_t split = 1; split <= kSplits; ++split) {
        EXPECT_EQ(note.LeftOutBy(split, m_station.Breaks[0]), cAiredBreaks::By::Slave)
            << "split " << split << "\n"
            << Note();
    }
}

INSTANTIATE_TEST_SUITE_P(Dates, BreakAccountDumpTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ItsDate" : "ZeroDate";
                         });

} // namespace BreakAccountEndToEnd
