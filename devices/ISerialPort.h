// A serial port of a serial I/O controller card: opened by its COM port number, it sends text
// and hands over what it receives.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class ISerialPort {
public:
    using ReceiveHandler = std::function<void(const std::string& text)>;

    virtual ~ISerialPort() = default;

    // Opens "COM" + the number (closing the port first when open), with the line settings
    // stored for that port. 0, or an errno value (LastErrorText says more).
    virtual int32_t Open(int32_t comPort) = 0;
    virtual void Close() = 0;
    // True while the port is open; False again once the device has gone away.
    virtual bool IsOpen() const = 0;
    // Sends the text unchanged; False when the port is not open.
    virtual bool Output(const std::string& text) = 0;
    virtual std::string LastErrorText() const = 0;
    // Where received bytes go, on the user-interface thread as they arrive, in pieces of any
    // size. The handler may close or reopen the port.
    virtual void SetReceiveHandler(ReceiveHandler handler) = 0;
};
