// Changes a stream's length without changing its pitch: sequences of the recording spliced
// where they match best (waveform-similarity overlap-add).
#pragma once

#include "audio/AudioOnsets.h"

#include <cstdint>
#include <vector>

// Interleaved stereo floats in and out, at one sample rate: the rate is converted before,
// by AudioResampler. The stretcher's first output frame is the input's first frame, and its
// content is heard within Shape::PlacementMs of where it belongs (input x ratio); the caller
// still counts the frames it takes and places an item's end itself (AudioRenderer).
//
// How it works: the output is made of sequences of the input, each sequence's start taken
// from near where its middle belongs, at the offset within the seek window where the
// sequence's first frames best continue the previous sequence (least squared difference of
// the two channels' sum, or difference, over the overlap, every offset tried), then joined to
// it by a crossfade over the overlap: a linear one across all of it where the two match
// closely (a steady tone), else a raised cosine across its middle half. Every offset is tried
// because a tone's phase then matches to a small fraction of a sample: a search that favours
// the middle of the window, as SoundTouch's does, leaves a tone's residual some 20 dB higher
// (bench/StretchBench.cpp).
//
// Where content is heard: within a sequence the content runs at the recording's pace while
// its place runs at the stretched pace, so it drifts from its place by the hop x |1 / ratio -
// 1| from one splice to the next; each sequence is centred on its place and its offsets are
// kept within the placement bound less half that drift. The hop is shortened where the ratio
// is far from 1, so that the drift stays within Shape::DriftMs and leaves the search room.
// And at each splice an onset (AudioOnsets) is heard whole and once: the offsets that would
// drop it between two sequences, cut it in their crossfade or play it twice, or leave the
// next splice no offset that does not, are not taken while any other is left.
class AudioStretcher {
public:
    // The lengths the splicing works with, in milliseconds.
    struct Shape {
        // A sequence of the input, its overlaps included.
        double SequenceMs = 0;
        // The offsets tried for each sequence's start, at most.
        double SeekWindowMs = 0;
        // The crossfade between two sequences.
        double OverlapMs = 0;
        // How far, in output time, content is ever heard from its place.
        double PlacementMs = 9;
        // How far content may drift from its place within one sequence.
        double DriftMs = 4.5;
    };
    // Chosen by measuring a tone, speech, music and clicks at ratios 0.83 to 1.17 against
    // sox's tempo and against what the search costs (bench/StretchBench.cpp,
    // docs/audio-engine.md): a sequence long enough for music, a search as wide as the
    // placement leaves it, content heard within 9 ms of its place so that a click lands within
    // 10 ms of it.
    static constexpr Shape DefaultShape{82, 14, 12, 9, 4.5};

    AudioStretcher() = default;
    AudioStretcher(const AudioStretcher&) = delete;
    AudioStretcher& operator=(const AudioStretcher&) = delete;

    // A stream at the sample rate, lasting ratio times as long (1 as recorded); empties
    // the stretcher.
    void Configure(int32_t sampleRate, double ratio, const Shape& shape = DefaultShape);
    void Put(const float* frames, int32_t count);
    // Up to count output frames into out; how many were ready.
    int32_t Receive(float* out, int32_t count);
    // How many output frames are ready.
    int32_t Ready() const;
    // Forgets everything put in and not yet received.
    void Clear();
    // Takes the memory a stream of the shape at the rate works in now, its pages written, and
    // keeps it: the first stream then waits for no fresh page. Empties the stretcher.
    void Reserve(int32_t sampleRate, const Shape& shape = DefaultShape);
    // How many input frames the stretcher takes in before its first output.
    int32_t FirstInput() const { return m_sequence; }

private:
    // Input frames from the stream's start (absolute) to where the next sequence is sought.
    int64_t SearchStart(int64_t sequence) const;
    // The alignment (input frame less output frame) of the sequence at the offset from its
    // search start.
    int64_t AlignmentAt(int64_t sequence, int64_t offset) const;
    // Makes the next sequence's output when the input holds enough; False when it does not.
    bool Splice();
    // Marks the offsets of the next sequence that keep every onset whole (m_allowed).
    void AllowOffsets();
    // The offset from start (absolute input frame) whose frames best continue the output,
    // among the allowed ones when there are any, and how alike the two are there (normalised
    // correlation, 1 where either is silent).
    struct Match {
        int32_t Offset = 0;
        double Correlation = 1;
    };
    Match BestOffset(int64_t start);
    const float* InputAt(int64_t frame) const;

    double m_ratio = 0;
    int32_t m_sampleRate = 0;
    int32_t m_sequence = 0;
    int32_t m_overlap = 0;
    int32_t m_seek = 0;
    // Output frames between sequences' starts, and input frames between their places.
    int32_t m_hop = 0;
    double m_inputHop = 0;
    // Input frames from a sequence's place to its start: its middle stands at its place.
    double m_centre = 0;
    // Sequences made since the stream's start, and the last one's alignment.
    int64_t m_sequences = 0;
    int64_t m_alignment = 0;
    // Input not yet let go: frames from m_inputBase on, stored from m_inputFrom (samples).
    std::vector<float> m_input;
    std::size_t m_inputFrom = 0;
    int64_t m_inputBase = 0;
    AudioOnsets m_onsets;
    std::vector<uint8_t> m_allowed;
    // Output made and not yet received: samples from m_outputFrom on.
    std::vector<float> m_output;
    std::size_t m_outputFrom = 0;
    // The input frames that continue the last sequence, crossfaded into the next one, and
    // their channels' sum for the search.
    std::vector<float> m_tail;
    std::vector<float> m_tailSum;
    double m_tailEnergy = 0;
    // The next sequence's crossfade weights: over the whole overlap, or its middle half.
    std::vector<float> m_linearFade;
    std::vector<float> m_shortFade;
    // 1 when the search compares the sides' sum, -1 their difference.
    float m_sign = 1;
    // The channels' sum over the seek window and overlap, reused by every search.
    std::vector<float> m_sum;
    std::vector<double> m_energies;
    std::vector<float> m_products;
};
