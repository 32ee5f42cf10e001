// The serial port of a serial I/O controller card.
#include "devices/cSerialPort.h"

#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/IniRegistryHelper.h"
#include "platform/uComm3.h"

#include <cerrno>

// Runs a serial line over a uComm3 link that it owns. Open drops any earlier connection and sets
// the port number and line settings before it connects. Arriving text goes from the link's
// callback to the handler set last, and is dropped when there is none.
cSerialPort::cSerialPort() : m_comm(std::make_unique<uComm3>()) {
    m_comm->DataArrival = [this](const std::string& text, int32_t) {
        // A copy: the handler may replace itself or close the port.
        const ReceiveHandler handler = m_handler;
        if (handler) {
            handler(text);
        }
    };
}

// Defined here because the unique_ptr needs the complete uComm3 type, which the header only
// declares.
cSerialPort::~cSerialPort() = default;

std::string cSerialPort::LineSettings(int32_t comPort) {
    const std::string file = FileHelper::JoinPath(FileHelper::SpecialFolder(35), "SerialPorts.ini");
    return IniRegistryHelper::ReadIniString("Settings", "COM" + GeneralHelper::LongToText(comPort),
                                            "9600,n,8,1", file);
}

int32_t cSerialPort::Open(int32_t comPort) {
    m_comm->Disconnect();
    m_errorText.clear();
    m_comm->RemoteHost = GeneralHelper::LongToText(comPort);
    m_comm->CommSettings = LineSettings(comPort);
    m_comm->Handshaking = 0;
    if (!m_comm->Connect()) {
        m_errorText = m_comm->LastErrorText();
        // 0 means open to the caller, so a failure without an error number is returned as EIO.
        return m_comm->LastErrorNumber() != 0 ? m_comm->LastErrorNumber() : EIO;
    }
    return 0;
}

void cSerialPort::Close() {
    m_comm->Disconnect();
}

bool cSerialPort::IsOpen() const {
    return m_comm->IsConnected();
}

bool cSerialPort::Output(const std::string& text) {
    return m_comm->Send(text, 2);
}

std::string cSerialPort::LastErrorText() const {
    return m_errorText;
}

void cSerialPort::SetReceiveHandler(ReceiveHandler handler) {
    m_handler = std::move(handler);
}
