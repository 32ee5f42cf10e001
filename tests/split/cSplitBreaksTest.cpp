// The break collection: keys, lookups by time, date and index, copies, media lookups,
// breaks added later, breaks read straight from a day's file, and the break length.
#include "SplitTest.h"
#include "platform/FileHelper.h"
#include "support/fakes/FakeSplitsServices.h"

#include <cerrno>

namespace {

class cSplitBreaksTest : public SplitTest {
protected:
    void SetUp() override {
        // The base set-up comes first: it puts the settings, the media library and the null audio
        // profile in place before Configure reads the split's settings.
        SplitTest::SetUp();
        Configure(m_split);
    }

    // Writes the day's working log and opens it.
    bool Open(const std::string& text) {
        // The name is the one that Configure's prefix, date format and extension give for kDay.
        // The result is false for a log without any break, so tests that need breaks assert on it.
        WriteFile("work/AD250314.log", text);
        return m_split.OpenLogFileByDate(kDay);
    }

    cSplit m_split;
};

// A key is the break's time, then its number among the breaks of that time, then a last part that
// is 001 in all of these. The number counts within one time only: the 11:00 break between the two
// at 10:00 starts at 001 again.
TEST_F(cSplitBreaksTest, BreaksOfOneTimeAreKeptApartAndTheFirstIsFound) {
    ASSERT_TRUE(
        Open(Line(36000, "1", "A") + "\r\n" + Line(39600, "2", "B") + "\r\n" + Line(36000, "3", "C")));
    ASSERT_EQ(m_split.BreakCount(), 3);
    EXPECT_EQ(m_split.GetBreakKey(1), "10:00:00-001-001");
    EXPECT_EQ(m_split.GetBreakKey(2), "11:00:00-001-001");
    EXPECT_EQ(m_split.GetBreakKey(3), "10:00:00-002-001");
    EXPECT_EQ(m_split.GetBreakIndexByTime(36000), 1);
    // Reading makes the first break current.
    EXPECT_EQ(m_split.GetCurrentBreakIndex(), 1);
    EXPECT_EQ(m_split.GetCurrentBreakDate().Day, kDay);
    EXPECT_EQ(m_split.GetCurrentBreakDate().Seconds, 36000);
}

// The collection keeps the order of the log, not of time, so a search must not stop at the first
// later break: 09:00 stands last here, at index 4.
TEST_F(cSplitBreaksTest, EveryBreakOfATimeIsFoundWhereverItStands) {
    // Lines added late at the end of the log: a second 10:00 break, and a 09:00 break after
    // later ones.
    ASSERT_TRUE(Open(Line(36000, "1", "A") + "\r\n" + Line(39600, "2", "B") + "\r\n" + Line(36000, "3", "C") +
                     "\r\n" + Line(32400, "4", "D")));
    ASSERT_EQ(m_split.BreakCount(), 4);
    // The occurrence is counted from 1. An occurrence of 0 is taken as the first, and one beyond
    // the breaks of that time gives index 0, as a time without a break does.
    const struct {
        float time;
        int16_t occurrence;
        int16_t index;
    } cases[] = {{36000, 1, 1}, {36000, 2, 3}, {36000, 3, 0}, {32400, 1, 4},
                 {39600, 1, 2}, {39600, 2, 0}, {36000, 0, 1}, {37000, 1, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(m_split.GetBreakIndexByTime(c.time, c.occurrence), c.index)
            << c.time << " " << c.occurrence;
    }
    EXPECT_EQ(m_split.GetBreakIndexByTime(32400), 4);
}

// The chain code is compared without regard to case, so "ch1" and "CH1" lines form one break. The
// two CH2 lines form none, which leaves 2 breaks from 3 times.
TEST_F(cSplitBreaksTest, BlankLinesDoNotSplitABreakAndOtherChainsAreSkipped) {
    m_split.TXChainCode = "CH1";
    const std::string first = Line(36000, "1", "A", "ch1");
    ASSERT_TRUE(Open(first + "\r\n\r\n" + Line(36000, "2", "B", "CH1") + "\r\n" +
                     Line(37800, "8", "X", "CH2") + Line(37800, "9", "Y", "CH2") + "\r\n" +
                     Line(39600, "3", "C", "CH1")));
    ASSERT_EQ(m_split.BreakCount(), 2);
    const ItemListPtr items = m_split.GetBreak(1, 0, true);
    ASSERT_EQ(items->Count(), 2);
    EXPECT_EQ(items->Item(1)->HDReference(), "1");
    EXPECT_EQ(items->Item(2)->HDReference(), "2");
    EXPECT_EQ(items->Item(1)->ItemReference(), 1);
    // The item reference is the 1-based position of the line in the file. The second line starts
    // after the first line and the 4 bytes of two blank line ends, hence the + 1.
    EXPECT_EQ(items->Item(2)->ItemReference(), static_cast<double>(first.size() + 4 + 1));
    EXPECT_EQ(items->Item(1)->LogDate(), kDay);
    EXPECT_EQ(items->Item(1)->ItemType(), 4);
    EXPECT_EQ(items->Item(1)->PresetA(), 50);
    EXPECT_EQ(m_split.GetBreakTime(2), 39600);
}

// The first-break lookup goes forward to the next break and the last-break lookup goes back to the
// one before. Both write the time of the break found into their argument and leave it alone when
// there is none, so a caller must test the index before using the time.
TEST_F(cSplitBreaksTest, LookupsByTimeAroundTheBreaks) {
    ASSERT_TRUE(Open(Line(36000, "1") + "\r\n" + Line(39600, "2") + "\r\n" + Line(43200, "3")));
    float time = 37000;
    EXPECT_EQ(m_split.GetFirstBreakIndexByTime(time), 2);
    EXPECT_EQ(time, 39600);
    time = 50000;
    EXPECT_EQ(m_split.GetFirstBreakIndexByTime(time), 0);
    EXPECT_EQ(time, 50000);
    time = 1000;
    EXPECT_EQ(m_split.GetLastBreakIndexByTime(time), 0);
    EXPECT_EQ(time, 1000);
    time = 40000;
    EXPECT_EQ(m_split.GetLastBreakIndexByTime(time), 2);
    EXPECT_EQ(time, 39600);
    // This lookup takes an exact time only: 37000 lies between two breaks and finds neither.
    EXPECT_EQ(m_split.GetBreakIndexByTime(37000), 0);

    // The search goes by the seconds: the day given is five days off, yet the break at 43200 is
    // found and the date is set to the day of the open log.
    SDate date{kDay + 5, 40000};
    EXPECT_EQ(m_split.GetFirstBreakIndexBySDate(date), 3);
    EXPECT_EQ(date.Day, kDay);
    EXPECT_EQ(date.Seconds, 43200);

    // Valid indexes are 1 to 3 here. On either side of them the break is null; past the end the
    // time is -1 and the date is day 0 at 0 seconds, so callers can ask without checking the index
    // first.
    EXPECT_EQ(m_split.GetBreak(0, 0, true), nullptr);
    EXPECT_EQ(m_split.GetBreak(4, 0, true), nullptr);
    EXPECT_EQ(m_split.GetBreakTime(4), -1);
    EXPECT_EQ(m_split.GetBreakTimeSd(4).Day, 0);
    EXPECT_EQ(m_split.GetBreakTimeSd(4).Seconds, 0);
    EXPECT_EQ(m_split.GetBreakTimeSd(2).Seconds, 39600);

    float before = 35999;
    EXPECT_EQ(m_split.GetBreakLength(before), 0);
}

TEST_F(cSplitBreaksTest, MissingOrEmptyLogGivesNoBreaks) {
    EXPECT_FALSE(m_split.OpenLogFileByDate(kDay));
    EXPECT_FALSE(m_split.HasLogItems());
    float time = 0;
    EXPECT_EQ(m_split.GetFirstBreakIndexByTime(time), 0);
    // A log that exists but is empty gives the same result as a missing one.
    EXPECT_FALSE(Open(""));
}

TEST_F(cSplitBreaksTest, CopiesAreIndependent) {
    ASSERT_TRUE(Open(Line(36000, "1", "Original")));
    // The last argument chooses between the collection's own list (true) and a copy (false).
    // Changes to the first reach the split; changes to the copy, down to its items, do not.
    const ItemListPtr copy = m_split.GetBreak(1, 0, false);
    copy->Item(1)->SetTitle("Changed");
    EXPECT_EQ(m_split.GetBreak(1, 0, true)->Item(1)->Title(), "Original");
    EXPECT_EQ(copy->Item(1)->BreakTime(), 36000);
    EXPECT_EQ(copy->Item(1)->SchedulerReference(),
              m_split.GetBreak(1, 0, true)->Item(1)->SchedulerReference());
}

TEST_F(cSplitBreaksTest, MediaIsLookedUpAgainOnlyWhenMissingStaleOrAskedFor) {
    AddCart("1", "Fresh", 8000 * 10);
    ASSERT_TRUE(Open(Line(36000, "1") + Line(36000, "TSTRETCH", "") + Line(36000, "2", "**ALLOWOPTOUT**")));
    // A second argument of 0 looks nothing up, so the item is still without media although cart 1
    // is in the library.
    const ItemListPtr none = m_split.GetBreak(1, 0, true);
    EXPECT_EQ(none->Item(1)->HDItem(), nullptr);

    // An argument of 1 looks up what is missing: cart 1 gets its 10 seconds of audio, while the
    // other two lines stay without media.
    const ItemListPtr looked = m_split.GetBreak(1, 1, true);
    ASSERT_NE(looked->Item(1)->HDItem(), nullptr);
    EXPECT_EQ(looked->Item(1)->AudioLength(), 10);
    EXPECT_EQ(looked->Item(2)->HDItem(), nullptr);
    EXPECT_EQ(looked->Item(3)->HDItem(), nullptr);

    // Read within the last 5 seconds: kept.
    const HDItemPtr held = looked->Item(1)->HDItem();
    SetNowLocal(2026, 12, 14, 10, 0, 5);
    EXPECT_EQ(m_split.GetBreak(1, 1, true)->Item(1)->HDItem(), held);
    // -1 always looks up again.
    EXPECT_NE(m_split.GetBreak(1, -1, true)->Item(1)->HDItem(), held);
    // Fetched with 0, which leaves the item from the lookup at 10:00:05 in place. At 10:00:11 it
    // is 6 seconds old, past the 5 that are allowed, and is replaced.
    const HDItemPtr second = m_split.GetBreak(1, 0, true)->Item(1)->HDItem();
    SetNowLocal(2026, 12, 14, 10, 0, 11);
    EXPECT_NE(m_split.GetBreak(1, 1, true)->Item(1)->HDItem(), second);
}

TEST_F(cSplitBreaksTest, AddBreakKeepsTimeOrder) {
    // The time of the new break is the one its item carries; AddBreak is given no other.
    auto make = [](float time, const std::string& cart) {
        auto items = std::make_shared<ItemList>();
        auto item = std::make_shared<LogItem>();
        item->SetBreakTime(time);
        item->SetHDReference(cart);
        items->Add(item);
        return items;
    };
    EXPECT_FALSE(m_split.AddBreak(make(39600, "B")));
    // The first break put into an empty split becomes the current one.
    EXPECT_EQ(m_split.GetCurrentBreakIndex(), 1);
    EXPECT_EQ(m_split.GetCurrentBreakDate().Seconds, 39600);
    m_split.AddBreak(make(43200, "C"));
    m_split.AddBreak(make(36000, "A"));
    // A break whose time is already there goes behind the ones of that time and takes the next
    // number in its key.
    m_split.AddBreak(make(39600, "B2"));
    // A list without items has no time to be placed by and is not added, so the count stays at 4.
    m_split.AddBreak(std::make_shared<ItemList>());
    ASSERT_EQ(m_split.BreakCount(), 4);
    EXPECT_EQ(m_split.GetBreak(1, 0, true)->Item(1)->HDReference(), "A");
    EXPECT_EQ(m_split.GetBreak(2, 0, true)->Item(1)->HDReference(), "B");
    EXPECT_EQ(m_split.GetBreak(3, 0, true)->Item(1)->HDReference(), "B2");
    EXPECT_EQ(m_split.GetBreakKey(3), "11:00:00-002-001");
    EXPECT_EQ(m_split.GetBreak(4, 0, true)->Item(1)->HDReference(), "C");
}

TEST_F(cSplitBreaksTest, RemoveBreakUndoesAddBreakExactly) {
    auto make = [](float time, const std::string& cart) {
        auto items = std::make_shared<ItemList>();
        auto item = std::make_shared<LogItem>();
        item->SetBreakTime(time);
        item->SetHDReference(cart);
        items->Add(item);
        return items;
    };
    // The only break, added and taken out: nothing is current again.
    const ItemListPtr only = make(39600, "B");
    m_split.AddBreak(only);
    EXPECT_TRUE(m_split.RemoveBreak(only));
    EXPECT_EQ(m_split.BreakCount(), 0);
    EXPECT_EQ(m_split.GetCurrentBreakIndex(), 0);
    // The list is no longer in the collection, so taking it out a second time changes nothing and
    // says so.
    EXPECT_FALSE(m_split.RemoveBreak(only));

    m_split.AddBreak(make(36000, "A"));
    m_split.AddBreak(make(43200, "C"));
    const ItemListPtr between = make(39600, "B");
    m_split.AddBreak(between);
    ASSERT_EQ(m_split.BreakCount(), 3);
    // Only the very list goes, not an equal copy of it.
    EXPECT_FALSE(m_split.RemoveBreak(make(39600, "B")));
    EXPECT_TRUE(m_split.RemoveBreak(between));
    ASSERT_EQ(m_split.BreakCount(), 2);
    EXPECT_EQ(m_split.GetBreak(1, 0, true)->Item(1)->HDReference(), "A");
    EXPECT_EQ(m_split.GetBreak(2, 0, true)->Item(1)->HDReference(), "C");
    EXPECT_EQ(m_split.GetBreakIndexByTime(39600), 0);
    // Adding and removing behind the current break leaves the split standing on A.
    EXPECT_EQ(m_split.GetCurrentBreakIndex(), 1);
}

// Whether a play or cue of a time would find a break: the break the split stands on answers at
// once, any other is looked for; a break taken out while the split stood on it is none, though
// the split's index still points where it stood.
TEST_F(cSplitBreaksTest, WhetherABreakStandsAtATimeIsAnsweredWhereverTheSplitStands) {
    ASSERT_TRUE(
        Open(Line(36000, "1", "A") + "\r\n" + Line(39600, "2", "B") + "\r\n" + Line(43200, "3", "C")));
    // The cue moves the split to the second break, so the checks that follow cover the break it
    // stands on as well as those before and after it.
    ASSERT_TRUE(m_split.BreakCueSD(SDate{kDay, 39600}, true, false));
    ASSERT_EQ(m_split.GetCurrentBreakIndex(), 2);
    const auto at = [](float seconds) { return SDate{kDay, seconds}; };
    EXPECT_TRUE(m_split.HasBreakAt(at(39600)));
    EXPECT_TRUE(m_split.HasBreakAt(at(36000)));
    EXPECT_TRUE(m_split.HasBreakAt(at(43200)));
    EXPECT_FALSE(m_split.HasBreakAt(at(37800)));
    EXPECT_FALSE(m_split.HasBreakAt(at(39601)));
    // The day must match too: the right seconds on day 0 find nothing.
    EXPECT_FALSE(m_split.HasBreakAt(SDate{0, 39600}));

    // The 12:00 break moves up to index 2 while the current index stays 2. An answer taken from
    // the index or a remembered date alone would still report a break at 11:00.
    ASSERT_TRUE(m_split.RemoveBreak(m_split.GetBreak(2, 0, true)));
    ASSERT_EQ(m_split.GetCurrentBreakIndex(), 2);
    EXPECT_FALSE(m_split.HasBreakAt(at(39600)));
    EXPECT_TRUE(m_split.HasBreakAt(at(43200)));
    // Index 2 is now the 12:00 break. Without it one break is left and position 2 no longer
    // exists, so the index must be checked against the count before it is used.
    ASSERT_TRUE(m_split.RemoveBreak(m_split.GetBreak(2, 0, true)));
    EXPECT_FALSE(m_split.HasBreakAt(at(43200)));
    EXPECT_TRUE(m_split.HasBreakAt(at(36000)));
}

TEST_F(cSplitBreaksTest, BreakLengthFollowsTheStretchSettings) {
    AddCart("1", "One", 8000 * 20);
    AddCart("2", "Two", 8000 * 10);
    // The log lengths differ from the audio on purpose: none for cart 1, which has 20 seconds, and
    // 12 for cart 2, which has 10.
    ASSERT_TRUE(Open(Line(36000, "1", "A", "", 0) + Line(36000, "2", "B", "", 12) +
                     Line(36000, "99", "Unknown", "", 50)));
    float time = 36000;
    EXPECT_EQ(m_split.GetBreakLength(time), 0); // no coordinator
    FakeSplitsServices coordinator;
    Settings->TimeStretchLogItems = false;
    EXPECT_EQ(m_split.GetBreakLength(time), 30); // as played: 20 + 10
    Settings->TimeStretchLogItems = true;
    Settings->TimeStretchMaxPercentage = 10;
    // Required: 20 (audio, no log length) + 12; cart 99 is not in the library. 32 is in 27..33.
    EXPECT_EQ(m_split.GetBreakLength(time), 32);
    Settings->TimeStretchMaxPercentage = 5;
    // 5 percent of the 30 seconds recorded allows 28.5 to 31.5, so the 32 required is cut to the
    // upper bound.
    EXPECT_FLOAT_EQ(m_split.GetBreakLength(time), 31.5f);
    // A negative percentage would turn the bounds round; it counts as 0.
    Settings->TimeStretchMaxPercentage = -5;
    EXPECT_FLOAT_EQ(m_split.GetBreakLength(time), 30);
}

TEST_F(cSplitBreaksTest, TheStretchPercentageOfTheBreakLengthIsHeldTo0To99) {
    AddCart("1", "One", 8000 * 20);
    AddCart("2", "Two", 8000 * 10);
    // The log asks for 200 s or 2 s of the 30 s recorded: only the bounds decide.
    FakeSplitsServices coordinator;
    Settings->TimeStretchLogItems = true;
    // With 200 seconds asked the upper bound decides: 30 x 1.98 is 59.4 at 98 percent and 30 x
    // 1.99 is 59.7 at 99, where it stays for 100 and more. With 2 seconds asked the lower bound
    // decides: 30 x 0.07 is 2.1 at 93 percent. Below 0 there is no stretch and the length is 30.
    const struct {
        float asked;
        int16_t percentage;
        float length;
    } cases[] = {
        {100, 98, 59.4f},    {100, 99, 59.7f}, {100, 100, 59.7f}, {100, 150, 59.7f},
        {100, 32767, 59.7f}, {1, 93, 2.1f},    {100, -1, 30},     {1, -150, 30},
    };
    for (const auto& c : cases) {
        // The log is opened again for each case because the length asked for stands in its lines.
        ASSERT_TRUE(Open(Line(36000, "1", "A", "", c.asked) + Line(36000, "2", "B", "", c.asked)));
        Settings->TimeStretchMaxPercentage = c.percentage;
        float time = 36000;
        EXPECT_NEAR(m_split.GetBreakLength(time), c.length, 0.0001f)
            << "asked " << 2 * c.asked << " percentage " << c.percentage;
    }
}

TEST_F(cSplitBreaksTest, BreaksReadStraightFromTheFile) {
    AddCart("1", "One", 8000 * 20);
    AddCart("2", "Two", 8000 * 10);
    const std::string text =
        Line(36000, "1") + Line(36000, "2") + "\r\n" + Line(36000, "2") + "\r\n" + Line(39600, "1");
    WriteFile("work/AD250314.log", "");
    WriteFile("src/AD250314.log", text);
    float time = 35000;
    // An empty file in the working folder still hides the scheduler's log from this reader.
    EXPECT_EQ(m_split.GetFirstBreakFromFile(kDay, time), nullptr); // empty working copy is the chosen file
    SDate date{kDay, 36000};
    // These two readers get their lines from the scheduler's log here, as the working copy has
    // none.
    EXPECT_EQ(m_split.GetBreakLengthFromFile(date), 30); // stops at the empty line
    const ItemListPtr items = m_split.GetBreakFromFile(date);
    ASSERT_NE(items, nullptr);
    // Unlike the length, the break goes on past the empty line: two items before it and one after
    // it, up to the first line of another time.
    EXPECT_EQ(items->Count(), 3);
    ASSERT_NE(items->Item(1)->HDItem(), nullptr);
    SDate early{kDay, 35999};
    // No rounding to the next break: one second early finds none.
    EXPECT_EQ(m_split.GetBreakLengthFromFile(early), 0);

    WriteFile("work/AD250314.log", text);
    // Now that the working copy has lines, the search goes forward from 37000 and hands back the
    // time of the break it found.
    time = 37000;
    const ItemListPtr next = m_split.GetFirstBreakFromFile(kDay, time);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(time, 39600);
    time = 40000;
    EXPECT_EQ(m_split.GetFirstBreakFromFile(kDay, time), nullptr);
    EXPECT_EQ(time, 40000);
}

// The days of a range with a file to read agree with GetLogFileToRead: a working copy by its
// exact name (also when empty), a scheduler's file in any letter case, nothing else.
TEST_F(cSplitBreaksTest, TheDaysWithALogFileAreTheDaysWhoseFileWouldBeRead) {
    // Out of order, with kDay twice and a day 0: the answers must stand in the order of the
    // question, one for each entry.
    const std::vector<int32_t> days = {kDay + 4, kDay, kDay + 1, kDay + 2, kDay + 3, kDay, 0};
    EXPECT_EQ(m_split.DaysWithLogFile(days), std::vector<bool>(days.size(), false)); // no folders yet
    WriteFile("work/AD250314.log", "");
    WriteFile("src/ad250316.LOG", Line(36000, "1"));
    WriteFile("work/ad250317.log", Line(36000, "1")); // not the working copy's name
    WriteFile("src/AD250318.txt", Line(36000, "1"));
    const std::vector<bool> found = m_split.DaysWithLogFile(days);
    // In order: a file with another extension, the empty working copy, no file at all, a
    // scheduler's log in other letter case, a working file in the wrong case, the first day again,
    // and day 0.
    EXPECT_EQ(found, (std::vector<bool>{false, true, false, true, false, true, false}));
    // The last entry, day 0, is left out of the comparison. A length of 0 counts as a file, since
    // an empty working copy is one to read.
    for (std::size_t n = 0; n + 1 < days.size(); ++n) {
        EXPECT_EQ(found[n], FileHelper::FileLength(m_split.GetLogFileToRead(days[n])) >= 0) << days[n];
    }
    EXPECT_TRUE(m_split.DaysWithLogFile({}).empty());
}

TEST_F(cSplitBreaksTest, EveryBreakOfOneTimeGetsAKeyOfItsOwnHoweverManyThereAre) {
    // Breaks of one time stand apart only with another time between them: 1,002 breaks at
    // 10:00, each followed by one at 11:00.
    const std::string ten = Line(36000, "1");
    const std::string eleven = Line(39600, "2");
    std::string text;
    // The k-th 10:00 break stands at index 2k - 1 and the k-th 11:00 break at 2k, so number 999 is
    // at 1997 and number 1000 at 1999. The number in the key has at least three digits and grows
    // to four rather than starting again.
    for (int32_t k = 0; k < 1002; ++k) {
        text += ten + eleven;
    }
    ASSERT_TRUE(Open(text));
    ASSERT_EQ(m_split.BreakCount(), 2004);
    EXPECT_EQ(m_split.GetBreakKey(1), "10:00:00-001-001");
    EXPECT_EQ(m_split.GetBreakKey(1997), "10:00:00-999-001");
    EXPECT_EQ(m_split.GetBreakKey(1999), "10:00:00-1000-001");
    EXPECT_EQ(m_split.GetBreakKey(2001), "10:00:00-1001-001");
    EXPECT_EQ(m_split.GetBreakKey(2004), "11:00:00-1002-001");
    // A break added later takes the next number of its time.
    auto added = std::make_shared<ItemList>();
    auto item = std::make_shared<LogItem>();
    item->SetBreakTime(36000);
    item->SetHDReference("3");
    added->Add(item);
    m_split.AddBreak(added);
    // Place and number are independent: the break goes in after the first 10:00 break, ahead of
    // the first later time, yet its number follows the highest one in use, 1002.
    EXPECT_EQ(m_split.GetBreakKey(2), "10:00:00-1003-001");
}

TEST_F(cSplitBreaksTest, ALogOfMoreBreaksThanTheLookupsCountIsCutAtTheLastOneTheyReach) {
    // One break a second from midnight: 32,770 breaks, three more than a 16-bit position holds.
    std::string text;
    // No blank lines are needed, as a change of time alone starts a new break.
    for (int32_t second = 0; second < 32770; ++second) {
        text += Line(static_cast<float>(second), "1");
    }
    // The trace is written only while a level is set, so this must come before the log is opened.
    GeneralHelper::SetDebugLevel(5);
    ASSERT_TRUE(Open(text));
    ASSERT_EQ(m_split.BreakCount(), 32767);
    // Break n stands at second n - 1, so the last one kept is at 32766.
    EXPECT_EQ(m_split.GetBreakTime(32767), 32766);
    const std::string path = Path("work/AD250314.log");
    EXPECT_TRUE(Traced("(1) ReadLogFile: more than 32767 breaks; the breaks after 32767 are not read (" +
                       path + ")"));
    // The report goes into the source folder, under a name dated 14 December 2026 and not the day
    // of the log.
    EXPECT_EQ(ReadFile("src/AD261214.ERR"),
              "[Code:E" + GeneralHelper::LongToText(EOVERFLOW) +
                  "]More than 32767 breaks in the log file during ReadLogFile (" + path + ")\r\n");

    // Every lookup ends, also past the last break.
    EXPECT_EQ(m_split.GetBreakIndexByTime(32766), 32767);
    EXPECT_EQ(m_split.GetBreakIndexByTime(32768), 0);
    float after = 32767.5f;
    EXPECT_EQ(m_split.GetFirstBreakIndexByTime(after), 0);
    float latest = 50000;
    // Any time after the last break finds that break, and the argument goes back to its 32766
    // seconds.
    EXPECT_EQ(m_split.GetLastBreakIndexByTime(latest), 32767);
    EXPECT_EQ(latest, 32766);
    SDate date{kDay, 40000};
    EXPECT_EQ(m_split.GetFirstBreakIndexBySDate(date), 0);
    float length = 40000;
    EXPECT_EQ(m_split.GetBreakLength(length), 0);
    EXPECT_TRUE(m_split.BreakCueSD(SDate{kDay, 32766}, true, false));
    EXPECT_EQ(m_split.GetCurrentBreakIndex(), 32767);

    // A full collection takes no further break.
    auto added = std::make_shared<ItemList>();
    auto item = std::make_shared<LogItem>();
    item->SetBreakTime(40000);
    item->SetHDReference("3");
    added->Add(item);
    m_split.AddBreak(added);
    EXPECT_EQ(m_split.BreakCount(), 32767);
    // 40000 seconds are 11 hours (39600) and 400 seconds more, 11:06:40.
    EXPECT_TRUE(
        Traced("(1) AddBreak: the log already holds 32767 breaks; the break at 11:06:40 is not added"));
}

TEST_F(cSplitBreaksTest, AChainCodeSetInLowerCaseStillTakesItsChainsLines) {
    AddCart("1", "One", 8000 * 20);
    AddCart("2", "Two", 8000 * 10);
    // Here the setting is in lower case and the log in upper case, so both sides have to be
    // brought to one case before they are compared.
    m_split.TXChainCode = "ch1";
    const std::string text =
        Line(36000, "1", "A", "CH1") + Line(36000, "8", "X", "CH2") + "\r\n" + Line(39600, "2", "B", "CH1");
    ASSERT_TRUE(Open(text));
    ASSERT_EQ(m_split.BreakCount(), 2);
    ASSERT_EQ(m_split.GetBreak(1, 0, true)->Count(), 1);
    EXPECT_EQ(m_split.GetBreak(1, 0, true)->Item(1)->HDReference(), "1");

    // The readers straight from the file too.
    float time = 37000;
    const ItemListPtr next = m_split.GetFirstBreakFromFile(kDay, time);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(time, 39600);
    SDate date{kDay, 36000};
    // Cart 1 alone: the CH2 line at the same time adds nothing to the 20 seconds.
    EXPECT_EQ(m_split.GetBreakLengthFromFile(date), 20);
    const ItemListPtr first = m_split.GetBreakFromFile(date);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Count(), 1);
}

TEST_F(cSplitBreaksTest, CachedLengthsFromTheFileAnswerAsReadingTheFileEachTime) {
    AddCart("1", "One", 8000 * 20);
    AddCart("2", "Two", 8000 * 10);
    m_split.TXChainCode = "CH1";
    // Out of order, other chains' lines, a blank line inside a break, a cart without audio.
    const std::string text = Line(36000, "1", "A", "CH1") + Line(36000, "2", "B", "CH2") +
                             Line(36000, "2", "B", "CH1") + "\r\n" + Line(36000, "1", "A", "CH1") +
                             Line(39600, "2", "B", "CH1") + Line(37800, "1", "A", "CH1") +
                             Line(39600, "9", "X", "CH1") + Line(41400, "1", "A", "CH2");
    WriteFile("src/AD250314.log", text);
    // Times before the log, on a break, half a second after one, between breaks, at a time only
    // the other chain has, and at the end of the day.
    const std::vector<float> times = {0, 35999, 36000, 36000.5f, 37000, 37800, 39600, 40000, 41400, 86399};
    std::vector<float> fromFile;
    for (float time : times) {
        SDate date{kDay, time};
        fromFile.push_back(m_split.GetBreakLengthFromFile(date));
    }
    // One cache serves all the times, so the later ones are answered from what an earlier call
    // stored.
    cSplit::FileLengthsCache cache;
    const std::vector<float> expected = fromFile;
    for (std::size_t n = 0; n < times.size(); ++n) {
        SDate date{kDay, times[n]};
        EXPECT_EQ(m_split.GetBreakLengthFromFile(date, &cache), expected[n]) << "at " << times[n];
    }
    // 20 + 10 from the two CH1 lines before the blank line. The CH2 line between them is passed
    // over, and the 36000 line after the blank is not counted.
    EXPECT_EQ(fromFile[2], 30);

    // The cache answers as the file was; without it the file is read again.
    WriteFile("src/AD250314.log", Line(36000, "2", "B", "CH1"));
    SDate cached{kDay, 36000};
    EXPECT_EQ(m_split.GetBreakLengthFromFile(cached, &cache), 30);
    SDate date{kDay, 36000};
    // The file now holds only cart 2 at that time, 10 seconds. A cache is thus good for one round
    // of questions, and a caller who needs the present file starts a new one.
    EXPECT_EQ(m_split.GetBreakLengthFromFile(date), 10);
}

} // namespace
