// One player of the audio engine: plays a media item or a list of them on the clock's time
// and reports what it does through PlayerEvent.
#include "audio/Player.h"

#include "platform/Clock.h"
#include "platform/DateTimeHelper.h"
#include "audio/Players.h"

#include <algorithm>
#include <cmath>

namespace {

// The clock counts whole milliseconds while lengths are products of singles, so a step is
// due when the clock is within half a millisecond of it.
constexpr double Tolerance = 0.0005;
// Least time between two Tick events. Player::Tick runs more often than this, every 20 ms while
// the clock is busy, so about one run in five raises the event.
constexpr int64_t TickIntervalMs = 100;
constexpr double NearExtroSeconds = 10;
// Also the order in which markers on one instant are raised: BuildSteps pushes them in this order,
// and its stable sort keeps it for steps of equal time and kind.
constexpr int32_t MarkerCodes[] = {PlayerEventCode::MarkerStart, PlayerEventCode::MarkerIntroEnd,
                                   PlayerEventCode::MarkerExtro, PlayerEventCode::MarkerEnd};

SDate LocalAt(int64_t utcMs) {
    return DateTimeHelper::UTCToLocal(DateTimeHelper::DateToSD(DateTimeHelper::UtcMsToDate(utcMs)));
}

} // namespace

Player::Player(int16_t number, const std::string& outputName)
    : m_number(number), m_output(AudioOutput::Create(outputName)), m_list(*this) {
    m_output->SetVolume(m_volume);
}

Player::~Player() {
    m_output->Stop();
}

// The returned id is what RemovePlayerEventHandler looks for. The slot is shared, so clearing its
// Active flag also reaches the copy of the list that a running Raise works through.
int32_t Player::AddPlayerEventHandler(const PlayerEventHandler& handler) {
    auto slot = std::make_shared<HandlerSlot>();
    slot->Id = m_nextHandlerId++;
    slot->Handler = handler;
    m_handlers.push_back(slot);
    return slot->Id;
}

void Player::RemovePlayerEventHandler(int32_t id) {
    for (auto it = m_handlers.begin(); it != m_handlers.end(); ++it) {
        if ((*it)->Id == id) {
            // A raise in progress holds its own copy of the list; the flag keeps it from
            // calling a handler removed by an earlier one.
            (*it)->Active = false;
            m_handlers.erase(it);
            return;
        }
    }
}

// The guard keeps a player held by a shared pointer alive if a handler lets go of it. Handlers are
// called from a copy of the list, so one added meanwhile first hears the next event. Each gets its
// own copy of the arguments, so what it changes reaches neither the next handler nor the
// collection, which is told last.
void Player::Raise(int32_t code, float value1, float value2) {
    const PlayerPtr guard = weak_from_this().lock();
    PlayerEventArgs args;
    args.PlayerReference = m_number;
    args.EventReference = code;
    args.HDReference = ItemReference();
    args.sValue1 = value1;
    args.sValue2 = value2;
    const auto handlers = m_handlers;
    for (const auto& slot : handlers) {
        if (slot->Active) {
            PlayerEventArgs copy = args;
            slot->Handler(copy);
        }
    }
    // A handler may have dropped the collection; it then no longer names itself here.
    if (m_owner != nullptr) {
        m_owner->RaisePlayerEvent(args);
    }
}

// The new status is stored before the event goes out, so handlers see it and may change it again.
// Callers must not assume the status is still the one they set once this returns.
void Player::SetStatus(int32_t status) {
    if (m_status == status) {
        return;
    }
    m_status = status;
    Raise(status, static_cast<float>(Position()), static_cast<float>(Length()));
}

// An item's own ratio wins unless the item follows the player. A follower gets the player's ratio,
// or 1 when it may not be stretched or the player's ratio is 0 or less.
double Player::RatioFor(const HDItemPtr& item, bool followsPlayer, bool stretchable) const {
    if (!followsPlayer && item->TimeStretchRatio() > 0) {
        return item->TimeStretchRatio();
    }
    if (!stretchable) {
        return 1;
    }
    return m_timeStretchRatio > 0 ? m_timeStretchRatio : 1;
}

// A single item plays to its total length with the extro where its audio ends, whereas a list
// entry (SegmentsFromList) already ends with its audio.
Player::Segment Player::SegmentForItem(const HDItemPtr& item) const {
    Segment segment;
    segment.Item = item;
    segment.FollowsPlayer = item->TimeStretchRatio() <= 0;
    segment.StartPoint = 0;
    segment.EndPoint = item->TotalLength(0);
    segment.ExtroPoint = std::min<double>(item->AudioLength(0), segment.EndPoint);
    return segment;
}

