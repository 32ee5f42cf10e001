// cNetworkManager: the command interpreter: a command line logged, held back while a network
// loop is detected or while its peer has not identified itself, and carried out by the row of
// its verb; the few verbs without a handler of their own are carried out here.
#include "network/cNetworkManager.h"

#include "foundation/twGeneral.h"
#include "network/INetworkMainWindow.h"
#include "network/cCommandLine.h"
#include "network/cNetworkControl.h"
#include "network/cSplitsCommandTarget.h"
#include "platform/GeneralHelper.h"

namespace {

// The coordinator the commands act on when no other is wired in. It keeps no state.
cSplitsCommandTarget s_splitsCommands;

bool IsLoopGuardVerb(const cCommandLine& command) {
    return command.VerbIs("CFG") || command.VerbIs("CONFIG") || command.VerbIs("GET");
}

} // namespace

bool cNetworkManager::ProcessMessage(const std::string& MessageReference, const std::string& strMessage,
                                     bool /*silentMode: every caller passes True and it changes nothing*/,
                                     int32_t SourceReference, bool FailNotification) {
    // The answer to a ping this side sent.
    if (strMessage == "*") {
        return true;
    }
    // A peer pings every few seconds; the log would hold little else.
    if (strMessage != "?") {
        AddToCommLog("PrcMsg:" + MessageReference + ":" + strMessage);
    }
    if (strMessage.empty()) {
        return false;
    }
    // A reply word that came this way: nothing to carry out and nothing to answer.
    if (strMessage[0] == '+') {
        return true;
    }

    const cCommandLine command(strMessage);
    // While a loop is detected every line would circle for ever; only the configuration that
    // can end the loop and the queries pass.
    if (LoopDetected && !IsLoopGuardVerb(command)) {
        twGeneral::DebugLog(
            "ProcessMessage: network loop detected, dropped " + MessageReference + ":" + strMessage, 5, 0);
        return false;
    }
    if (!SourceMayCommand(SourceReference, strMessage)) {
        twGeneral::DebugLog("ProcessMessage: " + SourceTag(SourceReference) +
                                " has not identified itself, refused: " + strMessage,
                            5, 0);
        return false;
    }
    return DispatchCommand(command, SourceReference, FailNotification);
}

bool cNetworkManager::DispatchCommand(const cCommandLine& command, int32_t SourceReference,
                                      bool FailNotification) {
    using Handler = bool (*)(cNetworkManager&, const cCommandLine&, int32_t source, bool failNotification);
    struct VerbRow {
        const char* Verb;
        const char* OtherName; // nullptr: none
        // A failure notification reaches the handler instead of being refused at once.
        bool TakesFailNotification;
        Handler Carry;
    };
    static const VerbRow kVerbs[] = {
        {"?", nullptr, true,
         [](cNetworkManager& m, const cCommandLine&, int32_t source, bool) {
             return m.SendMessageToNetwork("*", source, false);
         }},
        {"CFG", "CONFIG", false,
         [](cNetworkManager& m, const cCommandLine& c, int32_t source, bool) {
             return m.ProcessConfigCommand(c.Line(), source);
         }},
        {"DIS", "DISPLAY", false,
         [](cNetworkManager& m, const cCommandLine& c, int32_t source, bool) {
             return m.ProcessDisplayCommand(c, source);
         }},
        {"GET", "REQUEST", false,
         [](cNetworkManager& m, const cCommandLine& c, int32_t source, bool) {
             return m.ProcessGetCommand(c, source);
         }},
        // A SET line is a report from a peer; refusing it would only bounce it back.
        {"SET", nullptr, false,
         [](cNetworkManager& m, const cCommandLine& c, int32_t source, bool) {
             m.ProcessSetCommand(c.Line(), source);
             return true;
         }},
        {"CART", nullptr, true,
         [](cNetworkManager& m, const cCommandLine& c, int32_t source, bool fail) {
             return m.ProcessCartCommand(c, source, fail);
         }},
        {"CARTGROUP", "CG", false,
         [](cNetworkManager& m, const cCommandLine& c, int32_t source, bool) {
             return m.ProcessCartGroupCommand(c.Line(), source);
         }},
        {"CARTGROUPRANGE", "CGR", true,
         [](cNetworkManager& m, const cCommandLine& c, int32_t source, bool fail) {
             return m.ProcessCartGroupRangeCommand(c, source, fail);
         }},
        {"LOG", nullptr, false,
         [](cNetworkManager& m, const cCommandLine& c, int32_t source, bool) {
             return m.ProcessLogCommand(c.Line(), source);
         }},
        {"KILL", nullptr, false,
         [](cNetworkManager& m, const cCommandLine& c, int32_t source, bool) {
             return m.ProcessKillCommand(c, source);
         }},
    };

    for (const VerbRow& row : kVerbs) {
        if (!command.VerbIs(row.Verb) && (row.OtherName == nullptr || !command.VerbIs(row.OtherName))) {
            continue;
        }
        // A line a peer sent back as refused is only logged: carrying it out would act on
        // this side's own command.
        if (FailNotification && !row.TakesFailNotification) {
            return false;
        }
        return row.Carry(*this, command, SourceReference, FailNotification);
    }
    if (FailNotification) {
        return false;
    }
    return ProcessOtherVerb(command, SourceReference);
}

