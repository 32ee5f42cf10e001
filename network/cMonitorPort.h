// The RCS monitor port: the listener (twCommMonitor) where the RCS monitoring side asks where
// this system's serial master is ("STATUS?", answered with the Slave status element) and asks
// it to use another serial master ("CONNECT", obeyed only from the hosts of the
// MonitorAllowedHosts setting). Monitor text has no line ends: elements are cut at "/>".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cNetworkManager;

class cMonitorPort {
public:
    // What one connection may leave waiting for an element's end.
    static constexpr std::size_t MaxBufferBytes = 8 * 1024;

    // Wires itself to the manager's twCommMonitor events and its SendSlaveStatusToRCS, and
    // unwires when destroyed.
    explicit cMonitorPort(cNetworkManager& manager);
    ~cMonitorPort();
    cMonitorPort(const cMonitorPort&) = delete;
    cMonitorPort& operator=(const cMonitorPort&) = delete;

    // Sends the status element (the serial master's host and port in serial-master mode,
    // both empty otherwise) to one monitor connection, or to all of them for 0. False,
    // sending nothing, for a negative reference, without a monitor port or without the RCS
    // profile.
    bool SendSlaveStatusToRCS(int32_t DestReference);

    // Takes every complete "<Control ... />" element from the front of the buffer, each
    // without its "/>": text before an element's "<Control", blanks and line ends between
    // elements and an element overtaken by a new one are dropped. True when the buffer is
    // left within MaxBufferBytes; an overlong rest is dropped and False returned.
    static bool TakeControlElements(std::string& buffer, std::vector<std::string>& elements);

    // ---- Events of twCommMonitor ----
    void twCommMonitor_ConnectionOpened(int32_t ordinal, const std::string& RemoteHost);
    void twCommMonitor_ConnectionClosed(int32_t ordinal);
    void twCommMonitor_DataArrival(const std::string& Text, int32_t Index);

private:
    void HandleElement(int32_t reference, const std::string& element);
    void Connect(int32_t reference, const std::string& host, const std::string& port);
    std::string& Buffer(int32_t reference);

    cNetworkManager& m_manager;
    // The received text not yet handled, by connection reference.
    std::vector<std::string> m_buffers;
    // Expires when the port is destroyed, which a CONNECT's re-initialisation must not cause
    // but would stop the element loop if it did.
    std::shared_ptr<bool> m_life = std::make_shared<bool>(true);
};