// Disabled entries, entries without an item and those of no length are passed over. ListPosition
// still counts from 1 in the full list, so with the second of three disabled the segments have
// positions 1 and 3; it must not be used as an index into m_segments.
std::vector<Player::Segment> Player::SegmentsFromList() const {
    std::vector<Segment> segments;
    for (std::size_t index = 0; index < m_list.m_entries.size(); ++index) {
        const MediaItemEntry& entry = m_list.m_entries[index];
        if (!entry.Enabled || !entry.Item || entry.Item->TotalLength(0) <= 0) {
            continue;
        }
        Segment segment;
        segment.Item = entry.Item;
        segment.ListPosition = static_cast<int32_t>(index + 1);
        // Read from the flag kept when the entry was added, not from the item: ApplyRatios sets a
        // ratio on followers, after which the item's ratio no longer shows whether it had one of
        // its own.
        segment.FollowsPlayer = m_list.m_followsPlayer[index];
        segment.Stretchable = entry.Stretchable;
        segment.ExtroPoint = entry.Item->AudioLength(0);
        segment.EndPoint = segment.ExtroPoint;
        segment.StartPoint = std::clamp<double>(entry.StartPosition, 0, segment.EndPoint);
        segment.Repeats = std::max(1, entry.Repeats);
        segment.Description = entry.Description;
        segment.LogReference = entry.LogReference;
        segments.push_back(segment);
    }
    return segments;
}

// Ratios come first because the real starts are a running sum of stretched lengths: real lengths
// of 30 and 20 seconds put the first three segments at 0, 30 and 50. It must run before
// BuildSteps, which places its steps by RealStart and Ratio.
void Player::ApplyRatios() {
    for (Segment& segment : m_segments) {
        segment.Ratio = RatioFor(segment.Item, segment.FollowsPlayer, segment.Stretchable);
        if (segment.FollowsPlayer) {
            segment.Item->SetTimeStretchRatio(static_cast<float>(segment.Ratio));
        }
    }
    double start = 0;
    for (Segment& segment : m_segments) {
        segment.RealStart = start;
        start += segment.RealLength();
    }
}

// Lays out in advance what the player will do and when, in seconds of play from the start of the
// load. Steps are sorted within their segment and then appended, so the finish of one entry stays
// ahead of the start of the next though both fall on the same instant.
void Player::BuildSteps() {
    m_steps.clear();
    m_extroTime = 0;
    for (std::size_t index = 0; index < m_segments.size(); ++index) {
        const Segment& segment = m_segments[index];
        const bool last = index + 1 == m_segments.size();
        const double pass = segment.PassLength();
        const double end = segment.RealStart + segment.RealLength();
        std::vector<TimedStep> steps;
        steps.push_back({segment.RealStart, Step::ItemStarted, index, 0});
        // The first entry gets no position change, since loading the list already sets its
        // position.
        if (m_listMode && index > 0) {
            steps.push_back({segment.RealStart, Step::PositionChanged, index, 0});
        }
        // Each point is placed by the same sum, and never beyond the segment's end, so steps
        // that fall on one instant keep the order of their kinds.
        auto at = [&](int32_t passIndex, double point) {
            // With a real start of 100, a start point of 10, a ratio of 1.1 and passes of 22
            // seconds, point 20 in the second pass (index 1) falls at 100 + 22 + 11 = 133.
            return std::min(end, segment.RealStart + passIndex * pass +
                                     (point - segment.StartPoint) * segment.Ratio);
        };
        const double extroPoint = std::clamp(segment.ExtroPoint, segment.StartPoint, segment.EndPoint);
        for (int32_t passIndex = 0; passIndex < segment.Repeats; ++passIndex) {
            for (int32_t code : MarkerCodes) {
                if (!segment.Item->MarkerAction(code)) {
                    continue;
                }
                double point = 0;
                switch (code) {
                case PlayerEventCode::MarkerStart:
                    point = segment.StartPoint;
                    break;
                case PlayerEventCode::MarkerIntroEnd:
                    point = segment.Item->IntroEnd(0);
                    // An intro end of 0 or less counts as no intro, so no marker is placed; the
                    // continue goes on to the next marker code.
                    if (point <= 0) {
                        continue;
                    }
                    break;
                case PlayerEventCode::MarkerExtro:
                    point = extroPoint;
                    break;
                default:
                    point = segment.EndPoint;
                    break;
                }
                // A point outside the part that is played has no instant of its own: an entry that
                // starts at 10 seconds raises no marker for an intro that ends at 5.
                if (point < segment.StartPoint || point > segment.EndPoint) {
                    continue;
                }
                steps.push_back({at(passIndex, point), Step::Marker, index, code});
            }
        }
        // Only one extro is placed per load, in the last pass of the last segment. m_extroTime is
        // kept beside the step because PlayState, Rebuild and CueToPosition compare with it.
        if (!m_listMode || last) {
            m_extroTime = at(segment.Repeats - 1, extroPoint);
            steps.push_back({m_extroTime, Step::Extro, index, 0});
        }
        if (m_listMode) {
            steps.push_back({end, Step::ItemFinished, index, 0});
        }
        if (last) {
            steps.push_back({end, Step::End, index, 0});
        }
        // Times are compared exactly, without the tolerance, which works because points that
        // coincide went through the same sum. The order of the Step kinds then decides, so
        // reordering that enum changes the order of events.
        std::stable_sort(steps.begin(), steps.end(), [](const TimedStep& a, const TimedStep& b) {
            if (a.Time != b.Time) {
                return a.Time < b.Time;
            }
            return static_cast<int32_t>(a.Kind) < static_cast<int32_t>(b.Kind);
        });
        m_steps.insert(m_steps.end(), steps.begin(), steps.end());
    }
}

