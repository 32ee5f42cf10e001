// The serial port of a serial I/O controller card over the socket component's serial link:
// "COM" + n is the device SerialPorts.ini maps it to, with the line settings stored for it
// in that file's [Settings] section ("9600,n,8,1" when none are).
#pragma once

#include "devices/ISerialPort.h"

#include <memory>

class uComm3;

class cSerialPort : public ISerialPort {
public:
    cSerialPort();
    ~cSerialPort() override;
    cSerialPort(const cSerialPort&) = delete;
    cSerialPort& operator=(const cSerialPort&) = delete;

    // The line settings of "COM" + n: key "COM" + n of section [Settings] in
    // <data root>/ProgramData/SerialPorts.ini, else "9600,n,8,1".
    static std::string LineSettings(int32_t comPort);

    int32_t Open(int32_t comPort) override;
    void Close() override;
    bool IsOpen() const override;
    bool Output(const std::string& text) override;
    std::string LastErrorText() const override;
    void SetReceiveHandler(ReceiveHandler handler) override;

private:
    std::unique_ptr<uComm3> m_comm;
    ReceiveHandler m_handler;
    std::string m_errorText;
};
