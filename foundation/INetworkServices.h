// What the split engine and the coordinator call on the network manager: lines and status
// documents towards the master, and commands to every master/slave connection. The network
// manager implements it and the main window wires its one instance into NetworkServices.
#pragma once

#include "platform/SDate.h"

#include <cstdint>
#include <string>

class INetworkServices {
public:
    virtual ~INetworkServices() = default;

    // Sends one command line (CR LF added, written to the communication log) towards the
    // master by the master mode: True when passed on, True without sending when there is no
    // master; False for a serial master, a detected relay loop, or before the coordinator exists.
    virtual bool SendMessageToMaster(const std::string& message) = 0;
    // Writes the text to the communication log (control bytes shown as "{0D}" and the like)
    // and to the network window's log box.
    virtual void AddToCommLog(const std::string& rawMessage) = 0;
    // "SET LOG PLAYERSTATUSXML," + the log-player status document, by the same mode rule
    // without the loop test.
    virtual bool SendLogPlayerStatusXMLToMaster() = 0;
    // "SET CG PLAYERSTATUSXML," + the status document of split-group player 1..4 (0: all four).
    virtual bool SendCGPlayerStatusXMLToMaster(int16_t player) = 0;
    // True while the connected master is another instance of this system acting as network
    // master; it then takes status documents instead of text lines.
    virtual bool MasterUsesXML() const = 0;

    // "KILL", "LOG RECUE", "CG DUMPALL" to every master/slave connection.
    virtual void SendKill() = 0;
    virtual void SendBreakReCue() = 0;
    virtual void SendCGDumpAll() = 0;
    // "LOG PLAY " and "LOG DUMP " + the network date text of the break.
    virtual void SendBreakPlay(const SDate& breakDate) = 0;
    virtual void SendBreakDump(const SDate& breakDate) = 0;
};