// The segments must not be empty, as the first one is read here. Nothing is raised and the status
// is left alone: the caller sets it afterwards. The new m_loadId tells an Advance or CloseItem
// still on the stack that its load is gone.
void Player::LoadSegments(std::vector<Segment> segments, bool listMode) {
    m_segments = std::move(segments);
    m_listMode = listMode;
    ApplyRatios();
    BuildSteps();
    m_nextStep = 0;
    m_currentSegment = 0;
    m_elapsed = 0;
    m_anchorElapsed = 0;
    m_segmentRecords.assign(m_segments.size(), nullptr);
    m_segmentShift = 0;
    m_totalShift = 0;
    m_started = false;
    m_extroReached = false;
    ++m_loadId;
    m_currentItem = m_segments.front().Item;
    if (listMode) {
        m_list.m_currentIndex = static_cast<int16_t>(m_segments.front().ListPosition);
        m_list.m_currentRecord = nullptr;
        m_list.m_previousRecord = nullptr;
    }
    m_output->Cue(AudioParts());
}

// Lays the timeline out anew under a play in progress, for a changed ratio or a longer list. At 11
// seconds with ratio 1.1 the place is 10 recorded seconds; with ratio 1 the play goes on at 10,
// and the shifts grow by 1 so that the logged duration still counts 11 seconds.
void Player::Rebuild(std::optional<std::vector<Segment>> replacement) {
    // The place in the audio: which segment, which pass of it, and how far into that pass
    // as recorded, so that a new ratio goes on from the same sound.
    const Segment& old = m_segments[m_currentSegment];
    const double local = std::clamp(m_elapsed - old.RealStart, 0.0, old.RealLength());
    const double pass = old.PassLength();
    int32_t passIndex = pass > 0 ? static_cast<int32_t>(std::floor(local / pass)) : 0;
    // At the very end of the segment the division gives one pass too many: 30 seconds into three
    // passes of 10 gives 3, which is held at 2, the last pass, with the full 10 seconds as the
    // offset.
    passIndex = std::clamp(passIndex, 0, old.Repeats - 1);
    const double recorded = old.Ratio > 0 ? (local - passIndex * pass) / old.Ratio : 0;
    // With no step taken yet the play has not begun, and the steps at the start must stay ahead of
    // it; the loop below would otherwise pass over them.
    const bool atStart = m_nextStep == 0;

    if (replacement) {
        // The reference old points into the vector replaced here, so whatever is needed from it
        // must have been read before this line.
        m_segments = std::move(*replacement);
    }
    ApplyRatios();
    BuildSteps();
    // Records of entries already started are kept and added entries get empty ones, which
    // StartCurrentSegment fills.
    m_segmentRecords.resize(m_segments.size());
    const Segment& segment = m_segments[m_currentSegment];
    const double before = m_elapsed;
    m_elapsed = segment.RealStart + passIndex * segment.PassLength() + recorded * segment.Ratio;
    m_segmentShift += before - m_elapsed;
    m_totalShift += before - m_elapsed;
    m_anchorElapsed = m_elapsed;
    m_anchorMs = Clock::NowUtcMs();
    m_nextStep = 0;
    if (!atStart) {
        // Steps up to the present place were dealt with on the former timeline and must not be
        // raised twice.
        while (m_nextStep < m_steps.size() && m_steps[m_nextStep].Time <= m_elapsed + Tolerance) {
            ++m_nextStep;
        }
    }
    // When a list has grown, the extro moves to its new last entry, so one already reached may lie
    // ahead again and its step will be raised once more.
    m_extroReached = m_extroReached && m_elapsed + Tolerance >= m_extroTime;
    FollowWithOutput();
}

