// Reads a cart's audio file a piece at a time (WAV, FLAC, Ogg Vorbis, MP3 through libsndfile).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sf_private_tag;

// Streams: a break is never decoded ahead into memory beyond a tenth of a second or so. The
// file is read in pieces of that size, not in the engine's 10 ms blocks: a read call per
// player per block cost more than the decoding itself. Every file comes out as interleaved
// stereo floats (-1..1) at the file's own sample rate: a mono file on both sides, a file
// with more channels by its first two.
class AudioDecoder {
public:
    AudioDecoder();
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    // Opens the file (a path in the system code page); whatever was open is closed first.
    // False when libsndfile cannot read it.
    bool Open(const std::string& path);
    void Close();
    // Takes the memory its reading needs now (its pages written, so that they are the
    // process's), kept for every file it opens after: the first read of the first file then
    // waits for no fresh page. Before a file is opened: with one open it does nothing.
    void Reserve();
    bool IsOpen() const { return m_file != nullptr; }
    const std::string& Path() const { return m_path; }

    int32_t SampleRate() const { return m_sampleRate; }
    int64_t Frames() const { return m_frames; }
    // The next frame ReadStereo gives.
    int64_t Position() const { return m_position; }

    // Moves to the frame (limited to 0..Frames). False when the file cannot seek there.
    bool Seek(int64_t frame);
    // Up to frames stereo frames into out; how many were read, 0 at the end or on an error.
    int32_t ReadStereo(float* out, int32_t frames);

private:
    // Reads the next piece of the file into the buffer; False at the end or on an error.
    bool Fill();
    // Closes the silent file Reserve opened, if it is still open.
    void LetGoOfStandIn();

    struct Source;
    std::unique_ptr<Source> m_source;
    sf_private_tag* m_file = nullptr;
    // A silent file in memory, opened by Reserve and closed just before the first file opens.
    struct SilentWav;
    std::unique_ptr<SilentWav> m_silent;
    sf_private_tag* m_standIn = nullptr;
    std::string m_path;
    int32_t m_sampleRate = 0;
    int32_t m_channels = 0;
    int64_t m_frames = 0;
    int64_t m_position = 0;
    std::vector<float> m_scratch;
    // What the file is read through, a large piece at a time; the decoder's, not the file's.
    std::vector<char> m_readBuffer;
    // Stereo frames read from the file and not yet given, from m_bufferFrom on; the file
    // stands at m_position plus what is left of them.
    std::vector<float> m_buffer;
    std::size_t m_bufferFrom = 0;
};
