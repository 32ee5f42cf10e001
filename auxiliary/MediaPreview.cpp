// The preview player of the media browser and the cart pad.
#include "auxiliary/MediaPreview.h"

#include "audio/AudioSettings.h"
#include "foundation/FoundationGlobals.h"
#include "platform/IniRegistryHelper.h"
#include "playout/MediaLibrary.h"

#include <QTimer>

#include <algorithm>

MediaPreview::MediaPreview(const std::string& outputName) : m_outputName(outputName) {}

// The handlers go first because Stop notifies, and nobody should be called back by an object being
// destroyed. The timer has no parent and its slot uses this object, so it is deleted here.
MediaPreview::~MediaPreview() {
    m_handlers.clear();
    Stop();
    delete m_timer;
}

// Falls back to the default profile when no library is open, or when its audio settings are absent
// or name no profile.
std::string MediaPreview::PreviewOutputName() {
    std::string profile = AudioSettings::DefaultProfile;
    if (MediaDatabase != nullptr && MediaDatabase->AudioSettings() != nullptr &&
        !MediaDatabase->AudioSettings()->ProfileName().empty()) {
        profile = MediaDatabase->AudioSettings()->ProfileName();
    }
    const std::string output = IniRegistryHelper::ReadRegistryString(
        IniRegistryHelper::Hive::LocalMachine, AudioSettings::ProfileKey(profile), PreviewOutputValue, "");
    return output.empty() ? AudioSettings::DefaultOutput : output;
}

// An item without audio is turned down before the player is touched, so a preview already running
// goes on.
bool MediaPreview::Play(const HDItemPtr& item) {
    if (item == nullptr || item->TotalLength(0) <= 0) {
        return false;
    }
    // Stop lets the player go, so the next Play builds a new one. With no fixed output name the
    // registry is read again then, and a changed preview output takes effect without a restart.
    if (m_player == nullptr) {
        m_player = std::make_shared<Player>(1, m_outputName.empty() ? PreviewOutputName() : m_outputName);
    }
    const bool playing = m_player->PlayItem(item, 100);
    if (playing) {
        if (m_timer == nullptr) {
            m_timer = new QTimer;
            QObject::connect(m_timer, &QTimer::timeout, [this] { Tick(); });
        }
        m_timer->start(20);
    }
    // Told even when the player refused the item, so that displays show the state as it is now.
    Notify();
    return playing;
}

void MediaPreview::Stop() {
    if (m_timer != nullptr) {
        m_timer->stop();
    }
    if (m_player != nullptr) {
        m_player->CloseItem();
        // Letting go of the player completes a recording and frees the device for the next.
        m_player.reset();
    }
    Notify();
}

bool MediaPreview::Playing() const {
    return m_player != nullptr && m_player->Status() == PlayerStatus::Playing;
}

std::string MediaPreview::Reference() const {
    return Playing() ? m_player->ItemReference() : std::string();
}

double MediaPreview::Position() const {
    return Playing() ? m_player->Position() : 0.0;
}

double MediaPreview::Length() const {
    return Playing() ? m_player->Length() : 0.0;
}

void MediaPreview::Tick() {
    if (m_player == nullptr) {
        return;
    }
    // The player has to move on before its state is looked at; the end of the item shows only as a
    // status other than Playing.
    m_player->Tick();
    if (!Playing()) {
        // The item played to its end.
        Stop();
        // Stop has already notified the handlers, so going on would call them twice for one tick.
        return;
    }
    Notify();
}

// Ids count up from 1 and are not given out again after a removal, so an old id cannot remove a
// later handler.
int32_t MediaPreview::AddChangedHandler(const std::function<void()>& handler) {
    m_handlers.emplace_back(m_nextHandler, handler);
    return m_nextHandler++;
}

void MediaPreview::RemoveChangedHandler(int32_t id) {
    std::erase_if(m_handlers, [id](const auto& entry) { return entry.first == id; });
}

void MediaPreview::Notify() {
    // A handler may remove itself or another (a window closing): the ids are taken first and
    // each handler is called only while it is still there.
    std::vector<int32_t> ids;
    for (const auto& entry : m_handlers) {
        ids.push_back(entry.first);
    }
    for (const int32_t id : ids) {
        const auto found = std::find_if(m_handlers.begin(), m_handlers.end(),
                                        [id](const auto& entry) { return entry.first == id; });
        if (found != m_handlers.end()) {
            // Called through a copy: a handler that removes itself destroys the stored function
            // while it is still running. Handlers added during the round wait for the next one.
            const std::function<void()> handler = found->second;
            handler();
        }
    }
}
