// cSplit: what the split makes of its players' events (play-log records, reconcile lines,
// progress reports to the coordinator, the break position, marker actions on the hardware
// lines, closes the engine asks for), and the completion of a play-log record.
#include "split/cSplit.h"

#include "foundation/FoundationGlobals.h"
#include "foundation/IHardwareServices.h"
#include "foundation/cAiredBreaks.h"
#include "foundation/cSettings.h"
#include "foundation/twGeneral.h"
#include "platform/GeneralHelper.h"
#include "platform/SystemInfoHelper.h"
#include "playout/Directory.h"
#include "playout/Playout.h"
#include "split/ISplitsServices.h"

#include <cerrno>
#include <cmath>
#include <optional>
#include <string>

namespace {

// The log player and the four split-group players.
constexpr int16_t kSplitPlayers = 5;

// The engine asks for the player's item to be closed: always with 91, with 108 only when
// its sub-code is 3.
constexpr int32_t CloseRequest = 91;
constexpr int32_t EngineRequest = 108;
constexpr float EngineRequestClose = 3;

// A record of the player's whole list rather than of one advert.
bool IsListRecord(const PlayLogRecordPtr& record) {
    return record->HDItem != nullptr && twGeneral::UpperCase(record->HDItem->Reference()) == "LIST";
}

bool GenerateLogFiles() {
    return Settings != nullptr && Settings->GenerateLogFiles;
}

// Whether the play of a closed or extro-reached item gets its reconcile line: only while
// reconcile files are kept, split-group plays only when they are recorded too, and only
// for a real advert that played.
bool MayReconcile(const PlayLogRecordPtr& record, int16_t player) {
    return record != nullptr && GenerateLogFiles() && (player == 1 || Settings->LogCartGroupPlays) &&
           record->Duration > 0 && record->HDItem != nullptr && !IsListRecord(record);
}

// Completes the record and hands it to the playout system's play log. False when there
// is no play log or it did not store the record; a record the play log could not store is
// reported by the split.
bool AddToPlayLog(cSplit& split, const PlayLogRecordPtr& record, int16_t splitNumber) {
    record->SourceId = splitNumber + 1000;
    LumoraNet4ZE_FN::CompletePlayLogRecord(record);
    if (PlayoutSystem == nullptr || PlayoutSystem->PlayLog() == nullptr) {
        return false;
    }
    errno = 0;
    if (!PlayoutSystem->PlayLog()->Add(*record)) {
        split.ReportLostPlayLogRecord(*record, errno);
        return false;
    }
    split.PlayLogWritten();
    return true;
}

// The hardware action of the loaded media item's marker with that code, when it has one.
void RunMarkerAction(const Player& player, int32_t code) {
    const HDItemPtr& item = player.CurrentHDItem();
    if (item == nullptr) {
        return;
    }
    const std::optional<ItemMarkerAction> action = item->MarkerAction(code);
    if (action && HardwareServices != nullptr) {
        HardwareServices->SetHardware(static_cast<int16_t>(action->HardwareNo), action->Value);
    }
}

} // namespace

