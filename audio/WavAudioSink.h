// Records an output's sound into a WAV file, for tests and for checking a break offline.
#pragma once

#include "audio/AudioSink.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sf_private_tag;

// 16-bit stereo PCM at the output's rate. Other programs read the file, so the recording
// goes to the path + ".part" and takes the path's place only once it is complete. It is
// written in pieces of a tenth of a second rather than at every tick of the engine (twelve
// recordings made fifty writes each a second, a fifth of what the program spent while they
// played), and at once where the engine asks (Flush: a play's first sound).
class WavAudioSink final : public AudioSink {
public:
    // Starts a recording (the path in the system code page, "\" read as "/"; its folder is
    // made). Null, and the reason in error, when the file cannot be written.
    static std::unique_ptr<WavAudioSink> Create(const std::string& path, int32_t sampleRate,
                                                std::string& error);
    ~WavAudioSink() override;
    WavAudioSink(const WavAudioSink&) = delete;
    WavAudioSink& operator=(const WavAudioSink&) = delete;

    bool PacesItself() const override { return false; }
    bool Write(const float* frames, int32_t count) override;
    bool Flush() override;
    bool Failed() const override { return m_failed; }
    std::string Error() const override { return m_error; }

    // Closes the recording and puts it in place of the path. False when it could not.
    bool Close() override;
    // Closes the recording and removes it: it never takes the path's place.
    void Discard();

private:
    WavAudioSink(sf_private_tag* file, const std::string& path, const std::string& partPath);

    sf_private_tag* m_file;
    // Frames written and not yet in the file, interleaved.
    std::vector<float> m_pending;
    std::string m_path;
    std::string m_partPath;
    bool m_failed = false;
    std::string m_error;
};
