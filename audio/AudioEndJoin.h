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
// 85 %), where that matches better than one crossfade. That glide is the mark a held note
// ending in a short fade-out (an advert's last note) would keep at full level just before its
// fade. So where the recording's held sound repeats itself and only its last milliseconds fade
// (up to LongestFade) to near silence, the join goes before the fade, into the held sound read
// from before the fade where it matches best, and gives that sound the recording's own fade
// frame by frame (its level against the same sound a whole number of periods earlier): the note
// keeps its phase and level through the fade and ends, as the recording does, on its last frame.
class AudioEndJoin {
public:
    static constexpr int32_t Channels = 2;
    // Each crossfade (a raised cosine), at 48 kHz.
    static constexpr int32_t JoinFrames = 240;
    // The recording's last frames fill between 20 and 60 ms before the item's end: room for
    // the three steps and the recording's last 5 ms untouched, and well over how far the
    // stretcher's content strays.
    static constexpr int32_t ShortestTail = 960;
    static constexpr int32_t LongestStepsTail = 2880;
    // How early or late the steps may read the recording: a third of a period of 133 Hz.
    static constexpr int32_t LongestLag = 120;
    // How early a held end may read the recording: two periods of 100 Hz.
    static constexpr int32_t LongestHeldLag = 480;
    // The longest fade a held sound may end in and still keep its phase: 70 ms.
    static constexpr int32_t LongestFade = 3360;
    // How much earlier than its fade a fading held sound may be read: 25 ms, in which the
    // whole periods of a tone meet any phase to a twentieth of a frame (440 Hz at 48 kHz takes
    // eleven periods to). And how far before the fade its join may go: 25 ms.
    static constexpr int32_t LongestFadeLag = 1200;
    static constexpr int32_t FadeJoinReach = 1200;
    // A fading held sound's join goes before both the recording's fade and the stretched
    // sound's, which stands up to LongestFade x 1.1 and 9 ms more from the end: the longest tail
    // the renderer gives, 100 ms.
    static constexpr int32_t LongestTail = 4800;
    // The recording's frames a join may read: the longest tail read as early as a fading held
    // sound may be (the longest fade, a period of up to LongestHeldLag, LongestFadeLag), and
    // the windows before that which tell its sound repeats itself a period on.
    static constexpr int32_t RecordingFrames =
        LongestTail + LongestFade + LongestFadeLag + 2 * LongestHeldLag + JoinFrames;

    // Ends the item. out holds its last tail frames (interleaved stereo) and in them the
    // stretched sound up to the shortest tail's first join; recording points to the last of the
    // recording's frames, of which recorded are there. From the join on, out is rewritten:
    // the recording's frames, ending on its last (a held end: on one up to LongestHeldLag
    // before it; a fading held sound: its held sound read from before the fade, given the fade's
    // level, and its last frame). tail is at least JoinFrames, shortest at most tail; only a
    // fading held sound is joined before the last LongestStepsTail frames.
    void Join(float* out, int64_t tail, int64_t shortest, const float* recording, int64_t recorded);
    // Takes the memory a join works in now, its pages written, and keeps it.
    void Reserve();

private:
    // Takes the sides' sums: the stretched sound of the tail up to the shortest tail's first
    // join; the recording's last frames, up to keep of them.
    void Take(const float* out, int64_t tail, int64_t shortest, const float* recording, int64_t recorded,
              int64_t keep);
    // The join into the recording's last frames within the last LongestStepsTail: one
    // crossfade, the three steps, or a held end's.
    void JoinSteps(float* out, const float* recording);
    // The recording's sides' sum the given frames before its last frame (of those taken).
    double Before(int64_t before) const {
        return m_recording[m_recording.size() - 1 - static_cast<std::size_t>(before)];
    }
    // The likeness of the recording's window of JoinFrames from the given frames before its
    // last with itself read lag frames earlier, and the best lag from first to last.
    double Repeats(int64_t from, int64_t lag) const;
    int64_t BestRepeat(int64_t from, int64_t first, int64_t last, double& likeness) const;
    // Whether the recording's end is a held sound that fades: then the frames before the end
    // from which its level falls (fade), and the lag at which its held sound repeats itself
    // from before the fade (repeat), with the fade's level at each of those frames in m_gain.
    bool HeldFade(int64_t& fade, int64_t& repeat);
    // The fade's level at the frame: the recording's against its held sound repeat frames
    // earlier.
    double FadeGain(int64_t before, int64_t repeat) const;
    // Whether the recording's last frames are near silence against its sound lag frames
    // earlier.
    bool EndsQuiet(int64_t lag) const;
    // Joins a held sound that fades; False where the recording's end is none, or the stretched
    // sound matches its held sound nowhere before the fade (out is then as it was).
    bool JoinFade(float* out, int64_t tail, int64_t shortest, const float* recording, int64_t recorded);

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
    // The best single join at a tail's frame from firstAt to lastAt into the recording read
    // from first to last frames early (its place found among lags up to coarseLast): its tail's
    // frame and lag, and its likeness. m_first holds the stretched sound's window energies from
    // firstAt to lastAt.
    double BestHeldJoin(int32_t first, int32_t coarseLast, int32_t last, int64_t firstAt, int64_t lastAt,
                        int64_t& at, int32_t& lag);
    // The recording's mono frame that plays at the tail's frame, read lag frames early.
    float Recorded(int64_t at, int32_t lag) const;

    // The sides' sum of the stretched sound and of the recording, from the tail's first frame
    // and from the first of the recording's frames taken.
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
    // A fading held sound: its level against its held sound at each frame of the fade, from
    // the end.
    std::vector<float> m_gain;
};