void cSplit::OnPlayerEvent(PlayerEventArgs& args) {
    // A stored audio profile may give the split more players than its five; the others are
    // no log or split-group player and have nothing to report.
    if (m_splitNumber == 0 || args.PlayerReference < 1 || args.PlayerReference > kSplitPlayers) {
        return;
    }
    // Held for the whole event: a report may lead the coordinator to set the players up
    // again or to close this one before the handler is done with it.
    const PlayersPtr players = mclsEvPlayers;
    const PlayerPtr player = players != nullptr ? players->Item(args.PlayerReference) : nullptr;
    if (player == nullptr) {
        return;
    }
    const int16_t playerNumber = args.PlayerReference;
    const int16_t group = static_cast<int16_t>(playerNumber - 1);
    const int16_t n = m_splitNumber;
    const std::string prefix = "Split " + GeneralHelper::LongToText(n);
    ISplitsServices* const splits = SplitsServices;
    const bool logRunning = splits != nullptr && splits->LogRunning();

    switch (args.EventReference) {
    case PlayerStatus::Closed: {
        // Before the reports, which may start the next break in this very player.
        if (playerNumber == 1) {
            m_playingBreak = SDate{0, -1.0f};
        }
        twGeneral::DebugLog(prefix + " : PlayerClosed - Add To Play Log", 5, 0);
        const PlayLogRecordPtr closed = player->PlayLogRecord();
        if (closed != nullptr && closed->HDItem != nullptr && !IsListRecord(closed)) {
            if (AddToPlayLog(*this, closed, n)) {
                twGeneral::DebugLog("PlayerClosed - Add To Play Log OK", 5, 0);
            } else {
                twGeneral::DebugLog("PlayerClosed - Add To Play Log Failed", 5, 0);
            }
        }
        twGeneral::DebugLog(prefix + " : PlayerClosed - Add To Play Log COMPLETE", 5, 0);
        twGeneral::DebugLog(prefix + " : Processing Close Notifications", 5, 0);
        // The record of the play that closed is taken before the reports: they may cue the
        // next break into this very player, and that cue starts a new list without records.
        bool addToReconcile = false;
        PlayLogRecordPtr record;
        if (playerNumber == 1) {
            record = player->List().CurrentPlayLogRecord();
            if (logRunning) {
                addToReconcile = !ReachedExtro;
                splits->NotifyBreakNearEnd(n, 0.1f);
                splits->NotifyBreakReachedExtro(n);
                splits->NotifyBreakAudioCompleted(n);
            }
        } else {
            record = player->PlayLogRecord();
            // An item that reached its extro had its line written then. The coordinator's
            // latch alone does not tell: a dump clears it before the close, and an item
            // without a group tag never sets it.
            addToReconcile = !CGReachedExtro(group) && !m_cgExtroReached[group];
            m_cgExtroReached[group] = false;
            if (splits != nullptr) {
                splits->NotifyCartGroupNearEnd(n, group, 0.1f);
                splits->NotifyCartGroupReachedExtro(n, group);
                splits->NotifyCartGroupAudioCompleted(n, group);
            }
        }
        twGeneral::DebugLog(prefix + " Processing Close Notifications OK", 5, 0);
        if (addToReconcile) {
            twGeneral::DebugLog(prefix + " Adding to REC", 5, 0);
            if (MayReconcile(record, playerNumber)) {
                AppendToReconcile(record);
            }
            twGeneral::DebugLog(prefix + " Adding to REC OK", 5, 0);
        }
        break;
    }

    case PlayerEventCode::ExtroReached: {
        PlayLogRecordPtr record;
        if (playerNumber == 1) {
            record = player->List().CurrentPlayLogRecord();
            if (logRunning) {
                splits->NotifyBreakNearEnd(n, 0.1f);
                splits->NotifyBreakReachedExtro(n);
            }
        } else {
            record = player->ExtroPlayLogRecord();
            m_cgExtroReached[group] = true;
            if (splits != nullptr && twGeneral::UpperCase(player->Tag()).rfind("GRP:", 0) == 0) {
                splits->NotifyCartGroupNearEnd(n, group, 0.1f);
                splits->NotifyCartGroupReachedExtro(n, group);
            }
        }
        twGeneral::DebugLog(prefix + " : ExtroReached - Add To Rec", 5, 0);
        // A list writes its lines item by item as each one finishes, not here.
        if (MayReconcile(record, playerNumber) && !player->ListMode()) {
            AppendToReconcile(record);
            twGeneral::DebugLog(prefix + " : ExtroReached - OK", 5, 0);
        }
        twGeneral::DebugLog(prefix + " : ExtroReached - Add To Rec COMPLETE", 5, 0);
        RunMarkerAction(*player, args.EventReference);
        break;
    }

    case PlayerEventCode::Tick:
        // The coordinator decides what a near end means when no break play runs.
        if (playerNumber == 1) {
            if (player->SecondsRemaining() < 10 && !NearEnd && splits != nullptr) {
                splits->NotifyBreakNearEnd(n, player->SecondsRemaining());
            }
        } else if (player->Status() == PlayerStatus::Playing && player->SecondsRemaining() < 10 &&
                   !CGNearEnd(group) && splits != nullptr) {
            splits->NotifyCartGroupNearEnd(n, group, player->SecondsRemaining());
        }
        break;

    case PlayerEventCode::ListPositionChanged:
        if (playerNumber == 1) {
            CurrentAdvert =
                static_cast<int16_t>(PlaceOfListEntry(static_cast<int32_t>(std::nearbyint(args.sValue1))));
            RaiseCurrentBreakItemChanged();
        }
        break;

    case PlayerEventCode::ListItemFinished: {
        const PlayLogRecordPtr finished = player->List().PreviousPlayLogRecord();
        if (finished != nullptr) {
            twGeneral::DebugLog(prefix + " : PlayerListItemFinished - Add To Play Log", 5, 0);
            if (AddToPlayLog(*this, finished, n)) {
                twGeneral::DebugLog(prefix + " : PlayerListItemFinished - Add To Play Log OK", 5, 0);
            } else {
                twGeneral::DebugLog(prefix + " : PlayerListItemFinished - Add To Play Log Failed", 5, 0);
            }
        }
        if (playerNumber != 1) {
            break;
        }
        if (m_playingBreak.Day > 0 && splits != nullptr && splits->AiredBreaks() != nullptr) {
            const auto entry = static_cast<int32_t>(std::nearbyint(args.sValue1));
            splits->AiredBreaks()->NotePlayed(n, m_playingBreak, PlaceOfListEntry(entry),
                                              KeyOfListEntry(entry));
        }
        twGeneral::DebugLog(prefix + " : PlayerListItemFinished - Add To Rec", 5, 0);
        if (finished == nullptr) {
            twGeneral::DebugLog(
                prefix + " : PlayerListItemFinished - Add To Rec Fail: PreviousListItemPlayLog", 5, 0);
        } else if (GenerateLogFiles() && finished->Duration > 0) {
            AppendToReconcile(finished);
            twGeneral::DebugLog(prefix + " : PlayerListItemFinished - Add To Rec OK", 5, 0);
        } else {
            twGeneral::DebugLog(prefix + " : PlayerListItemFinished - Add To Rec Fail: GenFiles=" +
                                    (GenerateLogFiles() ? "True" : "False") +
                                    " Duration=" + GeneralHelper::SingleToText(finished->Duration),
                                5, 0);
        }
        // The break's own markers ("TSTRETCH", "**ALLOWOPTOUT**") count as items here, so a
        // break that holds them reports its extro at 61 or at the close instead.
        const float breakItems =
            m_currentBreak != nullptr ? static_cast<float>(m_currentBreak->Count()) : 0.0f;
        if (args.sValue1 == breakItems && logRunning) {
            splits->NotifyBreakNearEnd(n, 0.1f);
            splits->NotifyBreakReachedExtro(n);
        }
        break;
    }

    case PlayerEventCode::MarkerStart:
    case PlayerEventCode::MarkerIntroEnd:
    case PlayerEventCode::MarkerExtro:
        RunMarkerAction(*player, args.EventReference);
        break;

    case PlayerEventCode::MarkerEnd:
        if (player->CloseAtEnd()) {
            player->CloseItem(0);
        }
        RunMarkerAction(*player, args.EventReference);
        break;

    case CloseRequest:
        player->CloseItem(0);
        break;

    case EngineRequest:
        if (args.sValue1 == EngineRequestClose) {
            player->CloseItem(0);
        }
        break;

    default:
        break;
    }
}