double Player::ClockTarget() const {
    if (m_status != PlayerStatus::Playing) {
        return m_elapsed;
    }
    return m_anchorElapsed + static_cast<double>(Clock::NowUtcMs() - m_anchorMs) / 1000.0;
}

double Player::TotalReal() const {
    if (m_segments.empty()) {
        return 0;
    }
    const Segment& last = m_segments.back();
    return last.RealStart + last.RealLength();
}

std::vector<AudioRenderer::Part> Player::AudioParts() const {
    std::vector<AudioRenderer::Part> parts;
    parts.reserve(m_segments.size());
    for (const Segment& segment : m_segments) {
        AudioRenderer::Part part;
        part.File = segment.Item->AudioFile();
        part.StartPoint = segment.StartPoint;
        part.EndPoint = segment.EndPoint;
        part.Ratio = segment.Ratio;
        part.Repeats = segment.Repeats;
        part.RealStart = segment.RealStart;
        parts.push_back(part);
    }
    return parts;
}

// Restarts the output at m_elapsed after the timeline or the place has changed. A cued or paused
// player needs nothing here, as PlayItem hands over the parts and the place when it starts.
void Player::FollowWithOutput() {
    if (m_status == PlayerStatus::Playing) {
        m_output->Play(AudioParts(), m_elapsed);
        if (m_owner != nullptr) {
            m_owner->TickSoon();
        }
    }
}

// The reverse of ClockTarget: with the anchor at 5 seconds, an elapsed 4.25 lies 750 ms before
// m_anchorMs. A record thus gets the time its entry was due, not that of the later tick that
// noticed it.
int64_t Player::InstantOf(double elapsed) const {
    return m_anchorMs + static_cast<int64_t>(std::llround((elapsed - m_anchorElapsed) * 1000.0));
}

PlayLogRecordPtr Player::NewRecord(const Segment& segment, double realStart) const {
    auto record = std::make_shared<::PlayLogRecord>();
    record->Kind = 1;
    record->Origin = m_listMode ? 2 : 1;
    record->SourceId = m_number;
    const SDate start = LocalAt(InstantOf(realStart));
    record->StartDay = start.Day;
    record->StartTime = start.Seconds;
    record->HDItem = segment.Item;
    record->Description = segment.Description;
    record->Number = segment.ListPosition;
    return record;
}

// The shift makes up for seeks, ratio changes and a start part-way in, so the duration is the time
// played and not the place reached. The record is shared, so those who hold it see it grow.
// Nothing is written once the player is closed.
void Player::UpdateDurations() const {
    if (m_status == PlayerStatus::Closed || m_segments.empty()) {
        return;
    }
    const Segment& segment = m_segments[m_currentSegment];
    const PlayLogRecordPtr& record = m_segmentRecords[m_currentSegment];
    if (record) {
        record->Duration = static_cast<float>(
            std::clamp(m_elapsed - segment.RealStart, 0.0, segment.RealLength()) + m_segmentShift);
    }
}

// A record is made once per entry and load, so going on after a pause continues the same one.
void Player::StartCurrentSegment() {
    if (m_segments.empty()) {
        return;
    }
    const Segment& segment = m_segments[m_currentSegment];
    PlayLogRecordPtr& record = m_segmentRecords[m_currentSegment];
    if (!record) {
        // Durations count from here, even when the play starts part-way into the entry.
        const double startAt = std::max(m_elapsed, segment.RealStart);
        record = NewRecord(segment, startAt);
        // Cued to 20 seconds into an entry that starts at 0, the shift is -20, and at 25 seconds
        // the duration is 25 - 20 = 5.
        m_segmentShift = segment.RealStart - startAt;
        // The total is counted from the first entry that starts after a load; later entries must
        // not reset it.
        if (!m_started) {
            m_totalShift = -startAt;
            m_started = true;
        }
    }
    m_currentItem = segment.Item;
    if (m_listMode) {
        m_list.m_currentIndex = static_cast<int16_t>(segment.ListPosition);
        m_list.m_currentRecord = record;
    }
}

