// Cart lookup in a database's media folder: files, sidecar texts, markers, lengths, the
// reference rules and the import of audio.
#include "playout/MediaLibrary.h"

#include "platform/DateTimeHelper.h"

#include "support/FifoInPlace.h"
#include "support/TestDataRoot.h"

#include <sndfile.h>

#include <string>
#include <vector>

namespace {

// Carts are written as real files into a Media folder, and the library's answers are compared with
// what those files hold. WriteAudio makes sound files whose length follows from their frame count,
// WriteFile adds the sidecar texts, and the lookups then go through one library that SetUp points
// at the folder. The files must be in place before the lookup that is to find them. References
// that must fail are tested beside files that a looser lookup would find, so a wrong match shows
// as an item instead of null.
class MediaLibraryTest : public PlatformTest {
protected:
    // SetFolder only names the folder here. It comes into being with the first file a test writes,
    // so a test can also ask the library about a folder that does not exist yet.
    void SetUp() override {
        PlatformTest::SetUp();
        m_library.SetFolder(Path("Media"));
    }

    // A mono 16-bit file of the length at 8000 frames a second, written by libsndfile.
    void WriteAudio(const std::string& name, int32_t frames,
                    int32_t format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) {
        // libsndfile creates the file but not the directory it goes in, so a small file is written
        // first to bring Media into being.
        WriteFile("Media/.keep", "");
        SF_INFO info{};
        info.samplerate = 8000;
        info.channels = 1;
        info.format = format;
        // For writing, sf_open takes the rate, channels and format from info, so these are filled
        // in before the call. The check after it leaves only this helper when it fails; the
        // calling test runs on.
        SNDFILE* file = sf_open(Path("Media/" + name).c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
        // With one channel a frame is one sample, so the buffer needs exactly as many values as
        // there are frames.
        std::vector<short> samples(static_cast<std::size_t>(frames), 1000);
        sf_writef_short(file, samples.data(), frames);
        sf_close(file);
    }

    MediaLibrary m_library;
};

TEST_F(MediaLibraryTest, FindsCartByReferenceWithLengthFromTheAudio) {
    // 28000 frames at 8000 a second give the 3.5 seconds expected below.
    WriteAudio("1001.wav", 8000 * 3 + 4000);

    HDItemPtr item = m_library.GetItem("1001", 3, 0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Reference(), "1001");
    EXPECT_FLOAT_EQ(item->TotalLength(1), 3.5f);
    EXPECT_FLOAT_EQ(item->AudioLength(1), 3.5f); // no extro given: the end
    EXPECT_FLOAT_EQ(item->Length(), 3.5f);
    EXPECT_EQ(item->AudioFile(), Path("Media/1001.wav"));
    EXPECT_EQ(item->Title(), "");
    EXPECT_TRUE(m_library.Exists("1001"));

    EXPECT_EQ(m_library.GetItem("1002"), nullptr);
    EXPECT_FALSE(m_library.Exists("1002"));
    EXPECT_FALSE(m_library.Exists(""));
}

// A FIFO where a cart's audio file stands (as a file on a share that stopped answering stands
// there): the lookup a cue makes on the playout thread finds no audio, at once, instead of
// waiting for a writer that never comes.
TEST_F(MediaLibraryTest, AFifoInACartsPlaceHasNoAudioAndIsNotWaitedOn) {
    // The settings file alone makes the cart exist, so the lookup can return an item with its
    // title although the audio cannot be read.
    WriteFile("Media/1001.ini", "[Item]\r\nTitle=Summer Sale\r\n");
    FifoInPlace fifo(Path("Media/1001.wav"), Root());
    std::string whyNot;
    ASSERT_TRUE(fifo.Made(whyNot)) << whyNot;
    // Declared outside the lambda so that the result of the lookup can still be examined after the
    // timed call has ended.
    HDItemPtr item;
    EXPECT_TRUE(fifo.EndsWithoutWaiting([&] { item = m_library.GetItem("1001", 3, 0); }))
        << "it waited on the FIFO";
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Title(), "Summer Sale");
    EXPECT_EQ(item->AudioLength(1), 0.0f);
}

TEST_F(MediaLibraryTest, ExtensionInAnyCaseButTheReferenceExactly) {
    WriteAudio("2001.WAV", 8000);
    WriteAudio("Jingle.Flac", 16000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);

    ASSERT_NE(m_library.GetItem("2001"), nullptr);
    EXPECT_FLOAT_EQ(m_library.GetItem("2001")->TotalLength(1), 1.0f);
    HDItemPtr flac = m_library.GetItem("Jingle");
    ASSERT_NE(flac, nullptr);
    EXPECT_FLOAT_EQ(flac->TotalLength(1), 2.0f);
    // The file is Jingle.Flac: the extension may differ in case, but the reference may not. A
    // reference that includes the extension does not match either.
    EXPECT_EQ(m_library.GetItem("jingle"), nullptr);
    EXPECT_EQ(m_library.GetItem("2001.WAV"), nullptr);

    // A settings file whose extension is in mixed case is still read beside lower-case audio.
    WriteAudio("2002.wav", 8000);
    WriteFile("Media/2002.Ini", "[Item]\r\nTitle=Mixed\r\n");
    ASSERT_NE(m_library.GetItem("2002"), nullptr);
    EXPECT_EQ(m_library.GetItem("2002")->Title(), "Mixed");
}

TEST_F(MediaLibraryTest, SidecarTextsLengthsAndMarkers) {
    WriteAudio("3001.wav", 8000 * 30);
    // Blanks around keys and values are dropped, so the title comes out as "Summer Sale". The
    // quotes around the second artist go as well, while the comma between them stays part of the
    // text.
    WriteFile("Media/3001.INI",
              "[Item]\r\nTitle = Summer Sale \r\nArtist1=Acme Stores\r\nArtist2=\"Voice, Two\"\r\n"
              "Category=ADV\r\nReconcileTitle=Acme Summer\r\nIntroEnd=4.5\r\nExtro=28.25\r\n"
              "EndType=2\r\nExcluded=1\r\n"
              "[Markers]\r\n31=12,1\r\n42= 201 , 3\r\n61=999,1\r\n32=oops\r\n");

    HDItemPtr item = m_library.GetItem("3001");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Title(), "Summer Sale");
    EXPECT_EQ(item->TextField(1), "Acme Stores");
    EXPECT_EQ(item->Artist(2), "Voice, Two");
    EXPECT_EQ(item->TextField(3), "");
    EXPECT_EQ(item->Category(), "ADV");
    EXPECT_EQ(item->ReconcileTitle(), "Acme Summer");
    EXPECT_FLOAT_EQ(item->IntroEnd(1), 4.5f);
    EXPECT_FLOAT_EQ(item->HDInEnValue(1), 4.5f);
    EXPECT_EQ(item->EndType(), 2);
    EXPECT_EQ(item->HDEnTypeValue(), 2);
    EXPECT_TRUE(item->Excluded());
    // The Extro of 28.25 ends the audio length, while the total length stays that of the file:
    // 240000 frames at 8000 a second are 30 seconds.
    EXPECT_FLOAT_EQ(item->AudioLength(1), 28.25f);
    EXPECT_FLOAT_EQ(item->TotalLength(1), 30.0f);
    EXPECT_FLOAT_EQ(item->EndPosition(1), 30.0f);

