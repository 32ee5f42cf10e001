// Ends a stretched item on the recording's own last frames: where the stretched sound gives
// way to them, and how.
#pragma once

#include <cstdint>
#include <vector>

// The stretcher's content stands within a few milliseconds of its place, never exactly on it,
// so an item would end early or lose its last milliseconds (a fade-out) at the next item. So
// its last frames are the recording's own, ending on the item's last frame, joined to the
// stretched sound where the two match best. A steady tone shows why that is not enough: its
// phase in the stretched sound and in the recording's end differ by whatever the splices left,
// the same at every place, and one crossfade between a tone and itself half a period apart
// cancels it (a dropout of a few milliseconds). Where the recording's end is held (its last
// milliseconds as loud as the tail before them: a tone cart, music cut off), the stretched sound
// goes over into the recording read a little early, where the two match best, up to 10 ms (the
// whole periods of a tone let the match find its phase to a fraction of a frame), and so to the
// item's end: the recording's last frames of that held sound are left out, and a held note
// keeps its pitch and level through the join. Where it fades or ends quiet, the item ends on
// the recording's last frame, whose silence must not be cut short: the join may go in three
// steps through the recording read a little early or late, each step taking a third of the
// difference (a crossfade of a tone with itself a third of a period apart keeps it above
// 85 %), where that matches better than one crossfade.
class AudioEndJoin {
public:
    static constexpr int32_t Channels = 2;
    // Each crossfade (a raised cosine), at 48 kHz.
    static constexpr int32_t JoinFrames = 240;
    // The recording's last frames fill between 20 and 60 ms before the item's end: room for
    // the three steps and the recording's last 5 ms untouched, and well over how far the
    // stretcher's content strays.
    static constexpr int32_t ShortestTail = 960;
    static constexpr int32_t LongestTail = 2880;
    // How early or late the steps may read the recording: a third of a period of 133 Hz.
    static constexpr int32_t LongestLag = 120;
    // How early a held end may read the recording: two periods of 100 Hz.
    static constexpr int32_t LongestHeldLag = 480;
    // The recording's frames a join may read: the longest tail and what it reads before it.
    static constexpr int32_t RecordingFrames = LongestTail + LongestHeldLag;

    // Ends the item. out holds its last tail frames (interleaved stereo) and in them the
    // stretched sound up to the shortest tail's first join; recording points to the last of the
    // recording's frames, of which recorded are there. From the join on, out is rewritten:
    // the recording's frames, ending on its last (a held end: on one up to LongestHeldLag
    // before it). tail is at least JoinFrames, shortest at most tail.
    void Join(float* out, int64_t tail, int64_t shortest, const float* recording, int64_t recorded);
    // Takes the memory a join works in now, its pages written, and keeps it.
    void Reserve();

private:
    // How alike two windows are, their levels counted: 1 for the same sound (or silence on
    // both), 0 for one silent, -1 for one the other inverted.
    static double Likeness(double product, double first, double second);
    // The window's likeness of one join from the stretched sound at the tail's frame at into
    // the recording read lag frames early.
    double Into(int64_t at, int32_t lag) const;
    // The windows' likeness of the joins from the tail's frame at on, the steps reading the
    // recording lag frames early (0: one join straight into the recording).
    double Score(int64_t at, int32_t lag) const;
    // Scores every tail on the coarse grid for the lag into m_scores.
    void ScoreGrid(int32_t lag);
    // Whether the recording's last frames are about as loud as its tail before them.
    bool EndHeld() const;
    // The best single join into the recording read from 0 to latest frames early: its tail's
    // frame and lag.
    void BestHeldJoin(int32_t latest, int64_t& at, int32_t& lag);
    // The recording's mono frame that plays at the tail's frame, read lag frames early.
    float Recorded(int64_t at, int32_t lag) const;

    // The sides' sum of the stretched sound and of the recording, from the longest tail's
    // first frame and the recording's first frame given.
    std::vector<float> m_stretched;
    std::vector<float> m_recording;
    // The recording's frame that plays at the tail's first frame.
    int64_t m_recordingAt = 0;
    int64_t m_tail = 0;
    int64_t m_shortest = 0;
    // Each tail's score on the coarse grid, and the window sums it is made of.
    std::vector<double> m_scores;
    std::vector<double> m_blocks;
    std::vector<double> m_product;
    std::vector<double> m_first;
    std::vector<double> m_second;
    // The recording's sum of squares before each of its frames, for a held end's lags.
    std::vector<double> m_energyBefore;
};
