// cNetworkManager: the LOG and CARTGROUP (CG) commands of a master or a slave: each checked
// against the source's rights, passed on to the other connections, and carried out by the
// coordinator with the source as its CommReference.
#include "network/cNetworkManager.h"

#include "network/INetworkCommandTarget.h"
#include "network/cCommandLine.h"
#include "platform/DateTimeHelper.h"

#include <optional>

namespace {

// The break date-time of a network date text; day 0 when the text is empty, which the
// commands take as no date given. An unreadable text is refused before it gets here.
SDate BreakDate(const std::string& text) {
    return text.empty() ? SDate{} : DateTimeHelper::ParseSD(text);
}

// The reports of a master's own playout, which a LOG or CG line may carry: never commands,
// never passed on.
bool IsNotification(const cCommandLine& command) {
    return command.ObjectIs("DUMPED") || command.ObjectIs("PLAYED") || command.ObjectIs("PLAYENDING") ||
           command.ObjectIs("PLAYCOMPLETE");
}

} // namespace

bool cNetworkManager::ProcessLogCommand(const std::string& strMessage, int32_t SourceReference) {
    const cCommandLine command(strMessage);
    INetworkCommandTarget& coordinator = Commands();

    if (command.ObjectIs("GO") || command.ObjectIs("PLAY")) {
        if (!CommandPermitted(command, SourceReference, true)) {
            return false;
        }
        // The whole arguments text is the date: a date never holds a comma. A master that
        // gives none means the break now current; one that gives a date this side cannot
        // read meant some break, and playing the current one aired it early. Such a line is
        // not passed on either: a slave that takes it as no date would do the same.
        if (DateUnreadable(command.ArgumentsText(), strMessage, SourceReference)) {
            return false;
        }
        RelayCommand(command, SourceReference);
        SDate breakDate = BreakDate(command.ArgumentsText());
        if (breakDate.Day <= 0) {
            breakDate = coordinator.GetCurrentBreakDate();
        } else if (const std::optional<int64_t> instant =
                       DateTimeHelper::ParseUtcMs(command.ArgumentsText())) {
            // What the play reports names the instant the master named, as a cue's does.
            coordinator.NameCueInstant(breakDate, *instant);
        }
        return coordinator.BreakPlay(breakDate, SourceReference);
    }
    if (command.ObjectIs("CUE")) {
        if (!CommandPermitted(command, SourceReference, false)) {
            return false;
        }
        // The date, and whether the players load the break: a field more, or a load that is
        // no number, is a line this side cannot read whole.
        if (DateUnreadable(command.Argument(0), strMessage, SourceReference) ||
            FieldsUnreadable(command, 2, {1}, SourceReference)) {
            return false;
        }
        RelayCommand(command, SourceReference);
        if (command.ArgumentsText().empty()) {
            return false;
        }
        // The second field says whether the players load the break; absent means they do.
        bool loadPlayers = true;
        if (command.HasArgument(1)) {
            const std::optional<int16_t> load = cCommandLine::Number(command.Argument(1));
            if (!load) {
                return false;
            }
            loadPlayers = *load != 0;
        }
        const std::string dateText = command.Argument(0);
        const SDate breakDate = BreakDate(dateText);
        // A network time with its zone names one instant, also in the hour the clocks repeat
        // when they go back, where the local time alone would name two.
        if (const std::optional<int64_t> instant = DateTimeHelper::ParseUtcMs(dateText)) {
            coordinator.NameCueInstant(breakDate, *instant);
        }
        if (!coordinator.BreakCueSD(breakDate, false, true, SourceReference, true)) {
            return false;
        }
        if (loadPlayers) {
            coordinator.BreakCueInPlayers(SourceReference);
        }
        return true;
    }
    if (command.ObjectIs("RECUE")) {
        if (!CommandPermitted(command, SourceReference, false) ||
            FieldsUnreadable(command, 0, {}, SourceReference)) {
            return false;
        }
        RelayCommand(command, SourceReference);
        return coordinator.BreakReCueCurrent(SourceReference);
    }
    if (command.ObjectIs("DUMP") || command.ObjectIs("CLOSE") || command.ObjectIs("KILL")) {
        if (!CommandPermitted(command, SourceReference, false)) {
            return false;
        }
        // A date this side cannot read names no break it could check against the current
        // one: dumping the current break would cut a break the master never meant.
        if (DateUnreadable(command.ArgumentsText(), strMessage, SourceReference)) {
            return false;
        }
        RelayCommand(command, SourceReference);
        // A dump that names a break stops only that break: a late dump must not cut the
        // break that followed it.
        const SDate breakDate = BreakDate(command.ArgumentsText());
        if (breakDate.Day > 0 && !DateTimeHelper::IsEqualSD(breakDate, coordinator.GetCurrentBreakDate())) {
            return false;
        }
        return coordinator.BreakDump(true, SourceReference);
    }
    if (command.ObjectIs("EDITED")) {
        // A slave's breaks changed: this system's master hears of it as if they were its own.
        if (SourceReference < 3) {
            return true;
        }
        return coordinator.NotifyMasterBreaksChanged(0);
    }
    return PassOnUnknownObject(command, SourceReference);
}

bool cNetworkManager::ProcessCartGroupCommand(const std::string& strMessage, int32_t SourceReference) {
    const cCommandLine command(strMessage);
    INetworkCommandTarget& coordinator = Commands();

    if (command.ObjectIs("EDITED")) {
        return true;
    }
    const bool play = command.ObjectIs("PLAY");
    const bool cue = command.ObjectIs("CUE");
    const bool dump = command.ObjectIs("DUMP") || command.ObjectIs("CLOSE") || command.ObjectIs("KILL");
    const bool dumpAll = command.ObjectIs("DUMPALL");
    const bool dumpAllCued = command.ObjectIs("DUMPALLCUED");
    if (!(play || cue || dump || dumpAll || dumpAllCued)) {
        return PassOnUnknownObject(command, SourceReference);
    }
    if (!CommandPermitted(command, SourceReference, play)) {
        return false;
    }
    // A group number read only up to a stray character ("5x") would play a group the peer
    // never named; DUMPALL and DUMPALLCUED read no field.
    const bool all = dumpAll || dumpAllCued;
    if (all ? FieldsUnreadable(command, 0, {}, SourceReference)
            : FieldsUnreadable(command, 1, {0}, SourceReference)) {
        return false;
    }
    RelayCommand(command, SourceReference);
    if (dumpAll) {
        return coordinator.CartGroupDumpAll(SourceReference);
    }
    if (dumpAllCued) {
        return coordinator.CartGroupDumpAllCued(SourceReference);
    }
    const std::optional<int16_t> group = command.ArgumentsNumber();
    if (!group) {
        return false;
    }
    if (play) {
        return coordinator.CartGroupPlay(*group, SourceReference);
    }
    if (cue) {
        return coordinator.CartGroupCue(*group, SourceReference);
    }
    return coordinator.CartGroupDump(*group, SourceReference);
}

bool cNetworkManager::PassOnUnknownObject(const cCommandLine& command, int32_t SourceReference) {
    // An object this system does not know may be one its slaves know: it is passed on like
    // any other command its source may give, and refused here.
    if (!IsNotification(command) && CommandPermitted(command, SourceReference, false)) {
        RelayCommand(command, SourceReference);
    }
    return false;
}