namespace LumoraNet4ZE_FN {

void CompletePlayLogRecord(const PlayLogRecordPtr& PlayLog) {
    if (PlayLog == nullptr) {
        return;
    }
    PlayLog->MachineName = SystemInfoHelper::ComputerName();
    if (PlayoutSystem != nullptr) {
        PlayLog->StationId = PlayoutSystem->StationId();
    }
    if (PlayLog->Kind == 1 && PlayLog->Origin == 2 && PlayLog->HDItem != nullptr) {
        PlayLog->Category = PlayLog->HDItem->Category();
    }
    PlayLog->UserName = "";
    if (UserDirectory != nullptr && UserDirectory->CurrentUser() != nullptr) {
        PlayLog->UserName = UserDirectory->CurrentUser()->Name();
    }
    std::string state;
    if (HardwareServices != nullptr) {
        for (int32_t card = 0; card <= 2; ++card) {
            for (int32_t line = 1; line <= 100; ++line) {
                const int32_t hardwareNo = card * 100 + line;
                if (!HardwareServices->HardwareLineState(static_cast<int16_t>(hardwareNo))) {
                    continue;
                }
                if (!state.empty()) {
                    state += ",";
                }
                state += "{" + GeneralHelper::LongToText(card) + ":" + GeneralHelper::LongToText(hardwareNo) +
                         "}-1";
            }
        }
    }
    PlayLog->HardwareState = state;
    PlayLog->RecordType = 25;
}

} // namespace LumoraNet4ZE_FN
