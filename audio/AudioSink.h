// Where an output's mixed sound finally goes: a sound device or a WAV file.
#pragma once

#include <cstdint>
#include <string>

// A device takes the mixed frames on its own thread at its own pace (AudioMixer::MixNext);
// a file is handed them by the engine as the clock passes them (Write). An output without
// a sink plays to nowhere (the null output).
class AudioSink {
public:
    virtual ~AudioSink() = default;

    // True for a device that pulls the frames itself.
    virtual bool PacesItself() const = 0;
    // The next frames (interleaved stereo) for a sink the engine feeds. False on a failure.
    virtual bool Write(const float* frames, int32_t count) = 0;
    // Hands on at once what Write may still hold back (a file written in pieces). False on a
    // failure.
    virtual bool Flush() { return !Failed(); }
    // True once the sink stopped working; Error says why.
    virtual bool Failed() const = 0;
    virtual std::string Error() const = 0;
    // Ends the sink: a device is let go, a recording put in place. False when that failed
    // (Error says why).
    virtual bool Close() = 0;
};
