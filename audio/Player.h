// One player of the audio engine: plays a media item or a list of them on the clock's time
// and reports what it does through PlayerEvent.
#pragma once

#include "audio/AudioOutput.h"
#include "playout/HDItem.h"
#include "playout/MediaItemList.h"
#include "playout/PlayLogRecord.h"
#include "audio/PlayerList.h"
#include "platform/SDate.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Player;
using PlayerPtr = std::shared_ptr<Player>;
class Players;

// The player's status; an event with the same code is raised when it changes.
namespace PlayerStatus {
constexpr int32_t Locked = 1;
constexpr int32_t Playing = 5;
constexpr int32_t Paused = 9;
constexpr int32_t Cued = 11;
constexpr int32_t Open = 14;
constexpr int32_t Closed = 18;
} // namespace PlayerStatus

// The codes of PlayerEvent besides the status codes.
namespace PlayerEventCode {
// A marker of the media item playing was passed: 31 its play start, 32 its intro end,
// 41 its extro point, 42 the end of its play. Raised only for markers the item has.
constexpr int32_t MarkerStart = 31;
constexpr int32_t MarkerIntroEnd = 32;
constexpr int32_t MarkerExtro = 41;
constexpr int32_t MarkerEnd = 42;
// The extro of the single item, or of a list's last item, was reached.
constexpr int32_t ExtroReached = 61;
// The volume changed (sValue1 the new volume).
constexpr int32_t VolumeChanged = 102;
// At most every 100 ms while playing (sValue1 the position, sValue2 the seconds remaining).
constexpr int32_t Tick = 111;
// The list moved to another entry (sValue1 the new 1-based position, sValue2 the count).
constexpr int32_t ListPositionChanged = 224;
// An entry of the list finished (sValue1 its position, sValue2 the seconds it played).
constexpr int32_t ListItemFinished = 225;
} // namespace PlayerEventCode

// The arguments of PlayerEvent. The two numbers are passed by reference to the handlers,
// as the engine's callers expect; what a handler writes into them is not read back.
struct PlayerEventArgs {
    // The player's number in its collection (1-based).
    int16_t PlayerReference = 0;
    int32_t EventReference = 0;
    // The reference of the media item the event is about ("" when none).
    std::string HDReference;
    float sValue1 = 0;
    float sValue2 = 0;
    std::string strValue1;
    std::string strValue2;
};
using PlayerEventHandler = std::function<void(PlayerEventArgs&)>;

// Time. The player keeps its position from the platform clock; Tick (called every 20 ms in
// the program, by the test on the manual clock) raises every event the position passed
// since the last tick, in order, however far the clock moved. Every event is raised
// synchronously on the calling thread: handlers run before the raising call returns and
// may call back into any player, also to close or reload the one raising.
//
// Stretch. An item of recorded length L plays for L x r real seconds: r is the media
// item's own ratio when above 0, else the player's (TimeStretchRatio, 1 when not above 0),
// else 1 for a list entry that is not stretchable. The engine writes the ratio it applies
// into a media item that follows the player, so the item's lengths as played
// (HDItem::AudioLength(1), LogItem::EndSD) read in real seconds. Every time and length the
// player reports is in real seconds.
//
// Playing. A single item plays from its start to the end of its audio: 61 at its extro
// (HDItem::AudioLength), then, at its end, the player closes itself (18). A list plays its
// entries back to back, each from its start position to its extro, where the next one
// starts, so a break lasts exactly the sum of its entries' lengths and the stretch worked
// out from ItemList::TotalLength(false) fills the time it must. At the end of an entry 225
// is raised, then 224 for the entry that follows; at the end of the last entry 61 (the
// extro of the list), 225 and 18, in that order.
class Player : public std::enable_shared_from_this<Player> {
public:
    // A player on its own, not in a collection: its events reach only its own handlers.
    explicit Player(int16_t number = 1, const std::string& outputName = "null");
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    int16_t Number() const { return m_number; }
    const std::string& OutputName() const { return m_output->Name(); }
    const AudioOutput& Output() const { return *m_output; }

    // Handlers of this player's own PlayerEvent. Raised before the collection's handlers.
    int32_t AddPlayerEventHandler(const PlayerEventHandler& handler);
    void RemovePlayerEventHandler(int32_t id);