void Player::RunStep(const TimedStep& step) {
    // A copy, because a handler raised below may load other segments and leave a reference
    // dangling.
    const Segment segment = m_segments[step.Segment];
    switch (step.Kind) {
    case Step::ItemStarted:
        m_currentSegment = step.Segment;
        StartCurrentSegment();
        break;
    case Step::PositionChanged:
        Raise(PlayerEventCode::ListPositionChanged, static_cast<float>(segment.ListPosition),
              static_cast<float>(m_list.Count()));
        break;
    case Step::Extro: {
        m_extroReached = true;
        UpdateDurations();
        const PlayLogRecordPtr& record = m_segmentRecords[step.Segment];
        // A snapshot: its duration stays as it was at the extro while the entry's own record goes
        // on growing.
        m_extroPlayLogRecord = record ? std::make_shared<::PlayLogRecord>(*record) : nullptr;
        Raise(PlayerEventCode::ExtroReached, static_cast<float>(Position()));
        break;
    }
    case Step::Marker:
        Raise(step.Code, static_cast<float>(Position()));
        break;
    case Step::ItemFinished: {
        const PlayLogRecordPtr record = m_segmentRecords[step.Segment];
        if (record) {
            // The full length rather than the clock's reading, so a late tick adds nothing to the
            // duration of a finished entry.
            record->Duration = static_cast<float>(segment.RealLength() + m_segmentShift);
        }
        m_list.m_previousRecord = record;
        Raise(PlayerEventCode::ListItemFinished, static_cast<float>(segment.ListPosition),
              static_cast<float>(segment.RealLength()));
        break;
    }
    case Step::End:
        CloseNow(true);
        break;
    }
}

// Raises what the clock has passed, in order, and then brings m_elapsed up to the present.
// Handlers may call back into the player; m_advancing makes an Advance from within one return at
// once, so steps are never run nested.
void Player::Advance() {
    if (m_advancing || m_status != PlayerStatus::Playing) {
        return;
    }
    const PlayerPtr guard = weak_from_this().lock();
    m_advancing = true;
    const uint64_t load = m_loadId;
    // The target is read again after every step: a handler may pause, seek or restretch.
    while (m_status == PlayerStatus::Playing && m_loadId == load && m_nextStep < m_steps.size()) {
        // Copied and counted as taken before it runs: a handler may rebuild m_steps or set
        // m_nextStep by a seek, and counting afterwards would skip a step of the new timeline.
        const TimedStep step = m_steps[m_nextStep];
        if (step.Time > ClockTarget() + Tolerance) {
            break;
        }
        ++m_nextStep;
        // Handlers see the time of the step, not that of the tick: a step at 30 seconds noticed at
        // 30.015 still reports its position at 30.
        m_elapsed = std::max(m_elapsed, step.Time);
        RunStep(step);
    }
    if (m_status == PlayerStatus::Playing && m_loadId == load) {
        // Held at the total length, so a late tick cannot carry the play beyond its end.
        m_elapsed = std::max(m_elapsed, std::min(ClockTarget(), TotalReal()));
        UpdateDurations();
    }
    m_advancing = false;
}

// The one way from a loaded player to a closed one that raises the event. Everything is settled
// before the Raise at the end, so a handler may cue or play anew from it; nothing that belongs to
// the old load may follow that call.
void Player::CloseNow(bool ended) {
    const PlayerPtr guard = weak_from_this().lock();
    if (ended) {
        // The end as played: the output still holds its last frames (a device's sound runs
        // up to a buffer behind the clock), and they are heard; only a dump cuts.
        m_output->Finish();
    } else {
        m_output->Stop();
    }
    // Must come before the status changes, since it does nothing on a closed player.
    UpdateDurations();
    if (m_listMode) {
        // The record for the whole list starts when its first played entry did. Entries passed
        // over by a seek have no record and are skipped here; a list closed without having played
        // leaves no record at all.
        PlayLogRecordPtr first;
        for (const PlayLogRecordPtr& record : m_segmentRecords) {
            if (record) {
                first = record;
                break;
            }
        }
        if (first) {
            auto whole = std::make_shared<::PlayLogRecord>();
            auto list = std::make_shared<HDItem>();
            list->SetReference("LIST");
            list->SetTitle("LIST");
            whole->Kind = 1;
            whole->Origin = 2;
            whole->SourceId = m_number;
            whole->StartDay = first->StartDay;
            whole->StartTime = first->StartTime;
            whole->Duration = static_cast<float>(m_elapsed + m_totalShift);
            whole->HDItem = list;
            m_playLogRecord = whole;
        } else {
            m_playLogRecord = nullptr;
        }
    } else {
        m_playLogRecord = m_segmentRecords.empty() ? nullptr : m_segmentRecords.front();
    }
    m_status = PlayerStatus::Closed;
    m_listMode = false;
    // Ends the loop of an Advance that is still running and lets CloseItem see that the close has
    // already happened.
    ++m_loadId;
    Raise(PlayerStatus::Closed);
}

// Raises no event, unlike CloseNow, and lets go of the owner so that the player no longer calls
// into a collection that is being taken down.
void Player::Shutdown() {
    // The collection is going away: a recording of its output is completed now.
    m_output->Release();
    m_status = PlayerStatus::Closed;
    m_listMode = false;
    ++m_loadId;
    m_owner = nullptr;
}

