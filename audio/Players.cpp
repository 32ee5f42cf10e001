// The audio engine's collection of players: one per split, started from an audio-settings
// profile, raising the one PlayerEvent for all its players.
#include "audio/Players.h"

#include "platform/Clock.h"
#include "platform/NestedEventLoops.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

constexpr int32_t EngineTickMs = 20;

// The collections whose players started since the last render pass was posted, in the
// order they asked; those the running pass has still to tick; whether a pass is posted;
// whether one is running.
std::vector<Players*> g_passWanted;
std::vector<Players*> g_passRunning;
bool g_passPosted = false;
bool g_inPass = false;

QEvent::Type RenderPassEvent() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

} // namespace

// Receives the posted event of the render pass. A posted event of high priority rather than
// a zero-time timer: it is delivered before the other events waiting (the repaints a play
// command leaves behind), without waiting for the timers, so the pass follows the command
// at once.
class PlayersRenderPass final : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() != RenderPassEvent()) {
            return QObject::event(event);
        }
        Players::RunRenderPass();
        return true;
    }
};

namespace {

// Made with the application (and gone with it), so a pass posted to it never outlives it.
QPointer<PlayersRenderPass> g_passReceiver;

void PostRenderPass() {
    if (g_passReceiver.isNull()) {
        g_passReceiver = new PlayersRenderPass();
        g_passReceiver->setParent(QCoreApplication::instance());
        // A pass posted to an earlier application went with it.
        g_passPosted = false;
    }
    if (!g_passPosted) {
        g_passPosted = true;
        QCoreApplication::postEvent(g_passReceiver, new QEvent(RenderPassEvent()), Qt::HighEventPriority);
    }
}

} // namespace

bool PlayersEngine::Close(int32_t) {
    if (m_owner != nullptr) {
        m_owner->CloseAll();
    }
    m_status = PlayerStatus::Closed;
    return true;
}

Players::Players() : m_settings(std::make_shared<AudioSettings>()) {}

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
    const int32_t count = std::min<int32_t>(settings->NumberPlayers(), std::numeric_limits<int16_t>::max());
    for (int32_t number = 1; number <= count; ++number) {
        auto player = std::make_shared<Player>(static_cast<int16_t>(number), settings->PlayerOutput(number));
        player->m_owner = this;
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
        StartTimer(EngineTickMs);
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
    const auto players = m_players;
    for (const PlayerPtr& player : players) {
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

void Players::StartTimer(int32_t intervalMs) {
    if (QCoreApplication::instance() == nullptr) {
        return;
    }
    if (m_timer == nullptr) {
        m_timer = new QTimer();
        m_timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_timer, &QTimer::timeout, [this] { Tick(); });
    }
    m_timer->start(intervalMs > 0 ? intervalMs : EngineTickMs);
}

void Players::TickSoon() {
    if (!TimerRunning()) {
        return;
    }
    if (std::find(g_passWanted.begin(), g_passWanted.end(), this) == g_passWanted.end()) {
        g_passWanted.push_back(this);
    }
    if (!g_inPass) {
        PostRenderPass();
    }
}

void Players::RunRenderPass() {
    g_passPosted = false;
    if (g_inPass) {
        // Delivered in a loop that a handler of the pass runs: the pass posts again when done.
        return;
    }
    g_inPass = true;
    g_passRunning = std::move(g_passWanted);
    g_passWanted.clear();
    // First what is due now, on every output: the look-ahead of one split (a stretched one
    // costs about a millisecond) must not hold back the first frames of the next.
    const std::vector<Players*> running = g_passRunning;
    for (Players* players : running) {
        // A report of a failed output may pump events, in which a collection may go.
        if (std::find(g_passRunning.begin(), g_passRunning.end(), players) != g_passRunning.end()) {
            players->CatchUpOutputs();
        }
    }
    // A handler may drop a collection as the ticks go; one that starts players asks for the
    // next pass.
    while (!g_passRunning.empty()) {
        Players* players = g_passRunning.front();
        g_passRunning.erase(g_passRunning.begin());
        players->Tick();
    }
    g_inPass = false;
    if (!g_passWanted.empty()) {
        PostRenderPass();
    }
}

void Players::CatchUpOutputs() {
    const auto players = m_players;
    for (const PlayerPtr& player : players) {
        player->m_output->CatchUp();
    }
}

void Players::StopTimer() {
    if (m_timer != nullptr) {
        m_timer->stop();
        // The collection may be going away inside the timer's own tick.
        NestedEventLoops::DeleteAtTopLevel(m_timer);
        m_timer = nullptr;
    }
    // Without its timer the collection is ticked by its caller; a pass no longer ticks it.
    std::erase(g_passWanted, this);
    std::erase(g_passRunning, this);
}

bool Players::TimerRunning() const {
    return m_timer != nullptr && m_timer->isActive();
}