    ASSERT_TRUE(item->MarkerAction(31).has_value());
    EXPECT_EQ(item->MarkerAction(31)->HardwareNo, 12);
    EXPECT_EQ(item->MarkerAction(31)->Value, 1);
    ASSERT_TRUE(item->MarkerAction(42).has_value());
    EXPECT_EQ(item->MarkerAction(42)->HardwareNo, 201);
    EXPECT_EQ(item->MarkerAction(42)->Value, 3);
    EXPECT_FALSE(item->MarkerAction(61).has_value()); // line 999 does not exist
    // "oops" holds no line and value, so marker 32 has no action. Marker 41 is not in the section
    // at all and answers the same way.
    EXPECT_FALSE(item->MarkerAction(32).has_value());
    EXPECT_FALSE(item->MarkerAction(41).has_value());
}

TEST_F(MediaLibraryTest, CartWithoutAudioHasNoLengthAndReconcileTitleFallsBackToTitle) {
    WriteFile("Media/4001.ini", "[Item]\r\nTitle=Live read\r\nExtro=20\r\n");

    HDItemPtr item = m_library.GetItem("4001");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(m_library.Exists("4001"));
    // The Extro of 20 in the settings gives the cart no length, because there is no audio it could
    // mark a point in.
    EXPECT_EQ(item->TotalLength(1), 0.0f);
    EXPECT_EQ(item->AudioLength(1), 0.0f);
    EXPECT_EQ(item->ReconcileTitle(), "Live read");
    EXPECT_EQ(item->AudioFile(), "");
}