    int32_t Status() const { return m_status; }
    // 5 in the intro, 10 after it, 15 in the last 10 seconds before the extro, 20 after the
    // extro; 0 while closed.
    int32_t PlayState() const;

    // Cues the media item (null: the item or list held, back at its start) at the volume
    // (-1 keeps the player's). Whatever else the player held is closed first. False for an
    // item without audio or a null item with nothing held.
    bool CueItem(const HDItemPtr& item, int16_t volume = -1);
    // Plays the media item (cued first), or with null what is cued or paused. True when playing.
    bool PlayItem(const HDItemPtr& item, int16_t volume = -1);
    // Pauses playing; PlayItem with null goes on from there. False when not playing.
    bool PauseItem();
    // Closes the item or list held and raises 18 before returning; events the position had
    // passed are raised first. The fade time belongs to the output: the item closes at once.
    // False when nothing was held.
    bool CloseItem(double fadeSeconds = 0);
    // Moves the item held to the position (real seconds from the start of its audio, as
    // Position). With item not null that item is cued first. keepState True keeps a playing
    // player playing; False leaves it cued there. False when nothing is held.
    bool CueToPosition(double position, const HDItemPtr& item = nullptr, bool keepState = true);
    // Closes what is held, empties the list and sets the ratio back to 1 and CloseAtEnd off.
    void Reset();
    // Raises the events passed since the last call and, at most every 100 ms while playing, 111.
    void Tick();

    // Adds the entries to the list: to the list held, or, when the player holds no list,
    // to a new list (closing a single item held). False when none was added.
    bool ListAddList(const MediaItemList& list);
    bool ListAddList(const MediaItemListPtr& list);
    PlayerList& List() { return m_list; }
    const PlayerList& List() const { return m_list; }
    // True while the player holds a list.
    bool ListMode() const { return m_listMode; }
    bool ListLink() const { return m_listMode; }

    // The media item of the item or entry held (still the last one after a close), or null.
    const HDItemPtr& CurrentHDItem() const { return m_currentItem; }
    std::string ItemReference() const { return m_currentItem ? m_currentItem->Reference() : std::string(); }
    // When the item or entry held started playing (local time); day 0, seconds -1 before.
    SDate ItemStartSD() const;

    // Real seconds from the start of the current item's audio; 0 while closed.
    double Position() const;
    // Real length of the current item's play: to the end of its audio, or to its extro in a list.
    double Length() const;
    // Real seconds left to the end of the item or of the whole list; 0 while closed.
    float SecondsRemaining() const;

    // 1 plays as recorded; not above 0 also plays as recorded. A change applies at once,
    // to what is still to play.
    float TimeStretchRatio() const { return m_timeStretchRatio; }
    void SetTimeStretchRatio(float ratio);

    // Percent, 0..100. A change raises 102.
    int16_t Volume() const { return m_volume; }
    void SetVolume(int16_t volume);

    // Kept until rewritten, whatever the player does.
    const std::string& Tag() const { return m_tag; }
    void SetTag(const std::string& tag) { m_tag = tag; }
    bool CloseAtEnd() const { return m_closeAtEnd; }
    void SetCloseAtEnd(bool closeAtEnd) { m_closeAtEnd = closeAtEnd; }
    bool PreviewMode() const { return m_previewMode; }
    void SetPreviewMode(bool previewMode) { m_previewMode = previewMode; }
    bool HookMode() const { return m_hookMode; }
    void SetHookMode(bool hookMode) { m_hookMode = hookMode; }
    // The log reference of the entry held; for a single item the one set here. 0 for none.
    double LogReference() const;
    void SetLogReference(double reference) { m_logReference = reference; }

    // The play of the item or list the player closed last (a list as one record with the
    // media reference "LIST"); null before a close or when what was closed never played.
    const PlayLogRecordPtr& PlayLogRecord() const { return m_playLogRecord; }
    // The play of the item that reached its extro last, its duration up to the extro.
    const PlayLogRecordPtr& ExtroPlayLogRecord() const { return m_extroPlayLogRecord; }

private:
    friend class Players;
    friend class PlayerList;

