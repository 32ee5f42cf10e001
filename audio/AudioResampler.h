// Converts a stream's sample rate to the output's with a band-limited resampler (libsoxr at
// its very high quality), a piece at a time.
#pragma once

#include <cstdint>
#include <vector>

struct soxr;

// Interleaved stereo floats in and out. The output is aligned with the input (the filter's
// delay is taken out) and, once Finish is called, holds exactly input x outputRate /
// inputRate frames, rounded: a cart converted on its own lasts exactly as long as before.
// Cubic interpolation, as SoundTouch's rate changer does it, leaves images of a 9 kHz tone
// at -30 dB when 44.1 kHz goes to 48 kHz; this filter keeps them below -100 dB.
class AudioResampler {
public:
    AudioResampler() = default;
    ~AudioResampler();
    AudioResampler(const AudioResampler&) = delete;
    AudioResampler& operator=(const AudioResampler&) = delete;

    // Input at inputRate to output at outputRate; empties the resampler. False when the
    // library refused the rates.
    bool Configure(int32_t inputRate, int32_t outputRate);
    // Takes every frame given; what it makes is then ready to Receive.
    void Put(const float* frames, int32_t count);
    // No more input: what the filter still holds is made ready.
    void Finish();
    // Up to count frames into out; how many were ready.
    int32_t Receive(float* out, int32_t count);
    int32_t Ready() const { return static_cast<int32_t>((m_ready.size() - m_readyFrom) / 2); }

private:
    void Drain(const float* frames, int32_t count);

    soxr* m_soxr = nullptr;
    int32_t m_inputRate = 0;
    int32_t m_outputRate = 0;
    bool m_finished = false;
    // Made and not yet received: samples from m_readyFrom on.
    std::vector<float> m_ready;
    std::size_t m_readyFrom = 0;
};
