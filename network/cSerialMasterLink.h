// The serial master link's data handling: the text a serial master sends (over a COM port or
// a TCP link, as twcommSerial carries it) logged, collected and handed to the serial
// profile's parser (the generic code table or the RCS stream), the action codes carried out
// on the splits with CommReference 1, the link's events, the watchdog that reopens a silent
// RCS link, and the test-command count.
//
// Serial commands act on this system's splits only: nothing is relayed to slaves and the
// network permission settings do not apply to them.
#pragma once

#include "network/CommTestCounter.h"
#include "network/ISerialMasterCoordinator.h"
#include "platform/SDate.h"

#include <cstdint>
#include <memory>
#include <string>

class cNetworkManager;

class cSerialMasterLink {
public:
    // The source every serial command carries.
    static constexpr int32_t SerialMaster = 1;
    // An RCS link silent for longer than this after it sent data is reopened.
    static constexpr double WatchdogSeconds = 40;
    // What waits in the buffer for framing that never comes is dropped beyond this.
    static constexpr std::size_t MaxBufferBytes = 64 * 1024;

    // Wires itself to the manager's twcommSerial events, and unwires when destroyed.
    explicit cSerialMasterLink(cNetworkManager& manager);
    ~cSerialMasterLink();
    cSerialMasterLink(const cSerialMasterLink&) = delete;
    cSerialMasterLink& operator=(const cSerialMasterLink&) = delete;

    // Where the commands act; null (the default) is the program's coordinator.
    ISerialMasterCoordinator* Coordinator = nullptr;

    // Received serial text not yet consumed: arrivals append, the parsers take from the front.
    std::string SerialDataBuffer;
    // When the last serial data arrived; day 0 when none since the link last changed.
    const SDate& LastSerialDataSD() const { return m_lastSerialDataSD; }
    // The test window's count.
    CommTestCounter& CommTest() { return m_commTest; }

    // Hands the buffer to the parser of the serial profile (1 generic, 11 RCS); with any
    // other profile the text stays. A call made while a parser runs returns at once: the
    // running parser takes the new text on its next pass.
    void ProcessSerialBuffer();
    // Carries out one compiled action code: "GR" + group, "TE", "BR", "KI"; any other does
    // nothing. False when nothing was done or the coordinator refused.
    bool PerformSerialCommand(const std::string& strCommand);
    // The 2-second watchdog: an RCS serial master that sent data and has then been silent
    // for more than WatchdogSeconds gets its link reopened, once until data arrives again.
    void tmrPeriodic_Timer();

    // ---- Events of twcommSerial ----
    void twcommSerial_Connected();
    // The outgoing link went down or failed to open.
    void twcommSerial_ConnectionLost();
    void twcommSerial_ConnectionOpened(int32_t ordinal, const std::string& RemoteHost);
    void twcommSerial_ConnectionClosed(int32_t ordinal);
    void twcommSerial_DataArrival(const std::string& Text, int32_t Index);

private:
    void ProcessSerialBufferGeneric();
    void ProcessSerialBufferRCS();
    void ClearLastSerialData();
    // Drops what a TCP peer left half sent, once its connection is over.
    void ForgetPeerBytes();
    void RefreshMasterCaption();
    ISerialMasterCoordinator& Target();

    cNetworkManager& m_manager;
    std::unique_ptr<ISerialMasterCoordinator> m_splitsCoordinator;
    SDate m_lastSerialDataSD{0, 0.0f};
    bool m_processingSerialBuffer = false;
    // The connection index of the one TCP peer a listening link serves; 0 none.
    int32_t m_listenerPeer = 0;
    CommTestCounter m_commTest;
    // Expires when the link is destroyed, which an action that lets events through may
    // cause; the parser loops stop then.
    std::shared_ptr<bool> m_life = std::make_shared<bool>(true);
};
