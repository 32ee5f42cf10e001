// Reads a cart's audio file a piece at a time (WAV, FLAC, Ogg Vorbis, MP3 through libsndfile).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sf_private_tag;

// Streams: a break is never decoded ahead into memory, only the piece asked for. Every
// file comes out as interleaved stereo floats (-1..1) at the file's own sample rate: a
// mono file on both sides, a file with more channels by its first two.
class AudioDecoder {
public:
    AudioDecoder() = default;
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    // Opens the file (a path in the system code page); whatever was open is closed first.
    // False when libsndfile cannot read it.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_file != nullptr; }
    const std::string& Path() const { return m_path; }

    int32_t SampleRate() const { return m_sampleRate; }
    int64_t Frames() const { return m_frames; }
    // The next frame Read gives.
    int64_t Position() const { return m_position; }

    // Moves to the frame (limited to 0..Frames). False when the file cannot seek there.
    bool Seek(int64_t frame);
    // Up to frames stereo frames into out; how many were read, 0 at the end or on an error.
    int32_t ReadStereo(float* out, int32_t frames);

private:
    sf_private_tag* m_file = nullptr;
    std::string m_path;
    int32_t m_sampleRate = 0;
    int32_t m_channels = 0;
    int64_t m_frames = 0;
    int64_t m_position = 0;
    std::vector<float> m_scratch;
};
