// Changes a stream's length without changing its pitch (SoundTouch's tempo change).
#pragma once

#include <cstdint>
#include <memory>

namespace soundtouch {
class SoundTouch;
}

// Interleaved stereo floats in and out, at one sample rate: the rate is converted before,
// by AudioResampler. SoundTouch's content wanders from input x ratio by up to tens of
// milliseconds and its output lags its input by about a tenth of a second, so the caller
// counts the frames it takes and places an item's end itself (AudioRenderer).
class AudioStretcher {
public:
    AudioStretcher();
    ~AudioStretcher();
    AudioStretcher(const AudioStretcher&) = delete;
    AudioStretcher& operator=(const AudioStretcher&) = delete;

    // A stream at the sample rate, lasting ratio times as long (1 as recorded); empties
    // the stretcher.
    void Configure(int32_t sampleRate, double ratio);
    void Put(const float* frames, int32_t count);
    // Up to count output frames into out; how many were ready.
    int32_t Receive(float* out, int32_t count);
    // Forgets everything put in and not yet received.
    void Clear();
    // How many input frames the stretcher takes in before its first output.
    int32_t FirstInput() const;

private:
    std::unique_ptr<soundtouch::SoundTouch> m_touch;
    int32_t m_sampleRate = 0;
    double m_ratio = 0;
};