TEST_F(MediaLibraryTest, EachLookupIsANewItemStampedWithNow) {
    WriteAudio("5001.wav", 800);
    SetNowLocal(2026, 12, 14, 10, 30, 15);

    HDItemPtr first = m_library.GetItem("5001");
    HDItemPtr second = m_library.GetItem("5001");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    // Day 46370 counts from 30 December 1899 and is 14 December 2026, the date set above. The time
    // of 10:30:15 becomes 37815 seconds since midnight.
    EXPECT_EQ(first->StampDay(), 46370);
    EXPECT_FLOAT_EQ(first->StampSeconds(), 10 * 3600 + 30 * 60 + 15);
    // Changing the first item must leave the second at its ratio of 1, which shows that two
    // lookups of one cart share no state.
    first->SetTimeStretchRatio(2);
    EXPECT_FLOAT_EQ(second->TimeStretchRatio(), 1.0f);
}

TEST_F(MediaLibraryTest, ReferencesThatLeaveTheFolderAreRefused) {
    WriteAudio("6001.wav", 800);
    // This file really exists one level above Media, and 7001 exists one level below. A lookup
    // that followed the path would therefore find a cart, and the refusals below do not come from
    // missing files.
    WriteFile("secret.ini", "[Item]\r\nTitle=Outside\r\n");
    WriteFile("Media/sub/7001.ini", "[Item]\r\nTitle=Below\r\n");

    // 6001 is in the folder, so "6001*" and "600?" would match it if a reference were used as a
    // file pattern.
    for (const std::string reference : {"../secret", "..\\secret", "sub/7001", "sub\\7001", "/etc/passwd",
                                        "..", ".", "C:6001", "6001*", "600?"}) {
        EXPECT_EQ(m_library.GetItem(reference), nullptr) << reference;
        EXPECT_FALSE(m_library.Exists(reference)) << reference;
    }
}

TEST_F(MediaLibraryTest, RangesCompareNumbersAsNumbersAndTextsAsTexts) {
    struct Case {
        const char* reference;
        const char* start;
        const char* end;
        bool inRange;
    };
    // As text, "1000" lies between "100" and "200"; as a number it does not, and that is what
    // counts. Leading zeros make no difference, so "0150" is 150. The twenty-digit reference is
    // too large for a signed 64-bit integer, yet it must not fall back to text order, in which it
    // would lie between "1" and "99".
    const std::vector<Case> cases = {
        {"150", "100", "200", true},
        {"99", "100", "200", false},
        {"1000", "100", "200", false},
        {"0150", "100", "200", true},
        {"100", "100", "200", true},
        {"200", "0100", "200", true},
        {"ABC", "AAA", "ABD", true},
        {"ABE", "AAA", "ABD", false},
        {"12345678901234567890", "1", "99", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_library.InRange(c.reference, c.start, c.end), c.inRange)
            << c.reference << " in " << c.start << ".." << c.end;
    }
}

