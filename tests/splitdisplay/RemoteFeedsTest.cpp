// The remote feeds on split 1's real players and log: the player state, position and volume
// lines (text and XML) with the position throttle, the log-item lists and the page feed.
#include "RemoteTest.h"

#include <gmock/gmock.h>

#include <algorithm>

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using ::testing::StartsWith;

class RemoteFeedsTest : public RemoteTest {
protected:
    // A remote at reference 3 that takes player events in the format.
    std::unique_ptr<RemoteClient> Subscriber(int32_t format, int16_t interval = 0, bool volumes = false) {
        auto remote = Connect();
        // Connect returns only after the greeting, so the newest row belongs to this remote; a
        // second call in the same test therefore sets up row 4.
        RemoteConnection& row = Server().RemoteConnections.back();
        row.PlayerEventFormat = format;
        row.PositionInterval = interval;
        row.SendVolumes = volumes;
        return remote;
    }
    // Waits a while for lines that may still be on their way, then what came after skip.
    static std::vector<std::string> Settled(RemoteClient& remote, std::size_t skip) {
        // The wait has a fixed length because callers also check that nothing comes: without it,
        // an empty result could just mean that a line was still on its way.
        SocketTest::Settle(150);
        return remote.LinesAfter(skip);
    }
    static std::size_t CountStarting(const std::vector<std::string>& lines, const std::string& prefix) {
        // rfind from position 0 can match only at the start of the line, so this is a starts-with
        // test.
        return static_cast<std::size_t>(std::count_if(
            lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
    }
};

// ---- The builders ----

TEST_F(RemoteFeedsTest, APlayerOutsideTheStatesWithAnItemReportsNoValues) {
    RemoteFeeds::PlayerState locked;
    locked.Status = 1;
    // Volume and position get values here so that a builder passing them on would be noticed: the
    // text lines must end after the state, and the XML elements must stay empty.
    locked.Volume = 80;
    locked.Position = 12;
    EXPECT_EQ(RemoteFeeds::StatusLine(1, locked), "SET PLAYER STATUS,1,1,");
    // Starts as true, so the builder has to write false itself; leaving the flag untouched would
    // fail the check.
    bool positionIncluded = true;
    EXPECT_EQ(RemoteFeeds::PositionVolumeLine(1, locked, positionIncluded), "SET PLAYER POSITIONVOLUME,1,1,");
    EXPECT_FALSE(positionIncluded);
    EXPECT_EQ(RemoteFeeds::PlayerElement(1, RemoteFeeds::AllParts, locked, positionIncluded),
              "<player index=\"1\"><status><mode>locked</mode></status><position/><volume/></player>");
    EXPECT_FALSE(positionIncluded);
}

TEST_F(RemoteFeedsTest, StatusAttributesAndValuesAreEscapedForXml) {
    RemoteFeeds::PlayerState playing;
    playing.Status = 5;
    playing.HasItem = true;
    playing.ItemXml = "<hdItem/>";
    playing.Position = 61.5;
    playing.Length = 90;
    playing.Volume = 80;
    playing.PreviewMode = true;
    playing.HookMode = true;
    playing.LogReference = 12.5;
    playing.Tag = "A&B \"x\"";
    bool positionIncluded = false;
    // The attribute values are percent-escaped: in A&B "x" the ampersand becomes %26, the space
    // %20 and each quote %22. Times are written to hundredths, so 61.5 becomes 00:01:01.50 and the
    // length 90 becomes 00:01:30.00. The item's XML goes in as it is, after the mode.
    EXPECT_EQ(RemoteFeeds::PlayerElement(2, RemoteFeeds::AllParts, playing, positionIncluded),
              "<player index=\"2\"><status previewMode=\"true\" hookMode=\"true\" logReference=\"12.5\" "
              "schedulerReference=\"A%26B%20%22x%22\"><mode>playing</mode><hdItem/></status>"
              "<position secondsPlayed=\"00:01:01.50\" secondsRemaining=\"00:01:30.00\"/>"
              "<volume playVolume=\"80%\"/></player>");
    EXPECT_TRUE(positionIncluded);
    // With only the volume part asked for, the flag left true by the call above must go back to
    // false, so it tells about the latest call alone.
    EXPECT_EQ(RemoteFeeds::PlayerElement(2, RemoteFeeds::PartVolume, playing, positionIncluded),
              "<player index=\"2\"><volume playVolume=\"80%\"/></player>");
    EXPECT_FALSE(positionIncluded);
}

// ---- The player feed on real players ----

TEST_F(RemoteFeedsTest, AStateChangeSendsTheStatusAndPositionLines) {
    auto remote = Subscriber(1);
    HDItemPtr cart = Cart("100");
    cart->SetArtist(1, "Band");
    ASSERT_TRUE(PlayerNumber(2)->CueItem(cart));
    // The greeting, one status line and one position line.
    ASSERT_TRUE(remote->WaitForLines(3));
    const std::vector<std::string> cued = remote->Starting("SET PLAYER STATUS,2,11,");
    ASSERT_THAT(cued, SizeIs(1));
    // The caption joins title and artist with a comma inside its quotes. The item text is taken
    // from the player's current item, not from the cart that was cued.
    EXPECT_EQ(cued[0],
              "SET PLAYER STATUS,2,11,Caption=\"Advert,Band\"," + PlayerNumber(2)->CurrentHDItem()->ToText());
    EXPECT_THAT(remote->Starting("SET PLAYER POSITIONVOLUME,2,11,"),
                ElementsAre("SET PLAYER POSITIONVOLUME,2,11,00:00:00.00,00:00:30.00,100%"));

    // The log player plays its own list: the list position is reported too.
    const std::size_t before = remote->Lines().size();
    SplitAt(1).BreakCueCurrentIntoPlayer();
    ASSERT_TRUE(remote->WaitForLines(before + 2));
    const std::vector<std::string> log = remote->Starting("SET PLAYER STATUS,1,11,");
    ASSERT_FALSE(log.empty());
    // The last status line is compared, since the player may report this state more than once on
    // the way.
    EXPECT_EQ(log.back(), "SET PLAYER STATUS,1,11,Caption=\"Advert\" ListIndex=\"1\"," +
                              PlayerNumber(1)->CurrentHDItem()->ToText());
}

TEST_F(RemoteFeedsTest, TheXmlFeedDescribesAClosedPlayerAndAllPlayers) {
    auto remote = Subscriber(2);
    // A closed player still reports its volume, unlike the locked one above, and only its position
    // is empty.
    EXPECT_EQ(Feeds().GetPlayerStatusXML(3, RemoteFeeds::AllParts, 0),
              "<player index=\"3\"><status><mode>closed</mode></status><position/><volume "
              "playVolume=\"100%\"/></player>");
    // Players run from 1 to 5, so 6 and 0 fall just outside: the builder gives an empty string and
    // the senders return false.
    EXPECT_EQ(Feeds().GetPlayerStatusXML(6, RemoteFeeds::AllParts, 0), "");
    EXPECT_FALSE(Feeds().SendPlayerStatusXML(0, RemoteFeeds::AllParts, 3));
    EXPECT_FALSE(Feeds().SendPlayerStatus(6, RemoteFeeds::AllParts, 3));

    ASSERT_TRUE(PlayerNumber(2)->CueItem(Cart("101")));
    // In XML, status, position and volume share one line, so the greeting and one more are enough
    // where the text format needs three.
    ASSERT_TRUE(remote->WaitForLines(2));
    EXPECT_THAT(remote->Last(),
                StartsWith("SET PLAYER STATUSXML,<player index=\"2\"><status><mode>cued</mode><hdItem "));
    EXPECT_THAT(remote->Last(),
                EndsWith("</status><position secondsPlayed=\"00:00:00.00\" "
                         "secondsRemaining=\"00:00:20.00\"/><volume playVolume=\"100%\"/></player>"));

    const std::size_t before = remote->Lines().size();
    Feeds().SendAllPlayerStatusesXML(3);
    ASSERT_TRUE(remote->WaitForLines(before + 1));
    const std::string all = remote->Last();
    EXPECT_THAT(all, StartsWith("SET PLAYER STATUSES,<players><player index=\"1\">"));
    EXPECT_THAT(all, EndsWith("</player></players>"));
    for (int32_t p = 1; p <= 5; ++p) {
        EXPECT_NE(all.find("<player index=\"" + std::to_string(p) + "\">"), std::string::npos) << p;
    }
}

TEST_F(RemoteFeedsTest, NoPositionLinesWithoutAPositionSubscription) {
    auto remote = Subscriber(1);
    // A remote beside it that asked for positions shows that they do flow meanwhile.
    auto positioned = Subscriber(1, 5);
    ASSERT_TRUE(PlayerNumber(2)->PlayItem(Cart("100")));
    // Lets the lines caused by starting the item arrive before the marks are taken, so that only
    // lines from playing on are counted.
    SocketTest::Settle(150);
    const std::size_t afterStart = remote->Lines().size();
    const std::size_t positionedAfterStart = positioned->Lines().size();
    // Six seconds pass the 5 second interval once, hence exactly one line for the second remote
    // and none for the first.
    Play(6);
    EXPECT_THAT(Settled(*remote, afterStart), IsEmpty());
    EXPECT_EQ(CountStarting(Settled(*positioned, positionedAfterStart), "SET PLAYER POSITION"), 1u);
}

TEST_F(RemoteFeedsTest, PositionsComeOncePerIntervalAndAtOnceAfterASeekBack) {
    auto remote = Subscriber(1, 5, true);
    ASSERT_TRUE(PlayerNumber(2)->PlayItem(Cart("100")));
    SocketTest::Settle(150);
    std::size_t mark = remote->Lines().size();

    // 12 seconds of play: a position at 5 and at 10 seconds.
    Play(12);
    std::vector<std::string> lines = Settled(*remote, mark);
    ASSERT_THAT(lines, SizeIs(2));
    EXPECT_THAT(lines[0], StartsWith("SET PLAYER POSITIONVOLUME,2,5,00:00:05."));
    EXPECT_THAT(lines[1], StartsWith("SET PLAYER POSITIONVOLUME,2,5,00:00:10."));
    EXPECT_THAT(lines[1], EndsWith(",00:00:30.00,100%"));

    // Back to 2 seconds: one at once.
    mark = remote->Lines().size();
    // The last position sent was about 10, so 2 is far from the next one due at 15; it has to be
    // sent because the position went back.
    ASSERT_TRUE(PlayerNumber(2)->CueToPosition(2.0));
    Play(0.3);
    lines = Settled(*remote, mark);
    // Only the lines at 2 seconds are counted, as the seek itself may cause others.
    EXPECT_EQ(CountStarting(lines, "SET PLAYER POSITIONVOLUME,2,5,00:00:02."), 1u)
        << ::testing::PrintToString(lines);

    // A volume line carries the position too and counts as sent.
    Play(2);
    mark = remote->Lines().size();
    // Play is now at about 2.0 + 0.3 + 2 = 4.3 seconds, less than 5 after the last line, so only
    // the volume change can cause this one.
    PlayerNumber(2)->SetVolume(80);
    lines = Settled(*remote, mark);
    ASSERT_THAT(lines, SizeIs(1));
    EXPECT_THAT(lines[0], StartsWith("SET PLAYER POSITIONVOLUME,2,5,00:00:04."));
    EXPECT_THAT(lines[0], EndsWith(",80%"));
    mark = remote->Lines().size();
    // The interval restarts at 4.3, which makes the next position due at about 9.3. Playing 4.5
    // seconds reaches 8.8 and sends nothing; one more second reaches 9.8 and sends one. Had the
    // volume line not counted, a position would have been due at about 7.
    Play(4.5);
    EXPECT_THAT(Settled(*remote, mark), IsEmpty());
    Play(1);
    EXPECT_THAT(Settled(*remote, mark), SizeIs(1));
}

TEST_F(RemoteFeedsTest, EveryPositionWithIntervalMinusOne) {
    auto remote = Subscriber(2, -1);
    ASSERT_TRUE(PlayerNumber(2)->PlayItem(Cart("100")));
    SocketTest::Settle(150);
    const std::size_t mark = remote->Lines().size();
    Play(1);
    const std::vector<std::string> lines = Settled(*remote, mark);
    // A lower bound, as the number of lines depends on how often the player reports. The next
    // check demands that every one of them holds the position part first, without a status.
    EXPECT_GE(lines.size(), 5u);
    EXPECT_EQ(CountStarting(lines, "SET PLAYER STATUSXML,<player index=\"2\"><position secondsPlayed="),
              lines.size());
}

TEST_F(RemoteFeedsTest, VolumeLinesOnlyForVolumeSubscribers) {
    auto text = Subscriber(1);
    auto xml = Subscriber(2, 0, true);
    ASSERT_TRUE(PlayerNumber(2)->CueItem(Cart("100")));
    SocketTest::Settle(150);
    const std::size_t textMark = text->Lines().size();
    const std::size_t xmlMark = xml->Lines().size();
    PlayerNumber(2)->SetVolume(50);
    EXPECT_THAT(Settled(*text, textMark), IsEmpty());
    // No further wait is needed: the one for the text remote has covered this remote too.
    EXPECT_THAT(
        xml->LinesAfter(xmlMark),
        ElementsAre("SET PLAYER STATUSXML,<player index=\"2\"><volume playVolume=\"50%\"/></player>"));

    // Row 3 is the text remote. Its format has no line for the volume alone, so the change arrives
    // with position and length.
    Server().RemoteConnections[3].SendVolumes = true;
    PlayerNumber(2)->SetVolume(60);
    EXPECT_THAT(Settled(*text, textMark),
                ElementsAre("SET PLAYER POSITIONVOLUME,2,11,00:00:00.00,00:00:30.00,60%"));
}

TEST_F(RemoteFeedsTest, ARowWithoutRoomForThePlayerGrowsIt) {
    auto remote = Subscriber(1, 5);
    // Takes away the room for the last sent positions, which are indexed by player number: player
    // 5 needs indexes 0 to 5, hence the size of 6 below.
    Server().RemoteConnections[3].LastPosition.clear();
    Feeds().PlayerEvent(5, 111, 7.0f);
    ASSERT_TRUE(remote->WaitForLines(2));
    // The times are zero although 7.0 was passed to the event, so the line does not repeat that
    // value.
    EXPECT_EQ(remote->Last(), "SET PLAYER POSITIONVOLUME,5,18,00:00:00.00,00:00:00.00,100%");
    EXPECT_EQ(Server().RemoteConnections[3].LastPosition.size(), 6u);
}

// ---- Log items ----

TEST_F(RemoteFeedsTest, EveryLogItemSubscriberGetsTheSameWholeBreakList) {
    auto few = Connect();
    auto many = Connect();
    Server().RemoteConnections[3].LogItemCount = 5;
    Server().RemoteConnections[4].LogItemXMLCount = 30;
    // The largest count over both formats: 30 from the XML row wins over 5 from the text row.
    EXPECT_EQ(Feeds().GetMaxRemoteLogItemCount(), 30);
    // Reference 0 addresses all subscribers, while a row's number, as in the next test, addresses
    // that remote alone.
    Feeds().SendCurrentLogItemInformation(0);
    ASSERT_TRUE(few->WaitForLines(2));
    ASSERT_TRUE(many->WaitForLines(2));

    // All three breaks, seven items, to both.
    const std::string text = few->Last();
    ASSERT_THAT(text, StartsWith("SET LOG CURRENTITEMS,"));
    // One comma follows the command and six separate the seven items. Counting works because each
    // item is escaped, so commas of its own do not add to the number.
    EXPECT_EQ(std::count(text.begin(), text.end(), ','), 7);
    const ItemListPtr first = SplitAt(1).GetBreak(1, 0, true);
    // The command with its comma takes 21 characters, so the search from 21 finds the comma after
    // the first item.
    EXPECT_EQ(text.substr(0, text.find(',', 21)),
              "SET LOG CURRENTITEMS," + GeneralHelper::EscapeText(first->Item(1)->ToText(0)));
    const std::string xml = many->Last();
    ASSERT_THAT(xml, StartsWith("SET LOG CURRENTITEMSXML,<logItems><logItem "));
    EXPECT_THAT(xml, EndsWith("/></logItems>"));
    std::size_t items = 0;
    // The space in the search text keeps the enclosing logItems element from being counted.
    for (std::size_t at = xml.find("<logItem "); at != std::string::npos;
         at = xml.find("<logItem ", at + 1)) {
        ++items;
    }
    EXPECT_EQ(items, 7u);
    EXPECT_EQ(few->Lines().size(), 2u);
    EXPECT_EQ(many->Lines().size(), 2u);
}

TEST_F(RemoteFeedsTest, WholeBreaksAreGatheredUntilTheCountIsReached) {
    auto remote = Connect();
    struct Case {
        int16_t asked;
        int items;
    };
    // The breaks hold 2, 2 and 3 items and are never cut. Asking for 3 takes the first two breaks,
    // 2 + 2 = 4; asking for 5 needs the third as well, 7; 99 ends with the log at 7.
    for (const Case c : {Case{1, 2}, Case{2, 2}, Case{3, 4}, Case{4, 4}, Case{5, 7}, Case{99, 7}}) {
        Server().RemoteConnections[3].LogItemCount = c.asked;
        const std::size_t before = remote->Lines().size();
        Feeds().SendCurrentLogItemInformation(3);
        ASSERT_TRUE(remote->WaitForLines(before + 1));
        const std::string line = remote->Last();
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), c.items) << c.asked;
    }
}

