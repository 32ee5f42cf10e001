// Finds where a stream's sound rises suddenly (a click, a drum's hit, a plucked note), so that
// the time stretch splices around it rather than through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The stream is interleaved stereo at one sample rate, handed over in pieces in order. Its
// steps from frame to frame (the sides' sum) are summed over blocks of a millisecond; a block
// whose steps hold ten times the energy of the eight before it, and more than the faintest
// hiss, starts an onset. A steady sound, however loud, has none: its blocks are alike; a
// tone's start, a click or a hit has one.
class AudioOnsets {
public:
    // Forgets everything and starts a stream at the rate.
    void Configure(int32_t sampleRate);
    void Clear();
    // The next frames of the stream.
    void Put(const float* frames, int32_t count);
    // The first frame (from the stream's start) of each onset found and not forgotten, in order.
    const std::vector<int64_t>& Onsets() const { return m_onsets; }
    // Forgets the onsets before the frame.
    void ForgetBefore(int64_t frame);

private:
    static constexpr std::size_t History = 8;

    // The energy of the steps of the sides' sum over the frames, from the last frame before.
    double StepEnergy(const float* frames, int32_t count);

    int32_t m_blockFrames = 48;
    int64_t m_frames = 0;
    float m_last = 0;
    double m_energy = 0;
    int32_t m_inBlock = 0;
    double m_history[History] = {};
    std::size_t m_historyAt = 0;
    std::vector<int64_t> m_onsets;
};