TEST_F(MediaLibraryTest, FirstAndLastReferenceOfTheLibrary) {
    // Nothing has been written yet, so the folder is missing and the answer is an empty reference.
    EXPECT_EQ(m_library.FirstReference(0), "");
    WriteAudio("900.wav", 80);
    WriteAudio("10000.mp3.wav", 80); // a reference may hold points
    WriteFile("Media/0050.ini", "[Item]\r\nTitle=x\r\n");
    WriteFile("Media/notes.txt", "not a cart");

    // The order is that of texts: "0050", then "10000.mp3", then "900". The text file is no cart;
    // otherwise "notes" would be the last reference.
    EXPECT_EQ(m_library.FirstReference(0), "0050");
    EXPECT_EQ(m_library.LastReference(0), "900");
    EXPECT_TRUE(m_library.Exists("10000.mp3"));
}

TEST_F(MediaLibraryTest, GroupingItemExpandsToTheCartsItHas) {
    WriteAudio("8001.wav", 8000);
    WriteAudio("8002.wav", 16000);
    // Of the four members, 8999 does not exist and "../x" leaves the folder. Both are skipped, and
    // the other two keep the order of the list, not that of their numbers.
    WriteFile("Media/8000.ini",
              "[Item]\r\nTitle=Package\r\n[Group]\r\nItem1=8002\r\nItem2=8999\r\nItem3=../x\r\n"
              "Item4=8001\r\n");

    HDItemPtr group = m_library.GetItem("8000");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Length(), 0.0f);
    MediaItemListPtr members = m_library.ExpandItem(group, false);
    ASSERT_NE(members, nullptr);
    ASSERT_EQ(members->Count(), 2);
    // Members are numbered from 1, and a number past the end answers null.
    EXPECT_EQ(members->Item(1)->Item->Reference(), "8002");
    EXPECT_EQ(members->Item(2)->Item->Reference(), "8001");
    EXPECT_EQ(members->Item(3), nullptr);

    // An ordinary cart without a group section expands to null instead of an empty list.
    EXPECT_EQ(m_library.ExpandItem(m_library.GetItem("8001"), false), nullptr);
}

TEST_F(MediaLibraryTest, ImportReplacesTheCartsAudioAndKeepsItsTexts) {
    WriteAudio("9001.wav", 8000);
    WriteFile("Media/9001.ini", "[Item]\r\nTitle=Kept\r\n");
    WriteAudio("incoming.flac", 8000 * 4, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    WriteFile("Media/broken.wav", "not audio");

    // Neither failed import may harm the cart.
    EXPECT_FALSE(m_library.ImportAudioFile(9001, Path("Media/broken.wav"), false));
    EXPECT_FALSE(m_library.ImportAudioFile(9001, Path("Media/missing.wav"), false));
    ASSERT_TRUE(m_library.ImportAudioFile(9001, Path("Media/incoming.flac"), true));

    HDItemPtr item = m_library.GetItem("9001");
    ASSERT_NE(item, nullptr);
    EXPECT_FLOAT_EQ(item->TotalLength(1), 4.0f);
    EXPECT_EQ(item->Title(), "Kept");
    EXPECT_EQ(item->AudioFile(), Path("Media/9001.flac"));
    // The old audio must go, because the new file has another extension and does not overwrite it.
    // Otherwise the cart would have two audio files.
    EXPECT_EQ(ReadFile("Media/9001.wav"), "");
    EXPECT_EQ(Progress.Ended, 1);
}

TEST_F(MediaLibraryTest, LibraryWithoutFolderHoldsNothing) {
    MediaLibrary empty;
    EXPECT_EQ(empty.GetItem("1001"), nullptr);
    EXPECT_FALSE(empty.Exists("1001"));
    EXPECT_EQ(empty.LastReference(0), "");
}

} // namespace
