// Reading a cart's audio as stereo: which channel of the file goes to which side, through
// reads of any size and after a seek; a FIFO in a cart's place is no audio, and not waited on.
#include "audio/AudioDecoder.h"

#include "AudioTestSignals.h"
#include "support/FifoInPlace.h"
#include "support/TestDataRoot.h"

#include <string>
#include <vector>

namespace {

using AudioTestSignals::ReadRecording;
using AudioTestSignals::Recording;
using AudioTestSignals::Tone;

class AudioDecoderTest : public PlatformTest {
protected:
    // Reads the decoder to its end in pieces of uneven sizes.
    static std::vector<float> ReadAll(AudioDecoder& decoder) {
        std::vector<float> out;
        std::vector<float> piece;
        int32_t size = 1;
        while (true) {
            piece.assign(static_cast<std::size_t>(size) * 2, -9.0f);
            const int32_t read = decoder.ReadStereo(piece.data(), size);
            if (read <= 0) {
                return out;
            }
            out.insert(out.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(read) * 2);
            size = size * 7 % 1013 + 1;
        }
    }
};

// A mono file plays on both sides; a stereo file keeps its sides; a file of more channels
// plays its first two, left then right, and the rest are left out.
TEST_F(AudioDecoderTest, EachSideTakesItsOwnChannelOfTheFile) {
    const struct {
        const char* name;
        std::vector<Tone> tones;
        int32_t left;
        int32_t right;
    } cases[] = {
        {"mono", {{440, 0.5}}, 0, 0},
        {"stereo", {{440, 0.5}, {660, 0.3}}, 0, 1},
        {"three channels", {{440, 0.5}, {660, 0.3}, {990, 0.7}}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(std::string(c.name) + ".wav");
        ASSERT_TRUE(AudioTestSignals::WriteTones(path, c.tones, 0.25, 44100));
        const Recording file = ReadRecording(path);
        ASSERT_EQ(file.Channels, static_cast<int32_t>(c.tones.size()));

        AudioDecoder decoder;
        ASSERT_TRUE(decoder.Open(path));
        EXPECT_EQ(decoder.SampleRate(), 44100);
        ASSERT_EQ(decoder.Frames(), file.Frames());
        const std::vector<float> out = ReadAll(decoder);
        ASSERT_EQ(static_cast<int64_t>(out.size()), file.Frames() * 2);
        for (int64_t frame = 0; frame < file.Frames(); ++frame) {
            ASSERT_EQ(out[static_cast<std::size_t>(frame) * 2], file.At(frame, c.left)) << frame;
            ASSERT_EQ(out[static_cast<std::size_t>(frame) * 2 + 1], file.At(frame, c.right)) << frame;
        }
        EXPECT_EQ(decoder.Position(), file.Frames());

        // After a seek the sides are still each their own.
        ASSERT_TRUE(decoder.Seek(5000));
        std::vector<float> piece(200);
        ASSERT_EQ(decoder.ReadStereo(piece.data(), 100), 100);
        for (int64_t frame = 0; frame < 100; ++frame) {
            ASSERT_EQ(piece[static_cast<std::size_t>(frame) * 2], file.At(5000 + frame, c.left)) << frame;
            ASSERT_EQ(piece[static_cast<std::size_t>(frame) * 2 + 1], file.At(5000 + frame, c.right))
                << frame;
        }
    }
}

// The decoder takes its memory when the engine starts, before any file, and a file read after
// is read whole; taken again while a file is open, it leaves the piece read from the file as
// it was.
TEST_F(AudioDecoderTest, ReservingLeavesWhatItReadsIntact) {
    const std::string path = Path("stereo.wav");
    ASSERT_TRUE(AudioTestSignals::WriteTones(path, {{440, 0.5}, {660, 0.3}}, 1.0, 44100));
    const Recording file = ReadRecording(path);
    for (const int64_t reservedAt : {int64_t{-1}, int64_t{1000}}) {
        SCOPED_TRACE(reservedAt);
        AudioDecoder decoder;
        if (reservedAt < 0) {
            decoder.Reserve();
        }
        ASSERT_TRUE(decoder.Open(path));
        std::vector<float> out(static_cast<std::size_t>(file.Frames()) * 2);
        int32_t read = 0;
        if (reservedAt >= 0) {
            read = decoder.ReadStereo(out.data(), static_cast<int32_t>(reservedAt));
            ASSERT_EQ(read, reservedAt);
            decoder.Reserve();
        }
        read += decoder.ReadStereo(out.data() + static_cast<std::ptrdiff_t>(read) * 2,
                                   static_cast<int32_t>(file.Frames()) - read);
        ASSERT_EQ(read, file.Frames());
        for (int64_t frame = 0; frame < file.Frames(); ++frame) {
            ASSERT_EQ(out[static_cast<std::size_t>(frame) * 2], file.At(frame, 0)) << frame;
            ASSERT_EQ(out[static_cast<std::size_t>(frame) * 2 + 1], file.At(frame, 1)) << frame;
        }
    }
}

// A FIFO where a cart's audio file stands (as a file on a share that stopped answering stands
// there): a cue opens carts on the playout thread, so the open fails at once instead of waiting
// for a writer that never comes.
TEST_F(AudioDecoderTest, AFifoInACartsPlaceIsNotOpenedNorWaitedOn) {
    FifoInPlace fifo(Path("1001.wav"), Root());
    std::string whyNot;
    ASSERT_TRUE(fifo.Made(whyNot)) << whyNot;
    AudioDecoder decoder;
    bool opened = true;
    EXPECT_TRUE(fifo.EndsWithoutWaiting([&] { opened = decoder.Open(Path("1001.wav")); }))
        << "it waited on the FIFO";
    EXPECT_FALSE(opened);
    EXPECT_FALSE(decoder.IsOpen());
}

} // namespace
