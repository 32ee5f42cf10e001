// The audio engine's collection of players: one per split, started from an audio-settings
// profile, raising the one PlayerEvent for all its players.
#include "audio/Players.h"

#include "audio/EngineClock.h"
#include "platform/Clock.h"

#include <algorithm>
#include <limits>
#include <vector>

// Builds one player per number the settings give, ticks them together and passes their events to
// the collection's handlers. Starting again or terminating closes the items first, while their
// players are still in the collection, and only then releases the players. Closing and ticking can
// run handlers that change the collection, so those loops walk a copy of the player vector. The
// engine object points back at its collection until the collection lets go of it.
bool PlayersEngine::Close(int32_t) {
    // Null once the collection was destroyed, terminated or started afresh: an engine a caller
    // still holds then changes just its own status.
    if (m_owner != nullptr) {
        m_owner->CloseAll();
    }
    m_status = PlayerStatus::Closed;
    return true;
}

Players::Players() : m_settings(std::make_shared<AudioSettings>()) {}

// Raises no 18, unlike Terminate: the players are shut down without CloseAll.
Players::~Players() {
    StopTimer();
    ReleasePlayers();
    if (m_engine) {
        m_engine->m_owner = nullptr;
    }
}

bool Players::Initialise(const AudioSettingsPtr& settings) {
    if (!settings) {
        return false;
    }
    if (!m_players.empty()) {
        CloseAll();
        ReleasePlayers();
    }
    m_settings = settings;
    // Player numbers are int16_t, so a count of 40000 is cut to 32767 instead of wrapping in the
    // cast below. A count of 0 or less creates no player.
    const int32_t count = std::min<int32_t>(settings->NumberPlayers(), std::numeric_limits<int16_t>::max());
    for (int32_t number = 1; number <= count; ++number) {
        auto player = std::make_shared<Player>(static_cast<int16_t>(number), settings->PlayerOutput(number));
        player->m_owner = this;
        // Set directly rather than through SetVolume, so starting up raises no 102; the output
        // therefore has to be told separately.
        player->m_volume = settings->PlayerVolume(number);
        player->m_output->SetVolume(player->m_volume);
        m_players.push_back(player);
    }
    if (m_engine) {
        m_engine->m_owner = nullptr;
    }
    m_engine = std::make_shared<PlayersEngine>(this);
    // On the manual clock the caller moves time and ticks; a timer would tick on the wall clock.
    if (!Clock::IsManual()) {
        StartTimer();
    }
    return !m_players.empty();
}

void Players::Terminate() {
    StopTimer();
    CloseAll();
    ReleasePlayers();
    if (m_engine) {
        m_engine->m_status = PlayerStatus::Closed;
        m_engine->m_owner = nullptr;
        m_engine.reset();
    }
}

void Players::CloseAll() {
    // The copied pointers also keep each player alive while its own 18 is being handled, even if a
    // handler empties the collection.
    const auto players = m_players;
    for (const PlayerPtr& player : players) {
        // Read at each turn, as a handler of an earlier 18 may have closed this player already.
        if (player->Status() != PlayerStatus::Closed) {
            player->CloseItem(0);
        }
    }
}

void Players::ReleasePlayers() {
    for (const PlayerPtr& player : m_players) {
        player->Shutdown();
    }
    m_players.clear();
}

PlayerPtr Players::Item(int32_t number) const {
    if (number < 1 || number > Count()) {
        return nullptr;
    }
    return m_players[static_cast<std::size_t>(number - 1)];
}

int32_t Players::AddPlayerEventHandler(const PlayerEventHandler& handler) {
    auto slot = std::make_shared<HandlerSlot>();
    slot->Id = m_nextHandlerId++;
    slot->Handler = handler;
    m_handlers.push_back(slot);
    return slot->Id;
}

void Players::RemovePlayerEventHandler(int32_t id) {
    for (auto it = m_handlers.begin(); it != m_handlers.end(); ++it) {
        if ((*it)->Id == id) {
            (*it)->Active = false;
            // A raise already running still holds this slot in its copy; the cleared flag makes it
            // skip the handler.
            m_handlers.erase(it);
            return;
        }
    }
}

void Players::RaisePlayerEvent(PlayerEventArgs& args) {
    // Only the copies are used once the first handler runs: it may drop the collection.
    const auto handlers = m_handlers;
    for (const auto& slot : handlers) {
        if (slot->Active) {
            // A fresh copy each time, so what one handler writes does not reach the next.
            PlayerEventArgs copy = args;
            slot->Handler(copy);
        }
    }
}

void Players::Tick() {
    const auto players = m_players;
    for (const PlayerPtr& player : players) {
        player->Tick();
    }
}

bool Players::Busy() const {
    return std::any_of(m_players.begin(), m_players.end(), [](const PlayerPtr& player) {
        // A closed player still counts while its output plays out the end of the item.
        return player->Status() == PlayerStatus::Playing || player->m_output->Rendering();
    });
}

bool Players::IdleOutputsNeedTicks() const {
    return std::any_of(m_players.begin(), m_players.end(),
                       [](const PlayerPtr& player) { return !player->m_output->PlaysToNull(); });
}

bool Players::FeedsRecording() const {
    return std::any_of(m_players.begin(), m_players.end(),
                       [](const PlayerPtr& player) { return player->m_output->FedByTheClock(); });
}

void Players::CatchUpOutputs() {
    const auto players = m_players;
    for (const PlayerPtr& player : players) {
        player->m_output->CatchUp();
    }
}

void Players::StartTimer() {
    EngineClock::Join(this);
}

void Players::StopTimer() {
    // Without the clock the collection is ticked by its caller; a pass no longer ticks it.
    EngineClock::Leave(this);
}

bool Players::TimerRunning() const {
    return EngineClock::Drives(this);
}

void Players::TickSoon() {
    EngineClock::PassSoon(this);
}
