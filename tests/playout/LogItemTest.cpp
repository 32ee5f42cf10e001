// The log item's text form: the round trip of every property, the escaping that keeps a
// text free of blanks and commas, and what a received text may hold.
#include "playout/LogItem.h"

#include "support/TestDataRoot.h"

#include <string>
#include <vector>

namespace {

// Turns log items into text and back, and checks that nothing is lost, that the text stays free of
// characters with a meaning in it, and that bad input is refused. FullItem gives an item with
// awkward values in its properties, and ExpectSameProperties compares two items field by field.
// FromText returns whether it took anything; its second argument tells whether properties the text
// does not name are cleared or kept. The media item is never carried by the text.
class LogItemTest : public PlatformTest {};

LogItem FullItem() {
    LogItem item;
    item.SetHDReference("01234");
    // The texts hold what the format must escape: commas, quotes, equals signs, bytes above 7F
    // hex, runs of blanks, tabs and line breaks.
    item.SetTitle("Acme, \"Summer\" Sale = 50% off <now> & 'more'");
    item.SetArtist(1, "Caf\xE9 M\xFCller");
    item.SetArtist(2, "  two  blanks  ");
    item.SetArtist(3, "tab\there\r\nline");
    item.SetExtraText(1, "x");
    item.SetExtraText(2, "Advert");
    // Were the percent sign itself not escaped, this would come back as "A stays A".
    item.SetExtraText(3, "%41 stays %41");
    item.SetSchedulerReference("SCH-77 a");
    item.SetNotes("note=1,2");
    item.SetLogLength(30);
    item.SetAudioLength(29.75f);
    // One third has no short decimal form, so the text must carry enough digits to give back the
    // same float.
    item.SetStretchLength(1.0f / 3.0f);
    item.SetBreakTime(36000.5f);
    item.SetLogDate(46370);
    // Too large for 32 bits; the text must keep every digit.
    item.SetItemReference(123456789012.0);
    item.SetItemType(4);
    item.SetItemSubType(2);
    item.SetPresetA(50);
    item.SetPresetB(-7);
    item.SetStartSD({46370, 36010.25f});
    // Set so that the round trip can show it is left out.
    item.SetHDItem(std::make_shared<HDItem>());
    return item;
}

void ExpectSameProperties(const LogItem& a, const LogItem& b) {
    EXPECT_EQ(a.HDReference(), b.HDReference());
    EXPECT_EQ(a.Title(), b.Title());
    for (int32_t index = 1; index <= 3; ++index) {
        EXPECT_EQ(a.Artist(index), b.Artist(index)) << index;
        EXPECT_EQ(a.ExtraText(index), b.ExtraText(index)) << index;
    }
    EXPECT_EQ(a.SchedulerReference(), b.SchedulerReference());
    EXPECT_EQ(a.Notes(), b.Notes());
    // The numbers are compared exactly, not nearly: a value rounded in the text must fail here.
    // The media item is not compared.
    EXPECT_EQ(a.LogLength(), b.LogLength());
    EXPECT_EQ(a.AudioLength(), b.AudioLength());
    EXPECT_EQ(a.StretchLength(), b.StretchLength());
    EXPECT_EQ(a.BreakTime(), b.BreakTime());
    EXPECT_EQ(a.LogDate(), b.LogDate());
    EXPECT_EQ(a.ItemReference(), b.ItemReference());
    EXPECT_EQ(a.ItemType(), b.ItemType());
    EXPECT_EQ(a.ItemSubType(), b.ItemSubType());
    EXPECT_EQ(a.PresetA(), b.PresetA());
    EXPECT_EQ(a.PresetB(), b.PresetB());
    EXPECT_EQ(a.StartSD().Day, b.StartSD().Day);
    EXPECT_EQ(a.StartSD().Seconds, b.StartSD().Seconds);
}

TEST_F(LogItemTest, TextRoundTripRebuildsEveryPropertyButTheMediaItem) {
    const LogItem original = FullItem();
    const std::string text = original.ToText(0);

    EXPECT_EQ(text.find(','), std::string::npos) << text;
    EXPECT_EQ(text.find_first_of("\t\r\n\""), std::string::npos) << text;
    // The blank after each value proves that the number ends there; "ItemType=4 " does not match
    // 40. The reference keeps its leading zero.
    for (const char* pair : {"HDReference=01234 ", "ItemType=4 ", "PresetA=50 ", "LogLength=30 "}) {
        EXPECT_NE(text.find(pair), std::string::npos) << pair;
    }

    LogItem copy;
    ASSERT_TRUE(copy.FromText(text, false));
    ExpectSameProperties(original, copy);
    EXPECT_EQ(copy.HDItem(), nullptr);
    // Writing the copy again gives the same text, so repeated trips do not drift.
    EXPECT_EQ(copy.ToText(0), text);
}

// An item's artists and extra texts are held apart from it (most items have none): a copy
// holds its own, whichever way it is made, and the item it was copied from keeps its.
TEST_F(LogItemTest, ACopyHoldsItsOwnArtistsAndExtraTexts) {
    const LogItem original = FullItem();
    LogItem constructed(original);
    LogItem assigned;
    assigned.SetArtist(2, "replaced");
    // Assigned over an item that already has an artist, so the old text must be replaced and not
    // mixed in.
    assigned = original;
    LogItem none;
    none.SetArtist(1, "");
    none.SetExtraText(3, "");
    LogItem emptied = original;
    // The other direction: assigning from an item with only empty texts must clear those already
    // held.
    emptied = none;
    for (LogItem* copy : {&constructed, &assigned}) {
        ExpectSameProperties(original, *copy);
        copy->SetArtist(1, "changed");
        copy->SetExtraText(3, "changed");
        EXPECT_EQ(copy->Artist(1), "changed");
    }
    // Compared with a freshly made item, since both copies have been changed by now; shared texts
    // would show up here.
    ExpectSameProperties(FullItem(), original);
    // 0 and 4 lie outside the valid 1 to 3 and read as empty instead of failing.
    for (int32_t index = 0; index <= 4; ++index) {
        EXPECT_EQ(emptied.Artist(index), "") << index;
        EXPECT_EQ(emptied.ExtraText(index), "") << index;
    }
    LogItem moved(std::move(constructed));
    // The loop above changed this artist in the copy that was moved from; the second one is still
    // as first set.
    EXPECT_EQ(moved.Artist(1), "changed");
    EXPECT_EQ(moved.Artist(2), "  two  blanks  ");
}

TEST_F(LogItemTest, EveryBlankSeparatesPairsAndNoValueHoldsOne) {
    const std::string text = FullItem().ToText(0);
    std::size_t start = 0;
    // The end position itself is included, so a blank at the very end of the text would give an
    // empty pair and fail for want of an equals sign.
    while (start <= text.size()) {
        std::size_t blank = text.find(' ', start);
        const std::string pair =
            text.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
        const std::size_t equals = pair.find('=');
        ASSERT_NE(equals, std::string::npos) << pair;
        // A second equals sign would mean that a value was written unescaped.
        EXPECT_EQ(pair.find('=', equals + 1), std::string::npos) << pair;
        if (blank == std::string::npos) {
            break;
        }
        start = blank + 1;
    }
}

TEST_F(LogItemTest, NamesOfOnePropertyShareTheValue) {
    LogItem item;
    // Each value is set under one name and read under another: the description, for example, is
    // the scheduler reference.
    item.SetDescription("S1");
    item.SetFilePosition(99);
    item.SetItemKind(3);
    item.SetSubKind(2);
    item.SetTargetLength(180);
    item.SetEngineFieldA(50);
    item.SetEngineFieldB(51);
    EXPECT_EQ(item.SchedulerReference(), "S1");
    EXPECT_EQ(item.ItemReference(), 99);
    EXPECT_EQ(item.ItemType(), 3);
    EXPECT_EQ(item.ItemSubType(), 2);
    EXPECT_EQ(item.StretchLength(), 180);
    EXPECT_EQ(item.PresetA(), 50);
    EXPECT_EQ(item.PresetB(), 51);
}

TEST_F(LogItemTest, ReceivedTextsInAnyOrderWithUnknownKeysAndMediaPairs) {
    LogItem item;
    // The key title matches without regard to case, while the unknown Colour and the bare word
    // junk are skipped. The HD pairs are tolerated, but they create no media item and are not
    // written out again.
    ASSERT_TRUE(item.FromText("Colour=red title=Morning%20Show HDReference=77 junk LogLength=12.5 "
                              "HDInEn=4.5 HDEnType=2",
                              true));
    EXPECT_EQ(item.Title(), "Morning Show");
    EXPECT_EQ(item.HDReference(), "77");
    EXPECT_FLOAT_EQ(item.LogLength(), 12.5f);
    EXPECT_EQ(item.HDItem(), nullptr);
    EXPECT_EQ(item.ToText(0).find("HDInEn"), std::string::npos);
}

TEST_F(LogItemTest, TextWithoutAKnownPairIsRefused) {
    // At least one known property must be read. A key without a value, a known key whose value is
    // no number, and media pairs alone do not count.
    for (const std::string text :
         {"", "   ", "Colour=red Size=2", "Title", "HDInEn=4.5 HDEnType=2", "LogLength=abc"}) {
        LogItem item;
        EXPECT_FALSE(item.FromText(text, true)) << text;
    }
}

TEST_F(LogItemTest, NumbersThatAreNotFiniteOrOutOfRangeAreRefused) {
    // Each would overflow a later conversion (to whole seconds, milliseconds or a date).
    const std::vector<std::string> refused = {
        "LogLength=inf",       "LogLength=-inf",       "AudioLength=nan",      "BreakTime=1e40",
        "StretchLength=1e7",   "StartSeconds=3e38",    "StartSeconds=NaN",     "LogDate=1e40",
        "LogDate=inf",         "LogDate=2958466",      "ItemReference=-1",     "ItemReference=1e300",
        "StartDay=2147483647", "StartDay=-2147483648", "AudioLength=infinity",
    };
    for (const std::string& text : refused) {
        LogItem item;
        // Every field starts at 7 and the text is read without reset, so any change to a field
        // would show that a refused value got in.
        item.SetLogLength(7);
        item.SetAudioLength(7);
        item.SetBreakTime(7);
        item.SetStretchLength(7);
        item.SetLogDate(7);
        item.SetItemReference(7);
        item.SetStartSD({7, 7});
        EXPECT_FALSE(item.FromText(text, false)) << text;
        EXPECT_EQ(item.LogLength(), 7) << text;
        EXPECT_EQ(item.AudioLength(), 7) << text;
        EXPECT_EQ(item.BreakTime(), 7) << text;
        EXPECT_EQ(item.StretchLength(), 7) << text;
        EXPECT_EQ(item.LogDate(), 7) << text;
        EXPECT_EQ(item.ItemReference(), 7) << text;
        EXPECT_EQ(item.StartSD().Day, 7) << text;
        EXPECT_EQ(item.StartSD().Seconds, 7) << text;
    }
    // The edges of each range are taken.
    LogItem item;
    // A length of 1000000 and the date 2958465 are still taken; the list above refuses 1e7 and
    // 2958466. -1 is a valid break time, but not a valid item reference.
    ASSERT_TRUE(item.FromText("LogLength=1000000 BreakTime=-1 LogDate=2958465 StartDay=-657434 "
                              "StartSeconds=86399.99 ItemReference=0",
                              true));
    EXPECT_EQ(item.LogLength(), 1000000);
    EXPECT_EQ(item.BreakTime(), -1);
    EXPECT_EQ(item.LogDate(), 2958465);
    EXPECT_EQ(item.StartSD().Day, -657434);
}

TEST_F(LogItemTest, ResetDecidesWhetherUnnamedPropertiesStay) {
    LogItem item;
    item.SetTitle("Old");
    item.SetPresetA(50);
    // Without reset, only the property named in the text changes.
    ASSERT_TRUE(item.FromText("HDReference=5", false));
    EXPECT_EQ(item.Title(), "Old");
    ASSERT_TRUE(item.FromText("HDReference=5", true));
    EXPECT_EQ(item.Title(), "");
    // With reset, the unnamed preset falls back from 50 to 0, just as the title becomes empty.
    EXPECT_EQ(item.PresetA(), 0);
}

TEST_F(LogItemTest, EndIsTheStartPlusTheLengthPlayed) {
    LogItem item;
    item.SetAudioLength(30);
    EXPECT_EQ(item.EndSD().Day, 0); // not started
    item.SetStartSD({46370, 86390});
    // 86390 + 30 = 86420 seconds; a day has 86400, so the end is second 20 of the next day.
    EXPECT_EQ(item.EndSD().Day, 46371);
    EXPECT_FLOAT_EQ(item.EndSD().Seconds, 20);

    auto media = std::make_shared<HDItem>();
    media->SetFileLength(10);
    media->SetTimeStretchRatio(1.5f);
    item.SetHDItem(media);
    // With media attached, its length counts in place of the audio length of 30: 10 * 1.5 = 15.
    EXPECT_FLOAT_EQ(item.Length(1), 15);
    // 86390 + 15 = 86405, which is second 5 of the next day.
    EXPECT_FLOAT_EQ(item.EndSD().Seconds, 86405 - 86400);
}

} // namespace