// Gives 0 when closed, 5 in the intro, 10 after it, 15 within ten seconds of the extro and 20 once
// the extro is reached. The later stages are tested first, so a short item can be at 15 while
// still in its intro.
int32_t Player::PlayState() const {
    if (m_status == PlayerStatus::Closed || m_segments.empty()) {
        return 0;
    }
    if (m_extroReached) {
        return 20;
    }
    if (m_extroTime - m_elapsed <= NearExtroSeconds) {
        return 15;
    }
    const Segment& segment = m_segments[m_currentSegment];
    // Position is in stretched seconds and the intro end in recorded ones: 11 seconds at ratio 1.1
    // are compared as 10.
    const double recorded = segment.Ratio > 0 ? Position() / segment.Ratio : 0;
    return recorded < segment.Item->IntroEnd(0) ? 5 : 10;
}

// Without an item it cues again what is loaded: the list in list mode, otherwise the single
// segment. A negative volume leaves the volume as it is. An item of no length is refused before
// anything is closed, so a running play goes on.
bool Player::CueItem(const HDItemPtr& item, int16_t volume) {
    const PlayerPtr guard = weak_from_this().lock();
    Segment segment;
    if (item) {
        if (item->TotalLength(0) <= 0) {
            return false;
        }
        segment = SegmentForItem(item);
    } else {
        if (m_listMode) {
            return CueList(volume);
        }
        if (m_status == PlayerStatus::Closed || m_segments.empty()) {
            return false;
        }
        if (m_status == PlayerStatus::Cued) {
            if (volume >= 0) {
                SetVolume(volume);
            }
            return true;
        }
        // Copied before the close and not built from the item again, so FollowsPlayer stays as
        // first decided.
        segment = m_segments.front();
    }
    if (m_status != PlayerStatus::Closed) {
        CloseItem(0);
        if (m_status != PlayerStatus::Closed) {
            // A handler of the close loaded the player again; that load stands.
            return false;
        }
    }
    m_listMode = false;
    if (volume >= 0) {
        SetVolume(volume);
    }
    LoadSegments({segment}, false);
    SetStatus(PlayerStatus::Cued);
    return true;
}

// A list that is already cued is loaded again without a close or a second Cued event. The first
// look at the entries keeps an empty list from closing what is playing.
bool Player::CueList(int16_t volume) {
    const PlayerPtr guard = weak_from_this().lock();
    if (SegmentsFromList().empty()) {
        return false;
    }
    const bool wasCued = m_status == PlayerStatus::Cued && m_listMode;
    if (m_status != PlayerStatus::Closed && !wasCued) {
        CloseItem(0);
        if (m_status != PlayerStatus::Closed) {
            return false;
        }
    }
    // Read the list again: a handler of the close may have loaded another.
    std::vector<Segment> segments = SegmentsFromList();
    if (segments.empty()) {
        return false;
    }
    if (volume >= 0) {
        SetVolume(volume);
    }
    LoadSegments(std::move(segments), true);
    if (!wasCued) {
        SetStatus(PlayerStatus::Cued);
    }
    return true;
}

// With an item it cues and starts it; without one it starts what is cued, resumes a pause, or
// first cues a list that was filled while the player was closed. A player that is already playing
// returns true with at most its volume changed.
bool Player::PlayItem(const HDItemPtr& item, int16_t volume) {
    const PlayerPtr guard = weak_from_this().lock();
    if (item) {
        if (!CueItem(item, volume)) {
            return false;
        }
    } else if (volume >= 0) {
        SetVolume(volume);
    }
    if (m_status == PlayerStatus::Playing) {
        return true;
    }
    if (m_status == PlayerStatus::Closed && m_listMode && !CueList(-1)) {
        return false;
    }
    if (m_status != PlayerStatus::Cued && m_status != PlayerStatus::Paused) {
        return false;
    }
    // Anchored afresh at each start, so time spent cued or paused does not count as played.
    m_anchorMs = Clock::NowUtcMs();
    m_anchorElapsed = m_elapsed;
    m_lastTickMs = m_anchorMs;
    m_output->SetVolume(m_volume);
    // The sound is set going before the record is made and the status raised, so that handlers do
    // not hold it up.
    m_output->Play(AudioParts(), m_elapsed);
    if (m_owner != nullptr) {
        m_owner->TickSoon();
    }
    // The entry at the play position starts now; its start steps raise nothing.
    while (m_nextStep < m_steps.size() && m_steps[m_nextStep].Kind == Step::ItemStarted &&
           m_steps[m_nextStep].Time <= m_elapsed + Tolerance) {
        m_currentSegment = m_steps[m_nextStep].Segment;
        ++m_nextStep;
    }
    StartCurrentSegment();
    SetStatus(PlayerStatus::Playing);
    return true;
}

