// Decodes an audio file of any type FFmpeg reads into a WAV file of the media library's own
// kind, written with libsndfile.
#pragma once

#include <cstdint>
#include <string>

namespace AudioTranscoder {

// What the source held, as decoded.
struct Decoded {
    int32_t SampleRate = 0;
    int32_t Channels = 0;
    int64_t Frames = 0;
    // The title tag of the file or of its audio stream, in the system code page; "" for none.
    std::string Title;
    // After a refusal: the file is damaged (cut short or corrupt), not of a kind that cannot
    // be decoded at all.
    bool Damaged = false;
};

// Decodes the first audio stream of source into a new WAV file at target: the source's own
// sample rate, mono for a mono source and stereo for any other (more channels mixed down),
// 16-bit samples for a 16-bit or 8-bit source and 24-bit for a wider or compressed one.
// Only local files of the audio containers the library imports are opened (WAV, MPEG audio,
// Ogg, ASF, ADTS and the MP4 family), whatever the file's name says, so a crafted file cannot
// make the decoder reach another file or the network. False with the reason in error (and no
// file at target) when the file cannot be read or holds no audio, and when it is damaged: any
// part of it fails to decode, or its audio ends short of the end its container declares (a
// cart must never air short for want of a warning).
bool DecodeToWav(const std::string& source, const std::string& target, Decoded& decoded, std::string& error);

} // namespace AudioTranscoder
