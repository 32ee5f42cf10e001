// Changes a stream's length without changing its pitch, and its sample rate to the
// output's (SoundTouch: tempo for the stretch, rate for the conversion).
#pragma once

#include <cstdint>
#include <memory>

namespace soundtouch {
class SoundTouch;
}

// Interleaved stereo floats in and out. SoundTouch's output length drifts from
// input x ratio by up to tens of milliseconds, so the caller counts the frames it takes
// and never relies on how many come out for a given input.
class AudioStretcher {
public:
    AudioStretcher();
    ~AudioStretcher();
    AudioStretcher(const AudioStretcher&) = delete;
    AudioStretcher& operator=(const AudioStretcher&) = delete;

    // Input at inputRate to output at outputRate, lasting ratio times as long (1 as
    // recorded); empties the stretcher.
    void Configure(int32_t inputRate, int32_t outputRate, double ratio);
    void Put(const float* frames, int32_t count);
    // Up to count output frames into out; how many were ready.
    int32_t Receive(float* out, int32_t count);
    // Forgets everything put in and not yet received.
    void Clear();

private:
    std::unique_ptr<soundtouch::SoundTouch> m_touch;
    int32_t m_inputRate = 0;
    int32_t m_outputRate = 0;
    double m_ratio = 0;
};
