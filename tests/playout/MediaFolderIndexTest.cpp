// Cart lookups against the kept listing of the media folder: no listing while the folder
// stays as it is, and every change seen, also one made just after a listing.
#include "playout/MediaFolderIndex.h"
#include "playout/MediaLibrary.h"

#include "platform/TextCodec.h"

#include "support/TestDataRoot.h"

#include <chrono>
#include <filesystem>
#include <string>

namespace {

class MediaFolderIndexTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        m_library.SetFolder(Path("Media"));
        WriteFile("Media/.keep", "");
    }

    // The folder as a station's library usually is: last changed long ago, so its change
    // time can be trusted.
    void AgeFolder() const {
        const std::filesystem::path folder = TextCodec::ToUtf8(Path("Media"));
        std::filesystem::last_write_time(folder,
                                         std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    }

    MediaLibrary m_library;
};

TEST_F(MediaFolderIndexTest, LookupsOfAQuietFolderListItOnceWhateverTheCartsLack) {
    // A cart with its audio only, one with its settings only, one with both, and one the
    // library does not have: none of them may send a lookup through the folder's listing.
    WriteFile("Media/1001.wav", "");
    WriteFile("Media/1002.ini", "[Item]\r\nTitle=Live read\r\n");
    WriteFile("Media/1003.WAV", "");
    WriteFile("Media/1003.Ini", "[Item]\r\nTitle=Both\r\n");
    for (int32_t cart = 0; cart < 50; ++cart) {
        WriteFile("Media/" + std::to_string(50000 + cart) + ".ini", "[Item]\r\nTitle=Other\r\n");
    }
    AgeFolder();

    const int64_t before = MediaFolderIndex::Listings();
    for (int32_t round = 0; round < 20; ++round) {
        ASSERT_NE(m_library.GetItem("1001"), nullptr);
        ASSERT_NE(m_library.GetItem("1002"), nullptr);
        ASSERT_NE(m_library.GetItem("1003"), nullptr);
        ASSERT_EQ(m_library.GetItem("1004"), nullptr);
        ASSERT_FALSE(m_library.Exists("1005"));
    }
    EXPECT_EQ(MediaFolderIndex::Listings() - before, 1);
    EXPECT_EQ(m_library.GetItem("1002")->Title(), "Live read");
    EXPECT_EQ(m_library.GetItem("1003")->Title(), "Both");
    EXPECT_EQ(m_library.GetItem("1003")->AudioFile(), Path("Media/1003.WAV"));
}

TEST_F(MediaFolderIndexTest, AFileAddedOrRemovedLaterIsSeenAtTheNextLookup) {
    WriteFile("Media/2001.wav", "");
    AgeFolder();
    ASSERT_EQ(m_library.GetItem("2002"), nullptr);
    ASSERT_NE(m_library.GetItem("2001"), nullptr);

    // Added in any letter case, found at once; a removed one is gone at once.
    WriteFile("Media/2002.Flac", "");
    WriteFile("Media/2001.iNi", "[Item]\r\nTitle=Added later\r\n");
    HDItemPtr added = m_library.GetItem("2002");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->AudioFile(), Path("Media/2002.Flac"));
    EXPECT_EQ(m_library.GetItem("2001")->Title(), "Added later");
    std::filesystem::remove(TextCodec::ToUtf8(Path("Media/2002.Flac")));
    EXPECT_EQ(m_library.GetItem("2002"), nullptr);

    // Changed within the same step of the file system's clock as the change before the
    // listing, so the folder's change time stays as it was: the cart is still found.
    const std::filesystem::path folder = TextCodec::ToUtf8(Path("Media"));
    const auto stamp = std::filesystem::file_time_type::clock::now();
    std::filesystem::last_write_time(folder, stamp);
    ASSERT_EQ(m_library.GetItem("2003"), nullptr);
    WriteFile("Media/2003.Wav", "");
    std::filesystem::last_write_time(folder, stamp);
    ASSERT_NE(m_library.GetItem("2003"), nullptr);
}

TEST_F(MediaFolderIndexTest, ABatchLooksAtEachFileOnceAndTheLookupAfterItSeesEveryChange) {
    WriteFile("Media/4001.wav", "");
    WriteFile("Media/4001.ini", "[Item]\r\nTitle=First\r\n");
    WriteFile("Media/4002.ini", "[Item]\r\nTitle=Second\r\n");
    AgeFolder();
    {
        const MediaLibrary::Batch batch(&m_library);
        ASSERT_NE(m_library.GetItem("4001"), nullptr);
        ASSERT_NE(m_library.GetItem("4002"), nullptr);
        ASSERT_EQ(m_library.GetItem("4003"), nullptr);
        // Every further lookup in the batch answers from memory, as a day log's import
        // looks up the same carts again and again.
        const int64_t looks = MediaFolderIndex::FileLooks();
        const int64_t listings = MediaFolderIndex::Listings();
        for (int32_t round = 0; round < 20; ++round) {
            ASSERT_EQ(m_library.GetItem("4001")->Title(), "First");
            ASSERT_EQ(m_library.GetItem("4002")->Title(), "Second");
            ASSERT_EQ(m_library.GetItem("4003"), nullptr);
            ASSERT_TRUE(m_library.Exists("4002"));
        }
        EXPECT_EQ(MediaFolderIndex::FileLooks(), looks);
        EXPECT_EQ(MediaFolderIndex::Listings(), listings);

        // Changed while the batch is open: a cart added, one removed, one's texts rewritten
        // in place with the same length.
        WriteFile("Media/4003.Wav", "");
        std::filesystem::remove(TextCodec::ToUtf8(Path("Media/4002.ini")));
        WriteFile("Media/4001.ini", "[Item]\r\nTitle=Fresh\r\n");
    }
    const HDItemPtr added = m_library.GetItem("4003");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->AudioFile(), Path("Media/4003.Wav"));
    EXPECT_EQ(m_library.GetItem("4002"), nullptr);
    EXPECT_EQ(m_library.GetItem("4001")->Title(), "Fresh");
    // The same in the next batch, and a batch without a library does nothing.
    const MediaLibrary::Batch none(nullptr);
    const MediaLibrary::Batch batch(&m_library);
    EXPECT_NE(m_library.GetItem("4003"), nullptr);
    EXPECT_EQ(m_library.GetItem("4002"), nullptr);
}

TEST_F(MediaFolderIndexTest, AFolderMadeAfterTheFirstLookupIsSeen) {
    MediaLibrary library(Path("Later"));
    EXPECT_EQ(library.GetItem("3001"), nullptr);
    WriteFile("Later/3001.ini", "[Item]\r\nTitle=Made later\r\n");
    ASSERT_NE(library.GetItem("3001"), nullptr);
    EXPECT_EQ(library.FirstReference(0), "3001");
}

} // namespace