bool Player::PauseItem() {
    const PlayerPtr guard = weak_from_this().lock();
    if (m_status != PlayerStatus::Playing) {
        return false;
    }
    // Steps already due are raised before the pause. One of them may end or close the play, and
    // then there is nothing left to pause.
    Advance();
    if (m_status != PlayerStatus::Playing) {
        return false;
    }
    // Must be read while the status is still Playing, as ClockTarget stands still in other states.
    m_elapsed = std::min(ClockTarget(), TotalReal());
    m_output->Stop();
    SetStatus(PlayerStatus::Paused);
    return true;
}

bool Player::CloseItem(double) {
    const PlayerPtr guard = weak_from_this().lock();
    if (m_status == PlayerStatus::Closed) {
        // A list may be filled without being cued. Dropping list mode here makes the next
        // ListAddList begin a new list instead of adding to that one.
        m_listMode = false;
        return false;
    }
    const uint64_t load = m_loadId;
    Advance();
    if (m_loadId != load) {
        // It ended, or a handler closed it, while the passed events were raised.
        return true;
    }
    CloseNow();
    return true;
}

// The position is in stretched seconds from the item's beginning, as Position gives it, and lands
// in the first pass of the current entry. With ratio 1.1 and a start point of 5, position 22 is 20
// recorded seconds, or 16.5 seconds after the entry's real start.
bool Player::CueToPosition(double position, const HDItemPtr& item, bool keepState) {
    const PlayerPtr guard = weak_from_this().lock();
    if (item && !CueItem(item, -1)) {
        return false;
    }
    if (m_status == PlayerStatus::Closed || m_segments.empty()) {
        return false;
    }
    const uint64_t load = m_loadId;
    Advance();
    if (m_loadId != load || m_status == PlayerStatus::Closed) {
        return false;
    }
    UpdateDurations();
    const Segment& segment = m_segments[m_currentSegment];
    const double recorded =
        std::clamp(segment.Ratio > 0 ? position / segment.Ratio : 0.0, segment.StartPoint, segment.EndPoint);
    const double before = m_elapsed;
    m_elapsed = segment.RealStart + (recorded - segment.StartPoint) * segment.Ratio;
    // Takes the jump out of the durations: a seek from 10 to 60 seconds adds -50, so the logged
    // time goes on from 10.
    m_segmentShift += before - m_elapsed;
    m_totalShift += before - m_elapsed;
    m_anchorElapsed = m_elapsed;
    m_anchorMs = Clock::NowUtcMs();
    // Steps at the new position are raised again, but not the start of the entry itself.
    m_nextStep = 0;
    while (m_nextStep < m_steps.size() && (m_steps[m_nextStep].Time < m_elapsed - Tolerance ||
                                           (m_steps[m_nextStep].Segment == m_currentSegment &&
                                            (m_steps[m_nextStep].Kind == Step::ItemStarted ||
                                             m_steps[m_nextStep].Kind == Step::PositionChanged)))) {
        ++m_nextStep;
    }
    // Exactly at the extro this stays false, because its step is still ahead and will be raised.
    m_extroReached = m_elapsed > m_extroTime + Tolerance;
    // A playing player falls back to cued unless the caller keeps its state; a paused one stays
    // paused either way.
    if (!keepState && m_status == PlayerStatus::Playing) {
        m_output->Stop();
        SetStatus(PlayerStatus::Cued);
    } else {
        FollowWithOutput();
    }
    return true;
}

void Player::Reset() {
    const PlayerPtr guard = weak_from_this().lock();
    if (m_status != PlayerStatus::Closed) {
        CloseItem(0);
    }
    m_listMode = false;
    m_list.m_entries.clear();
    m_list.m_followsPlayer.clear();
    m_list.m_currentIndex = 0;
    m_list.m_currentRecord = nullptr;
    m_list.m_previousRecord = nullptr;
    m_timeStretchRatio = 1;
    m_closeAtEnd = false;
}

// During a handler's call the steps are left to the Advance already running, but the output is
// still rendered.
void Player::Tick() {
    const PlayerPtr guard = weak_from_this().lock();
    if (m_status == PlayerStatus::Playing && !m_advancing) {
        Advance();
        const int64_t now = Clock::NowUtcMs();
        if (m_status == PlayerStatus::Playing && now - m_lastTickMs >= TickIntervalMs) {
            m_lastTickMs = now;
            Raise(PlayerEventCode::Tick, static_cast<float>(Position()), SecondsRemaining());
        }
    }
    // Also while stopped: a recording of the output goes on with the clock.
    m_output->Render();
}

