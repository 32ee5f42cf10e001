// The audio engine's collection of players: one per split, started from an audio-settings
// profile, raising the one PlayerEvent for all its players.
#pragma once

#include "audio/AudioSettings.h"
#include "audio/Player.h"

#include <cstdint>
#include <memory>
#include <vector>

class Players;
using PlayersPtr = std::shared_ptr<Players>;
class PlayersEngine;
using PlayersEnginePtr = std::shared_ptr<PlayersEngine>;

// The engine object behind a started collection: open (14) until closed (18).
class PlayersEngine {
public:
    explicit PlayersEngine(Players* owner) : m_owner(owner) {}

    int32_t Status() const { return m_status; }
    // Closes every player's item (each raising 18) and the engine. The code says why the
    // engine closes; every caller passes 2 and it changes nothing.
    bool Close(int32_t code = 2);

private:
    friend class Players;
    Players* m_owner;
    int32_t m_status = PlayerStatus::Open;
};

// Players hold a reference back to their collection only to raise its event; a handler
// may terminate or drop the collection while an event is being raised.
class Players {
public:
    // A new collection has no players and the default audio settings.
    Players();
    ~Players();
    Players(const Players&) = delete;
    Players& operator=(const Players&) = delete;

    // Creates the players the settings name (their number, each one's output and volume),
    // replacing any there were (closing their items first). In the program the engine's
    // clock then ticks it; on the manual clock the caller ticks it. False without
    // settings or when the settings name no player.
    bool Initialise(const AudioSettingsPtr& settings);
    // Closes every player's item and releases the players; the collection is then empty.
    void Terminate();

    int32_t Count() const { return static_cast<int32_t>(m_players.size()); }
    // Player n, 1..Count; null outside.
    PlayerPtr Item(int32_t number) const;
    // The settings the collection was started with; the defaults before Initialise.
    const AudioSettingsPtr& Settings() const { return m_settings; }
    // The engine object; null before Initialise and after Terminate.
    const PlayersEnginePtr& Engine() const { return m_engine; }

    // Stored for the engine's callers; they change nothing in how the players play.
    int32_t StartOption() const { return m_startOption; }
    void SetStartOption(int32_t option) { m_startOption = option; }
    bool DisplayErrors() const { return m_displayErrors; }
    void SetDisplayErrors(bool displayErrors) { m_displayErrors = displayErrors; }

    // Handlers of PlayerEvent, raised for every player after the player's own handlers.
    int32_t AddPlayerEventHandler(const PlayerEventHandler& handler);
    void RemovePlayerEventHandler(int32_t id);

    // Ticks every player (Player::Tick).
    void Tick();
    // Every player's output takes what the clock passed, without rendering ahead.
    void CatchUpOutputs();
    // True while a player plays or an output has some of a play still to render: the
    // engine's clock then ticks at its full rate.
    bool Busy() const;
    // True when an output needs the clock while nothing plays: a recording (written up to
    // the clock) or a device (whose failure is noticed); not the null output.
    bool IdleOutputsNeedTicks() const;
    // True when an output is a recording that takes a play's frames as the clock passes them
    // (not a device, which takes them itself, nor the null output).
    bool FeedsRecording() const;
    // The collection is ticked by the engine's one clock (EngineClock) from now on, every
    // 20 ms while anything plays; StopTimer ends it.
    void StartTimer();
    void StopTimer();
    bool TimerRunning() const;
    // A player started or moved: with the timer running, the engine renders for it as soon as
    // the current event is handled rather than at the next tick. Every start of that event
    // shares one pass, whichever collection it is in (a command starts a break on every
    // split), and the pass runs before the windows repaint: it first hands each output what
    // the clock passed, so every recording takes its first frames of the play, and only then
    // renders the look-ahead that the plays themselves left out and ticks the collections.
    void TickSoon();

private:
    friend class Player;
    friend class PlayersEngine;

    struct HandlerSlot {
        int32_t Id = 0;
        bool Active = true;
        PlayerEventHandler Handler;
    };

    void RaisePlayerEvent(PlayerEventArgs& args);
    void CloseAll();
    void ReleasePlayers();

    std::vector<PlayerPtr> m_players;
    AudioSettingsPtr m_settings;
    PlayersEnginePtr m_engine;
    int32_t m_startOption = 0;
    bool m_displayErrors = false;
    std::vector<std::shared_ptr<HandlerSlot>> m_handlers;
    int32_t m_nextHandlerId = 1;
};
