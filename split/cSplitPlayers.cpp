// cSplit: setting up and releasing the split's five audio-engine players from its audio
// profile "<profile>-LumNetSplitNN".
#include "split/cSplit.h"

#include "foundation/FoundationGlobals.h"
#include "foundation/cSettings.h"
#include "foundation/twGeneral.h"
#include "audio/AudioSettings.h"
#include "platform/DateTimeHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/IniRegistryHelper.h"
#include "audio/VeluraSettings.h"

namespace {

constexpr int32_t kPlayersPerSplit = 5;

} // namespace

PlayerPtr cSplit::LogPlayer() const {
    return mclsEvPlayers != nullptr ? mclsEvPlayers->Item(1) : nullptr;
}

bool cSplit::InitialiseAudio() {
    const OwnWork work(*this);
    twGeneral::DebugLog("Start cSplit.InitialiseAudio", 5, 1);
    const int32_t level = GeneralHelper::DebugLevel();

    twGeneral::DebugLog("Creating VeluraSettings Object", -1, 0);
    {
        VeluraSettings velura;
        twGeneral::DebugLog("Setting VeluraSettings DebugMode to " + GeneralHelper::LongToText(level), -1, 0);
        velura.SetDebugMode(level);
    }

    // A collection held from before is stopped, not only dropped: a display may still hold
    // it, and its players would go on playing where no one controls them. They stop while
    // the split still hears them, so a break or a group they were playing ends as its
    // closing players report it, and the master and the status lines learn of its end.
    if (mclsEvPlayers != nullptr) {
        TerminateAudio();
    }
    for (bool& reached : m_cgExtroReached) {
        reached = false;
    }

    twGeneral::DebugLog("Creating Main 'Players' Object", -1, 0);
    mclsEvPlayers = std::make_shared<::Players>();
    mclsEvPlayers->SetStartOption(0);
    m_playerEventHandlerId =
        mclsEvPlayers->AddPlayerEventHandler([this](PlayerEventArgs& args) { OnPlayerEvent(args); });
    const PlayersPtr players = mclsEvPlayers;

    auto settings = std::make_shared<AudioSettings>();
    twGeneral::DebugLog("Setting in new Audio Settings Object", -1, 0);
    twGeneral::DebugLog("Setting AudioSettings DebugMode=" + GeneralHelper::LongToText(level), 5, 0);
    settings->SetDebugMode(level);

    m_audioProfileName =
        m_splitProfileName + "-LumNetSplit" + GeneralHelper::PadLeft(GeneralHelper::LongToText(m_splitNumber), 2, '0');
    twGeneral::DebugLog("Loading Profile '" + m_audioProfileName + "' into Audio Settings Interface", 5, 0);
    settings->LoadProfile(m_audioProfileName, 0, 12);

    if (settings->NumberPlayers() > 0) {
        const int32_t stored = IniRegistryHelper::ReadRegistryDword(
            IniRegistryHelper::Hive::LocalMachine, AudioSettings::ProfileKey(m_audioProfileName),
            "NumberPlayers", -1);
        if (stored == -1) {
            // A split met for the first time plays all five players on the output the default
            // profile gives the player of its own number.
            const int32_t source = GeneralHelper::ClampLong(m_splitNumber, 1, settings->NumberPlayers());
            const std::string output = settings->PlayerOutput(source);
            settings->SetSharedOutputs(0);
            settings->SetNumberPlayers(kPlayersPerSplit);
            for (int32_t player = 1; player <= kPlayersPerSplit; ++player) {
                settings->SetPlayerOutput(player, output);
            }
        }
        if (settings->NumberPlayers() < kPlayersPerSplit) {
            const int32_t last = settings->NumberPlayers();
            const std::string output = settings->PlayerOutput(last);
            settings->SetNumberPlayers(kPlayersPerSplit);
            for (int32_t player = last + 1; player <= kPlayersPerSplit; ++player) {
                settings->SetPlayerOutput(player, output);
            }
        }
    }

    // The engine makes its players only when started, so the count and the volumes are
    // those of the settings it is started with; each player is given its volume once it exists.
    const int32_t count = settings->NumberPlayers();
    twGeneral::DebugLog("Total number players " + GeneralHelper::LongToText(count), -1, 0);
    players->SetDisplayErrors(Settings != nullptr && Settings->AudioDisplayErrors);
    for (int32_t player = 1; player <= count; ++player) {
        twGeneral::DebugLog(
            "Set player volume " + GeneralHelper::LongToText(player) + " to " + GeneralHelper::LongToText(settings->PlayerVolume(player)), -1, 0);
    }

    if (!players->Initialise(settings)) {
        twGeneral::DebugLog("Exit : The players could not be started", 5, 2);
        return false;
    }
    for (int32_t player = 1; player <= players->Count(); ++player) {
        if (const PlayerPtr item = players->Item(player)) {
            item->SetVolume(players->Settings()->PlayerVolume(player));
        }
    }
    if (players->Count() > 0) {
        players->Item(1)->Reset();
    }
    twGeneral::DebugLog("Finish cSplit.InitialiseAudio", 5, 2);
    return true;
}

bool cSplit::TerminateAudio() {
    // The wait for the players' last reports runs other handlers: nothing is cued into the
    // players being released.
    const OwnWork work(*this);
    twGeneral::DebugLog("Start cSplit.TerminateAudio", 5, 1);
    if (mclsEvPlayers != nullptr) {
        // Held here too: a close handler may drop the split's reference.
        const PlayersPtr players = mclsEvPlayers;
        for (int32_t number = 1; number <= players->Count(); ++number) {
            const PlayerPtr player = players->Item(number);
            if (player != nullptr && player->Status() != PlayerStatus::Closed) {
                player->CloseItem(0);
            }
        }
        const PlayersEnginePtr engine = players->Engine();
        if (engine != nullptr && engine->Status() != PlayerStatus::Closed) {
            engine->Close(2);
        }
        players->Terminate();
        DateTimeHelper::WaitSeconds(0);
        players->RemovePlayerEventHandler(m_playerEventHandlerId);
        m_playerEventHandlerId = 0;
        if (mclsEvPlayers == players) {
            mclsEvPlayers.reset();
        }
    }
    twGeneral::DebugLog("Finish cSplit.TerminateAudio", 5, 2);
    return true;
}