TEST_F(RemoteFeedsTest, TheCurrentBreakChangingSendsTheListFromThatBreakOn) {
    auto remote = Connect();
    Server().RemoteConnections[3].LogItemCount = 1;
    // No send is called here: cueing the 12:00 break triggers the list. One item is asked for, and
    // the whole break of three comes.
    ASSERT_TRUE(Coordinator().BreakCueSD(DateTimeHelper::MakeSD(kDay, 12 * 3600), true, false, 0, false));
    ASSERT_TRUE(remote->WaitForLines(2));
    const std::string line = remote->Last();
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), 3);
    EXPECT_THAT(line,
                StartsWith("SET LOG CURRENTITEMS," +
                           GeneralHelper::EscapeText(SplitAt(1).GetBreak(3, 0, true)->Item(1)->ToText(0))));
}

TEST_F(RemoteFeedsTest, AMissingTitleIsFilledFromTheMediaItemOnlyWhenAListIsBuilt) {
    const ItemListPtr first = SplitAt(1).GetBreak(1, 1, true);
    ASSERT_NE(first->Item(2)->HDItem(), nullptr);
    // Changes the item the split itself holds, so the checks below can tell whether building a
    // list has filled the title in.
    first->Item(2)->SetTitle("");

    // Nobody subscribed: nothing is sent and no list is built.
    auto remote = Connect();
    // Both log counts of the new row are still unset, so the remote keeps only its greeting and
    // the title stays empty.
    Feeds().SendCurrentLogItemInformation(0);
    EXPECT_THAT(Settled(*remote, 1), IsEmpty());
    EXPECT_EQ(SplitAt(1).GetBreak(1, 0, true)->Item(2)->Title(), "");

    Server().RemoteConnections[3].LogItemXMLCount = 1;
    Feeds().SendCurrentLogItemInformation(0);
    ASSERT_TRUE(remote->WaitForLines(2));
    EXPECT_NE(remote->Last().find("title=\"Second\""), std::string::npos) << remote->Last();
    // The split's own item keeps the title.
    EXPECT_EQ(SplitAt(1).GetBreak(1, 0, true)->Item(2)->Title(), "Second");
    // A null list is refused with false.
    EXPECT_FALSE(Feeds().SendLogItemsToRemotes(nullptr, 0));
}

// ---- The split-group page ----

TEST_F(RemoteFeedsTest, ThePageGoesToDisplaySubscribersOrToTheAskerWhenForced) {
    auto watching = Connect();
    auto other = Connect();
    Server().RemoteConnections[3].DisplayFeed = true;
    MainWindow.RangeBase = 40;
    // Unforced, the page goes by DisplayFeed, so only row 3 gets it.
    EXPECT_TRUE(Feeds().SendCurrentDisplayInformation(0, false));
    ASSERT_TRUE(watching->WaitForLines(2));
    EXPECT_EQ(watching->Last(), "SET DIS CGR,40");
    EXPECT_THAT(Settled(*other, 1), IsEmpty());

    // Forced, it goes to reference 4 although that row never asked for the display feed, and the
    // watching remote gets no second copy.
    EXPECT_TRUE(Feeds().SendCurrentDisplayInformation(4, true));
    ASSERT_TRUE(other->WaitForLines(2));
    EXPECT_EQ(other->Last(), "SET DIS CGR,40");
    EXPECT_THAT(Settled(*watching, 2), IsEmpty());
    EXPECT_FALSE(Feeds().SendLogMode(3));
}