bool cNetworkManager::ProcessDisplayCommand(const cCommandLine& command, int32_t SourceReference) {
    if (!CommandPermitted(command, SourceReference, false) ||
        FieldsUnreadable(command, 2, {1}, SourceReference)) {
        return false;
    }
    RelayCommand(command, SourceReference);
    if (command.ArgumentsText().empty() || !(command.ObjectIs("CG") || command.ObjectIs("CARTGROUP"))) {
        return false;
    }
    if (!(command.ArgumentIs(0, "RANGE") || command.ArgumentIs(0, "RG")) || !command.HasArgument(1)) {
        return false;
    }
    const std::optional<int16_t> base = cCommandLine::Number(command.Argument(1));
    if (!base || MainWindow == nullptr) {
        return false;
    }
    // Not announced again: the page change came from the network and was relayed already.
    MainWindow->SetDisplayCartGroupRangeBase(*base, false);
    return true;
}

bool cNetworkManager::ProcessKillCommand(const cCommandLine& command, int32_t SourceReference) {
    // KILL silences every split: it is an "other" command like any, not a free pass.
    if (!CommandPermitted(command, SourceReference, false)) {
        return false;
    }
    RelayCommand(command, SourceReference);
    return Commands().KillAllOutput(SourceReference);
}

bool cNetworkManager::ProcessCartCommand(const cCommandLine& command, int32_t SourceReference,
                                         bool FailNotification) {
    // Cart commands are for other systems on the network; this one only passes them on.
    if (!FailNotification && CommandPermitted(command, SourceReference, false)) {
        RelayCommand(command, SourceReference);
    }
    return false;
}

bool cNetworkManager::ProcessCartGroupRangeCommand(const cCommandLine& command, int32_t SourceReference,
                                                   bool FailNotification) {
    if (FailNotification) {
        return command.ObjectIs("EDITED");
    }
    if (!CommandPermitted(command, SourceReference, false)) {
        return false;
    }
    RelayCommand(command, SourceReference);
    return command.ObjectIs("EDITED");
}

bool cNetworkManager::ProcessOtherVerb(const cCommandLine& command, int32_t SourceReference) {
    // Lines for the on-air content servers are taken only from whoever commands this system;
    // a slave or a stray peer must not reach the content servers or the other slaves.
    if (SourceReference != MasterLink && SourceReference != StationPlayout) {
        twGeneral::DebugLog("ProcessMessage: " + SourceTag(SourceReference) +
                                " is no master, unknown verb refused: " + command.Line(),
                            5, 0);
        return false;
    }
    if (!CommandPermitted(command, SourceReference, false)) {
        return false;
    }
    if (!command.VerbIs("SYSTEM") && !command.VerbIs("SYS")) {
        RelayCommand(command, SourceReference);
    }
    Commands().SendToKVT(command.Line());
    return true;
}

bool cNetworkManager::CommandPermitted(const cCommandLine& command, int32_t SourceReference,
                                       bool IsPlayCommand) const {
    if (!IsUnidentifiedConnection(SourceReference) &&
        m_networkControl.RespondToCommandType(SourceReference, IsPlayCommand)) {
        return true;
    }
    twGeneral::DebugLog("ProcessMessage: " + std::string(IsPlayCommand ? "play" : "other") +
                            " commands from source " + GeneralHelper::LongToText(SourceReference) +
                            " are not obeyed, refused: " + command.Line(),
                        5, 0);
    return false;
}

void cNetworkManager::RelayCommand(const cCommandLine& command, int32_t SourceReference) {
    const std::string text = command.Line() + "\r\n";
    if (SourceReference == MasterLink) {
        // Down to every slave, so that they play in step.
        m_remote.Send(text, AllConnections, MasterLink);
    } else if (SourceReference == StationPlayout) {
        m_remote.Send(text, AllConnections);
    } else if (SourceReference > MasterLink) {
        // A slave's line goes up only: its siblings would take it from their master link
        // with master rights.
        m_remote.Send(text, MasterLink);
    }
}

INetworkCommandTarget& cNetworkManager::Commands() {
    return CommandTarget != nullptr ? *CommandTarget : s_splitsCommands;
}
