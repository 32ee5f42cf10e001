// Changes a stream's length without changing its pitch.
#include "audio/AudioStretcher.h"

#include <SoundTouch.h>

AudioStretcher::AudioStretcher() : m_touch(std::make_unique<soundtouch::SoundTouch>()) {
    m_touch->setChannels(2);
    // The full seek for the best splice point, not the quick one: twelve stretched stereo
    // players cost about 3 % of a core with it against under 2 % without (bench/), and
    // spots are what the advertisers hear.
    m_touch->setSetting(SETTING_USE_QUICKSEEK, 0);
    // The rate is never changed here, yet SoundTouch runs its rate changer at a rate of 1
    // too, anti-alias filter and all: a third of the cost of a stretched player for nothing.
    m_touch->setSetting(SETTING_USE_AA_FILTER, 0);
    m_touch->setRate(1.0);
}

AudioStretcher::~AudioStretcher() = default;

void AudioStretcher::Configure(int32_t sampleRate, double ratio) {
    if (sampleRate <= 0 || ratio <= 0) {
        return;
    }
    if (sampleRate != m_sampleRate || ratio != m_ratio) {
        m_sampleRate = sampleRate;
        m_ratio = ratio;
        m_touch->setSampleRate(static_cast<unsigned int>(sampleRate));
        m_touch->setTempo(1.0 / ratio);
    }
    m_touch->clear();
}

void AudioStretcher::Put(const float* frames, int32_t count) {
    if (count > 0) {
        m_touch->putSamples(frames, static_cast<unsigned int>(count));
    }
}

int32_t AudioStretcher::Receive(float* out, int32_t count) {
    if (count <= 0) {
        return 0;
    }
    return static_cast<int32_t>(m_touch->receiveSamples(out, static_cast<unsigned int>(count)));
}

void AudioStretcher::Clear() {
    m_touch->clear();
}

int32_t AudioStretcher::FirstInput() const {
    return m_touch->getSetting(SETTING_INITIAL_LATENCY);
}