    // One entry as played: a single item, or one list entry with its repeats.
    struct Segment {
        HDItemPtr Item;
        int32_t ListPosition = 0;
        double Ratio = 1;
        // Recorded seconds of the audio: where each pass starts, its extro and where it ends.
        double StartPoint = 0;
        double ExtroPoint = 0;
        double EndPoint = 0;
        int32_t Repeats = 1;
        // The media item had the ratio 0 when loaded: it plays at the player's ratio.
        bool FollowsPlayer = false;
        bool Stretchable = true;
        std::string Description;
        double LogReference = 0;
        // Real seconds from the start of the play to the segment's start.
        double RealStart = 0;
        double PassLength() const { return (EndPoint - StartPoint) * Ratio; }
        double RealLength() const { return PassLength() * Repeats; }
    };
    // Steps at one instant are raised in the order of their kinds.
    enum class Step { ItemStarted, PositionChanged, Extro, Marker, ItemFinished, End };
    struct TimedStep {
        double Time = 0;
        Step Kind = Step::ItemStarted;
        std::size_t Segment = 0;
        int32_t Code = 0;
    };

    bool CueList(int16_t volume);
    void LoadSegments(std::vector<Segment> segments, bool listMode);
    std::vector<Segment> SegmentsFromList() const;
    Segment SegmentForItem(const HDItemPtr& item) const;
    double RatioFor(const HDItemPtr& item, bool followsPlayer, bool stretchable) const;
    // Works out each segment's ratio and where it starts.
    void ApplyRatios();
    // Rebuilds the timeline with the current ratios (and the new segments, when given),
    // keeping the place in the audio.
    void Rebuild(std::optional<std::vector<Segment>> replacement);
    void BuildSteps();
    // The segment at the play position begins: its record and the list's current entry.
    void StartCurrentSegment();
    void SetStatus(int32_t status);
    // Raises every step up to the clock; stops when a handler closes or reloads the player.
    void Advance();
    void RunStep(const TimedStep& step);
    // Closes at once: the records, the status, then 18. ended: the play reached its end, and
    // the output plays out what it has of it.
    void CloseNow(bool ended = false);
    // Closes without raising anything (the collection going away).
    void Shutdown();
    void Raise(int32_t code, float value1 = 0, float value2 = 0);
    double ClockTarget() const;
    double TotalReal() const;
    // The timeline as the output renders it.
    std::vector<AudioRenderer::Part> AudioParts() const;
    // Tells the output where a playing player now stands, after a jump in its timeline.
    void FollowWithOutput();
    PlayLogRecordPtr NewRecord(const Segment& segment, double realStart) const;
    void UpdateDurations() const;
    int64_t InstantOf(double elapsed) const;

    struct HandlerSlot {
        int32_t Id = 0;
        bool Active = true;
        PlayerEventHandler Handler;
    };

    int16_t m_number;
    AudioOutputPtr m_output;
    Players* m_owner = nullptr;
    std::vector<std::shared_ptr<HandlerSlot>> m_handlers;
    int32_t m_nextHandlerId = 1;

    int32_t m_status = PlayerStatus::Closed;
    bool m_listMode = false;
    PlayerList m_list;
    std::vector<Segment> m_segments;
    std::vector<TimedStep> m_steps;
    std::size_t m_nextStep = 0;
    std::size_t m_currentSegment = 0;
    std::vector<PlayLogRecordPtr> m_segmentRecords;
    // Something of the load has played (it has a record).
    bool m_started = false;
    // Real seconds played so far, up to which steps have been raised.
    double m_elapsed = 0;
    // While playing: the clock instant at which the play stood at m_anchorElapsed.
    int64_t m_anchorMs = 0;
    double m_anchorElapsed = 0;
    int64_t m_lastTickMs = 0;
    // Real seconds played that the timeline no longer shows after a ratio change or a seek,
    // for the current entry and for the whole play, so that durations stay real.
    double m_segmentShift = 0;
    double m_totalShift = 0;
    // When the extro of the item, or of the list, comes.
    double m_extroTime = 0;
    bool m_extroReached = false;
    bool m_advancing = false;
    // Changes with every load and close, so a running advance sees a handler's reload.
    uint64_t m_loadId = 0;

    HDItemPtr m_currentItem;
    float m_timeStretchRatio = 1;
    int16_t m_volume = 100;
    std::string m_tag;
    bool m_closeAtEnd = false;
    bool m_previewMode = false;
    bool m_hookMode = false;
    double m_logReference = 0;
    PlayLogRecordPtr m_playLogRecord;
    PlayLogRecordPtr m_extroPlayLogRecord;
};
