// Listening to a cart before it goes to air: one player of the audio engine of its own, on the
// audio profile's preview output, shared by the media browser and the cart pad so that a new
// preview ends the last one.
#pragma once

#include "audio/Player.h"
#include "playout/HDItem.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QTimer;

class MediaPreview {
public:
    // The profile's registry value naming the preview output (under its "Players" key).
    static constexpr const char* PreviewOutputValue = "PreviewOutput";

    // With an empty output name the preview plays to the output the audio profile names for
    // previews (PreviewOutputName).
    explicit MediaPreview(const std::string& outputName = "");
    ~MediaPreview();
    MediaPreview(const MediaPreview&) = delete;
    MediaPreview& operator=(const MediaPreview&) = delete;

    // The preview output of the media library's audio profile: its "PreviewOutput" value,
    // else the system's "default" device. Never a player's on-air output unless the station
    // chose it.
    static std::string PreviewOutputName();

    // Plays the item from its start, ending any other preview. False for an item without audio.
    bool Play(const HDItemPtr& item);
    // Ends the preview; nothing when none plays.
    void Stop();
    bool Playing() const;
    // The reference of the item playing, "" when none.
    std::string Reference() const;
    // Seconds into the item and its whole length; 0 when nothing plays.
    double Position() const;
    double Length() const;

    // Moves the player on to the clock: the program's timer calls it every 20 ms, tests on
    // the manual clock themselves.
    void Tick();
    // Handlers called after every start, stop and tick, for the position bars; the id
    // removes one again.
    int32_t AddChangedHandler(const std::function<void()>& handler);
    void RemoveChangedHandler(int32_t id);

private:
    void Notify();

    std::vector<std::pair<int32_t, std::function<void()>>> m_handlers;
    int32_t m_nextHandler = 1;
    std::string m_outputName;
    PlayerPtr m_player;
    QTimer* m_timer = nullptr;
};