bool Player::ListAddList(const MediaItemListPtr& list) {
    return list ? ListAddList(*list) : false;
}

// A list without a single item is refused and changes nothing. Outside list mode the loaded item
// is closed and the old entries are cleared first; in list mode the entries are appended, and
// while the player is closed they only gather until CueList.
bool Player::ListAddList(const MediaItemList& list) {
    const PlayerPtr guard = weak_from_this().lock();
    bool any = false;
    for (int32_t position = 1; position <= list.Count(); ++position) {
        any = any || list.Item(position)->Item != nullptr;
    }
    if (!any) {
        return false;
    }
    const bool fresh = !m_listMode;
    if (fresh) {
        if (m_status != PlayerStatus::Closed) {
            CloseItem(0);
            if (m_status != PlayerStatus::Closed) {
                return false;
            }
        }
        m_list.m_entries.clear();
        m_list.m_followsPlayer.clear();
    }
    for (int32_t position = 1; position <= list.Count(); ++position) {
        const MediaItemEntry& entry = *list.Item(position);
        if (entry.Item) {
            m_list.m_entries.push_back(entry);
            m_list.m_followsPlayer.push_back(entry.Item->TimeStretchRatio() <= 0);
        }
    }
    m_listMode = true;
    if (!fresh && m_status != PlayerStatus::Closed) {
        // Added to a list that is cued or playing: it plays on into the new entries.
        if (m_status == PlayerStatus::Playing) {
            // Steps due on the old timeline are raised before it is replaced. That may end the
            // list, hence the second look at the status.
            Advance();
        }
        if (m_status != PlayerStatus::Closed && m_listMode) {
            Rebuild(SegmentsFromList());
        }
    }
    return true;
}

SDate Player::ItemStartSD() const {
    if (m_segments.empty() || !m_segmentRecords[m_currentSegment]) {
        return SDate{};
    }
    const PlayLogRecordPtr& record = m_segmentRecords[m_currentSegment];
    return SDate{record->StartDay, record->StartTime};
}

// Where the sound is within the item, in stretched seconds, starting over with each repeat. With a
// start point of 10, ratio 1 and passes of 20 seconds, 45 seconds in gives 10 + 5 = 15. At the
// very end it gives the end of the last pass, not the start of another.
double Player::Position() const {
    if (m_status == PlayerStatus::Closed || m_segments.empty()) {
        return 0;
    }
    const Segment& segment = m_segments[m_currentSegment];
    const double local = std::clamp(m_elapsed - segment.RealStart, 0.0, segment.RealLength());
    const double pass = segment.PassLength();
    double offset = local;
    if (pass > 0 && local < segment.RealLength()) {
        offset = local - std::floor(local / pass) * pass;
    } else if (pass > 0) {
        offset = pass;
    }
    return segment.StartPoint * segment.Ratio + offset;
}

// Counted from the item's beginning, like Position, not from the start point. It still answers
// after a close, when Position gives 0.
double Player::Length() const {
    if (m_segments.empty()) {
        return 0;
    }
    const Segment& segment = m_segments[m_currentSegment];
    return segment.EndPoint * segment.Ratio;
}

// Covers the rest of the whole load, with the entries and repeats still to come, not just the
// current entry.
float Player::SecondsRemaining() const {
    if (m_status == PlayerStatus::Closed) {
        return 0;
    }
    return static_cast<float>(std::max(0.0, TotalReal() - m_elapsed));
}

void Player::SetTimeStretchRatio(float ratio) {
    const PlayerPtr guard = weak_from_this().lock();
    if (m_status == PlayerStatus::Playing) {
        // Brings the place up to date at the old ratio first, so the new one applies only from now
        // on. If that ends the play, the ratio is merely stored for the next load.
        Advance();
    }
    m_timeStretchRatio = ratio;
    if (m_status != PlayerStatus::Closed && !m_segments.empty()) {
        Rebuild(std::nullopt);
    }
}

// Values are held within 0 to 100, so 150 becomes 100, and nothing is raised when the result
// equals the present volume.
void Player::SetVolume(int16_t volume) {
    const int16_t clamped = std::clamp<int16_t>(volume, 0, 100);
    if (clamped == m_volume) {
        return;
    }
    m_volume = clamped;
    m_output->SetVolume(clamped);
    Raise(PlayerEventCode::VolumeChanged, clamped);
}

double Player::LogReference() const {
    if (m_listMode && !m_segments.empty()) {
        return m_segments[m_currentSegment].LogReference;
    }
    return m_logReference;
}
