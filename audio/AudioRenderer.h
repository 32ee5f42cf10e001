// Renders what a player plays: its items, each stretched to its length as played, back
// to back, at the output's sample rate.
#pragma once

#include "audio/AudioDecoder.h"
#include "audio/AudioEndJoin.h"
#include "audio/AudioResampler.h"
#include "audio/AudioStretcher.h"

#include <cstdint>
#include <string>
#include <vector>

// The renderer follows the player's timeline, in frames of the output from the start of
// the play; it never drives it. Every boundary (an item's start, each repeat, the end) is
// placed by rounding that point's real time to a frame, so each piece lasts exactly its
// length as played and nothing drifts over a long break, whatever the stretcher does.
//
// A piece's audio goes through at most two stages: the resampler when the file's rate is
// not the output's, then the stretcher when its ratio is not 1; neither when the file plays
// as recorded. The stretcher starts each piece on its first frame, but its content stands
// a few milliseconds from its place, so it would end the piece early or cut its last
// milliseconds (a fade-out) at the next boundary. So the last few tens of milliseconds of a
// stretched piece are the recording's own last frames, joined to the stretched sound where
// the two match best (AudioEndJoin): the piece ends on its frame with its last sound,
// wherever the stretcher's content stood.
class AudioRenderer {
public:
    // One item of the play as the player times it.
    struct Part {
        // The audio file ("" for an item without audio: it plays silence for its length).
        std::string File;
        // Recorded seconds of the audio where each pass starts and ends.
        double StartPoint = 0;
        double EndPoint = 0;
        // Played length / recorded length.
        double Ratio = 1;
        int32_t Repeats = 1;
        // Real seconds from the start of the play to the part's start.
        double RealStart = 0;

        bool operator==(const Part& other) const = default;
    };

    explicit AudioRenderer(int32_t outputRate);

    // Takes the parts to play; the position is then at the start until Seek.
    void SetProgram(const std::vector<Part>& parts);
    // Opens the first part's audio, ready for a play of the parts from their start: the
    // decoder stays open, so that the play's first block costs no file opening.
    void Prepare(const std::vector<Part>& parts);
    const std::vector<Part>& Program() const { return m_parts; }
    // Takes the memory a stretched play works in now, its pages written, and keeps it for
    // every play after (the decoder's, the stretcher's and its own): the first play after
    // the engine starts then waits for no fresh page of memory.
    void Reserve();
    // Takes the new parts without a break when they play exactly as the current ones
    // everywhere the renderer has been (entries added to a list); False leaves it as it was.
    bool GoOnWith(const std::vector<Part>& parts);

    // Moves to the real time of the play (seconds from its start).
    void SeekTime(double seconds);
    // Moves on by frames without rendering them.
    void Skip(int64_t frames);
    // The next frames of the play, interleaved stereo; silence past its end.
    void Render(float* out, int32_t frames);

    // The output frame of the play that Render gives next.
    int64_t Position() const { return m_position; }
    // The output frame at which the play ends.
    int64_t EndFrame() const { return m_endFrame; }
    bool Finished() const { return m_position >= m_endFrame; }

private:
    int64_t FrameAt(double seconds) const;
    int64_t EndOf(const std::vector<Part>& parts) const;
    // The output frame at which pass (0-based; Repeats for the part's end) of the part starts.
    int64_t PassStart(std::size_t part, int32_t pass) const;
    // Finds the pass holding the position and gets the decoder and stretcher there.
    void EnterPass();
    void RenderPass(float* out, int32_t frames);
    // The file's frames up to the pass's audio end, at the file's rate.
    int32_t ReadSource(float* out, int32_t frames);
    // The pass's audio at the output rate; fewer than asked only once it is all given.
    int32_t ReadInput(float* out, int32_t frames);
    bool InputExhausted() const;
    // Stretched passes: the stretcher's output is kept in m_pending until it is rendered.
    void RenderStretched(float* out, int32_t frames);
    // Makes m_pending reach the frame, feeding the stretcher the pass's audio and, after
    // its end, silence.
    void FillPending(int64_t frame);
    // Takes what the stretcher has ready into m_pending, up to the frame; how many it took.
    int32_t ReceiveReady(int64_t frame);
    // Takes the rest of the audio and puts the pass's last frames in place (see above).
    void PlaceEnd();
    void KeepHistory(const float* frames, int32_t count);
    int64_t PendingEnd() const;

    int32_t m_outputRate;
    std::vector<Part> m_parts;
    int64_t m_position = 0;
    int64_t m_endFrame = 0;

    // The pass being rendered.
    bool m_inPass = false;
    std::size_t m_part = 0;
    int64_t m_passEnd = 0;
    // The file frame at which the pass's audio ends; the stretcher then gets silence.
    int64_t m_sourceEnd = 0;
    bool m_hasSource = false;
    bool m_resampling = false;
    bool m_stretching = false;
    // The file has given all of the pass (and the resampler was told).
    bool m_sourceDone = false;
    // Stretched passes: the output frames made and not yet rendered (the first one at
    // m_position), the last input frames (a ring once full, the next to be written over at
    // m_historyNext), all of which were counted, and whether the pass's end is in place.
    std::vector<float> m_pending;
    std::size_t m_pendingFrom = 0;
    std::vector<float> m_history;
    std::size_t m_historyNext = 0;
    int64_t m_inputFed = 0;
    bool m_endPlaced = false;
    // Where the pass was entered: until the stretcher gave output beyond it, it is fed little.
    int64_t m_passFirstFrame = 0;

    AudioDecoder m_decoder;
    AudioResampler m_resampler;
    AudioStretcher m_stretcher;
    AudioEndJoin m_endJoin;
    // A file that could not be opened is not tried again for every pass.
    std::string m_failedFile;
    // Frames read from the file for the resampler, and the pass's audio for the stretcher.
    std::vector<float> m_source;
    std::vector<float> m_input;
};
